#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"

#include <chrono>

namespace quor::platform {

// Whether a window's program has taken in everything the server sent it so far: the window
// manager's ping (_NET_WM_PING) reaches it behind its input, and its answer comes once it has
// handled what came before (a click, and the selection that click made). Asked on a connection of
// its own, on the calling thread (a worker's: it waits on another client).
namespace WindowPing {

enum class Answer {
    // It answered: everything before the ping has been handled.
    answered,
    // The window does not take pings (no _NET_WM_PING in its WM_PROTOCOLS), or there is no display.
    notTaken,
    // No answer within `limit`, or `token` called the wait off.
    none,
};

Answer ask(unsigned long window, std::chrono::milliseconds limit, const QuorCancellationToken& token);

} // namespace WindowPing

} // namespace quor::platform
