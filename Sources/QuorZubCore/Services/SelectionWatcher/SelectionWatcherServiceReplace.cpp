#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/KeySynth/QuorKeySynthesizer.h"
#include "QuorPlatform/KeySynth/QuorKeyTarget.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorServedMimeData.h"
#include "QuorPlatform/Selection/QuorPrimarySelection.h"
#include "QuorPlatform/Selection/QuorSelectionTooLargeError.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"
#include "QuorZubCore/Services/SelectionWatcher/ReplacementFetchWatch.h"
#include "QuorZubCore/Services/SelectionWatcher/StaleSelectionCheck.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

using quor::platform::Clipboard;
using quor::platform::EditingCommand;
using quor::platform::KeyDelivery::Result;
using quor::platform::SelectionTooLargeError;
using quor::platform::ServedMimeData;
using quor::platform::X11Connection;
namespace KeySynthesizer = quor::platform::KeySynthesizer;
namespace KeyTarget = quor::platform::KeyTarget;

// The replacing half of the watcher: the paste keys, and what tells whether they pasted.

QCoro::Task<SelectionReplaceOutcome> SelectionWatcherService::replaceSelection(
    QString text, QuorCancellationToken callOff, std::function<void()> beforePaste,
    std::function<void(SelectionReplaceOutcome)> corrected)
{
    auto call = std::make_shared<ReplaceCall>();
    call->token = callOff;
    call->corrected = std::move(corrected);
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
    SelectionReplaceOutcome outcome = SelectionReplaceOutcome::unavailable;
    try {
        if (self) {
            outcome = co_await self->replaceUnlessCalledOff(std::move(text), call, std::move(beforePaste), report);
        }
    } catch (const std::exception& error) {
        // The lease has freed the clipboard, and the user's content is back where it was taken off:
        // the next replacement starts as if this one had never been.
        QuorAppLogger::shared(QStringLiteral("QuorZub"))
            ->error(QStringLiteral("Replace stopped on an error: %1").arg(QString::fromLocal8Bit(error.what())),
                    QStringLiteral("watcher"));
        outcome = SelectionReplaceOutcome::failed;
    }
    // Nobody clicked: the application is quitting.
    if (outcome == SelectionReplaceOutcome::calledOff && self && self->m_quitting) {
        outcome = SelectionReplaceOutcome::calledOffByQuit;
    }
    decide(*call, outcome);
    if (self) {
        self->m_replaceCalls.removeOne(call);
        self->m_replaceCallEnded.fire();
    }
    QuorAppLogger::shared(QStringLiteral("QuorZub"))
        ->info(PasteReadJudge::describe(*call->outcome, report.reads, report.target), QStringLiteral("watcher"));
    if (self && call->follow && !self->m_followCallOff.isCancelled()) {
        self->m_isFollowing = true;
        ReplacementFollow::start(std::move(*call->follow));
    } else if (self && call->debt) {
        // Nothing follows: whatever is still owed goes back now.
        co_await self->m_owed->settle(*call->debt, OwedClipboard::Ending::followOver);
    }
}

SelectionReplaceOutcome SelectionWatcherService::unreadableOutcome(quor::platform::SelectionContentRead::Shortfall shortfall)
{
    using Shortfall = quor::platform::SelectionContentRead::Shortfall;
    switch (shortfall) {
    case Shortfall::tooLarge: return SelectionReplaceOutcome::clipboardTooLarge;
    case Shortfall::tooLong: return SelectionReplaceOutcome::clipboardTooSlow;
    case Shortfall::ownerChanged: return SelectionReplaceOutcome::clipboardChanging;
    case Shortfall::noReadableFormat: return SelectionReplaceOutcome::clipboardInNoReadableForm;
    case Shortfall::tooManyFormats: return SelectionReplaceOutcome::clipboardListsTooManyFormats;
    case Shortfall::formatsUntold: return SelectionReplaceOutcome::clipboardFormatsUntold;
    case Shortfall::calledOff: return SelectionReplaceOutcome::calledOff;
    case Shortfall::noDisplay: return SelectionReplaceOutcome::unavailable;
    case Shortfall::none:
    case Shortfall::ownerSilent: break;
    }
    return SelectionReplaceOutcome::clipboardUnreadable;
}

QCoro::Task<SelectionReplaceOutcome> SelectionWatcherService::replaceUnlessCalledOff(QString text,
                                                                                    std::shared_ptr<ReplaceCall> call,
                                                                                    std::function<void()> beforePaste,
                                                                                    ReplaceReport& report)
{
    QPointer<SelectionWatcherService> self(this);
    const QuorCancellationToken token = call->token;
    if (m_quitting) {
        co_return SelectionReplaceOutcome::calledOff;
    }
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
    const bool clear = co_await awaitClipboardWorkWhile([this] { return isBusyWithTheClipboard(); }, clipboardQueueLimit);
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    if (!clear) {
        co_return SelectionReplaceOutcome::anotherUnderWay;
    }
    const ClipboardWorkLease lease(*this);
    // What an earlier replacement still owes goes back first: otherwise the snapshot below would
    // take our own offer for the user's clipboard.
    co_await m_owed->settle(m_owed->current(), OwedClipboard::Ending::otherWork);
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }

    Clipboard& pasteboard = Clipboard::shared();
    // The clipboard managers running, asked while the clipboard is read.
    QFuture<QSet<unsigned long>> askingManagers = QtConcurrent::run(&m_windowQueries, &PasteFacts::clipboardManagerClients);
    // A large clipboard may take its owner seconds to hand over; the user may call the
    // replacement off meanwhile, which ends the read.
    ClipboardSnapshot snapshot;
    if (!token.isCancelled()) {
        snapshot = co_await snapshotPasteboard(pasteboard, token);
    }
    const QList<PasteboardItemSnapshot> snapshots = snapshot.items;
    if (token.isCancelled()) {
        logUndelivered(EditingCommand::paste, Result::cancelled);
        co_return SelectionReplaceOutcome::calledOff;
    }
    if (!snapshot.isComplete()) {
        // What the user had copied could not be put back afterwards: it stays with its owner, and
        // no keys go out.
        co_return unreadableOutcome(snapshot.shortfall);
    }
    // A menu open or a button held elsewhere would take the keys: they wait for it to let go, and
    // the user's clipboard stays with its owner meanwhile.
    const bool keyboardFree = co_await awaitKeyboardFree(token);
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    if (!keyboardFree) {
        logUndelivered(EditingCommand::paste, token.isCancelled() ? Result::cancelled : Result::keyboardGrabbed);
        co_return token.isCancelled() ? SelectionReplaceOutcome::calledOff : SelectionReplaceOutcome::keyboardHeld;
    }
    // Keys where the selection has gone would paste at the caret, where the user did not choose.
    const StaleSelectionCheck::Finding selection =
        co_await StaleSelectionCheck::check(m_windowQueries, m_primary->lastRead(), pasteKeys->windows, token);
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    if (StaleSelectionCheck::isGone(selection)) {
        co_return SelectionReplaceOutcome::selectionGone;
    }
    QSet<unsigned long> managers = co_await askingManagers;
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    // Stamped later than every claim made so far: one the toolkit has not heard of yet (the user's
    // copy a moment ago, on a busy machine) would make the server refuse a claim stamped with the
    // toolkit's last known time, and the target would paste the user's clipboard.
    co_await pasteboard.learnServerTime();
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    if (token.isCancelled()) {
        logUndelivered(EditingCommand::paste, Result::cancelled);
        co_return SelectionReplaceOutcome::calledOff;
    }
    // A client known to read every claim reads this one too: its first read is no paste, and the
    // offer must outlast it. Only while its number still belongs to that program.
    QFuture<QSet<unsigned long>> checking =
        QtConcurrent::run(&m_windowQueries, &PasteFacts::stillTheSame, knownFacts(latestOfferReadersUnasked()));
    const QSet<unsigned long> claimReaders = co_await checking;
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    if (token.isCancelled()) {
        logUndelivered(EditingCommand::paste, Result::cancelled);
        co_return SelectionReplaceOutcome::calledOff;
    }
    const OwedClipboard::Serving serving = servingFor(*pasteKeys, std::move(managers), claimReaders);
    if (beforePaste) {
        beforePaste();
    }
    const QPointer<ServedMimeData> replacement = pasteboard.writeTrackedText(text);
    const qint64 changeCount = pasteboard.changeCount();
    const quint64 debt = m_owed->take(snapshots.isEmpty() ? quor::platform::ClipboardContent() : snapshots.first().content,
                                      text, replacement, changeCount, serving,
                                      [corrected = call->corrected](SelectionReplaceOutcome later) {
                                          if (corrected) {
                                              corrected(later);
                                          }
                                      });
    call->debt = debt;
    std::exception_ptr error;
    try {
        co_return co_await pasteAndFollow(text, replacement, changeCount, debt, *pasteKeys, claimReaders, report, call);
    } catch (...) {
        error = std::current_exception();
    }
    // The user's content goes back over the replacement, or over a keeper's copy of it, unless
    // another program copied since.
    if (self) {
        co_await m_owed->settle(debt, OwedClipboard::Ending::abandoned);
    }
    std::rethrow_exception(error);
}

QCoro::Task<SelectionReplaceOutcome> SelectionWatcherService::pasteAndFollow(QString text,
                                                                            QPointer<ServedMimeData> replacement,
                                                                            qint64 changeCount, quint64 debt,
                                                                            ChosenKeys pasteKeys,
                                                                            QSet<unsigned long> claimReaders,
                                                                            ReplaceReport& report,
                                                                            std::shared_ptr<ReplaceCall> call)
{
    QPointer<SelectionWatcherService> self(this);
    const QuorCancellationToken token = call->token;
    Clipboard& pasteboard = Clipboard::shared();
    const auto watch = std::make_shared<ReplacementFetchWatch>(replacement, pasteboard, changeCount);

    co_await sleepIgnoringCancellation(pasteLead, token);
    Result posted = Result::unavailable;
    if (self) {
        // Armed before the keys: the target's fetch may be served before the worker's answer is.
        if (replacement) {
            replacement->arm();
        }
        watch->noteKeys();
        // A key of the user's since the selection was looked at may have moved it: none go then.
        posted = co_await self->deliverKeys(pasteKeys, token, true);
        // Held since it was let go: the keys wait again, once.
        if (self && posted == Result::keyboardGrabbed) {
            const bool free = co_await self->awaitKeyboardFree(token);
            if (self && free) {
                watch->noteKeys();
                posted = co_await self->deliverKeys(pasteKeys, token, true);
            }
        }
        if (self && posted == Result::posted) {
            m_owed->keysOut(debt);
        }
    }
    if (!self || posted != Result::posted) {
        // Nothing was pasted: the user's content goes back first, over a keeper's copy of the
        // replacement too, so that the words are true.
        if (self) {
            co_await m_owed->settle(debt, OwedClipboard::Ending::abandoned);
        }
        switch (posted) {
        case Result::cancelled: co_return SelectionReplaceOutcome::calledOff;
        case Result::targetChanged: co_return SelectionReplaceOutcome::focusMoved;
        case Result::keyboardGrabbed: co_return SelectionReplaceOutcome::keyboardHeld;
        case Result::userKeyPressed: co_return SelectionReplaceOutcome::keyPressedBeforeThePaste;
        default: co_return SelectionReplaceOutcome::unavailable;
        }
    }
    // A program that took the clipboard over before the keys went out made Qt drop the
    // replacement; the watch saw it go.
    const SelectionReplaceOutcome outcome =
        replacement || watch->isTakenOver()
            ? co_await awaitTargetFetch(*watch, pasteKeys, claimReaders, report, call, debt)
            : SelectionReplaceOutcome::notFetched;
    if (!self) {
        co_return outcome;
    }
    // The wait for the target's fetch is over. Taken over by a program that keeps a copy of the
    // replacement, the target may still fetch from it, unseen (a read taken for its paste may have
    // been the one it makes of every claim): the user's clipboard comes back over that copy at the
    // end of the follow. Pasted, it comes back now; another party that copied something else
    // meanwhile keeps its content. A target known to read every claim that has not pasted yet is
    // still offered the replacement. Otherwise, unfetched, the replacement stays where the user can
    // still paste it, as the words say.
    bool restored = false;
    if (outcome == SelectionReplaceOutcome::calledOffByQuit) {
        // Nobody was told that the result stays: the user's clipboard goes back, the result is in the
        // history.
        co_await m_owed->settle(debt, OwedClipboard::Ending::quit);
        co_return outcome;
    } else if (watch->isTakenOver()) {
        if (outcome != SelectionReplaceOutcome::pasted) {
            m_owed->pasteAwaited(debt);
        }
    } else if (outcome == SelectionReplaceOutcome::pasted) {
        restored = co_await m_owed->settle(debt, OwedClipboard::Ending::fetchWaitOver);
    } else if (outcome == SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim) {
        m_owed->awaitReadersPaste(debt);
    } else {
        m_owed->resultStays(debt);
    }
    if (self) {
        call->follow = followAfterWait(outcome, restored && outcome == SelectionReplaceOutcome::pasted, text, debt,
                                       watch, claimReaders, report, call);
    }
    co_return outcome;
}

std::optional<ReplacementFollow::Setup> SelectionWatcherService::followAfterWait(
    SelectionReplaceOutcome outcome, bool restored, QString text, quint64 debt,
    std::shared_ptr<ReplacementFetchWatch> watch, QSet<unsigned long> claimReaders, ReplaceReport& report,
    std::shared_ptr<ReplaceCall> call)
{
    ReplacementFollow::Setup setup;
    if (restored) {
        setup.start = ReplacementFollow::Phase::afterRestore;
        setup.restoreClaim = m_owed->restoreClaim();
        setup.restoreChangeCount = m_owed->restoreChangeCount();
    } else if (watch->isTakenOver() && m_owed->isOwed()) {
        setup.start = ReplacementFollow::Phase::heldElsewhere;
    } else if (outcome == SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim) {
        setup.start = ReplacementFollow::Phase::reoffered;
        setup.offeredTo = QSet<unsigned long>(report.target.clients.cbegin(), report.target.clients.cend());
        setup.watch = std::move(watch);
    } else if ((outcome == SelectionReplaceOutcome::notFetched || outcome == SelectionReplaceOutcome::unconfirmed)
               && !watch->isTakenOver()) {
        setup.start = ReplacementFollow::Phase::unfetched;
        setup.watch = std::move(watch);
    } else {
        return std::nullopt;
    }
    endFollow();
    m_followCallOff = QuorCancellationToken();
    setup.text = text;
    setup.report = report;
    setup.claimReaders = std::move(claimReaders);
    setup.told = outcome;
    // Counted from the keys, as the wait was.
    setup.until = QDeadlineTimer(lateFetchLimit - pasteFetchLimit, Qt::PreciseTimer);
    setup.token = m_followCallOff;
    setup.owner = this;
    setup.worker = &m_windowQueries;
    setup.owed = m_owed.get();
    setup.debt = debt;
    setup.readsEveryClaim = [self = QPointer<SelectionWatcherService>(this)](quint64 claim, unsigned long client) {
        if (self) {
            self->noteReadsEveryClaim(claim, client);
        }
    };
    setup.tell = [corrected = call->corrected](SelectionReplaceOutcome later) {
        if (corrected) {
            corrected(later);
        }
    };
    setup.log = [](const QString& line) {
        QuorAppLogger::shared(QStringLiteral("QuorZub"))->info(QStringLiteral("Replace, afterwards: ") + line,
                                                               QStringLiteral("watcher"));
    };
    setup.done = [self = QPointer<SelectionWatcherService>(this), token = m_followCallOff] {
        if (self && self->m_followCallOff == token) {
            self->m_isFollowing = false;
        }
    };
    return setup;
}

QCoro::Task<bool> SelectionWatcherService::awaitKeyboardFree(QuorCancellationToken token)
{
    QPointer<SelectionWatcherService> self(this);
    const QDeadlineTimer until(keyboardReleaseLimit, Qt::PreciseTimer);
    // How often the keyboard is looked at meanwhile.
    constexpr std::chrono::milliseconds lookInterval{50};
    for (;;) {
        QFuture<bool> asking = QtConcurrent::run(&m_windowQueries, &KeySynthesizer::isKeyboardGrabbedElsewhere);
        const bool grabbed = co_await asking;
        if (!self || token.isCancelled()) {
            co_return false;
        }
        if (!grabbed) {
            co_return true;
        }
        const qint64 left = until.remainingTime();
        if (left <= 0) {
            co_return false;
        }
        co_await sleepIgnoringCancellation(std::min(lookInterval, std::chrono::milliseconds(left)), token);
        if (!self) {
            co_return false;
        }
    }
}

void SelectionWatcherService::endFollow()
{
    m_followCallOff.cancel();
    m_isFollowing = false;
}

QCoro::Task<SelectionReplaceOutcome> SelectionWatcherService::awaitTargetFetch(ReplacementFetchWatch& watch,
                                                                              ChosenKeys keys,
                                                                              QSet<unsigned long> claimReaders,
                                                                              ReplaceReport& report,
                                                                              std::shared_ptr<ReplaceCall> call,
                                                                              quint64 debt)
{
    QPointer<SelectionWatcherService> self(this);
    watch.startDeadline(pasteFetchLimit);
    // Which client or process made a window is the worker's question.
    QFuture<PasteTarget> asking =
        QtConcurrent::run(&m_windowQueries, &PasteFacts::targetOf, keys.windows, keys.intoThisApplication);
    report.target = co_await asking;
    if (self) {
        m_owed->setTarget(debt, report.target);
    }
    while (self) {
        const bool taken = co_await takeReads(watch, report, m_windowQueries, QPointer<QObject>(self.data()));
        if (!taken) {
            co_return SelectionReplaceOutcome::notFetched;
        }
        const bool over = watch.hasTimedOut();
        std::optional<SelectionReplaceOutcome> judged =
            PasteReadJudge::judge(report.reads, report.target, claimReaders, watch.isTakenOver(), over);
        // A target known to read every claim may paste later still: it is awaited, whoever else read.
        if (over && m_owed->servesOthersUntilPress() && judged != SelectionReplaceOutcome::pasted
            && judged != SelectionReplaceOutcome::takenOver) {
            judged = SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim;
        }
        // A quit came before the reads decided anything the user was told: the result does not stay.
        if (over && m_quitting && !call->outcome && judged != SelectionReplaceOutcome::pasted
            && judged != SelectionReplaceOutcome::takenOver) {
            co_return SelectionReplaceOutcome::calledOffByQuit;
        }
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
    // Known to read an earlier claim of ours on its own, it reads this one so too.
    const bool knownReader = std::any_of(m_offerReaders.cbegin(), m_offerReaders.cend(), [client](const auto& readers) {
        return readers.value(client).value_or(false);
    });
    QHash<unsigned long, std::optional<bool>>& readers = m_offerReaders[claim];
    if (readers.contains(client)) {
        return;
    }
    readers.insert(client, knownReader ? std::optional<bool>(true) : std::nullopt);
    if (!knownReader) {
        classifyReader(QPointer<SelectionWatcherService>(this), claim, requestor, client);
    }
}

QCoro::Task<> SelectionWatcherService::classifyReader(QPointer<SelectionWatcherService> self, quint64 claim,
                                                      unsigned long requestor, unsigned long client)
{
    // A paste the user makes is a read by the application with the keyboard; a read by anyone
    // else was nobody's asking.
    QFuture<std::pair<PasteReader, bool>> asking = QtConcurrent::run(&self->m_windowQueries, [requestor] {
        const PasteReader reader = PasteFacts::readerOf(requestor);
        return std::pair(reader, PasteReadJudge::roleOf(reader, PasteFacts::focusedApplication())
                                     == PasteReadJudge::Role::other);
    });
    const auto [reader, unasked] = co_await asking;
    if (self) {
        // A few at most read claims at once; the oldest is forgotten first.
        if (self->m_readerFacts.size() >= ClaimReadLog::rememberedClients && !self->m_readerFacts.contains(client)) {
            self->m_readerFacts.erase(self->m_readerFacts.begin());
        }
        self->m_readerFacts.insert(client, reader);
    }
    if (self && unasked) {
        self->m_readLog.markReader(client);
    }
    if (self && self->m_offerReaders.contains(claim)) {
        markReader(self->m_offerReaders[claim], client, unasked);
    }
}

void SelectionWatcherService::markReader(QHash<unsigned long, std::optional<bool>>& readers, unsigned long client,
                                         bool unasked)
{
    // Once known to read claims on its own, it stays so for this claim.
    if (!readers.value(client).value_or(false)) {
        readers.insert(client, unasked);
    }
}

void SelectionWatcherService::noteReadsEveryClaim(quint64 claim, unsigned long client)
{
    m_readLog.markReader(client);
    markReader(m_offerReaders[claim], client, true);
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

bool SelectionWatcherService::isKnownKeeper(unsigned long client, const QSet<quint64>& claims) const
{
    if (m_knownKeepers.contains(client)) {
        return true;
    }
    return std::any_of(claims.cbegin(), claims.cend(), [this, client](quint64 claim) {
        return m_offerReaders.value(claim).value(client).value_or(false);
    });
}

OwedClipboard::Serving SelectionWatcherService::servingFor(const ChosenKeys& keys, QSet<unsigned long> managers,
                                                           const QSet<unsigned long>& claimReaders) const
{
    OwedClipboard::Serving serving;
    if (const X11Connection* connection = X11Connection::forCurrentThread()) {
        for (const unsigned long window : {keys.windows.focus, keys.windows.focusedTopLevel}) {
            if (window != 0) {
                serving.target.insert(connection->resourceBase(window));
            }
        }
    }
    // The target gets the replacement whatever program it is, and so does a program seen claiming
    // copies of ours, whatever its name.
    managers.subtract(serving.target);
    for (auto keeper = m_knownKeepers.keyBegin(); keeper != m_knownKeepers.keyEnd(); ++keeper) {
        managers.remove(*keeper);
    }
    serving.managers = std::move(managers);
    // Its paste is a later fetch, maybe seconds later: whoever the user pastes into meanwhile gets
    // what they had copied.
    serving.othersUntilPress = serving.target.intersects(claimReaders);
    return serving;
}

QList<PasteReader> SelectionWatcherService::knownFacts(const QSet<unsigned long>& clients) const
{
    QList<PasteReader> readers;
    for (const unsigned long client : clients) {
        readers.append(m_readerFacts.value(client, PasteReader{client, std::nullopt}));
    }
    return readers;
}
