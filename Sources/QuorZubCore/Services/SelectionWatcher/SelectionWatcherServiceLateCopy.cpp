/*
 * Watches for a copy whose keys went out but which lands on the clipboard late, and puts the
 * user's snapshot back if it does. guardLateCopy makes or widens one shared LateCopyGuard. The
 * guardLateCopies coroutine sleeps on the guard's wake relay until noteClipboardChange marks a
 * landing, the deadline passes, or the guard is dropped. holdLateCopyGuard and resumeLateCopyGuard
 * bracket a copy of ours so that its own change is not taken for a landing.
 */
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <utility>

using quor::platform::Clipboard;

// The watch over copies whose keys went out but whose change came too late: should one still land,
// the user's clipboard is put back; a copy made elsewhere meanwhile stays.

void SelectionWatcherService::guardLateCopy(qint64 baseline, const QList<PasteboardItemSnapshot>& snapshot,
                                            const CopyTarget& target)
{
    // The copy has already waited copyWait, so only what is left of lateCopyLimit is counted from
    // now.
    const QDeadlineTimer until(lateCopyLimit - copyWait);
    if (m_lateCopyGuard) {
        // Its snapshot is this one's too: nothing had landed when this copy's was taken.
        m_lateCopyGuard->awaited += 1;
        m_lateCopyGuard->targets.append(target);
        // The later of the two deadlines is kept, and firing wake makes the loop re-arm its timer
        // for it.
        m_lateCopyGuard->until = std::max(m_lateCopyGuard->until, until);
        m_lateCopyGuard->heldForCopy = false;
        m_lateCopyGuard->baseline = baseline;
        m_lateCopyGuard->wake.fire();
        return;
    }
    m_lateCopyGuard = std::make_shared<LateCopyGuard>();
    m_lateCopyGuard->snapshot = snapshot;
    m_lateCopyGuard->targets = {target};
    m_lateCopyGuard->baseline = baseline;
    m_lateCopyGuard->until = until;
    guardLateCopies(QPointer<SelectionWatcherService>(this), m_lateCopyGuard);
}

void SelectionWatcherService::noteClipboardChange()
{
    LateCopyGuard* guard = m_lateCopyGuard.get();
    if (guard != nullptr && !guard->heldForCopy && !guard->undoing && !guard->landed
        && Clipboard::shared().changeCount() != guard->baseline) {
        guard->landed = true;
        guard->wake.fire();
    }
}

void SelectionWatcherService::holdLateCopyGuard()
{
    if (m_lateCopyGuard) {
        m_lateCopyGuard->heldForCopy = true;
    }
}

void SelectionWatcherService::resumeLateCopyGuard(bool keysWentOut)
{
    if (!m_lateCopyGuard) {
        return;
    }
    m_lateCopyGuard->heldForCopy = false;
    // When the keys went out, the change made during the hold belongs to that copy, so counting
    // restarts from now. Otherwise, any change during the hold was someone else's and is checked
    // at once.
    if (keysWentOut) {
        m_lateCopyGuard->baseline = Clipboard::shared().changeCount();
    } else {
        noteClipboardChange();
    }
}

QCoro::Task<> SelectionWatcherService::guardLateCopies(QPointer<SelectionWatcherService> self,
                                                       std::shared_ptr<LateCopyGuard> guard)
{
    Clipboard& pasteboard = Clipboard::shared();
    // The loop ends on any wake once the service is gone or m_lateCopyGuard no longer holds this
    // guard; nothing is restored then.
    while (self && self->m_lateCopyGuard == guard) {
        if (guard->landed) {
            // A copy the user made in another program meanwhile is no late copy: it stays, and
            // nothing of ours may overwrite it any more.
            const bool late = co_await self->landedCopyIsLate(guard->targets);
            if (!self || self->m_lateCopyGuard != guard) {
                co_return;
            }
            if (!late) {
                break;
            }
            // This stops the change caused by our own write from being noted as another landing.
            guard->undoing = true;
            // Our claim must be stamped later than the late copier's.
            const quor::platform::ClipboardContent users =
                guard->snapshot.isEmpty() ? quor::platform::ClipboardContent() : guard->snapshot.first().content;
            co_await pasteboard.writeOverAnother(users);
            // Rebasing on the count after our write means only a later change wakes the loop.
            guard->baseline = pasteboard.changeCount();
            guard->undoing = false;
            guard->landed = false;
            // Each undo settles one awaited copy. For example, with two copies guarded, the first
            // undo leaves one and the loop waits on.
            guard->awaited -= 1;
            if (guard->awaited <= 0 || !self) {
                break;
            }
            // A copy waiting for the undo may go on.
            emit self->clipboardWorkFinished();
            continue;
        }
        if (guard->until.hasExpired()) {
            break;
        }
        // A fresh timer is made on each pass and destroyed at its end, so a timeout armed for an
        // older deadline cannot fire later.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &guard->wake, &quor::detail::SignalRelay::fire);
        deadline.start(std::max<qint64>(guard->until.remainingTime(), 0));
        co_await qCoro(&guard->wake, &quor::detail::SignalRelay::fired);
    }
    if (self && self->m_lateCopyGuard == guard) {
        self->m_lateCopyGuard.reset();
        // A copy or a replacement may be waiting for the end.
        emit self->clipboardWorkFinished();
    }
}

QCoro::Task<PasteFacts::Owner> SelectionWatcherService::clipboardOwner(QList<CopyTarget> targets)
{
    QFuture<PasteFacts::Owner> asking = QtConcurrent::run(&m_windowQueries, [targets] {
        QList<PasteTarget> where;
        for (const CopyTarget& target : targets) {
            where.append(PasteFacts::targetOf(target.windows, target.intoThisApplication));
        }
        return PasteFacts::clipboardOwner(where);
    });
    co_return co_await asking;
}

QCoro::Task<bool> SelectionWatcherService::landedCopyIsLate(QList<CopyTarget> targets)
{
    QPointer<SelectionWatcherService> self(this);
    const PasteFacts::Owner owner = co_await clipboardOwner(std::move(targets));
    if (!self) {
        co_return false;
    }
    const auto logger = QuorAppLogger::shared(QStringLiteral("QuorZub"));
    switch (owner) {
    case PasteFacts::Owner::target:
        logger->info(QStringLiteral("A late copy landed; the clipboard it replaced is put back"), QStringLiteral("watcher"));
        co_return true;
    case PasteFacts::Owner::another:
        logger->info(QStringLiteral("Another program copied while a late copy was awaited; its copy stays and the "
                                    "late copy is no longer awaited"),
                     QStringLiteral("watcher"));
        co_return false;
    // An unknown owner falls out of the switch and is treated like the target, so the clipboard is
    // put back.
    case PasteFacts::Owner::unknown:
        break;
    }
    logger->info(QStringLiteral("A copy landed while a late copy was awaited, and the X server does not tell whose it "
                                "is (no X-Resource): taken for the late copy and undone"),
                 QStringLiteral("watcher"));
    co_return true;
}

void SelectionWatcherService::dropLateCopyGuard()
{
    if (const std::shared_ptr<LateCopyGuard> guard = std::exchange(m_lateCopyGuard, nullptr)) {
        // The guard is cleared before waking, so the loop sees it is no longer current and ends
        // without restoring or emitting.
        guard->wake.fire();
    }
}

QCoro::Task<> SelectionWatcherService::awaitLandedLateCopyUndone()
{
    // This waits, bounded by lateCopyLimit, while a landed copy is still to be undone.
    co_await awaitClipboardWorkWhile([this] { return m_lateCopyGuard && m_lateCopyGuard->landed; }, lateCopyLimit);
}

