#pragma once

#include "Support/QuorTestWaiting.h"

#include <QTimer>
#include <QtGlobal>

// While it lives, watches what the calling thread's event loop goes through: a timer ticking every
// few milliseconds notes the longest stretch between two ticks that the thread itself spent (time
// it waited for a CPU while others ran does not count), and the most heap the process held beyond
// what it held at the start.
class QuorEventLoopProbe {
public:
    QuorEventLoopProbe();
    QuorEventLoopProbe(const QuorEventLoopProbe&) = delete;
    QuorEventLoopProbe& operator=(const QuorEventLoopProbe&) = delete;

    qint64 longestGapMs() const { return m_longestGapMs; }
    qint64 heapGrowthPeak() const;

    // Bytes allocated and not yet freed, by the allocator's own count.
    static qint64 liveHeapBytes();

private:
    void tick();

    QTimer m_timer;
    QuorHeldClock m_sinceTick;
    qint64 m_longestGapMs = 0;
    qint64 m_heapAtStart = 0;
    mutable qint64 m_heapPeak = 0;
};
