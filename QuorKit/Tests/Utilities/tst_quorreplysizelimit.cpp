/*
 * Tests QuorReplySizeLimit's two readers, gather and keepHead, against a local QuorTestHttpServer.
 * Each test routes a canned response, sends a GET through a QNetworkAccessManager (mostly after
 * passing the request through prepared) and hands the reply to a reader with a 4 MiB limit. It
 * then waits for the reader's settled future and compares the kept bytes and flags with the
 * expected outcome. Alongside the results it also bounds how many body bytes the server sent, the
 * event-loop gaps, the memory growth and any warnings logged.
 */
#include "QuorKit/Cloud/QuorReplySizeLimit.h"
#include "Support/QuorEventLoopProbe.h"
#include "Support/QuorTestHttpServer.h"
#include "Support/QuorTestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <memory>

#include <zlib.h>

namespace {
// 4 MiB, or 4194304 bytes. An endless body of 64 KiB pieces reaches it after 64 pieces.
constexpr qint64 kLimit = 4 * 1024 * 1024;

// Expected end of a decoded body. whole means no flag is set; tooLarge maps to Body::exceeded and
// Head::cut; unreadable maps to the unreadable flag of both readers.
enum class Outcome { whole, tooLarge, unreadable };

// `bytes` deflated with zlib's `windowBits`: wrapped in gzip, in zlib's own wrapper, or bare.
QByteArray compressed(const QByteArray& bytes, int windowBits)
{
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst-case output size for the whole input, so the single deflate call
    // with Z_FINISH has room to finish the stream.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, bytes.size())), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // avail_out is what deflate left unused. For example, a 100-byte buffer with 60 left over
    // keeps 40 bytes.
    out.truncate(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

// An empty text response that carries the extra headers, a 64 KiB endlessPiece of 'x' and a 5 ms
// chunkDelay. The tests treat it as a body without end.
QuorTestHttpResponse endless(const QList<QPair<QByteArray, QByteArray>>& headers = {})
{
    QuorTestHttpResponse response = QuorTestHttpResponse::text({});
    response.headers += headers;
    response.endlessPiece = QByteArray(64 * 1024, 'x');
    response.chunkDelay = std::chrono::milliseconds(5);
    return response;
}
} // namespace

// QTest data columns and QFETCH need these custom types registered with the meta-type system.
Q_DECLARE_METATYPE(QuorTestHttpResponse)
Q_DECLARE_METATYPE(Outcome)

class TestQuorReplySizeLimit : public QObject {
    Q_OBJECT
private slots:
    // A body is gathered as it comes, several times what the network layer may hold ahead of it,
    // and only up to the limit: past it, or announced past it, the reply is given up.
    void gatheringStopsAtTheLimit_data()
    {
        QTest::addColumn<QuorTestHttpResponse>("answer");
        QTest::addColumn<bool>("exceeded");
        // 3 MiB stays under the 4 MiB limit, so it must come back whole.
        const QByteArray within(3 * 1024 * 1024, 'b');
        QuorTestHttpResponse chunked = QuorTestHttpResponse::text({});
        // 3 MiB in 256 KiB steps gives 12 chunks.
        for (qsizetype at = 0; at < within.size(); at += 256 * 1024) {
            chunked.chunks.append(within.mid(at, 256 * 1024));
        }
        QTest::newRow("within the limit, announced") << QuorTestHttpResponse::text(within) << false;
        QTest::newRow("within the limit, chunked") << chunked << false;
        QTest::newRow("without end") << endless() << true;
        // 2147483648 is 2 GiB, one more than the largest signed 32-bit value, and far past kLimit.
        QTest::newRow("announced past the limit") << endless({{"Content-Length", "2147483648"}}) << true;
    }

    void gatheringStopsAtTheLimit()
    {
        QFETCH(QuorTestHttpResponse, answer);
        QFETCH(bool, exceeded);
        QuorTestHttpServer server;
        QVERIFY(server.start());
        server.route("GET", "/body", answer);
        QNetworkAccessManager session;
        // The unique_ptr deletes the reply when the test ends.
        const std::unique_ptr<QNetworkReply> reply(
            session.get(QuorReplySizeLimit::prepared(QNetworkRequest(server.url(QStringLiteral("/body"))))));
        // gather is attached right after get, before the event loop has delivered any of the body.
        const std::shared_ptr<const QuorReplySizeLimit::Body> body = QuorReplySizeLimit::gather(reply.get(), kLimit);
        QUOR_TRY_VERIFY(body->settled.isFinished());
        QCOMPARE(reply->isFinished(), true);
        QCOMPARE(body->exceeded, exceeded);
        // A body past the limit keeps nothing, unlike keepHead, which keeps the first kLimit
        // bytes.
        QCOMPARE(body->bytes, exceeded ? QByteArray() : QByteArray(3 * 1024 * 1024, 'b'));
        // The reply must be ended well before the endless server has sent twice the limit, which
        // is 8 MiB.
        QVERIFY2(server.bodyBytesSent() < 2 * kLimit, qPrintable(QString::number(server.bodyBytesSent())));
    }

    // Of a body without end only the start is kept, with its status.
    void aHeadKeepsTheStartOfAnEndlessBody()
    {
        QuorTestHttpServer server;
        QVERIFY(server.start());
        server.route("GET", "/body", endless({{"Content-Length", "2147483648"}}));
        QNetworkAccessManager session;
        // The request is sent as is, without prepared.
        const std::unique_ptr<QNetworkReply> reply(session.get(QNetworkRequest(server.url(QStringLiteral("/body")))));
        const std::shared_ptr<const QuorReplySizeLimit::Head> head = QuorReplySizeLimit::keepHead(reply.get(), kLimit);
        QUOR_TRY_VERIFY(head->settled.isFinished());
        QCOMPARE(reply->isFinished(), true);
        QVERIFY(head->cut);
        // Exactly the limit is kept: 64 pieces of 64 KiB of 'x'.
        QCOMPARE(head->bytes, QByteArray(kLimit, 'x'));
        // The status survives the cut.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY2(server.bodyBytesSent() < 2 * kLimit, qPrintable(QString::number(server.bodyBytesSent())));
    }

    // A body is read as its server sent it and decoded here, whatever coding it names: whole when
    // it decodes, unreadable when it does not (the head keeps what came before), and refused as
    // soon as it inflates past the limit, whole or chunked, with an error status too, however
    // little of it crossed the wire. Meanwhile the event loop keeps turning, little beyond the
    // limit is held, and the network layer, in whatever language it speaks, has nothing to
    // complain of.
    void bodiesAreDecodedAsSent_data()
    {
        QTest::addColumn<QuorTestHttpResponse>("answer");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("whole");
        // A JSON text with non-ASCII characters, so decoding must return every byte unchanged.
        const QByteArray text = R"({"message":"Merhaba dünya"})";
        const QByteArray within(1024 * 1024, 'z');
        // A JSON response whose Content-Encoding names the given coding, with status 200 unless
        // one is given.
        const auto labelled = [](const QByteArray& body, const QByteArray& coding, int status = 200) {
            return QuorTestHttpResponse::json(body, status).withHeader("Content-Encoding", coding);
        };
        const QByteArray gzip = compressed(text, MAX_WBITS + 16);
        QTest::newRow("gzip") << labelled(gzip, "gzip") << Outcome::whole << text;
        QTest::newRow("x-gzip") << labelled(gzip, "x-gzip") << Outcome::whole << text;
        // Two concatenated gzip members must decode to both texts in turn.
        QTest::newRow("gzip, two members") << labelled(gzip + gzip, "gzip") << Outcome::whole << text + text;
        QTest::newRow("deflate, wrapped") << labelled(compressed(text, MAX_WBITS), "deflate") << Outcome::whole << text;
        // The coding is spelled with a capital letter, yet it must still be decoded as deflate.
        QTest::newRow("deflate, bare") << labelled(compressed(text, -MAX_WBITS), "Deflate") << Outcome::whole << text;
        QTest::newRow("identity") << labelled(text, "identity") << Outcome::whole << text;
        QTest::newRow("unlabelled") << QuorTestHttpResponse::json(text) << Outcome::whole << text;
        // An empty body is whole even when it names gzip.
        QTest::newRow("empty, labelled gzip") << labelled({}, "gzip") << Outcome::whole << QByteArray();
        // Three copies of 1 MiB inflate to 3 MiB, still under the 4 MiB limit.
        QTest::newRow("inflating within the limit")
            << QuorTestHttpResponse::gzipped(within, 3) << Outcome::whole << within.repeated(3);
        QTest::newRow("an error status, compressed")
            << QuorTestHttpResponse::gzipped("slow down", 1, 429) << Outcome::whole << QByteArray("slow down");
        QTest::newRow("a coding not known here") << labelled(text, "br") << Outcome::unreadable << QByteArray();
        QTest::newRow("corrupt") << QuorTestHttpResponse::unreadableGzip() << Outcome::unreadable << QByteArray();
        QTest::newRow("plain, labelled gzip") << QuorTestHttpResponse::unreadableGzip(true) << Outcome::unreadable
                                              << QByteArray();
        // A gzip trailer is 8 bytes, so chopping 12 also cuts into the deflate data.
        QTest::newRow("cut short") << labelled(gzip.chopped(12), "gzip") << Outcome::unreadable << QByteArray();
        // Bytes after a finished zlib stream make the body unreadable rather than being ignored.
        QTest::newRow("more after a deflate stream")
            << labelled(compressed(text, MAX_WBITS) + "tail", "deflate") << Outcome::unreadable << QByteArray();
        QTest::newRow("inflating far past the limit") << QuorTestHttpResponse::gzipBomb() << Outcome::tooLarge
                                                      << QByteArray();
        QTest::newRow("the same, chunked") << QuorTestHttpResponse::gzipBomb(200, true) << Outcome::tooLarge
                                           << QByteArray();
        QTest::newRow("the same with an error status")
            << QuorTestHttpResponse::gzipBomb(429) << Outcome::tooLarge << QByteArray();
        // A gzipped run of zero bytes that must be refused. Its head is then checked as kLimit
        // zero bytes.
        QTest::newRow("the same, within the read-ahead on the wire")
            << QuorTestHttpResponse::gzippedRepeat('\0', 64) << Outcome::tooLarge << QByteArray();
    }

    void bodiesAreDecodedAsSent()
    {
        QFETCH(QuorTestHttpResponse, answer);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, whole);
        const QuorForeignQtMessages foreign;
        const QuorWarningWatch warnings;
        QuorTestHttpServer server;
        QVERIFY(server.start());
        server.route("GET", "/body", answer);
        QNetworkAccessManager session;
        // Each call makes a separate request to the same route, so each reader gets its own reply.
        const auto get = [&] {
            return std::unique_ptr<QNetworkReply>(
                session.get(QuorReplySizeLimit::prepared(QNetworkRequest(server.url(QStringLiteral("/body"))))));
        };
        // Both requests go out before either reader is attached.
        std::unique_ptr<QNetworkReply> gathered = get();
        std::unique_ptr<QNetworkReply> started = get();
        // Created before the readers start, so its gap and memory figures cover all of their work.
        const QuorEventLoopProbe probe;
        const std::shared_ptr<const QuorReplySizeLimit::Body> body = QuorReplySizeLimit::gather(gathered.get(), kLimit);
        const std::shared_ptr<const QuorReplySizeLimit::Head> head = QuorReplySizeLimit::keepHead(started.get(), kLimit);
        QUOR_TRY_VERIFY(body->settled.isFinished() && head->settled.isFinished());
        // No turn of the event loop may take 100 ms or more while the readers decode.
        QVERIFY2(probe.longestGapMs() < 100, qPrintable(QString::number(probe.longestGapMs())));
        // Two readers, each with its limit and the steps it takes.
        QVERIFY2(probe.memoryGrowthPeak() < 4 * kLimit, qPrintable(QString::number(probe.memoryGrowthPeak())));

        QCOMPARE(body->exceeded, outcome == Outcome::tooLarge);
        QCOMPARE(body->unreadable, outcome == Outcome::unreadable);
        // A detail text is present exactly when the body is unreadable.
        QCOMPARE(body->unreadableDetail.isEmpty(), outcome != Outcome::unreadable);
        QCOMPARE(body->bytes, whole);
        QCOMPARE(head->cut, outcome == Outcome::tooLarge);
        QCOMPARE(head->unreadable, outcome == Outcome::unreadable);
        // For an unreadable body the head's bytes are not compared.
        if (outcome == Outcome::whole) {
            QCOMPARE(head->bytes, whole);
        } else if (outcome == Outcome::tooLarge) {
            // The head keeps exactly the first kLimit inflated bytes, while the gathered body
            // stays empty.
            QCOMPARE(head->bytes, QByteArray(kLimit, '\0'));
        }
        for (QNetworkReply* reply : {gathered.get(), started.get()}) {
            // Both replies report the status the server sent, whatever became of the body.
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), answer.status);
            // A refused body ends its reply; one with an error status may have ended on its own.
            QVERIFY(reply->isFinished() || (outcome != Outcome::whole && answer.status >= 400));
        }
        // The replies are deleted before the wait, so any message from their teardown falls inside
        // the warning check.
        gathered.reset();
        started.reset();
        quorSpin(std::chrono::milliseconds(50));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(QLatin1Char('\n'))));
    }

    // A reply deleted before its body is whole settles what was gathered of it.
    void aReplyDeletedEarlySettles()
    {
        QuorTestHttpServer server;
        QVERIFY(server.start());
        server.route("GET", "/body", endless());
        QNetworkAccessManager session;
        std::unique_ptr<QNetworkReply> reply(
            session.get(QuorReplySizeLimit::prepared(QNetworkRequest(server.url(QStringLiteral("/body"))))));
        const std::shared_ptr<const QuorReplySizeLimit::Body> body = QuorReplySizeLimit::gather(reply.get(), kLimit);
        // Waits until some of the endless body has arrived before deleting the reply.
        QUOR_TRY_VERIFY(!body->bytes.isEmpty());
        reply.reset();
        QUOR_TRY_VERIFY(body->settled.isFinished());
        // An early deletion is neither past the limit nor unreadable.
        QVERIFY(!body->exceeded && !body->unreadable);
    }
};

QUOR_TEST_GUILESS_MAIN(TestQuorReplySizeLimit)
#include "tst_quorreplysizelimit.moc"
