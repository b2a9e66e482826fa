// How long the program takes to be gone after a quit, on a real X display, beside each clipboard
// manager users run and beside none: the selection watcher with the application's termination
// signals and quit order (quor_test_replacer) quits at the moments that matter. SIGTERM inside the
// wait for the target's fetch (0.5 s after the Replace, the target pasting 300 ms after the keys);
// SIGTERM while the result is offered again to a target that reads every claim (2.5 s after the
// Replace); Quit right after a plain Copy; SIGTERM 2.5 s after a Replace over a 1920x1080 photo the
// user copied in a Qt program (16 encodings). The time is from sending the quit to the process having
// ended. user_content_kept is 1 when what the user had copied ("old content", the photo in every
// format the Qt program served, or the copied text after the Copy) is on the clipboard 2 s after the
// exit: where nothing keeps the clipboard of a program that has quit (no manager, or one that puts
// nothing back) it is 0 by design. Each case
// runs a few times; the median row is the figure, the max row the worst run, the mean row of
// user_content_kept the share of runs that kept it. A manager that is not installed is skipped.
// Needs the private desktop (./scripts/with-test-env.sh); without a display every case is skipped.
#include "QuorZubCoreTests/SelectionWatcher/X11TestDriver.h"

#include "Support/QuorRealClipboardManager.h"
#include "Support/QuorTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using Kind = QuorRealClipboardManager::Kind;

constexpr int kRepetitions = 5;
// A program not gone by then is reported as a failure, not waited for.
constexpr auto kGiveUp = std::chrono::seconds(30);
// When the user's clipboard is looked at, after the exit.
constexpr auto kLookAfterExit = std::chrono::seconds(2);

const QByteArray kUsersCopy = "old content";
const QByteArray kReplacement = "NEW";

bool displayReachable = false;

enum class Moment { sigtermInTheWait, sigtermInTheFollow, quitAfterACopy, sigtermWithAPicture };

// The target editor and the reader every case uses, started once.
struct Desk {
    // A separate program: a process of the target's own would count as serving it.
    TestEditor reader{{QStringLiteral("--class"), QStringLiteral("QuorBenchReader"), QStringLiteral("--no-primary"),
                       QStringLiteral("--text"), QStringLiteral("reader"), QStringLiteral("--at"),
                       QStringLiteral("1100,800")},
                      QStringLiteral(QUOR_TEST_READER_PATH)};
    TestEditor target{{QStringLiteral("--class"), QStringLiteral("QuorBenchPlainEditor"), QStringLiteral("--no-primary"),
                       QStringLiteral("--text"), QStringLiteral("one two three"), QStringLiteral("--at"),
                       QStringLiteral("60,320")}};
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
        if (made->reader.waitUntilReady() && made->target.waitUntilReady()) {
            deskHolder() = std::move(made);
        }
    }
    return deskHolder().get();
}

// The manager of the cases running now: kept across the repetitions and moments of one kind, as a
// user's runs for a whole session.
std::unique_ptr<QuorRealClipboardManager>& managerHolder()
{
    static std::unique_ptr<QuorRealClipboardManager> manager;
    return manager;
}

// The manager of `kind` running (another one stopped first), or none for no kind.
QuorRealClipboardManager* managerBeside(std::optional<Kind> kind)
{
    std::unique_ptr<QuorRealClipboardManager>& manager = managerHolder();
    if (!kind) {
        manager.reset();
        return nullptr;
    }
    if (!manager || manager->kind() != *kind) {
        manager.reset();
        manager = std::make_unique<QuorRealClipboardManager>(*kind);
    }
    return manager.get();
}

bool isOwingWhileFollowing(TestEditor& replacer)
{
    const QJsonObject state = replacer.command("state");
    return state.value(QStringLiteral("following")).toBool() && state.value(QStringLiteral("owing")).toBool();
}

// What the user copied: its text, or the photo's digest and the formats its program serves.
struct UsersCopy {
    QString text;
    QStringList formats;
};

// The target as the case needs it, holding the user's copy, with no event of an earlier run left.
std::optional<UsersCopy> prepareTarget(Desk& desk, Moment moment)
{
    TestEditor& target = desk.target;
    target.command("paste-delay 0");
    target.command("ignore-paste 0");
    target.command("on-claim off 0");
    target.command("set-text " + QByteArray("one two three").toBase64());
    desk.reader.command("on-claim off 0");
    while (target.waitForEvent(QStringLiteral("pasted"), 0ms)) {
    }
    if (!target.activate()) {
        return std::nullopt;
    }
    if (moment == Moment::sigtermWithAPicture) {
        target.command("paste-delay 300");
        const QString digest = target.command("set-clipboard-picture 1920 1080 photo").value(QStringLiteral("digest")).toString();
        return UsersCopy{digest, servedContentFormats()};
    }
    target.command("set-clipboard-text " + kUsersCopy.toBase64());
    if (moment == Moment::sigtermInTheFollow) {
        // Reads every claim well after the paste keys and ignores them: told "pasted" from that
        // read, it gets the result offered again after the wait.
        target.command("on-claim fetch 150");
        target.command("ignore-paste 1");
    } else {
        target.command("paste-delay 300");
    }
    return UsersCopy{QString::fromUtf8(kUsersCopy), {}};
}

// Waits in a real event loop, which sleeps while nothing is due, looking every millisecond whether
// the replacer has ended; the wall time from the call in ms, or nothing when it did not end in time.
std::optional<double> msUntilEnded(const TestEditor& replacer, const QElapsedTimer& sinceQuit)
{
    std::optional<double> endedMs;
    QEventLoop loop;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(kGiveUp);
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (replacer.hasEnded()) {
            endedMs = static_cast<double>(sinceQuit.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    look.start();
    if (!replacer.hasEnded()) {
        loop.exec();
    } else {
        endedMs = static_cast<double>(sinceQuit.nsecsElapsed()) / 1e6;
    }
    return endedMs;
}

// One quit at `moment`: the time it took to be gone, and whether the user's copy was on the
// clipboard afterwards. An error message when the run went wrong before the figure.
struct QuitRun {
    double goneMs = 0;
    bool userContentKept = false;
    std::string error;
};

QuitRun quitOnce(Desk& desk, Moment moment)
{
    const std::optional<UsersCopy> usersCopy = prepareTarget(desk, moment);
    if (!usersCopy) {
        return {.error = "the target editor did not come to the front"};
    }
    TestEditor replacer({}, QStringLiteral(QUOR_TEST_REPLACER_PATH));
    if (!replacer.waitUntilReady()) {
        return {.error = "the replacer did not start"};
    }
    QElapsedTimer sinceCall;
    sinceCall.start();
    replacer.command(moment == Moment::quitAfterACopy ? "copy " + kReplacement.toBase64()
                                                      : "replace " + kReplacement.toBase64());
    // The moment of the quit, after the call.
    int atMs = 0;
    if (moment == Moment::sigtermInTheWait) {
        atMs = 500;
    } else if (moment == Moment::sigtermWithAPicture) {
        atMs = 2500;
    } else if (moment == Moment::sigtermInTheFollow) {
        if (!quorWaitFor([&] { return isOwingWhileFollowing(replacer); })) {
            return {.error = "the replacement was never followed while the clipboard was owed"};
        }
        atMs = 2500;
    }
    quorWaitFor([&] { return sinceCall.elapsed() >= atMs; });
    if (moment == Moment::sigtermInTheFollow && !isOwingWhileFollowing(replacer)) {
        return {.error = "the result was no longer offered again at 2.5 s"};
    }
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    if (moment == Moment::quitAfterACopy) {
        replacer.command("quit");
    } else {
        ::kill(static_cast<pid_t>(replacer.pid()), SIGTERM);
    }
    const std::optional<double> goneMs = msUntilEnded(replacer, sinceQuit);
    QElapsedTimer sinceExit;
    sinceExit.start();
    if (!goneMs) {
        return {.error = "the replacer was not gone within 30 s"};
    }
    if (!replacer.endedCleanly()) {
        return {.error = "the replacer did not end cleanly"};
    }
    desk.target.command("on-claim off 0");
    const qint64 lookAtMs = std::chrono::milliseconds(kLookAfterExit).count();
    quorWaitFor([&] { return sinceExit.elapsed() >= lookAtMs; }, kLookAfterExit + 1s);
    const QString expected = moment == Moment::quitAfterACopy ? QString::fromUtf8(kReplacement) : usersCopy->text;
    const QJsonObject onTheClipboard = desk.reader.command("dump-clipboard");
    const QString kept = onTheClipboard.value(moment == Moment::sigtermWithAPicture ? QStringLiteral("image")
                                                                                     : QStringLiteral("text"))
                             .toString();
    const QStringList served = usersCopy->formats.isEmpty() ? QStringList() : servedContentFormats();
    const bool whole = std::all_of(usersCopy->formats.cbegin(), usersCopy->formats.cend(),
                                   [&served](const QString& format) { return served.contains(format); });
    return {.goneMs = *goneMs, .userContentKept = kept == expected && whole};
}

void quitBeside(benchmark::State& state, std::optional<Kind> kind, Moment moment)
{
    if (!displayReachable) {
        state.SkipWithError("no X display: run it inside ./scripts/with-test-env.sh (./bench.sh does)");
        return;
    }
    if (kind && !QuorRealClipboardManager::isInstalled(*kind)) {
        state.SkipWithError("the manager is not installed");
        return;
    }
    Desk* const here = desk();
    if (here == nullptr) {
        state.SkipWithError("the test editors did not start");
        return;
    }
    const QuorRealClipboardManager* const manager = managerBeside(kind);
    if (manager != nullptr && !manager->isReady()) {
        state.SkipWithError(manager->failure().toStdString().c_str());
        return;
    }
    // The next run's target starts from a clipboard of its own, whatever happened in this one.
    const auto quiet = qScopeGuard([here] { here->target.command("set-clipboard-text " + QByteArray("quick").toBase64()); });
    for (auto _ : state) {
        const QuitRun run = quitOnce(*here, moment);
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.goneMs / 1000.0);
        state.counters["user_content_kept"] = run.userContentKept ? 1.0 : 0.0;
    }
}

double largest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void registerCases()
{
    std::vector<std::pair<std::optional<Kind>, std::string>> managers{{std::nullopt, "no-manager"}};
    for (const Kind kind : QuorRealClipboardManager::kinds()) {
        managers.emplace_back(kind, QuorRealClipboardManager::name(kind).toStdString());
    }
    const std::vector<std::pair<Moment, std::string>> moments{{Moment::sigtermInTheWait, "sigterm_in_the_wait"},
                                                              {Moment::sigtermInTheFollow, "sigterm_in_the_follow"},
                                                              {Moment::quitAfterACopy, "quit_after_a_copy"},
                                                              {Moment::sigtermWithAPicture, "sigterm_with_a_picture"}};
    for (const auto& [kind, managerName] : managers) {
        for (const auto& [moment, momentName] : moments) {
            const std::optional<Kind> beside = kind;
            const Moment at = moment;
            benchmark::RegisterBenchmark(("BM_Quit/" + managerName + "/" + momentName).c_str(),
                                         [beside, at](benchmark::State& state) { quitBeside(state, beside, at); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true)
                ->ComputeStatistics("max", largest);
        }
    }
}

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
    registerCases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    managerHolder().reset();
    deskHolder().reset();
    return 0;
}
