#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"
#include "QuorZubCore/Services/SelectionWatcher/FetchCounter.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionReplaceOutcome.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class OwedClipboard;
class QThreadPool;
class ReplacementFetchWatch;
class UserPresses;
namespace quor::platform {
class ServedMimeData;
}

// What a replacement saw of its readers: the window the keys went to, every read in the order
// served with what the X server and /proc tell of its reader, and the fetches the reads make up.
struct ReplaceReport {
    PasteTarget target;
    QList<PasteRead> reads;
    FetchCounter fetches;
    // The facts of each client seen, asked once.
    QHash<unsigned long, PasteReader> readers;

    // How many fetches after the keys the target (its own client or process, or a process serving
    // it) has begun.
    int targetFetches() const;
};

// Takes the reads `watch` has seen into `report`, each with its reader's facts (asked on `worker`,
// once per client) and whether it begins a fetch. False when `owner` went meanwhile.
QCoro::Task<bool> takeReads(ReplacementFetchWatch& watch, ReplaceReport& report, QThreadPool& worker,
                            QPointer<QObject> owner);

// After the wait for the target's fetch, follows a replacement a while longer where later facts may
// change what the user was told: a target that fetches only after the wait (a busy program), a
// target that reads every claim on its own (known before, or found so now), whose one read of the
// replacement proved nothing, and a replacement another program holds a copy of, from which the
// target may still fetch. The user's words follow the facts. It acts only while no other clipboard work has begun
// (`token`) and the clipboard holds what it left there, and it takes a read for the target's paste
// only while the user has pressed no key or button since the paste keys: a later read may be a paste
// the user made. The user's clipboard is kept by `owed`, which puts it back, and says what is true,
// however the follow ends. What the follow learns moves the Replace's ReplacePhase through `owed`'s
// transitions; its own steps below say only which facts it watches next.
class ReplacementFollow {
public:
    enum class Step {
        // The replacement is still offered, and the target has not fetched it (as far as is known).
        unfetched,
        // The user's clipboard was put back: does the target read that claim too, unasked?
        afterRestore,
        // The replacement is offered again, to a target known to read every claim (or still offered
        // to one known so before the paste keys).
        reoffered,
        // Another program took the replacement over as it was (a keeper of every copy): the target may
        // fetch its paste from there, unseen, until the end of the follow; the user's clipboard comes
        // back then.
        heldElsewhere,
        over,
    };

    struct Setup {
        Step start = Step::over;
        QString text;
        ReplaceReport report;
        QSet<unsigned long> claimReaders;
        // For `reoffered`: the clients the replacement is served to.
        QSet<unsigned long> offeredTo;
        // What the user was told last.
        SelectionReplaceOutcome told = SelectionReplaceOutcome::notFetched;
        // For `unfetched`: the watch over the replacement on offer.
        std::shared_ptr<ReplacementFetchWatch> watch;
        // For `afterRestore`: the claim that put the user's clipboard back, and the clipboard's
        // change count then.
        quint64 restoreClaim = 0;
        qint64 restoreChangeCount = 0;
        // The last moment a late fetch is still followed.
        QDeadlineTimer until;
        QuorCancellationToken token;
        QPointer<QObject> owner;
        QThreadPool* worker = nullptr;
        // Holds the user's clipboard, debt number `debt`.
        QPointer<OwedClipboard> owed;
        quint64 debt = 0;
        // `client` read claim `claim` of ours without being asked to paste it.
        std::function<void(quint64 claim, unsigned long client)> readsEveryClaim;
        std::function<void(SelectionReplaceOutcome)> tell;
        std::function<void(const QString&)> log;
        // The user's presses since the paste keys, asked on `worker`.
        std::shared_ptr<UserPresses> presses;
    };

    static void start(Setup setup);

private:
    explicit ReplacementFollow(Setup setup);
    static QCoro::Task<> run(std::shared_ptr<ReplacementFollow> follow);

    QCoro::Task<Step> followUnfetched();
    QCoro::Task<Step> followRestored();
    QCoro::Task<Step> followReoffer();
    QCoro::Task<Step> followHeldElsewhere();
    // Waits out a further fetch after the target's last one, then puts the user's clipboard back;
    // false when it did not go back (another program copied meanwhile, or the follow was ended).
    QCoro::Task<bool> restoreAfterLastFetch(ReplacementFetchWatch& watch);
    // The target pasted: the user's clipboard is owed until the restore after its last fetch.
    void toldPasted();
    QCoro::Task<bool> userPressed();
    // The target's first fetch of the claim `report` follows, and its client; nothing before one.
    std::optional<unsigned long> targetClient(const ReplaceReport& report) const;
    bool isWanted() const;
    void tell(SelectionReplaceOutcome outcome);

    Setup m_setup;
};
