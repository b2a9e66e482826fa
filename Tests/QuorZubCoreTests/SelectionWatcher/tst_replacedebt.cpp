#include "Support/QuorTestSupport.h"

#include "X11TestDriver.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <thread>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
const QString editorText = QStringLiteral("alpha bravo charlie delta echo");

QByteArray base64(const QString& text)
{
    return text.toUtf8().toBase64();
}
} // namespace

// While a replacement stands in the place of the user's clipboard after "pasted" was said, the
// user's clipboard is owed: whatever ends that (other clipboard work, the watcher's end, the end of
// the follow) gives it back first.
class ReplaceDebtTest : public QObject {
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
        m_editor = std::make_unique<TestEditor>(
            QStringList{QStringLiteral("--text"), editorText, QStringLiteral("--at"), QStringLiteral("60,120")});
        m_plain = std::make_unique<TestEditor>(QStringList{QStringLiteral("--class"), QStringLiteral("QuorPlainEditor"),
                                                           QStringLiteral("--no-primary"), QStringLiteral("--text"),
                                                           editorText, QStringLiteral("--at"), QStringLiteral("60,320")});
        QVERIFY(m_reader->waitUntilReady());
        QVERIFY(m_editor->waitUntilReady());
        QVERIFY(m_plain->waitUntilReady());
        m_watcher = std::make_unique<SelectionWatcherService>();
    }

    void init()
    {
        for (TestEditor* editor : {m_editor.get(), m_plain.get()}) {
            editor->command("paste-delay 0");
            editor->command("ignore-paste 0");
            editor->command("on-claim off 0");
            editor->command("set-text " + base64(editorText));
        }
        // No client is known to read every claim: this program's latest claim is one nobody reads.
        // Stamped with the server's time now: an editor's claim after the last event this process
        // heard would otherwise be the later one, and the server would refuse this.
        quor::platform::ClipboardContent unread;
        unread.formats.append({QStringLiteral("text/plain"), quor::platform::ClipboardContent::Source::bytes,
                               QByteArray("unread offer")});
        QVERIFY(quorAwait(quor::platform::Clipboard::shared().writeOverAnother(unread)));
        quorSpin(std::chrono::milliseconds(100));
    }

    // Told "pasted" from a claim read by a target that reads every claim (first seen) and ignores
    // the paste, the replacement is offered again; whatever ends that early gives the user's
    // clipboard back first, and the last words no longer say it was pasted.
    void aReofferCutShortGivesTheUsersClipboardBack_data()
    {
        QTest::addColumn<QString>("ending");
        // How long after the call the ending comes, at the earliest.
        QTest::addColumn<int>("atMs");
        QTest::newRow("a second Replace in another program 1.2 s after the first") << QStringLiteral("replace") << 1200;
        QTest::newRow("a second Replace in another program 2 s after the first") << QStringLiteral("replace") << 2000;
        QTest::newRow("a selection copied through the clipboard") << QStringLiteral("capture") << 0;
        // Served the user's clipboard, the paste ends nothing: the follow runs to its end.
        QTest::newRow("the user's paste in another program") << QStringLiteral("paste") << 0;
        QTest::newRow("the watcher's end") << QStringLiteral("end") << 0;
    }

    void aReofferCutShortGivesTheUsersClipboardBack()
    {
        QFETCH(QString, ending);
        QFETCH(int, atMs);
        const auto quiet = qScopeGuard([this] { m_plain->command("on-claim off 0"); });
        activate(*m_plain);
        if (ending == QStringLiteral("capture")) {
            // Selected before, so that no press of the user's comes during the replacement.
            m_driver.drag(m_plain->boundary(12), m_plain->boundary(19));
        }
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        // It reads each claim well after the paste keys, so that its read is taken for the paste.
        m_plain->command("on-claim fetch 150");
        m_plain->command("ignore-paste 1");
        QElapsedTimer sinceCall;
        sinceCall.start();
        auto later = std::make_shared<QList<SelectionReplaceOutcome>>();
        const SelectionReplaceOutcome first = quorAwait(m_watcher->replaceSelection(
            QStringLiteral("NEW"), {}, {}, [later](SelectionReplaceOutcome outcome) { later->append(outcome); }));
        QCOMPARE(first, SelectionReplaceOutcome::pasted);
        QUOR_TRY_VERIFY(m_watcher->isOwingTheUsersClipboard() && m_watcher->isFollowingAReplacement());
        QVERIFY(quorWaitFor([&] { return sinceCall.elapsed() >= atMs; }));
        QVERIFY2(m_watcher->isOwingTheUsersClipboard(), "the replacement is no longer offered again");
        if (ending == QStringLiteral("replace")) {
            activate(*m_editor);
            QCOMPARE(replace(QStringLiteral("SECOND")), SelectionReplaceOutcome::pasted);
            const std::optional<QJsonObject> pasted = m_editor->waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pasted.has_value());
            QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("SECOND"));
        } else if (ending == QStringLiteral("capture")) {
            QCOMPARE(quorAwait(m_watcher->captureSelectedText(true)), std::optional<QString>(QStringLiteral("charlie")));
        } else if (ending == QStringLiteral("paste")) {
            activate(*m_editor);
            m_driver.key("ctrl+v");
            const std::optional<QJsonObject> pasted = m_editor->waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pasted.has_value());
            QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
        } else {
            m_watcher = std::make_unique<SelectionWatcherService>();
        }
        QUOR_TRY_VERIFY(!m_watcher->isReplacing() && !m_watcher->isFollowingAReplacement());
        m_plain->command("on-claim off 0");
        QCOMPARE(m_plain->command("text").value(QStringLiteral("value")).toString(), editorText);
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
        if (ending != QStringLiteral("end")) {
            QVERIFY(!later->isEmpty());
            QCOMPARE(selectionReplaceOutcomeName(later->last()), QStringLiteral("pasteNotSeen"));
        }
    }

    // In the second after a late fetch, before the user's clipboard comes back, a second Replace
    // begins: it gives the user's clipboard back first, so that it puts the user's back at its end,
    // not the first result.
    void aSecondReplaceRightAfterALateFetchFindsTheUsersClipboard()
    {
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_plain->command("paste-delay 1500");
        auto later = std::make_shared<QList<SelectionReplaceOutcome>>();
        const SelectionReplaceOutcome first = quorAwait(m_watcher->replaceSelection(
            QStringLiteral("NEW"), {}, {}, [later](SelectionReplaceOutcome outcome) { later->append(outcome); }));
        QCOMPARE(selectionReplaceOutcomeName(first), QStringLiteral("notFetched"));
        activate(*m_editor);
        const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        QUOR_TRY_VERIFY(m_watcher->isOwingTheUsersClipboard());
        QCOMPARE(replace(QStringLiteral("SECOND")), SelectionReplaceOutcome::pasted);
        const std::optional<QJsonObject> second = m_editor->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(second.has_value());
        QCOMPARE(second->value(QStringLiteral("text")).toString(), QStringLiteral("SECOND"));
        QVERIFY(later->contains(SelectionReplaceOutcome::pasted));
        QUOR_TRY_VERIFY(!m_watcher->isFollowingAReplacement());
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
    }

    // An error as a debt is settled (here the words for the user fail, as the second Replace settles
    // the first's) still leaves the user's clipboard back, and spoils no later Replace.
    void anErrorAsTheClipboardIsGivenBackSpoilsNothing()
    {
        const auto quiet = qScopeGuard([this] { m_plain->command("on-claim off 0"); });
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_plain->command("on-claim fetch 150");
        m_plain->command("ignore-paste 1");
        const SelectionReplaceOutcome first = quorAwait(m_watcher->replaceSelection(
            QStringLiteral("NEW"), {}, {}, [](SelectionReplaceOutcome later) {
                if (later == SelectionReplaceOutcome::pasteNotSeen) {
                    throw std::runtime_error("the words could not be told");
                }
            }));
        QCOMPARE(first, SelectionReplaceOutcome::pasted);
        QUOR_TRY_VERIFY(m_watcher->isOwingTheUsersClipboard() && m_watcher->isFollowingAReplacement());
        activate(*m_editor);
        QCOMPARE(selectionReplaceOutcomeName(replace(QStringLiteral("SECOND"))), QStringLiteral("failed"));
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
        m_plain->command("on-claim off 0");
        QCOMPARE(replace(QStringLiteral("THIRD")), SelectionReplaceOutcome::pasted);
        const std::optional<QJsonObject> pasted = m_editor->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("THIRD"));
        QUOR_TRY_COMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                         QStringLiteral("old content"));
    }

    // Another client has taken the clipboard over, and the toolkit has not heard of it yet: the
    // clipboard is read from that client, however the toolkit stamps its requests, and a Replace
    // gives it back afterwards, never an empty one.
    void aClipboardTheToolkitStillTakesForOursIsReadFromItsOwner()
    {
        quor::platform::Clipboard::shared().write({{QStringLiteral("text/plain"), QByteArray("ours")}});
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display != nullptr);
        const auto closing = qScopeGuard([display] { XCloseDisplay(display); });
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        QUOR_TRY_VERIFY(quor::platform::Clipboard::readsLocally());
        // Claimed later than our claim, as an owner stamps it, which refuses a request stamped before.
        const unsigned long claimed = serverTime(display, window);
        XSetSelectionOwner(display, clipboard, window, claimed);
        XSync(display, False);
        QCOMPARE(XGetSelectionOwner(display, clipboard), window);
        std::atomic<bool> stop{false};
        std::thread serving([&] { serveText(display, window, claimed, QByteArray("the user's words"), stop); });
        const auto stopping = qScopeGuard([&] {
            stop = true;
            serving.join();
        });
        // Asked before the event loop has run again: the toolkit still takes the clipboard for ours.
        QVERIFY(quor::platform::Clipboard::readsLocally());
        const quor::platform::SelectionContentRead read = quorAwait(quor::platform::Clipboard::shared().content());
        QVERIFY(read.isComplete());
        QCOMPARE(read.content.text, QStringLiteral("the user's words"));
        activate(*m_plain);
        QCOMPARE(replace(QStringLiteral("NEW")), SelectionReplaceOutcome::pasted);
        const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                 QStringLiteral("the user's words"));
    }

    void cleanupTestCase()
    {
        m_watcher.reset();
        m_editor.reset();
        m_plain.reset();
        m_reader.reset();
    }

private:
    void activate(TestEditor& editor) { QVERIFY(editor.activate()); }

    // The server's time now, from a property change on `window`.
    static unsigned long serverTime(Display* display, Window window)
    {
        const Atom property = XInternAtom(display, "QUOR_TEST_TIME", False);
        XSelectInput(display, window, PropertyChangeMask);
        XChangeProperty(display, window, property, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
        XEvent changed;
        XWindowEvent(display, window, PropertyChangeMask, &changed);
        return changed.xproperty.time;
    }

    // Serves `text` as UTF8_STRING from `window`, claimed at `claimed`, until `stop`; a request
    // stamped before the claim is refused.
    static void serveText(Display* display, Window window, unsigned long claimed, const QByteArray& text,
                          const std::atomic<bool>& stop)
    {
        const Atom targets = XInternAtom(display, "TARGETS", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        while (!stop) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != SelectionRequest || event.xselectionrequest.owner != window) {
                    continue;
                }
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                reply.xselection.property = request.property;
                if (request.time != CurrentTime && request.time < claimed) {
                    reply.xselection.property = None;
                } else if (request.target == targets) {
                    const long offered[] = {static_cast<long>(targets), static_cast<long>(utf8)};
                    XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(offered), 2);
                } else if (request.target == utf8) {
                    XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.constData()), static_cast<int>(text.size()));
                } else {
                    reply.xselection.property = None;
                }
                XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                XFlush(display);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }


    // A replacement's outcome, once its work with the clipboard is over.
    SelectionReplaceOutcome replace(const QString& text)
    {
        const SelectionReplaceOutcome outcome = quorAwait(m_watcher->replaceSelection(text));
        [&] { QUOR_TRY_VERIFY(!m_watcher->isReplacing()); }();
        return outcome;
    }

    X11TestDriver m_driver;
    std::unique_ptr<TestEditor> m_editor;
    std::unique_ptr<TestEditor> m_plain;
    std::unique_ptr<TestEditor> m_reader;
    std::unique_ptr<SelectionWatcherService> m_watcher;
};

QUOR_TEST_MAIN(ReplaceDebtTest)
#include "tst_replacedebt.moc"
