#pragma once

#include "Support/QuorTestWaiting.h"

#include <QTimer>
#include <QtGlobal>

// While it lives, watches what the calling thread's event loop goes through: a timer ticking every
// few milliseconds notes the longest stretch between two ticks that the thread itself spent (time
// it waited for a CPU while others ran does not count), and the process's memory keeps its peak,
// however briefly it was held. One probe at a time.
class QuorEventLoopProbe {
public:
    QuorEventLoopProbe();
    QuorEventLoopProbe(const QuorEventLoopProbe&) = delete;
    QuorEventLoopProbe& operator=(const QuorEventLoopProbe&) = delete;

    qint64 longestGapMs() const { return m_longestGapMs; }
    // The most memory held at once beyond what was held at the start, in bytes: heap allocations
    // under the address sanitizer (whose quarantine keeps freed memory resident), resident memory
    // otherwise.
    qint64 memoryGrowthPeak() const;

private:
    void tick();

    QTimer m_timer;
    QuorHeldClock m_sinceTick;
    qint64 m_longestGapMs = 0;
    qint64 m_memoryAtStart = 0;
};
