#include "Support/QuorEventLoopProbe.h"

#include <algorithm>

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts for itself; its header does not come with the compiler here.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

QuorEventLoopProbe::QuorEventLoopProbe() : m_heapAtStart(liveHeapBytes()), m_heapPeak(m_heapAtStart)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    m_timer.start();
    m_sinceTick.restart();
}

qint64 QuorEventLoopProbe::heapGrowthPeak() const
{
    m_heapPeak = std::max(m_heapPeak, liveHeapBytes());
    return m_heapPeak - m_heapAtStart;
}

qint64 QuorEventLoopProbe::liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    // Freed blocks the sanitizer keeps in quarantine are not counted.
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
#endif
}

void QuorEventLoopProbe::tick()
{
    m_longestGapMs = std::max(m_longestGapMs, m_sinceTick.elapsedMs());
    m_heapPeak = std::max(m_heapPeak, liveHeapBytes());
    m_sinceTick.restart();
}
