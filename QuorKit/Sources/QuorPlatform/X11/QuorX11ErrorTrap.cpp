/*
 * Routes Xlib protocol errors through one process-wide handler that knows which displays are ours.
 * adopt() registers a display, after which its errors are swallowed instead of reaching the
 * previous handler. An X11ErrorTrap opened on a registered display also records the first error
 * code until its outermost trap closes. release() forgets the display. Errors on displays never
 * registered go to whatever handler was installed before.
 */
#include "QuorPlatform/X11/QuorX11ErrorTrap.h"

#include <QtGlobal>

#include <map>
#include <mutex>

#include <X11/Xlib.h>

namespace quor::platform {
namespace {

struct ConnectionState {
    int trapDepth = 0;
    int firstError = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<Display*, ConnectionState> connections;
    XErrorHandler previous = nullptr;
    bool installed = false;
};

Registry& registry()
{
    // Never destroyed: a worker thread's connection may close after the process's static objects
    // are gone, as the thread ends late at exit.
    static Registry* const instance = new Registry;
    return *instance;
}

// Xlib calls this for every error. The previous handler is called only after the lock is released,
// so no foreign code runs under the registry's mutex.
int handleError(Display* display, XErrorEvent* event)
{
    Registry& state = registry();
    XErrorHandler previous = nullptr;
    {
        const std::lock_guard lock(state.mutex);
        const auto found = state.connections.find(display);
        if (found != state.connections.end()) {
            // Traps nest, so only the first error since the outermost trap opened is kept; on a
            // registered display an error outside any trap is dropped as well.
            if (found->second.trapDepth > 0 && found->second.firstError == 0) {
                found->second.firstError = event->error_code;
            }
            return 0;
        }
        previous = state.previous;
    }
    return previous != nullptr ? previous(display, event) : 0;
}

void installOnce()
{
    Registry& state = registry();
    const std::lock_guard lock(state.mutex);
    if (!state.installed) {
        state.installed = true;
        state.previous = XSetErrorHandler(&handleError);
    }
}

} // namespace

void X11ErrorTrap::adopt(_XDisplay* display)
{
    installOnce();
    Registry& state = registry();
    const std::lock_guard lock(state.mutex);
    state.connections[display] = ConnectionState{};
}

void X11ErrorTrap::release(_XDisplay* display)
{
    Registry& state = registry();
    const std::lock_guard lock(state.mutex);
    state.connections.erase(display);
}

X11ErrorTrap::X11ErrorTrap(_XDisplay* display)
    : m_display(display)
{
    Registry& state = registry();
    const std::lock_guard lock(state.mutex);
    ConnectionState& connection = state.connections[display];
    // Only the outermost trap clears the code, so an inner trap still sees an error an outer one
    // already caught.
    if (connection.trapDepth++ == 0) {
        connection.firstError = 0;
    }
}

X11ErrorTrap::~X11ErrorTrap()
{
    // The sync comes before the depth drops, so errors for requests made under this trap arrive
    // while it still counts.
    XSync(m_display, False);
    Registry& state = registry();
    const std::lock_guard lock(state.mutex);
    const auto found = state.connections.find(m_display);
    if (found != state.connections.end() && found->second.trapDepth > 0) {
        --found->second.trapDepth;
    }
}

int X11ErrorTrap::sync()
{
    XSync(m_display, False);
    return firstErrorCode();
}

int X11ErrorTrap::firstErrorCode() const
{
    Registry& state = registry();
    const std::lock_guard lock(state.mutex);
    const auto found = state.connections.find(m_display);
    return found != state.connections.end() ? found->second.firstError : 0;
}

} // namespace quor::platform
