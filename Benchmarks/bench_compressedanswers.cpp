// A compressed bomb against a bounded request: zeros that inflate to 1 GiB from about 1 MiB on the
// wire, served by the local test server with its length announced or in chunks. For the chat
// client's plain and streamed requests and for a body gathered under the same cap (16 MiB): the
// time from sending the request to its "too large" end (the benchmark's time), the longest time the
// GUI thread's event loop was held meanwhile (held_ms: the probe's longest gap between its ticks,
// which are 10 ms apart, so 10 is an event loop never held; time the thread waited for a CPU left
// out) and how far the process's memory rose (peak_growth_MB). The event loop is a real one, as the
// application's: it sleeps while nothing is due. chunked:0 announces the length, chunked:1 sends
// the body in chunks. Each case runs a few times; the median row is the figure, the max row the
// worst run.
#include "QuorKit/Cloud/QuorAIClient.h"
#include "QuorKit/Cloud/QuorReplySizeLimit.h"
#include "QuorKit/Cloud/QuorTransferError.h"

#include "Support/QuorEventLoopProbe.h"
#include "Support/QuorTestHttpServer.h"
#include "Support/QuorTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kRepetitions = 5;
// A run that has not ended by then is reported as a failure, not waited for.
constexpr auto kGiveUp = std::chrono::seconds(60);

enum class Delivery { announced, chunked };

// The bomb, made once for each delivery.
const QuorTestHttpResponse& bomb(Delivery delivery)
{
    static const QuorTestHttpResponse announced = QuorTestHttpResponse::gzipBomb();
    static const QuorTestHttpResponse chunked = QuorTestHttpResponse::gzipBomb(200, true);
    return delivery == Delivery::announced ? announced : chunked;
}

// How one request ended.
struct Ending {
    bool ended = false;
    bool tooLarge = false;
    double ms = 0;
};

// Starts a request on the server's "/bomb" and calls `ended` once, from the event loop, when it
// ends, with whether it ended as too large. What it holds lives until the returned object goes.
using Start = std::function<std::shared_ptr<void>(const QuorTestHttpServer& server, std::function<void(bool)> ended)>;

bool isTooLarge(const std::exception_ptr& error)
{
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const QuorTransferError& transferError) {
        return transferError.kind() == QuorTransferError::Kind::answerTooLarge;
    } catch (...) {
    }
    return false;
}

QuorAIConfig chatConfig(const QuorTestHttpServer& server)
{
    return QuorAIConfig(QuorAIProvider::ollamaLocal, server.url(QStringLiteral("/bomb")).toString(),
                        QStringLiteral("bench-model"));
}

// The chat client's requests, on a session of their own. The call goes last: a session that goes
// first ends a request still running.
struct ChatCall {
    std::optional<QCoro::Task<>> running;
    QNetworkAccessManager session;
    QuorAIClient client{&session, nullptr};
};

QCoro::Task<> awaitPlain(QCoro::Task<QString> call, std::function<void(bool)> ended)
{
    std::exception_ptr error;
    try {
        co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    ended(isTooLarge(error));
}

QCoro::Task<> readStream(QCoro::AsyncGenerator<QString> stream, std::function<void(bool)> ended)
{
    std::exception_ptr error;
    try {
        QCORO_FOREACH(const QString& piece, stream) {
            benchmark::DoNotOptimize(piece.size());
        }
    } catch (...) {
        error = std::current_exception();
    }
    ended(isTooLarge(error));
}

std::shared_ptr<void> startPlain(const QuorTestHttpServer& server, std::function<void(bool)> ended)
{
    auto call = std::make_shared<ChatCall>();
    call->running.emplace(awaitPlain(
        call->client.complete(QStringLiteral("s"), QStringLiteral("u"), chatConfig(server), std::nullopt), std::move(ended)));
    return call;
}

std::shared_ptr<void> startStreamed(const QuorTestHttpServer& server, std::function<void(bool)> ended)
{
    auto call = std::make_shared<ChatCall>();
    call->running.emplace(readStream(
        call->client.completeStreaming(QStringLiteral("s"), QStringLiteral("u"), chatConfig(server), std::nullopt),
        std::move(ended)));
    return call;
}

// A body gathered under the chat client's cap.
struct Gathering {
    QNetworkAccessManager session;
    std::unique_ptr<QNetworkReply> reply;
    std::shared_ptr<const QuorReplySizeLimit::Body> body;
    QFutureWatcher<void> settled;
};

std::shared_ptr<void> startGather(const QuorTestHttpServer& server, std::function<void(bool)> ended)
{
    auto gathering = std::make_shared<Gathering>();
    gathering->reply.reset(gathering->session.get(
        QuorReplySizeLimit::prepared(QNetworkRequest(server.url(QStringLiteral("/bomb"))))));
    gathering->body = QuorReplySizeLimit::gather(gathering->reply.get(), QuorAIClient::maxAnswerBytes);
    const QuorReplySizeLimit::Body* body = gathering->body.get();
    QObject::connect(&gathering->settled, &QFutureWatcher<void>::finished, &gathering->settled,
                     [body, ended = std::move(ended)] { ended(body->exceeded); });
    gathering->settled.setFuture(gathering->body->settled);
    return gathering;
}

// One request against the bomb, in a real event loop, watched by the probe from just before it
// was sent.
void measure(benchmark::State& state, Delivery delivery, const Start& start)
{
    const QuorTestHttpResponse& answer = bomb(delivery);
    for (auto _ : state) {
        QuorTestHttpServer server;
        if (!server.start()) {
            state.SkipWithError("the local test server did not start");
            return;
        }
        server.route("GET", "/bomb", answer);
        server.route("POST", "/bomb", answer);
        // Shared with the request, which may outlive this run when it does not end in time.
        const auto ending = std::make_shared<Ending>();
        QEventLoop loop;
        QTimer::singleShot(kGiveUp, &loop, &QEventLoop::quit);
        qint64 heldMs = 0;
        qint64 grownBytes = 0;
        {
            const QuorEventLoopProbe probe;
            QElapsedTimer clock;
            clock.start();
            const std::shared_ptr<void> request =
                start(server, [ending, clock, loop = QPointer<QEventLoop>(&loop)](bool tooLarge) {
                    *ending = {true, tooLarge, static_cast<double>(clock.nsecsElapsed()) / 1e6};
                    if (loop) {
                        loop->quit();
                    }
                });
            if (!ending->ended) {
                loop.exec();
            }
            heldMs = probe.longestGapMs();
            grownBytes = probe.memoryGrowthPeak();
        }
        if (!ending->ended) {
            state.SkipWithError("the request did not end within a minute");
            return;
        }
        if (!ending->tooLarge) {
            state.SkipWithError("the request did not end as too large");
            return;
        }
        state.SetIterationTime(ending->ms / 1000.0);
        state.counters["held_ms"] = static_cast<double>(heldMs);
        state.counters["peak_growth_MB"] = static_cast<double>(grownBytes) / (1024.0 * 1024.0);
    }
}

double largest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void BM_PlainAIRequest(benchmark::State& state)
{
    measure(state, static_cast<Delivery>(state.range(0)), startPlain);
}

void BM_StreamedAIRequest(benchmark::State& state)
{
    measure(state, static_cast<Delivery>(state.range(0)), startStreamed);
}

void BM_GatheredBody(benchmark::State& state)
{
    measure(state, static_cast<Delivery>(state.range(0)), startGather);
}

void bombCases(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("chunked")
        ->Arg(static_cast<int>(Delivery::announced))
        ->Arg(static_cast<int>(Delivery::chunked))
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("max", largest);
}

BENCHMARK(BM_PlainAIRequest)->Apply(bombCases);
BENCHMARK(BM_StreamedAIRequest)->Apply(bombCases);
BENCHMARK(BM_GatheredBody)->Apply(bombCases);

} // namespace

int main(int argc, char** argv)
{
    quorIsolateTestEnvironment();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
