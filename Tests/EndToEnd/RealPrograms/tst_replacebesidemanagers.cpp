#include "QuorRealEditor.h"
#include "QuorZubReplaceRows.h"

#include "Support/QuorRealClipboardManager.h"
#include "Support/QuorTestSupport.h"

#include <QtTest>

namespace {
using Manager = QuorRealClipboardManager::Kind;
} // namespace

// Replace in mousepad beside each clipboard manager Linux users run: each reads every copy, the
// result's and the user's own, and some take copies over. The result lands exactly over the line,
// and the user's clipboard is back afterwards.
class TestReplaceBesideManagers : public QuorZubReplaceRows {
    Q_OBJECT

private slots:
    void theResultReplacesTheLine_data()
    {
        QTest::addColumn<Manager>("kind");
        QTest::newRow("xclipboard") << Manager::XClipboard;
        for (const Manager kind : QuorRealClipboardManager::kinds()) {
            QTest::newRow(qPrintable(QuorRealClipboardManager::name(kind))) << kind;
        }
    }

    void theResultReplacesTheLine()
    {
        QFETCH(Manager, kind);
        if (!QuorRealClipboardManager::isInstalled(kind)) {
            QSKIP("not installed (scripts/deps.sh)");
        }
        QuorRealClipboardManager manager(kind);
        QVERIFY2(manager.isReady(), qPrintable(manager.failure()));
        QuorRealEditor editor(QuorRealEditor::Kind::Mousepad, quor_document::lines());
        QVERIFY2(editor.isReady(), qPrintable(editor.failure()));
        QVERIFY(m_session.userCopies());
        if (kind == Manager::XClipboard) {
            // What the user copied is xclipboard's once it has claimed it.
            QUOR_TRY_VERIFY(manager.ownsClipboard());
        }
        const auto replace = m_session.replaceSelectionAt(editor.textPoint());
        QVERIFY2(replace.has_value(), qPrintable(m_session.failure()));
        QCOMPARE(replace->selected.trimmed(), quor_document::line);
        if (kind == Manager::XClipboard) {
            // It claims the result the moment it reads it, so the editor pastes from it, unseen.
            m_session.verifyReplaced(editor, *replace,
                                     QStringLiteral("Another program took the clipboard over during the paste, so it is "
                                                    "not known whether the result was pasted there."));
        } else {
            m_session.verifyReplaced(editor, *replace);
        }
    }
};

QUOR_TEST_MAIN(TestReplaceBesideManagers)
#include "tst_replacebesidemanagers.moc"
