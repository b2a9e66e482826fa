#include "QuorZubCore/Services/SelectionWatcher/UserPresses.h"

void UserPresses::start()
{
    const std::lock_guard lock(m_mutex);
    m_watch.start();
}

bool UserPresses::pressedSinceStart()
{
    const std::lock_guard lock(m_mutex);
    return m_watch.pressedSinceStart();
}

std::optional<quint64> UserPresses::keysSinceStart()
{
    const std::lock_guard lock(m_mutex);
    return m_watch.keysPressedSinceStart();
}
