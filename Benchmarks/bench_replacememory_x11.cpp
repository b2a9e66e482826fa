// What a picture on the user's clipboard costs the replacing program, on a real X display: the
// selection watcher with the application's termination signals and quit order (quor_test_replacer)
// replaces a selection in the test editor four times, the editor having copied a photo-like picture
// (a Qt program: 16 encodings, each made on request) or a short text; in the read_whole cases
// another program then reads every format of the user's clipboard put back after each Replace, as
// a clipboard manager that keeps every format does (the quit then waits for such readers, within
// its bound). The counters are the replacer's resident memory in MB after each Replace, once the
// user's clipboard is back (and read) (rss_1_mb .. rss_4_mb), its peak (peak_mb, VmHWM), and the
// time from a SIGTERM after the fourth to the process having ended (quit_ms, also the benchmark's
// time); in the quit_while_encoding cases the SIGTERM comes while the replacer makes an encoding
// another program asked for (once it has spent 300 ms of CPU time on it). Memory should stay flat
// across Replaces: rss_4_mb - rss_1_mb is what each Replace would keep. Runs once per case. Needs
// the private desktop (./scripts/with-test-env.sh); without a display every case is skipped.
#include "QuorBenchSupport.h"
#include "QuorZubCoreTests/SelectionWatcher/X11TestDriver.h"

#include "Support/QuorTestProcesses.h"
#include "Support/QuorTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <X11/Xlib.h>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int kReplaces = 4;
// The first Replace reads the picture from its program, which encodes an 8K PNG for seconds.
constexpr auto kReplaceBound = std::chrono::seconds(90);
// A program not gone by then is reported as a failure, not waited for.
constexpr auto kQuitBound = std::chrono::seconds(30);

const QByteArray kReplacement = "NEW";

bool displayReachable = false;

std::unique_ptr<TestEditor>& targetHolder()
{
    static std::unique_ptr<TestEditor> target;
    return target;
}

// The editor the user copied in and replaces in, or nothing when it did not start (tried once).
TestEditor* target()
{
    static bool tried = false;
    if (!std::exchange(tried, true)) {
        auto made = std::make_unique<TestEditor>(
            QStringList{QStringLiteral("--class"), QStringLiteral("QuorBenchMemory"), QStringLiteral("--no-primary"),
                        QStringLiteral("--text"), QStringLiteral("one two three"), QStringLiteral("--at"),
                        QStringLiteral("60,320")});
        if (made->waitUntilReady()) {
            targetHolder() = std::move(made);
        }
    }
    return targetHolder().get();
}

// The CPU time process `pid` has used so far, in ms.
double cpuMsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // After the command's name, which may hold spaces: state is field 3, utime and stime 14 and 15.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Has another program ask for an encoding of the picture the replacer makes on request, the
// slowest one offered, and waits until the replacer is at work on it; the reader, or nothing when
// the replacer did not take to it.
std::unique_ptr<QProcess> askForAnEncoding(const TestEditor& replacer)
{
    const QStringList offered = offeredTargets();
    const QString format = offered.contains(QStringLiteral("image/webp")) ? QStringLiteral("image/webp")
                                                                         : QStringLiteral("image/tiff");
    const double before = cpuMsOf(replacer.pid());
    auto reader = std::make_unique<QProcess>();
    quorEndWithThisProcess(*reader);
    reader->setStandardOutputFile(QProcess::nullDevice());
    reader->start(QStringLiteral("xclip"),
                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), format,
                   QStringLiteral("-o")});
    if (!quorWaitFor([&] { return cpuMsOf(replacer.pid()) - before >= 300; })) {
        return nullptr;
    }
    return reader;
}

// One Replace by `replacer` into the editor, up to the user's clipboard being back; an error
// message when it went otherwise.
std::optional<std::string> replaceOnce(TestEditor& editor, TestEditor& replacer)
{
    if (!editor.activate()) {
        return "the editor did not come to the front";
    }
    while (editor.waitForEvent(QStringLiteral("pasted"), 0ms)) {
    }
    replacer.command("replace " + kReplacement.toBase64());
    const std::optional<QJsonObject> outcome = replacer.waitForEvent(QStringLiteral("outcome"), kReplaceBound);
    if (!outcome) {
        return "the Replace had no outcome in time";
    }
    const QString ended = outcome->value(QStringLiteral("outcome")).toString();
    if (ended != QStringLiteral("pasted")) {
        return "the Replace ended " + ended.toStdString();
    }
    const std::optional<QJsonObject> pasted = editor.waitForEvent(QStringLiteral("pasted"), quorPatience);
    if (!pasted || pasted->value(QStringLiteral("text")).toString() != QString::fromUtf8(kReplacement)) {
        return "the editor did not paste the replacement";
    }
    // The user's clipboard is back at the end of the wait for the target's fetch.
    const auto over = [&replacer] { return !replacer.command("state").value(QStringLiteral("replacing")).toBool(); };
    if (!quorWaitFor(over, kReplaceBound)) {
        return "the Replace did not end in time";
    }
    return std::nullopt;
}

// The wall time from now until `process` has ended, in ms; nothing when it outlived the bound.
std::optional<double> msUntilEnded(const TestEditor& process)
{
    QElapsedTimer clock;
    clock.start();
    const bool ended = quorWaitFor([&process] { return process.hasEnded(); }, kQuitBound);
    return ended ? std::optional<double>(static_cast<double>(clock.nsecsElapsed()) / 1e6) : std::nullopt;
}

enum class After { nothing, readWhole, quitWhileEncoding };

void replaceFourTimes(benchmark::State& state, const QByteArray& copyCommand, After after)
{
    if (!displayReachable) {
        state.SkipWithError("no X display: run it inside ./scripts/with-test-env.sh (./bench.sh does)");
        return;
    }
    TestEditor* const editor = target();
    if (editor == nullptr) {
        state.SkipWithError("the test editor did not start");
        return;
    }
    for (auto _ : state) {
        editor->command("paste-delay 0");
        if (editor->command(copyCommand, 3 * quorPatience).isEmpty()) {
            state.SkipWithError("the editor did not copy");
            return;
        }
        TestEditor replacer({}, QStringLiteral(QUOR_TEST_REPLACER_PATH));
        if (!replacer.waitUntilReady()) {
            state.SkipWithError("the replacer did not start");
            return;
        }
        for (int replace = 1; replace <= kReplaces; ++replace) {
            if (const std::optional<std::string> error = replaceOnce(*editor, replacer)) {
                state.SkipWithError(error->c_str());
                return;
            }
            // Every format the editor offered, made again by the replacer (a few make nothing).
            if (after == After::readWhole && servedContentFormats().size() < 8) {
                state.SkipWithError("the user's picture was not served in its formats");
                return;
            }
            state.counters["rss_" + std::to_string(replace) + "_mb"] =
                quor_bench::statusMegabytesOf(QString::number(replacer.pid()), "VmRSS");
        }
        state.counters["peak_mb"] = quor_bench::statusMegabytesOf(QString::number(replacer.pid()), "VmHWM");
        std::unique_ptr<QProcess> reader;
        if (after == After::quitWhileEncoding && !(reader = askForAnEncoding(replacer))) {
            state.SkipWithError("the replacer made no encoding that was asked for");
            return;
        }
        ::kill(static_cast<pid_t>(replacer.pid()), SIGTERM);
        const std::optional<double> goneMs = msUntilEnded(replacer);
        if (!goneMs || !replacer.endedCleanly()) {
            state.SkipWithError("the replacer did not end cleanly within 30 s");
            return;
        }
        state.counters["quit_ms"] = *goneMs;
        state.SetIterationTime(*goneMs / 1000.0);
    }
    // The next case's copy starts from a clipboard of the editor's own.
    editor->command("set-clipboard-text " + QByteArray("quick").toBase64());
}

void registerCases()
{
    struct Case {
        const char* name;
        QByteArray copy;
        After after;
    };
    const QByteArray photo4K = "set-clipboard-picture 3840 2160 photo";
    const QByteArray photo8K = "set-clipboard-picture 7680 4320 photo";
    const Case cases[] = {
        {"BM_ReplaceMemory/text", "set-clipboard-text " + QByteArray("the user's words").toBase64(), After::nothing},
        {"BM_ReplaceMemory/photo_3840x2160", photo4K, After::nothing},
        {"BM_ReplaceMemory/photo_7680x4320", photo8K, After::nothing},
        {"BM_ReplaceMemory/photo_3840x2160_read_whole", photo4K, After::readWhole},
        {"BM_ReplaceMemory/photo_7680x4320_read_whole", photo8K, After::readWhole},
        {"BM_ReplaceMemory/photo_3840x2160_quit_while_encoding", photo4K, After::quitWhileEncoding},
        {"BM_ReplaceMemory/photo_7680x4320_quit_while_encoding", photo8K, After::quitWhileEncoding},
    };
    for (const Case& one : cases) {
        benchmark::RegisterBenchmark(one.name, [one](benchmark::State& state) {
            replaceFourTimes(state, one.copy, one.after);
        })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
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
    targetHolder().reset();
    return 0;
}
