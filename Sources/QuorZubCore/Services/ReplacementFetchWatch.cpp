/*
 * Turns what happens to one replacement offered on the clipboard into events a coroutine can
 * await: reads of that content, its loss, a clipboard change, and a deadline. Each handler records
 * the event in a field and then fires the relay. A waiter loops on nextEvent(), then checks
 * takeRead() and the flags. noteKeys should run when the paste keys go out, because delays of
 * reads served after the keys are measured from the time it stores.
 */
#include "QuorZubCore/Services/ReplacementFetchWatch.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorServedMimeData.h"

#include <QCoro/QCoroSignal>

using quor::platform::Clipboard;
using quor::platform::ServedMimeData;

ReplacementFetchWatch::ReplacementFetchWatch(const QPointer<ServedMimeData>& replacement, Clipboard& clipboard,
                                             qint64 changeCount)
    : m_claimedAt(ServedMimeData::steadyMilliseconds())
{
    m_deadline.setSingleShot(true);
    // The whole bound: a coarse timer may end it a twentieth early, while the target may still fetch.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        note();
    });
    if (replacement) {
        connect(&clipboard, &Clipboard::trackedContentServed, this,
                [this, serial = replacement->serial()](quint64 content, unsigned long requestor, bool afterArm,
                                                       qint64 servedAt) {
                    // Only reads of this replacement's serial count; content served for other
                    // claims is ignored.
                    if (content != serial) {
                        return;
                    }
                    // Each read keeps its requestor and its delay since the claim. When the
                    // clipboard reports it as served after arming, it also keeps its delay since
                    // noteKeys.
                    m_reads.append({requestor, servedAt - m_claimedAt,
                                    afterArm ? std::optional<qint64>(servedAt - m_keysAt) : std::nullopt});
                    note();
                });
        // Qt drops the content when another client claims the clipboard.
        connect(replacement.data(), &QObject::destroyed, this, [this] {
            m_takenOver = true;
            note();
        });
    }
    connect(&clipboard, &Clipboard::changed, this, [this, &clipboard, changeCount] {
        // A changed() signal that leaves the count at the changeCount given at construction is
        // ignored; any other count means the clipboard has another owner.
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
    m_deadline.start(limit);
}

std::optional<ReplacementFetchWatch::Read> ReplacementFetchWatch::takeRead()
{
    if (m_reads.isEmpty()) {
        return std::nullopt;
    }
    // Reads come out oldest first, one per call.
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
