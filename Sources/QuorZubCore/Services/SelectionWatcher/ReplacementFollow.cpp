#include "QuorZubCore/Services/SelectionWatcher/ReplacementFollow.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorServedMimeData.h"
#include "QuorPlatform/X11/QuorX11Connection.h"
#include "QuorZubCore/Services/SelectionWatcher/OwedClipboard.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"
#include "QuorZubCore/Services/SelectionWatcher/ReplacementFetchWatch.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"
#include "QuorZubCore/Services/SelectionWatcher/UserPresses.h"

#include <QThreadPool>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <iterator>

using quor::platform::Clipboard;
using quor::platform::X11Connection;

namespace {
bool isTheTargets(const PasteRead& read, const PasteTarget& target)
{
    const PasteReadJudge::Role role = PasteReadJudge::roleOf(read.reader, target);
    return role == PasteReadJudge::Role::target || role == PasteReadJudge::Role::helper
           || (role == PasteReadJudge::Role::thisProcess && target.isThisApplication);
}

// Whether `content` offers the format a reader asked for by its X name: the X names of plain text
// are its "text/plain".
bool offersAskedFormat(const quor::platform::ClipboardContent& content, const QString& asked)
{
    const bool plainText = asked == QLatin1String("COMPOUND_TEXT")
                           || quor::platform::ClipboardContent::plainTextNames().contains(asked.toLatin1());
    if (!plainText) {
        return content.offers(asked);
    }
    const QStringList names = content.names();
    return std::any_of(names.cbegin(), names.cend(),
                       [](const QString& name) { return name.startsWith(QLatin1String("text/plain")); });
}

std::chrono::milliseconds remaining(const QDeadlineTimer& until)
{
    return std::chrono::milliseconds(std::max<qint64>(until.remainingTime(), 0));
}
} // namespace

int ReplaceReport::targetFetches() const
{
    return static_cast<int>(std::count_if(reads.cbegin(), reads.cend(), [this](const PasteRead& read) {
        return read.startsFetch && read.msAfterKeys && isTheTargets(read, target);
    }));
}

QCoro::Task<bool> takeReads(ReplacementFetchWatch& watch, ReplaceReport& report, QThreadPool& worker,
                            QPointer<QObject> owner)
{
    const X11Connection* connection = X11Connection::forCurrentThread();
    while (const std::optional<ReplacementFetchWatch::Read> read = watch.takeRead()) {
        PasteReader reader;
        bool startsFetch = true;
        if (read->requestor != 0 && connection != nullptr) {
            const unsigned long client = connection->resourceBase(read->requestor);
            if (!report.readers.contains(client)) {
                QFuture<PasteReader> facts = QtConcurrent::run(&worker, &PasteFacts::readerOf, read->requestor);
                const PasteReader asked = co_await facts;
                if (!owner) {
                    co_return false;
                }
                report.readers.insert(client, asked);
            }
            reader = report.readers.value(client);
            startsFetch = report.fetches.note(client, read->target, read->request);
        }
        report.reads.append({reader, read->msAfterClaim, read->msAfterKeys, startsFetch});
    }
    co_return static_cast<bool>(owner);
}

void ReplacementFollow::start(Setup setup)
{
    run(std::shared_ptr<ReplacementFollow>(new ReplacementFollow(std::move(setup))));
}

ReplacementFollow::ReplacementFollow(Setup setup) : m_setup(std::move(setup))
{
}

QCoro::Task<> ReplacementFollow::run(std::shared_ptr<ReplacementFollow> follow)
{
    Step phase = follow->m_setup.start;
    while (phase != Step::over && follow->isWanted()) {
        switch (phase) {
        case Step::unfetched:
            phase = co_await follow->followUnfetched();
            break;
        case Step::afterRestore:
            phase = co_await follow->followRestored();
            break;
        case Step::reoffered:
            phase = co_await follow->followReoffer();
            break;
        case Step::heldElsewhere:
            phase = co_await follow->followHeldElsewhere();
            break;
        case Step::over: break;
        }
    }
    // However it ended, what is still owed goes back now, and the words say what is true.
    if (follow->m_setup.owed) {
        co_await follow->m_setup.owed->settle(follow->m_setup.debt, ReplaceEnding::followOver);
    }
}

bool ReplacementFollow::isWanted() const
{
    return m_setup.owner && m_setup.owed && !m_setup.token.isCancelled();
}

void ReplacementFollow::toldPasted()
{
    tell(SelectionReplaceOutcome::pasted);
    m_setup.owed->seePaste(m_setup.debt);
}

void ReplacementFollow::tell(SelectionReplaceOutcome outcome)
{
    if (outcome != m_setup.told) {
        m_setup.told = outcome;
        m_setup.tell(outcome);
    }
}

QCoro::Task<bool> ReplacementFollow::userPressed()
{
    QFuture<bool> asking =
        QtConcurrent::run(m_setup.worker, [presses = m_setup.presses] { return !presses || presses->pressedSinceStart(); });
    const bool pressed = co_await asking;
    if (pressed && isWanted()) {
        m_setup.log(QStringLiteral("the user pressed a key or a button since the paste keys, so a later read may be a "
                                   "paste of theirs: the replacement is no longer followed"));
    }
    co_return pressed;
}

std::optional<unsigned long> ReplacementFollow::targetClient(const ReplaceReport& report) const
{
    for (const PasteRead& read : report.reads) {
        if (read.startsFetch && read.reader.client != 0 && isTheTargets(read, m_setup.report.target)) {
            return read.reader.client;
        }
    }
    return std::nullopt;
}

QCoro::Task<ReplacementFollow::Step> ReplacementFollow::followUnfetched()
{
    ReplacementFetchWatch& watch = *m_setup.watch;
    watch.startDeadline(remaining(m_setup.until));
    for (;;) {
        const bool taken = co_await takeReads(watch, m_setup.report, *m_setup.worker, m_setup.owner);
        if (!taken || !isWanted()) {
            co_return Step::over;
        }
        const std::optional<SelectionReplaceOutcome> judged =
            PasteReadJudge::judge(m_setup.report.reads, m_setup.report.target, m_setup.claimReaders, false, false);
        if (judged == SelectionReplaceOutcome::pasted) {
            const bool pressed = co_await userPressed();
            if (pressed || !isWanted()) {
                co_return Step::over;
            }
            m_setup.log(QStringLiteral("the target fetched the replacement after the wait, %1 ms after the keys: pasted")
                            .arg(m_setup.report.reads.last().msAfterKeys.value_or(0)));
            toldPasted();
            const bool restored = co_await restoreAfterLastFetch(watch);
            co_return restored ? Step::afterRestore : Step::over;
        }
        if (watch.isTakenOver() || watch.hasTimedOut()) {
            co_return Step::over;
        }
        co_await watch.nextEvent();
    }
}

QCoro::Task<bool> ReplacementFollow::restoreAfterLastFetch(ReplacementFetchWatch& watch)
{
    // The target may fetch again, as after the keys.
    watch.startDeadline(SelectionWatcherService::pasteFetchLimit);
    m_setup.owed->expectFetchUntil(m_setup.debt, QDeadlineTimer(SelectionWatcherService::pasteFetchLimit));
    // Taken over meanwhile, the target may still fetch from the program that took it: the wait runs
    // on all the same.
    while (!watch.hasTimedOut()) {
        const bool taken = co_await takeReads(watch, m_setup.report, *m_setup.worker, m_setup.owner);
        if (!taken || !isWanted()) {
            co_return false;
        }
        if (!watch.hasTimedOut()) {
            co_await watch.nextEvent();
        }
    }
    if (!isWanted()) {
        co_return false;
    }
    // Taken over, the user's clipboard goes back over a copy of the replacement, not over another.
    const bool restored = co_await m_setup.owed->settle(m_setup.debt, ReplaceEnding::fetchWaitOver);
    if (!restored || !isWanted()) {
        co_return false;
    }
    m_setup.restoreClaim = m_setup.owed->restoreClaim();
    m_setup.restoreChangeCount = m_setup.owed->restoreChangeCount();
    co_return true;
}

QCoro::Task<ReplacementFollow::Step> ReplacementFollow::followRestored()
{
    if (m_setup.report.target.isThisApplication) {
        co_return Step::over;
    }
    ReplacementFetchWatch watch(m_setup.restoreClaim, Clipboard::shared(), m_setup.restoreChangeCount);
    // A program that reads every claim does so within moments of it.
    watch.startDeadline(SelectionWatcherService::pasteFetchLimit);
    ReplaceReport restored{m_setup.report.target, {}, {}, m_setup.report.readers};
    // Only a read with no press of the user's since the clipboard came back shows that the target
    // reads every claim: after one, it may be the user's own paste of their clipboard.
    QFuture<void> watching = QtConcurrent::run(m_setup.worker, [presses = m_setup.presses] {
        if (presses) {
            presses->start();
        }
    });
    co_await watching;
    for (;;) {
        const bool taken = co_await takeReads(watch, restored, *m_setup.worker, m_setup.owner);
        if (!taken || !isWanted()) {
            co_return Step::over;
        }
        m_setup.report.readers = restored.readers;
        if (const std::optional<unsigned long> client = targetClient(restored)) {
            const bool pressed = co_await userPressed();
            if (!isWanted()) {
                co_return Step::over;
            }
            if (pressed) {
                // Its read of the replacement may have been the same read of every claim: whether it
                // pasted is not known.
                if (m_setup.told == SelectionReplaceOutcome::pasted) {
                    tell(SelectionReplaceOutcome::pasteNotSeen);
                }
                co_return Step::over;
            }
            m_setup.readsEveryClaim(m_setup.restoreClaim, *client);
            // Reads that came meanwhile count too.
            const bool takenSince = co_await takeReads(watch, restored, *m_setup.worker, m_setup.owner);
            if (!takenSince || !isWanted()) {
                co_return Step::over;
            }
            if (m_setup.report.targetFetches() >= 2) {
                m_setup.log(QStringLiteral("the target read the clipboard put back unasked: it reads every claim, and "
                                           "it had fetched the replacement twice after the keys: pasted"));
                co_return Step::over;
            }
            QSet<unsigned long> targetClients(m_setup.report.target.clients.cbegin(), m_setup.report.target.clients.cend());
            targetClients.insert(*client);
            const QPointer<quor::platform::ServedMimeData> offered = m_setup.owed->reoffer(m_setup.debt, targetClients);
            if (restored.targetFetches() >= 2) {
                m_setup.log(QStringLiteral("the target read the clipboard put back twice, unasked once: it pasted the "
                                           "user's old clipboard; the replacement is on the clipboard again"));
                m_setup.owed->leaveResult(m_setup.debt);
                tell(SelectionReplaceOutcome::oldClipboardPasted);
                co_return Step::over;
            }
            if (!offered) {
                co_return Step::over;
            }
            m_setup.log(QStringLiteral("the target read the clipboard put back unasked: it reads every claim, so its "
                                       "one read of the replacement proved nothing; the replacement is offered again"));
            m_setup.claimReaders.insert(*client);
            m_setup.offeredTo = targetClients;
            m_setup.report.reads.clear();
            // Offered in answer to its read of the clipboard put back, which may still be under way:
            // what it asks of the offer next belongs to that read while it asks for formats the
            // clipboard put back offered and it has not asked for yet.
            m_setup.report.fetches = restored.fetches;
            m_setup.report.fetches.carryOver([users = m_setup.owed->usersContent()](unsigned long target) {
                X11Connection* connection = X11Connection::forCurrentThread();
                return connection != nullptr && offersAskedFormat(users, QString::fromLatin1(connection->atomName(target)));
            });
            m_setup.watch = std::make_shared<ReplacementFetchWatch>(offered, Clipboard::shared(),
                                                                    Clipboard::shared().changeCount());
            m_setup.watch->noteKeys();
            co_return Step::reoffered;
        }
        if (watch.isTakenOver() || watch.hasTimedOut()) {
            co_return Step::over;
        }
        co_await watch.nextEvent();
    }
}

QCoro::Task<ReplacementFollow::Step> ReplacementFollow::followReoffer()
{
    ReplacementFetchWatch& watch = *m_setup.watch;
    watch.startDeadline(std::max(remaining(m_setup.until), SelectionWatcherService::pasteFetchLimit));
    for (;;) {
        const bool taken = co_await takeReads(watch, m_setup.report, *m_setup.worker, m_setup.owner);
        if (!taken || !isWanted()) {
            co_return Step::over;
        }
        // Only the target's clients' reads can be its paste: what a program claiming what it reads, or
        // another program before the user pressed anything, read of the offer is no paste of the
        // target's.
        QList<PasteRead> ofTheReplacement;
        std::copy_if(m_setup.report.reads.cbegin(), m_setup.report.reads.cend(), std::back_inserter(ofTheReplacement),
                     [this](const PasteRead& read) { return m_setup.offeredTo.contains(read.reader.client); });

        // Offered to the target's clients only, the replacement is read by nobody the user pastes
        // into: the target's next fetch is its paste, whatever the user pressed meanwhile.
        if (PasteReadJudge::judge(ofTheReplacement, m_setup.report.target, m_setup.claimReaders, false, false)
            == SelectionReplaceOutcome::pasted) {
            m_setup.log(QStringLiteral("the target fetched the replacement offered again: pasted"));
            toldPasted();
            co_await restoreAfterLastFetch(watch);
            co_return Step::over;
        }
        if (watch.isTakenOver()) {
            m_setup.log(QStringLiteral("another program took the replacement offered again over: the target may fetch "
                                       "it from there"));
            co_return Step::heldElsewhere;
        }
        if (watch.hasTimedOut()) {
            // The user's clipboard goes back as a claim of its own, and the words say the paste was
            // not seen.
            m_setup.log(QStringLiteral("the target did not fetch the replacement offered again: the user's clipboard "
                                       "goes back"));
            co_return Step::over;
        }
        co_await watch.nextEvent();
    }
}

QCoro::Task<ReplacementFollow::Step> ReplacementFollow::followHeldElsewhere()
{
    m_setup.owed->holdElsewhere(m_setup.debt, m_setup.told == SelectionReplaceOutcome::pasted);
    try {
        co_await quorSleep(remaining(m_setup.until), m_setup.token);
    } catch (const QuorCancelledError&) {
        // Other clipboard work, or the quit, settles what is owed itself.
    }
    co_return Step::over;
}
