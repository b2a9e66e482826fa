#pragma once

#include <QString>

#include <optional>

namespace quor::platform {

// Whether a process of this machine is at work, from /proc: the processor time all its threads
// have had, and whether any of them is on a processor, waiting for one, or waiting for a disk.
// Comparing two readings tells whether it worked in between; a process that works only while the
// machine lets it (a busy machine makes it wait for a processor) still counts as working.
struct ProcessActivity {
    // User and system time of all its threads, in clock ticks.
    quint64 cpuTicks = 0;
    // A thread is running or runnable (R), or in a disk wait (D).
    bool isRunning = false;

    // The reading of `pid`; nothing for a process that is gone, a zombie, or whose /proc entry
    // cannot be read. `procRoot` is for tests.
    static std::optional<ProcessActivity> read(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

    // Whether this reading, taken after `earlier`, shows work: processor time went up, or a thread
    // is running now.
    bool showsWorkSince(const ProcessActivity& earlier) const { return isRunning || cpuTicks > earlier.cpuTicks; }
};

} // namespace quor::platform
