#include "QuorPlatform/Process/QuorProcessActivity.h"

#include <QDir>
#include <QFile>

namespace quor::platform {
namespace {
// The fields of a stat line after the name: "pid (name) state ppid ...". The name may hold
// spaces and parentheses, so they are counted from its last closing parenthesis.
std::optional<QList<QByteArray>> statFields(const QString& path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) {
        return std::nullopt;
    }
    return line.mid(close + 1).simplified().split(' ');
}

bool isWorkingState(const QByteArray& state)
{
    return state == "R" || state == "D";
}
} // namespace

std::optional<ProcessActivity> ProcessActivity::read(qint64 pid, const QString& procRoot)
{
    if (pid <= 0) {
        return std::nullopt;
    }
    const QString folder = procRoot + QStringLiteral("/%1").arg(pid);
    // The process's own line counts the time of all its threads; its state is its first thread's.
    const std::optional<QList<QByteArray>> fields = statFields(folder + QStringLiteral("/stat"));
    // After the name: state (0), ..., utime (11), stime (12).
    if (!fields || fields->size() < 13 || fields->at(0) == "Z" || fields->at(0) == "X") {
        return std::nullopt;
    }
    bool userOk = false;
    bool systemOk = false;
    ProcessActivity activity;
    activity.cpuTicks = fields->at(11).toULongLong(&userOk) + fields->at(12).toULongLong(&systemOk);
    if (!userOk || !systemOk) {
        return std::nullopt;
    }
    activity.isRunning = isWorkingState(fields->at(0));
    // A toolkit may make the answer on a thread of its own.
    const QStringList threads = QDir(folder + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads) {
        if (activity.isRunning) {
            break;
        }
        const std::optional<QList<QByteArray>> threadFields = statFields(folder + QStringLiteral("/task/") + thread
                                                                         + QStringLiteral("/stat"));
        activity.isRunning = threadFields && !threadFields->isEmpty() && isWorkingState(threadFields->first());
    }
    return activity;
}

} // namespace quor::platform
