#pragma once

#include "QuorPlatform/MouseMonitor/QuorPressNotifier.h"
#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"
#include "QuorZubCore/Services/SelectionWatcher/ReplacePhase.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionReplaceOutcome.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "QuorPlatform/Core/QuorCancellationToken.h"

class QThreadPool;
namespace quor::platform {
class ServedMimeData;
}

// Holds where the current Replace stands (its ReplacePhase, moved only through the named transitions
// below, each one log line) and the user's clipboard while a replacement of ours stands in its place.
// Whatever ends that (the wait or the follow, a call-off, an error, other clipboard work, a press of
// the user's, quit, this object's end) puts the user's content back first where the phase says it is
// owed, unless another program copied something else since: that copy stays. A copy of the
// replacement that another program took over (a keeper of every copy) is no such copy: the user's
// content goes back over it. Who is served what while the replacement is on offer is
// ReplaceRules::serve, asked of the phase for each read. Lives on the GUI thread; one per watcher, one
// Replace at a time, each known by its number.
class OwedClipboard : public QObject {
    Q_OBJECT
public:
    // Whether `client`, which read claim `claims` of ours, is known on facts seen before the user could
    // have acted to keep a copy of every claim.
    using KeeperTest = std::function<bool(unsigned long client, const QSet<quint64>& claims)>;
    // Whether `client` was seen taking a claim of ours over as it was: it claims what it reads.
    using ClaimerTest = std::function<bool(unsigned long client)>;

    // What is known of the readers of one Replace's offer when it is claimed.
    struct Readers {
        // The target's clients.
        QSet<unsigned long> target;
        // Clipboard managers known to keep what they read without claiming it.
        QSet<unsigned long> managers;
        // Other clients known to read every claim of ours.
        QSet<unsigned long> claimReaders;
        // The target reads every claim itself: its paste is a later fetch.
        bool targetReadsEveryClaim = false;
    };

    OwedClipboard(QThreadPool& worker, KeeperTest isKeeper, ClaimerTest claimsWhatItReads, QObject* parent = nullptr);
    // Puts the user's content back where it is still owed and the clipboard still holds our claim.
    ~OwedClipboard() override;

    ReplacePhase phase() const { return m_phase; }
    // The current Replace's number.
    quint64 current() const { return m_number; }
    bool isBusy() const { return ReplaceRules::isBusy(m_phase); }
    bool isOwed() const { return ReplaceRules::isOwed(m_phase); }
    bool isFollowed() const { return ReplaceRules::isFollowed(m_phase); }
    // What `reader` would get now, from the rules.
    ReplaceServed servedTo(ReplaceReader reader);

    // Transitions. Each takes the Replace's number and does nothing for another.
    // untouched or over -> checking: a new Replace takes the clipboard's queue. Returns its number.
    quint64 begin();
    // checking -> untouched: it ended before its claim.
    void endUnclaimed(quint64 number);
    // checking -> claimed: `replacement` (with `text`) was just claimed in place of `usersContent`, at
    // the clipboard's change count `changeCount`; `tell` gives the user later words.
    void claim(quint64 number, quor::platform::ClipboardContent usersContent, QString text,
               QPointer<quor::platform::ServedMimeData> replacement, qint64 changeCount, Readers readers,
               std::function<void(SelectionReplaceOutcome)> tell);
    // claimed -> keysOut: presses of the user's count from now on.
    void sendKeys(quint64 number);
    // The window the paste keys went to (a fact beside the phase): a copy it makes of its own stays.
    void setTarget(quint64 number, PasteTarget target);
    // keysOut -> heldElsewhere(Pasted): a program that claims what it reads took the replacement over.
    void holdElsewhere(quint64 number, bool pasteSeen);
    // keysOut or restored -> pasteAwaited: the target reads every claim; others are served only until a
    // press from now on.
    void awaitReadersPaste(quint64 number);
    // keysOut, resultStays or pasteAwaited -> pasteSeen: the target's paste was seen after the wait; the
    // user's clipboard is owed until the restore after its last fetch.
    void seePaste(quint64 number);
    // keysOut or restored -> resultStays: the user was told the result stays on the clipboard.
    void leaveResult(quint64 number);
    // restored -> pasteAwaited: offers the replacement again to a target found to read every claim, its
    // clients `targetClients`. Nothing when it could not be offered.
    QPointer<quor::platform::ServedMimeData> reoffer(quint64 number, QSet<unsigned long> targetClients);
    // The target may still fetch until `until`: a quit waits for it.
    void expectFetchUntil(quint64 number, QDeadlineTimer until);

    // -> settling -> the phase ReplaceRules::phaseAfterSettling gives: puts the user's content back
    // where it is owed, leaves the result where a quit finds the target may still paste it, and tells
    // the words ReplaceRules::lastWords gives. True when the user's content went back. At a quit, a
    // replacement still on offer that nobody but the target read as itself serves the user's content
    // to everyone from now on without a claim of its own: a manager that copies every format of each
    // claim has read it whole already, and a new claim would begin its copy again as the application
    // ends.
    QCoro::Task<bool> settle(quint64 number, ReplaceEnding ending);

    // What the user had on the clipboard, while held.
    const quor::platform::ClipboardContent& usersContent() const { return m_usersContent; }
    // Where the user's content was put back last: our claim number and the clipboard's change count.
    quint64 restoreClaim() const { return m_restoreClaim; }
    qint64 restoreChangeCount() const { return m_restoreChangeCount; }
    // Until when a fetch of the target's is still waited for (expired when none is).
    QDeadlineTimer fetchExpectedUntil() const { return m_fetchUntil; }
    // The clients that read a claim of this Replace's replacement, other than the target's.
    QSet<unsigned long> otherReaders() const;
    bool targetReadsEveryClaim() const { return m_readers.targetReadsEveryClaim; }

signals:
    // `keeper`, a program other than the target, took a replacement of ours over as it was.
    void keeperSeen(const PasteReader& keeper);
    // The user pressed a key or a button where the phase settles at a press: whatever follows the
    // replacement must stop; the Replace is to be settled (ReplaceEnding::userPressed).
    void userMovedOn();

private:
    bool isCurrent(quint64 number) const { return number == m_number && m_phase != ReplacePhase::untouched; }
    void moveTo(ReplacePhase phase, const QString& why);
    bool clipboardHoldsOurClaim() const;
    void payBack();
    // Leaves the result for every reader as the application quits: claimed again where it is still
    // ours, so that a manager keeping every claim copies the result and keeps it once we are gone.
    void leaveResultForQuit();
    QCoro::Task<bool> putBack(ReplaceEnding ending);
    QCoro::Task<bool> putBackOverTakersCopy();
    // Whether the clipboard's new owner took our replacement over as it was (it read it, offers the
    // same text, and is not the target), and no press of the user's came between its read and its
    // claim (a copy the user made there); asked of the worker and of that owner.
    QCoro::Task<bool> ownerOffersOurReplacement();
    void noteRead(quint64 claim, unsigned long requestor);
    void noteServed(quint64 content, unsigned long requestor, bool instead);
    void noteOwnerChange();
    // Whether a client other than the target's was served a replacement of this Replace as it was.
    bool replacementReachedOthers() const;
    ReplaceReader readerOf(unsigned long client) const;
    bool pressedSinceKeys();
    // Serves the replacement on offer as the rules say for each read.
    void serveByTheRules(const QPointer<quor::platform::ServedMimeData>& offer);
    void watchPresses();
    void onPress();
    void forget();

    QThreadPool& m_worker;
    KeeperTest m_isKeeper;
    ClaimerTest m_claimsWhatItReads;
    quor::platform::PressNotifier m_presses;
    quor::detail::SignalRelay m_settled;
    quint64 m_number = 0;
    ReplacePhase m_phase = ReplacePhase::untouched;
    quor::platform::ClipboardContent m_usersContent;
    QString m_text;
    QPointer<quor::platform::ServedMimeData> m_replacement;
    // Our claims of the replacement, and the clipboard's change count at the latest.
    QSet<quint64> m_claims;
    qint64 m_changeCount = 0;
    // The clipboard's owner changes heard when the latest claim was made.
    quint64 m_ownerMark = 0;
    PasteTarget m_target;
    Readers m_readers;
    QSet<unsigned long> m_readersOfClaims;
    // The replacements offered (ServedMimeData serials), and the clients served one of them as it was.
    QSet<quint64> m_offers;
    QSet<unsigned long> m_replacementReaders;
    // The user's presses counted at the keys (or at the replacement offered again), at each other
    // client's last read of a claim of ours, and at the last change of the clipboard's owner.
    quint64 m_pressBaseline = 0;
    QHash<unsigned long, quint64> m_pressesAtRead;
    quint64 m_pressesAtOwnerChange = 0;
    std::function<void(SelectionReplaceOutcome)> m_tell;
    QDeadlineTimer m_fetchUntil;
    quint64 m_restoreClaim = 0;
    qint64 m_restoreChangeCount = 0;
};
