#pragma once

#include <QtGlobal>

#include <algorithm>
#include <chrono>

// How long a quit waits for the clipboard managers seen copying our clipboard: a while from the quit
// whatever they do, and then as long as they go on asking for it, never longer than a cap. A busy
// machine slows a manager copying every format of a picture to seconds, and what it copies is the
// user's; one that stops asking has stalled, and the cap holds against one that asks forever.
class QuitCopyWait {
public:
    using Clock = std::chrono::steady_clock;

    // `least` and `cap` are moments; a request pushes the end on to `stall` past the moment it is seen.
    QuitCopyWait(Clock::time_point least, std::chrono::milliseconds stall, Clock::time_point cap)
        : m_until(std::min(least, cap)), m_stall(stall), m_cap(cap)
    {
    }

    // What the managers copying have asked of the claim so far, seen at `now`: any change is a
    // request of theirs (or one of them done).
    void seen(qsizetype asked, Clock::time_point now)
    {
        if (asked != m_asked) {
            m_asked = asked;
            m_until = std::clamp(now + m_stall, m_until, m_cap);
        }
    }

    Clock::time_point until() const { return m_until; }
    Clock::time_point cap() const { return m_cap; }

private:
    Clock::time_point m_until;
    std::chrono::milliseconds m_stall;
    Clock::time_point m_cap;
    qsizetype m_asked = 0;
};
