/*
 * Waits on an Xlib connection for one matching event. Each round drains Xlib's queue, checks
 * cancellation, runs the optional periodic look, and tests the overall end and the silence bound.
 * Only then does it sleep in poll(2) on the socket, until the nearest of those bounds but never
 * longer than callOffCheck. pollTimeout() turns the time left into poll's millisecond argument.
 */
#include "QuorPlatform/X11/QuorX11EventWait.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>

#include <X11/Xlib.h>

namespace quor::platform {

int X11EventWait::pollTimeout(Clock::time_point now, Clock::time_point wakeAt, std::chrono::milliseconds cap)
{
    if (wakeAt <= now) {
        return 0;
    }
    // Rounding up keeps poll from waking just before the bound and spinning. With 2.3 ms left this
    // gives 3; with 120 ms left and a 50 ms cap it gives 50; a negative cap counts as zero.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
    return static_cast<int>(std::clamp<long long>(left.count(), 0, std::max<long long>(cap.count(), 0)));
}

X11EventWait::End X11EventWait::until(Display* display, XEvent& event, const std::function<bool(const XEvent&)>& match,
                                      const Bounds& bounds, const QuorCancellationToken& token,
                                      const std::function<Look()>& look)
{
    const bool looking = look && bounds.lookEvery.count() > 0;
    Clock::time_point lastSign = Clock::now();
    Clock::time_point nextLook = lastSign + bounds.lookEvery;
    for (;;) {
        // XPending also reads what the socket holds, without waiting.
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (match(event)) {
                return End::event;
            }
        }
        // Cancellation is checked only once the queue is drained, so a match that is already
        // queued still wins.
        if (token.isCancelled()) {
            return End::calledOff;
        }
        Clock::time_point now = Clock::now();
        if (looking && now >= nextLook) {
            const Look found = look();
            if (found.stop) {
                return End::stopped;
            }
            // The look may have taken long (a server held by another client's grab): the clock is
            // read again, and the queue, which its round trip may have filled, is looked at first.
            now = Clock::now();
            if (found.working) {
                lastSign = now;
            }
            nextLook = now + bounds.lookEvery;
            continue;
        }
        // The overall end is tested before the silence, so when both are past the result is
        // pastEnd.
        if (now >= bounds.end) {
            return End::pastEnd;
        }
        const Clock::time_point silentUntil = lastSign + bounds.silence;
        if (now >= silentUntil) {
            return End::silent;
        }
        Clock::time_point wakeAt = std::min(bounds.end, silentUntil);
        if (looking) {
            wakeAt = std::min(wakeAt, nextLook);
        }
        if (XEventsQueued(display, QueuedAlready) > 0) {
            continue;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        // An interrupted poll just starts the loop again; any other failure ends the wait as
        // silent.
        if (::poll(&descriptor, 1, pollTimeout(now, wakeAt, callOffCheck)) < 0 && errno != EINTR) {
            return End::silent;
        }
    }
}

} // namespace quor::platform
