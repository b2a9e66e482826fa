#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include "QuorKit/Utilities/QuorAppLogger.h"
#include "QuorPlatform/KeySynth/QuorKeySynthesizer.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"
#include "QuorZubCore/Services/SelectionWatcher/ReplacementFetchWatch.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace KeySynthesizer = quor::platform::KeySynthesizer;

// The wait after the paste keys, for the keyboard before them, and what follows a replacement after
// its wait.

std::optional<ReplacementFollow::Setup> SelectionWatcherService::followAfterWait(
    SelectionReplaceOutcome outcome, QString text, quint64 debt,
    std::shared_ptr<ReplacementFetchWatch> watch, QSet<unsigned long> claimReaders, ReplaceReport& report,
    std::shared_ptr<ReplaceCall> call)
{
    // Where the wait left the Replace says what is followed.
    ReplacementFollow::Setup setup;
    switch (m_owed->phase()) {
    case ReplacePhase::restored:
        setup.start = ReplacementFollow::Step::afterRestore;
        setup.restoreClaim = m_owed->restoreClaim();
        setup.restoreChangeCount = m_owed->restoreChangeCount();
        break;
    case ReplacePhase::heldElsewhere:
    case ReplacePhase::heldElsewherePasted: setup.start = ReplacementFollow::Step::heldElsewhere; break;
    case ReplacePhase::pasteAwaited:
        setup.start = ReplacementFollow::Step::reoffered;
        setup.offeredTo = QSet<unsigned long>(report.target.clients.cbegin(), report.target.clients.cend());
        setup.watch = std::move(watch);
        break;
    case ReplacePhase::resultStays:
        setup.start = ReplacementFollow::Step::unfetched;
        setup.watch = std::move(watch);
        break;
    default: return std::nullopt;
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
    setup.presses = call->presses;
    setup.readsEveryClaim = [self = QPointer<SelectionWatcherService>(this)](quint64 claim, unsigned long client) {
        if (self) {
            self->noteReadsEveryClaim(claim, client);
        }
    };
    setup.tell = wordsOf(call);
    setup.log = [](const QString& line) {
        QuorAppLogger::shared(QStringLiteral("QuorZub"))->info(QStringLiteral("Replace, afterwards: ") + line,
                                                               QStringLiteral("watcher"));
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
}

QCoro::Task<SelectionReplaceOutcome> SelectionWatcherService::awaitTargetFetch(ReplacementFetchWatch& watch,
                                                                              ChosenKeys keys,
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
            PasteReadJudge::judge(report.reads, report.target, call->claimReads, watch.isTakenOver(), over);
        const bool pastedOrTaken =
            judged == SelectionReplaceOutcome::pasted || judged == SelectionReplaceOutcome::takenOver;
        // A target known to read every claim may paste later still: it is awaited, whoever else read.
        if (over && m_owed->targetReadsEveryClaim() && !pastedOrTaken) {
            judged = SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim;
        }
        if (over) {
            noteTargetsReadsBeforeKeys(report, call->claim);
        }
        // Quitting, a target that has not pasted may paste still: the quit's settling says what it
        // leaves, as the first words.
        if (over && m_quit != QuitProgress::running && !pastedOrTaken) {
            co_return judged.value_or(SelectionReplaceOutcome::notFetched);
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

