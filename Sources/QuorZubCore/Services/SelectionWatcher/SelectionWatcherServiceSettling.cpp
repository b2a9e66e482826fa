#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>

using quor::platform::Clipboard;

namespace {

std::chrono::milliseconds remaining(const QDeadlineTimer& until)
{
    return std::chrono::milliseconds(std::max<qint64>(until.remainingTime(), 0));
}

} // namespace

// How the user's clipboard comes back when something other than the replacement's own course ends
// it: a press of the user's, or the application quitting.

QCoro::Task<> SelectionWatcherService::settleAfterPress(QPointer<SelectionWatcherService> self)
{
    if (self) {
        co_await self->m_owed->settle(self->m_owed->current(), ReplaceEnding::userPressed);
    }
}

void SelectionWatcherService::settleBeforeQuit()
{
    if (m_quit != QuitProgress::running) {
        return;
    }
    m_quit = QuitProgress::settling;
    // A target's fetch may still be under way (the keys are out, or a late fetch is followed): it is
    // given the rest of its wait on top.
    const bool fetching = m_owed->isBusy() || !m_replaceCalls.isEmpty() || !m_owed->fetchExpectedUntil().hasExpired();
    m_quitDeadline = QDeadlineTimer(quitSettleLimit + (fetching ? pasteFetchLimit : std::chrono::milliseconds(0)),
                                    Qt::PreciseTimer);
    m_quitLookDeadline = QDeadlineTimer(quitLookLimit, Qt::PreciseTimer);
    m_quitCopyDeadline = QDeadlineTimer(quitCopyLimit, Qt::PreciseTimer);
    m_quitCopyCap = QDeadlineTimer(quitCopyCap, Qt::PreciseTimer);
    // The event loop has returned: this one runs the settling, then the hand-over, each within its
    // bound (less the giving up at the end).
    const auto lessGivingUp = [](const QDeadlineTimer& until) {
        return QDeadlineTimer(std::max<qint64>(until.remainingTime() - quitGiveUpLimit.count(), 0), Qt::PreciseTimer);
    };
    runForQuit(settleForQuit(QPointer<SelectionWatcherService>(this)), remaining(lessGivingUp(m_quitDeadline)));
    if (m_quit == QuitProgress::handingOver) {
        const QDeadlineTimer cap = lessGivingUp(m_quitCopyCap);
        const QuitCopyWait copying(lessGivingUp(m_quitCopyDeadline).deadline<QuitCopyWait::Clock>(), quitStallLimit,
                                   cap.deadline<QuitCopyWait::Clock>());
        runForQuit(handOverForQuit(m_quitLookDeadline, copying), remaining(cap));
        m_quit = QuitProgress::settled;
        emit settledForQuit();
    } else {
        QuorAppLogger::shared(QStringLiteral("QuorZub"))
            ->warn(QStringLiteral("Quitting before the clipboard was settled: its bound of %1 ms ran out")
                       .arg(std::chrono::milliseconds(quitSettleLimit).count()),
                   QStringLiteral("watcher"));
    }
    // However the settling ended, the toolkit is left nothing to hand over as the application ends.
    if (!Clipboard::shared().isGivenUp() || Clipboard::readsLocally()) {
        runForQuit(Clipboard::shared().giveUpAtQuit(), quitGiveUpLimit);
    }
}

void SelectionWatcherService::runForQuit(QCoro::Task<> task, std::chrono::milliseconds limit)
{
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(limit);
    const auto done = std::make_shared<bool>(false);
    [](QCoro::Task<> running, std::shared_ptr<bool> finished, QPointer<QEventLoop> waiting) -> QCoro::Task<> {
        co_await std::move(running);
        *finished = true;
        if (waiting) {
            waiting->quit();
        }
    }(std::move(task), done, QPointer<QEventLoop>(&loop));
    if (!*done) {
        loop.exec();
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
    // put back sooner would be what the target pastes. One called off before its keys ends at once,
    // and says so.
    const std::function<bool()> working = [raw = self.data()] {
        return raw->m_owed->isBusy() || raw->m_isCapturingFallback || !raw->m_replaceCalls.isEmpty();
    };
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
    co_await self->m_owed->settle(self->m_owed->current(), ReplaceEnding::quit);
    if (self) {
        self->m_quit = QuitProgress::handingOver;
    }
}
