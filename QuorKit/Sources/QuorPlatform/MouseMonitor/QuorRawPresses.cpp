#include "QuorPlatform/MouseMonitor/QuorRawPresses.h"

#include "QuorPlatform/X11/QuorX11Connection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

namespace quor::platform::RawPresses {

void select(X11Connection& connection, bool watching)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (watching) {
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawKeyPress);
    }
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(connection.display(), connection.root(), &mask, 1);
}

bool isPress(X11Connection& connection, int xiOpcode, XEvent& event)
{
    return pressOf(connection, xiOpcode, event) != Press::none;
}

Press pressOf(X11Connection& connection, int xiOpcode, XEvent& event)
{
    Display* display = connection.display();
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != xiOpcode || !XGetEventData(display, cookie)) {
        return Press::none;
    }
    const int detail = static_cast<const XIRawEvent*>(cookie->data)->detail;
    Press press = Press::none;
    if (cookie->evtype == XI_RawKeyPress) {
        const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(detail), 0, 0);
        press = IsModifierKey(symbol) ? Press::modifierKey : Press::key;
    } else if (cookie->evtype == XI_RawButtonPress) {
        // Wheel steps arrive as buttons 4 to 7.
        press = detail < 4 || detail > 7 ? Press::button : Press::none;
    }
    XFreeEventData(display, cookie);
    return press;
}

} // namespace quor::platform::RawPresses
