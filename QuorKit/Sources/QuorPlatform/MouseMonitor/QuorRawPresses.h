#pragma once

// Xlib stays out of headers: its macros (None, Bool, Status, KeyPress ...) collide with Qt.
union _XEvent;

namespace quor::platform {

class X11Connection;

// The user's presses of a key or a mouse button anywhere on the display, as XInput2 raw events on
// the root window: what PressWatch and PressNotifier hear.
namespace RawPresses {

// Selects the raw presses on `connection`'s root window, or stops; the request is only queued.
void select(X11Connection& connection, bool watching);
// Whether `event`, read from that connection (XInput's major opcode `xiOpcode`), is a press: a key,
// or a button that is not a wheel step.
bool isPress(X11Connection& connection, int xiOpcode, _XEvent& event);

enum class Press { none, button, modifierKey, key };
// What `event` presses: a key that changes no modifier (it may move a caret or type) is a `key`.
Press pressOf(X11Connection& connection, int xiOpcode, _XEvent& event);

} // namespace RawPresses

} // namespace quor::platform
