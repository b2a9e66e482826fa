#include "FakeDismissSource.h"
#include "FloatingBarFixtures.h"

#include "QuorZubApp/Views/ZubFloatingBarController.h"
#include "QuorZubApp/Views/ZubFloatingBarState.h"
#include "QuorZubApp/Views/ZubFloatingPanel.h"

#include "QuorKit/Design/QuorAnimation.h"

#include "Support/QuorDesktopClock.h"
#include "Support/QuorTestSupport.h"
#include "Support/QuorX11Input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <algorithm>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Expose
#undef KeyPress

namespace {

// What the X server itself says, through a connection of our own.
class XProbe {
public:
    XProbe() : m_display(XOpenDisplay(nullptr)) {}
    ~XProbe()
    {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    Window inputFocus() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus;
    }

    Window activeWindow() const
    {
        const Atom property = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        Window active = 0;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), property, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &remaining, &data) == Success
            && data != nullptr) {
            if (count == 1) {
                active = *reinterpret_cast<Window*>(data);
            }
            XFree(data);
        }
        return active;
    }

    bool isViewable(WId window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, static_cast<Window>(window), &attributes) != 0
               && attributes.map_state == IsViewable;
    }

    QRect rootGeometry(WId window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, static_cast<Window>(window), &attributes);
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, static_cast<Window>(window), DefaultRootWindow(m_display), 0, 0, &x, &y,
                              &child);
        return {x, y, attributes.width, attributes.height};
    }

private:
    Display* m_display;
};

void xdotool(const QStringList& arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// Notes when the panel's window is first exposed (mapped and drawable) after a show, on a clock
// that leaves out the time this process, the X server and the window manager waited for a CPU.
class ExposeWatch : public QObject {
public:
    std::function<QWidget*()> panel;
    std::optional<QuorDesktopClock> clock;
    qint64 exposedAtMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && exposedAtMs < 0) {
            QWidget* widget = panel();
            auto* window = qobject_cast<QWindow*>(watched);
            if (widget != nullptr && window != nullptr && window == widget->windowHandle() && window->isExposed()) {
                exposedAtMs = clock->elapsedMs();
            }
        }
        return false;
    }
};

// Notes that the widget it watches was drawn.
struct PaintWatch : QObject {
    bool seen = false;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        seen = seen || event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class TestZubFloatingBarPanel : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZubFloatingBarController> m_bar;
    FakeDismissSource* m_source = nullptr;
    std::unique_ptr<QWidget> m_sourceApp;
    QLineEdit* m_field = nullptr;
    XProbe m_x;
    const QPoint m_point{900, 600};

    void showBar(double hideDelay = 0, std::optional<QPoint> near = std::nullopt)
    {
        m_bar->show(QStringLiteral("The quick brown fox jumps over the lazy dog."), QStringLiteral("en"),
                    fixtures::actions(6), QuorLanguage::en, ZubTargetLanguage::turkish, near.value_or(m_point), true,
                    hideDelay);
    }

    bool mapped() const { return m_bar->panel() != nullptr && m_x.isViewable(m_bar->panel()->winId()); }

    void showAndWaitMapped(double hideDelay = 0, std::optional<QPoint> near = std::nullopt)
    {
        showBar(hideDelay, near);
        QUOR_TRY_VERIFY(mapped() && m_bar->state()->isPresented());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_x.isOpen());
        // The application the text is selected in: it must stay active and focused throughout.
        m_sourceApp = std::make_unique<QWidget>();
        m_sourceApp->setWindowTitle(QStringLiteral("Source application"));
        auto* layout = new QVBoxLayout(m_sourceApp.get());
        m_field = new QLineEdit(QStringLiteral("selected text lives here"));
        layout->addWidget(m_field);
        m_sourceApp->setGeometry(200, 200, 500, 120);
        m_sourceApp->show();
        m_sourceApp->activateWindow();
        QUOR_TRY_VERIFY(QApplication::activeWindow() == m_sourceApp.get() && m_field->hasFocus());
    }

    void init()
    {
        m_bar = std::make_unique<ZubFloatingBarController>();
        m_source = new FakeDismissSource(m_bar.get());
        m_bar->setDismissEventSource(m_source);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")});
    }

    void cleanup()
    {
        m_bar.reset();
        QUOR_TRY_VERIFY(QApplication::activeWindow() == m_sourceApp.get());
    }

    void cleanupTestCase() { m_sourceApp.reset(); }

    void mapsNextToThePointWithoutTakingFocusQuickly()
    {
        const Window focusBefore = m_x.inputFocus();
        const Window activeBefore = m_x.activeWindow();
        ExposeWatch watch;
        watch.panel = [this] { return m_bar->panel(); };
        qApp->installEventFilter(&watch);
        QList<qint64> samples;
        for (int round = 0; round < 9; ++round) {
            watch.exposedAtMs = -1;
            watch.clock.emplace();
            showBar();
            QUOR_TRY_VERIFY(watch.exposedAtMs >= 0);
            samples << watch.exposedAtMs;
            QUOR_TRY_VERIFY(mapped());

            // Next to the point: centred on it, the bottom edge 20 above it, where X put it.
            const QRect frame = m_x.rootGeometry(m_bar->panel()->winId());
            QCOMPARE(frame.size(), QSize(608, 50));
            QCOMPARE(frame.bottom() + 1, m_point.y() - 20);
            QCOMPARE(frame.left(), m_point.x() - 304);
            // The source application keeps the keyboard and stays active.
            QCOMPARE(m_x.inputFocus(), focusBefore);
            QCOMPARE(m_x.activeWindow(), activeBefore);
            QVERIFY(m_field->hasFocus());
            QCOMPARE(QApplication::activeWindow(), m_sourceApp.get());

            m_bar->hide(false);
            QUOR_TRY_VERIFY(!mapped());
        }
        qApp->removeEventFilter(&watch);
        QList<qint64> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        const qint64 median = sorted[sorted.size() / 2];
        qInfo("show to mapped: median %lld ms, first %lld ms, all %s", static_cast<long long>(median),
              static_cast<long long>(samples.first()),
              qPrintable(QStringList([&] {
                             QStringList parts;
                             for (qint64 sample : samples) {
                                 parts << QString::number(sample);
                             }
                             return parts;
                         }())
                             .join(QStringLiteral(" "))));
        QVERIFY2(median < 50, qPrintable(QStringLiteral("median %1 ms").arg(median)));
    }

    void withoutCompositorTheWindowIsShapedToTheBar()
    {
        showAndWaitMapped();
        auto* panel = static_cast<ZubFloatingPanel*>(m_bar->panel());
        if (!panel->usesShapeMask()) {
            QSKIP("a compositing manager runs: corners are transparent instead");
        }
        QUOR_TRY_VERIFY(!panel->mask().isEmpty());
        QVERIFY(!panel->mask().contains(QPoint(1, 1)));             // outside the capsule's corner
        QVERIFY(panel->mask().contains(QPoint(panel->width() / 2, 25))); // inside the pill row
    }

    void growsForAResultKeepingItsTopEdge()
    {
        showAndWaitMapped();
        const QRect collapsed = m_x.rootGeometry(m_bar->panel()->winId());
        m_bar->beginExecution(m_bar->state()->actions()[0]);
        QUOR_TRY_COMPARE(m_x.rootGeometry(m_bar->panel()->winId()).height(), 140);
        m_bar->presentResult(fixtures::translation());
        QUOR_TRY_COMPARE(m_x.rootGeometry(m_bar->panel()->winId()).size(), QSize(608, 294));
        QCOMPARE(m_x.rootGeometry(m_bar->panel()->winId()).top(), collapsed.top());
        QCOMPARE(QApplication::activeWindow(), m_sourceApp.get());
        // What the screen really shows around the bar (no compositor: the shape cuts the corners).
        quorSpin(std::chrono::milliseconds(200));
        const QRect around = m_bar->panel()->geometry().adjusted(-24, -24, 24, 24);
        const QString folder = qEnvironmentVariable("QUOR_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QGuiApplication::primaryScreen()
            ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
            .save(folder + QStringLiteral("/floatingbar-x11-screen.png"));
    }

    void hidesOnAnOutsideClickButNotNearItsEdge()
    {
        showAndWaitMapped();
        const QRect frame = m_bar->panel()->geometry();
        emit m_source->mouseDown(QPoint(frame.right() + 5, frame.center().y()));
        quorSpin(std::chrono::milliseconds(300));
        QVERIFY(mapped());
        emit m_source->mouseDown(QPoint(100, 1000));
        QUOR_TRY_VERIFY(!mapped());
    }

    void hidesOnEscape()
    {
        // Typed into another application: through the global monitor.
        showAndWaitMapped();
        emit m_source->escapePressed();
        QUOR_TRY_VERIFY(!mapped());

        // Typed into one of our own windows: consumed, the field never sees it.
        showAndWaitMapped();
        bool fieldSawEscape = false;
        struct Spy : QObject {
            bool* seen;
            explicit Spy(bool* s) : seen(s) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                    *seen = true;
                }
                return false;
            }
        } spy(&fieldSawEscape);
        m_field->installEventFilter(&spy);
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QUOR_TRY_VERIFY(!mapped());
        QVERIFY(!fieldSawEscape);
        m_field->removeEventFilter(&spy);
    }

    void hidesAfterTheIdleDelayButNotUnderThePointer()
    {
        showAndWaitMapped(0.5); // acts as 1.5 s
        QElapsedTimer clock;
        clock.start();
        const QuorHeldClock held;
        QUOR_TRY_VERIFY(!mapped());
        QVERIFY(clock.elapsed() >= 1300);
        // Not long after, in the time this thread ran, however long a busy machine kept it waiting.
        QVERIFY2(held.elapsedMs() < 4000, qPrintable(QString::number(held.elapsedMs())));

        showAndWaitMapped(0.5);
        const QPoint centre = m_bar->panel()->geometry().center();
        xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
        QUOR_TRY_VERIFY(m_bar->state()->isHovering());
        quorSpin(std::chrono::milliseconds(2200));
        QVERIFY(mapped());
        xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")});
        QUOR_TRY_VERIFY(!m_bar->state()->isHovering());
        QUOR_TRY_VERIFY(!mapped());
    }

    // Replace acts on its first click once it shows, also while its card still slides in and the
    // bar grows to hold it: the press and the release, however far apart, land on the button.
    void replaceActsOnItsFirstClickWhileTheCardSlidesIn_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<QPoint>("near");
        const QPoint low(900, 1060); // the bar grows upwards there, its top pushed up by the screen's edge
        QTest::newRow("at once") << 0 << 0 << m_point;
        QTest::newRow("at once, held") << 0 << 90 << m_point;
        QTest::newRow("100 ms on") << 100 << 0 << m_point;
        QTest::newRow("100 ms on, held") << 100 << 90 << m_point;
        QTest::newRow("low on the screen, at once, held") << 0 << 90 << low;
        QTest::newRow("low on the screen, 100 ms on, held") << 100 << 90 << low;
    }

    void replaceActsOnItsFirstClickWhileTheCardSlidesIn()
    {
        QFETCH(int, afterMs);
        QFETCH(int, heldMs);
        QFETCH(QPoint, near);
        // The card slides in and the bar grows as they do on a desktop, not at once as in other tests.
        const bool animated = QuorAnimation::enabled();
        QuorAnimation::setEnabled(true);
        const auto restore = qScopeGuard([animated] { QuorAnimation::setEnabled(animated); });
        QStringList replaced;
        m_bar->onReplaceSelection = [&replaced](const QString& text) { replaced << text; };
        showAndWaitMapped(0, near);
        m_bar->beginExecution(m_bar->state()->actions()[0]);
        QUOR_TRY_COMPARE(m_x.rootGeometry(m_bar->panel()->winId()).height(), 140);
        const ZubExecutionResult result = fixtures::translation();
        m_bar->presentResult(result);
        auto* replace = m_bar->panel()->findChild<QAbstractButton*>(QStringLiteral("replaceButton"));
        QVERIFY(replace != nullptr);
        PaintWatch painted;
        replace->installEventFilter(&painted);
        // It shows once it has been drawn and the window, as the X server has it, holds it whole.
        QVERIFY(quorWaitFor([this, replace, &painted] {
            return painted.seen && m_x.rootGeometry(m_bar->panel()->winId())
                                       .contains(QRect(replace->mapToGlobal(QPoint(0, 0)), replace->size()));
        }));
        quorSpin(std::chrono::milliseconds(afterMs));
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display != nullptr);
        const auto closeDisplay = qScopeGuard([display] { XCloseDisplay(display); });
        // The bar runs on between the press and the release, as it does under a person's finger.
        quorPerform(display, PointerGesture().move(replace->mapToGlobal(replace->rect().center())).press());
        quorSpin(std::chrono::milliseconds(heldMs));
        quorPerform(display, PointerGesture().release());
        QUOR_TRY_COMPARE(replaced, QStringList{result.outputText});
        quorSpin(std::chrono::milliseconds(300));
        QCOMPARE(replaced.size(), 1);
    }

    void aLateHideOfAnOldShowingIsHarmless()
    {
        showAndWaitMapped();
        const quint64 token = m_bar->presentationToken();
        m_bar->hide(true);
        showBar(); // before the old hide's clean-up runs
        QVERIFY(m_bar->presentationToken() > token + 1);
        quorSpin(std::chrono::milliseconds(500));
        QVERIFY(mapped());
        QVERIFY(m_bar->state()->isPresented());
    }
};

QUOR_TEST_MAIN(TestZubFloatingBarPanel)
#include "tst_zubfloatingbarpanel.moc"
