#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"
#include "QuorZubCore/Services/SelectionWatcher/QuitHandOverReaders.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QScopeGuard>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

using quor::platform::Clipboard;

// The clipboard handed over as the application quits: who is waited for before it is given up.

namespace {

std::chrono::milliseconds remaining(const QDeadlineTimer& until)
{
    return std::chrono::milliseconds(std::max<qint64>(until.remainingTime(), 0));
}

} // namespace

QCoro::Task<> SelectionWatcherService::handOverForQuit(QDeadlineTimer lookUntil, QuitCopyWait copying)
{
    QPointer<SelectionWatcherService> self(this);
    Clipboard& clipboard = Clipboard::shared();
    const std::optional<unsigned long> ownClient = Clipboard::ownClient();
    if (!Clipboard::readsLocally() || !ownClient) {
        co_return;
    }
    const quint64 claim = clipboard.ownClaimSerial();
    // Named rather than made inside the co_await, which GCC 12 cannot compile correctly.
    QFuture<PasteFacts::HandOver> asking = QtConcurrent::run(&m_windowQueries, &PasteFacts::handOverFacts, *ownClient);
    const PasteFacts::HandOver facts = co_await asking;
    if (!self || !facts.held || clipboard.ownClaimSerial() != claim || !Clipboard::readsLocally()) {
        co_return;
    }
    QuitHandOverReaders readers(m_readLog, facts, claim, clipboard.ownClaimsInARow());
    quor::detail::SignalRelay wake;
    // A manager that saves whole clipboards is asked to, as a quitting owner does, while this thread
    // serves its reads; one that never answers is done once it has read every format on its own.
    const QuorCancellationToken saving;
    const auto stopAsking = qScopeGuard([saving] { saving.cancel(); });
    QFuture<bool> saved;
    QFutureWatcher<bool> answered;
    connect(&answered, &QFutureWatcherBase::finished, &wake, [&readers, &saved, &wake] {
        readers.managerAnswered(saved.result());
        wake.fire();
    });
    const auto deadline = [](QuitCopyWait::Clock::time_point at) { return QDeadlineTimer(at, Qt::PreciseTimer); };
    if (facts.manager) {
        // It takes every format: what is made of a picture is begun now, while it works on the first;
        // nothing where it has read this claim whole already.
        const QuitHandOverReaders::Pending before = readers.pending();
        if (before.copying.contains(*facts.manager) || before.briefly.contains(*facts.manager)) {
            clipboard.makeEncodingsAhead();
        }
        saved = QtConcurrent::run(&PasteFacts::askManagerToSave, saving, remaining(deadline(copying.cap())));
        answered.setFuture(saved);
        readers.managerAsked();
    }
    // After the log has taken the read in: it heard of it first.
    const QMetaObject::Connection reading =
        connect(&clipboard, &Clipboard::ownClaimRequested, &wake, &quor::detail::SignalRelay::fire);
    const QMetaObject::Connection changing = connect(&clipboard, &Clipboard::changed, &wake, &quor::detail::SignalRelay::fire);
    // A manager seen copying is waited for until it has copied the claim, for as long as `copying`
    // allows (against one that stalls); one known only by its program's name, or another program's
    // read, within lookUntil.
    const auto waitsFor = [&lookUntil, &copying, &deadline](const QuitHandOverReaders::Pending& left) {
        return (!left.copying.isEmpty() && !deadline(copying.until()).hasExpired())
               || (!left.briefly.isEmpty() && !lookUntil.hasExpired());
    };
    // Armed again at each wake for the nearer bound still ahead: a timer may fire a little before
    // its deadline, and the wait must not then outlast it.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    connect(&bound, &QTimer::timeout, &wake, &quor::detail::SignalRelay::fire);
    const auto armFor = [&bound, &lookUntil, &copying, &deadline](const QuitHandOverReaders::Pending& left) {
        const QDeadlineTimer copyUntil = deadline(copying.until());
        const QDeadlineTimer& nearer =
            !left.briefly.isEmpty() && !lookUntil.hasExpired() && lookUntil < copyUntil ? lookUntil : copyUntil;
        bound.start(remaining(nearer));
    };
    QuitHandOverReaders::Pending left = readers.pending();
    copying.seen(left.copyingRequests, QuitCopyWait::Clock::now());
    QuorAppLogger::shared(QStringLiteral("QuorZub"))
        ->info(QStringLiteral("Handing the clipboard over at the quit: %1 clipboard manager client(s) copying it, "
                              "%2 other client(s) looked for briefly")
                   .arg(left.copying.size())
                   .arg(left.briefly.size()),
               QStringLiteral("watcher"));
    while (self && waitsFor(left) && clipboard.ownClaimSerial() == claim && Clipboard::readsLocally()) {
        armFor(left);
        co_await qCoro(&wake, &quor::detail::SignalRelay::fired);
        if (self) {
            left = readers.pending();
            copying.seen(left.copyingRequests, QuitCopyWait::Clock::now());
        }
    }
    disconnect(reading);
    disconnect(changing);
    if (!self || clipboard.ownClaimSerial() != claim || !Clipboard::readsLocally()) {
        co_return;
    }
    if (!left.copying.isEmpty()) {
        QuorAppLogger::shared(QStringLiteral("QuorZub"))
            ->warn(QStringLiteral("Quitting before %1 clipboard manager client(s) copying our clipboard had read it "
                                  "whole: it stalled, or the quit's bound ran out")
                       .arg(left.copying.size()),
                   QStringLiteral("watcher"));
    }
    if (!left.briefly.isEmpty()) {
        QuorAppLogger::shared(QStringLiteral("QuorZub"))
            ->info(QStringLiteral("Quitting beside %1 client(s) that had not read our clipboard whole: a manager "
                                  "known only by name, or another program's read")
                       .arg(left.briefly.size()),
                   QStringLiteral("watcher"));
    }
    // Given up while the application still runs, the clipboard is taken over at once by a manager that
    // keeps a copy of it.
    co_await clipboard.giveUpAtQuit();
}
