#include "Support/QuorDesktopClock.h"
#include "Support/QuorRootWindowProperties.h"
#include "Support/QuorTestProcesses.h"
#include "Support/QuorTestSupport.h"

#include "X11TestDriver.h"

#include "QuorPlatform/KeySynth/QuorKeyTarget.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Selection/QuorSelectionTooLargeError.h"
#include "QuorPlatform/Workspace/QuorX11Workspace.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

#include <csignal>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
using namespace std::chrono_literals;
const QString editorText = QStringLiteral("alpha bravo charlie delta echo");

struct Delivery {
    QString text;
    QPointF point;
    // On the latency clock, while one runs.
    qint64 atMs = -1;
    SelectionMargins margins;
};

QByteArray base64(const QString& text)
{
    return text.toUtf8().toBase64();
}

// What must survive a round trip through our snapshot: everything but the list of formats, whose
// names Qt derives from the owner's targets.
QJsonObject clipboardContent(QJsonObject dump)
{
    dump.remove(QStringLiteral("formats"));
    return dump;
}

// The helper editor's publish-big text.
QString bigText(int lines)
{
    return QStringLiteral("Çok büyük seçim · big selection 0123456789;").repeated(lines);
}

// A big selection served by xclip, which hands it over in quick increments, as most applications
// do. (The helper editor's toolkit needs seconds for 12 MB on a busy machine: longer than the
// application waits for an owner's answer.)
class XclipOwner {
public:
    XclipOwner(const QByteArray& selection, const QString& text)
    {
        QFile file(quorTestSandboxPath() + QStringLiteral("/xclip-") + QString::fromLatin1(selection));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
            return;
        }
        file.close();
        Display* display = XOpenDisplay(nullptr);
        const Atom atom = selection == "primary" ? XA_PRIMARY : XInternAtom(display, "CLIPBOARD", False);
        const Window before = XGetSelectionOwner(display, atom);
        quorEndWithThisProcess(m_process);
        m_process.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                  QString::fromLatin1(selection), QStringLiteral("-i"), file.fileName()});
        m_owns = quorWaitFor([&] {
            const Window now = XGetSelectionOwner(display, atom);
            return now != None && now != before;
        });
        XCloseDisplay(display);
    }
    ~XclipOwner()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool owns() const { return m_owns; }

private:
    QProcess m_process;
    bool m_owns = false;
};

// The private test desktop's window manager held still, so that the focus can follow the pointer
// as it does without one (a window manager would give it back to a window at once). Only a window
// manager that with-test-env.sh started is touched: elsewhere isPaused() is false.
class PausedWindowManager {
public:
    PausedWindowManager()
    {
        quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
        const auto check = connection != nullptr
                               ? connection->windowProperty(connection->root(), "_NET_SUPPORTING_WM_CHECK")
                               : std::nullopt;
        const std::optional<qint64> pid = check ? connection->clientProcess(*check) : std::nullopt;
        const QStringList desktop = qEnvironmentVariable("QUOR_TEST_DESKTOP_PIDS").split(u' ', Qt::SkipEmptyParts);
        if (pid && desktop.contains(QString::number(*pid)) && ::kill(static_cast<pid_t>(*pid), SIGSTOP) == 0) {
            m_pid = pid;
        }
    }
    ~PausedWindowManager()
    {
        if (m_pid) {
            ::kill(static_cast<pid_t>(*m_pid), SIGCONT);
        }
    }
    PausedWindowManager(const PausedWindowManager&) = delete;
    PausedWindowManager& operator=(const PausedWindowManager&) = delete;
    bool isPaused() const { return m_pid.has_value(); }

private:
    std::optional<qint64> m_pid;
};

template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::optional<T>& out, bool& done)
{
    out = co_await std::move(task);
    done = true;
}

// Runs a plain event loop, as the application does, until `done` (or the timeout) and returns the
// longest pause between the ticks of a 5 ms timer meanwhile: how long the code held this thread
// up (time spent waiting for a CPU while the machine ran others does not count).
qint64 longestPauseUntil(const bool& done, qint64 timeoutMs)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QuorHeldClock sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, sinceTick.elapsedMs());
        sinceTick.restart();
        if (done || clock.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    ticker.start(5);
    loop.exec();
    return longest;
}
} // namespace

class SelectionWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_driver.isReady());
        // A clipboard manager's stand-in: a program other than the editors'.
        m_reader = std::make_unique<TestEditor>(
            QStringList{QStringLiteral("--class"), QStringLiteral("QuorClipReader"), QStringLiteral("--no-primary"),
                        QStringLiteral("--text"), QStringLiteral("reader"), QStringLiteral("--at"), QStringLiteral("1100,800")},
            QStringLiteral(QUOR_TEST_READER_PATH));
        QVERIFY(m_reader->waitUntilReady());
        m_editor = std::make_unique<TestEditor>(
            QStringList{QStringLiteral("--text"), editorText, QStringLiteral("--at"), QStringLiteral("60,120")});
        m_plain = std::make_unique<TestEditor>(QStringList{QStringLiteral("--class"), QStringLiteral("QuorPlainEditor"),
                                                           QStringLiteral("--no-primary"), QStringLiteral("--text"),
                                                           editorText, QStringLiteral("--at"), QStringLiteral("60,320")});
        QVERIFY(m_editor->waitUntilReady());
        QVERIFY(m_plain->waitUntilReady());

        m_watcher = std::make_unique<SelectionWatcherService>();
        m_watcher->startMonitoring([this] { return m_excluded; },
                                   [this](QPointF point) { return m_ignored.contains(point.toPoint()); },
                                   [this](const QString& text, QPointF point, const SelectionMargins& margins) {
                                       m_deliveries.append({text, point, m_latency ? m_latency->elapsedMs() : -1, margins});
                                       m_delivered = true;
                                       if (m_deliveryLoop != nullptr) {
                                           m_deliveryLoop->quit();
                                       }
                                   },
                                   [this](const QuorError& failure) { m_failures.append(failure.englishDescription()); });
        QVERIFY(m_watcher->isMonitoring());
    }

    void init()
    {
        m_excluded.clear();
        m_ignored = QRect();
        m_deliveries.clear();
        m_failures.clear();
        for (TestEditor* editor : {m_editor.get(), m_plain.get()}) {
            editor->command("copy-delay 0");
            editor->command("paste-delay 0");
            editor->command("ignore-paste 0");
            editor->command("on-claim off 0");
            editor->command("set-text " + base64(editorText));
            // A paste a failed test left unawaited is not the next test's.
            while (editor->waitForEvent(QStringLiteral("pasted"), 0ms)) {
            }
        }
        m_reader->command("on-claim off 0");
        forgetClaimReaders();
    }

    void cleanup()
    {
        settle();
    }

    void dragSelectionIsDeliveredWithReleasePoint()
    {
        activate(*m_editor);
        m_driver.drag(m_editor->boundary(6), m_editor->boundary(11));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        QCOMPARE(m_deliveries.first().text, QStringLiteral("bravo"));
        QCOMPARE(m_deliveries.first().point.toPoint(), m_editor->boundary(11));
        // PRIMARY answered: no key was synthesized.
        QCOMPARE(keys(*m_editor), QJsonArray());
    }

    void doubleClickDeliversTheWord()
    {
        activate(*m_editor);
        const QPoint word = (m_editor->boundary(12) + m_editor->boundary(19)) / 2;
        doubleClick(word);
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        QCOMPARE(m_deliveries.first().text, QStringLiteral("charlie"));
    }

    void quickSecondClickCapturesAndSlowOneDoesNot()
    {
        activate(*m_plain);
        const QPoint blank = m_plain->blankArea();
        // Too late to be a second click, and no drag.
        m_driver.perform(PointerGesture().click(blank).click(blank + QPoint(2, 0), 600ms));
        quorSpin(400ms);
        QCOMPARE(keys(*m_plain), QJsonArray());
        settle();

        // 8 points away: no double click for the system, but close enough to the last release.
        m_driver.perform(PointerGesture().click(blank + QPoint(10, 0)).click(blank + QPoint(2, 0), 200ms));
        // A capture ran: PRIMARY was stale, so the copy fallback was tried on the focused editor.
        QUOR_TRY_COMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+c")});
        QVERIFY(m_deliveries.isEmpty());
    }

    void excludedApplicationDeliversNothing()
    {
        m_excluded = {QStringLiteral("quortesteditor")};
        activate(*m_editor);
        m_driver.drag(m_editor->boundary(20), m_editor->boundary(25));
        quorSpin(std::chrono::milliseconds(500));
        QVERIFY(m_deliveries.isEmpty());
        QCOMPARE(keys(*m_editor), QJsonArray());
    }

    void ignoredLocationsDeliverNothing()
    {
        activate(*m_editor);
        m_ignored = QRect(m_editor->boundary(0) - QPoint(5, 30), m_editor->boundary(30) + QPoint(5, 30));
        m_driver.drag(m_editor->boundary(0), m_editor->boundary(5));
        quorSpin(std::chrono::milliseconds(500));
        QVERIFY(m_deliveries.isEmpty());
    }

    void ownWindowsDeliverNothing()
    {
        QLineEdit own(QStringLiteral("our own words here"));
        own.setMinimumWidth(500);
        own.move(700, 600);
        own.show();
        own.activateWindow();
        QUOR_TRY_VERIFY(own.isActiveWindow());
        QUOR_TRY_COMPARE(frontmostPid(), QCoreApplication::applicationPid());
        const QPoint start = own.mapToGlobal(QPoint(4, own.height() / 2));
        m_driver.drag(start, start + QPoint(120, 0));
        QUOR_TRY_VERIFY(own.hasSelectedText());
        quorSpin(std::chrono::milliseconds(500));
        QVERIFY(m_deliveries.isEmpty());
        // Read directly, PRIMARY owned by this process does not count either.
        QCOMPARE(quorAwait(m_watcher->captureSelectedText(false)), std::optional<QString>());
    }

    // A window manager that has gone leaves the root naming its last active window, here one of
    // ours that has since closed: with none running, a selection in another window still counts.
    void aSelectionCountsAfterTheWindowManagerHasGone()
    {
        QuorRootWindowProperties root;
        if (!root.onTestDesktop()) {
            QSKIP("needs the private test desktop, whose root window the test may change");
        }
        activate(*m_editor);
        auto studio = std::make_unique<QWidget>();
        const unsigned long closed = studio->winId();
        studio.reset();
        root.write(QuorRootWindowProperties::check, closed);
        root.write(QuorRootWindowProperties::active, closed);
        m_driver.drag(m_editor->boundary(6), m_editor->boundary(11));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        QCOMPARE(m_deliveries.first().text, QStringLiteral("bravo"));
    }

    void stalePrimaryIsNotDelivered()
    {
        activate(*m_editor);
        m_driver.drag(m_editor->boundary(6), m_editor->boundary(11));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        settle();
        m_deliveries.clear();
        // A double click on blank space clears the editor's selection without claiming PRIMARY, so
        // PRIMARY still holds "bravo" from before this gesture's press.
        doubleClick(m_editor->blankArea());
        QUOR_TRY_COMPARE(keys(*m_editor), QJsonArray{QStringLiteral("ctrl+c")});
        settle();
        QVERIFY(m_deliveries.isEmpty());
    }

    void selectionMadeBeforeStartIsStale()
    {
        activate(*m_editor);
        m_driver.drag(m_editor->boundary(6), m_editor->boundary(11));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        settle();
        // A watcher started now finds "bravo" already in PRIMARY: old text, not offered.
        SelectionWatcherService started;
        QCOMPARE(quorAwait(started.captureSelectedText(false)), std::optional<QString>());
        m_editor->command("publish-big primary 1");
        QCOMPARE(quorAwait(started.captureSelectedText(false)), std::optional<QString>(bigText(1)));
    }

    void selectionIsReadWhileAnotherClientHoldsTheKeyboard()
    {
        // Reading PRIMARY needs no keys, so it does not test for a keyboard grab (which would take
        // the focus from the user's window for a moment).
        activate(*m_editor);
        m_editor->command("publish-big primary 2");
        QVERIFY(m_driver.grabKeyboard());
        const std::optional<QString> text = quorAwait(m_watcher->captureSelectedText(true));
        m_driver.ungrabKeyboard();
        QCOMPARE(text, std::optional<QString>(bigText(2)));
    }

    void bigSelectionsAreReadWithoutHoldingThisThread()
    {
        // About 12 MB each.
        const QString big = bigText(250000);
        for (const QByteArray& selection : {QByteArray("primary"), QByteArray("clipboard")}) {
            const XclipOwner owner(selection, big);
            QVERIFY(owner.owns());
            std::optional<std::optional<QString>> read;
            bool done = false;
            auto reading = collect(selection == "primary" ? m_watcher->captureSelectedText(false)
                                                          : quor::platform::Clipboard::shared().text(),
                                   read, done);
            const qint64 pause = longestPauseUntil(done, 20000);
            QVERIFY(done);
            QVERIFY(read && *read);
            QCOMPARE((*read)->size(), big.size());
            QVERIFY(**read == big);
            QVERIFY2(pause <= 50, qPrintable(QStringLiteral("%1 held this thread for %2 ms").arg(selection).arg(pause)));
        }
        // Beyond what the application works on: said so, not read.
        {
            const XclipOwner owner("primary", bigText(450000));
            QVERIFY(owner.owns());
            QVERIFY_THROWS_EXCEPTION(quor::platform::SelectionTooLargeError,
                                     quorAwait(m_watcher->captureSelectedText(false)));
        }
        const XclipOwner owner("clipboard", bigText(450000));
        QVERIFY(owner.owns());
        QVERIFY_THROWS_EXCEPTION(quor::platform::SelectionTooLargeError,
                                 quorAwait(quor::platform::Clipboard::shared().text()));
    }

    void aGestureEndingOnATooLargeSelectionReportsIt()
    {
        // The plain editor claims nothing; xclip claims about 19 MB during the drag (it hands a big
        // selection over quickly, whatever else the machine runs).
        activate(*m_plain);
        const QPoint start = m_plain->blankArea();
        m_driver.moveTo(start);
        m_driver.press();
        const XclipOwner owner("primary", bigText(450000));
        QVERIFY(owner.owns());
        m_driver.moveTo(start + QPoint(40, 0));
        m_driver.release();
        QTRY_COMPARE_WITH_TIMEOUT(m_failures.size(), 1, 20000);
        QCOMPARE(m_failures.first(), QStringLiteral("The selected text is larger than 16 MB, more than QuorZub can work on."));
        QVERIFY(m_deliveries.isEmpty());
        QCOMPARE(keys(*m_plain), QJsonArray()); // no copy was tried instead
    }

    void slowClipboardOwnerDoesNotHoldThisThread()
    {
        activate(*m_plain);
        // Every format of the user's clipboard takes its owner 300 ms.
        m_plain->command("set-clipboard-slow 300");
        m_delivered = false;
        m_driver.drag(m_plain->boundary(6), m_plain->boundary(11));
        const qint64 pause = longestPauseUntil(m_delivered, 10000);
        QCOMPARE(m_deliveries.size(), 1);
        QCOMPARE(m_deliveries.first().text, QStringLiteral("bravo"));
        QVERIFY2(pause < 100, qPrintable(QStringLiteral("held for %1 ms").arg(pause)));
        settle();
        const QJsonObject after = m_reader->command("dump-clipboard");
        QCOMPARE(after.value(QStringLiteral("text")).toString(), QStringLiteral("slowly served"));
        QCOMPARE(after.value(QStringLiteral("custom")).toString(), QString::fromLatin1(QByteArray("slow bytes").toBase64()));
    }

    void copyFallbackRestoresTextClipboard()
    {
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("user's text")));
        const QJsonObject before = m_reader->command("dump-clipboard");
        QCOMPARE(before.value(QStringLiteral("text")).toString(), QStringLiteral("user's text"));
        m_driver.drag(m_plain->boundary(12), m_plain->boundary(19));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        QCOMPARE(m_deliveries.first().text, QStringLiteral("charlie"));
        QCOMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+c")});
        settle();
        QCOMPARE(clipboardContent(m_reader->command("dump-clipboard")), clipboardContent(before));
    }

    void copyFallbackRestoresEveryFormat()
    {
        activate(*m_plain);
        m_plain->command("set-clipboard-rich");
        const QJsonObject before = m_reader->command("dump-clipboard");
        QVERIFY(before.contains(QStringLiteral("image")));
        QVERIFY(before.contains(QStringLiteral("custom")));
        // A format without bytes is content too.
        QVERIFY(before.value(QStringLiteral("empty")).toBool());
        m_driver.drag(m_plain->boundary(0), m_plain->boundary(5));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        QCOMPARE(m_deliveries.first().text, QStringLiteral("alpha"));
        settle();
        QCOMPARE(clipboardContent(m_reader->command("dump-clipboard")), clipboardContent(before));
    }

    void copyFallbackLeavesEmptyClipboardEmpty()
    {
        activate(*m_plain);
        // Own the clipboard, then give it up: nobody owns it afterwards.
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        QGuiApplication::clipboard()->clear();
        m_driver.drag(m_plain->boundary(20), m_plain->boundary(25));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        QCOMPARE(m_deliveries.first().text, QStringLiteral("delta"));
        settle();
        const QJsonObject after = m_reader->command("dump-clipboard");
        QVERIFY(!after.isEmpty());
        QCOMPARE(after.value(QStringLiteral("formats")).toArray(), QJsonArray());
    }

    void lateCopyDoesNotOverwriteTheClipboard()
    {
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("keep me")));
        m_plain->command("copy-delay 350");
        const qint64 changes = quor::platform::Clipboard::shared().changeCount();
        QSignalSpy finished(m_watcher.get(), &SelectionWatcherService::clipboardWorkFinished);
        m_driver.drag(m_plain->boundary(6), m_plain->boundary(11));
        // The copy gave up waiting, then landed and was undone.
        QUOR_TRY_VERIFY(finished.count() >= 2);
        QVERIFY(quor::platform::Clipboard::shared().changeCount() >= changes + 2);
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("keep me"));
        QVERIFY(m_deliveries.isEmpty());
        // A copy the user makes there afterwards stays.
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("copied later")));
        settle();
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("copied later"));
    }

    // While a copy the target ignored is still awaited, the user copies somewhere: a copy by
    // another program stays (and nothing is awaited any more), one by a second process of the
    // target's own program (as a compatibility layer's clipboard process makes them) is undone.
    void onlyACopyOfTheTargetsIsTakenForTheLateCopy_data()
    {
        QTest::addColumn<bool>("sameProgram");
        QTest::addColumn<int>("afterKeysMs");
        QTest::newRow("another program copies 300 ms after the capture") << false << 300;
        QTest::newRow("another program copies 800 ms after the capture") << false << 800;
        QTest::newRow("a second process of the target's program copies") << true << 300;
    }

    void onlyACopyOfTheTargetsIsTakenForTheLateCopy()
    {
        QFETCH(bool, sameProgram);
        QFETCH(int, afterKeysMs);
        TestEditor& copier = sameProgram ? *m_editor : *m_reader;
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("keep me")));
        m_plain->command("copy-delay hold");
        QSignalSpy finished(m_watcher.get(), &SelectionWatcherService::clipboardWorkFinished);
        m_driver.drag(m_plain->boundary(6), m_plain->boundary(11));
        QUOR_TRY_COMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+c")});
        QElapsedTimer sinceKeys;
        sinceKeys.start();
        // The copy gave up waiting: its guard watches from now on.
        QUOR_TRY_VERIFY(finished.count() > 0);
        const qsizetype watched = finished.count();
        // The helper stamps its claim about 150 ms after the command.
        quorSpin(std::chrono::milliseconds(std::max<qint64>(0, afterKeysMs - 150 - sinceKeys.elapsed())));
        copier.command("set-clipboard-text " + base64(QStringLiteral("copied elsewhere")));
        // The guard's watch ends, at once or once it has undone the copy.
        QUOR_TRY_VERIFY(finished.count() > watched);
        settle();
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                 sameProgram ? QStringLiteral("keep me") : QStringLiteral("copied elsewhere"));
        m_plain->command("copy-delay 0");
        QVERIFY(m_deliveries.isEmpty());
    }

    // The target publishes no PRIMARY and holds its copy, and another program copies soon after the
    // copy keys, within the wait for the copy or just after it: its copy is never taken for the
    // selection, and it stays. A copy by a second process of the target's own program (as a
    // compatibility layer's clipboard process makes them) is the selection, and is undone.
    void onlyTheTargetsCopyIsTheSelection_data()
    {
        QTest::addColumn<bool>("sameProgram");
        QTest::addColumn<int>("afterKeysMs");
        for (const int after : {20, 50, 100}) {
            QTest::addRow("another program copies %d ms after the keys", after) << false << after;
        }
        QTest::newRow("a second process of the target's program copies at once") << true << 0;
    }

    void onlyTheTargetsCopyIsTheSelection()
    {
        QFETCH(bool, sameProgram);
        QFETCH(int, afterKeysMs);
        TestEditor& copier = sameProgram ? *m_editor : *m_reader;
        const QString copied = QStringLiteral("COPIED ELSEWHERE");
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("keep me")));
        m_plain->command("copy-delay hold");
        const auto release = qScopeGuard([this] { m_plain->command("copy-delay 0"); });
        copier.command("learn-time");
        while (m_plain->waitForEvent(QStringLiteral("copy-held"), 0ms)) {
        }
        m_driver.drag(m_plain->boundary(6), m_plain->boundary(11));
        QVERIFY(m_plain->waitForEvent(QStringLiteral("copy-held"), quorPatience).has_value());
        copier.command("copy-text-in " + QByteArray::number(afterKeysMs) + ' ' + base64(copied));
        QVERIFY(copier.waitForEvent(QStringLiteral("copied"), quorPatience).has_value());
        QUOR_TRY_VERIFY(!m_watcher->isBusyWithTheClipboard());
        settle();
        const QString clipboard = m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString();
        if (sameProgram) {
            QCOMPARE(m_deliveries.size(), 1);
            QCOMPARE(m_deliveries.first().text, copied);
            QCOMPARE(clipboard, QStringLiteral("keep me"));
        } else {
            QVERIFY(m_deliveries.isEmpty());
            QCOMPARE(clipboard, copied);
        }
    }

    // Another window holds the keyboard (an open menu) as the paste keys are due: they wait for it to
    // let go within a short bound, then paste; still held after that, nothing is pasted, the words
    // say why, and the user's clipboard is as it was.
    void aHeldKeyboardIsWaitedForAndNeverTypedInto_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::newRow("let go after half a second") << 500;
        QTest::newRow("held five seconds") << 5000;
    }

    void aHeldKeyboardIsWaitedForAndNeverTypedInto()
    {
        QFETCH(int, heldMs);
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        QVERIFY(m_driver.grabKeyboard());
        const auto ungrab = qScopeGuard([this] { m_driver.ungrabKeyboard(); });
        QElapsedTimer held;
        held.start();
        QTimer::singleShot(heldMs, this, [this] { m_driver.ungrabKeyboard(); });
        const SelectionReplaceOutcome outcome = replace(QStringLiteral("NEW"));
        if (heldMs < SelectionWatcherService::keyboardReleaseLimit.count()) {
            QCOMPARE(outcome, SelectionReplaceOutcome::pasted);
            QVERIFY(held.elapsed() >= heldMs);
            const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pasted.has_value());
            QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        } else {
            QCOMPARE(selectionReplaceOutcomeName(outcome), QStringLiteral("keyboardHeld"));
            QVERIFY(held.elapsed() < heldMs);
            m_driver.ungrabKeyboard();
            QCOMPARE(keys(*m_plain), QJsonArray());
            QCOMPARE(m_plain->command("text").value(QStringLiteral("value")).toString(), editorText);
        }
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
    }

    // After the capture the user pressed End, and the editor let PRIMARY go with its selection (as a
    // GTK program does), or selected on to the end: where that is other text, Replace sends no keys,
    // which would paste at the caret, and leaves the clipboard as it was. Selected again as it was,
    // it is the same selection.
    void aSelectionNoLongerThereIsNotPastedOver_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QByteArray>("move");
        QTest::addColumn<QString>("after");
        QTest::newRow("the caret moved off it") << 6 << 11 << QByteArray("End") << editorText;
        QTest::newRow("other text selected") << 6 << 11 << QByteArray("shift+End") << editorText;
        QTest::newRow("the same text selected again") << 26 << 30 << QByteArray("shift+End")
                                                      << QStringLiteral("alpha bravo charlie delta NEW");
    }

    void aSelectionNoLongerThereIsNotPastedOver()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QByteArray, move);
        QFETCH(QString, after);
        activate(*m_editor);
        m_editor->command("on-unselect release");
        const auto keep = qScopeGuard([this] { m_editor->command("on-unselect keep"); });
        m_editor->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_driver.drag(m_editor->boundary(from), m_editor->boundary(to));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        m_driver.key(move);
        QVERIFY(m_editor->waitForEvent(QStringLiteral("caret"), quorPatience).has_value());
        const SelectionReplaceOutcome outcome = replace(QStringLiteral("NEW"));
        QCOMPARE(selectionReplaceOutcomeName(outcome),
                 after == editorText ? QStringLiteral("selectionGone") : QStringLiteral("pasted"));
        if (after == editorText) {
            QCOMPARE(keys(*m_editor), QJsonArray());
        } else {
            QVERIFY(m_editor->waitForEvent(QStringLiteral("pasted"), quorPatience).has_value());
        }
        QCOMPARE(m_editor->command("text").value(QStringLiteral("value")).toString(), after);
        QUOR_TRY_COMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                         QStringLiteral("old content"));
    }

    // A program that does not answer whether its selection is still there (stopped here; busy with a
    // large document, in life) is no sign that it is gone: the paste goes ahead, and the program
    // fetches it when it gets to it. A key (not a modifier) pressed after the selection was looked
    // at, and before the paste keys, may have moved it: nothing is sent.
    void aSilentOwnerIsPastedIntoUnlessAKeyMayHaveMovedTheSelection_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("stopped 1.5 s") << true << QByteArray() << QStringLiteral("pasted");
        QTest::newRow("End pressed as the replacement is claimed") << false << QByteArray("End")
                                                                   << QStringLiteral("keyPressedBeforeThePaste");
        QTest::newRow("Shift pressed as the replacement is claimed") << false << QByteArray("shift")
                                                                     << QStringLiteral("pasted");
    }

    void aSilentOwnerIsPastedIntoUnlessAKeyMayHaveMovedTheSelection()
    {
        QFETCH(bool, stopped);
        QFETCH(QByteArray, key);
        QFETCH(QString, outcome);
        const auto pid = static_cast<pid_t>(m_editor->pid());
        const auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        activate(*m_editor);
        m_editor->command("clear-keys");
        m_reader->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_driver.drag(m_editor->boundary(6), m_editor->boundary(11));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        quor::platform::Clipboard& clipboard = quor::platform::Clipboard::shared();
        bool pressed = false;
        const QMetaObject::Connection claimed = connect(&clipboard, &quor::platform::Clipboard::changed, this, [&] {
            if (!stopped && !pressed && quor::platform::Clipboard::readsLocally()) {
                pressed = true;
                m_driver.key(key);
            }
        });
        const auto quiet = qScopeGuard([&] { disconnect(claimed); });
        if (stopped) {
            QCOMPARE(::kill(pid, SIGSTOP), 0);
            if (!key.isEmpty()) {
                m_driver.key(key);
            }
            QTimer::singleShot(1500, this, [pid] { ::kill(pid, SIGCONT); });
        }
        const SelectionReplaceOutcome replaced = replace(QStringLiteral("NEW"));
        QCOMPARE(selectionReplaceOutcomeName(replaced), outcome);
        if (outcome == QStringLiteral("pasted")) {
            QVERIFY(m_editor->waitForEvent(QStringLiteral("pasted"), quorPatience).has_value());
            QCOMPARE(m_editor->command("text").value(QStringLiteral("value")).toString(),
                     QStringLiteral("alpha NEW charlie delta echo"));
        } else {
            QVERIFY(!keys(*m_editor).contains(QStringLiteral("ctrl+v")));
            QCOMPARE(m_editor->command("text").value(QStringLiteral("value")).toString(), editorText);
        }
        QUOR_TRY_COMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                         QStringLiteral("old content"));
    }

    // The target copies at once: its copy is the selection, whatever another program does a moment
    // after it was read. A later copy of another program's stays on the clipboard; a manager that
    // keeps a copy of every claim (and has kept one of ours before) holds the target's copy, and the
    // user's clipboard comes back over it.
    void theTargetsFirstCopyIsTheSelection_data()
    {
        QTest::addColumn<bool>("keeper");
        QTest::addColumn<QByteArray>("keeping");
        QTest::addColumn<int>("afterMs");
        for (const int after : {20, 50, 100}) {
            QTest::addRow("another program copies %d ms after the target's copy is read", after) << false << QByteArray()
                                                                                                 << after;
        }
        for (const int after : {0, 30, 60}) {
            QTest::addRow("a manager keeps every copy %d ms after it", after) << true << QByteArray("keep") << after;
        }
        // Its copy of the target's lands after the user's clipboard went back, which it had not read.
        QTest::newRow("a manager reads the target's copy at once and keeps it 300 ms later")
            << true << QByteArray("keep-late 0,") << 300;
    }

    void theTargetsFirstCopyIsTheSelection()
    {
        QFETCH(bool, keeper);
        QFETCH(QByteArray, keeping);
        QFETCH(int, afterMs);
        TestEditor other({QStringLiteral("--class"), QStringLiteral("QuorOtherProgram"), QStringLiteral("--no-primary"),
                          QStringLiteral("--text"), QStringLiteral("other"), QStringLiteral("--at"), QStringLiteral("1100,600")},
                         QStringLiteral(QUOR_TEST_READER_PATH));
        QVERIFY(other.waitUntilReady());
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("keep me")));
        if (keeper) {
            // It has kept a copy of ours before, as a manager that runs does.
            other.command("on-claim keep 100");
            const SelectionReplaceOutcome warmUp = replace(QStringLiteral("NEW"));
            const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
            // Under load the keeper may hold its copy before the target fetches: the target pastes
            // the result from it all the same.
            QVERIFY2(warmUp == SelectionReplaceOutcome::pasted || warmUp == SelectionReplaceOutcome::takenOver,
                     qPrintable(selectionReplaceOutcomeName(warmUp)));
            QVERIFY(pasted.has_value());
            QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
            QUOR_TRY_COMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                             QStringLiteral("keep me"));
            m_plain->command("set-text " + base64(editorText));
            other.command("on-claim " + keeping + (keeping.endsWith(',') ? "" : " ") + QByteArray::number(afterMs));
        } else {
            other.command("learn-time");
        }
        const auto quiet = qScopeGuard([&other] { other.command("on-claim off 0"); });
        m_plain->command("copy-delay hold");
        const auto release = qScopeGuard([this] { m_plain->command("copy-delay 0"); });
        while (m_plain->waitForEvent(QStringLiteral("copy-held"), 0ms)) {
        }
        m_driver.drag(m_plain->boundary(6), m_plain->boundary(11));
        QVERIFY(m_plain->waitForEvent(QStringLiteral("copy-held"), quorPatience).has_value());
        while (m_plain->waitForEvent(QStringLiteral("copy-served"), 0ms)) {
        }
        m_plain->command("copy-now at-once");
        if (!keeper) {
            // Counted from the program's read of the target's copy: a copy landing before that read
            // leaves nothing of the selection to read, which no program could tell apart.
            QVERIFY(m_plain->waitForEvent(QStringLiteral("copy-served"), quorPatience).has_value());
            // Stamped with the time it copies at, as a copy the user asks for there would be: however
            // late a busy machine lets it come, it is later than the target's.
            other.command("copy-text-in " + QByteArray::number(afterMs) + ' ' + base64(QStringLiteral("COPIED ELSEWHERE"))
                          + " fresh");
        }
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        QCOMPARE(m_deliveries.first().text, QStringLiteral("bravo"));
        QUOR_TRY_VERIFY(!m_watcher->isBusyWithTheClipboard());
        settle();
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                 keeper ? QStringLiteral("keep me") : QStringLiteral("COPIED ELSEWHERE"));
    }

    // A second drag while the first drag's copy is still awaited, and the second's keys never go out
    // (here another client holds the keyboard by then): the first's copy, landing after that, is
    // still undone.
    void aLateCopyIsUndoneAlsoWhenTheNextCopysKeysAreDropped()
    {
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("keep me")));
        m_plain->command("copy-delay 650");
        QSignalSpy finished(m_watcher.get(), &SelectionWatcherService::clipboardWorkFinished);
        m_driver.drag(m_plain->boundary(6), m_plain->boundary(11));
        QUOR_TRY_COMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+c")});
        QVERIFY(m_driver.grabKeyboard());
        {
            const auto ungrab = qScopeGuard([this] { m_driver.ungrabKeyboard(); });
            m_driver.drag(m_plain->boundary(12), m_plain->boundary(19));
            // The first copy gave up waiting, the second gave up (its keys were refused), then the
            // first's copy landed and was undone: the watch over it ends last.
            QUOR_TRY_VERIFY(finished.count() >= 3);
        }
        settle();
        QCOMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+c")});
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("keep me"));
        QVERIFY(m_deliveries.isEmpty());
    }

    // The keys were chosen for a window while its clipboard took seconds to read; meanwhile the user
    // moved to another window or clicked: no key goes anywhere, and the clipboard is as it was.
    void keysChosenBeforeASlowSnapshotGoNowhereOnceTheUserMovesOn_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("switchesWindow");
        // What a replacement says happened; it tells a window switch from a click.
        QTest::addColumn<int>("outcome");
        QTest::newRow("copy, another window takes the focus") << false << true << 0;
        QTest::newRow("copy, a click") << false << false << 0;
        QTest::newRow("replace, another window takes the focus")
            << true << true << static_cast<int>(SelectionReplaceOutcome::focusMoved);
        QTest::newRow("replace, a click") << true << false << static_cast<int>(SelectionReplaceOutcome::calledOff);
    }

    void keysChosenBeforeASlowSnapshotGoNowhereOnceTheUserMovesOn()
    {
        QFETCH(bool, replacing);
        QFETCH(bool, switchesWindow);
        QFETCH(int, outcome);
        activate(*m_plain);
        m_editor->command("clear-keys");
        const qint64 before = quor::platform::Clipboard::shared().changeCount();
        m_plain->command("set-clipboard-slow 300");
        // This process hears of the new owner on its own connection, maybe after the editor's reply.
        QUOR_TRY_VERIFY(quor::platform::Clipboard::shared().changeCount() > before);
        while (m_plain->waitForEvent(QStringLiteral("serving"), 0ms)) {
        }
        const qint64 changes = quor::platform::Clipboard::shared().changeCount();
        QSignalSpy finished(m_watcher.get(), &SelectionWatcherService::clipboardWorkFinished);
        std::optional<QCoro::Task<SelectionReplaceOutcome>> replacement;
        if (replacing) {
            replacement.emplace(m_watcher->replaceSelection(QStringLiteral("NEW")));
        } else {
            m_driver.drag(m_plain->boundary(6), m_plain->boundary(11));
        }
        // The keys are chosen by now: the snapshot of the clipboard has begun.
        QVERIFY(m_plain->waitForEvent(QStringLiteral("serving"), quorPatience));
        if (switchesWindow) {
            activate(*m_editor);
        } else {
            m_driver.click(m_plain->blankArea());
        }
        QUOR_TRY_VERIFY(finished.count() > 0);
        if (replacement) {
            QCOMPARE(static_cast<int>(quorAwait(std::move(*replacement))), outcome);
        } else {
            // Nothing was taken from the user's clipboard, so nothing was put back either.
            QCOMPARE(quor::platform::Clipboard::shared().changeCount(), changes);
        }
        settle();
        QCOMPARE(keys(*m_plain), QJsonArray());
        QCOMPARE(keys(*m_editor), QJsonArray());
        QVERIFY(m_deliveries.isEmpty());
        QCOMPARE(m_plain->command("text").value(QStringLiteral("value")).toString(), editorText);
        const QJsonObject after = m_reader->command("dump-clipboard");
        QCOMPARE(after.value(QStringLiteral("text")).toString(), QStringLiteral("slowly served"));
        QCOMPARE(after.value(QStringLiteral("custom")).toString(), QString::fromLatin1(QByteArray("slow bytes").toBase64()));
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("served at once")));
    }

    // A clipboard manager (a program of its own) reads every claim: at once, a little later, or by
    // polling. Only the target's read after the keys ends the wait, so the target always pastes the
    // replacement and never the user's old clipboard, which comes back after it. A helper process of
    // the target's own program counts as the target. One that takes the clipboard over, before or
    // after the keys, keeps what it put there, while nobody knows whether the target pasted.
    void whoReadsTheReplacementDecidesWhetherItPasted_data()
    {
        QTest::addColumn<QByteArray>("managerOnClaim");
        QTest::addColumn<QByteArray>("helperOnClaim");
        // How long after the keys the target fetches the paste; negative: it never does.
        QTest::addColumn<int>("targetFetchesAfter");
        // Outcomes that are right; where a manager's read may come before or after the keys, either
        // of two that say the same to the user.
        QTest::addColumn<QList<int>>("outcomes");
        QTest::addColumn<QString>("clipboardAfter");
        const QList<int> pasted{static_cast<int>(SelectionReplaceOutcome::pasted)};
        const QList<int> notPasted{static_cast<int>(SelectionReplaceOutcome::notFetched),
                                   static_cast<int>(SelectionReplaceOutcome::unconfirmed)};
        const QList<int> takenOver{static_cast<int>(SelectionReplaceOutcome::takenOver)};
        const QString old = QStringLiteral("old content");
        const QByteArray polling("fetch 70,570,1070");
        QTest::newRow("a polling manager, the target fetching at once") << polling << QByteArray() << 0 << pasted << old;
        QTest::newRow("a polling manager, the target fetching 100 ms after the keys")
            << polling << QByteArray() << 100 << pasted << old;
        QTest::newRow("a polling manager, the target fetching 300 ms after the keys")
            << polling << QByteArray() << 300 << pasted << old;
        QTest::newRow("a polling manager, the target never fetching")
            << polling << QByteArray() << -1 << QList<int>{static_cast<int>(SelectionReplaceOutcome::unconfirmed)}
            << QStringLiteral("NEW");
        for (const int at : {45, 50, 60}) {
            QTest::addRow("a manager reading %d ms after the claim, the target after it", at)
                << QByteArray("fetch ") + QByteArray::number(at) << QByteArray() << 40 << pasted << old;
        }
        QTest::newRow("a manager reads on the claim, the target never fetching")
            << QByteArray("fetch 0") << QByteArray() << -1 << notPasted << QStringLiteral("NEW");
        QTest::newRow("a manager reads on the claim and again after the keys")
            << QByteArray("fetch 0,300") << QByteArray() << -1
            << QList<int>{static_cast<int>(SelectionReplaceOutcome::unconfirmed)} << QStringLiteral("NEW");
        QTest::newRow("a helper of the target's own program reads after the keys, beside a manager")
            << QByteArray("fetch 0") << QByteArray("fetch 250") << -1 << pasted << old;
        QTest::newRow("a manager takes the clipboard over 20 ms after the claim")
            << QByteArray("take-over 20") << QByteArray() << -1 << takenOver << QStringLiteral("managed: NEW");
        QTest::newRow("a manager reads, then takes the clipboard over after the keys")
            << QByteArray("take-over 0,300") << QByteArray() << -1 << takenOver << QStringLiteral("managed: NEW");
        // A manager that keeps a copy of every claim as it was holds a copy of the result, not the
        // user's clipboard, whether it took it over before the target's fetch or after it.
        const QList<int> pastedOrTakenOver{static_cast<int>(SelectionReplaceOutcome::pasted),
                                           static_cast<int>(SelectionReplaceOutcome::takenOver)};
        for (const int at : {20, 50}) {
            QTest::addRow("a manager keeping the result %d ms after each claim, before the target's fetch", at)
                << QByteArray("keep ") + QByteArray::number(at) << QByteArray() << 150 << pastedOrTakenOver << old;
        }
        QTest::newRow("a manager keeping the result just after the target's first fetch")
            << QByteArray("keep 60") << QByteArray() << 0 << pastedOrTakenOver << old;
    }

    void whoReadsTheReplacementDecidesWhetherItPasted()
    {
        QFETCH(QByteArray, managerOnClaim);
        QFETCH(QByteArray, helperOnClaim);
        QFETCH(int, targetFetchesAfter);
        QFETCH(QList<int>, outcomes);
        QFETCH(QString, clipboardAfter);
        for (TestEditor* reader : {m_reader.get(), m_editor.get()}) {
            while (reader->waitForEvent(QStringLiteral("fetched-clipboard"), 0ms)) {
            }
        }
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        if (targetFetchesAfter < 0) {
            m_plain->command("ignore-paste 1");
        } else {
            m_plain->command("paste-delay " + QByteArray::number(targetFetchesAfter));
        }
        // A second process of the target's own program.
        if (!helperOnClaim.isEmpty()) {
            m_editor->command("on-claim " + helperOnClaim);
        }
        m_reader->command("on-claim " + managerOnClaim);
        const SelectionReplaceOutcome replaced = replace(QStringLiteral("NEW"));
        // The manager read the claim; where the target pasted at once, perhaps only once the user's
        // clipboard was back.
        if (targetFetchesAfter < 0) {
            QVERIFY(fetchedText(*m_reader, QStringLiteral("NEW")));
        } else {
            QVERIFY(m_reader->waitForEvent(QStringLiteral("fetched-clipboard"), quorPatience).has_value());
        }
        if (!helperOnClaim.isEmpty()) {
            QVERIFY(fetchedText(*m_editor, QStringLiteral("NEW")));
        }
        QVERIFY2(outcomes.contains(static_cast<int>(replaced)), qPrintable(QString::number(static_cast<int>(replaced))));
        QCOMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+v")});
        if (targetFetchesAfter >= 0) {
            const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pasted.has_value());
            QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        } else {
            QCOMPARE(m_plain->command("text").value(QStringLiteral("value")).toString(), editorText);
        }
        m_reader->command("on-claim off 0");
        m_editor->command("on-claim off 0");
        // A copy of the result another program holds stays until the follow's end: the target may
        // still fetch from it.
        QUOR_TRY_VERIFY(!m_watcher->isFollowingAReplacement());
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), clipboardAfter);
    }

    // A clipboard manager or sync tool that the target's own process started (from a terminal's
    // shell, say) is a program of its own: its reads never count as the paste, so the target gets
    // the replacement whenever it fetches, and nothing is called pasted that was not.
    void aReaderTheTargetStartedIsAProgramOfItsOwn_data()
    {
        QTest::addColumn<int>("targetFetchesAfter");
        QTest::newRow("the target fetching at once") << 0;
        QTest::newRow("the target fetching 100 ms after the keys") << 100;
        QTest::newRow("the target fetching 300 ms after the keys") << 300;
        QTest::newRow("the target never fetching") << -1;
    }

    void aReaderTheTargetStartedIsAProgramOfItsOwn()
    {
        QFETCH(int, targetFetchesAfter);
        // The editor is started through a script that first starts the reader, reading 60 ms after
        // every claim: the reader's parent is the editor's process.
        const QString readerLog = quorTestSandboxPath() + QStringLiteral("/started-reader.jsonl");
        QFile::remove(readerLog);
        const QString script = QStringLiteral(
            "r=$1; o=$2; e=$3; shift 3; \"$r\" --background --on-claim fetch:60 </dev/null >\"$o\" 2>&1 & exec \"$e\" \"$@\"");
        TestEditor target({QStringLiteral("-c"), script, QStringLiteral("sh"), QStringLiteral(QUOR_TEST_READER_PATH),
                           readerLog, QStringLiteral(QUOR_TEST_EDITOR_PATH), QStringLiteral("--class"),
                           QStringLiteral("QuorShellEditor"), QStringLiteral("--no-primary"), QStringLiteral("--text"),
                           editorText, QStringLiteral("--at"), QStringLiteral("60,520")},
                          QStringLiteral("/bin/sh"));
        QVERIFY(target.waitUntilReady());
        activate(target);
        target.command("set-clipboard-text " + base64(QStringLiteral("old content")));
        if (targetFetchesAfter < 0) {
            target.command("ignore-paste 1");
        } else {
            target.command("paste-delay " + QByteArray::number(targetFetchesAfter));
        }
        const SelectionReplaceOutcome replaced = replace(QStringLiteral("NEW"));
        // The started reader read the replacement.
        QUOR_TRY_VERIFY(readerFetched(readerLog, QStringLiteral("NEW")));
        QCOMPARE(keys(target), QJsonArray{QStringLiteral("ctrl+v")});
        if (targetFetchesAfter >= 0) {
            QCOMPARE(replaced, SelectionReplaceOutcome::pasted);
            const std::optional<QJsonObject> pasted = target.waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pasted.has_value());
            QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
            QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
        } else {
            QVERIFY2(replaced == SelectionReplaceOutcome::unconfirmed || replaced == SelectionReplaceOutcome::notFetched,
                     qPrintable(selectionReplaceOutcomeName(replaced)));
            QCOMPARE(target.command("text").value(QStringLiteral("value")).toString(), editorText);
            QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        }
    }

    // A target that itself reads every claim (a remote-desktop viewer, an editor with a paste
    // preview) still pastes the replacement, whether this program has seen it read a claim before
    // (while another application had the keyboard) or not: its claim read, 60 ms after the claim,
    // may be taken for the paste, but the user's clipboard comes back only after its real fetch.
    void aTargetThatReadsEveryClaimStillPastes_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("first seen") << false;
        QTest::newRow("known to read every claim") << true;
    }

    void aTargetThatReadsEveryClaimStillPastes()
    {
        QFETCH(bool, known);
        m_plain->command("on-claim fetch 60");
        if (known) {
            makeKnownClaimReader(*m_plain, *m_reader);
            QVERIFY(!QTest::currentTestFailed());
        }
        activate(*m_plain);
        m_plain->command("on-claim off 0");
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_plain->command("on-claim fetch 60");
        m_plain->command("paste-delay 100");
        QCOMPARE(replace(QStringLiteral("NEW")), SelectionReplaceOutcome::pasted);
        m_plain->command("on-claim off 0");
        QVERIFY(fetchedText(*m_plain, QStringLiteral("NEW")));
        const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
    }

    // A manager that reads every claim and then offers what it read as its own (to keep it alive
    // once its owner quits; a clipboard sync tool) holds a copy of the replacement, not the user's
    // clipboard: the user's comes back over it. A copy of anything else made meanwhile stays.
    // The target's own copy of what it pasted is its own too.
    void theUsersClipboardComesBackOverACopyOfTheReplacement_data()
    {
        QTest::addColumn<QByteArray>("managerOnClaim");
        // How long after the keys another program copies other content; negative: it does not.
        QTest::addColumn<int>("otherCopyAfterKeys");
        // How long after its paste the target copies what it pasted; negative: it does not.
        QTest::addColumn<int>("targetCopyAfterPaste");
        QTest::addColumn<QString>("clipboardAfter");
        for (const int at : {60, 100, 300}) {
            QTest::addRow("a manager keeping what it read %d ms after each claim", at)
                << QByteArray("keep ") + QByteArray::number(at) << -1 << -1 << QStringLiteral("old content");
        }
        for (const int at : {300, 900}) {
            QTest::addRow("another program copying %d ms after the keys", at)
                << QByteArray("keep 100") << at << -1 << QStringLiteral("OTHER CONTENT");
        }
        QTest::newRow("the target copying what it pasted 300 ms after its paste")
            << QByteArray("off 0") << -1 << 300 << QStringLiteral("NEW");
        QTest::newRow("the target copying what it pasted 300 ms after its paste, beside a manager keeping every copy")
            << QByteArray("keep 100") << -1 << 300 << QStringLiteral("NEW");
    }

    void theUsersClipboardComesBackOverACopyOfTheReplacement()
    {
        QFETCH(QByteArray, managerOnClaim);
        QFETCH(int, otherCopyAfterKeys);
        QFETCH(int, targetCopyAfterPaste);
        QFETCH(QString, clipboardAfter);
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_editor->command("learn-time");
        m_reader->command("on-claim " + managerOnClaim);
        const auto quiet = qScopeGuard([this] { m_reader->command("on-claim off 0"); });
        auto replacing = m_watcher->replaceSelection(QStringLiteral("NEW"));
        const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        if (otherCopyAfterKeys >= 0) {
            m_editor->command("copy-text-in " + QByteArray::number(otherCopyAfterKeys) + ' '
                              + base64(QStringLiteral("OTHER CONTENT")));
        }
        if (targetCopyAfterPaste >= 0) {
            m_plain->command("copy-text-in " + QByteArray::number(targetCopyAfterPaste) + ' ' + base64(QStringLiteral("NEW")));
        }
        const SelectionReplaceOutcome outcome = quorAwait(std::move(replacing));
        // Under load a keeper may hold its copy before the target fetches: the target pastes the
        // result from it all the same.
        QVERIFY2(outcome == SelectionReplaceOutcome::pasted
                     || (managerOnClaim.startsWith("keep") && outcome == SelectionReplaceOutcome::takenOver),
                 qPrintable(selectionReplaceOutcomeName(outcome)));
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        if (managerOnClaim != "off 0") {
            QVERIFY(fetchedText(*m_reader, QStringLiteral("NEW")));
        }
        QUOR_TRY_COMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), clipboardAfter);
        // It stays so.
        settle();
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), clipboardAfter);
    }

    // A busy target fetches the paste only after the wait: the words follow the fetch, and the
    // user's clipboard comes back after it.
    void aTargetFetchingAfterTheWaitIsToldPasted_data()
    {
        QTest::addColumn<int>("fetchesAfter");
        QTest::newRow("1.2 s after the keys") << 1200;
        QTest::newRow("1.5 s after the keys") << 1500;
    }

    void aTargetFetchingAfterTheWaitIsToldPasted()
    {
        QFETCH(int, fetchesAfter);
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_plain->command("paste-delay " + QByteArray::number(fetchesAfter));
        const Told told = replaceAndFollow(QStringLiteral("NEW"));
        const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        QCOMPARE(selectionReplaceOutcomeName(told.last()), QStringLiteral("pasted"));
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
    }

    // A target that reads every claim a moment after it (a paste preview, a remote-desktop or
    // virtual-machine viewer) and pastes only later: its read of the claim is not taken for the
    // paste for good. Known to read every claim, or seen reading the clipboard put back without
    // being asked, it gets the replacement until its real fetch or the end of the follow. It never
    // pastes the user's old clipboard, the last words say it pasted only where it did, and the
    // user's clipboard comes back.
    void aTargetThatReadsEveryClaimNeverPastesTheOldClipboard_data()
    {
        QTest::addColumn<bool>("known");
        // How long after the keys the target pastes; negative: it ignores the paste keys.
        QTest::addColumn<int>("pastesAfter");
        for (const bool known : {false, true}) {
            const char* seen = known ? "known to read every claim" : "first seen";
            for (const int after : {100, 1200, 1500, -1}) {
                if (after < 0) {
                    QTest::addRow("%s, ignoring the paste", seen) << known << after;
                } else {
                    QTest::addRow("%s, pasting %d ms after the keys", seen, after) << known << after;
                }
            }
        }
    }

    void aTargetThatReadsEveryClaimNeverPastesTheOldClipboard()
    {
        QFETCH(bool, known);
        QFETCH(int, pastesAfter);
        m_plain->command("on-claim fetch 60");
        if (known) {
            makeKnownClaimReader(*m_plain, *m_reader);
            QVERIFY(!QTest::currentTestFailed());
        }
        const auto quiet = qScopeGuard([this] { m_plain->command("on-claim off 0"); });
        activate(*m_plain);
        m_plain->command("on-claim off 0");
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_plain->command("on-claim fetch 60");
        if (pastesAfter < 0) {
            m_plain->command("ignore-paste 1");
        } else {
            m_plain->command("paste-delay " + QByteArray::number(pastesAfter));
        }
        const Told told = replaceAndFollow(QStringLiteral("NEW"));
        m_plain->command("on-claim off 0");
        if (pastesAfter < 0) {
            QCOMPARE(m_plain->command("text").value(QStringLiteral("value")).toString(), editorText);
            // Offered the result until the end of the follow (again, where it was first seen), the
            // user's clipboard comes back then. First seen reading the claim before the keys (a busy
            // machine can bring them late), it did not fetch: the result stays, as the words say.
            const bool unfetched = !known && told.last() == SelectionReplaceOutcome::notFetched;
            QVERIFY2(unfetched || told.last() == SelectionReplaceOutcome::pasteNotSeen, qPrintable(told.describe()));
            QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                     unfetched ? QStringLiteral("NEW") : QStringLiteral("old content"));
            return;
        }
        const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        QVERIFY2(told.last() == SelectionReplaceOutcome::pasted, qPrintable(told.describe()));
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
    }

    // A client that read an earlier offer of ours on its own reads every claim, so its read of this
    // one, though after the keys, is not the paste: neither a clipboard manager's, nor that of a
    // second process of the target's own program (which would otherwise count as the target).
    void aClientKnownToReadEveryClaimIsNotThePaste_data()
    {
        QTest::addColumn<bool>("sameProgram");
        QTest::newRow("a clipboard manager") << false;
        QTest::newRow("a second process of the target's program") << true;
    }

    void aClientKnownToReadEveryClaimIsNotThePaste()
    {
        QFETCH(bool, sameProgram);
        TestEditor& reader = sameProgram ? *m_editor : *m_reader;
        // Well after the keys: only what this program knows of the reader keeps it from counting.
        reader.command("on-claim fetch 300");
        makeKnownClaimReader(reader, sameProgram ? *m_reader : *m_editor);
        QVERIFY(!QTest::currentTestFailed());
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_plain->command("ignore-paste 1");
        // A toolkit's one fetch may be several requests, so it may be told that another program read
        // the result: neither is pasted.
        const SelectionReplaceOutcome replaced = replace(QStringLiteral("NEW"));
        QVERIFY2(replaced == SelectionReplaceOutcome::notFetched || replaced == SelectionReplaceOutcome::unconfirmed,
                 qPrintable(selectionReplaceOutcomeName(replaced)));
        QVERIFY(fetchedText(reader, QStringLiteral("NEW")));
        reader.command("on-claim off 0");
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
    }

    // An editor that pasted what this program offered (a copied result, or the clipboard a Replace
    // put back) did so because the user asked: it does not read every claim, and its next paste is
    // known as soon as it reads, long before the wait for the target's fetch is over.
    void anEditorThatPastedOurOfferIsToldAtOnce()
    {
        activate(*m_plain);
        quor::platform::Clipboard::shared().write({{QStringLiteral("text/plain"), QByteArray("our offer")}});
        m_driver.key("ctrl+v");
        const std::optional<QJsonObject> pastedOffer = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pastedOffer.has_value());
        QCOMPARE(pastedOffer->value(QStringLiteral("text")).toString(), QStringLiteral("our offer"));
        QUOR_TRY_COMPARE(m_watcher->readOurLatestOfferUnasked(clientOf(*m_plain)), std::optional<bool>(false));
        m_plain->command("clear-keys");
        QCOMPARE(quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW"))), SelectionReplaceOutcome::pasted);
        // Told while the wait for a further fetch still runs.
        QVERIFY(m_watcher->isReplacing());
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("our offer"));
    }

    // The user's clipboard is held by an owner that takes longer than the bound for every answer: it
    // could not be put back, so it stays with its owner and no keys go out.
    void aClipboardThatCannotBeReadInTimeIsLeftWithItsOwner()
    {
        activate(*m_plain);
        m_plain->command("set-clipboard-slow 1500");
        QCOMPARE(replace(QStringLiteral("NEW")),
                 SelectionReplaceOutcome::clipboardUnreadable);
        QCOMPARE(keys(*m_plain), QJsonArray());
        QCOMPARE(m_plain->command("text").value(QStringLiteral("value")).toString(), editorText);
        const QJsonObject after = m_reader->command("dump-clipboard", 3 * quorPatience);
        QCOMPARE(after.value(QStringLiteral("text")).toString(), QStringLiteral("slowly served"));
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("served at once")), 3 * quorPatience);
    }

    // A first copy that lands late, after a second copy in another window has been read: the bar
    // shows the second selection, and the first copy is still undone.
    void aLateFirstCopyNeitherSpoilsTheSecondNorStays()
    {
        TestEditor fast({QStringLiteral("--class"), QStringLiteral("QuorFastEditor"), QStringLiteral("--no-primary"),
                         QStringLiteral("--text"), editorText, QStringLiteral("--at"), QStringLiteral("60,520")});
        QVERIFY(fast.waitUntilReady());
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("keep me")));
        m_plain->command("copy-delay hold");
        QSignalSpy finished(m_watcher.get(), &SelectionWatcherService::clipboardWorkFinished);
        m_driver.drag(m_plain->boundary(6), m_plain->boundary(11));
        QUOR_TRY_COMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+c")});
        // The first copy gave up waiting: its guard watches from now on.
        QUOR_TRY_VERIFY(finished.count() > 0);
        activate(fast);
        m_driver.drag(fast.boundary(12), fast.boundary(19));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        QCOMPARE(m_deliveries.first().text, QStringLiteral("charlie"));
        const qsizetype watched = finished.count();
        QCOMPARE(m_plain->command("copy-now").value(QStringLiteral("copied")).toBool(), true);
        // The guard's watch ends once it has undone the late copy.
        QUOR_TRY_VERIFY(finished.count() > watched);
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("keep me"));
        QCOMPARE(m_deliveries.size(), 1);
    }

    void replacementPastesAndRestoresEveryFormat()
    {
        activate(*m_editor);
        m_driver.drag(m_editor->boundary(12), m_editor->boundary(19));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        m_editor->command("set-clipboard-rich");
        const QJsonObject before = m_reader->command("dump-clipboard");
        QVERIFY(before.contains(QStringLiteral("image")));
        QCOMPARE(replace(QStringLiteral("CHARLIE")), SelectionReplaceOutcome::pasted);
        const auto pasted = m_editor->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("CHARLIE"));
        QCOMPARE(m_editor->command("text").value(QStringLiteral("value")).toString(),
                 QStringLiteral("alpha bravo CHARLIE delta echo"));
        QCOMPARE(clipboardContent(m_reader->command("dump-clipboard")), clipboardContent(before));
    }

    void slowTargetStillPastesTheReplacement()
    {
        activate(*m_editor);
        m_driver.drag(m_editor->boundary(0), m_editor->boundary(5));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        m_editor->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        // Fetches the clipboard well after a fixed 0.18 s restore would have happened.
        m_editor->command("paste-delay 450");
        QCOMPARE(replace(QStringLiteral("ALPHA")), SelectionReplaceOutcome::pasted);
        const auto pasted = m_editor->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("ALPHA"));
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
    }

    void replacementWaitsForARunningCopy()
    {
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("user clip")));
        m_plain->command("copy-delay 300");
        m_driver.drag(m_plain->boundary(6), m_plain->boundary(11));
        // Start replacing while the late copy is still awaited.
        QUOR_TRY_COMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+c")});
        QCOMPARE(replace(QStringLiteral("NEW")), SelectionReplaceOutcome::pasted);
        const auto pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("user clip"));
        QVERIFY(m_deliveries.isEmpty());
    }

    void copyIsRefusedWhileReplacing()
    {
        activate(*m_plain);
        m_plain->command("paste-delay 400");
        auto replacing = m_watcher->replaceSelection(QStringLiteral("X"));
        // Midway: the paste keys are in, the editor fetches the replacement only later.
        QUOR_TRY_COMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+v")});
        QCOMPARE(quorAwait(m_watcher->captureSelectedText(true)), std::optional<QString>());
        QCOMPARE(quorAwait(std::move(replacing)), SelectionReplaceOutcome::pasted);
        QCOMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+v")});
    }

    void modifiersStillHeldDoNotJoinTheCopyChord()
    {
        activate(*m_plain);
        m_driver.drag(m_plain->boundary(26), m_plain->boundary(30));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        m_plain->command("clear-keys");
        // The fingers of Ctrl+Alt+A are still down when the manual trigger copies.
        m_driver.keyDown("Control_L");
        m_driver.keyDown("Alt_L");
        const std::optional<QString> text = quorAwait(m_watcher->captureSelectedText(true));
        m_driver.keyUp("Alt_L");
        m_driver.keyUp("Control_L");
        QCOMPARE(text, std::optional<QString>(QStringLiteral("echo")));
        QCOMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+c")});
    }

    void terminalsGetShiftChordsAndNeverControlC()
    {
        TestEditor terminal({QStringLiteral("--class"), QStringLiteral("kitty"), QStringLiteral("--terminal"),
                             QStringLiteral("--no-primary"), QStringLiteral("--text"), editorText,
                             QStringLiteral("--at"), QStringLiteral("60,520")});
        QVERIFY(terminal.waitUntilReady());
        activate(terminal);
        m_driver.drag(terminal.boundary(6), terminal.boundary(11));
        QUOR_TRY_COMPARE(m_deliveries.size(), 1);
        QCOMPARE(m_deliveries.first().text, QStringLiteral("bravo"));
        settle();
        QCOMPARE(replace(QStringLiteral("BRAVO")), SelectionReplaceOutcome::pasted);
        QVERIFY(terminal.waitForEvent(QStringLiteral("pasted"), quorPatience).has_value());
        QCOMPARE(keys(terminal), (QJsonArray{QStringLiteral("ctrl+shift+c"), QStringLiteral("ctrl+shift+v")}));
        QCOMPARE(terminal.command("pty-input").value(QStringLiteral("hex")).toString(), QString());
    }

    // A terminal no list names (it holds a pseudo-terminal, and a program there keeps the drag to
    // itself, so PRIMARY stays stale): neither the drag nor a direct read sends it a key, and
    // Replace leaves the clipboard to the user. Its process is known from the X server even where
    // the window does not announce it, as a sandboxed one may announce a number of its sandbox.
    void aTerminalByWhatItIsGetsNoKeys_data()
    {
        QTest::addColumn<bool>("announcesProcess");
        QTest::newRow("announcing its process") << true;
        QTest::newRow("without _NET_WM_PID") << false;
    }

    void aTerminalByWhatItIsGetsNoKeys()
    {
        QFETCH(bool, announcesProcess);
        QStringList arguments{QStringLiteral("--class"), QStringLiteral("QuorPtyHost"), QStringLiteral("--terminal"),
                              QStringLiteral("--no-primary"), QStringLiteral("--text"), editorText,
                              QStringLiteral("--at"), QStringLiteral("60,520")};
        if (!announcesProcess) {
            arguments.append(QStringLiteral("--no-pid"));
        }
        TestEditor terminal(arguments);
        QVERIFY(terminal.waitUntilReady());
        quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
        QVERIFY(connection != nullptr);
        QCOMPARE(connection->cardinalProperty(terminal.window(), "_NET_WM_PID").has_value(), announcesProcess);
        activate(terminal);
        m_driver.drag(terminal.boundary(6), terminal.boundary(11));
        quorSpin(std::chrono::milliseconds(500));
        QCOMPARE(quorAwait(m_watcher->captureSelectedText(true)), std::optional<QString>());
        QCOMPARE(replace(QStringLiteral("BRAVO")), SelectionReplaceOutcome::noPasteKeys);
        QVERIFY(m_deliveries.isEmpty());
        QCOMPARE(keys(terminal), QJsonArray());
        QCOMPARE(terminal.command("pty-input").value(QStringLiteral("hex")).toString(), QString());
    }

    // Without a window manager the focus follows the pointer (PointerRoot): keys go to the window
    // under it, which is then the target, its fetch the paste and its kind the chord's judge.
    void withTheFocusFollowingThePointerTheWindowUnderItIsTheTarget_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::newRow("an editor") << false;
        QTest::newRow("a terminal without a safe chord") << true;
    }

    void withTheFocusFollowingThePointerTheWindowUnderItIsTheTarget()
    {
        QFETCH(bool, terminal);
        std::optional<TestEditor> xterm;
        TestEditor* target = m_plain.get();
        if (terminal) {
            xterm.emplace(QStringList{QStringLiteral("--class"), QStringLiteral("XTerm"), QStringLiteral("--terminal"),
                                      QStringLiteral("--no-primary"), QStringLiteral("--text"), editorText,
                                      QStringLiteral("--at"), QStringLiteral("60,520")});
            QVERIFY(xterm->waitUntilReady());
            target = &*xterm;
        }
        activate(*target);
        target->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_driver.moveTo(target->blankArea());
        const PausedWindowManager paused;
        if (!paused.isPaused()) {
            QSKIP("needs the private test desktop, whose window manager can be held still");
        }
        quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
        XSetInputFocus(connection->display(), PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(connection->display(), False);
        QCOMPARE(quor::platform::KeyTarget::currentWindows().focusedTopLevel, target->window());
        const SelectionReplaceOutcome replaced = replace(QStringLiteral("NEW"));
        if (terminal) {
            QCOMPARE(replaced, SelectionReplaceOutcome::noPasteKeys);
            QCOMPARE(keys(*target), QJsonArray());
            QCOMPARE(target->command("pty-input").value(QStringLiteral("hex")).toString(), QString());
        } else {
            QCOMPARE(replaced, SelectionReplaceOutcome::pasted);
            QCOMPARE(keys(*target), QJsonArray{QStringLiteral("ctrl+v")});
            QVERIFY(target->waitForEvent(QStringLiteral("pasted"), quorPatience).has_value());
        }
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
    }

    // Where the paste keys mean something else, nothing is fetched: that is no success, and the
    // replacement stays on the clipboard for the user to paste.
    void aReplacementTheTargetNeverFetchesStaysOnTheClipboard()
    {
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_plain->command("ignore-paste 1");
        QCOMPARE(replace(QStringLiteral("NEW")), SelectionReplaceOutcome::notFetched);
        QCOMPARE(keys(*m_plain), QJsonArray{QStringLiteral("ctrl+v")});
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        QCOMPARE(m_plain->command("text").value(QStringLiteral("value")).toString(), editorText);
    }

    void terminalsWithoutSafeChordGetNoKeys()
    {
        TestEditor terminal({QStringLiteral("--class"), QStringLiteral("XTerm"), QStringLiteral("--terminal"),
                             QStringLiteral("--no-primary"), QStringLiteral("--text"), editorText,
                             QStringLiteral("--at"), QStringLiteral("60,520")});
        QVERIFY(terminal.waitUntilReady());
        activate(terminal);
        terminal.command("set-clipboard-text " + base64(QStringLiteral("untouched")));
        m_driver.drag(terminal.boundary(6), terminal.boundary(11));
        quorSpin(std::chrono::milliseconds(500));
        QVERIFY(m_deliveries.isEmpty());
        QCOMPARE(replace(QStringLiteral("BRAVO")), SelectionReplaceOutcome::noPasteKeys);
        QCOMPARE(keys(terminal), QJsonArray());
        QCOMPARE(terminal.command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("untouched"));
    }

    void pressCancelsPendingCapture()
    {
        activate(*m_editor);
        // A press within the settle delay supersedes the capture. (Raw events carry no position:
        // the pointer is read as they arrive, so it must not jump away within a millisecond.)
        m_driver.perform(PointerGesture()
                             .drag(m_editor->boundary(6), m_editor->boundary(11))
                             .move(m_editor->blankArea(), 25ms)
                             .press(10ms)
                             .release(300ms));
        quorSpin(300ms);
        QVERIFY2(m_deliveries.isEmpty(), qPrintable(m_deliveries.value(0).text));
    }

    void releaseToDeliveryLatency()
    {
        activate(*m_editor);
        const QList<std::pair<int, int>> words{{0, 5}, {6, 11}, {12, 19}, {20, 25}, {26, 30}};
        QList<double> latencies;
        for (int round = 0; round < 9; ++round) {
            const auto [from, to] = words.at(round % words.size());
            m_deliveries.clear();
            m_driver.drag(m_editor->boundary(from), m_editor->boundary(to));
            // From the release on; the time this process, the X server and the editor waited for a
            // CPU while the machine ran others is left out.
            m_latency.emplace(QList<qint64>{m_editor->pid()});
            // A plain event loop, as the application runs: QTest's waits sleep between rounds.
            QEventLoop loop;
            m_deliveryLoop = &loop;
            QTimer::singleShot(quorPatience, &loop, &QEventLoop::quit);
            loop.exec();
            m_deliveryLoop = nullptr;
            m_latency.reset();
            QCOMPARE(m_deliveries.size(), 1);
            const double afterSettle = static_cast<double>(m_deliveries.first().atMs)
                                       - std::chrono::duration<double, std::milli>(SelectionWatcherService::settleDelay).count();
            latencies.append(afterSettle);
            QTest::qWait(500);
        }
        std::sort(latencies.begin(), latencies.end());
        const double median = latencies.at(latencies.size() / 2);
        QStringList figures;
        for (const double latency : std::as_const(latencies)) {
            figures.append(QString::number(latency, 'f', 1));
        }
        qInfo("release to onSelection beyond the settle delay: median %.1f ms (sorted: %s)", median,
              qPrintable(figures.join(QStringLiteral(", "))));
        QVERIFY2(median <= 30.0, qPrintable(QStringLiteral("median %1 ms").arg(median)));
    }

    void cleanupTestCase()
    {
        m_watcher->stopMonitoring();
        QVERIFY(!m_watcher->isMonitoring());
        m_watcher.reset();
        m_editor.reset();
        m_plain.reset();
        m_reader.reset();
    }

private:
    void activate(TestEditor& editor) { QVERIFY(editor.activate()); }

    static qint64 frontmostPid()
    {
        const auto frontmost = quor::platform::X11Workspace::frontmostApplication();
        return frontmost ? frontmost->processIdentifier : 0;
    }

    static QJsonArray keys(TestEditor& editor) { return editor.command("keys").value(QStringLiteral("keys")).toArray(); }

    // What a replacement told the user: first, and afterwards as later facts came in.
    struct Told {
        SelectionReplaceOutcome first = SelectionReplaceOutcome::notFetched;
        QList<SelectionReplaceOutcome> later;

        SelectionReplaceOutcome last() const { return later.isEmpty() ? first : later.last(); }
        QString describe() const
        {
            QStringList names{selectionReplaceOutcomeName(first)};
            for (const SelectionReplaceOutcome outcome : later) {
                names.append(selectionReplaceOutcomeName(outcome));
            }
            return names.join(QStringLiteral(", then "));
        }
    };

    // A replacement's words, once it is no longer followed.
    Told replaceAndFollow(const QString& text)
    {
        auto later = std::make_shared<QList<SelectionReplaceOutcome>>();
        const SelectionReplaceOutcome first = quorAwait(m_watcher->replaceSelection(
            text, {}, {}, [later](SelectionReplaceOutcome outcome) { later->append(outcome); }));
        [&] { QUOR_TRY_VERIFY(!m_watcher->isReplacing() && !m_watcher->isFollowingAReplacement()); }();
        return {first, *later};
    }

    // Makes this program's latest claim of the clipboard one nobody reads, so that no client is
    // known to read every claim.
    void forgetClaimReaders()
    {
        quor::platform::Clipboard::shared().write({{QStringLiteral("text/plain"), QByteArray("unread offer")}});
        quorSpin(std::chrono::milliseconds(100));
    }

    // A replacement's outcome, once its work with the clipboard is over: the user's clipboard is back
    // where it comes back, at the end of the wait for the target's fetch.
    SelectionReplaceOutcome replace(const QString& text)
    {
        const SelectionReplaceOutcome outcome = quorAwait(m_watcher->replaceSelection(text));
        [&] { QUOR_TRY_VERIFY(!m_watcher->isReplacing()); }();
        return outcome;
    }

    // Makes `reader`, which reacts to claims, known to read every claim: it reads what this program
    // offers while `focused`, a program of another kind, has the keyboard.
    void makeKnownClaimReader(TestEditor& reader, TestEditor& focused)
    {
        activate(focused);
        quor::platform::Clipboard::shared().write({{QStringLiteral("text/plain"), QByteArray("earlier offer")}});
        QVERIFY(fetchedText(reader, QStringLiteral("earlier offer")));
        QUOR_TRY_COMPARE(m_watcher->readOurLatestOfferUnasked(clientOf(reader)), std::optional<bool>(true));
    }

    // The client of one of the editors' windows.
    static unsigned long clientOf(const TestEditor& editor)
    {
        return quor::platform::X11Connection::forCurrentThread()->resourceBase(editor.window());
    }

    // Whether the reader logging into `path` has read `text` from the clipboard.
    static bool readerFetched(const QString& path, const QString& text)
    {
        QFile log(path);
        if (!log.open(QIODevice::ReadOnly)) {
            return false;
        }
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (event.value(QStringLiteral("event")).toString() == QStringLiteral("fetched-clipboard")
                && event.value(QStringLiteral("text")).toString() == text) {
                return true;
            }
        }
        return false;
    }

    // Whether `reader` read `text` from the clipboard. A reader reacting to each claim may first read
    // an earlier one that it heard of late, on a busy machine.
    static bool fetchedText(TestEditor& reader, const QString& text)
    {
        while (const std::optional<QJsonObject> fetched = reader.waitForEvent(QStringLiteral("fetched-clipboard"), quorPatience)) {
            if (fetched->value(QStringLiteral("text")).toString() == text) {
                return true;
            }
        }
        return false;
    }

    void doubleClick(QPoint point) { m_driver.perform(PointerGesture().click(point).click(point, 60ms)); }

    // Lets a capture or a clipboard watch that may still run come to its end, and ends the click
    // series so the next test starts fresh.
    void settle() { quorSpin(std::chrono::milliseconds(1100)); }

    X11TestDriver m_driver;
    std::optional<QuorDesktopClock> m_latency;
    std::unique_ptr<TestEditor> m_editor;
    std::unique_ptr<TestEditor> m_plain;
    std::unique_ptr<TestEditor> m_reader;
    std::unique_ptr<SelectionWatcherService> m_watcher;
    QSet<QString> m_excluded;
    QRect m_ignored;
    QList<Delivery> m_deliveries;
    QStringList m_failures;
    bool m_delivered = false;
    QEventLoop* m_deliveryLoop = nullptr;
};

QUOR_TEST_MAIN(SelectionWatcherTest)
#include "tst_selectionwatcher.moc"
