#include "../Studio/FakeStudioModel.h"

#include "QuorZubApp/Views/Studio/ZubPlaygroundView.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "Support/QuorTestProcesses.h"
#include "Support/QuorTestSupport.h"
#include "Support/QuorX11Input.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QProcess>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtTest>


// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {
const QString fieldText = QStringLiteral("alpha bravo charlie");
const QString userClip = QStringLiteral("the user's clip");
} // namespace

// Replace in place while one of this application's own windows has the keyboard (the manual
// trigger in the Actions or Settings tab, or in the playground), for real on the X display: its
// widgets read the clipboard without asking the X server, or through it from a second connection.
// Either read is the paste, and the user's clipboard comes back.
class TestOwnWindowReplace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        auto* column = new QVBoxLayout(&m_window);
        m_field = new QLineEdit(&m_window);
        column->addWidget(m_field);
        m_playground = new ZubPlaygroundView(m_model, Qt::magenta, &m_window);
        column->addWidget(m_playground);
        m_window.resize(900, 700);
        m_window.show();
        m_window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
    }

    void ownWidgetsPasteAndTheClipboardComesBack_data()
    {
        QTest::addColumn<bool>("playground");
        QTest::newRow("a plain line edit") << false;
        QTest::newRow("the playground editor") << true;
    }

    void ownWidgetsPasteAndTheClipboardComesBack()
    {
        QFETCH(bool, playground);
        auto* editor = m_playground->findChild<QPlainTextEdit*>(QStringLiteral("editor"));
        QVERIFY(editor != nullptr);
        // The user copied in another application; that application owns the clipboard.
        QProcess owner;
        quorEndWithThisProcess(owner);
        const qint64 changes = quor::platform::Clipboard::shared().changeCount();
        owner.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(owner.waitForStarted());
        owner.write(userClip.toUtf8());
        owner.closeWriteChannel();
        QUOR_TRY_VERIFY(quor::platform::Clipboard::shared().changeCount() > changes);

        if (playground) {
            selectBravo(*editor);
        } else {
            m_field->setText(fieldText);
            m_field->setSelection(6, 5);
            m_field->setFocus();
        }
        QVERIFY(m_window.isActiveWindow());

        QCOMPARE(quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW"))), SelectionReplaceOutcome::pasted);
        const QString replaced = QStringLiteral("alpha NEW charlie");
        if (playground) {
            QUOR_TRY_COMPARE(editor->toPlainText(), replaced);
            QCOMPARE(m_model.playgroundText(), replaced);
        } else {
            QCOMPARE(m_field->text(), replaced);
        }
        QUOR_TRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), userClip);
        owner.kill();
        owner.waitForFinished();
    }

    // While the watcher follows the mouse, a press calls a replacement off when the user makes it
    // after asking for the replacement. The press of the click that asked for it may reach the
    // watcher only after the replacement began (its monitor reads the pointer on a connection and a
    // thread of its own): it calls nothing off, whether the click was instant or held.
    void theClickThatAsksForAReplacementNeverCallsItOff_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::newRow("an instant click") << 0;
        QTest::newRow("a held click") << 120;
    }

    void theClickThatAsksForAReplacementNeverCallsItOff()
    {
        QFETCH(int, heldMs);
        auto* editor = m_playground->findChild<QPlainTextEdit*>(QStringLiteral("editor"));
        QVERIFY(editor != nullptr);
        m_watcher->startMonitoring([] { return QSet<QString>(); }, {}, {});
        const auto stop = qScopeGuard([this] { m_watcher->stopMonitoring(); });
        // Like the floating bar's, the button leaves the keyboard where it is.
        QPushButton button(QStringLiteral("Replace"), &m_window);
        button.setFocusPolicy(Qt::NoFocus);
        m_window.layout()->addWidget(&button);
        QUOR_TRY_VERIFY(button.isVisible() && !button.geometry().isEmpty());
        selectBravo(*editor);
        QVERIFY(m_window.isActiveWindow());

        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display != nullptr);
        const QPoint centre = button.mapToGlobal(button.rect().center());
        quorPerform(display, PointerGesture().move(centre).press(std::chrono::milliseconds(50)).release(
                                 std::chrono::milliseconds(heldMs)));
        XCloseDisplay(display);
        // The click is over; the replacement it asks for begins before this thread has heard of it.
        QCOMPARE(quorAwait(m_watcher->replaceSelection(QStringLiteral("NEW"))), SelectionReplaceOutcome::pasted);
        QUOR_TRY_COMPARE(editor->toPlainText(), QStringLiteral("alpha NEW charlie"));
        QUOR_TRY_VERIFY(!m_watcher->isReplacing());
    }

    void cleanupTestCase() { m_watcher.reset(); }

private:
    // The playground holds the field's text with "bravo" selected, and the keyboard.
    void selectBravo(QPlainTextEdit& editor)
    {
        m_model.setPlaygroundText(fieldText);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(6);
        cursor.setPosition(11, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        editor.setFocus();
    }

    FakeStudioModel m_model;
    QWidget m_window;
    QLineEdit* m_field = nullptr;
    ZubPlaygroundView* m_playground = nullptr;
    std::unique_ptr<SelectionWatcherService> m_watcher = std::make_unique<SelectionWatcherService>();
};

QUOR_TEST_MAIN(TestOwnWindowReplace)
#include "tst_ownwindowreplace.moc"
