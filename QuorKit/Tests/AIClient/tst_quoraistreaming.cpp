/*
 * Tests streamed AI completions end to end against a local test server: each case queues an
 * answer, reads the client's stream to its end through `consume`, and checks the pieces, the
 * error, the request sent and any balance reports. `readStream` builds the stream from the
 * fixture's client and config and waits for `consume` to finish. `deliver` and `awkwardPieces`
 * send one body four ways, so the parsers for server-sent events and newline-delimited JSON must
 * give the same pieces however the bytes are split. Further cases cover billing, abandoning,
 * cancelling, errors, compressed bodies, idle timeouts and empty bodies.
 */
#include "AIClientTestSupport.h"

#include "QuorKit/Cloud/QuorTransferError.h"
#include "Support/QuorEventLoopProbe.h"

#include <QtTest>

#include <functional>

namespace {
// What a stream produced before it ended, and how it ended.
struct StreamOutcome {
    // Each text the stream yielded, in the order it arrived.
    QStringList pieces;
    // Stays null when the stream ended normally, was abandoned or was cancelled; any thrown error
    // lands here for `clientError` or `transferKind` to inspect.
    std::exception_ptr error;
    QList<int> billingCallsAtPieces; // how many balance reports had been made when each piece came
};

// Reads the stream to its end, or until `onPiece` says stop (the stream is then dropped).
QCoro::Task<StreamOutcome> consume(QCoro::AsyncGenerator<QString> stream,
                                   std::shared_ptr<QList<BillingCall>> billingCalls,
                                   std::function<bool(const QString&)> onPiece)
{
    StreamOutcome outcome;
    try {
        // Every error is caught, not just some, so a failing stream gives an outcome with the
        // pieces read so far rather than throwing out of the test.
        QCORO_FOREACH(const QString& piece, stream) {
            outcome.pieces.append(piece);
            // Counting at each piece lets a test prove that no balance report was made while
            // pieces were still arriving.
            outcome.billingCallsAtPieces.append(static_cast<int>(billingCalls->size()));
            if (onPiece && !onPiece(piece)) {
                break;
            }
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

StreamOutcome readStream(AIBackendFixture& fixture, QuorAIProvider provider, std::optional<QString> key,
                         std::function<bool(const QString&)> onPiece = {}, QuorCancellationToken cancel = {})
{
    auto stream = fixture.client().completeStreaming(QStringLiteral("system"), QStringLiteral("user"),
                                                     fixture.config(provider), std::move(key), std::move(cancel));
    // The fixture's shared billing list goes to `consume`, so the counts seen mid-stream and the
    // reports checked afterwards come from the same list.
    return quorAwait(consume(std::move(stream), fixture.billingCalls, std::move(onPiece)));
}

QByteArray sseEvent(const QByteArray& deltaJson)
{
    // Builds a single `data:` line for a chat-completion chunk with choice index 0 and the given
    // delta, without a line ending; callers add their own `\r`, `\n` or `\r\n` so one body can mix
    // terminators.
    return R"(data: {"choices":[{"index":0,"delta":)" + deltaJson + "}]}";
}

// Cuts `body` into pieces right after every CR, inside every multi-byte character and inside every
// "data:" field name: the places where a careless line reader goes wrong.
QList<QByteArray> awkwardPieces(const QByteArray& body)
{
    QList<QByteArray> pieces;
    QByteArray current;
    for (qsizetype i = 0; i < body.size(); ++i) {
        current += body[i];
        const auto byte = static_cast<uchar>(body[i]);
        // A byte of 0xC0 or above is a UTF-8 lead byte, so the cut falls before its continuation
        // bytes; for example "ü" (C3 BC) ends one piece with C3 and starts the next with BC.
        const bool insideCharacter = byte >= 0xC0;
        // For "data: x", at i = 1 both checks match, so the first piece is "da" and the next
        // starts with "ta: x".
        const bool insideFieldName = body.mid(i - 1, 2) == "da" && body.mid(i - 1, 5) == "data:";
        if (byte == '\r' || insideCharacter || insideFieldName) {
            // `std::exchange` hands over the bytes gathered so far and leaves `current` empty for
            // the next piece.
            pieces.append(std::exchange(current, QByteArray()));
        }
    }
    // Keeps the trailing bytes after the last cut, so the pieces joined together always equal
    // `body`.
    if (!current.isEmpty()) {
        pieces.append(current);
    }
    return pieces;
}

QuorTestHttpResponse eventStream(const QList<QByteArray>& chunks, std::chrono::milliseconds delay = {})
{
    QuorTestHttpResponse response;
    // This header is set even when the chunks hold newline-delimited JSON, as in the cancelling
    // and timeout tests.
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream")));
    response.chunks = chunks;
    response.chunkDelay = delay;
    return response;
}

// Which way a test body goes over the wire.
enum class Delivery { chunkedAwkward, rawAwkward, byteByByte, whole };
} // namespace

// These declarations let the data functions' columns and QFETCH carry these types.
Q_DECLARE_METATYPE(Delivery)
Q_DECLARE_METATYPE(QuorTestHttpResponse)
Q_DECLARE_METATYPE(std::optional<QuorTransferError::Kind>)

class TestQuorAIStreaming : public QObject {
    Q_OBJECT
private:
    static QuorTestHttpResponse deliver(const QByteArray& body, Delivery delivery, const QByteArray& contentType)
    {
        QuorTestHttpResponse response;
        response.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
        switch (delivery) {
        case Delivery::chunkedAwkward:
            // Going by the row names, `chunks` are sent with chunked transfer, and the 2 ms gap
            // makes it likely that the pieces reach the client in separate reads.
            response.chunks = awkwardPieces(body);
            response.chunkDelay = std::chrono::milliseconds(2);
            break;
        case Delivery::rawAwkward:
            // `rawPieces` sends the same cuts as a plain body written piece by piece.
            response.rawPieces = awkwardPieces(body);
            response.chunkDelay = std::chrono::milliseconds(2);
            break;
        case Delivery::byteByByte:
            // No delay here: with one byte per chunk, many tiny chunks may reach the client in a
            // single read.
            for (const char byte : body) {
                response.chunks.append(QByteArray(1, byte));
            }
            break;
        case Delivery::whole:
            response.body = body;
            break;
        }
        return response;
    }

    static void addDeliveries()
    {
        QTest::addColumn<Delivery>("delivery");
        QTest::newRow("chunked, cut at awkward places") << Delivery::chunkedAwkward;
        QTest::newRow("plain body, cut at awkward places") << Delivery::rawAwkward;
        QTest::newRow("one byte per chunk") << Delivery::byteByByte;
        QTest::newRow("all at once") << Delivery::whole;
    }

private slots:
    void serverSentEvents_data() { addDeliveries(); }

    void serverSentEvents()
    {
        QFETCH(Delivery, delivery);
        // The comment line and the `event`, `id` and `retry` fields must yield nothing; `data:`
        // with no space must still parse; a JSON line with no field name still yields "!"; a bare
        // "[DONE]" does not end the stream; each half of the split object is parsed alone and
        // yields nothing; a content array yields "a" and "b" joined; empty or text-less content is
        // skipped; "not json" is skipped; "data: [DONE]" ends the stream, so "never read" never
        // appears.
        const QByteArray body = ": keep-alive\r\n"
                                "event: message\r\n"
                                "id: 7\r\n"
                                "retry: 1000\r\n"
                              + sseEvent(R"({"role":"assistant"})") + "\r\n\r\n"
                              + R"(data:{"choices":[{"delta":{"content":"Merhaba"}}]})" + "\n\n"
                              + sseEvent(R"({"content":" dünya ğüşiöç"})") + "\r"
                              + R"({"choices":[{"delta":{"content":"!"}}]})" + "\r\n"
                              + "[DONE]\n"
                              + R"(data: {"choices":[{"delta":{"content":)" + "\n"
                              + R"(data: "split"}}]})" + "\n"
                              + sseEvent(R"({"content":"\n"})") + "\n"
                              + sseEvent(R"({"content":[{"type":"text","text":"a"},{"type":"x"},{"text":"b"}]})") + "\n"
                              + sseEvent(R"({"content":""})") + "\n"
                              + sseEvent(R"({"content":[{"type":"x"}]})") + "\n"
                              + R"(data: {"choices":[{"text":"legacy"}]})" + "\n"
                              + "data: not json\n"
                              + "data: [DONE]\r\n"
                              + sseEvent(R"({"content":"never read"})") + "\n";
        AIBackendFixture fixture;
        fixture.server.enqueue("POST", "/chat", deliver(body, delivery, "text/event-stream"));
        const StreamOutcome outcome = readStream(fixture, QuorAIProvider::openAI, QStringLiteral(" sk-stream "));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.pieces, (QStringList{QStringLiteral("Merhaba"), QStringLiteral(" dünya ğüşiöç"),
                                              QStringLiteral("!"), QStringLiteral("\n"), QStringLiteral("ab"),
                                              QStringLiteral("legacy")}));

        const auto request = fixture.server.lastRequest();
        QCOMPARE(request->header("accept"), QByteArray("text/event-stream"));
        QCOMPARE(request->header("authorization"), QByteArray("Bearer sk-stream"));
        QCOMPARE(bodyOf(*request).value(QStringLiteral("stream")), QJsonValue(true));
    }

    void ollamaLines_data() { addDeliveries(); }

    void ollamaLines()
    {
        QFETCH(Delivery, delivery);
        // The string "true" in `done` does not end the stream, while the boolean true does, after
        // its own "!" is yielded; a line that is not JSON, a JSON array and empty content yield
        // nothing, and a top-level `response` field is read like `message.content`.
        const QByteArray body = R"({"message":{"role":"assistant","content":"Mer"},"done":false})" "\r\n"
                                R"({"message":{"role":"assistant","content":"haba"},"done":"true"})" "\r"
                                "not json\n"
                                "[1,2]\n"
                                R"({"response":" üç"})" "\n"
                                R"({"message":{"content":""},"done":false})" "\n"
                                R"({"message":{"content":"!"},"done":true})" "\n"
                                R"({"message":{"content":"never read"}})" "\n";
        AIBackendFixture fixture;
        fixture.server.enqueue("POST", "/chat", deliver(body, delivery, "application/x-ndjson"));
        const StreamOutcome outcome = readStream(fixture, QuorAIProvider::ollamaLocal, QStringLiteral("ignored"));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.pieces,
                 (QStringList{QStringLiteral("Mer"), QStringLiteral("haba"), QStringLiteral(" üç"), QStringLiteral("!")}));

        const auto request = fixture.server.lastRequest();
        QVERIFY(request->header("accept") != "text/event-stream");
        QVERIFY(!request->headers.contains("authorization"));
        QCOMPARE(bodyOf(*request).value(QStringLiteral("stream")), QJsonValue(true));
    }

    void aLastLineWithoutLineBreakCounts()
    {
        AIBackendFixture fixture;
        fixture.server.enqueue("POST", "/chat", QuorTestHttpResponse::text(R"({"response":"tail"})"));
        // The body has no line break at all, yet its only line still yields a piece.
        QCOMPARE(readStream(fixture, QuorAIProvider::ollamaLocal, std::nullopt).pieces, QStringList{QStringLiteral("tail")});
    }

    void creditsBalanceIsReportedOnceAtTheEnd()
    {
        AIBackendFixture fixture;
        auto answer = eventStream({sseEvent(R"({"content":"one"})") + "\n",
                                   sseEvent(R"({"content":"two"})") + "\n",
                                   R"(data: {"choices":[],"tallowmer_billing":{"credits_available":12}})" "\n",
                                   "data: [DONE]\n"},
                                  std::chrono::milliseconds(5));
        // The expected report below pairs this header's 7 with the body's 12 for credits, so the
        // body's credit count is used instead of the header's 70.
        answer.withHeader("X-Quorbel-Available-Usd", "7").withHeader("X-Quorbel-Credits-Available", "70");
        fixture.server.enqueue("POST", "/chat", answer);
        const StreamOutcome outcome = readStream(fixture, QuorAIProvider::tallowmerCredits, QStringLiteral("key"));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.pieces, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        // Both counts are 0: the balance is reported only after the last piece, never while pieces
        // are coming.
        QCOMPARE(outcome.billingCallsAtPieces, (QList<int>{0, 0}));
        QCOMPARE(*fixture.billingCalls, (QList<BillingCall>{{7.0, 12.0}}));
        const auto request = fixture.server.lastRequest();
        QCOMPARE(request->header("x-quorbel-app"), QuorCreditsAccountManager::currentAppHeader().toUtf8());
        QCOMPARE(request->header("accept"), QByteArray("text/event-stream"));

        // A body that ends without "[DONE]" reports too; one that carries no balance does not.
        fixture.billingCalls->clear();
        fixture.server.enqueue("POST", "/chat",
                               QuorTestHttpResponse::text(R"(data: {"tallowmer_billing":{"available_micros":500000}})"));
        QVERIFY(!readStream(fixture, QuorAIProvider::tallowmerCredits, QStringLiteral("key")).error);
        QCOMPARE(*fixture.billingCalls, (QList<BillingCall>{{0.5, std::nullopt}}));
        fixture.billingCalls->clear();
        // A stream with pieces but no balance in its headers or its body makes no report.
        fixture.server.enqueue("POST", "/chat", QuorTestHttpResponse::text(sseEvent(R"({"content":"x"})")));
        QVERIFY(!readStream(fixture, QuorAIProvider::tallowmerCredits, QStringLiteral("key")).error);
        QVERIFY(fixture.billingCalls->isEmpty());
    }

    void anAbandonedStreamStopsAndReportsNothing()
    {
        AIBackendFixture fixture;
        QList<QByteArray> chunks;
        for (int i = 0; i < 20; ++i) {
            chunks.append(sseEvent(R"({"content":"piece"})") + "\n");
        }
        chunks.append(R"(data: {"tallowmer_billing":{"available_usd":1}})" "\n");
        // Twenty chunks 100 ms apart take about 2 s, so finishing under 1.5 s shows the rest was
        // never awaited.
        auto answer = eventStream(chunks, std::chrono::milliseconds(100));
        answer.withHeader("X-Quorbel-Available-Usd", "2");
        fixture.server.enqueue("POST", "/chat", answer);

        QElapsedTimer clock;
        clock.start();
        const StreamOutcome outcome = readStream(fixture, QuorAIProvider::tallowmerCredits, QStringLiteral("key"),
                                                 [](const QString&) { return false; });
        QCOMPARE(outcome.pieces.size(), 1);
        QVERIFY(!outcome.error);
        QVERIFY(clock.elapsed() < 1500);
        // Gives any late work on the dropped stream time to run; even with a balance in the header
        // and in the body, nothing may be reported.
        quorSpin(std::chrono::milliseconds(300));
        QVERIFY(fixture.billingCalls->isEmpty());
    }

    void cancellingMidStreamEndsItQuietly()
    {
        AIBackendFixture fixture;
        QList<QByteArray> chunks;
        for (int i = 0; i < 20; ++i) {
            chunks.append(R"({"message":{"content":"x"}})" "\n");
        }
        fixture.server.enqueue("POST", "/chat", eventStream(chunks, std::chrono::milliseconds(150)));
        QuorCancellationToken cancel;
        QElapsedTimer clock;
        clock.start();
        const StreamOutcome outcome = readStream(
            fixture, QuorAIProvider::ollamaLocal, std::nullopt,
            [cancel](const QString&) {
                cancel.cancel();
                return true;
            },
            cancel);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.pieces, QStringList{QStringLiteral("x")});
        QVERIFY(clock.elapsed() < 1500);

        // Cancelled before it starts: nothing is sent.
        fixture.server.clearRequests();
        QuorCancellationToken early;
        early.cancel();
        // A token cancelled before the call gives an empty stream with no error, and the server
        // sees no request.
        const StreamOutcome none = readStream(fixture, QuorAIProvider::ollamaLocal, std::nullopt, {}, early);
        QVERIFY(!none.error);
        QVERIFY(none.pieces.isEmpty());
        QCOMPARE(fixture.server.requestCount(), 0);
    }

    void failuresEndTheIteration()
    {
        AIBackendFixture fixture;
        // Bad endpoint and missing key arrive as the stream's error, before anything is sent.
        auto stream = fixture.client().completeStreaming(QStringLiteral("s"), QStringLiteral("u"),
                                                         QuorAIConfig(QuorAIProvider::openAI, QStringLiteral("file:///etc/passwd")),
                                                         QStringLiteral("key"));
        auto outcome = quorAwait(consume(std::move(stream), fixture.billingCalls, {}));
        QCOMPARE(clientError(outcome.error), QuorAIClientError::invalidEndpoint());
        stream = fixture.client().completeStreaming(
            QStringLiteral("s"), QStringLiteral("u"),
            QuorAIConfig(QuorAIProvider::openAI, QStringLiteral("https://ai.example.test/v1/chat/completions")), std::nullopt);
        QCOMPARE(clientError(quorAwait(consume(std::move(stream), fixture.billingCalls, {})).error),
                 QuorAIClientError::missingAPIKey());
        QCOMPARE(clientError(readStream(fixture, QuorAIProvider::tallowmerCredits, std::nullopt).error),
                 QuorAIClientError::missingAPIKey());
        QCOMPARE(fixture.server.requestCount(), 0);

        fixture.server.enqueue("POST", "/chat", QuorTestHttpResponse::json(
                                                    R"({"error":{"code":"app_budget_exceeded","app":"Zub","message":"m"}})", 402));
        QCOMPARE(clientError(readStream(fixture, QuorAIProvider::tallowmerCredits, QStringLiteral("key")).error),
                 QuorAIClientError::appBudgetExceeded(QStringLiteral("Zub"), QStringLiteral("m")));

        // Only the first 8192 bytes of a 20,000-byte error page are read: the JSON is cut, and the
        // person reads the status sentence rather than the raw text.
        const QByteArray page = "{\"message\":\"" + QByteArray(20000, 'a') + "\"}";
        fixture.server.enqueue("POST", "/chat", QuorTestHttpResponse::json(page, 500));
        const auto error = clientError(readStream(fixture, QuorAIProvider::openAI, QStringLiteral("key")).error);
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 500);
        // The message stays empty because the cut JSON does not parse, so the description falls
        // back to the status sentence checked next.
        QCOMPARE(error->message(), QString());
        QCOMPARE(error->localizedDescription(QuorLanguage::en), QStringLiteral("The server answered with an error (HTTP 500)."));
        // A failed answer reports no balance.
        QVERIFY(fixture.billingCalls->isEmpty());

        auto dropped = QuorTestHttpResponse::text("");
        // The server closes the connection without answering, which must surface as a transfer
        // error of some kind.
        dropped.closeWithoutAnswer = true;
        fixture.server.route("POST", "/drop", dropped);
        auto droppedStream = fixture.client().completeStreaming(
            QStringLiteral("s"), QStringLiteral("u"), fixture.config(QuorAIProvider::ollamaLocal, QStringLiteral("/drop")),
            std::nullopt);
        outcome = quorAwait(consume(std::move(droppedStream), fixture.billingCalls, {}));
        QVERIFY(transferKind(outcome.error).has_value());
    }

    // A compressed stream is read in bounded steps: a bomb, whole or chunked, ends as too large at
    // once, a flood of blank lines passes without a piece, and one that does not inflate could not
    // be read, whatever language the network layer speaks; the event loop keeps turning meanwhile
    // and little beyond one line's cap is held.
    void aCompressedStreamIsReadBounded_data()
    {
        QTest::addColumn<QuorTestHttpResponse>("answer");
        QTest::addColumn<std::optional<QuorTransferError::Kind>>("ending");
        // Both bombs must end as too large; the corrupt body ends as unreadable; the blank lines
        // end with no error, shown by the empty optional.
        const auto tooLarge = std::optional(QuorTransferError::Kind::answerTooLarge);
        QTest::newRow("a bomb") << QuorTestHttpResponse::gzipBomb() << tooLarge;
        QTest::newRow("a chunked bomb") << QuorTestHttpResponse::gzipBomb(200, true) << tooLarge;
        QTest::newRow("blank lines") << QuorTestHttpResponse::gzippedRepeat('\n', 286)
                                     << std::optional<QuorTransferError::Kind>();
        QTest::newRow("corrupt") << QuorTestHttpResponse::unreadableGzip()
                                 << std::optional(QuorTransferError::Kind::answerUnreadable);
    }

    void aCompressedStreamIsReadBounded()
    {
        QFETCH(QuorTestHttpResponse, answer);
        QFETCH(std::optional<QuorTransferError::Kind>, ending);
        const QuorForeignQtMessages foreign;
        AIBackendFixture fixture;
        fixture.server.enqueue("POST", "/chat", answer);
        QElapsedTimer clock;
        clock.start();
        StreamOutcome outcome;
        qint64 longestGapMs = 0;
        qint64 memoryGrowth = 0;
        {
            // The probe is scoped so that its measurements cover only the read and stop before the
            // checks below.
            const QuorEventLoopProbe probe;
            outcome = readStream(fixture, QuorAIProvider::ollamaLocal, std::nullopt);
            longestGapMs = probe.longestGapMs();
            memoryGrowth = probe.memoryGrowthPeak();
        }
        qInfo("ended after %lld ms, the event loop held at most %lld ms, memory grew by at most %lld KiB",
              clock.elapsed(), longestGapMs, memoryGrowth / 1024);
        QVERIFY(transferKind(outcome.error) == ending);
        // An empty `ending` means the stream must end with no error at all, not just with some
        // error other than a transfer error.
        QCOMPARE(outcome.error == nullptr, !ending);
        QVERIFY(outcome.pieces.isEmpty());
        QVERIFY2(longestGapMs < 100, qPrintable(QString::number(longestGapMs)));
        // The peak growth must stay under three times the client's answer cap, so a bomb is never
        // inflated in full.
        QVERIFY2(memoryGrowth < 3 * QuorAIClient::maxAnswerBytes, qPrintable(QString::number(memoryGrowth)));
    }

    // The idle deadline counts from the latest piece: a steady stream outlasts it, a stalled one ends.
    void aStreamThatStopsSendingTimesOut()
    {
        AIBackendFixture fixture;
        // Eight pieces 150 ms apart take about 1.2 s in all, longer than the 600 ms idle deadline
        // set below, yet no gap reaches it.
        const QList<QByteArray> steady(8, QByteArray(R"({"message":{"content":"x"}})" "\n"));
        fixture.server.enqueue("POST", "/chat", eventStream(steady, std::chrono::milliseconds(150)));
        fixture.server.enqueue("POST", "/chat",
                               eventStream({R"({"message":{"content":"first"}})" "\n", R"({"message":{"content":"late"}})" "\n"},
                                           std::chrono::milliseconds(2500)));
        QuorAIClient client = fixture.client();
        // Only this copy of the client gets the short deadline, so `read` must use `client` and
        // not a fresh `fixture.client()`.
        client.deadlines.streamIdle = std::chrono::milliseconds(600);
        const auto read = [&] {
            return quorAwait(consume(client.completeStreaming(QStringLiteral("s"), QStringLiteral("u"),
                                                              fixture.config(QuorAIProvider::ollamaLocal), std::nullopt),
                                     fixture.billingCalls, {}));
        };
        const StreamOutcome whole = read();
        QVERIFY(!whole.error);
        QCOMPARE(whole.pieces.size(), 8);

        QElapsedTimer clock;
        clock.start();
        const StreamOutcome stalled = read();
        QCOMPARE(stalled.pieces, QStringList{QStringLiteral("first")});
        // The second piece would come after a 2500 ms gap, so the stream stops after "first" with
        // a timeout, well before the late piece is due.
        QVERIFY(transferKind(stalled.error) == QuorTransferError::Kind::timedOut);
        QVERIFY(clock.elapsed() < 2000);
    }

    void anEmptySuccessfulBodyEndsWithoutPieces()
    {
        AIBackendFixture fixture;
        for (const auto provider : QuorAIProviders::allCases()) {
            // One answer is queued per provider, so each request gets its own empty body.
            fixture.server.enqueue("POST", "/chat", QuorTestHttpResponse::text(QByteArray()));
            const StreamOutcome outcome = readStream(fixture, provider, QStringLiteral("key"));
            QVERIFY(!outcome.error);
            QVERIFY(outcome.pieces.isEmpty());
        }
        // An empty body reports no balance for any provider, the credits provider included.
        QVERIFY(fixture.billingCalls->isEmpty());
    }
};

QUOR_TEST_GUILESS_MAIN(TestQuorAIStreaming)
#include "tst_quoraistreaming.moc"
