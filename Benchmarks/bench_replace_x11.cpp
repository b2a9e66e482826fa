// Replace's two times on a real X display, into the test editor (which pastes as soon as it gets
// the keys), with the user's clipboard held by another program: from the call to the outcome the
// user is told (the benchmark's time), and to the user's clipboard being back (clipboard_back_ms,
// at the end of the wait for the target's fetch); once with a short text on the clipboard, once
// with a 3840x2160 photo-like picture copied in a Qt program, which offers it in many encodings,
// each made on request. Each case runs a few times; the median row is the figure, the max row the
// worst run. Needs the private desktop (./scripts/with-test-env.sh); without a display every case
// is skipped.
#include "QuorZubCoreTests/SelectionWatcher/X11TestDriver.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Workspace/QuorX11Workspace.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "Support/QuorTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

namespace {

constexpr int kRepetitions = 5;
// A replacement that has not ended by then is reported as a failure, not waited for.
constexpr auto kGiveUp = std::chrono::seconds(60);
// Making and claiming a 4K picture takes the owner a while, more on a loaded machine.
constexpr auto kOwnerPatience = 3 * quorPatience;

const QString kUserText = QStringLiteral("the user's own words: çalışma");
const QString kReplacement = QStringLiteral("NEW");

bool displayReachable = false;

// The editors and the watcher every case uses, started once.
struct Desk {
    TestEditor target{{QStringLiteral("--class"), QStringLiteral("QuorBenchTarget"), QStringLiteral("--no-primary"),
                       QStringLiteral("--text"), QStringLiteral("alpha bravo"), QStringLiteral("--at"),
                       QStringLiteral("60,120")}};
    // The program the user copied in.
    TestEditor owner{{QStringLiteral("--class"), QStringLiteral("QuorBenchOwner"), QStringLiteral("--no-primary"),
                      QStringLiteral("--text"), QStringLiteral("owner"), QStringLiteral("--at"), QStringLiteral("60,420")}};
    SelectionWatcherService watcher;
};

std::unique_ptr<Desk>& deskHolder()
{
    static std::unique_ptr<Desk> desk;
    return desk;
}

// The desk, or nothing when its editors did not start (tried once).
Desk* desk()
{
    static bool tried = false;
    if (!std::exchange(tried, true)) {
        auto made = std::make_unique<Desk>();
        if (made->target.waitUntilReady() && made->owner.waitUntilReady()) {
            deskHolder() = std::move(made);
        }
    }
    return deskHolder().get();
}

// Runs `command` in the owner and waits until this process has heard that the clipboard has a new
// owner.
bool ownerClaims(Desk& desk, const QByteArray& command)
{
    const qint64 before = quor::platform::Clipboard::shared().changeCount();
    if (desk.owner.command(command, kOwnerPatience).isEmpty()) {
        return false;
    }
    return quorWaitFor([before] { return quor::platform::Clipboard::shared().changeCount() > before; });
}

bool activateTarget(Desk& desk)
{
    desk.target.command("activate");
    const qint64 pid = desk.target.pid();
    const bool frontmost = quorWaitFor([pid] {
        const auto application = quor::platform::X11Workspace::frontmostApplication();
        return application && application->processIdentifier == pid;
    });
    desk.target.command("clear-keys");
    return frontmost;
}

// The two times of one replacement.
struct Times {
    std::optional<SelectionReplaceOutcome> outcome;
    double outcomeMs = 0;
    std::optional<double> clipboardBackMs;
};

// `times` is shared: a replacement that does not end in time outlives its run.
QCoro::Task<> noteOutcome(QCoro::Task<SelectionReplaceOutcome> replacing, QElapsedTimer clock,
                          std::shared_ptr<Times> times)
{
    const SelectionReplaceOutcome outcome = co_await std::move(replacing);
    times->outcomeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    times->outcome = outcome;
}

// Replaces in a real event loop, which sleeps while nothing is due; the clipboard counts as back at
// the first look, every millisecond, that finds the replacement over.
Times replaceOnce(SelectionWatcherService& watcher)
{
    const auto times = std::make_shared<Times>();
    QEventLoop loop;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(kGiveUp);
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.setInterval(1);
    QElapsedTimer clock;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!times->clipboardBackMs && !watcher.isReplacing()) {
            times->clipboardBackMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
        if (times->outcome && times->clipboardBackMs) {
            loop.quit();
        }
    });
    clock.start();
    const QCoro::Task<> replacing = noteOutcome(watcher.replaceSelection(kReplacement), clock, times);
    look.start();
    loop.exec();
    return *times;
}

enum class UserClipboard { text, photo };

QByteArray claimCommand(UserClipboard content)
{
    return content == UserClipboard::text ? "set-clipboard-text " + kUserText.toUtf8().toBase64()
                                          : QByteArray("set-clipboard-picture 3840 2160 photo");
}

// Whether what the user had copied is on the clipboard again (this process serves it now).
bool userClipboardIsBack(UserClipboard content)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr) {
        return false;
    }
    return content == UserClipboard::text ? data->text() == kUserText : data->hasImage();
}

void replaceWith(benchmark::State& state, UserClipboard content)
{
    if (!displayReachable) {
        state.SkipWithError("no X display: run it inside ./scripts/with-test-env.sh (./bench.sh does)");
        return;
    }
    Desk* const here = desk();
    if (here == nullptr) {
        state.SkipWithError("the test editor did not start");
        return;
    }
    for (auto _ : state) {
        if (!ownerClaims(*here, claimCommand(content))) {
            state.SkipWithError("the owner did not take the clipboard");
            return;
        }
        if (!activateTarget(*here)) {
            state.SkipWithError("the target editor did not come to the front");
            return;
        }
        while (here->target.waitForEvent(QStringLiteral("pasted"), std::chrono::milliseconds(0))) {
        }
        const Times times = replaceOnce(here->watcher);
        if (!times.outcome || !times.clipboardBackMs) {
            state.SkipWithError("the replacement did not end within a minute");
            return;
        }
        if (*times.outcome != SelectionReplaceOutcome::pasted) {
            const QString ended = QStringLiteral("the replacement ended ") + selectionReplaceOutcomeName(*times.outcome);
            state.SkipWithError(ended.toStdString().c_str());
            return;
        }
        const std::optional<QJsonObject> pasted = here->target.waitForEvent(QStringLiteral("pasted"), quorPatience);
        if (!pasted || pasted->value(QStringLiteral("text")).toString() != kReplacement) {
            state.SkipWithError("the target did not paste the replacement");
            return;
        }
        if (!userClipboardIsBack(content)) {
            state.SkipWithError("the user's clipboard did not come back");
            return;
        }
        state.SetIterationTime(times.outcomeMs / 1000.0);
        state.counters["clipboard_back_ms"] = *times.clipboardBackMs;
    }
}

void BM_ReplaceOverText(benchmark::State& state)
{
    replaceWith(state, UserClipboard::text);
}

void BM_ReplaceOver4KPhoto(benchmark::State& state)
{
    replaceWith(state, UserClipboard::photo);
}

double largest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void replaceCases(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("max", largest);
}

BENCHMARK(BM_ReplaceOverText)->Apply(replaceCases);
BENCHMARK(BM_ReplaceOver4KPhoto)->Apply(replaceCases);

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
        // The cases report that they were skipped; the application object still needs a platform.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    deskHolder().reset();
    return 0;
}
