#include "Support/QuorDesktopClock.h"
#include "Support/QuorRealClipboardManager.h"
#include "Support/QuorTestClipboardManager.h"
#include "Support/QuorTestSupport.h"

#include "ClipboardTestContent.h"
#include "X11TestDriver.h"

#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

using namespace std::chrono_literals;

// A program that replaces selections (quor_test_replacer, the watcher with the application's
// termination signals) quits while the user's clipboard is owed: Quit, SIGTERM or SIGINT, within
// the wait for the target's fetch or while the replacement is followed, beside a manager that owns
// CLIPBOARD_MANAGER or beside one that keeps every copy. It is gone only once what it leaves is with
// such a manager: the user's clipboard where the target pasted, the result where the target may
// still paste (it would paste the user's old clipboard otherwise).
class ReplaceQuitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_reader = std::make_unique<TestEditor>(
            QStringList{QStringLiteral("--class"), QStringLiteral("QuorClipReader"), QStringLiteral("--no-primary"),
                        QStringLiteral("--text"), QStringLiteral("reader"), QStringLiteral("--at"), QStringLiteral("1100,800")},
            QStringLiteral(QUOR_TEST_READER_PATH));
        m_target = std::make_unique<TestEditor>(QStringList{QStringLiteral("--class"), QStringLiteral("QuorPlainEditor"),
                                                            QStringLiteral("--no-primary"), QStringLiteral("--text"),
                                                            QStringLiteral("one two three"), QStringLiteral("--at"),
                                                            QStringLiteral("60,320")});
        QVERIFY(m_reader->waitUntilReady());
        QVERIFY(m_target->waitUntilReady());
    }

    void init()
    {
        m_target->command("paste-delay 0");
        m_target->command("ignore-paste 0");
        m_target->command("on-claim off 0");
        m_target->command("set-text " + QStringLiteral("one two three").toUtf8().toBase64());
        m_reader->command("on-claim off 0");
    }

    void quittingGivesTheUsersClipboardBackFirst_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<bool>("duringTheFollow");
        QTest::addColumn<bool>("keepingManager");
        for (const char* how : {"Quit", "SIGTERM", "SIGINT"}) {
            for (const bool follow : {false, true}) {
                for (const bool keeping : {false, true}) {
                    QTest::addRow("%s %s, beside %s", how, follow ? "during the follow" : "inside the wait",
                                  keeping ? "a manager keeping every copy" : "a manager owning CLIPBOARD_MANAGER")
                        << QByteArray(how) << follow << keeping;
                }
            }
        }
    }

    void quittingGivesTheUsersClipboardBackFirst()
    {
        QFETCH(QByteArray, how);
        QFETCH(bool, duringTheFollow);
        QFETCH(bool, keepingManager);
        std::optional<QuorTestClipboardManager> claimManager;
        if (!keepingManager) {
            claimManager.emplace(QStringLiteral(QUOR_CLIPBOARD_MANAGER_PATH));
            QVERIFY(claimManager->isReady());
        }
        const auto quiet = qScopeGuard([this] { m_reader->command("on-claim off 0"); });
        QVERIFY(m_target->activate());
        m_target->command("set-clipboard-text " + QByteArray("old content").toBase64());
        // The user's copy is seen before the manager starts keeping: it keeps what comes after.
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("old content"));
        if (keepingManager) {
            // During the follow, slow enough that the replacement offered again stands a while before
            // it takes the clipboard put back over.
            m_reader->command(duringTheFollow ? "on-claim keep 700" : "on-claim keep 100");
        }
        if (duringTheFollow) {
            // A target that reads every claim well after the paste keys and ignores them: told
            // "pasted" from that read, it gets the replacement offered again after the wait.
            m_target->command("on-claim fetch 150");
            m_target->command("ignore-paste 1");
        } else {
            m_target->command("paste-delay 500");
        }
        TestEditor replacer({}, QStringLiteral(QUOR_TEST_REPLACER_PATH));
        QVERIFY(replacer.waitUntilReady());
        replacer.command("replace " + QByteArray("NEW").toBase64());
        if (duringTheFollow) {
            QUOR_TRY_VERIFY(isOwingWhileFollowing(replacer));
        } else {
            QUOR_TRY_VERIFY(!keys(*m_target).isEmpty());
        }
        quit(replacer, how);
        QUOR_TRY_VERIFY(replacer.hasEnded());
        QVERIFY(replacer.endedCleanly());
        m_target->command("on-claim off 0");
        if (duringTheFollow) {
            QCOMPARE(m_target->command("text").value(QStringLiteral("value")).toString(), QStringLiteral("one two three"));
        } else {
            const std::optional<QJsonObject> pasted = m_target->waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pasted.has_value());
            QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        }
        if (claimManager) {
            QUOR_TRY_VERIFY(claimManager->saved().value_or(0) > 0);
        }
        // Where the target's paste was not seen, it may paste still and gets the result: in the follow
        // of a target reading every claim, and where its fetch went to the keeper's copy in the wait.
        // Where its paste was seen, the user's clipboard comes back, over the keeper's copy too.
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(),
                 duringTheFollow != keepingManager ? QStringLiteral("NEW") : QStringLiteral("old content"));
    }

    // Beside the clipboard managers users run, whatever moment a quit comes (in the wait for the
    // target's fetch, in the follow of a target that reads every claim, before the keys, after a plain
    // Copy; Quit or a signal): what the user had copied is on the clipboard afterwards, kept by the
    // manager, where the target pasted or the keys never went out; the result, with words that say
    // so, where the target may still paste; nothing beside one that puts nothing back. The program is
    // gone within 1.5 s of the quit, plus what the target's fetch may still take.
    void quittingBesideTheManagersUsersRun_data()
    {
        using Kind = QuorRealClipboardManager::Kind;
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<QByteArray>("moment");
        for (const Kind kind : {Kind::XfceClipman, Kind::Diodon, Kind::Parcellite}) {
            for (const char* how : {"SIGTERM", "Quit"}) {
                for (const char* moment : {"in the wait", "in the follow"}) {
                    QTest::addRow("%s %s, beside %s", how, moment, qPrintable(QuorRealClipboardManager::name(kind)))
                        << kind << QByteArray(how) << QByteArray(moment);
                }
            }
        }
        QTest::newRow("SIGINT in the wait, beside xfce4-clipman") << Kind::XfceClipman << QByteArray("SIGINT")
                                                                  << QByteArray("in the wait");
        QTest::newRow("SIGHUP in the wait, beside xfce4-clipman") << Kind::XfceClipman << QByteArray("SIGHUP")
                                                                  << QByteArray("in the wait");
        QTest::newRow("Quit after a plain Copy, beside xfce4-clipman") << Kind::XfceClipman << QByteArray("Quit")
                                                                       << QByteArray("after a Copy");
        // A manager that polls, and has not read a claim of ours before this one.
        QTest::newRow("Quit after a plain Copy, beside parcellite") << Kind::Parcellite << QByteArray("Quit")
                                                                    << QByteArray("after a Copy");
        QTest::newRow("SIGTERM in the wait of a target that never fetches, beside parcellite")
            << Kind::Parcellite << QByteArray("SIGTERM") << QByteArray("never fetched");
        QTest::newRow("Quit before the keys, beside xfce4-clipman") << Kind::XfceClipman << QByteArray("Quit")
                                                                    << QByteArray("before the keys");
        QTest::newRow("SIGTERM in the wait, beside gpaste") << Kind::GPaste << QByteArray("SIGTERM")
                                                            << QByteArray("in the wait");
        QTest::newRow("SIGTERM in the wait, beside copyq") << Kind::CopyQ << QByteArray("SIGTERM")
                                                           << QByteArray("in the wait");
        QTest::newRow("SIGTERM in the follow, beside copyq") << Kind::CopyQ << QByteArray("SIGTERM")
                                                             << QByteArray("in the follow");
    }

    void quittingBesideTheManagersUsersRun()
    {
        QFETCH(QuorRealClipboardManager::Kind, kind);
        QFETCH(QByteArray, how);
        QFETCH(QByteArray, moment);
        if (!QuorRealClipboardManager::isInstalled(kind)) {
            QSKIP("the manager is not installed");
        }
        QuorRealClipboardManager manager(kind);
        QVERIFY2(manager.isReady(), qPrintable(manager.failure()));
        const auto quiet = qScopeGuard([this] { m_target->command("set-clipboard-text " + QByteArray("quick").toBase64()); });
        QVERIFY(m_target->activate());
        if (moment == "before the keys") {
            // Read for seconds: the keys cannot have gone out when the quit comes.
            m_target->command("set-clipboard-slow 300");
        } else {
            m_target->command("set-clipboard-text " + QByteArray("old content").toBase64());
        }
        if (moment == "in the follow") {
            m_target->command("on-claim fetch 150");
            m_target->command("ignore-paste 1");
        } else if (moment == "never fetched") {
            m_target->command("ignore-paste 1");
        } else {
            m_target->command("paste-delay 300");
        }
        TestEditor replacer({}, QStringLiteral(QUOR_TEST_REPLACER_PATH));
        QVERIFY(replacer.waitUntilReady());
        QElapsedTimer sinceCall;
        sinceCall.start();
        replacer.command(moment == "after a Copy" ? "copy " + QByteArray("NEW").toBase64()
                                                  : "replace " + QByteArray("NEW").toBase64());
        // The moment of the quit, after the call.
        int atMs = 500;
        if (moment == "in the follow") {
            QUOR_TRY_VERIFY(isOwingWhileFollowing(replacer));
            atMs = 2500;
        } else if (moment == "before the keys") {
            atMs = 50;
        } else if (moment == "after a Copy") {
            atMs = 0;
        }
        QVERIFY(quorWaitFor([&] { return sinceCall.elapsed() >= atMs; }));
        if (moment == "in the follow") {
            QVERIFY2(isOwingWhileFollowing(replacer), "the result is no longer offered again");
        }
        const qint64 took = quitTimed(replacer, how);
        QVERIFY(replacer.hasEnded());
        QVERIFY(replacer.endedCleanly());
        // What a fetch under way may still need: the rest of the wait for it.
        const qint64 bound = moment == "in the wait" || moment == "never fetched" ? 2500 : 1500;
        QVERIFY2(took <= bound, qPrintable(QStringLiteral("%1 ms").arg(took)));
        if (moment == "in the wait") {
            const std::optional<QJsonObject> pasted = m_target->waitForEvent(QStringLiteral("pasted"), quorPatience);
            QVERIFY(pasted.has_value());
            QCOMPARE(pasted->value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        } else if (moment != "after a Copy") {
            QCOMPARE(m_target->command("text").value(QStringLiteral("value")).toString(), QStringLiteral("one two three"));
        }
        if (moment == "never fetched" || moment == "before the keys") {
            // Silent after the keys, the target may paste still: the result is left for it.
            const std::optional<QJsonObject> outcome = replacer.waitForEvent(QStringLiteral("outcome"), 0ms);
            QVERIFY(outcome.has_value());
            QCOMPARE(outcome->value(QStringLiteral("outcome")).toString(),
                     moment == "never fetched" ? QStringLiteral("quitBeforeThePaste") : QStringLiteral("calledOffByQuit"));
        } else if (moment == "in the follow") {
            // Its paste was still awaited: the last words say the result was left for it.
            QString last;
            while (const std::optional<QJsonObject> corrected = replacer.waitForEvent(QStringLiteral("corrected"), 0ms)) {
                last = corrected->value(QStringLiteral("outcome")).toString();
            }
            QCOMPARE(last, QStringLiteral("quitBeforeThePaste"));
        }
        m_target->command("on-claim off 0");
        QString expected = QStringLiteral("old content");
        if (moment == "before the keys") {
            expected = QStringLiteral("slowly served");
        } else if (kind == QuorRealClipboardManager::Kind::CopyQ) {
            // It puts nothing back: nothing keeps the clipboard of a program that has quit.
            expected.clear();
        } else if (moment == "after a Copy" || moment == "in the follow" || moment == "never fetched") {
            expected = QStringLiteral("NEW");
        }
        QUOR_TRY_COMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), expected);
        // It stays so: a manager that polls has looked again by then.
        QVERIFY(!quorWaitFor([] { return false; }, 800ms));
        QCOMPARE(m_reader->command("dump-clipboard").value(QStringLiteral("text")).toString(), expected);
    }

    // A picture on the clipboard as the program quits beside xfce4-clipman, which keeps every format
    // of a clipboard whose owner goes: a Qt program's 1920x1080 photo (16 encodings, each made on
    // request) or a GTK program's (many names of five encodings), a Replace over a selection, and a
    // SIGTERM 2.5 s or 4 s after it. Every format the user's program offered is served afterwards,
    // the PNG as the same picture, and the program is gone within 1.5 s.
    void aPictureIsHandedOverWhole_data()
    {
        QTest::addColumn<bool>("gtk");
        QTest::addColumn<int>("atMs");
        for (const bool gtk : {false, true}) {
            for (const int at : {2500, 4000}) {
                QTest::addRow("%s picture, SIGTERM %d ms after the Replace", gtk ? "GTK" : "Qt", at) << gtk << at;
            }
        }
    }

    void aPictureIsHandedOverWhole()
    {
        QFETCH(bool, gtk);
        QFETCH(int, atMs);
        using Kind = QuorRealClipboardManager::Kind;
        if (!QuorRealClipboardManager::isInstalled(Kind::XfceClipman)) {
            QSKIP("xfce4-clipman is not installed");
        }
        QuorRealClipboardManager manager(Kind::XfceClipman);
        QVERIFY2(manager.isReady(), qPrintable(manager.failure()));
        const auto quiet = qScopeGuard([this] { m_target->command("set-clipboard-text " + QByteArray("quick").toBase64()); });
        std::optional<TestEditor> gtkOwner;
        const QByteArray picture = "1920 1080";
        if (gtk) {
            gtkOwner.emplace(QStringList{}, QStringLiteral(QUOR_TEST_CLIPBOARD_OWNER_PATH));
            QVERIFY(gtkOwner->waitUntilReady());
            gtkOwner->command("offer-pictures " + picture);
        } else {
            m_target->command("set-clipboard-picture " + picture + " photo");
        }
        // What the user's program serves (a GTK program refuses an icon of a picture that large).
        const QStringList offered = servedContentFormats();
        QVERIFY2(offered.size() >= 5, qPrintable(offered.join(u' ')));
        const QString digest = quorPictureDigest(QImage::fromData(readClipboard(QStringLiteral("image/png")).value_or(QByteArray())));
        QVERIFY(m_target->activate());
        m_target->command("paste-delay 300");
        TestEditor replacer({}, QStringLiteral(QUOR_TEST_REPLACER_PATH));
        QVERIFY(replacer.waitUntilReady());
        QElapsedTimer sinceCall;
        sinceCall.start();
        replacer.command("replace " + QByteArray("NEW").toBase64());
        // After the paste however long a busy machine takes to read the picture before the keys: a
        // quit before them leaves the user's program owning its clipboard, with nothing to hand over.
        const std::optional<QJsonObject> pasted = m_target->waitForEvent(QStringLiteral("pasted"), quorPatience);
        QVERIFY(pasted.has_value());
        QVERIFY(quorWaitFor([&] { return sinceCall.elapsed() >= atMs; }));
        // Plus the rest of the wait for the target's fetch, where the quit comes in it.
        const qint64 bound = replacer.command("state").value(QStringLiteral("replacing")).toBool() ? 2500 : 1500;
        // The quit waits for the manager's copy of the picture, which it began: a busy machine that
        // holds the manager back holds the quit as long.
        const qint64 took = quitTimed(replacer, "SIGTERM", {manager.pid()});
        QVERIFY(replacer.hasEnded());
        QVERIFY(replacer.endedCleanly());
        QVERIFY2(took <= bound, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QUOR_TRY_VERIFY(manager.ownsClipboard());
        const QStringList kept = servedContentFormats();
        for (const QString& format : offered) {
            QVERIFY2(kept.contains(format), qPrintable(format + QStringLiteral(" is missing from ") + kept.join(u' ')));
        }
        QCOMPARE(quorPictureDigest(QImage::fromData(readClipboard(QStringLiteral("image/png")).value_or(QByteArray()))), digest);
    }

    // A quit right after a Copy, beside a program that reads nothing more: a client that read claims
    // of ours on its own and has closed since, or one named like a clipboard manager that never reads.
    // Neither holds the quit past its bound; the one gone is not waited for at all.
    void quittingAfterACopyWithinItsBound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<qint64>("bound");
        QTest::newRow("a reader that has closed") << QStringLiteral("quor_test_reader") << true << qint64(700);
        for (const char* name : {"diodon", "greenclip", "parcellite", "xfce4-clipman"}) {
            QTest::addRow("a program named %s that never reads", name) << QString::fromLatin1(name) << false << qint64(1500);
        }
    }

    void quittingAfterACopyWithinItsBound()
    {
        QFETCH(QString, name);
        QFETCH(bool, closes);
        QFETCH(qint64, bound);
        QTemporaryDir folder;
        const QString program = folder.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral(QUOR_TEST_READER_PATH), program));
        auto other = std::make_unique<TestEditor>(
            QStringList{QStringLiteral("--class"), QStringLiteral("QuorOtherProgram"), QStringLiteral("--no-primary"),
                        QStringLiteral("--text"), QStringLiteral("other"), QStringLiteral("--at"), QStringLiteral("600,560")},
            program);
        QVERIFY(other->waitUntilReady());
        QVERIFY(m_target->activate());
        TestEditor replacer({}, QStringLiteral(QUOR_TEST_REPLACER_PATH));
        QVERIFY(replacer.waitUntilReady());
        if (closes) {
            other->command("on-claim fetch 0");
            replacer.command("copy " + QByteArray("first").toBase64());
            QVERIFY(other->waitForEvent(QStringLiteral("fetched-clipboard"), quorPatience).has_value());
            QUOR_TRY_VERIFY(replacer.command("read-unasked " + QByteArray::number(static_cast<qulonglong>(other->window())))
                                .value(QStringLiteral("unasked"))
                                .toBool());
            other->command("quit");
            QUOR_TRY_VERIFY(other->hasEnded());
            other.reset();
        }
        replacer.command("copy " + QByteArray("NEW").toBase64());
        const qint64 took = quitTimed(replacer, "Quit");
        QVERIFY(replacer.hasEnded());
        QVERIFY(replacer.endedCleanly());
        QVERIFY2(took <= bound, qPrintable(QStringLiteral("%1 ms").arg(took)));
    }

    // A quit right after a Copy, beside a program that keeps every copy it reads (it claims what it
    // read), neither named as a clipboard manager nor seen reading a claim of ours before. Once it
    // has asked the copy for its list of formats, its read is under way: the quit waits for it to
    // take the content, and the copy stays with it. One that has asked nothing yet cannot be told
    // from a program that never will: the program is gone at once, and the copy with it.
    void quittingAfterACopyBesideAKeeperNeverSeen_data()
    {
        QTest::addColumn<QByteArray>("lookAndKeepMs");
        QTest::addColumn<bool>("begun");
        QTest::newRow("its read begun") << QByteArray("0,400") << true;
        QTest::newRow("its read not begun") << QByteArray("700,900") << false;
    }

    void quittingAfterACopyBesideAKeeperNeverSeen()
    {
        QFETCH(QByteArray, lookAndKeepMs);
        QFETCH(bool, begun);
        const auto quiet = qScopeGuard([this] { m_reader->command("on-claim off 0"); });
        for (const QString& earlier : {QStringLiteral("looked"), QStringLiteral("fetched-clipboard")}) {
            while (m_reader->waitForEvent(earlier, 0ms)) {
            }
        }
        m_reader->command("on-claim look-keep " + lookAndKeepMs);
        TestEditor replacer({}, QStringLiteral(QUOR_TEST_REPLACER_PATH));
        QVERIFY(replacer.waitUntilReady());
        replacer.command("copy " + QByteArray("NEW").toBase64());
        if (begun) {
            QVERIFY(m_reader->waitForEvent(QStringLiteral("looked"), quorPatience).has_value());
        }
        const qint64 took = quitTimed(replacer, "Quit");
        QVERIFY(replacer.hasEnded());
        QVERIFY(replacer.endedCleanly());
        if (begun) {
            QVERIFY2(took <= 1500, qPrintable(QStringLiteral("%1 ms").arg(took)));
            QUOR_TRY_COMPARE(m_target->command("dump-clipboard").value(QStringLiteral("text")).toString(), QStringLiteral("NEW"));
        } else {
            // Gone before the keeper looked.
            QVERIFY2(took < 700, qPrintable(QStringLiteral("%1 ms").arg(took)));
            const std::optional<QJsonObject> fetched = m_reader->waitForEvent(QStringLiteral("fetched-clipboard"), quorPatience);
            QVERIFY(fetched.has_value());
            QCOMPARE(fetched->value(QStringLiteral("text")).toString(), QString());
        }
    }

    // A Replace reading a clipboard whose owner answers every 5 s: quitting calls the read off; the
    // program is gone within a second, and the user's clipboard stays with its owner.
    void quittingCallsAReadOff_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::newRow("Quit") << QByteArray("Quit");
        QTest::newRow("SIGTERM") << QByteArray("SIGTERM");
    }

    void quittingCallsAReadOff()
    {
        QFETCH(QByteArray, how);
        QVERIFY(m_target->activate());
        m_target->command("set-clipboard-slow 5000");
        const auto quick = qScopeGuard([this] { m_target->command("set-clipboard-text " + QByteArray("quick").toBase64()); });
        TestEditor replacer({}, QStringLiteral(QUOR_TEST_REPLACER_PATH));
        QVERIFY(replacer.waitUntilReady());
        replacer.command("replace " + QByteArray("NEW").toBase64());
        QVERIFY(m_target->waitForEvent(QStringLiteral("serving"), quorPatience).has_value());
        QElapsedTimer gone;
        gone.start();
        quit(replacer, how);
        QUOR_TRY_VERIFY(replacer.hasEnded());
        const qint64 took = gone.elapsed();
        qInfo("gone %lld ms after the quit", took);
        QVERIFY(replacer.endedCleanly());
        QVERIFY2(took <= 1000, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QCOMPARE(clipboardOwnerClient(), clientOf(*m_target));
        QVERIFY(keys(*m_target).isEmpty());
    }

    void cleanupTestCase()
    {
        m_target.reset();
        m_reader.reset();
    }

private:
    static QJsonArray keys(TestEditor& editor) { return editor.command("keys").value(QStringLiteral("keys")).toArray(); }

    static bool isOwingWhileFollowing(TestEditor& replacer)
    {
        const QJsonObject state = replacer.command("state");
        return state.value(QStringLiteral("following")).toBool() && state.value(QStringLiteral("owing")).toBool();
    }

    // Quits `how` and waits for the program to end: the time it took, less what the desktop and the
    // program waited for a CPU on a busy machine.
    // On the desktop's clock: the time the replacer, and `helpers` it waits for, were given a core.
    static qint64 quitTimed(TestEditor& replacer, const QByteArray& how, const QList<qint64>& helpers = {})
    {
        QuorDesktopClock gone(QList<qint64>{replacer.pid()} + helpers);
        quit(replacer, how);
        quorWaitFor([&] {
            gone.elapsedMs();
            return replacer.hasEnded();
        });
        const qint64 took = gone.elapsedMs();
        qInfo("gone %lld ms after the quit", took);
        return took;
    }

    static void quit(TestEditor& replacer, const QByteArray& how)
    {
        if (how == "Quit") {
            replacer.command("quit");
        } else {
            const int signal = how == "SIGTERM" ? SIGTERM : how == "SIGHUP" ? SIGHUP : SIGINT;
            ::kill(static_cast<pid_t>(replacer.pid()), signal);
        }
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

    std::unique_ptr<TestEditor> m_reader;
    std::unique_ptr<TestEditor> m_target;
};

QUOR_TEST_MAIN(ReplaceQuitTest)
#include "tst_replacequit.moc"
