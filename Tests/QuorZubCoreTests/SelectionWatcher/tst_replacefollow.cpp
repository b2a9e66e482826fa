#include "Support/QuorRealClipboardManager.h"
#include "Support/QuorTestSupport.h"

#include "X11TestDriver.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

#include <optional>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

using namespace std::chrono_literals;

namespace {
const QString editorText = QStringLiteral("alpha bravo charlie delta echo");

QByteArray base64(const QString& text)
{
    return text.toUtf8().toBase64();
}
} // namespace

// What decides a replacement's words and its clipboard while it is followed are facts about reads:
// who read which claim. A target that reads every claim gets the result until its paste is seen,
// whatever the user presses meanwhile, and everyone else gets the user's clipboard; a program
// counts as keeping every copy only on what it did before the user could act.
class ReplaceFollowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_driver.isReady());
        // A clipboard manager's stand-in, and another program the user works in: programs other than
        // the target's.
        m_reader = std::make_unique<TestEditor>(
            QStringList{QStringLiteral("--class"), QStringLiteral("QuorClipReader"), QStringLiteral("--no-primary"),
                        QStringLiteral("--text"), QStringLiteral("reader"), QStringLiteral("--at"), QStringLiteral("1100,800")},
            QStringLiteral(QUOR_TEST_READER_PATH));
        m_other = std::make_unique<TestEditor>(
            QStringList{QStringLiteral("--class"), QStringLiteral("QuorOtherProgram"), QStringLiteral("--no-primary"),
                        QStringLiteral("--text"), QStringLiteral("other"), QStringLiteral("--at"), QStringLiteral("60,560")},
            QStringLiteral(QUOR_TEST_READER_PATH));
        m_plain = std::make_unique<TestEditor>(QStringList{QStringLiteral("--class"), QStringLiteral("QuorPlainEditor"),
                                                           QStringLiteral("--no-primary"), QStringLiteral("--text"),
                                                           editorText, QStringLiteral("--at"), QStringLiteral("60,320")});
        QVERIFY(m_reader->waitUntilReady());
        QVERIFY(m_other->waitUntilReady());
        QVERIFY(m_plain->waitUntilReady());
        m_watcher = std::make_unique<SelectionWatcherService>();
    }

    void init()
    {
        for (TestEditor* editor : {m_plain.get(), m_reader.get(), m_other.get()}) {
            editor->command("paste-delay 0");
            editor->command("ignore-paste 0");
            editor->command("on-claim off 0");
        }
        m_plain->command("set-text " + base64(editorText));
        forgetClaimReaders();
    }

    // A target that reads every claim (a remote-desktop or virtual-machine viewer), first seen, and
    // pastes only 2 s after the keys: told "pasted" from its read of the claim, it gets the result
    // offered again once it reads the clipboard put back, and pastes it whatever happens meanwhile.
    // Anyone else reading then gets the user's clipboard, in all its formats.
    void aTargetThatReadsEveryClaimPastesTheResultWhateverHappensMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("picture");
        QTest::newRow("a key press in the target at 1.5 s") << QStringLiteral("key") << false;
        QTest::newRow("a click in another window at 1.5 s") << QStringLiteral("click") << false;
        QTest::newRow("a manager reading every claim 300 ms after it") << QStringLiteral("manager") << false;
        QTest::newRow("a keeper claiming a copy of every claim 20 ms after it") << QStringLiteral("keeper") << false;
        QTest::newRow("parcellite beside, polling every claim") << QStringLiteral("parcellite") << false;
        QTest::newRow("the user's paste in another program at 1.5 s") << QStringLiteral("paste") << false;
        QTest::newRow("the user's paste of a picture in another program at 1.5 s") << QStringLiteral("paste") << true;
    }

    void aTargetThatReadsEveryClaimPastesTheResultWhateverHappensMeanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, picture);
        const auto quiet = qScopeGuard([this] {
            m_plain->command("on-claim off 0");
            m_reader->command("on-claim off 0");
        });
        std::optional<QuorRealClipboardManager> parcellite;
        if (meanwhile == QStringLiteral("parcellite")) {
            if (!QuorRealClipboardManager::isInstalled(QuorRealClipboardManager::Kind::Parcellite)) {
                QSKIP("parcellite is not installed");
            }
            parcellite.emplace(QuorRealClipboardManager::Kind::Parcellite);
            QVERIFY2(parcellite->isReady(), qPrintable(parcellite->failure()));
        }
        // Started first: its window would take the keyboard.
        std::unique_ptr<TestEditor> keeper;
        if (meanwhile == QStringLiteral("keeper")) {
            keeper = startKeeper();
            QVERIFY(keeper);
        }
        activate(*m_plain);
        QString pictureDigest;
        if (picture) {
            pictureDigest = m_plain->command("set-clipboard-picture 64 48 photo").value(QStringLiteral("digest")).toString();
            QVERIFY(!pictureDigest.isEmpty());
        } else {
            m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        }
        m_plain->command("on-claim fetch 60");
        m_plain->command("paste-delay 2000");
        if (meanwhile == QStringLiteral("manager")) {
            m_reader->command("on-claim fetch 300");
        }
        QElapsedTimer sinceCall;
        sinceCall.start();
        auto later = std::make_shared<QList<SelectionReplaceOutcome>>();
        const SelectionReplaceOutcome first = quorAwait(m_watcher->replaceSelection(
            QStringLiteral("NEW"), {}, {}, [later](SelectionReplaceOutcome outcome) { later->append(outcome); }));
        if (meanwhile == QStringLiteral("keeper")) {
            // The keeper holds a copy of the result, before the keys or right after the target's read
            // of the claim: the target pastes from it.
            QVERIFY2(first == SelectionReplaceOutcome::takenOver || first == SelectionReplaceOutcome::pasted,
                     qPrintable(selectionReplaceOutcomeName(first)));
            const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pasted.has_value());
            QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
            QUOR_TRY_VERIFY(!m_watcher->isReplacing() && !m_watcher->isFollowingAReplacement());
            m_plain->command("on-claim off 0");
            keeper->command("on-claim off 0");
            QUOR_TRY_COMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                             QStringLiteral("old content"));
            return;
        }
        QCOMPARE(selectionReplaceOutcomeName(first), QStringLiteral("pasted"));
        // On a busy machine the keys, and so the offer again, come later: the press waits for both.
        QVERIFY2(quorWaitFor([&] {
                     return sinceCall.elapsed() >= 1500 && m_watcher->isOwingTheUsersClipboard()
                            && m_watcher->isFollowingAReplacement();
                 }),
                 "the result is not offered to the target again");
        if (meanwhile == QStringLiteral("key")) {
            m_driver.key("shift");
        } else if (meanwhile == QStringLiteral("click")) {
            m_driver.click(m_other->blankArea());
        } else if (meanwhile == QStringLiteral("paste")) {
            activate(*m_other);
            m_driver.key("ctrl+v");
            const std::optional<QJsonObject> pasted = m_other->waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pasted.has_value());
            QCOMPARE(pasted->value(QStringLiteral("text")).toString(), picture ? QString() : QStringLiteral("old content"));
            if (picture) {
                QCOMPARE(m_other->command("dump-clipboard").value(QStringLiteral("image")).toString(), pictureDigest);
            }
        }
        const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        QUOR_TRY_VERIFY(!m_watcher->isReplacing() && !m_watcher->isFollowingAReplacement());
        const SelectionReplaceOutcome last = later->isEmpty() ? first : later->last();
        QCOMPARE(selectionReplaceOutcomeName(last), QStringLiteral("pasted"));
        m_plain->command("on-claim off 0");
        m_reader->command("on-claim off 0");
        const QJsonObject after = m_reader->command("dump-clipboard");
        if (picture) {
            QCOMPARE(after.value(QStringLiteral("image")).toString(), pictureDigest);
        } else {
            QCOMPARE(after.value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
        }
    }

    // The same target already known to read every claim (its second Replace): it alone is served the
    // result until its paste, whatever the user presses meanwhile; beside a program that claims a
    // copy of every claim it reads, the target still pastes the result, never the old clipboard.
    void aTargetKnownToReadEveryClaimPastesTheResultWhateverHappensMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("keeper");
        QTest::newRow("a key press in the target at 1.5 s") << QStringLiteral("key") << false;
        QTest::newRow("a click in another window at 1.5 s") << QStringLiteral("click") << false;
        QTest::newRow("the user's paste in another program at 1.5 s") << QStringLiteral("paste") << false;
        QTest::newRow("beside a keeper, a key press in the target at 1.5 s") << QStringLiteral("key") << true;
        QTest::newRow("beside a keeper, a click in another window at 1.5 s") << QStringLiteral("click") << true;
    }

    void aTargetKnownToReadEveryClaimPastesTheResultWhateverHappensMeanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, keeper);
        const auto quiet = qScopeGuard([this] {
            m_plain->command("on-claim off 0");
            m_reader->command("on-claim off 0");
        });
        m_plain->command("on-claim fetch 60");
        makeKnownClaimReader(*m_plain);
        QVERIFY(!QTest::currentTestFailed());
        // Started before the target is brought in front: its window would take the keyboard.
        std::unique_ptr<TestEditor> keeping;
        if (keeper) {
            keeping = startKeeper();
            QVERIFY(keeping);
        }
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_plain->command("paste-delay 2000");
        QElapsedTimer sinceCall;
        sinceCall.start();
        auto later = std::make_shared<QList<SelectionReplaceOutcome>>();
        auto replacing = m_watcher->replaceSelection(QStringLiteral("NEW"), {}, {}, [later](SelectionReplaceOutcome outcome) {
            later->append(outcome);
        });
        QVERIFY(quorWaitFor([&] { return sinceCall.elapsed() >= 1500; }));
        if (meanwhile == QStringLiteral("key")) {
            m_driver.key("shift");
        } else if (meanwhile == QStringLiteral("click")) {
            m_driver.click(m_other->blankArea());
        } else {
            activate(*m_other);
            m_driver.key("ctrl+v");
            const std::optional<QJsonObject> pastedThere = m_other->waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pastedThere.has_value());
            QCOMPARE(pastedThere->value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
        }
        const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        const SelectionReplaceOutcome first = quorAwait(std::move(replacing));
        QUOR_TRY_VERIFY(!m_watcher->isReplacing() && !m_watcher->isFollowingAReplacement());
        const SelectionReplaceOutcome last = later->isEmpty() ? first : later->last();
        QCOMPARE(selectionReplaceOutcomeName(last),
                 keeper ? QStringLiteral("takenOver") : QStringLiteral("pasted"));
        m_plain->command("on-claim off 0");
        if (keeping) {
            keeping->command("on-claim off 0");
        }
        QUOR_TRY_COMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                         QStringLiteral("old content"));
    }

    // A program known to read every claim quits, and the server gives its client number to the next
    // program to connect, an ordinary editor: what was known of the one is nothing of the other, and
    // its paste is seen as one.
    void aClientNumberGoneToAnotherProgramIsNotKnownAsAReader()
    {
        // Another program than the one in front meanwhile (a second process of that one would serve it).
        auto reader = std::make_unique<TestEditor>(
            QStringList{QStringLiteral("--class"), QStringLiteral("QuorEveryClaimReader"), QStringLiteral("--no-primary"),
                        QStringLiteral("--text"), QStringLiteral("reader"), QStringLiteral("--at"), QStringLiteral("1100,300")});
        QVERIFY(reader->waitUntilReady());
        // Brought in front first, as a new window is: its reads after that are another program's.
        QVERIFY(reader->activate());
        reader->command("on-claim fetch 60");
        makeKnownClaimReader(*reader);
        QVERIFY(!QTest::currentTestFailed());
        const unsigned long client = clientOf(*reader);
        reader->command("quit");
        QUOR_TRY_VERIFY(reader->hasEnded());
        reader.reset();
        TestEditor editor({QStringLiteral("--class"), QStringLiteral("QuorNextEditor"), QStringLiteral("--no-primary"),
                           QStringLiteral("--text"), editorText, QStringLiteral("--at"), QStringLiteral("60,560")});
        QVERIFY(editor.waitUntilReady());
        if (clientOf(editor) != client) {
            QSKIP("the server gave the editor another client number");
        }
        QVERIFY(editor.activate());
        editor.command("set-clipboard-text " + base64(QStringLiteral("old content")));
        const SelectionReplaceOutcome replaced = quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW")));
        QCOMPARE(selectionReplaceOutcomeName(replaced), QStringLiteral("pasted"));
        QUOR_TRY_VERIFY(!m_watcher->isReplacing() && !m_watcher->isFollowingAReplacement());
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
    }

    // A target that reads every claim in two requests and never pastes: its read of the clipboard put
    // back goes on into the result offered again, and that read's end is not a read of the offer,
    // so its next read of it, the one it makes of every claim, is no paste either. Left to the end,
    // the words do not say it pasted nor blame a clipboard manager, and a paste the user asks for
    // elsewhere gets the user's clipboard from the restore on.
    void aReadSplitByTheOfferIsNoPaste()
    {
        const auto quiet = qScopeGuard([this] { m_plain->command("on-claim off 0"); });
        activate(*m_plain);
        m_plain->command("ignore-paste 1");
        for (int run = 0; run < 20; ++run) {
            m_plain->command("on-claim off 0");
            forgetClaimReaders();
            m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
            m_plain->command("on-claim split 60,40");
            auto later = std::make_shared<QList<SelectionReplaceOutcome>>();
            const SelectionReplaceOutcome first = quorAwait(m_watcher->replaceSelection(
                QStringLiteral("NEW"), {}, {}, [later](SelectionReplaceOutcome outcome) { later->append(outcome); }));
            const auto offeredAgain = [this] {
                return m_watcher->isFollowingAReplacement() && m_watcher->isOwingTheUsersClipboard();
            };
            QVERIFY(quorWaitFor([&] { return offeredAgain() || (!m_watcher->isReplacing() && !m_watcher->isFollowingAReplacement()); }));
            if (offeredAgain()) {
                // A paste the user asks for elsewhere: after a press of theirs.
                m_driver.key("shift");
                QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                         QStringLiteral("old content"));
            }
            QUOR_TRY_VERIFY(!m_watcher->isReplacing() && !m_watcher->isFollowingAReplacement());
            const SelectionReplaceOutcome last = later->isEmpty() ? first : later->last();
            // On a busy machine its read may come only after the wait: then it did not fetch at all.
            QVERIFY2(last == SelectionReplaceOutcome::pasteNotSeen
                         || last == SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim
                         || last == SelectionReplaceOutcome::notFetched,
                     qPrintable(QStringLiteral("run %1: %2").arg(run).arg(selectionReplaceOutcomeName(last))));
            QCOMPARE(m_plain->command("text").value(QStringLiteral("value")).toString(), editorText);
            QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                     last == SelectionReplaceOutcome::pasteNotSeen ? QStringLiteral("old content") : QStringLiteral("NEW"));
        }
    }

    // A target first seen reading the claim, told "pasted" from that read, reads the clipboard put
    // back only after the user pressed a key: that may be a paste of the user's own, so it is not shown
    // to read every claim; nothing is offered again, and the words no longer say it pasted.
    void aReadOfTheRestoreAfterAPressLeavesTheWordsUnsure()
    {
        const auto quiet = qScopeGuard([this] { m_plain->command("on-claim off 0"); });
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        m_plain->command("on-claim fetch 700");
        m_plain->command("ignore-paste 1");
        auto later = std::make_shared<QList<SelectionReplaceOutcome>>();
        const SelectionReplaceOutcome first = quorAwait(m_watcher->replaceSelection(
            QStringLiteral("NEW"), {}, {}, [later](SelectionReplaceOutcome outcome) { later->append(outcome); }));
        QCOMPARE(selectionReplaceOutcomeName(first), QStringLiteral("pasted"));
        // The user's clipboard is back, and the target has not read it yet.
        QUOR_TRY_VERIFY(m_watcher->isFollowingAReplacement() && !m_watcher->isReplacing());
        m_driver.key("shift");
        QUOR_TRY_VERIFY(!m_watcher->isFollowingAReplacement());
        QVERIFY(!later->isEmpty());
        QCOMPARE(selectionReplaceOutcomeName(later->last()), QStringLiteral("pasteNotSeen"));
        m_plain->command("on-claim off 0");
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
    }

    // The keyboard is taken 5 ms after the replacement is claimed and held 3 s, while a manager keeps
    // a copy of every claim: no keys go out, and the user's clipboard comes back over the manager's
    // copy of the result, as the words say.
    void aKeyboardHeldAfterTheClaimLeavesTheUsersClipboard_data()
    {
        QTest::addColumn<bool>("parcellite");
        QTest::newRow("beside a manager keeping every copy") << false;
        QTest::newRow("beside parcellite") << true;
    }

    void aKeyboardHeldAfterTheClaimLeavesTheUsersClipboard()
    {
        QFETCH(bool, parcellite);
        std::optional<QuorRealClipboardManager> manager;
        if (parcellite) {
            if (!QuorRealClipboardManager::isInstalled(QuorRealClipboardManager::Kind::Parcellite)) {
                QSKIP("parcellite is not installed");
            }
            manager.emplace(QuorRealClipboardManager::Kind::Parcellite);
            QVERIFY2(manager->isReady(), qPrintable(manager->failure()));
        }
        const auto quiet = qScopeGuard([this] { m_reader->command("on-claim off 0"); });
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        if (!parcellite) {
            m_reader->command("on-claim keep 20");
        }
        quor::platform::Clipboard& clipboard = quor::platform::Clipboard::shared();
        bool grabbed = false;
        const QMetaObject::Connection claimed = connect(&clipboard, &quor::platform::Clipboard::changed, this, [&] {
            if (!grabbed && quor::platform::Clipboard::readsLocally()) {
                grabbed = true;
                QTimer::singleShot(5, this, [this] { QVERIFY(m_driver.grabKeyboard()); });
            }
        });
        const auto ungrab = qScopeGuard([&] {
            disconnect(claimed);
            m_driver.ungrabKeyboard();
        });
        QElapsedTimer held;
        held.start();
        const SelectionReplaceOutcome outcome = quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW")));
        QCOMPARE(selectionReplaceOutcomeName(outcome), QStringLiteral("keyboardHeld"));
        QVERIFY(grabbed);
        QVERIFY(quorWaitFor([&] { return held.elapsed() >= 3000; }));
        m_driver.ungrabKeyboard();
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
        QCOMPARE(keys(*m_plain), QJsonArray());
        QCOMPARE(m_plain->command("text").value(QStringLiteral("value")).toString(), editorText);
        m_reader->command("on-claim off 0");
        QUOR_TRY_COMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                         QStringLiteral("old content"));
    }

    // Within the wait for the target's fetch, the user pastes the result into another program and
    // copies it there, or copies it with a click in a program that reads every claim of ours: that
    // copy is theirs, and stays. A copy of the result such a program claimed with no press of the
    // user's between its read and its claim would not.
    void aCopyOfTheResultTheUserMakesElsewhereStays_data()
    {
        QTest::addColumn<bool>("inAReaderOfEveryClaim");
        QTest::newRow("pasted and copied in another program") << false;
        QTest::newRow("copied after a click in a program that reads every claim") << true;
    }

    void aCopyOfTheResultTheUserMakesElsewhereStays()
    {
        QFETCH(bool, inAReaderOfEveryClaim);
        TestEditor& there = inAReaderOfEveryClaim ? *m_reader : *m_other;
        const auto quiet = qScopeGuard([this] { m_reader->command("on-claim off 0"); });
        while (m_reader->waitForEvent(QStringLiteral("fetched-clipboard"), 0ms)) {
        }
        activate(*m_plain);
        m_plain->command("set-clipboard-text " + base64(QStringLiteral("old content")));
        if (inAReaderOfEveryClaim) {
            m_reader->command("on-claim fetch 0");
        }
        auto replacing = m_watcher->replaceSelection(QStringLiteral("NEW"));
        const std::optional<QJsonObject> pasted = m_plain->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        if (inAReaderOfEveryClaim) {
            QVERIFY(m_reader->waitForEvent(QStringLiteral("fetched-clipboard"), quorPatience).has_value());
            m_driver.click(m_reader->blankArea());
        } else {
            activate(*m_other);
            m_driver.key("ctrl+v");
            const std::optional<QJsonObject> pastedThere = m_other->waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pastedThere.has_value());
            QCOMPARE(pastedThere->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        }
        there.command("copy-text-in 0 " + base64(QStringLiteral("NEW")));
        QVERIFY(there.waitForEvent(QStringLiteral("copied"), quorPatience).has_value());
        QVERIFY2(m_watcher->isReplacing(), "the copy came after the wait for the target's fetch");
        QCOMPARE(quorAwait(std::move(replacing)), SelectionReplaceOutcome::pasted);
        QUOR_TRY_VERIFY(!m_watcher->isReplacing() && !m_watcher->isFollowingAReplacement());
        QCOMPARE(clipboardOwnerClient(), clientOf(there));
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
    }

    void cleanupTestCase()
    {
        m_watcher.reset();
        m_plain.reset();
        m_other.reset();
        m_reader.reset();
    }

private:
    void activate(TestEditor& editor) { QVERIFY(editor.activate()); }

    static QJsonArray keys(TestEditor& editor) { return editor.command("keys").value(QStringLiteral("keys")).toArray(); }

    // Makes this program's latest claim of the clipboard one nobody reads, so that no client is
    // known to read every claim.
    static void forgetClaimReaders()
    {
        quor::platform::Clipboard::shared().write({{QStringLiteral("text/plain"), QByteArray("unread offer")}});
        quorSpin(std::chrono::milliseconds(100));
    }

    // A program of its own that claims a copy of every claim it reads, 20 ms after it (a keeper of every
    // copy, a clipboard sync tool): once seen, it stays known as one, so each test starts its own.
    static std::unique_ptr<TestEditor> startKeeper()
    {
        auto keeper = std::make_unique<TestEditor>(
            QStringList{QStringLiteral("--class"), QStringLiteral("QuorKeeper"), QStringLiteral("--no-primary"),
                        QStringLiteral("--text"), QStringLiteral("keeper"), QStringLiteral("--at"), QStringLiteral("1100,500")},
            QStringLiteral(QUOR_TEST_READER_PATH));
        if (!keeper->waitUntilReady()) {
            return nullptr;
        }
        keeper->command("on-claim keep 20");
        return keeper;
    }

    // Offers a claim `editor`, set to read every claim, reads while another program has the keyboard:
    // it is known to read them on its own.
    void makeKnownClaimReader(TestEditor& editor)
    {
        activate(*m_other);
        quor::platform::Clipboard::shared().write({{QStringLiteral("text/plain"), QByteArray("an offer")}});
        QUOR_TRY_VERIFY(m_watcher->readOurLatestOfferUnasked(clientOf(editor)).value_or(false));
    }

    static unsigned long clientOf(const TestEditor& editor)
    {
        return quor::platform::X11Connection::forCurrentThread()->resourceBase(editor.window());
    }

    static unsigned long clipboardOwnerClient()
    {
        quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
        return connection->resourceBase(XGetSelectionOwner(connection->display(), connection->atom("CLIPBOARD")));
    }

    X11TestDriver m_driver;
    std::unique_ptr<TestEditor> m_plain;
    std::unique_ptr<TestEditor> m_reader;
    std::unique_ptr<TestEditor> m_other;
    std::unique_ptr<SelectionWatcherService> m_watcher;
};

QUOR_TEST_MAIN(ReplaceFollowTest)
#include "tst_replacefollow.moc"
