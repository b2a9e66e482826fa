#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/X11/QuorX11Connection.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <algorithm>

using quor::platform::Clipboard;
using quor::platform::X11Connection;

// How the user's clipboard comes back when something other than the replacement's own course ends
// it: a press of the user's, or the application quitting.

QCoro::Task<> SelectionWatcherService::settleAfterPress(QPointer<SelectionWatcherService> self)
{
    if (self) {
        co_await self->m_owed->settle(self->m_owed->current(), OwedClipboard::Ending::userPressed);
    }
}

void SelectionWatcherService::settleBeforeQuit()
{
    if (std::exchange(m_quitting, true)) {
        return;
    }
    // The event loop has returned: this one runs the settling, within its bound.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &SelectionWatcherService::settledForQuit, &loop, &QEventLoop::quit);
    bound.start(quitSettleLimit);
    settleForQuit(QPointer<SelectionWatcherService>(this));
    if (!m_settledForQuit) {
        loop.exec();
    }
    if (!m_settledForQuit) {
        QuorAppLogger::shared(QStringLiteral("QuorZub"))
            ->warn(QStringLiteral("Quitting before the clipboard was settled: its bound of %1 ms ran out")
                       .arg(quitSettleLimit.count()),
                   QStringLiteral("watcher"));
    }
}

QCoro::Task<> SelectionWatcherService::settleForQuit(QPointer<SelectionWatcherService> self)
{
    if (!self) {
        co_return;
    }
    self->stopMonitoring();
    // Reads end at once; a replacement or a copy whose keys are not out sends none.
    for (const std::shared_ptr<ReplaceCall>& call : std::as_const(self->m_replaceCalls)) {
        call->token.cancel();
    }
    for (const QuorCancellationToken& read : std::as_const(self->m_captureReads)) {
        read.cancel();
    }
    // A replacement whose keys are out waits for the target's fetch to its end: the user's clipboard
    // put back sooner would be what the target pastes.
    const std::function<bool()> working = [raw = self.data()] { return raw->m_isReplacing || raw->m_isCapturingFallback; };
    co_await self->awaitClipboardWorkWhile(working, pasteFetchLimit + Clipboard::workerGrace);
    if (self && !self->m_owed->fetchExpectedUntil().hasExpired()) {
        const auto left = std::chrono::milliseconds(
            std::clamp<qint64>(self->m_owed->fetchExpectedUntil().remainingTime(), 0, pasteFetchLimit.count()));
        co_await sleepIgnoringCancellation(left);
    }
    if (!self) {
        co_return;
    }
    self->endFollow();
    // Programs that read every claim of ours: a manager that polls keeps what it saw last.
    QSet<unsigned long> readers = self->m_owed->otherReaders();
    for (auto claim = self->m_offerReaders.cbegin(); claim != self->m_offerReaders.cend(); ++claim) {
        for (auto reader = claim->cbegin(); reader != claim->cend(); ++reader) {
            if (reader.value().value_or(true)) {
                readers.insert(reader.key());
            }
        }
    }
    co_await self->m_owed->settle(self->m_owed->current(), OwedClipboard::Ending::quit);
    // Put back now or a moment ago, the user's clipboard is ours to serve until they have read it.
    if (self) {
        co_await self->awaitReadersOfOurClaim(readers, quitReaderLimit);
    }
    if (self) {
        self->m_settledForQuit = true;
        emit self->settledForQuit();
    }
}

QCoro::Task<> SelectionWatcherService::awaitReadersOfOurClaim(QSet<unsigned long> readers, std::chrono::milliseconds limit)
{
    QPointer<SelectionWatcherService> self(this);
    const quint64 claim = Clipboard::shared().ownClaimSerial();
    const X11Connection* connection = X11Connection::forCurrentThread();
    if (readers.isEmpty() || connection == nullptr || !Clipboard::readsLocally()) {
        co_return;
    }
    quor::detail::SignalRelay wake;
    const QMetaObject::Connection reading = connect(
        &Clipboard::shared(), &Clipboard::ownContentRead, &wake,
        [&readers, &wake, connection, claim](quint64 read, unsigned long requestor) {
            if (read == claim && readers.remove(connection->resourceBase(requestor))) {
                wake.fire();
            }
        });
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &wake, &quor::detail::SignalRelay::fire);
    QElapsedTimer waited;
    waited.start();
    bound.start(limit);
    while (self && !readers.isEmpty() && waited.elapsed() < limit.count() && Clipboard::readsLocally()
           && Clipboard::shared().ownClaimSerial() == claim) {
        co_await qCoro(&wake, &quor::detail::SignalRelay::fired);
    }
    disconnect(reading);
}
