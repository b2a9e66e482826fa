#pragma once

#include "QuorPlatform/MouseMonitor/QuorPressWatch.h"

#include <QtGlobal>

#include <mutex>
#include <optional>

// The user's presses of keys and buttons anywhere on the display since a moment of one Replace's: from
// the Replace click to the paste keys (a key other than a modifier may move the caret or the selection
// the keys are for), and from the paste keys on (a later read of the replacement may be a paste the
// user made). Each question is a round trip to the X server: asked on the watcher's worker, never on
// the GUI thread. One per Replace, shared by its steps.
class UserPresses {
public:
    // Watches from now on, forgetting earlier presses.
    void start();
    // Whether a key or a button was pressed since start(); true when that cannot be told.
    bool pressedSinceStart();
    // How many keys other than modifiers were pressed since start(); nothing when not watching (no
    // XInput 2).
    std::optional<quint64> keysSinceStart();

private:
    std::mutex m_mutex;
    quor::platform::PressWatch m_watch;
};
