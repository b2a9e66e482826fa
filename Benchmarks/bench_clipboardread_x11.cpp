// What one read of the whole clipboard holds in memory when its owner offers more than the read
// may bring: an owner hands 600 MB over in 1 MiB pieces of format 8, 16 or 32 (format 16 items take
// 2 bytes in this process, format 32 items 8 on 64-bit), stating only one piece as its size. The
// read runs with the clipboard's own bounds and is refused as too large; the figures are the peak
// resident memory of this process during the read, above what it held when the read began
// (peak_over_start_mb), beside the bound (bound_mb), and the rest of the transfer still taken to
// its end and dropped (the benchmark's time). Needs the private desktop
// (./scripts/with-test-env.sh); without a display every case is skipped.
#include "QuorZubCoreTests/SelectionWatcher/X11TestDriver.h"

#include "QuorBenchSupport.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Selection/QuorSelectionTransfer.h"

#include "Support/QuorTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFuture>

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

void BM_ReadOfferedInPieces(benchmark::State& state)
{
    const auto format = static_cast<int>(state.range(0));
    if (!displayReachable) {
        state.SkipWithError("no X display: run it inside ./scripts/with-test-env.sh (./bench.sh does)");
        return;
    }
    TestEditor* const here = owner();
    if (here == nullptr) {
        state.SkipWithError("the test clipboard owner did not start");
        return;
    }
    const QByteArray offer = QByteArray("offer-pieces %1 %2 %3 piece")
                                 .replace("%1", QByteArray::number(format))
                                 .replace("%2", QByteArray::number(kOffered))
                                 .replace("%3", QByteArray::number(kPiece));
    const quor::platform::SelectionLimits limits{Clipboard::contentSilenceLimit, Clipboard::contentReadLimit,
                                                 Clipboard::maximumContentBytes, Clipboard::contentUnwatchedSilenceLimit};
    for (auto _ : state) {
        if (!here->command(offer, 3 * quorPatience).value(QStringLiteral("owns")).toBool()) {
            state.SkipWithError("the owner did not take the clipboard");
            return;
        }
        quor_bench::resetPeakResident();
        const double start = quor_bench::residentMegabytes();
        QElapsedTimer clock;
        clock.start();
        QFuture<SelectionContentRead> read =
            quor::platform::SelectionTransfer::readContent(quor::platform::X11Selection::clipboard, limits);
        read.waitForFinished();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        const double peak = quor_bench::statusMegabytes("VmHWM");
        if (read.result().shortfall != SelectionContentRead::Shortfall::tooLarge) {
            const QString ended = QStringLiteral("the read ended: ") + SelectionContentRead::describe(read.result().shortfall);
            state.SkipWithError(ended.toStdString().c_str());
            return;
        }
        state.counters["peak_over_start_mb"] = peak - start;
        state.counters["bound_mb"] = static_cast<double>(Clipboard::maximumContentBytes) / (1024.0 * 1024.0);
    }
}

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
