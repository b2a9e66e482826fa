#include "Support/QuorEventLoopProbe.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator interface; its header does not come with the compiler here.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc)(const volatile void*, std::size_t),
                                                         void (*free)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

namespace {
#if defined(__SANITIZE_ADDRESS__)
// Bytes allocated since the hooks went in, less those freed, and the most of that at any moment:
// counted on every allocation, from any thread.
std::atomic<qint64> liveBytes{0};
std::atomic<qint64> peakBytes{0};

void allocated(const volatile void* /*pointer*/, std::size_t size)
{
    const qint64 live = liveBytes.fetch_add(static_cast<qint64>(size)) + static_cast<qint64>(size);
    qint64 peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
}

void freed(const volatile void* pointer)
{
    if (pointer != nullptr) {
        liveBytes.fetch_sub(static_cast<qint64>(__sanitizer_get_allocated_size(pointer)));
    }
}

qint64 startCounting()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &freed) != 0;
    Q_UNUSED(installed);
    const qint64 live = liveBytes.load();
    peakBytes.store(live);
    return live;
}

qint64 peakSinceStart()
{
    return peakBytes.load();
}
#else
// A line of /proc/self/status, in bytes.
qint64 statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

qint64 startCounting()
{
    // Resets the resident peak to what is resident now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
    return statusBytes("VmRSS");
}

qint64 peakSinceStart()
{
    return statusBytes("VmHWM");
}
#endif
} // namespace

QuorEventLoopProbe::QuorEventLoopProbe() : m_memoryAtStart(startCounting())
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    m_timer.start();
    m_sinceTick.restart();
}

qint64 QuorEventLoopProbe::memoryGrowthPeak() const
{
    return std::max<qint64>(0, peakSinceStart() - m_memoryAtStart);
}

void QuorEventLoopProbe::tick()
{
    m_longestGapMs = std::max(m_longestGapMs, m_sinceTick.elapsedMs());
    m_sinceTick.restart();
}
