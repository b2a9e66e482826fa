#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QScopeGuard>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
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
    // A target's fetch may still be under way (the keys are out, or a late fetch is followed): it is
    // given the rest of its wait on top.
    const bool fetching = m_isReplacing || !m_replaceCalls.isEmpty() || !m_owed->fetchExpectedUntil().hasExpired();
    m_quitDeadline = QDeadlineTimer(quitSettleLimit + (fetching ? pasteFetchLimit : std::chrono::milliseconds(0)),
                                    Qt::PreciseTimer);
    // The event loop has returned: this one runs the settling, within its bound.
    runForQuit(settleForQuit(QPointer<SelectionWatcherService>(this)),
               std::chrono::milliseconds(std::max<qint64>(m_quitDeadline.remainingTime(), 0)));
    if (!m_settledForQuit) {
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
        return raw->m_isReplacing || raw->m_isCapturingFallback || !raw->m_replaceCalls.isEmpty();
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
    co_await self->m_owed->settle(self->m_owed->current(), OwedClipboard::Ending::quit);
    if (self) {
        // What is left of the quit's bound, less the giving up.
        const qint64 left = self->m_quitDeadline.remainingTime() - quitGiveUpLimit.count();
        co_await self->handOverForQuit(std::chrono::milliseconds(std::max<qint64>(left, 0)));
    }
    if (self) {
        self->m_settledForQuit = true;
        emit self->settledForQuit();
    }
}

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
    const QSet<unsigned long> offered(facts.offered.cbegin(), facts.offered.cend());
    QSet<unsigned long> readers = m_readLog.readers();
    quor::detail::SignalRelay wake;
    // A manager that saves whole clipboards is asked to, as a quitting owner does, while this thread
    // serves its reads; one that never answers has read every format on its own by then.
    const QuorCancellationToken saving;
    const auto stopAsking = qScopeGuard([saving] { saving.cancel(); });
    QFuture<bool> saved;
    QFutureWatcher<bool> answered;
    connect(&answered, &QFutureWatcherBase::finished, &wake, &quor::detail::SignalRelay::fire);
    if (facts.manager) {
        readers.insert(*facts.manager);
        saved = QtConcurrent::run(&PasteFacts::askManagerToSave, saving,
                                  std::chrono::milliseconds(std::max<qint64>(until.remainingTime(), 0)));
        answered.setFuture(saved);
    }
    // A manager that copies every format of each claim on its own (xfce4-clipman) goes through each
    // list of formats in turn, one round for each of our claims since another client's; a round may
    // begin before the one under way ends, which goes on afterwards over the claims that came
    // meanwhile. It keeps the last round it finished, and one given up in the middle of a round keeps
    // part of it. The toolkit lists SAVE_TARGETS last: each time it asks for it, a round is over, and
    // when it has asked nothing since, none is under way.
    const quint64 inARow = std::min<quint64>(clipboard.ownClaimsInARow(), ClaimReadLog::rememberedClaims);
    QList<quint64> ourClaims;
    for (quint64 back = 0; back < inARow && back < claim; ++back) {
        ourClaims.append(claim - back);
    }
    const auto hasReadWhole = [this, &offered, &facts, &saved, claim, &ourClaims](unsigned long reader) {
        if (reader == facts.manager) {
            return (saved.isFinished() && saved.result())
                   || (m_readLog.hasReadWhole(reader, claim, offered, ClaimReadLog::Reader::savesEveryFormat)
                       && m_readLog.endsOfList(reader, ourClaims) >= ourClaims.size()
                       && m_readLog.isAtEndOfList(reader));
        }
        return m_readLog.hasReadWhole(reader, claim, offered,
                                      facts.keepers.contains(reader) ? ClaimReadLog::Reader::manager
                                                                     : ClaimReadLog::Reader::any);
    };
    // The managers running are waited for even where none has read a claim of ours yet (a plain Copy,
    // quit at once): one that polls would find the clipboard gone and put back an older copy of its
    // own. For each, one client of its program reading it is enough: some never read (a manager's
    // server beside its clipboard monitor, in another process of the program). A program that keeps
    // only text has nothing to take of a claim without text, unless it was seen reading a picture.
    const bool offersText = !facts.textFormats.isEmpty();
    QHash<QString, QSet<unsigned long>> managerPrograms;
    for (auto client = facts.keepers.cbegin(); client != facts.keepers.cend(); ++client) {
        if (offersText || !PasteFacts::keepsOnlyText(client.value())
            || m_readLog.hasEverAsked(client.key(), facts.pictureFormats)) {
            managerPrograms[client.value()].insert(client.key());
        }
    }
    // A client that has gone reads nothing more.
    if (facts.clients) {
        readers.intersect(*facts.clients);
    }
    // Any other client that has begun to read this claim (it asked for something of it) goes on to
    // its content, and may keep it (a program that claims every copy it reads, never seen before): it
    // is waited for until it has asked for content. One that only ever looked at our claims' lists of
    // formats reads no more of them. A client that has not asked anything yet cannot be told from one
    // that never will, and is not waited for.
    const auto beganReading = [this, claim, &facts, &readers] {
        QSet<unsigned long> reading;
        const QSet<unsigned long> askers = m_readLog.askers(claim);
        for (const unsigned long client : askers) {
            if (!facts.ownProcess.contains(client) && !facts.keepers.contains(client) && !readers.contains(client)
                && !m_readLog.hasAskedContent(client, claim) && !m_readLog.onlyLooksAt(client, claim)) {
                reading.insert(client);
            }
        }
        return reading;
    };
    const auto pending = [&readers, &facts, &managerPrograms, &hasReadWhole, &beganReading] {
        QSet<unsigned long> left = beganReading();
        for (const unsigned long reader : std::as_const(readers)) {
            if (!facts.keepers.contains(reader) && !hasReadWhole(reader)) {
                left.insert(reader);
            }
        }
        for (const QSet<unsigned long>& clients : std::as_const(managerPrograms)) {
            if (std::none_of(clients.cbegin(), clients.cend(), hasReadWhole)) {
                left.unite(clients);
            }
        }
        return left;
    };
    // After the log has taken the read in: it heard of it first.
    const QMetaObject::Connection reading =
        connect(&clipboard, &Clipboard::ownClaimRequested, &wake, &quor::detail::SignalRelay::fire);
    const QMetaObject::Connection changing = connect(&clipboard, &Clipboard::changed, &wake, &quor::detail::SignalRelay::fire);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &wake, &quor::detail::SignalRelay::fire);
    bound.start(std::chrono::milliseconds(std::max<qint64>(until.remainingTime(), 0)));
    QSet<unsigned long> left = pending();
    while (self && !left.isEmpty() && !until.hasExpired() && clipboard.ownClaimSerial() == claim
           && Clipboard::readsLocally()) {
        co_await qCoro(&wake, &quor::detail::SignalRelay::fired);
        if (self) {
            left = pending();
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
