#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

namespace quor::platform {

class X11Connection;

// Whether the user has pressed a mouse button or a key anywhere on the display since a given
// moment, whatever window took the press: XInput2 raw button and key presses on the root window,
// selected only while watching, on a private X connection read on the calling thread. An answer is
// exact, not a guess from timing: one round trip to the X server brings every press it handled
// before the question. Wheel steps are not presses. One thread only.
class PressWatch {
public:
    PressWatch();
    ~PressWatch();
    PressWatch(const PressWatch&) = delete;
    PressWatch& operator=(const PressWatch&) = delete;

    // Watches from now on, forgetting earlier presses. False when there is no display or it lacks
    // XInput 2.
    bool start();
    void stop();
    // Whether a press came since start(); true when the watch could not start, for then nothing
    // says there was none.
    bool pressedSinceStart();
    // How many keys other than modifiers were pressed since start(); nothing when not watching.
    std::optional<quint64> keysPressedSinceStart();

private:
    void select(bool watching);
    // Reads what the server has sent; remembers whether a press was among it.
    void drain();

    std::unique_ptr<X11Connection> m_connection;
    int m_xiOpcode = 0;
    bool m_watching = false;
    bool m_pressed = false;
    quint64 m_keys = 0;
};

} // namespace quor::platform
