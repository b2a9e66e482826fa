/*
 * Records what happens to content of ours on the clipboard while a fetch is awaited: reads,
 * another program's claim, the deadline. Each event first stores its fact (a read in the queue, or
 * a flag) and then fires one relay. A caller drains takeRead, checks isTakenOver and hasTimedOut,
 * and only then awaits nextEvent, because a fire that comes before the await does not wake it.
 */
#include "QuorZubCore/Services/SelectionWatcher/ReplacementFetchWatch.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorServedMimeData.h"

#include <QCoro/QCoroSignal>

#include <algorithm>

using quor::platform::Clipboard;
using quor::platform::ServedMimeData;

// Times are taken on the same steady clock as servedAt, so they subtract directly.
ReplacementFetchWatch::ReplacementFetchWatch(const QPointer<ServedMimeData>& replacement, Clipboard& clipboard,
                                             qint64 changeCount)
    : m_claimedAt(ServedMimeData::steadyMilliseconds())
{
    setUpDeadline();
    if (replacement) {
        connect(&clipboard, &Clipboard::trackedContentServed, this,
                [this, serial = replacement->serial()](quint64 content, unsigned long requestor, unsigned long target,
                                                       quint64 request, bool afterArm, qint64 servedAt, bool instead) {
                    // A reader served the user's clipboard from it did not read the replacement.
                    if (content != serial || instead) {
                        // Reads of other content, or of the user's clipboard served in its place,
                        // are not reads of this replacement.
                        return;
                    }
                    // For example, claimed at 1000 ms and served at 1250 ms gives msAfterClaim
                    // 250.
                    m_reads.append({requestor, target, request, servedAt - m_claimedAt,
                                    afterArm ? std::optional<qint64>(servedAt - m_keysAt) : std::nullopt});
                    note();
                });
        // Qt drops the content when another client claims the clipboard.
        connect(replacement.data(), &QObject::destroyed, this, [this] {
            m_takenOver = true;
            note();
        });
    }
    followChanges(clipboard, changeCount);
}

// m_keysAt equals m_claimedAt, so every read counts as coming after the keys.
ReplacementFetchWatch::ReplacementFetchWatch(quint64 claim, Clipboard& clipboard, qint64 changeCount)
    : m_claimedAt(ServedMimeData::steadyMilliseconds()), m_keysAt(m_claimedAt)
{
    setUpDeadline();
    connect(&clipboard, &Clipboard::ownContentRead, this,
            [this, claim](quint64 read, unsigned long requestor, unsigned long target, quint64 request) {
                if (read != claim) {
                    return;
                }
                // The time is taken when the read is reported, so msAfterClaim and msAfterKeys
                // hold the same value.
                const qint64 servedAt = ServedMimeData::steadyMilliseconds() - m_claimedAt;
                m_reads.append({requestor, target, request, servedAt, servedAt});
                note();
            });
    followChanges(clipboard, changeCount);
}

void ReplacementFetchWatch::setUpDeadline()
{
    m_deadline.setSingleShot(true);
    // The whole bound: a coarse timer may end it a twentieth early, while the target may still fetch.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        note();
    });
}

void ReplacementFetchWatch::followChanges(Clipboard& clipboard, qint64 changeCount)
{
    connect(&clipboard, &Clipboard::changed, this, [this, &clipboard, changeCount] {
        // A change signal that leaves the count as it was at the claim is ignored.
        if (clipboard.changeCount() != changeCount) {
            m_takenOver = true;
            note();
        }
    });
}

void ReplacementFetchWatch::noteKeys()
{
    m_keysAt = ServedMimeData::steadyMilliseconds();
}

void ReplacementFetchWatch::startDeadline(std::chrono::milliseconds limit)
{
    // Cleared so that a restarted wait is not taken as already over.
    m_timedOut = false;
    // A limit that has already run out is clamped to zero, so the timeout comes at once.
    m_deadline.start(std::max(limit, std::chrono::milliseconds(0)));
}

std::optional<ReplacementFetchWatch::Read> ReplacementFetchWatch::takeRead()
{
    if (m_reads.isEmpty()) {
        return std::nullopt;
    }
    return m_reads.takeFirst();
}

QCoro::Task<> ReplacementFetchWatch::nextEvent()
{
    co_await qCoro(&m_relay, &quor::detail::SignalRelay::fired);
}

void ReplacementFetchWatch::note()
{
    m_relay.fire();
}
