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
#include <QTimer>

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
    // Keys count from the Replace click on, where it was told of.
    if (m_pressesSinceAsked && !m_askedUntil.hasExpired()) {
        call->presses = std::exchange(m_pressesSinceAsked, nullptr);
    }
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

std::function<void(SelectionReplaceOutcome)> SelectionWatcherService::wordsOf(std::shared_ptr<ReplaceCall> call)
{
    return [call](SelectionReplaceOutcome outcome) {
        if (!call->outcome) {
            decide(*call, outcome);
        } else if (call->corrected) {
            call->corrected(outcome);
        }
    };
}

void SelectionWatcherService::noteReplaceAsked()
{
    auto presses = std::make_shared<UserPresses>();
    // Started on the worker, before anything a replacement asks of it there.
    m_windowQueries.start([presses] { presses->start(); });
    m_pressesSinceAsked = presses;
    m_askedUntil = QDeadlineTimer(replaceAskedLimit, Qt::PreciseTimer);
    // Never asked for, the watch goes: its connection would fill with the user's presses.
    QTimer::singleShot(replaceAskedLimit, this, [this, presses] {
        if (m_pressesSinceAsked == presses) {
            m_pressesSinceAsked.reset();
        }
    });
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
    // Nobody clicked: the application is quitting, and the keys never went out.
    if (outcome == SelectionReplaceOutcome::calledOff && self && self->m_quit != QuitProgress::running) {
        outcome = ReplaceRules::lastWords(ReplacePhase::claimed, ReplaceEnding::quit).value_or(outcome);
    }
    decide(*call, outcome);
    if (self) {
        self->m_replaceCalls.removeOne(call);
        self->m_replaceCallEnded.fire();
    }
    QuorAppLogger::shared(QStringLiteral("QuorZub"))
        ->info(PasteReadJudge::describe(*call->outcome, report.reads, report.target), QStringLiteral("watcher"));
    if (self && call->follow && !self->m_followCallOff.isCancelled()) {
        ReplacementFollow::start(std::move(*call->follow));
    } else if (self && call->debt) {
        // Nothing follows: whatever is still owed goes back now.
        co_await self->m_owed->settle(*call->debt, ReplaceEnding::followOver);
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
    if (m_quit != QuitProgress::running) {
        co_return SelectionReplaceOutcome::calledOff;
    }
    // The keys the user presses from now on, where the click was not told of (a watch started at
    // the click is taken as it is). The server's time now tells the user's later clicks from the one
    // that asked for this.
    const bool watchFromNow = !call->presses;
    if (watchFromNow) {
        call->presses = std::make_shared<UserPresses>();
    }
    // Named rather than made inside the co_await: GCC 12 destroys a temporary lambda's copies there
    // twice.
    QFuture<std::optional<unsigned long>> asking =
        QtConcurrent::run(&m_windowQueries, [presses = call->presses, watchFromNow] {
            if (watchFromNow) {
                presses->start();
            }
            return PasteFacts::serverTime();
        });
    const std::optional<unsigned long> startedAt = co_await asking;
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
    ClipboardWorkLease lease(*this);
    const quint64 claimStanding = Clipboard::shared().ownClaimSerial();
    // What an earlier replacement still owes goes back first: otherwise the snapshot below would
    // take our own offer for the user's clipboard. It ends without handing the event loop over, so
    // the queue is this Replace's from here on.
    co_await m_owed->settle(m_owed->current(), ReplaceEnding::otherWork);
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    const quint64 debt = m_owed->begin();
    const quint64 claimBefore = claimStanding;
    lease.hold(debt);
    call->debt = debt;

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
    // A client known to read every claim reads this one too: its first read of each claim is no paste,
    // and the offer must outlast it. Only while its number still belongs to that program.
    QFuture<QSet<unsigned long>> checking =
        QtConcurrent::run(&m_windowQueries, &PasteFacts::stillTheSame, knownFacts(knownClaimReaders(claimBefore)));
    const QSet<unsigned long> claimReaders = co_await checking;
    if (!self) {
        co_return SelectionReplaceOutcome::unavailable;
    }
    if (token.isCancelled()) {
        logUndelivered(EditingCommand::paste, Result::cancelled);
        co_return SelectionReplaceOutcome::calledOff;
    }
    OwedClipboard::Readers readers = readersFor(*pasteKeys, std::move(managers), claimReaders);
    if (beforePaste) {
        beforePaste();
    }
    const QPointer<ServedMimeData> replacement = pasteboard.writeTrackedText(text);
    const qint64 changeCount = pasteboard.changeCount();
    call->claim = pasteboard.ownClaimSerial();
    call->claimReads = claimReadsFor(claimReaders, call->claim);
    m_owed->claim(debt, snapshots.isEmpty() ? quor::platform::ClipboardContent() : snapshots.first().content, text,
                  replacement, changeCount, std::move(readers), wordsOf(call));
    std::exception_ptr error;
    try {
        co_return co_await pasteAndFollow(text, replacement, changeCount, debt, *pasteKeys, claimReaders, report, call);
    } catch (...) {
        error = std::current_exception();
    }
    // The user's content goes back over the replacement, or over a keeper's copy of it, unless
    // another program copied since.
    if (self) {
        co_await m_owed->settle(debt, ReplaceEnding::abandoned);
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
        // A key of the user's since the Replace click may have moved the selection: none go then.
        posted = co_await self->deliverKeys(pasteKeys, token, call->presses);
        // Held since it was let go: the keys wait again, once.
        if (self && posted == Result::keyboardGrabbed) {
            const bool free = co_await self->awaitKeyboardFree(token);
            if (self && free) {
                watch->noteKeys();
                posted = co_await self->deliverKeys(pasteKeys, token, call->presses);
            }
        }
        if (self && posted == Result::posted) {
            m_owed->sendKeys(debt);
        }
    }
    if (!self || posted != Result::posted) {
        // Nothing was pasted: the user's content goes back first, over a keeper's copy of the
        // replacement too, so that the words are true.
        if (self) {
            co_await m_owed->settle(debt, ReplaceEnding::abandoned);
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
            ? co_await awaitTargetFetch(*watch, pasteKeys, report, call, debt)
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
    // still paste it, as the words say. Quitting, the target that may still paste gets the result:
    // the rules leave it for every reader, and the words say so.
    const bool pasted = outcome == SelectionReplaceOutcome::pasted;
    if (watch->isTakenOver()) {
        m_owed->holdElsewhere(debt, pasted);
    } else if (pasted) {
        co_await m_owed->settle(debt, ReplaceEnding::fetchWaitOver);
    } else if (m_quit != QuitProgress::running) {
        co_await m_owed->settle(debt, ReplaceEnding::quit);
        co_return call->outcome.value_or(outcome);
    } else if (outcome == SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim) {
        m_owed->awaitReadersPaste(debt);
    } else {
        m_owed->leaveResult(debt);
    }
    if (self) {
        call->follow = followAfterWait(outcome, text, debt, watch, claimReaders, report, call);
    }
    co_return outcome;
}
