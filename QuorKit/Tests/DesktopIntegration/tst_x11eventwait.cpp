#include "Support/QuorTestSupport.h"

#include "QuorPlatform/X11/QuorX11EventWait.h"

#include <QElapsedTimer>
#include <QtTest>

#include <future>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using quor::platform::X11EventWait;
using Clock = X11EventWait::Clock;
using namespace std::chrono_literals;

namespace {
// A connection with a window whose property changes are the awaited events, and a second
// connection that makes them, as the other side of a selection conversation would.
class Conversation {
public:
    Conversation() : m_waiter(XOpenDisplay(nullptr)), m_other(XOpenDisplay(nullptr))
    {
        if (m_waiter == nullptr || m_other == nullptr) {
            return;
        }
        m_window = XCreateSimpleWindow(m_waiter, DefaultRootWindow(m_waiter), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(m_waiter, m_window, PropertyChangeMask);
        m_property = XInternAtom(m_waiter, "QUOR_WAIT_TEST", False);
        XSync(m_waiter, False);
    }
    ~Conversation()
    {
        for (Display* display : {m_waiter, m_other}) {
            if (display != nullptr) {
                XCloseDisplay(display);
            }
        }
    }
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    bool isOpen() const { return m_window != None; }
    Display* waiter() const { return m_waiter; }

    // The other side changes the property; the change reaches the waiter's socket.
    void change()
    {
        XChangeProperty(m_other, m_window, m_property, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
        XSync(m_other, False);
    }

    bool isTheChange(const XEvent& event) const
    {
        return event.type == PropertyNotify && event.xproperty.window == m_window && event.xproperty.atom == m_property;
    }

    // Runs the wait on a thread of its own and returns its end, or nothing when it has not ended
    // within `patience`; then a change ends it, so that no thread is left behind.
    std::optional<X11EventWait::End> wait(const X11EventWait::Bounds& bounds, const QuorCancellationToken& token,
                                          const std::function<X11EventWait::Look()>& look,
                                          std::chrono::milliseconds patience)
    {
        std::packaged_task<X11EventWait::End()> task([this, bounds, token, look] {
            XEvent event;
            return X11EventWait::until(m_waiter, event, [this](const XEvent& candidate) { return isTheChange(candidate); },
                                       bounds, token, look);
        });
        std::future<X11EventWait::End> end = task.get_future();
        std::thread worker(std::move(task));
        const bool ended = end.wait_for(patience) == std::future_status::ready;
        if (!ended) {
            change();
        }
        worker.join();
        return ended ? std::optional<X11EventWait::End>(end.get()) : std::nullopt;
    }

private:
    Display* m_waiter;
    Display* m_other;
    Window m_window = None;
    Atom m_property = None;
};
} // namespace

class X11EventWaitTest : public QObject {
    Q_OBJECT

private slots:
    // The wait on the socket never goes negative (poll would wait for ever) nor past its cap.
    void pollTimeoutsAreNeverNegative_data()
    {
        QTest::addColumn<qint64>("leftUs");
        QTest::addColumn<int>("expected");
        QTest::newRow("long past") << qint64(-5'000'000) << 0;
        QTest::newRow("just past") << qint64(-1) << 0;
        QTest::newRow("now") << qint64(0) << 0;
        QTest::newRow("under a millisecond") << qint64(300) << 1;
        QTest::newRow("whole milliseconds") << qint64(20'000) << 20;
        QTest::newRow("beyond the cap") << qint64(10'000'000) << 50;
    }

    void pollTimeoutsAreNeverNegative()
    {
        QFETCH(qint64, leftUs);
        QFETCH(int, expected);
        const Clock::time_point now = Clock::now();
        QCOMPARE(X11EventWait::pollTimeout(now, now + std::chrono::microseconds(leftUs), 50ms), expected);
    }

    // Looks at the other side that take longer than the wait had left until its next wake (a server
    // held by another client's grab): the wait still ends at its end.
    void aLookThatOutlastsTheWaitEndsIt()
    {
        Conversation conversation;
        QVERIFY(conversation.isOpen());
        const X11EventWait::Bounds bounds{Clock::now() + 1s, 10s, 20ms};
        const auto slowLook = [] {
            std::this_thread::sleep_for(300ms);
            return X11EventWait::Look{false, true};
        };
        QCOMPARE(conversation.wait(bounds, {}, slowLook, 5s), std::optional(X11EventWait::End::pastEnd));
    }

    // The look's round trip read the awaited event into Xlib's queue, where the socket no longer
    // shows it: the wait takes it at once instead of waiting on the socket until the next look.
    void anEventQueuedDuringALookIsTakenAtOnce()
    {
        Conversation conversation;
        QVERIFY(conversation.isOpen());
        QElapsedTimer sinceLook;
        const auto look = [&] {
            if (!sinceLook.isValid()) {
                conversation.change();
                XSync(conversation.waiter(), False);
                sinceLook.start();
            }
            return X11EventWait::Look{false, true};
        };
        const X11EventWait::Bounds bounds{Clock::now() + 60s, 60s, 2s};
        QCOMPARE(conversation.wait(bounds, {}, look, 30s), std::optional(X11EventWait::End::event));
        // Waiting on the socket would have lasted until the next look, 2 s on.
        QVERIFY2(sinceLook.elapsed() < 1000, qPrintable(QString::number(sinceLook.elapsed())));
    }

    // Called off from another thread while it waits on a quiet socket, the wait ends promptly.
    void aCallOffEndsAQuietWait()
    {
        Conversation conversation;
        QVERIFY(conversation.isOpen());
        const QuorCancellationToken token;
        std::thread caller([token] {
            std::this_thread::sleep_for(100ms);
            token.cancel();
        });
        const X11EventWait::Bounds bounds{Clock::now() + 60s, 60s, 0ms};
        QElapsedTimer clock;
        clock.start();
        const std::optional<X11EventWait::End> end = conversation.wait(bounds, token, {}, 30s);
        caller.join();
        QCOMPARE(end, std::optional(X11EventWait::End::calledOff));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
};

QUOR_TEST_GUILESS_MAIN(X11EventWaitTest)
#include "tst_x11eventwait.moc"
