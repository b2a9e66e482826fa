#include "QuorPlatform/Workspace/QuorWindowPing.h"

#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorPlatform/X11/QuorX11EventWait.h"

#include <QScopeGuard>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quor::platform::WindowPing {
namespace {
bool takesPings(X11Connection& connection, Window window)
{
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(connection.display(), window, &protocols, &count) == 0 || protocols == nullptr) {
        return false;
    }
    const Atom ping = connection.atom("_NET_WM_PING");
    bool found = false;
    for (int index = 0; index < count; ++index) {
        found = found || protocols[index] == ping;
    }
    XFree(protocols);
    return found;
}
} // namespace

Answer ask(unsigned long window, std::chrono::milliseconds limit, const QuorCancellationToken& token)
{
    // Of its own: the root window's event mask it sets must not change another wait's.
    const std::unique_ptr<X11Connection> connection = X11Connection::open();
    if (!connection || window == None || !takesPings(*connection, window)) {
        return Answer::notTaken;
    }
    Display* display = connection->display();
    // The answer goes to the root window, to those listening there for changes of its own (Qt sends
    // it so) or of its children's (GTK).
    XSelectInput(display, connection->root(), StructureNotifyMask | SubstructureNotifyMask);
    const auto quiet = qScopeGuard([&] { XSelectInput(display, connection->root(), NoEventMask); });
    const Atom protocols = connection->atom("WM_PROTOCOLS");
    const Atom ping = connection->atom("_NET_WM_PING");
    // Tells this ping's answer from another's (the window manager's own).
    const unsigned long stamp = connection->serverTime().value_or(1);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = static_cast<long>(stamp);
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    const X11EventWait::Bounds bounds{X11EventWait::Clock::now() + limit, limit, std::chrono::milliseconds(0)};
    XEvent answer;
    const X11EventWait::End end = X11EventWait::until(
        display, answer,
        [&](const XEvent& candidate) {
            return candidate.type == ClientMessage && candidate.xclient.message_type == protocols
                   && static_cast<Atom>(candidate.xclient.data.l[0]) == ping
                   && static_cast<unsigned long>(candidate.xclient.data.l[1]) == stamp
                   && static_cast<unsigned long>(candidate.xclient.data.l[2]) == window;
        },
        bounds, token);
    return end == X11EventWait::End::event ? Answer::answered : Answer::none;
}

} // namespace quor::platform::WindowPing
