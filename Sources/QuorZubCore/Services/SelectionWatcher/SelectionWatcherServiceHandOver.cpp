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

QCoro::Task<> SelectionWatcherService::handOverForQuit(std::chrono::milliseconds limit)
{
    QPointer<SelectionWatcherService> self(this);
    Clipboard& clipboard = Clipboard::shared();
    const std::optional<unsigned long> ownClient = Clipboard::ownClient();
    if (!Clipboard::readsLocally() || !ownClient) {
        co_return;
    }
    const QDeadlineTimer until(limit, Qt::PreciseTimer);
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
    // serves its reads; one that never answers has read every format on its own by then.
    const QuorCancellationToken saving;
    const auto stopAsking = qScopeGuard([saving] { saving.cancel(); });
    QFuture<bool> saved;
    QFutureWatcher<bool> answered;
    connect(&answered, &QFutureWatcherBase::finished, &wake, [&readers, &saved, &wake] {
        if (saved.result()) {
            readers.managerSaved();
        }
        wake.fire();
    });
    if (facts.manager) {
        saved = QtConcurrent::run(&PasteFacts::askManagerToSave, saving,
                                  std::chrono::milliseconds(std::max<qint64>(until.remainingTime(), 0)));
        answered.setFuture(saved);
    }
    // After the log has taken the read in: it heard of it first.
    const QMetaObject::Connection reading =
        connect(&clipboard, &Clipboard::ownClaimRequested, &wake, &quor::detail::SignalRelay::fire);
    const QMetaObject::Connection changing = connect(&clipboard, &Clipboard::changed, &wake, &quor::detail::SignalRelay::fire);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &wake, &quor::detail::SignalRelay::fire);
    bound.start(std::chrono::milliseconds(std::max<qint64>(until.remainingTime(), 0)));
    QSet<unsigned long> left = readers.pending();
    while (self && !left.isEmpty() && !until.hasExpired() && clipboard.ownClaimSerial() == claim
           && Clipboard::readsLocally()) {
        co_await qCoro(&wake, &quor::detail::SignalRelay::fired);
        if (self) {
            left = readers.pending();
        }
    }
    disconnect(reading);
    disconnect(changing);
    if (!self || clipboard.ownClaimSerial() != claim || !Clipboard::readsLocally()) {
        co_return;
    }
    if (!left.isEmpty()) {
        QuorAppLogger::shared(QStringLiteral("QuorZub"))
            ->warn(QStringLiteral("Quitting before %1 program(s) that keep clipboards had read ours whole: its bound of "
                                  "%2 ms ran out")
                       .arg(left.size())
                       .arg(limit.count()),
                   QStringLiteral("watcher"));
    }
    // Given up while the application still runs, the clipboard is taken over at once by a manager that
    // keeps a copy of it.
    co_await clipboard.giveUpAtQuit();
}
