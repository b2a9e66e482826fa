#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Process/QuorProcessActivity.h"
#include "QuorPlatform/Selection/QuorSelectionTooLargeError.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>

using quor::platform::Clipboard;
using quor::platform::ProcessActivity;
using quor::platform::SelectionTooLargeError;

// The copy a selection's copy keys made: which claim of the clipboard it is, taken as it lands.

namespace {
void log(const QString& line)
{
    QuorAppLogger::shared(QStringLiteral("QuorZub"))->info(line, QStringLiteral("watcher"));
}

} // namespace

QCoro::Task<bool> SelectionWatcherService::awaitClipboardChange(qint64 baseline, std::chrono::milliseconds limit,
                                                                std::optional<qint64> copier,
                                                                QuorCancellationToken token)
{
    QPointer<SelectionWatcherService> self(this);
    Clipboard& pasteboard = Clipboard::shared();
    const QDeadlineTimer whole(lateCopyLimit, Qt::PreciseTimer);
    QDeadlineTimer until(limit, Qt::PreciseTimer);
    // /proc is read on the worker, never on this thread.
    const auto activity = [this, copier]() -> QFuture<std::optional<ProcessActivity>> {
        if (!copier) {
            return QtFuture::makeReadyFuture(std::optional<ProcessActivity>());
        }
        return QtConcurrent::run(&m_windowQueries, [pid = *copier] { return ProcessActivity::read(pid); });
    };
    QFuture<std::optional<ProcessActivity>> reading = activity();
    std::optional<ProcessActivity> seen = co_await reading;
    if (!self) {
        co_return false;
    }
    quor::detail::SignalRelay wake;
    connect(&pasteboard, &Clipboard::changed, &wake, &quor::detail::SignalRelay::fire);
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    connect(&bound, &QTimer::timeout, &wake, &quor::detail::SignalRelay::fire);
    while (self && pasteboard.changeCount() == baseline) {
        if (until.hasExpired()) {
            if (!seen) {
                break;
            }
            QFuture<std::optional<ProcessActivity>> looking = activity();
            const std::optional<ProcessActivity> now = co_await looking;
            if (!self || pasteboard.changeCount() != baseline) {
                break;
            }
            if (!now || !now->showsWorkSince(*seen) || whole.hasExpired() || token.isCancelled()) {
                break;
            }
            seen = now;
            until = QDeadlineTimer(std::min<qint64>(limit.count(), whole.remainingTime()), Qt::PreciseTimer);
        }
        bound.start(std::chrono::milliseconds(std::max<qint64>(until.remainingTime(), 0)));
        co_await qCoro(&wake, &quor::detail::SignalRelay::fired);
    }
    co_return self && pasteboard.changeCount() != baseline;
}

QCoro::Task<bool> SelectionWatcherService::onlyKeepersAfterTheFirst(QList<Clipboard::OwnerClaim> owners)
{
    const unsigned long first = owners.isEmpty() ? 0 : owners.first().client;
    owners.removeIf([first](const Clipboard::OwnerClaim& claim) { return claim.client == first; });
    co_return co_await onlyKeepers(std::move(owners));
}

QCoro::Task<bool> SelectionWatcherService::onlyKeepers(QList<Clipboard::OwnerClaim> claims)
{
    QPointer<SelectionWatcherService> self(this);
    for (const Clipboard::OwnerClaim& claim : std::as_const(claims)) {
        if (claim.window == 0 || !m_knownKeepers.contains(claim.client)) {
            co_return false;
        }
        QFuture<PasteReader> asking = QtConcurrent::run(&m_windowQueries, &PasteFacts::readerOf, claim.window);
        const PasteReader reader = co_await asking;
        if (!self || m_knownKeepers.value(claim.client) != reader) {
            co_return false;
        }
    }
    co_return static_cast<bool>(self);
}

QCoro::Task<> SelectionWatcherService::putBackOverTheTargetsCopy(quor::platform::ClipboardContent users,
                                                                 quint64 ownersBefore)
{
    QPointer<SelectionWatcherService> self(this);
    Clipboard& pasteboard = Clipboard::shared();
    // A keeper may claim again meanwhile: a few tries, each judged anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        co_await pasteboard.learnServerTime();
        if (!self) {
            co_return;
        }
        const quint64 heard = pasteboard.ownerChanges();
        const QList<Clipboard::OwnerClaim> claims =
            pasteboard.othersClaimsSince(ownersBefore).value_or(QList<Clipboard::OwnerClaim>{});
        const bool keptOnly = co_await onlyKeepersAfterTheFirst(claims);
        if (!self || !keptOnly) {
            co_return;
        }
        // A claim heard while that was judged is judged too; otherwise the claim goes out at once.
        if (pasteboard.ownerChanges() == heard && pasteboard.writeOver(users)) {
            putBackOverKeepersCopies(self, std::move(users), heard);
            co_return;
        }
    }
}

QCoro::Task<> SelectionWatcherService::putBackOverKeepersCopies(QPointer<SelectionWatcherService> self,
                                                                quor::platform::ClipboardContent users, quint64 heard)
{
    Clipboard& pasteboard = Clipboard::shared();
    const quint64 work = self->m_clipboardWorkStarts;
    const QDeadlineTimer until(lateCopyLimit, Qt::PreciseTimer);
    quint64 ours = pasteboard.ownClaimSerial();
    int putBack = 0;
    quor::detail::SignalRelay wake;
    QObject::connect(&pasteboard, &Clipboard::changed, &wake, &quor::detail::SignalRelay::fire);
    QObject::connect(&pasteboard, &Clipboard::ownClaimRequested, &wake, &quor::detail::SignalRelay::fire);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &wake, &quor::detail::SignalRelay::fire);
    while (self && self->m_clipboardWorkStarts == work && !until.hasExpired() && putBack < 3) {
        const QList<Clipboard::OwnerClaim> claims =
            pasteboard.othersClaimsSince(heard).value_or(QList<Clipboard::OwnerClaim>{});
        if (!claims.isEmpty()) {
            // A keeper that had not read ours yet claims what it read before: the target's copy.
            const bool unread = std::none_of(claims.cbegin(), claims.cend(), [&](const Clipboard::OwnerClaim& claim) {
                return self->m_readLog.hasAskedContent(claim.client, ours);
            });
            const bool keptOnly = unread && co_await self->onlyKeepers(claims);
            if (!self || self->m_clipboardWorkStarts != work || !keptOnly) {
                co_return;
            }
            log(QStringLiteral("A program keeping every copy claimed the target's copy after the user's clipboard "
                               "was put back; it is put back again"));
            heard = pasteboard.ownerChanges();
            co_await pasteboard.writeOverAnother(users);
            ours = pasteboard.ownClaimSerial();
            ++putBack;
            continue;
        }
        // Once every keeper has read ours, what it keeps is ours.
        const bool allRead = std::all_of(self->m_knownKeepers.keyBegin(), self->m_knownKeepers.keyEnd(),
                                         [&](unsigned long keeper) { return self->m_readLog.hasAskedContent(keeper, ours); });
        if (allRead) {
            co_return;
        }
        bound.start(std::max<qint64>(until.remainingTime(), 0));
        co_await qCoro(&wake, &quor::detail::SignalRelay::fired);
    }
}

QCoro::Task<std::optional<SelectionWatcherService::LandedCopy>> SelectionWatcherService::takeLandedCopy(
    CopyTarget target, quint64 ownersBefore)
{
    QPointer<SelectionWatcherService> self(this);
    Clipboard& pasteboard = Clipboard::shared();
    // Read at once, before a program copying a moment later can take the clipboard over; whose it is
    // is told afterwards.
    const std::optional<LandedCopy> read = co_await readLandedCopy();
    if (!self) {
        co_return std::nullopt;
    }
    // Every claim until after the read has been heard, and the user's clipboard, put back now, is
    // stamped later than all of them.
    co_await pasteboard.learnServerTime();
    if (!self) {
        co_return std::nullopt;
    }
    const QList<Clipboard::OwnerClaim> owners =
        pasteboard.othersClaimsSince(ownersBefore).value_or(QList<Clipboard::OwnerClaim>{});
    if (owners.isEmpty()) {
        // Whose it was is not in the log: the owner now decides, as it may.
        const bool isTheCopy = co_await changeIsTheCopy(target);
        co_return self && isTheCopy ? read : std::nullopt;
    }
    QFuture<PasteFacts::Owner> asking = QtConcurrent::run(&m_windowQueries, [target, first = owners.first().window] {
        return PasteFacts::ownerOf(first, {PasteFacts::targetOf(target.windows, target.intoThisApplication)});
    });
    const PasteFacts::Owner first = co_await asking;
    if (!self) {
        co_return std::nullopt;
    }
    if (first == PasteFacts::Owner::another) {
        log(QStringLiteral("Another program copied first while the selection's copy was awaited; its copy stays "
                           "and is not taken for the selection"));
        co_return std::nullopt;
    }
    co_return co_await attributeLandedCopy(*read, ownersBefore);
}

QCoro::Task<std::optional<SelectionWatcherService::LandedCopy>> SelectionWatcherService::readLandedCopy()
{
    LandedCopy copy;
    try {
        copy.text = co_await Clipboard::shared().text();
    } catch (const SelectionTooLargeError&) {
        copy.tooLarge = true;
    }
    co_return copy;
}

QCoro::Task<std::optional<SelectionWatcherService::LandedCopy>> SelectionWatcherService::attributeLandedCopy(
    LandedCopy copy, quint64 ownersBefore)
{
    QPointer<SelectionWatcherService> self(this);
    Clipboard& pasteboard = Clipboard::shared();
    const qint64 seen = pasteboard.changeCount();
    const QList<Clipboard::OwnerClaim> owners =
        pasteboard.othersClaimsSince(ownersBefore).value_or(QList<Clipboard::OwnerClaim>{});
    QList<Clipboard::OwnerClaim> later;
    for (const Clipboard::OwnerClaim& claim : owners) {
        if (claim.client != owners.first().client) {
            later.append(claim);
        }
    }
    // Only the target's, or copies of it that programs keeping every claim made.
    const bool keptOnly = co_await onlyKeepersAfterTheFirst(owners);
    if (!self) {
        co_return std::nullopt;
    }
    if (keptOnly) {
        copy.restore = true;
        co_return copy;
    }
    // One other program copied after the target, and holds the clipboard: what was read is the
    // target's where that program offers something else. Its copy stays.
    if (later.size() == 1 && !copy.tooLarge && copy.text) {
        std::optional<QString> offered;
        try {
            offered = co_await pasteboard.text();
        } catch (const SelectionTooLargeError&) {
            offered = std::nullopt;
        }
        if (self && pasteboard.changeCount() == seen && offered && offered != copy.text) {
            log(QStringLiteral("Another program copied right after the selection's copy; its copy stays"));
            copy.restore = false;
            co_return copy;
        }
    }
    log(QStringLiteral("Another program copied as the selection's copy was read, and what was read may be its copy: "
                       "its copy stays and the selection is not taken"));
    co_return std::nullopt;
}
