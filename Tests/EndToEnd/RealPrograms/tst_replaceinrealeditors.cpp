#include "QuorRealEditor.h"
#include "QuorZubReplaceRows.h"

#include "Support/QuorTestSupport.h"

#include <QtTest>

namespace {
using Kind = QuorRealEditor::Kind;
} // namespace

// Replace in the editors and the terminal Linux users run, as a user makes it: a line selected
// with three clicks, the action, Replace. What each row reads afterwards: the document as the
// editor holds it, what the program told the user, and what the clipboard holds.
class TestReplaceInRealEditors : public QuorZubReplaceRows {
    Q_OBJECT

private slots:
    // GTK 3, GTK 4 and Qt editors fetch the paste: the result lands exactly over the line.
    void theResultReplacesTheLine_data()
    {
        QTest::addColumn<Kind>("kind");
        for (const Kind kind : {Kind::Mousepad, Kind::GnomeTextEditor, Kind::FeatherPad}) {
            QTest::newRow(qPrintable(QuorRealEditor::name(kind))) << kind;
        }
    }

    void theResultReplacesTheLine()
    {
        QFETCH(Kind, kind);
        QuorRealEditor editor(kind, quor_document::lines());
        QVERIFY2(editor.isReady(), qPrintable(editor.failure()));
        QVERIFY(m_session.userCopies());
        const auto replace = m_session.replaceSelectionAt(editor.textPoint());
        QVERIFY2(replace.has_value(), qPrintable(m_session.failure()));
        QCOMPARE(replace->selected.trimmed(), quor_document::line);
        m_session.verifyReplaced(editor, *replace);
    }

    // xedit's Ctrl+V scrolls a page and fetches nothing: the document stays as it was, and the
    // result stays on the clipboard, as the words say.
    void aPasteNobodyFetchesLeavesTheResultOnTheClipboard()
    {
        QuorRealEditor editor(Kind::XEdit, quor_document::lines());
        QVERIFY2(editor.isReady(), qPrintable(editor.failure()));
        QVERIFY(m_session.userCopies());
        const auto replace = m_session.replaceSelectionAt(editor.textPoint());
        QVERIFY2(replace.has_value(), qPrintable(m_session.failure()));
        const QString result = replace->record.value(QStringLiteral("outputText")).toString();
        QVERIFY(!result.isEmpty());
        QVERIFY2(m_session.waitForLastWords(replace->wordsFrom,
                                            QStringLiteral("could not be pasted there; it is on the clipboard")),
                 qPrintable(m_session.wordsSince(replace->wordsFrom).join(u'|')));
        QCOMPARE(m_session.clipboard().value(QStringLiteral("text")).toString(), result);
        QCOMPARE(editor.fileLines(), quor_document::lines());
    }

    // xterm takes no paste keys the program knows of: none go to it, so nothing reaches the
    // program inside, and the result waits on the clipboard.
    void aTerminalIsSentNoKeys()
    {
        QuorRealEditor terminal(Kind::XTerm, quor_document::lines());
        QVERIFY2(terminal.isReady(), qPrintable(terminal.failure()));
        QVERIFY(m_session.userCopies());
        const auto replace = m_session.replaceSelectionAt(terminal.textPoint());
        QVERIFY2(replace.has_value(), qPrintable(m_session.failure()));
        QCOMPARE(replace->selected.trimmed(), quor_document::line);
        QVERIFY2(m_session.waitForLastWords(replace->wordsFrom, QStringLiteral("Paste keys are not sent to terminals")),
                 qPrintable(m_session.wordsSince(replace->wordsFrom).join(u'|')));
        // With the line break the selection had, as a paste over it would have put it.
        QCOMPARE(m_session.clipboard().value(QStringLiteral("text")).toString(),
                 quor_document::transformed + replace->selected.sliced(quor_document::line.size()));
        // A key of the test's own reaches the program after anything sent before it.
        m_session.input().key("x");
        QUOR_TRY_VERIFY(terminal.received().endsWith('x'));
        QCOMPARE(terminal.received(), QByteArray("x"));
    }
};

QUOR_TEST_MAIN(TestReplaceInRealEditors)
#include "tst_replaceinrealeditors.moc"
