#include "QuorRealEditor.h"
#include "QuorZubReplaceRows.h"

#include "EndToEnd/AppShell/QuorZubBarDriver.h"
#include "Support/QuorTestSupport.h"

#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
using Kind = QuorRealEditor::Kind;
using std::chrono::milliseconds;

bool primaryHasAnOwner()
{
    quor::platform::X11Connection* connection = quor::platform::X11Connection::forCurrentThread();
    return connection != nullptr && XGetSelectionOwner(connection->display(), XA_PRIMARY) != None;
}

const QString kMayNotBePasted = QStringLiteral("may not have been pasted");

// Words told only after the first ones, of a Replace whose paste was taken for done and turned out
// not to be known: they belong to the Replace before. Only that: a program whose Ctrl+V pastes
// nothing pasted nothing of the user's either.
bool isALaterCorrection(const QString& words)
{
    return words.contains(kMayNotBePasted);
}
} // namespace

// Replace decided from facts, beside what a user's desktop does meanwhile: a program that a busy
// machine holds still answers late, not "no"; a selection the user let go of is not pasted over;
// a program that reads every copy by itself proves no paste by reading the result.
class TestReplaceFacts : public QuorZubReplaceRows {
    Q_OBJECT

private slots:
    // The editor is stopped from just before the click for 1.5 s: its selection and its paste
    // come late, and are still its own.
    void aProgramHeldStillPastesOnceItRuns_data()
    {
        QTest::addColumn<Kind>("kind");
        for (const Kind kind : {Kind::Mousepad, Kind::FeatherPad}) {
            QTest::newRow(qPrintable(QuorRealEditor::name(kind))) << kind;
        }
    }

    void aProgramHeldStillPastesOnceItRuns()
    {
        QFETCH(Kind, kind);
        QuorRealEditor editor(kind, quor_document::lines());
        QVERIFY2(editor.isReady(), qPrintable(editor.failure()));
        QVERIFY(m_session.userCopies());
        QElapsedTimer paused;
        const auto replace = m_session.replaceSelectionAt(editor.textPoint(), [&] {
            editor.pause();
            paused.start();
        });
        QVERIFY2(replace.has_value(), qPrintable(m_session.failure()));
        quorWaitFor([&] { return paused.elapsed() >= 1500; });
        editor.resume();
        m_session.verifyReplaced(editor, *replace);
    }

    // The editor is held from its three clicks until 0.4 s after them: the selection it publishes
    // then is still the one the user made, and gets the bar; no copy keys replace the user's
    // clipboard meanwhile.
    void aSelectionPublishedLateGetsTheBar()
    {
        QuorRealEditor editor(Kind::Mousepad, quor_document::lines());
        QVERIFY2(editor.isReady(), qPrintable(editor.failure()));
        QVERIFY(m_session.userCopies());
        const QJsonObject usersClipboard = m_session.clipboard();
        QVERIFY(m_session.dismissBar());
        editor.pause();
        m_session.input().perform(QuorZubReplaceSession::lineSelection(editor.textPoint()));
        QElapsedTimer held;
        held.start();
        quorWaitFor([&] { return held.elapsed() >= 400; });
        editor.resume();
        QVERIFY2(m_session.waitForBar(), qPrintable(QStringLiteral("no bar; PRIMARY holds \"%1\"")
                                                        .arg(QGuiApplication::clipboard()->text(QClipboard::Selection))));
        QCOMPARE(m_session.clipboard(), usersClipboard);
    }

    // End moves the caret off the selection, and GTK lets PRIMARY go: nothing is pasted at the
    // caret, and the document and the user's clipboard stay as they were.
    void aSelectionLetGoOfIsNotPastedOver()
    {
        QuorRealEditor editor(Kind::Mousepad, quor_document::lines());
        QVERIFY2(editor.isReady(), qPrintable(editor.failure()));
        QVERIFY(m_session.userCopies());
        bool letGo = false;
        const auto replace = m_session.replaceSelectionAt(editor.textPoint(), [&] {
            m_session.input().key("End");
            letGo = quorWaitFor([] { return !primaryHasAnOwner(); });
        });
        QVERIFY2(replace.has_value(), qPrintable(m_session.failure()));
        QVERIFY2(letGo, "mousepad kept PRIMARY after End");
        QVERIFY2(m_session.waitForLastWords(replace->wordsFrom,
                                            QStringLiteral("the text you had selected there is no longer selected")),
                 qPrintable(m_session.wordsSince(replace->wordsFrom).join(u'|')));
        QCOMPARE(m_session.clipboard(), replace->usersClipboard);
        const std::optional<QStringList> lines = editor.savedLines(m_session.input());
        QVERIFY2(lines.has_value(), "the editor did not save its document");
        QCOMPARE(*lines, quor_document::lines());
        QCOMPARE(m_session.clipboard(), replace->usersClipboard);
    }

    // The user's clipboard is held by a program that answers each request 0.6 s late, and End
    // moves FeatherPad's caret off the line 0.2 s after the click, while that clipboard is read.
    // FeatherPad keeps handing out the line as its selection, so only the key tells: nothing is
    // pasted at the caret, and the user's clipboard is as it was.
    void aKeyAfterTheClickStopsThePaste()
    {
        QuorRealEditor editor(Kind::FeatherPad, quor_document::lines());
        QVERIFY2(editor.isReady(), qPrintable(editor.failure()));
        QVERIFY(m_session.userCopiesSlowlyServed(600));
        QElapsedTimer sinceClick;
        const auto replace = m_session.replaceSelectionAt(editor.textPoint(), [&] {
            m_session.forgetUsersClipboardRequests();
            sinceClick.start();
        });
        QVERIFY2(replace.has_value(), qPrintable(m_session.failure()));
        QVERIFY2(m_session.waitForUsersClipboardRequest(), "the user's clipboard was not read");
        quorWaitFor([&] { return sinceClick.elapsed() >= 200; });
        m_session.input().key("End");
        // Every fact is read before any is judged; the document last, since its keys end the Replace.
        QUOR_TRY_VERIFY(m_session.wordCount() > replace->wordsFrom);
        const bool toldTheKey = m_session.waitForLastWords(
            replace->wordsFrom, QStringLiteral("a key was pressed there just before the paste"));
        const bool clipboardBack = quorWaitFor([&] { return m_session.clipboard() == replace->usersClipboard; });
        const std::optional<QStringList> lines = editor.savedLines(m_session.input());
        QStringList wrong;
        if (!toldTheKey) {
            wrong.append(QStringLiteral("told: ")
                         + m_session.wordsSince(replace->wordsFrom).join(QStringLiteral(" | ")));
        }
        if (!clipboardBack) {
            wrong.append(QStringLiteral("the clipboard holds \"%1\"")
                             .arg(m_session.clipboard().value(QStringLiteral("text")).toString()));
        }
        if (lines != quor_document::lines()) {
            wrong.append(lines ? QStringLiteral("the document: ") + quor_document::differenceFromOneLineReplaced(*lines)
                               : QStringLiteral("the editor did not save its document"));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n   "))));
    }

    // A program that reads every copy the moment it is made and whose Ctrl+V pastes nothing, met
    // for the first time; a second Replace into it 2 s after the first's click. Its read of the
    // result proves no paste: each Replace's last words say it may not have been pasted, the
    // second's too, once any words awaiting its paste are corrected.
    void aProgramReadingEveryCopyIsNotToldPasted()
    {
        TestEditor editor({QStringLiteral("--class"), QStringLiteral("QuorEveryCopyReader"), QStringLiteral("--text"),
                           quor_document::line, QStringLiteral("--at"), QStringLiteral("40,120")});
        QVERIFY(quorzub_bar::readyInFront(editor, m_session.windows(), m_session.input()));
        editor.command("on-claim fetch 0");
        editor.command("ignore-paste 1");
        QVERIFY(m_session.userCopies());
        const int length = static_cast<int>(quor_document::line.size());

        QVERIFY(m_session.dismissBar());
        QVERIFY(m_session.selectBetween(editor.boundary(0), editor.boundary(length)));
        auto record = m_session.transform(quor_document::line);
        QVERIFY(record.has_value());
        const QPoint first = m_session.replaceButton(*record);
        const QJsonObject usersClipboard = m_session.clipboard();
        const qsizetype from = m_session.wordCount();
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        m_session.input().click(first);
        QUOR_TRY_VERIFY(m_session.wordCount() > from);

        QVERIFY(m_session.selectBetween(editor.boundary(0), editor.boundary(length)));
        record = m_session.transform(quor_document::line);
        QVERIFY(record.has_value());
        const QPoint second = m_session.replaceButton(*record);
        quorWaitFor([&] { return sinceFirst.elapsed() >= 2000; });
        qInfo("the second Replace %lld ms after the first", static_cast<long long>(sinceFirst.elapsed()));
        const qsizetype fromSecond = m_session.wordCount();
        const qint64 claimsBeforeSecond = m_session.clipboardClaims();
        m_session.input().click(second);
        // The second's own words, after any correction of the first's.
        QUOR_TRY_VERIFY(m_session.wordCount() > fromSecond
                        && (m_session.wordCount() > fromSecond + 1
                            || !isALaterCorrection(m_session.wordsSince(fromSecond).first())));

        const qsizetype secondsFrom =
            isALaterCorrection(m_session.wordsSince(fromSecond).first()) ? fromSecond + 1 : fromSecond;
        // Words awaiting its paste may come first, corrected within seconds.
        const bool secondSettled = m_session.waitForLastWords(secondsFrom, kMayNotBePasted);
        const QStringList told = m_session.wordsSince(from);
        const QStringList toldFirst = told.mid(0, fromSecond - from);
        const QString correction = m_session.wordsSince(fromSecond).first();
        const QString firstsLast = isALaterCorrection(correction) ? correction : toldFirst.last();
        // Not "could not be pasted" either: such a program may paste from the copy it read unasked.
        const bool saysMayNotBePasted = firstsLast.contains(kMayNotBePasted);
        const QString text = editor.command("text").value(QStringLiteral("value")).toString();
        // Read once the second result's claim was followed by another.
        const bool claimedAgain = quorWaitFor([&] { return m_session.clipboardClaims() >= claimsBeforeSecond + 2; });
        const bool clipboardBack = claimedAgain ? quorWaitFor([&] { return m_session.clipboard() == usersClipboard; })
                                                : m_session.clipboard() == usersClipboard;
        QStringList wrong;
        if (!saysMayNotBePasted) {
            wrong.append(QStringLiteral("the first Replace's last words: ") + firstsLast);
        }
        const QStringList toldSecond = m_session.wordsSince(secondsFrom);
        if (!secondSettled || toldSecond.contains(QStringLiteral("Replaced selection in-place."))) {
            wrong.append(QStringLiteral("the second Replace's words: ") + toldSecond.join(QStringLiteral(" | ")));
        }
        if (text != quor_document::line) {
            wrong.append(QStringLiteral("the editor holds \"%1\"").arg(text));
        }
        if (!clipboardBack) {
            wrong.append(QStringLiteral("the clipboard holds \"%1\"")
                             .arg(m_session.clipboard().value(QStringLiteral("text")).toString()));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n   ")) + QStringLiteral("\n   told: ")
                                             + told.join(QStringLiteral(" | "))));
    }
};

QUOR_TEST_MAIN(TestReplaceFacts)
#include "tst_replacefacts.moc"
