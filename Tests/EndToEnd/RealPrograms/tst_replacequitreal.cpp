#include "QuorKeyPresses.h"
#include "QuorRealEditor.h"
#include "QuorZubReplaceSession.h"

#include "Support/QuorDesktopClock.h"
#include "Support/QuorRealClipboardManager.h"
#include "Support/QuorTestSupport.h"

#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {
using Kind = QuorRealEditor::Kind;
using Manager = QuorRealClipboardManager::Kind;

// What the program tells where it quits with the paste keys out and the target's fetch awaited.
const QString kQuitsWords = QStringLiteral("QuorZub quit before the program there had fetched the result");

bool clipboardHasAnOwner()
{
    quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
    return connection != nullptr && XGetSelectionOwner(connection->display(), connection->atom("CLIPBOARD")) != None;
}

// The words told since the click that are untrue where the paste keys were out when the program
// quit (`toldBeforeQuit` of them before): that nothing was pasted, that the user's clipboard is as
// it was, or any but the quit's after it.
QStringList untrueOfAQuitAfterThePasteKeys(const QStringList& told, qsizetype toldBeforeQuit)
{
    QStringList untrue;
    for (qsizetype index = 0; index < told.size(); ++index) {
        const QString& words = told.at(index);
        const bool quits = words.contains(kQuitsWords);
        const bool nothingPasted = words.contains(QStringLiteral("Nothing was pasted"))
                                   || words.contains(QStringLiteral("Your clipboard is as it was"));
        if (nothingPasted || (index >= toldBeforeQuit && !quits)) {
            untrue.append(words);
        }
    }
    return untrue;
}

// What the document holds once the paste over the selection went in, or that it is as it was.
QString differenceFromReplacedOrUnchanged(const std::optional<QStringList>& lines)
{
    if (!lines) {
        return QStringLiteral("the editor did not save it");
    }
    return *lines == quor_document::lines() ? QString() : quor_document::differenceFromOneLineReplaced(*lines);
}
} // namespace

// The program quits (SIGTERM, as the end of a session sends it) during a Replace into a real
// editor. Each row runs a program of its own, since each ends it.
class TestReplaceQuitReal : public QObject {
    Q_OBJECT

private slots:
    // The editor is stopped from just before the click for 2.8 s, beside parcellite, and the program
    // quits 1.5 s after the click, with the paste keys out. Once it runs, the editor pastes the
    // result or nothing, never what the user had copied; the words say so, and the result stays on
    // the clipboard, kept by parcellite.
    void aQuitWhileABusyProgramsPasteIsAwaited_data()
    {
        QTest::addColumn<Kind>("kind");
        for (const Kind kind : {Kind::FeatherPad, Kind::Mousepad}) {
            QTest::newRow(qPrintable(QuorRealEditor::name(kind))) << kind;
        }
    }

    void aQuitWhileABusyProgramsPasteIsAwaited()
    {
        QFETCH(Kind, kind);
        if (!QuorRealClipboardManager::isInstalled(Manager::Parcellite)) {
            QSKIP("parcellite is not installed (scripts/deps.sh)");
        }
        QuorZubReplaceSession session;
        QVERIFY2(session.start(), qPrintable(session.failure()));
        const auto report = qScopeGuard([&session] {
            if (QTest::currentTestFailed()) {
                session.reportFailure(false);
            }
        });
        QuorRealClipboardManager manager(Manager::Parcellite);
        QVERIFY2(manager.isReady(), qPrintable(manager.failure()));
        QuorRealEditor editor(kind, quor_document::lines());
        QVERIFY2(editor.isReady(), qPrintable(editor.failure()));
        QVERIFY(session.userCopies());
        QuorKeyPresses keys;
        QVERIFY(keys.isReady());
        QElapsedTimer sinceClick;
        const auto replace = session.replaceSelectionAt(editor.textPoint(), [&] {
            editor.pause();
            sinceClick.start();
        });
        QVERIFY2(replace.has_value(), qPrintable(session.failure()));
        const auto resumeInTime = [&] {
            if (sinceClick.elapsed() >= 2800) {
                editor.resume();
            }
        };
        // The paste keys out: its paste is awaited from then on.
        QUOR_TRY_VERIFY(keys.count("v") > 0);
        quorWaitFor([&] { return sinceClick.elapsed() >= 1500; });
        const qsizetype wordsAtQuit = session.wordCount();
        const std::optional<qint64> took = session.quit(SIGTERM, resumeInTime);
        quorWaitFor([&] { return sinceClick.elapsed() >= 2800; });
        editor.resume();
        QVERIFY2(took.has_value(), "the program did not end, or not cleanly");
        // What the editor fetches once it runs goes in before the keys of the save: its title tells,
        // within 3 s of the desktop's and its own time.
        const QuorDesktopClock sinceResumed({editor.pid()});
        quorWaitFor([&] { return editor.showsModified() || sinceResumed.elapsedMs() >= 3000; });
        const std::optional<QStringList> lines = editor.savedLines(session.input());
        const QString result = quor_document::transformed + replace->selected.sliced(quor_document::line.size());
        const auto clipboardText = [&session] { return session.clipboard().value(QStringLiteral("text")).toString(); };
        const bool resultKept = quorWaitFor([&] { return clipboardText() == result; });

        QStringList wrong;
        // The rest of the wait for the editor's fetch, and 1.5 s.
        if (*took > 2500) {
            wrong.append(QStringLiteral("gone %1 ms after the quit").arg(*took));
        }
        if (const QString difference = differenceFromReplacedOrUnchanged(lines); !difference.isEmpty()) {
            wrong.append(QStringLiteral("the document: ") + difference);
        }
        for (const QString& words : untrueOfAQuitAfterThePasteKeys(session.wordsSince(replace->wordsFrom),
                                                                   wordsAtQuit - replace->wordsFrom)) {
            wrong.append(QStringLiteral("told: ") + words);
        }
        if (!resultKept) {
            wrong.append(QStringLiteral("the clipboard holds \"%1\"").arg(clipboardText()));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n   "))));
    }

    // Beside a program named like a clipboard manager that never reads the clipboard, the program
    // quits 0.5 s after the click, once the result is in: it does not wait for that program past
    // its bound, and the document keeps the result.
    void aQuitBesideAProgramNamedLikeAManagerThatNeverReads()
    {
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("diodon"));
        QVERIFY(QFile::copy(QStringLiteral(QUOR_TEST_READER_PATH), program));
        // At the bottom right, where no window of the rows is; up before the editor, which takes the
        // focus from it.
        TestEditor named({QStringLiteral("--class"), QStringLiteral("QuorNamedLikeAManager"),
                          QStringLiteral("--no-primary"), QStringLiteral("--text"), QStringLiteral("never reads"),
                          QStringLiteral("--at"), QStringLiteral("980,980")},
                         program);
        QVERIFY(named.waitUntilReady());
        QuorZubReplaceSession session;
        QVERIFY2(session.start(), qPrintable(session.failure()));
        const auto report = qScopeGuard([&session] {
            if (QTest::currentTestFailed()) {
                session.reportFailure(false);
            }
        });
        QuorRealEditor editor(Kind::Mousepad, quor_document::lines());
        QVERIFY2(editor.isReady(), qPrintable(editor.failure()));
        QVERIFY(session.userCopies());
        QElapsedTimer sinceClick;
        const auto replace = session.replaceSelectionAt(editor.textPoint(), [&] { sinceClick.start(); });
        QVERIFY2(replace.has_value(), qPrintable(session.failure()));
        QUOR_TRY_VERIFY(editor.showsModified());
        quorWaitFor([&] { return sinceClick.elapsed() >= 500; });
        const std::optional<qint64> took = session.quit(SIGTERM);
        QVERIFY2(took.has_value(), "the program did not end, or not cleanly");
        const std::optional<QStringList> lines = editor.savedLines(session.input());
        const QJsonObject clipboard = session.clipboard();
        const bool owned = clipboardHasAnOwner();
        const QByteArray held = owned ? QJsonDocument(clipboard).toJson(QJsonDocument::Compact) : "no owner";
        qInfo("the clipboard afterwards: %s", held.constData());

        QStringList wrong;
        if (*took > 1500) {
            wrong.append(QStringLiteral("gone %1 ms after the quit").arg(*took));
        }
        const QString difference = lines ? quor_document::differenceFromOneLineReplaced(*lines)
                                         : QStringLiteral("the editor did not save it");
        if (!difference.isEmpty()) {
            wrong.append(QStringLiteral("the document: ") + difference);
        }
        // What the user had copied was the program's to serve once the paste was seen, and nothing
        // keeps it once the program is gone: the user's copy or nothing, never the result.
        if (owned && clipboard != replace->usersClipboard) {
            wrong.append(QStringLiteral("the clipboard holds ") + QString::fromUtf8(held));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n   "))));
    }
};

QUOR_TEST_MAIN(TestReplaceQuitReal)
#include "tst_replacequitreal.moc"
