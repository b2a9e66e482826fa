/*
 * Tests feedback submission end to end against a local HTTP server that records each request and
 * replays queued replies. `send` passes a `Note`'s fields to `QuorFeedbackService::submit` through
 * one shared network manager, and `partsOf` and `fieldName` split the recorded multipart body back
 * into named parts so the tests can check field order, trimming and header sanitizing.
 * `initTestCase` must run first to start the server, and `init` clears recorded requests and
 * resets the interface language before every test. The tests also cover the order of the checks
 * made before any traffic, how replies and oversized or compressed answers are read, network
 * failures, the exact multipart bytes, and turning clipboard pictures into PNG data.
 */
#include "QuorKit/Cloud/QuorFeedbackError.h"
#include "QuorKit/Cloud/QuorFeedbackService.h"
#include "QuorKit/Localization/QuorLocalization.h"
#include "QuorKit/Utilities/QuorImageDecoder.h"
#include "Support/QuorPictures.h"
#include "Support/QuorTestHttpServer.h"
#include "Support/QuorTestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// Every submission uses this version; the tests expect only its first string to reach the
// `app_version` field.
const QuorAppVersion version{QStringLiteral("1.4.2"), QStringLiteral("57")};

// Fills the screenshot with `bytes` copies of 'x', so the size checks can land exactly on a limit;
// for example, a 4-byte "d.jpg" arrives as content "xxxx".
QuorFeedbackScreenshot shot(const QString& name, qsizetype bytes, const QString& type = QStringLiteral("image/png"))
{
    return {QUuid::createUuid(), name, type, QByteArray(bytes, 'x')};
}

// A form part as the server sees it: its header lines and its content.
struct Part {
    QByteArray headers;
    QByteArray content;
};

// Walks delimiter to delimiter. With boundary B and body "--B\r\nH\r\n\r\nV\r\n--B--\r\n", the
// first delimiter is at 0, `start` is 3 and `next` is 11. The block is then "H\r\n\r\nV", so
// headers "H" and content "V". Then `at` becomes 13, where "--B--" ends the loop.
QList<Part> partsOf(const QByteArray& body, const QByteArray& boundary)
{
    QList<Part> parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        // A delimiter followed by "--" closes the body, and anything after it is ignored.
        if (body.mid(start, 2) == "--") {
            break;
        }
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        // Skips the CRLF after the delimiter and stops before the CRLF that precedes the next one.
        // If no later delimiter exists, `next` is -1, so the block runs to the end and the loop
        // stops.
        const QByteArray block = body.mid(start + 2, next - start - 2);
        const qsizetype split = block.indexOf("\r\n\r\n");
        parts.append({block.left(split), block.mid(split + 4)});
        at = next < 0 ? -1 : next + 2;
    }
    return parts;
}

QByteArray fieldName(const Part& part)
{
    // If the headers carry no name="…" attribute, the capture is empty and the part gets an empty
    // name.
    static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
    return name.match(QString::fromUtf8(part.headers)).captured(1).toUtf8();
}

// The defaults carry surrounding spaces and a leading newline so the tests can check that submit
// trims every text field before sending.
struct Note {
    QString appName = QStringLiteral("QuorZub");
    QuorFeedbackKind kind = QuorFeedbackKind::bug;
    QString email = QStringLiteral("  ada@example.test ");
    QString senderName = QStringLiteral(" Ada ");
    QString subject = QStringLiteral(" Crash on paste ");
    QString message = QStringLiteral("\n It crashes when I paste. ");
    QList<QuorFeedbackScreenshot> screenshots;
    QuorLanguage language = QuorLanguage::en;
};
} // namespace

// The server and network manager live for the whole test case; each test queues or routes a reply
// before it sends.
class TestQuorFeedbackUpload : public QObject {
    Q_OBJECT

    QuorTestHttpServer m_server;
    QNetworkAccessManager m_session;

    QCoro::Task<QuorFeedbackReceipt> send(const Note& note, std::optional<QString> base = std::nullopt)
    {
        // Without an explicit base the note goes to the local server; tests pass a base to aim at
        // a stopped server or a malformed address.
        return QuorFeedbackService::submit(note.appName, version, note.kind, note.email, note.senderName, note.subject,
                                           note.message, note.screenshots, note.language,
                                           base ? base : m_server.baseUrl().toString(), &m_session);
    }

    // The error the note ends in; fails the test when it succeeds.
    std::optional<QuorFeedbackError> failureOf(const Note& note, std::optional<QString> base = std::nullopt)
    {
        try {
            // Any `QuorFeedbackError` thrown while the task is awaited propagates out of
            // `quorAwait` and is caught below.
            quorAwait(send(note, base));
        } catch (const QuorFeedbackError& error) {
            return error;
        }
        return std::nullopt;
    }

private slots:
    // Started once; every later test depends on this server's base URL.
    void initTestCase() { QVERIFY(m_server.start()); }
    void init()
    {
        // Clearing recorded requests makes `lastRequest` and `requestCount` refer to the current
        // test alone.
        m_server.clearRequests();
        // Error descriptions follow the current language, and one test switches to Turkish, so
        // each test starts in English again.
        QuorLanguages::setCurrent(QuorLanguage::en);
    }

    // Expects the JSON reply to become the receipt and thirteen form parts to arrive in a fixed
    // order. It also expects every text field trimmed and carriage returns and line feeds dropped
    // from the user agent, filenames and picture types.
    void requestCarriesTheNoteInOrder()
    {
        m_server.enqueue("POST", "/api/v1/feedback",
                         QuorTestHttpResponse::json(R"({"reference_code":"FB-42","attachments_count":2,"message":"Got it"})", 201));
        Note note;
        // A CRLF inside the app name must not survive into any header.
        note.appName = QStringLiteral("Quor Zub\r\nX-Injected: 1");
        // Both the filename and the MIME type smuggle a CRLF; the expected filename is "abc.png"
        // and the expected type line is "Content-Type: image/jpegX-Part: 1".
        note.screenshots = {shot(QStringLiteral("a\"b\r\nc.png"), 3), shot(QStringLiteral("d.jpg"), 4, "image/jpeg\r\nX-Part: 1")};
        QCOMPARE(quorAwait(send(note)), (QuorFeedbackReceipt{"FB-42", 2, "Got it"}));

        const QuorTestHttpRequest request = *m_server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/api/v1/feedback"));
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        // Line breaks in the name cannot start a header of their own.
        QCOMPARE(request.header("user-agent"), QByteArray("Tallowmer/Quor ZubX-Injected: 1 QuorKit"));
        QVERIFY(!request.headers.contains("x-injected"));
        const QByteArray contentType = request.header("content-type");
        // The boundary is "QuorFeedback-" followed by 36 hex digits and hyphens, a UUID in text
        // form.
        QVERIFY(QRegularExpression(QStringLiteral("^multipart/form-data; boundary=QuorFeedback-[0-9A-F-]{36}$"))
                    .match(QString::fromLatin1(contentType)).hasMatch());
        // Everything after the first '=' in the content type is the boundary.
        const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
        // The body must finish with the closing delimiter and a final CRLF.
        QVERIFY(request.body.endsWith("--" + boundary + "--\r\n"));

        const QList<Part> parts = partsOf(request.body, boundary);
        QList<QByteArray> names;
        QMap<QByteArray, QByteArray> values;
        for (const Part& part : parts) {
            names << fieldName(part);
            values.insert(names.last(), part.content);
        }
        // Eleven text fields come first, then one `screenshots[]` part per picture, which puts the
        // two screenshots at indexes 11 and 12.
        QCOMPARE(names, (QList<QByteArray>{"type", "program_slug", "program_name", "email", "sender_name", "subject",
                                           "message", "app_version", "os_info", "locale", "source", "screenshots[]",
                                           "screenshots[]"}));
        // The slug keeps only the letters and digits of the app name, lowercased: "Quor
        // Zub\r\nX-Injected: 1" becomes "quorzubxinjected1".
        QCOMPARE(values["program_slug"], QByteArray("quorzubxinjected1"));
        QCOMPARE(values["email"], QByteArray("ada@example.test"));
        QCOMPARE(values["sender_name"], QByteArray("Ada"));
        QCOMPARE(values["subject"], QByteArray("Crash on paste"));
        QCOMPARE(values["message"], QByteArray("It crashes when I paste."));
        QCOMPARE(values["app_version"], QByteArray("1.4.2"));
        QCOMPARE(values["os_info"], QuorFeedbackService::currentOSDescription().toUtf8());
        QCOMPARE(parts[11].headers, QByteArray("Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"abc.png\"\r\n"
                                               "Content-Type: image/png"));
        QCOMPARE(parts[12].headers.split('\n').last(), QByteArray("Content-Type: image/jpegX-Part: 1"));
        QCOMPARE(parts[12].content, QByteArray("xxxx"));
    }

    // For each language, an empty 200 reply must yield the default receipt with the thank-you text
    // in the note's language. A `newApp` note must use the slug "new_app" and replace the short
    // subject "ok" with the app name, a dash and the kind's title. A blank sender name must leave
    // out its field.
    void shortSubjectEmptyNameAndNewAppIdeas()
    {
        for (const QuorLanguage language : {QuorLanguage::en, QuorLanguage::tr}) {
            m_server.enqueue("POST", "/api/v1/feedback", QuorTestHttpResponse::text("", 200));
            Note note;
            note.kind = QuorFeedbackKind::newApp;
            note.subject = QStringLiteral(" ok ");
            note.senderName = QStringLiteral("   ");
            note.language = language;
            // No JSON: the receipt's defaults, thanking in the note's language.
            QCOMPARE(quorAwait(send(note)),
                     (QuorFeedbackReceipt{"QUOR-FB-OK", 0,
                                          quorText("Thank you! Your feedback has been received.",
                                                   "Teşekkürler! Geri bildiriminiz bize ulaştı.", {}, language)}));
            const QuorTestHttpRequest request = *m_server.lastRequest();
            const QByteArray type = request.header("content-type");
            QMap<QByteArray, QByteArray> values;
            for (const Part& part : partsOf(request.body, type.mid(type.indexOf('=') + 1))) {
                values.insert(fieldName(part), part.content);
            }
            // Ten parts: the eleven text fields minus `sender_name`, and no screenshots.
            QCOMPARE(values.size(), 10);
            QVERIFY(!values.contains("sender_name"));
            QCOMPARE(values["program_slug"], QByteArray("new_app"));
            QCOMPARE(values["locale"], QuorLanguages::rawValue(language).toUtf8());
            QCOMPARE(QString::fromUtf8(values["subject"]),
                     QStringLiteral("QuorZub — ") + QuorFeedbackKinds::title(QuorFeedbackKind::newApp, language));
        }
    }

    // Each row gives an email, a message, a screenshot count, the size of the last screenshot, an
    // endpoint and the expected error kind as an int, or -1 when the note should be sent. The rows
    // fix the check order: email, message length, screenshot count, screenshot size, endpoint.
    void checksRunInOrderBeforeAnyTraffic_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("count");
        QTest::addColumn<qsizetype>("lastBytes");
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("expected"); // -1: sent

        const QString ten = QStringLiteral("0123456789");
        const QString nine = QStringLiteral("  012345678 ");
        // One family emoji made of several code points counts as one character, so ten of them
        // pass and nine fail.
        const QString family = QStringLiteral("👨‍👩‍👧‍👦");
        const QString server = QStringLiteral("server");
        using K = QuorFeedbackError::Kind;
        QTest::newRow("five characters pass") << "a@b.c" << ten << 0 << qsizetype(0) << server << -1;
        QTest::newRow("Turkish letters count once") << "ş@ğ.ü" << ten << 0 << qsizetype(0) << server << -1;
        QTest::newRow("no dot") << "ada@example" << ten << 0 << qsizetype(0) << server << int(K::invalidEmail);
        QTest::newRow("no at") << "ada.example.test" << ten << 0 << qsizetype(0) << server << int(K::invalidEmail);
        // After trimming, "a@.b" has only four characters.
        QTest::newRow("four characters") << " a@.b " << ten << 0 << qsizetype(0) << server << int(K::invalidEmail);
        // Both the email and the message are empty, yet only the email error is reported.
        QTest::newRow("empty address before short message") << "" << "" << 9 << qsizetype(0) << server << int(K::invalidEmail);
        // Trimmed, this message has nine characters, one short of ten.
        QTest::newRow("nine characters") << "a@b.c" << nine << 0 << qsizetype(0) << server << int(K::messageTooShort);
        QTest::newRow("nine emoji") << "a@b.c" << family.repeated(9) << 0 << qsizetype(0) << server << int(K::messageTooShort);
        QTest::newRow("ten emoji") << "a@b.c" << family.repeated(10) << 0 << qsizetype(0) << server << -1;
        QTest::newRow("short message before count") << "a@b.c" << nine << 6 << qsizetype(0) << server << int(K::messageTooShort);
        // Six screenshots fail on their count before the oversized sixth one is measured.
        QTest::newRow("six, one too large") << "a@b.c" << ten << 6 << qsizetype(5'242'881) << server << int(K::tooManyScreenshots);
        // 5 MiB is 5,242,880 bytes, and a picture of exactly that size is accepted.
        QTest::newRow("exactly 5 MiB") << "a@b.c" << ten << 5 << qsizetype(5'242'880) << server << -1;
        QTest::newRow("one byte more") << "a@b.c" << ten << 5 << qsizetype(5'242'881) << server << int(K::screenshotTooLarge);
        QTest::newRow("not a web address") << "a@b.c" << ten << 0 << qsizetype(0) << "ftp://example.test" << int(K::invalidEndpoint);
        QTest::newRow("no address at all") << "a@b.c" << ten << 0 << qsizetype(0) << "not a url" << int(K::invalidEndpoint);
        // "::" is no usable endpoint, yet the oversized screenshot is reported, so sizes are
        // checked before the endpoint.
        QTest::newRow("size before endpoint") << "a@b.c" << ten << 1 << qsizetype(5'242'881) << "::" << int(K::screenshotTooLarge);
    }

    void checksRunInOrderBeforeAnyTraffic()
    {
        QFETCH(QString, email);
        QFETCH(QString, message);
        QFETCH(int, count);
        QFETCH(qsizetype, lastBytes);
        QFETCH(QString, base);
        QFETCH(int, expected);
        // Every row gets the same 201 reply, so a failing row can only be explained by a check
        // made before sending.
        m_server.route("POST", "/api/v1/feedback", QuorTestHttpResponse::json("{}", 201));
        Note note;
        note.email = email;
        note.message = message;
        for (int i = 0; i < count; ++i) {
            // With count 6 and `lastBytes` 5,242,881, five 10-byte shots are followed by one of
            // 5,242,881 bytes; a zero `lastBytes` keeps every shot at 10 bytes.
            note.screenshots << shot(QStringLiteral("s%1.png").arg(i), i == count - 1 && lastBytes ? lastBytes : 10);
        }
        // A row value of "server" selects the local server's own address.
        const std::optional<QString> address = base == QLatin1String("server") ? std::nullopt : std::optional(base);
        if (expected < 0) {
            // The reply "{}" has no `attachments_count`, so the receipt falls back to the number
            // of screenshots sent.
            QCOMPARE(quorAwait(send(note, address)).attachmentsCount, count);
            QCOMPARE(m_server.requestCount(), 1);
            return;
        }
        const std::optional<QuorFeedbackError> error = failureOf(note, address);
        QVERIFY(error);
        QCOMPARE(int(error->kind()), expected);
        // No recorded request proves the failure came before any network traffic.
        QCOMPARE(m_server.requestCount(), 0);
    }

    void replyShapes()
    {
        // Replies with wrong JSON types fall back to the default reference, the number of
        // screenshots sent and the default thank-you message. Empty strings are kept as given.
        Note note;
        note.screenshots = {shot("a.png", 5)};
        // Wrong types fall back to the defaults.
        m_server.enqueue("POST", "/api/v1/feedback",
                         QuorTestHttpResponse::json(R"({"reference_code":7,"attachments_count":"2","message":null})", 201));
        QCOMPARE(quorAwait(send(note)), (QuorFeedbackReceipt{"QUOR-FB-OK", 1, "Thank you! Your feedback has been received."}));
        m_server.enqueue("POST", "/api/v1/feedback", QuorTestHttpResponse::json(R"({"reference_code":"","message":""})", 200));
        QCOMPARE(quorAwait(send(note)), (QuorFeedbackReceipt{"", 1, ""}));

        m_server.enqueue("POST", "/api/v1/feedback",
                         QuorTestHttpResponse::json(R"({"message":"<b>Banned</b> address"})", 422));
        std::optional<QuorFeedbackError> error = failureOf(note);
        QCOMPARE(error->kind(), QuorFeedbackError::Kind::serverRejected);
        // A rejection's server message is returned verbatim, markup included, whatever language is
        // asked for.
        QCOMPARE(error->errorDescription(QuorLanguage::tr), QStringLiteral("<b>Banned</b> address"));

        m_server.enqueue("POST", "/api/v1/feedback", QuorTestHttpResponse::json(R"({"message":""})", 422));
        // With an empty message or a body that is not JSON, the description falls back to "HTTP"
        // and the status code.
        QCOMPARE(failureOf(note)->errorDescription(), QStringLiteral("HTTP 422"));
        m_server.enqueue("POST", "/api/v1/feedback",
                         QuorTestHttpResponse::text("<html><body>Internal error</body></html>", 500)
                             .withHeader("Content-Type", "text/html"));
        QCOMPARE(failureOf(note)->errorDescription(), QStringLiteral("HTTP 500"));

    }

    // An answer longer than the service ever sends is cut short, yet its status still decides: a
    // received note never reads as a failure.
    void longAnswersAreJudgedByTheirStart()
    {
        Note note;
        note.screenshots = {shot("a.png", 5)};
        // 3 MiB of trailing spaces after a complete JSON object.
        const QByteArray padding(3 * 1024 * 1024, ' ');
        m_server.enqueue("POST", "/api/v1/feedback",
                         QuorTestHttpResponse::json(R"({"reference_code":"FB-7","attachments_count":1,"message":"Got it"})" + padding, 201));
        QCOMPARE(quorAwait(send(note)), (QuorFeedbackReceipt{"FB-7", 1, "Got it"}));
        // A 3 MiB body that is not JSON on a 200 still counts as received and yields the default
        // receipt.
        m_server.enqueue("POST", "/api/v1/feedback", QuorTestHttpResponse::text(QByteArray(3 * 1024 * 1024, 'x'), 200));
        QCOMPARE(quorAwait(send(note)), (QuorFeedbackReceipt{"QUOR-FB-OK", 1, "Thank you! Your feedback has been received."}));
        m_server.enqueue("POST", "/api/v1/feedback",
                         QuorTestHttpResponse::json(R"({"message":"Mailbox full"})" + padding, 503));
        const std::optional<QuorFeedbackError> error = failureOf(note);
        QCOMPARE(error->kind(), QuorFeedbackError::Kind::serverRejected);
        QCOMPARE(error->errorDescription(), QStringLiteral("Mailbox full"));

        // An answer that inflates far past any the service sends ends where inflating stopped, at
        // once and whatever language the network layer speaks, and is judged the same way; so is
        // one that does not inflate at all.
        const QuorForeignQtMessages foreign;
        m_server.enqueue("POST", "/api/v1/feedback", QuorTestHttpResponse::unreadableGzip());
        // The 10-second limit makes the test fail rather than hang if reading the broken
        // compressed body never ends.
        QCOMPARE(quorAwait(send(note), 10s), (QuorFeedbackReceipt{"QUOR-FB-OK", 1, "Thank you! Your feedback has been received."}));
        m_server.enqueue("POST", "/api/v1/feedback", QuorTestHttpResponse::gzipBomb(201));
        QCOMPARE(quorAwait(send(note), 10s), (QuorFeedbackReceipt{"QUOR-FB-OK", 1, "Thank you! Your feedback has been received."}));
        m_server.enqueue("POST", "/api/v1/feedback", QuorTestHttpResponse::gzipBomb(503));
        try {
            quorAwait(send(note), 10s);
            QFAIL("the note went through");
        } catch (const QuorFeedbackError& rejected) {
            // A rejected status whose body cannot be read falls back to the status text.
            QCOMPARE(rejected.errorDescription(), QStringLiteral("HTTP 503"));
        }
    }

    void closedPortNamesTheMakersHost()
    {
        // Binding and then stopping a server gives an address whose port refuses connections.
        QuorTestHttpServer gone;
        QVERIFY(gone.start());
        const QString base = gone.baseUrl().toString();
        gone.stop();
        // `Note{}` holds valid defaults, so the failure can only come from the connection.
        std::optional<QuorFeedbackError> error = failureOf(Note{}, base);
        QCOMPARE(error->kind(), QuorFeedbackError::Kind::networkFailure);
        QVERIFY(error->errorDescription().startsWith(QStringLiteral("Could not reach tallowmer.com (")));
        QVERIFY(error->errorDescription().endsWith(QStringLiteral("You can open the feedback page in your browser instead.")));
        // The same error object gives Turkish text after the switch, so descriptions are built
        // when asked for, in the current language.
        QuorLanguages::setCurrent(QuorLanguage::tr);
        QVERIFY(error->errorDescription().startsWith(QStringLiteral("tallowmer.com adresine ulaşılamadı (")));
        QVERIFY(error->errorDescription().endsWith(QStringLiteral("Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz.")));
        // The count limit passed in appears in the message.
        QCOMPARE(QuorFeedbackError::tooManyScreenshots(5).errorDescription(QuorLanguage::en),
                 QStringLiteral("You can attach up to 5 screenshots."));
    }

    void bodyIsExactBytes()
    {
        const QuorFeedbackScreenshot picture{QUuid::createUuid(), QStringLiteral("\"shot\"\r\n.png"), QStringLiteral("image/gif"),
                                             QByteArray("GIF\r\n", 5)};
        // Field "b" has an empty value and must be left out entirely. Other values are written
        // verbatim, CRLF and non-ASCII letters included, while the filename loses its quotes and
        // line breaks.
        const QByteArray body = QuorFeedbackService::buildMultipartBody(
            QStringLiteral("B"), {{"a", "1"}, {"b", ""}, {"c", "ç\r\nd"}}, {picture});
        // Binary content is kept byte for byte, then one CRLF separates it from the next
        // delimiter.
        QCOMPARE(body, QByteArray("--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
                                  "--B\r\nContent-Disposition: form-data; name=\"c\"\r\n\r\nç\r\nd\r\n"
                                  "--B\r\nContent-Disposition: form-data; name=\"screenshots[]\"; filename=\"shot.png\"\r\n"
                                  "Content-Type: image/gif\r\n\r\nGIF\r\n\r\n"
                                  "--B--\r\n"));
    }

    void clipboardPicturesBecomePNG()
    {
        const QByteArray png = quorPNG({4, 3}, Qt::red);
        QMimeData pngData;
        pngData.setData(QStringLiteral("image/png"), png);
        pngData.setData(QStringLiteral("image/bmp"), QByteArray("not read"));
        // PNG data is taken unchanged even when other picture formats are offered too, and the
        // filename carries the timestamp passed in.
        const auto fromPNG = QuorFeedbackService::screenshotFromMimeData(pngData, 1'700'000'000);
        QCOMPARE(fromPNG->data, png);
        QCOMPARE(fromPNG->filename, QStringLiteral("clipboard-1700000000.png"));
        QCOMPARE(fromPNG->mimeType, QStringLiteral("image/png"));

        // Another format is decoded and re-encoded; one that claims to be huge is refused unread.
        QMimeData other;
        // This header claims 100000 by 100000 pixels, so the decoder refuses it and the BMP entry
        // is used instead, re-encoded as a 7 by 5 PNG.
        other.setData(QStringLiteral("image/x-portable-pixmap"), QByteArray("P6\n100000 100000\n255\n\1\2\3"));
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QImage bitmap(7, 5, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        bitmap.save(&buffer, "BMP");
        other.setData(QStringLiteral("image/bmp"), bmp);
        const auto fromBMP = QuorFeedbackService::screenshotFromMimeData(other, 1);
        QCOMPARE(QImage::fromData(fromBMP->data, "PNG").size(), QSize(7, 5));
        QVERIFY(!QuorImageDecoder::decode(QByteArray("P6\n100000 100000\n255\n\1\2\3")));

        QMimeData text;
        text.setText(QStringLiteral("no picture"));
        // Text alone gives no screenshot.
        QVERIFY(!QuorFeedbackService::screenshotFromMimeData(text, 1));

        // A picture this process put on the clipboard.
        QImage copied(2, 9, QImage::Format_RGB32);
        copied.fill(Qt::blue);
        // Uses the real system clipboard, which needs the `QGuiApplication` instance this test
        // binary creates.
        QGuiApplication::clipboard()->setImage(copied);
        const auto pasted = QuorFeedbackService::readScreenshotFromPasteboard();
        QCOMPARE(QImage::fromData(pasted->data, "PNG").size(), QSize(2, 9));
        QVERIFY(pasted->filename.startsWith(QStringLiteral("clipboard-")));
        // Once text replaces the picture, nothing is read from the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("words"));
        QVERIFY(!QuorFeedbackService::readScreenshotFromPasteboard());
    }
};

QUOR_TEST_GUI_MAIN(TestQuorFeedbackUpload)
#include "tst_quorfeedbackupload.moc"
