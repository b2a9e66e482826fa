#include "../StudioViewModel/FakeStudioEnvironment.h"
#include "../../../QuorKit/Tests/Windowing/OtherClientSupport.h"

#include "QuorPlatform/Workspace/QuorX11Workspace.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubApp/App/ZubMenuBarExtra.h"
#include "QuorZubApp/ViewModels/ZubStudioViewModel.h"
#include "QuorZubCore/Services/ZubConfigStore.h"

#include "Support/QuorTestProcesses.h"
#include "Support/QuorTestSupport.h"
#include "Support/QuorX11Input.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <X11/Xlib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {
using namespace std::chrono_literals;
namespace x11 = quor::platform::X11Workspace;

unsigned long activeWindowOfTheDisplay()
{
    quor::platform::X11Connection* x = quor::platform::X11Connection::forCurrentThread();
    return x->windowProperty(x->root(), "_NET_ACTIVE_WINDOW").value_or(0);
}

void perform(const PointerGesture& gesture)
{
    quorPerform(quor::platform::X11Connection::forCurrentThread()->display(), gesture);
}

// On the other application's maximized window, clear of the tray and the tray window.
const QPoint kElsewhere(1000, 800);

// Whether the tray holds the icon: its window is no longer one of the root's own.
bool iconEmbedded()
{
    const QList<QWidget*> widgets = QApplication::allWidgets();
    const auto icon = std::find_if(widgets.begin(), widgets.end(), [](const QWidget* widget) {
        return widget->objectName() == QStringLiteral("QSystemTrayIconSys");
    });
    if (icon == widgets.end()) {
        return false;
    }
    Display* display = quor::platform::X11Connection::forCurrentThread()->display();
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, (*icon)->winId(), &root, &parent, &children, &count) == 0) {
        return false;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return parent != root;
}
} // namespace

// The tray window opened by a click on its icon in a real tray, while another application has
// the keyboard. The click that opened it may hand the focus back to the window it came from as
// the button goes up: it takes the focus back, but not from any other window. Any click after it
// goes where it went, however soon, and the tray window closes.
class TestZubTrayWindowFocus : public QObject {
    Q_OBJECT

private:
    QProcess m_tray;
    std::unique_ptr<OtherClient> m_other;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ZubStudioViewModel> m_vm;
    std::unique_ptr<ZubMenuBarExtra> m_extra;

    bool m_held = false;

    QWidget* popup() const { return m_extra->popup(); }
    bool popupShown() const { return popup() != nullptr && popup()->isVisible(); }
    bool popupActive() const { return popupShown() && QApplication::activeWindow() == popup(); }

    // The other application has the keyboard; then the tray icon's button goes down, opening the
    // tray window, and stays down until release().
    bool pressTheIcon()
    {
        _XDisplay* display = quor::platform::X11Connection::forCurrentThread()->display();
        // The window manager holds the pointer until it has seen a click's release: a press before
        // that would be its, not the icon's.
        if (!quorRetryUntil([] { perform(PointerGesture().click(kElsewhere)); },
                            [this] { return activeWindowOfTheDisplay() == m_other->normal; })
            || !quorWaitFor([display] { return !quorPointerGrabbedElsewhere(display); })) {
            return false;
        }
        perform(PointerGesture().move(m_extra->trayIcon()->geometry().center()).press());
        m_held = true;
        return quorWaitFor([this] { return popupActive(); });
    }

    void release()
    {
        if (std::exchange(m_held, false)) {
            perform(PointerGesture().release());
        }
    }

private slots:
    void initTestCase()
    {
        quorEndWithThisProcess(m_tray);
        m_tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                                QStringLiteral("right"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
        QVERIFY2(m_tray.waitForStarted(5000), "trayer is part of the test packages");
        m_other = std::make_unique<OtherClient>();
        QVERIFY(m_other->waitUntilReady());
        m_dir = std::make_unique<QTemporaryDir>();
        ZubConfigStore(m_dir->path()).saveConfig(ZubConfig::defaultConfig());
        m_vm = std::make_unique<ZubStudioViewModel>(std::make_unique<FakeStudioEnvironment>(), m_dir->path());
        m_extra = std::make_unique<ZubMenuBarExtra>(m_vm.get(), [] {}, Qt::red);
        QUOR_TRY_VERIFY(iconEmbedded());
        // Where the tray puts it once the window manager has placed the tray.
        const std::optional<QRect> icon = quorWaitForSteady<QRect>([this]() -> std::optional<QRect> {
            const QRect geometry = m_extra->trayIcon()->geometry();
            return geometry.isValid() ? std::optional(geometry) : std::nullopt;
        });
        QVERIFY(icon.has_value());
    }

    void cleanupTestCase()
    {
        m_extra.reset();
        m_vm.reset();
        m_other.reset();
        m_tray.terminate();
        m_tray.waitForFinished(3000);
    }

    void cleanup()
    {
        if (m_extra) {
            m_extra->closePopup();
        }
        release();
        // A click on the icon right after the window closed is taken for the click that closed it.
        quorSpin(300ms);
    }

    void theOpeningClickMayHandTheFocusBack_data()
    {
        QTest::addColumn<bool>("toWhereItCameFrom");
        QTest::addColumn<bool>("stays");
        QTest::newRow("back to the window it came from: taken back") << true << true;
        QTest::newRow("to another window: that window keeps it") << false << false;
    }

    // Without a click since it opened, only the window it came from getting the focus is the
    // opening click's doing.
    void theOpeningClickMayHandTheFocusBack()
    {
        QFETCH(bool, toWhereItCameFrom);
        QFETCH(bool, stays);
        QVERIFY(pressTheIcon());
        bool lost = false;
        const QMetaObject::Connection watch = connect(qApp, &QGuiApplication::focusWindowChanged, this, [&](QWindow* window) {
            lost = lost || window != popup()->windowHandle();
        });
        const unsigned long taker = toWhereItCameFrom ? m_other->normal : m_other->utility;
        QVERIFY(x11::activate(x11::application(taker)));
        release();
        QUOR_TRY_VERIFY(lost);
        disconnect(watch);
        if (stays) {
            QUOR_TRY_VERIFY(popupActive());
            QVERIFY(!quorWaitFor([this] { return !popupActive(); }, 1500ms));
        } else {
            QUOR_TRY_VERIFY(!popupShown());
            QUOR_TRY_COMPARE(activeWindowOfTheDisplay(), taker);
        }
    }

    void aLaterClickGoesWhereItWent_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("100 ms after it opened") << 100;
        QTest::newRow("300 ms after it opened") << 300;
        QTest::newRow("500 ms after it opened") << 500;
    }

    // Back on the window it came from, which a lost focus without a click may return to.
    void aLaterClickGoesWhereItWent()
    {
        QFETCH(int, afterMs);
        QVERIFY(pressTheIcon());
        release();
        QTimer::singleShot(afterMs, this, [] { perform(PointerGesture().click(kElsewhere)); });
        QUOR_TRY_VERIFY(!popupShown());
        QUOR_TRY_COMPARE(activeWindowOfTheDisplay(), m_other->normal);
        QVERIFY(!quorWaitFor([this] { return activeWindowOfTheDisplay() != m_other->normal; }, 1000ms));
    }
};

QUOR_TEST_MAIN(TestZubTrayWindowFocus)
#include "tst_zubtraywindowfocus.moc"
