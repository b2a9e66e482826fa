#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"

#include <chrono>
#include <functional>

// Xlib stays out of headers: its macros collide with Qt.
struct _XDisplay;
union _XEvent;

namespace quor::platform {

// A wait for one event on an Xlib connection of our own that ends in every state: at the event,
// at its bounds, or once it is called off. Xlib may read events into its own queue during any
// request with a reply, where the socket no longer shows them, so the queue is emptied before every
// wait on the socket; and after any step that may block, the time left is taken from the clock again.
class X11EventWait {
public:
    using Clock = std::chrono::steady_clock;

    enum class End {
        // `event` holds the awaited event.
        event,
        calledOff,
        // The whole wait's end came.
        pastEnd,
        // The other side gave no sign for longer than the silence allowed.
        silent,
        // A look found that there is nothing to wait for any more.
        stopped,
    };

    // What a look at the other side found.
    struct Look {
        bool stop = false;
        // It is at work: its silence starts again.
        bool working = false;
    };

    struct Bounds {
        Clock::time_point end;
        std::chrono::milliseconds silence{1000};
        // How often to look; zero: never.
        std::chrono::milliseconds lookEvery{0};
    };

    // How long at most one wait on the socket lasts, so that a call-off is seen promptly.
    static constexpr std::chrono::milliseconds callOffCheck{50};

    // Waits on `display` for an event that `match` accepts; other events are dropped. `look`, when
    // given, is called every `bounds.lookEvery` and may take any time (a round trip, a file read).
    static End until(_XDisplay* display, _XEvent& event, const std::function<bool(const _XEvent&)>& match,
                     const Bounds& bounds, const QuorCancellationToken& token, const std::function<Look()>& look = {});

    // The poll(2) timeout from `now` to `wakeAt`, in whole milliseconds rounded up, never negative
    // (poll waits for ever on a negative one) and at most `cap`.
    static int pollTimeout(Clock::time_point now, Clock::time_point wakeAt, std::chrono::milliseconds cap);
};

} // namespace quor::platform
