#include "QuorZubCore/Services/SelectionWatcherService.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/KeySynth/QuorKeySynthesizer.h"
#include "QuorPlatform/KeySynth/QuorKeyTarget.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorServedMimeData.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubCore/Services/PasteFacts.h"
#include "QuorZubCore/Services/ReplacementFetchWatch.h"

#include <QHash>
#include <QSet>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

using quor::platform::Clipboard;
using quor::platform::EditingCommand;
using quor::platform::KeyDelivery::Result;
using quor::platform::ServedMimeData;
using quor::platform::X11Connection;
namespace KeySynthesizer = quor::platform::KeySynthesizer;
namespace KeyTarget = quor::platform::KeyTarget;

// The replacing half of the watcher: the paste keys, and what tells whether they pasted.

QCoro::Task<SelectionReplaceOutcome> SelectionWatcherService::replaceSelection(QString text,
                                                                              QuorCancellationToken callOff,
                                                                              std::function<void()> beforePaste)
{
    auto call = std::make_shared<ReplaceCall>();
    call->token = callOff;
    m_replaceCalls.append(call);
    // Runs on after the outcome is known, to the end of the wait for the target's fetch.
    runReplacement(QPointer<SelectionWatcherService>(this), std::move(text), std::move(beforePaste), call);
    while (!call->outcome) {
        co_await qCoro(&call->decided, &quor::detail::SignalRelay::fired);
    }
    co_return *call->outcome;
}

void SelectionWatcherService::decide(ReplaceCall& call, SelectionReplaceOutcome outcome)
{
    if (!call.outcome) {
        call.outcome = outcome;
        call.decided.fire();
    }
}

QCoro::Task<> SelectionWatcherService::runReplacement(QPointer<SelectionWatcherService> self, QString text,
                                                      std::function<void()> beforePaste,
                                                      std::shared_ptr<ReplaceCall> call)
{
    ReplaceReport report;
    const SelectionReplaceOutcome outcome =
        self ? co_await self->replaceUnlessCalledOff(std::move(text), call, std::move(beforePaste), report)
             : SelectionReplaceOutcome::unavailable;
    decide(*call, outcome);
    if (self) {
        self->m_replaceCalls.removeOne(call);
    }
    QuorAppLogger::shared(QStringLiteral("QuorZub"))
        ->info(PasteReadJudge::describe(*call->outcome, report.reads, report.target), QStringLiteral("watcher"));
}

QCoro::Task<SelectionReplaceOutcome> SelectionWatcherService::replaceUnlessCalledOff(QString text,
                                                                                    std::shared_ptr<ReplaceCall> call,
                                                                                    std::function<void()> beforePaste,
                                                                                    ReplaceReport& report)
{
    QPointer<SelectionWatcherService> self(this);
    const QuorCancellationToken token = call->token;
    // The server's time now tells the user's later clicks from the one that asked for this.
    const std::optional<unsigned long> startedAt = co_await QtConcurrent::run(&m_windowQueries, &PasteFacts::serverTime);
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    noteReplaceStart(*call, startedAt);
    // Looked up first: once the queue below is clear, nothing may be awaited before the
    // replacement marks the clipboard busy.
    const std::optional<ChosenKeys> pasteKeys = co_await commandChord(pasteVirtualKey);
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    if (!pasteKeys) {
        co_return SelectionReplaceOutcome::noPasteKeys;
    }
    // One clipboard operation at a time: a copy's snapshot taken during a replacement (or the
    // other way round) would restore the wrong content.
    const bool clear = co_await awaitClipboardWorkWhile(
        [this] { return m_isCapturingFallback || m_isReplacing || m_lateCopyGuard; }, clipboardQueueLimit);
    if (!self || !clear) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    m_isReplacing = true;

    Clipboard& pasteboard = Clipboard::shared();
    // A large clipboard may take its owner seconds to hand over; the user may call the
    // replacement off meanwhile, which ends the read.
    ClipboardSnapshot snapshot;
    if (!token.isCancelled()) {
        snapshot = co_await snapshotPasteboard(pasteboard, token);
    }
    const QList<PasteboardItemSnapshot> snapshots = snapshot.items;
    // Keys that could not go out now leave the user's clipboard with its owner.
    bool grabbed = false;
    if (self && !token.isCancelled()) {
        grabbed = co_await QtConcurrent::run(&m_windowQueries, &KeySynthesizer::isKeyboardGrabbedElsewhere);
    }
    if (!self || token.isCancelled() || grabbed || !snapshot.complete) {
        if (!self) {
            co_return SelectionReplaceOutcome::unavailable;
        }
        self->finishClipboardWork();
        if (token.isCancelled() || grabbed) {
            self->logUndelivered(EditingCommand::paste, grabbed ? Result::keyboardGrabbed : Result::cancelled);
            co_return grabbed ? SelectionReplaceOutcome::unavailable : SelectionReplaceOutcome::calledOff;
        }
        // What the user had copied could not be put back afterwards: it stays with its owner, and
        // no keys go out.
        co_return SelectionReplaceOutcome::clipboardUnreadable;
    }
    if (beforePaste) {
        beforePaste();
    }
    // A client that read what we offered last without being asked to paste it reads every claim.
    const QSet<unsigned long> claimReaders = latestOfferReadersUnasked();
    const QPointer<ServedMimeData> replacement = pasteboard.writeTrackedText(text);
    const qint64 changeCount = pasteboard.changeCount();
    ReplacementFetchWatch watch(replacement, pasteboard, changeCount);

    co_await sleepIgnoringCancellation(pasteLead, token);
    Result posted = Result::unavailable;
    if (self) {
        // Armed before the keys: the target's fetch may be served before the worker's answer is.
        if (replacement) {
            replacement->arm();
        }
        watch.noteKeys();
        posted = co_await self->deliverKeys(*pasteKeys, token);
    }
    if (!self || posted != Result::posted) {
        if (pasteboard.changeCount() == changeCount) {
            restorePasteboard(pasteboard, snapshots);
        }
        if (self) {
            self->finishClipboardWork();
        }
        switch (posted) {
        case Result::cancelled: co_return SelectionReplaceOutcome::calledOff;
        case Result::targetChanged: co_return SelectionReplaceOutcome::focusMoved;
        default: co_return SelectionReplaceOutcome::unavailable;
        }
    }
    // A program that took the clipboard over before the keys went out made Qt drop the
    // replacement; the watch saw it go.
    const SelectionReplaceOutcome outcome =
        replacement || watch.isTakenOver() ? co_await awaitTargetFetch(watch, *pasteKeys, claimReaders, report, call)
                                           : SelectionReplaceOutcome::notFetched;
    // The wait for the target's fetch is over. Unfetched, the replacement stays where the user can
    // still paste it. Another party that wrote the clipboard meanwhile keeps its content.
    if (outcome == SelectionReplaceOutcome::pasted && pasteboard.changeCount() == changeCount) {
        restorePasteboard(pasteboard, snapshots);
    }
    if (self) {
        self->finishClipboardWork();
    }
    co_return outcome;
}

QCoro::Task<SelectionReplaceOutcome> SelectionWatcherService::awaitTargetFetch(ReplacementFetchWatch& watch,
                                                                              ChosenKeys keys,
                                                                              QSet<unsigned long> claimReaders,
                                                                              ReplaceReport& report,
                                                                              std::shared_ptr<ReplaceCall> call)
{
    QPointer<SelectionWatcherService> self(this);
    watch.startDeadline(pasteFetchLimit);
    // Which client or process made a window is the worker's question.
    QFuture<PasteTarget> asking =
        QtConcurrent::run(&m_windowQueries, &PasteFacts::targetOf, keys.windows, keys.intoThisApplication);
    report.target = co_await asking;
    QHash<unsigned long, PasteReader> readers;
    const X11Connection* connection = X11Connection::forCurrentThread();
    while (self) {
        while (const std::optional<ReplacementFetchWatch::Read> read = watch.takeRead()) {
            PasteReader reader;
            if (read->requestor != 0 && connection != nullptr) {
                const unsigned long client = connection->resourceBase(read->requestor);
                if (!readers.contains(client)) {
                    QFuture<PasteReader> facts = QtConcurrent::run(&m_windowQueries, &PasteFacts::readerOf, read->requestor);
                    readers.insert(client, co_await facts);
                    if (!self) {
                        co_return SelectionReplaceOutcome::notFetched;
                    }
                }
                reader = readers.value(client);
            }
            report.reads.append({reader, read->msAfterClaim, read->msAfterKeys});
        }
        const bool over = watch.hasTimedOut();
        const std::optional<SelectionReplaceOutcome> judged =
            PasteReadJudge::judge(report.reads, report.target, claimReaders, watch.isTakenOver(), over);
        // The user may be told now; the reads go on being followed until the end of the wait.
        if (judged) {
            decide(*call, *judged);
        }
        if (over) {
            co_return call->outcome.value_or(SelectionReplaceOutcome::notFetched);
        }
        co_await watch.nextEvent();
    }
    co_return SelectionReplaceOutcome::notFetched;
}

// Who reads what this process offers on its own -------------------------------------------------

void SelectionWatcherService::noteOwnContentRead(quint64 claim, unsigned long requestor)
{
    const X11Connection* connection = X11Connection::forCurrentThread();
    if (connection == nullptr || requestor == 0) {
        return;
    }
    // Only the latest claims matter: the one a replacement is measured against, and its own.
    for (auto it = m_offerReaders.begin(); it != m_offerReaders.end();) {
        it = it.key() + 1 < claim ? m_offerReaders.erase(it) : std::next(it);
    }
    const unsigned long client = connection->resourceBase(requestor);
    QHash<unsigned long, std::optional<bool>>& readers = m_offerReaders[claim];
    if (readers.contains(client)) {
        return;
    }
    readers.insert(client, std::nullopt);
    classifyReader(QPointer<SelectionWatcherService>(this), claim, requestor, client);
}

QCoro::Task<> SelectionWatcherService::classifyReader(QPointer<SelectionWatcherService> self, quint64 claim,
                                                      unsigned long requestor, unsigned long client)
{
    // A paste the user makes is a read by the application with the keyboard; a read by anyone
    // else was nobody's asking.
    QFuture<bool> asking = QtConcurrent::run(&self->m_windowQueries, [requestor] {
        return PasteReadJudge::roleOf(PasteFacts::readerOf(requestor), PasteFacts::focusedApplication())
               == PasteReadJudge::Role::other;
    });
    const bool unasked = co_await asking;
    if (self && self->m_offerReaders.contains(claim)) {
        self->m_offerReaders[claim].insert(client, unasked);
    }
}

std::optional<bool> SelectionWatcherService::readOurLatestOfferUnasked(unsigned long client) const
{
    return m_offerReaders.value(Clipboard::shared().ownClaimSerial()).value(client);
}

QSet<unsigned long> SelectionWatcherService::latestOfferReadersUnasked() const
{
    QSet<unsigned long> unasked;
    const QHash<unsigned long, std::optional<bool>> readers = m_offerReaders.value(Clipboard::shared().ownClaimSerial());
    for (auto it = readers.cbegin(); it != readers.cend(); ++it) {
        if (it.value().value_or(false)) {
            unasked.insert(it.key());
        }
    }
    return unasked;
}
