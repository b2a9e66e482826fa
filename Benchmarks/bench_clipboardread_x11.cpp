// What one read of the whole clipboard holds in memory when its owner offers more than the read
// may bring: an owner hands 600 MB over in 1 MiB pieces of format 8, 16 or 32 (format 16 items take
// 2 bytes in this process, format 32 items 8 on 64-bit), stating only one piece as its size. The
// read runs with the clipboard's own bounds and is refused as too large; the figures are the peak
// resident memory of this process during the read, above what it held when the read began
// (peak_over_start_mb), beside the bound (bound_mb); the benchmark's time is the read's.
// BM_DrainAfterRefusal: what follows a refusal for size, where the owner hands its content over
// slowly and serves one transfer at a time: the time from the refusal to another client's whole
// read, which the owner serves once the rest of the refused transfer has been drained, and the
// peak resident memory of this process meanwhile, above what it held at the refusal
// (drain_peak_mb). Needs the private desktop (./scripts/with-test-env.sh); without a display every
// case is skipped.
#include "QuorZubCoreTests/SelectionWatcher/X11TestDriver.h"

#include "QuorBenchSupport.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Selection/QuorSelectionTransfer.h"

#include "Support/QuorTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include <X11/Xlib.h>

namespace {

using quor::platform::Clipboard;
using quor::platform::SelectionContentRead;

constexpr qsizetype kOffered = 600'000'000;
constexpr qsizetype kPiece = 1024 * 1024;

bool displayReachable = false;

std::unique_ptr<TestEditor>& ownerHolder()
{
    static std::unique_ptr<TestEditor> owner;
    return owner;
}

// The clipboard owner of the tests, or nothing when it did not start (tried once).
TestEditor* owner()
{
    static bool tried = false;
    if (!std::exchange(tried, true)) {
        auto made = std::make_unique<TestEditor>(QStringList{}, QStringLiteral(QUOR_TEST_CLIPBOARD_OWNER_PATH));
        if (made->waitUntilReady()) {
            ownerHolder() = std::move(made);
        }
    }
    return ownerHolder().get();
}

// The test clipboard owner; nothing, and the case skipped, without a display or an owner.
TestEditor* ownerFor(benchmark::State& state)
{
    if (!displayReachable) {
        state.SkipWithError("no X display: run it inside ./scripts/with-test-env.sh (./bench.sh does)");
        return nullptr;
    }
    TestEditor* const here = owner();
    if (here == nullptr) {
        state.SkipWithError("the test clipboard owner did not start");
    }
    return here;
}

// Has the owner offer `bytes` in 1 MiB pieces of `format`, `delayMs` apart, stating the whole or one
// piece as its size; false, and the case skipped, when it did not take the clipboard.
bool offerPieces(benchmark::State& state, TestEditor& here, int format, qsizetype bytes, const char* stated, qint64 delayMs)
{
    const QByteArray offer = QByteArray("offer-pieces ") + QByteArray::number(format) + ' ' + QByteArray::number(bytes)
                             + ' ' + QByteArray::number(kPiece) + ' ' + stated + ' ' + QByteArray::number(delayMs);
    if (!here.command(offer, 3 * quorPatience).value(QStringLiteral("owns")).toBool()) {
        state.SkipWithError("the owner did not take the clipboard");
        return false;
    }
    return true;
}

// Reads the clipboard within the clipboard's own bounds; false, and the case skipped, unless the
// read is refused as too large.
bool readIsRefused(benchmark::State& state)
{
    const quor::platform::SelectionLimits limits{Clipboard::contentSilenceLimit, Clipboard::contentReadLimit,
                                                 Clipboard::maximumContentBytes, Clipboard::contentUnwatchedSilenceLimit};
    QFuture<SelectionContentRead> read =
        quor::platform::SelectionTransfer::readContent(quor::platform::X11Selection::clipboard, limits);
    read.waitForFinished();
    if (read.result().shortfall != SelectionContentRead::Shortfall::tooLarge) {
        const QString ended = QStringLiteral("the read ended: ") + SelectionContentRead::describe(read.result().shortfall);
        state.SkipWithError(ended.toStdString().c_str());
        return false;
    }
    return true;
}

void BM_ReadOfferedInPieces(benchmark::State& state)
{
    const auto format = static_cast<int>(state.range(0));
    TestEditor* const here = ownerFor(state);
    if (here == nullptr) {
        return;
    }
    for (auto _ : state) {
        if (!offerPieces(state, *here, format, kOffered, "piece", 0)) {
            return;
        }
        quor_bench::resetPeakResident();
        const double start = quor_bench::residentMegabytes();
        QElapsedTimer clock;
        clock.start();
        const bool refused = readIsRefused(state);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (!refused) {
            return;
        }
        state.counters["peak_over_start_mb"] = quor_bench::statusMegabytes("VmHWM") - start;
        state.counters["bound_mb"] = static_cast<double>(Clipboard::maximumContentBytes) / (1024.0 * 1024.0);
    }
}

void BM_DrainAfterRefusal(benchmark::State& state)
{
    const auto format = static_cast<int>(state.range(0));
    const qsizetype offered = state.range(1) * 1'000'000;
    const qint64 kilobytesPerSecond = state.range(2);
    TestEditor* const here = ownerFor(state);
    if (here == nullptr) {
        return;
    }
    // The drain at the owner's pace, and the other client's read, twice over.
    const int bound = static_cast<int>(2 * offered / kilobytesPerSecond + 60'000);
    for (auto _ : state) {
        // The whole stated as its size: the refusal comes with the first answer.
        if (!offerPieces(state, *here, format, offered, "whole", kPiece / kilobytesPerSecond)) {
            return;
        }
        QElapsedTimer clock;
        clock.start();
        if (!readIsRefused(state)) {
            return;
        }
        const qint64 toRefusal = clock.elapsed();
        quor_bench::resetPeakResident();
        const double atRefusal = quor_bench::residentMegabytes();
        clock.restart();
        // The other client's own transfer goes as fast as it reads.
        here->command("chunk-delay 0");
        QProcess xclip;
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                              QStringLiteral("application/x-quor-big"), QStringLiteral("-o")});
        const bool finished = xclip.waitForFinished(bound);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        const double peak = quor_bench::statusMegabytes("VmHWM");
        if (!finished || xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0) {
            xclip.kill();
            xclip.waitForFinished();
            state.SkipWithError("the other client did not read the clipboard whole");
            return;
        }
        state.counters["refusal_ms"] = static_cast<double>(toRefusal);
        state.counters["drain_peak_mb"] = peak - atRefusal;
    }
}

BENCHMARK(BM_DrainAfterRefusal)
    ->ArgNames({"format", "MB", "kB_per_s"})
    ->Args({8, 300, 2500})
    ->Args({8, 1500, 25000})
    ->Args({16, 1500, 25000})
    ->Args({32, 1500, 25000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

BENCHMARK(BM_ReadOfferedInPieces)
    ->ArgName("format")
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

bool canReachDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    quorIsolateTestEnvironment();
    displayReachable = canReachDisplay();
    if (!displayReachable) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ownerHolder().reset();
    return 0;
}
