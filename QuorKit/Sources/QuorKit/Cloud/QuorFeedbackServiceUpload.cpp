/*
 * Sends a feedback note with optional screenshots to the feedback service as one multipart POST,
 * and turns clipboard pictures into PNG screenshots. In submit, prepare checks the input, builds
 * the URL, headers and body, and throws before anything is sent. The reply's first bytes are then
 * kept up to a limit. Once that head settles, finish and receiptFrom turn status and bytes into a
 * receipt or a QuorFeedbackError, and the outcome is logged either way. On the clipboard side,
 * fetchScreenshotFromPasteboard gathers picture bytes on the calling thread, from local, restored
 * or platform content, and hands decoding to a worker; readScreenshotFromPasteboard does the same
 * work synchronously through screenshotFromMimeData and pngFromMimeData.
 */
#include "QuorKit/Cloud/QuorFeedbackError.h"
#include "QuorKit/Cloud/QuorFeedbackService.h"
#include "QuorKit/Cloud/QuorReplySizeLimit.h"
#include "QuorKit/Cloud/QuorSupportLog.h"
#include "QuorKit/Cloud/QuorSendOnce.h"
#include "QuorKit/Cloud/QuorTransferError.h"
#include "QuorKit/Localization/QuorLocalization.h"
#include "QuorKit/Utilities/QuorGraphemes.h"
#include "QuorKit/Utilities/QuorImageDecoder.h"
#include "QuorKit/Utilities/QuorJson.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorRestoredMimeData.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QUuid>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <limits>

namespace {

// The service answers with a short JSON object; nothing it says needs more, and no more is kept.
constexpr qint64 replyLimit = 1024 * 1024;
// Twenty-five seconds, set in prepare as the request's transfer timeout.
constexpr int requestTimeoutMs = 25'000;

// What is left of a text once control characters (CR and LF among them) are gone: a value that
// goes into a header line can never end that line or start another.
QString headerSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Other_Control covers C0 and C1 controls, tab included, while letters of any script pass
        // through; for example "a\r\nb" becomes "ab".
        if (c.category() != QChar::Other_Control) {
            out.append(c);
        }
    }
    return out;
}

// The name is placed inside filename="..." in buildMultipartBody, so double quotes are dropped as
// well: my"shot.png becomes myshot.png.
QString partFileName(const QString& filename)
{
    QString name = headerSafe(filename);
    name.remove(QLatin1Char('"'));
    return name;
}

// A successful note, checked and ready to go: everything the request needs.
struct PreparedUpload {
    QNetworkRequest request;
    // The whole multipart body, built in memory, screenshots included.
    QByteArray body;
};

QUrl uploadURL(const std::optional<QString>& baseURL)
{
    const QUrl url(QuorFeedbackService::resolvedBaseURL(baseURL) + QStringLiteral("/api/v1/feedback"), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        throw QuorFeedbackError::invalidEndpoint();
    }
    return url;
}

void validate(const QString& email, const QString& message, const QList<QuorFeedbackScreenshot>& screenshots)
{
    if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')) || QuorGraphemes::count(email) < 5) {
        throw QuorFeedbackError::invalidEmail();
    }
    if (QuorGraphemes::count(message) < 10) {
        throw QuorFeedbackError::messageTooShort();
    }
    if (screenshots.size() > QuorFeedbackService::maxScreenshots) {
        throw QuorFeedbackError::tooManyScreenshots(QuorFeedbackService::maxScreenshots);
    }
    for (const QuorFeedbackScreenshot& screenshot : screenshots) {
        if (screenshot.data.size() > QuorFeedbackService::maxScreenshotBytes) {
            throw QuorFeedbackError::screenshotTooLarge(
                static_cast<int>(QuorFeedbackService::maxScreenshotBytes / (1024 * 1024)));
        }
    }
}

PreparedUpload prepare(const QString& appName, const QuorAppVersion& version, QuorFeedbackKind kind,
                       const QString& email, const QString& senderName, const QString& subject,
                       const QString& message, const QList<QuorFeedbackScreenshot>& screenshots,
                       QuorLanguage language, const std::optional<QString>& baseURL)
{
    // Validation runs on trimmed text, so "  hi  " counts 2 graphemes, and the trimmed forms are
    // what get sent.
    const QString trimmedEmail = email.trimmed();
    const QString trimmedMessage = message.trimmed();
    // Input errors are thrown before the endpoint is checked, so a bad email is reported even when
    // the URL is also bad.
    validate(trimmedEmail, trimmedMessage, screenshots);
    const QUrl url = uploadURL(baseURL);
    // The boundary is fresh for each request, and the same string must appear in the Content-Type
    // header and in the body.
    const QString boundary = QStringLiteral("QuorFeedback-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    QString title = subject.trimmed();
    // A subject under 3 graphemes, including an empty one, is replaced by "<appName> — <localized
    // kind title>".
    if (QuorGraphemes::count(title) < 3) {
        title = appName + QStringLiteral(" — ") + QuorFeedbackKinds::title(kind, language);
    }
    // Fields whose value is empty are left out of the body, so a blank sender_name is never sent.
    // The slug is the literal new_app for a new-app request and the normalized app name otherwise.
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("type"), QuorFeedbackKinds::rawValue(kind)},
        {QStringLiteral("program_slug"), kind == QuorFeedbackKind::newApp ? QStringLiteral("new_app")
                                                                          : QuorFeedbackService::normalizedAppSlug(appName)},
        {QStringLiteral("program_name"), appName},
        {QStringLiteral("email"), trimmedEmail},
        {QStringLiteral("sender_name"), senderName.trimmed()},
        {QStringLiteral("subject"), title},
        {QStringLiteral("message"), trimmedMessage},
        {QStringLiteral("app_version"), version.shortVersion},
        {QStringLiteral("os_info"), QuorFeedbackService::currentOSDescription()},
        {QStringLiteral("locale"), QuorLanguages::rawValue(language)},
        {QStringLiteral("source"), QuorFeedbackService::sourceValue},
    };

    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMs);
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
    request.setRawHeader("Accept", "application/json");
    // The app name goes through headerSafe so it cannot end the header line.
    request.setRawHeader("User-Agent", "Tallowmer/" + headerSafe(appName).toUtf8() + " QuorKit");
    return {QuorReplySizeLimit::prepared(request), QuorFeedbackService::buildMultipartBody(boundary, fields, screenshots)};
}

QString thankYou(QuorLanguage language)
{
    return quorText(QStringLiteral("Thank you! Your feedback has been received."),
                    QStringLiteral("Teşekkürler! Geri bildiriminiz bize ulaştı."), {}, language);
}

// Gives nullopt for bytes that are not JSON or whose top level is not an object, such as an array.
std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

QuorFeedbackReceipt receiptFrom(int status, const QByteArray& body, int sentCount, QuorLanguage language)
{
    const std::optional<QJsonObject> object = jsonObject(body);
    // For a status outside 200–299, the server's non-empty "message" string becomes the error
    // text; otherwise the text is the bare status, such as "HTTP 503".
    if (status < 200 || status > 299) {
        const QJsonValue message = object ? object->value(QStringLiteral("message")) : QJsonValue();
        if (message.isString() && !message.toString().isEmpty()) {
            throw QuorFeedbackError::serverRejected(message.toString());
        }
        throw QuorFeedbackError::serverRejected(QStringLiteral("HTTP ") + QString::number(status));
    }
    // A 2xx answer always succeeds. These defaults stand when the body is empty or not JSON, and
    // each JSON field below replaces its default only when its type fits.
    QuorFeedbackReceipt receipt{QStringLiteral("QUOR-FB-OK"), sentCount, thankYou(language)};
    if (!object) {
        return receipt;
    }
    if (const QJsonValue code = object->value(QStringLiteral("reference_code")); code.isString()) {
        receipt.referenceCode = code.toString();
    }
    const std::optional<qint64> count = QuorJson::int64Value(object->value(QStringLiteral("attachments_count")));
    // A count outside int range, such as 5000000000, is ignored, and the number of screenshots
    // sent stands.
    if (count && *count >= std::numeric_limits<int>::min() && *count <= std::numeric_limits<int>::max()) {
        receipt.attachmentsCount = static_cast<int>(*count);
    }
    // Any string replaces the thank-you text, an empty one included.
    if (const QJsonValue message = object->value(QStringLiteral("message")); message.isString()) {
        receipt.message = message.toString();
    }
    return receipt;
}

// The outcome of a reply whose head has settled: the receipt, or the error that explains the
// failure. An answer longer than the service ever sends, or one that does not decode, is judged by
// its status and its first bytes: the note was received when the status says so, whatever follows.
QuorFeedbackReceipt finish(QNetworkReply* reply, const QuorReplySizeLimit::Head& head, int sentCount,
                           QuorLanguage language)
{
    if (reply == nullptr) {
        throw QuorFeedbackError::networkFailure(QStringLiteral("Invalid HTTP response"));
    }
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Codes below 200 are failures of the connection itself; HTTP statuses map to 200 and above.
    // Cutting a long answer short stops it, and so does a body that does not decode: neither is a
    // failure of the connection.
    const bool stoppedHere = head.cut || head.unreadable;
    // A connection-level code such as ConnectionRefusedError (1) throws here. An HTTP error such
    // as 404 becomes ContentNotFoundError (203) with a valid status and falls through, so
    // receiptFrom reports it as serverRejected.
    if (!stoppedHere && error != QNetworkReply::NoError && (error < 200 || !status.isValid())) {
        throw QuorFeedbackError::networkFailure(
            localizedDescription(QuorTransferError::fromReply(error, reply->errorString())));
    }
    // With no HTTP status at all, a cut answer is reported as too large and anything else as an
    // invalid response.
    if (!status.isValid()) {
        throw QuorFeedbackError::networkFailure(head.cut ? localizedDescription(QuorTransferError::answerTooLarge())
                                                         : QStringLiteral("Invalid HTTP response"));
    }
    // Only the kept head bytes are parsed; anything past the limit was never read.
    return receiptFrom(status.toInt(), head.bytes, sentCount, language);
}

// Gives an empty array when encoding fails, which callers take to mean that no picture was found.
QByteArray pngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return {};
    }
    return png;
}

QByteArray pngFromMimeData(const QMimeData& mime)
{
    const QString pngType = QStringLiteral("image/png");
    if (const QByteArray png = mime.data(pngType); !png.isEmpty()) {
        return png;
    }
    bool listsPictures = false;
    for (const QString& format : mime.formats()) {
        if (!format.startsWith(QLatin1String("image/")) || format == pngType) {
            continue;
        }
        listsPictures = true;
        if (const std::optional<QImage> image = QuorImageDecoder::decode(mime.data(format))) {
            return pngBytes(*image);
        }
    }
    // A picture put there by this process comes as an image object, not as encoded bytes. Bytes
    // from other programs were tried above, under the decoder's limits, and are not decoded again.
    if (!listsPictures && mime.hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime.imageData());
        if (!image.isNull()) {
            return pngBytes(image);
        }
    }
    return {};
}

// The clipboard's picture formats with their bytes, and the picture object of a copy made in this
// process (which carries no encoded bytes).
struct ClipboardPictures {
    // Image MIME types paired with their raw bytes, in the order they were gathered.
    QList<std::pair<QString, QByteArray>> formats;
    // A null image when the content has no picture object.
    QImage inProcess;
};

bool isPictureFormat(const QString& format)
{
    return format.startsWith(QLatin1String("image/"));
}

// Of content kept from a clipboard: its one picture, and picture formats kept as bytes. Its other
// image encodings would only be made from that picture.
ClipboardPictures picturesOf(const quor::platform::ClipboardContent& content)
{
    ClipboardPictures pictures;
    // When the content has PNG bytes, its picture object is not kept, so that picture reaches the
    // decoder only once.
    if (!content.picturePNG.isEmpty()) {
        pictures.formats.append({QStringLiteral("image/png"), content.picturePNG});
    } else {
        pictures.inProcess = content.picture;
    }
    for (const quor::platform::ClipboardContent::Format& format : content.formats) {
        // Formats whose bytes are produced on request, and not held as bytes, are skipped.
        if (format.source == quor::platform::ClipboardContent::Source::bytes && isPictureFormat(format.name)) {
            pictures.formats.append({format.name, format.bytes});
        }
    }
    return pictures;
}

// Runs on a worker: the decoding and re-encoding of readScreenshotFromPasteboard(), on bytes
// already fetched.
std::optional<QuorFeedbackScreenshot> screenshotFromPictures(const ClipboardPictures& pictures, qint64 secondsSince1970)
{
    // A local QMimeData is rebuilt on the worker, so the clipboard's own object is never touched
    // off its thread, and the synchronous path's rules apply unchanged.
    QMimeData mime;
    for (const auto& [format, bytes] : pictures.formats) {
        mime.setData(format, bytes);
    }
    if (!pictures.inProcess.isNull()) {
        mime.setImageData(pictures.inProcess);
    }
    return QuorFeedbackService::screenshotFromMimeData(mime, secondsSince1970);
}

} // namespace

namespace QuorFeedbackService {

QCoro::Task<QuorFeedbackReceipt> submit(QString appName, QuorAppVersion version, QuorFeedbackKind kind, QString email,
                                        QString senderName, QString subject, QString message,
                                        QList<QuorFeedbackScreenshot> screenshots, QuorLanguage language,
                                        std::optional<QString> baseURL, QPointer<QNetworkAccessManager> session)
{
    // Validation and endpoint errors are thrown before the session is checked.
    const PreparedUpload upload =
        prepare(appName, version, kind, email, senderName, subject, message, screenshots, language, baseURL);
    if (!session) {
        throw QuorFeedbackError::networkFailure(
            localizedDescription(QuorTransferError::fromReply(QNetworkReply::UnknownNetworkError, {})));
    }
    // The QPointer becomes null if the reply is deleted elsewhere. The guard below schedules
    // deletion on every exit, whether by return, by throw or when the coroutine is destroyed.
    const QPointer<QNetworkReply> reply = QuorSendOnce::send(*session, upload.request, "POST", upload.body);
    const auto release = qScopeGuard([reply] {
        if (reply) {
            reply->deleteLater();
        }
    });
    // At most replyLimit bytes of the answer are kept. The head is shared, so it stays alive
    // across the suspension below.
    const std::shared_ptr<const QuorReplySizeLimit::Head> head = QuorReplySizeLimit::keepHead(reply.data(), replyLimit);
    const QString sending = QStringLiteral("Feedback upload (%1, %2 screenshot(s)) to %3")
                                .arg(QuorFeedbackKinds::rawValue(kind))
                                .arg(screenshots.size())
                                .arg(QuorSupportLog::address(upload.request.url()));
    // Suspends the coroutine until the head settles, giving control back to the caller's event
    // loop.
    co_await qCoro(head->settled).waitForFinished();
    try {
        // The screenshot count is the receipt's default attachment count.
        QuorFeedbackReceipt receipt = finish(reply.data(), *head, static_cast<int>(screenshots.size()), language);
        QuorSupportLog::write(QuorLogLevel::info, QuorSupportLog::feedback,
                              sending + QStringLiteral(" sent: reference %1, %2 attachment(s)")
                                            .arg(receipt.referenceCode)
                                            .arg(receipt.attachmentsCount));
        co_return receipt;
    } catch (const QuorFeedbackError& error) {
        // The status is 0 when the reply is gone or has no HTTP status, and then only the error
        // text is logged.
        const int status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        QString detail = QString::fromUtf8(error.what());
        if (status != 0) {
            detail += QStringLiteral("; HTTP %1: %2").arg(status).arg(QuorSupportLog::excerpt(head->bytes));
        }
        QuorSupportLog::write(QuorLogLevel::warn, QuorSupportLog::feedback, sending + QStringLiteral(" failed: ") + detail);
        // Rethrows the original error, so callers see the same QuorFeedbackError that was logged.
        throw;
    }
}

QByteArray buildMultipartBody(const QString& boundary, const QList<QPair<QString, QString>>& fields,
                              const QList<QuorFeedbackScreenshot>& screenshots)
{
    const QByteArray crlf("\r\n");
    const QByteArray opening = "--" + boundary.toUtf8() + crlf;
    QByteArray body;
    qsizetype expected = 0;
    // This is only a capacity hint. Two 1 MB screenshots reserve 2 × (1048576 + 256) + 4096 bytes,
    // and the 4096 covers the text fields.
    for (const QuorFeedbackScreenshot& screenshot : screenshots) {
        expected += screenshot.data.size() + 256;
    }
    body.reserve(expected + 4096);
    for (const auto& [name, value] : fields) {
        if (value.isEmpty()) {
            continue;
        }
        body += opening;
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"" + crlf + crlf;
        body += value.toUtf8() + crlf;
    }
    for (const QuorFeedbackScreenshot& screenshot : screenshots) {
        body += opening;
        // The filename and MIME type are cleaned up in the same way as headers, so they cannot add
        // lines to the part's header.
        body += "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"" + partFileName(screenshot.filename).toUtf8()
            + "\"" + crlf;
        body += "Content-Type: " + headerSafe(screenshot.mimeType).toUtf8() + crlf + crlf;
        body += screenshot.data + crlf;
    }
    // The closing delimiter adds "--" after the boundary, and it is written even when no part was
    // written.
    body += "--" + boundary.toUtf8() + "--" + crlf;
    return body;
}

std::optional<QuorFeedbackScreenshot> readScreenshotFromPasteboard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // With no clipboard content, the result is nullopt.
    if (mime == nullptr) {
        return std::nullopt;
    }
    return screenshotFromMimeData(*mime, QDateTime::currentSecsSinceEpoch());
}

std::optional<QuorFeedbackScreenshot> screenshotFromMimeData(const QMimeData& mime, qint64 secondsSince1970)
{
    const QByteArray png = pngFromMimeData(mime);
    if (png.isEmpty()) {
        return std::nullopt;
    }
    // Each screenshot gets a fresh id, and its name comes from the given time: 1234 gives
    // "clipboard-1234.png".
    return QuorFeedbackScreenshot{QUuid::createUuid(),
                                  QStringLiteral("clipboard-") + QString::number(secondsSince1970) + QStringLiteral(".png"),
                                  QStringLiteral("image/png"), png};
}

QCoro::Task<std::optional<QuorFeedbackScreenshot>> fetchScreenshotFromPasteboard()
{
    // The time is taken before any suspension, so the name reflects when the screenshot was asked
    // for.
    const qint64 seconds = QDateTime::currentSecsSinceEpoch();
    ClipboardPictures pictures;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Content at hand in this process: taking its bytes and picture shares them, copies nothing.
    const QMimeData* local = quor::platform::Clipboard::readsLocally() ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    // qobject_cast on a null pointer gives null, so this branch is skipped when local content is
    // not read.
    if (const auto* restored = qobject_cast<const quor::platform::RestoredMimeData*>(local)) {
        // Content put back after a replacement makes its encodings when asked: take its picture.
        pictures = picturesOf(restored->content());
    } else if (quor::platform::Clipboard::readsLocally()) {
        if (const QMimeData* mime = local) {
            for (const QString& format : mime->formats()) {
                if (isPictureFormat(format)) {
                    pictures.formats.append({format, mime->data(format)});
                }
            }
            if (mime->hasImage()) {
                pictures.inProcess = qvariant_cast<QImage>(mime->imageData());
            }
        }
    } else {
        // When content is not read locally, it comes from the platform clipboard asynchronously.
        const quor::platform::SelectionContentRead read = co_await quor::platform::Clipboard::shared().content();
        pictures = picturesOf(read.content);
    }
    // When there is no picture of any kind, the result is nullopt and no worker is started.
    if (pictures.formats.isEmpty() && pictures.inProcess.isNull()) {
        co_return std::nullopt;
    }
    // The gathered pictures are moved to the worker, so decoding and PNG encoding happen off the
    // calling thread.
    QFuture<std::optional<QuorFeedbackScreenshot>> converting =
        QtConcurrent::run(&screenshotFromPictures, std::move(pictures), seconds);
    co_return co_await converting;
}

QNetworkAccessManager* sharedSession()
{
    // Never destroyed: it must not outlive the application object in a static destructor.
    static QNetworkAccessManager* const session = new QNetworkAccessManager();
    return session;
}

} // namespace QuorFeedbackService
