#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QThreadPool>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>

#include "QuorPlatform/Core/QuorCancellationToken.h"
#include "QuorPlatform/Core/QuorError.h"
#include "QuorPlatform/KeySynth/QuorEditingChords.h"
#include "QuorPlatform/KeySynth/QuorKeyDelivery.h"
#include "QuorPlatform/KeySynth/QuorKeyTarget.h"
#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"
#include "QuorPlatform/Selection/QuorSelectionTransfer.h"
#include "QuorZubCore/Services/SelectionWatcher/ClaimReadLog.h"
#include "QuorZubCore/Services/SelectionWatcher/OwedClipboard.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteFacts.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"
#include "QuorZubCore/Services/SelectionWatcher/QuitCopyWait.h"
#include "QuorZubCore/Services/SelectionWatcher/ReplaceCall.h"
#include "QuorZubCore/Services/SelectionWatcher/ReplacementFollow.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionMargins.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionReplaceOutcome.h"
#include "QuorZubCore/Services/SelectionWatcher/UserPresses.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quor::platform {
class Clipboard;
class GlobalMouseMonitor;
class PrimarySelection;
class ServedMimeData;
struct MouseButtonEvent;
} // namespace quor::platform

class ReplacementFetchWatch;

// The data of one clipboard item: every format in the order offered, each piece of content kept
// once (one text, one picture) and its encodings made again when they are asked for.
struct PasteboardItemSnapshot {
    quor::platform::ClipboardContent content;

    bool operator==(const PasteboardItemSnapshot& other) const = default;
};

// Notices when the user finishes selecting text in another application, reads that text, and
// later pastes a replacement over it. It alone touches the global mouse stream, the selections,
// the clipboard and synthetic keys. Lives on the GUI thread.
//
// A selection is read from PRIMARY when its owner claimed it after the latest button press;
// otherwise, when allowed, by a synthetic copy whose clipboard change is read and then undone.
class SelectionWatcherService : public QObject {
    Q_OBJECT
public:
    // The current excluded bundle identifiers, lower-cased by the caller.
    using ExcludedBundleIDsProvider = std::function<QSet<QString>()>;
    // True for a global point whose events are to be ignored (the caller's own floating panel).
    using LocationFilter = std::function<bool(QPointF)>;
    // The trimmed selected text, the global point of the release that finished it, and the white
    // space trimming took off it.
    using SelectionHandler = std::function<void(const QString&, QPointF, const SelectionMargins&)>;
    // A finished selection that was too large to read; the error says so to the user.
    using FailureHandler = std::function<void(const QuorError&)>;

    enum class MouseEventType { leftMouseDown, leftMouseUp, other };

    // What the click rules remember between events.
    struct ClickState {
        std::optional<QPointF> mouseDownScreenPoint;
        double mouseDownTimestamp = 0;
        double lastMouseUpTimestamp = 0;
        QPointF lastMouseUpPoint;
    };

    static constexpr double dragDistance = 8.0;
    static constexpr double dragMaximumDuration = 8.0;
    static constexpr double clickGapMinimum = 0.02;
    static constexpr double clickGapMaximum = 0.42;
    static constexpr double clickRadius = 12.0;
    static constexpr std::chrono::milliseconds settleDelay{90};
    static constexpr std::chrono::milliseconds copyWait{105};
    static constexpr std::chrono::milliseconds pasteLead{45};
    // X11 paste is a request the target makes when it gets to it: the replacement waits this long
    // for the target to fetch it; unfetched by then, it did not paste.
    static constexpr std::chrono::milliseconds pasteFetchLimit{1000};
    // After the wait, a fetch by the target is still followed until this long after the paste keys.
    static constexpr std::chrono::milliseconds lateFetchLimit{5000};
    // A copy that lands after copyWait is undone if it lands within this time of the keystroke.
    static constexpr std::chrono::milliseconds lateCopyLimit{1000};
    // How long a selection waits for a busy program to take its gesture in (and publish it) before
    // the selection is given up; a program that does not take the window manager's ping is not
    // waited for.
    static constexpr std::chrono::milliseconds catchUpLimit{1000};
    // How long a replacement waits for a running copy or replacement to finish.
    static constexpr std::chrono::milliseconds clipboardQueueLimit{3000};
    // How long the paste keys wait for another window to let the keyboard go (a menu closed, a
    // button released): keys never go into what holds it.
    static constexpr std::chrono::milliseconds keyboardReleaseLimit{2000};
    // The whole of a quit's settling: the user's clipboard put back (over a copy another program
    // took, which means reading it), the clipboard given up; the rest of the wait for a target's
    // fetch under way comes on top (pasteFetchLimit). With the end of the process after it, the
    // program is gone within 1.5 s (2.5 s).
    static constexpr std::chrono::milliseconds quitSettleLimit{1300};
    // From the quit, how long a manager known only by its program's name is looked for to begin
    // reading our clipboard (one polls every half second); how long one seen copying it is waited for
    // whatever it does, and then while it asks again within quitStallLimit (a busy machine spreads its
    // round of a picture's formats over seconds), up to quitCopyCap: what it copies is the user's.
    static constexpr std::chrono::milliseconds quitLookLimit{1000};
    static constexpr std::chrono::milliseconds quitCopyLimit{4000};
    static constexpr std::chrono::milliseconds quitStallLimit{2500};
    static constexpr std::chrono::milliseconds quitCopyCap{10000};
    // What the giving up of the clipboard may take at the end of it (a few milliseconds, unless the
    // server is held).
    static constexpr std::chrono::milliseconds quitGiveUpLimit{150};
    // How long the keys pressed after a Replace click wait for the replacement it asked for: the
    // application pauses briefly for the window to take the focus back.
    static constexpr std::chrono::milliseconds replaceAskedLimit{2000};

    inline static const QString productBundleID = QStringLiteral("com.tallowmer.quorzub");

    explicit SelectionWatcherService(QObject* parent = nullptr);
    ~SelectionWatcherService() override;

    bool isMonitoring() const { return m_isMonitoring; }
    // From a call of replaceSelection to the end of its wait for the target's fetch.
    bool isReplacing() const { return !m_replaceCalls.isEmpty(); }
    // A copy of a selection, a replacement (ReplaceRules::isBusy), or the watch over a copy that may
    // still land holds the clipboard: other clipboard work waits for it.
    bool isBusyWithTheClipboard() const { return m_isCapturingFallback || m_owed->isBusy() || m_lateCopyGuard; }
    // After a replacement's wait, while it is still followed; other clipboard work ends that.
    bool isFollowingAReplacement() const { return m_owed->isFollowed(); }
    // A replacement stands in the place of the user's clipboard, which is due back (see OwedClipboard).
    bool isOwingTheUsersClipboard() const { return m_owed->isOwed(); }
    // Where the last Replace stands.
    ReplacePhase replacePhase() const { return m_owed->phase(); }
    // Whether the client `client` read what this process offered on the clipboard last on its own,
    // not as a paste the user made; nothing while that is not known (it did not read it, or the
    // answer is still being worked out).
    std::optional<bool> readOurLatestOfferUnasked(unsigned long client) const;

    // Replaces any earlier monitoring and its callbacks.
    void startMonitoring(ExcludedBundleIDsProvider excludedBundleIDs, LocationFilter shouldIgnoreLocation,
                         SelectionHandler onSelection, FailureHandler onFailure = {});
    void stopMonitoring();

    // The selected text (untrimmed) or nothing. Throws SelectionTooLargeError for a selection
    // beyond the size the application works on. Once `token` is cancelled no copy keys go out.
    QCoro::Task<std::optional<QString>> captureSelectedText(bool allowClipboardFallback,
                                                            QuorCancellationToken token = {});
    // Pasted when the replacement was read after the paste keys by the target: its own client or
    // process, a widget of this application when the target is one of its windows, or a process
    // serving it (see PasteReadJudge). The outcome comes as soon as the reads decide it; the
    // clipboard work goes on until the end of the wait for the target's fetch (pasteFetchLimit
    // after the keys), since a target may fetch again, or only then: the user's clipboard comes
    // back at that end, when the target pasted and the replacement is still on the clipboard. A
    // replacement that nobody else read after the keys, or only other programs (a clipboard
    // manager), stays on the clipboard. A clipboard that cannot be read whole (its owner stopped
    // answering; see Clipboard's bounds) is left with its owner and nothing is sent. While
    // monitoring, a click or a new selection made after the call and before the keys calls it off,
    // and so does `callOff`, also while the clipboard is being read. `beforePaste` is called once
    // the user's clipboard has been read whole, before the replacement takes its place and the keys
    // go out. Each replacement, with who read it when until the end of the wait, is one log line,
    // written at that end. Afterwards the replacement is followed a while longer (see
    // ReplacementFollow): where later facts show another outcome, `corrected` is told it. The user's
    // clipboard is held meanwhile by one OwedClipboard, which gives it back however this ends: other
    // clipboard work and quitting settle it first.
    QCoro::Task<SelectionReplaceOutcome> replaceSelection(QString text, QuorCancellationToken callOff = {},
                                                          std::function<void()> beforePaste = {},
                                                          std::function<void(SelectionReplaceOutcome)> corrected = {});
    // The user asked for a replacement (clicked Replace): the keys they press from now on are watched,
    // and a key pressed before the next replaceSelection's paste keys (within replaceAskedLimit) stops
    // them: it may have moved the caret or the selection.
    void noteReplaceAsked();

    // The click rules: whether a left-button release finishes a selection gesture (a drag of more
    // than 8 points in under 8 s, a system double or triple click, or a quick second click close
    // to the previous release). Updates `state` as the watcher does.
    static bool releaseQualifies(ClickState& state, int clickCount, double timestamp, QPointF point);
    static bool isBundleIDExcluded(const std::optional<QString>& bundleID, const std::optional<QString>& ownBundleID,
                                   const QSet<QString>& excludedBundleIDs);
    // Accessibility roles for which a synthetic copy would act on a control instead of text.
    static const QSet<QString>& blockedFallbackAXRoles();
    static bool shouldSkipFallback(const std::optional<QString>& role, const std::optional<QString>& subrole);
    static std::optional<QString> ownBundleIDLowercased();

    // The application quits: clipboard reads are called off, a replacement whose keys are out ends
    // its wait for the target's fetch, what is owed of the user's clipboard goes back, and programs
    // known to read every claim (clipboard managers) get to read it whole before the clipboard is
    // given up, for them to keep it; all within a bound. Runs on QCoreApplication::aboutToQuit, while
    // the clipboard can still be served: the toolkit is left nothing of it to hand over as it ends.
    void settleBeforeQuit();

signals:
    // A quit's settling is over.
    void settledForQuit();
    // A copy or replacement finished with the clipboard (for a replacement: at the end of the wait
    // for the target's fetch, after the user's clipboard came back).
    void clipboardWorkFinished();

private:
    // The callbacks of one startMonitoring.
    struct Callbacks {
        ExcludedBundleIDsProvider excludedBundleIDs;
        LocationFilter shouldIgnoreLocation;
        SelectionHandler onSelection;
        FailureHandler onFailure;
    };
    // A snapshot of the clipboard; incomplete when its owner stopped answering, the read was called
    // off, or the content went beyond the bounds of one read, as `shortfall` says.
    struct ClipboardSnapshot {
        QList<PasteboardItemSnapshot> items;
        quor::platform::SelectionContentRead::Shortfall shortfall = quor::platform::SelectionContentRead::Shortfall::none;

        bool isComplete() const { return shortfall == quor::platform::SelectionContentRead::Shortfall::none; }
    };
    // Marks the clipboard busy with one replacement and frees it however the replacement ends: with
    // an outcome, at a bound, called off, or on an exception.
    // The Replace's own phase holds the queue (ReplaceRules::isBusy); the lease ends the follow of the
    // one before, and makes sure the queue is free again however the replacement ends.
    class ClipboardWorkLease {
    public:
        explicit ClipboardWorkLease(SelectionWatcherService& service);
        ~ClipboardWorkLease();
        ClipboardWorkLease(const ClipboardWorkLease&) = delete;
        ClipboardWorkLease& operator=(const ClipboardWorkLease&) = delete;
        // The Replace that took the queue.
        void hold(quint64 number) { m_number = number; }

    private:
        QPointer<SelectionWatcherService> m_service;
        std::optional<quint64> m_number;
    };
    // Copy or paste keys and the windows they were chosen for.
    struct ChosenKeys {
        quor::platform::EditingCommand command;
        quor::platform::KeyChord chord;
        quor::platform::KeyTarget::Windows windows;
        // The keys go to a window of this application, whose widgets read the clipboard directly.
        bool intoThisApplication = false;
    };
    // The windows copy keys went to.
    struct CopyTarget {
        quor::platform::KeyTarget::Windows windows;
        bool intoThisApplication = false;
    };
    // Copies whose keys went out but whose clipboard change had not come in time: should one still
    // land, the user's clipboard is put back. Shared with the coroutine that watches for them.
    struct LateCopyGuard {
        // The user's content from before those copies.
        QList<PasteboardItemSnapshot> snapshot;
        // Where those copies' keys went: only a copy made there is one of them.
        QList<CopyTarget> targets;
        // The clipboard's change count while nothing has landed.
        qint64 baseline = 0;
        // Late copies that may still land.
        int awaited = 1;
        // A later copy's keys are out: until it has finished, a change is that copy's.
        bool heldForCopy = false;
        // Its own undoing is under way: that change is no landing.
        bool undoing = false;
        // A change came while it watched, not undone yet. Decided as the change comes in.
        bool landed = false;
        // The last of them may land until then.
        QDeadlineTimer until;
        quor::detail::SignalRelay wake;
    };
    // Whether the application quits, and how far its settling has come.
    enum class QuitProgress { running, settling, handingOver, settled };

    // The virtual keys of the copy and paste commands.
    static constexpr int copyVirtualKey = 8;
    static constexpr int pasteVirtualKey = 9;

    // A pause that a cancellation only shortens.
    static QCoro::Task<> sleepIgnoringCancellation(std::chrono::milliseconds duration, QuorCancellationToken token = {});
    void handleGlobalMouseEvent(MouseEventType type, int clickCount, double timestamp, QPointF screenLocation,
                                const Callbacks& callbacks);
    void cancelPendingCapture();
    // The user pressed or finished a selection at server time `timestamp`: replacements asked for
    // before that are called off.
    void callOffReplaces(double timestamp);
    void noteReplaceStart(ReplaceCall& call, std::optional<unsigned long> serverTime);
    static void decide(ReplaceCall& call, SelectionReplaceOutcome outcome);
    static QCoro::Task<> runCapture(QPointer<SelectionWatcherService> self, qint64 generation, Callbacks callbacks,
                                    QPointF point, QuorCancellationToken token);

    QCoro::Task<std::optional<QString>> captureViaClipboardFallback(QuorCancellationToken token);
    // Whether the clipboard's change during a copy's wait is that copy: its owner is the window the
    // keys went to (see PasteFacts::clipboardOwner); where that cannot be told, it is.
    QCoro::Task<bool> changeIsTheCopy(CopyTarget target);
    // Waits within `limit` for the clipboard to change from change count `baseline`; true when it did.
    // While process `copier` is at work the wait goes on, within lateCopyLimit in all, until the user
    // moves on (`token`): a busy machine may hold the program the keys went to back longer than
    // `limit`, and its copy is the selection all the same. A copier that did nothing through a whole
    // `limit` is given up on.
    QCoro::Task<bool> awaitClipboardChange(qint64 baseline, std::chrono::milliseconds limit,
                                           std::optional<qint64> copier, QuorCancellationToken token);
    // What a copy made where the keys went holds, and whether the user's clipboard goes back over it.
    struct LandedCopy {
        std::optional<QString> text;
        bool tooLarge = false;
        bool restore = true;
    };
    // The copy that landed after the copy keys, read at once: the first claim of the clipboard since
    // owner change `ownersBefore` must be the target's (its client or its program's). Nothing where
    // another program copied first: its copy stays. The server's time is known afterwards, so the
    // user's clipboard put back is stamped later than every claim.
    QCoro::Task<std::optional<LandedCopy>> takeLandedCopy(CopyTarget target, quint64 ownersBefore);
    // Whose the copy read is, told from the claims since `ownersBefore`: the target's where only it,
    // or programs keeping a copy of every claim, claimed the clipboard; the target's too where one
    // other program copied after it and offers something else (that copy stays, and the user's
    // clipboard does not go back over it); nothing where it cannot be told.
    QCoro::Task<std::optional<LandedCopy>> attributeLandedCopy(LandedCopy copy, quint64 ownersBefore);
    // The clipboard's text now, as a copy that landed.
    static QCoro::Task<std::optional<LandedCopy>> readLandedCopy();
    // Whether the claims in `owners` after the first are all by that client or by programs known to
    // keep a copy of every claim (asked of the worker: which client and process each is).
    QCoro::Task<bool> onlyKeepersAfterTheFirst(QList<quor::platform::Clipboard::OwnerClaim> owners);
    // Whether every one of `claims` is by a program known to keep a copy of every claim.
    QCoro::Task<bool> onlyKeepers(QList<quor::platform::Clipboard::OwnerClaim> claims);
    // Puts the user's clipboard back over the target's copy, or a keeper's copy of it, judged on
    // every claim heard up to the moment of the claim: another program's copy, even one made a
    // moment ago, stays.
    QCoro::Task<> putBackOverTheTargetsCopy(quor::platform::ClipboardContent users, quint64 ownersBefore);
    // After the put-back (owner changes `heard` then): a keeper that read the target's copy just
    // before may claim it after ours; such a claim, by a keeper that has not read ours, is put back
    // over again, until every keeper has read ours, the next clipboard work begins or the bound.
    static QCoro::Task<> putBackOverKeepersCopies(QPointer<SelectionWatcherService> self,
                                                  quor::platform::ClipboardContent users, quint64 heard);
    static QCoro::Task<> guardLateCopies(QPointer<SelectionWatcherService> self, std::shared_ptr<LateCopyGuard> guard);
    // A copy gave up waiting for its change: the guard watches for it from now on.
    void guardLateCopy(qint64 baseline, const QList<PasteboardItemSnapshot>& snapshot, const CopyTarget& target);
    // Whose the clipboard is now, told of the windows copy keys went to (asked on the worker).
    QCoro::Task<PasteFacts::Owner> clipboardOwner(QList<CopyTarget> targets);
    // Whether the clipboard's new owner made the late copy: the window its keys went to.
    QCoro::Task<bool> landedCopyIsLate(QList<CopyTarget> targets);
    // Another program copied: what the guard would put back is no longer the user's latest.
    void dropLateCopyGuard();
    void noteClipboardChange();
    // Another client read content this process offers: unless it is the application with the
    // keyboard (a paste the user made), it reads claims on its own.
    void noteOwnContentRead(quint64 claim, unsigned long requestor);
    // The clients known to have read what this process offered last on their own: they read every
    // claim.
    QSet<unsigned long> latestOfferReadersUnasked() const;
    // What was seen of the processes of `clients` when they read claims of ours.
    QList<PasteReader> knownFacts(const QSet<unsigned long>& clients) const;
    static QCoro::Task<> classifyReader(QPointer<SelectionWatcherService> self, quint64 claim, unsigned long requestor,
                                        unsigned long client);
    static void markReader(QHash<unsigned long, std::optional<bool>>& readers, unsigned long client, bool unasked);
    // A replacement's follow found `client` reading claim `claim` of ours on its own.
    void noteReadsEveryClaim(quint64 claim, unsigned long client);
    // Whether `client` keeps a copy of every claim, on facts seen before the user could have acted on
    // claims `claims` of ours: it was seen doing so before, or it read one of them unasked.
    bool isKnownKeeper(unsigned long client, const QSet<quint64>& claims) const;
    // A copy's keys go out: until resumeLateCopyGuard, changes are that copy's. Resumed after keys
    // that never went out, a change meanwhile was the earlier copy's.
    void holdLateCopyGuard();
    void resumeLateCopyGuard(bool keysWentOut);
    // Waits (bounded) until a late copy that has landed is undone, so that the next snapshot is of
    // the user's content again.
    QCoro::Task<> awaitLandedLateCopyUndone();
    // Waits while `busy` holds, waking at each end of clipboard work, for at most `limit`; false
    // when it still held then (or the service went).
    QCoro::Task<bool> awaitClipboardWorkWhile(std::function<bool()> busy, std::chrono::milliseconds limit);
    void finishClipboardWork();

    // Reads the whole clipboard (on a worker, when another program holds it); `token` calls the
    // read off. A long or short read is one log line.
    static QCoro::Task<ClipboardSnapshot> snapshotPasteboard(quor::platform::Clipboard& pasteboard,
                                                             QuorCancellationToken token = {});
    static void restorePasteboard(quor::platform::Clipboard& pasteboard, const QList<PasteboardItemSnapshot>& snapshots);
    // The keys that copy or paste in the window they would reach now; nothing where no chord is
    // safe there, and the log says why.
    QCoro::Task<std::optional<ChosenKeys>> commandChord(int virtualKey);
    // Posts the keys on the worker, right after looking again at the window they would reach; when
    // nothing was sent, the log says why. With `presses`, the keys go out only while the user has
    // pressed no key (other than a modifier) since it started, and it watches from the keys on.
    QCoro::Task<quor::platform::KeyDelivery::Result> deliverKeys(ChosenKeys keys, QuorCancellationToken token,
                                                                 std::shared_ptr<UserPresses> presses = {});
    void logUndelivered(quor::platform::EditingCommand command, quor::platform::KeyDelivery::Result result);
    // Waits while another client holds the keyboard, within keyboardReleaseLimit from now; false
    // when it still does then, or `token` called the wait off.
    QCoro::Task<bool> awaitKeyboardFree(QuorCancellationToken token);
    // Why a replacement sent nothing when the user's clipboard could not be read whole.
    static SelectionReplaceOutcome unreadableOutcome(quor::platform::SelectionContentRead::Shortfall shortfall);
    // Does the whole of one replacement, deciding its call's outcome on the way, and logs it.
    static QCoro::Task<> runReplacement(QPointer<SelectionWatcherService> self, QString text,
                                        std::function<void()> beforePaste, std::shared_ptr<ReplaceCall> call);
    QCoro::Task<SelectionReplaceOutcome> replaceUnlessCalledOff(QString text, std::shared_ptr<ReplaceCall> call,
                                                                std::function<void()> beforePaste,
                                                                ReplaceReport& report);
    // Sends the paste keys for `replacement`, just offered (at the clipboard's change count
    // `changeCount`, in the place of the user's clipboard held as debt `debt`), and follows its
    // reads; settles the debt at the end of the wait as the outcome requires.
    QCoro::Task<SelectionReplaceOutcome> pasteAndFollow(QString text, QPointer<quor::platform::ServedMimeData> replacement,
                                                        qint64 changeCount, quint64 debt, ChosenKeys pasteKeys,
                                                        QSet<unsigned long> claimReaders, ReplaceReport& report,
                                                        std::shared_ptr<ReplaceCall> call);
    // What is known of the readers of the replacement for keys `keys`: its target's clients, the
    // clipboard managers `managers` (unless one is the target or was seen claiming a copy of ours), and
    // the clients known to read every claim, `claimReaders`, the target among them perhaps.
    OwedClipboard::Readers readersFor(const ChosenKeys& keys, QSet<unsigned long> managers,
                                      const QSet<unsigned long>& claimReaders) const;
    // The clients known to read every claim of ours: seen reading on their own the claim that stood when
    // the Replace began (`claimBefore`), or our latest.
    QSet<unsigned long> knownClaimReaders(quint64 claimBefore) const;
    // How many reads of their own each of `readers` makes of our claim `claim` (see
    // PasteReadJudge::ClaimReads).
    PasteReadJudge::ClaimReads claimReadsFor(const QSet<unsigned long>& readers, quint64 claim) const;
    // The reads of the target before the paste keys: it reads every claim on its own.
    void noteTargetsReadsBeforeKeys(const ReplaceReport& report, quint64 claim);
    void rememberReader(unsigned long client, const PasteReader& reader);
    // The words of one Replace: first words while none were told, corrections afterwards.
    static std::function<void(SelectionReplaceOutcome)> wordsOf(std::shared_ptr<ReplaceCall> call);
    // What follows a replacement after its wait, if anything.
    std::optional<ReplacementFollow::Setup> followAfterWait(SelectionReplaceOutcome outcome, QString text,
                                                            quint64 debt,
                                                            std::shared_ptr<ReplacementFetchWatch> watch,
                                                            QSet<unsigned long> claimReaders, ReplaceReport& report,
                                                            std::shared_ptr<ReplaceCall> call);
    // Other clipboard work begins: a replacement still followed is left alone from now on.
    void endFollow();
    // Follows the reads of the replacement to the end of the wait for the target's fetch. The
    // call's outcome is decided as soon as they decide it (see PasteReadJudge): pasted,
    // unconfirmed, notFetched or takenOver.
    QCoro::Task<SelectionReplaceOutcome> awaitTargetFetch(ReplacementFetchWatch& watch, ChosenKeys keys,
                                                          ReplaceReport& report, std::shared_ptr<ReplaceCall> call,
                                                          quint64 debt);
    // The user pressed a key or a button while that settles what is owed: the follow ends and the
    // user's clipboard goes back at once.
    static QCoro::Task<> settleAfterPress(QPointer<SelectionWatcherService> self);
    static QCoro::Task<> settleForQuit(QPointer<SelectionWatcherService> self);
    // Runs `task` in an event loop of its own (the application's has returned) until it ends or
    // `limit` has passed.
    void runForQuit(QCoro::Task<> task, std::chrono::milliseconds limit);
    // The clipboard is ours as the application quits: waits until the clipboard managers and the
    // programs known to read every claim have read it whole or it is no longer ours, then gives it
    // up, for them to put back what they keep. One seen copying is waited for as `copying` says; a
    // manager known only by its program's name, within `lookUntil`.
    QCoro::Task<> handOverForQuit(QDeadlineTimer lookUntil, QuitCopyWait copying);
    // Logs why no keys were sent, once for a run of the same reason.
    void logRefusal(const QString& refusal);
    std::optional<QString> frontmostBundleID() const;
    bool isFrontmostAppExcluded(const QSet<QString>& excludedBundleIDs) const;

    std::unique_ptr<quor::platform::GlobalMouseMonitor> m_mouseMonitor;
    std::unique_ptr<QuorTask> m_pendingCaptureTask;
    qint64 m_captureGeneration = 0;
    ClickState m_clicks;
    bool m_isCapturingFallback = false;
    // Counts the clipboard work begun (captures and replacements).
    quint64 m_clipboardWorkStarts = 0;
    // One per replacement under way, called off by a later click or a new selection; they matter
    // until the paste keys are out.
    QList<std::shared_ptr<ReplaceCall>> m_replaceCalls;
    // Fires as each of them ends.
    quor::detail::SignalRelay m_replaceCallEnded;
    // By claim of ours (Clipboard::ownClaimSerial), the clients that read it: whether they did so on
    // their own, once that is known.
    QHash<quint64, QHash<unsigned long, std::optional<bool>>> m_offerReaders;
    // Each client seen reading a claim of ours, with its process then: the server gives a gone
    // client's number to the next one.
    QHash<unsigned long, PasteReader> m_readerFacts;
    // Set while a copy that did not land in time may still land.
    std::shared_ptr<LateCopyGuard> m_lateCopyGuard;
    // Ends the follow of the last replacement.
    QuorCancellationToken m_followCallOff;
    // The keys pressed since the last Replace click, until a replacement takes them over.
    std::shared_ptr<UserPresses> m_pressesSinceAsked;
    QDeadlineTimer m_askedUntil;
    // The user's clipboard while a replacement stands in its place.
    std::unique_ptr<OwedClipboard> m_owed;
    // The reads of copies under way, called off at quit.
    QList<QuorCancellationToken> m_captureReads;
    // Programs seen taking a claim of ours over as it was (they keep a copy of every claim), by
    // client; the process tells a client of theirs from a later one given the same number.
    QHash<unsigned long, PasteReader> m_knownKeepers;
    // Who read which of our claims, and who reads every claim: what a quit hands the clipboard over to.
    ClaimReadLog m_readLog;
    QuitProgress m_quit = QuitProgress::running;
    // The settling's bound, and those of the hand-over after it, all from the quit.
    QDeadlineTimer m_quitDeadline;
    QDeadlineTimer m_quitLookDeadline;
    QDeadlineTimer m_quitCopyDeadline;
    QDeadlineTimer m_quitCopyCap;

    bool m_isMonitoring = false;
    // The last refusal logged, so a run of gestures in one terminal logs it once.
    QString m_lastChordRefusal;
    quor::platform::PrimarySelection* m_primary;
    // One thread that lives as long as the service, so its X connection is made once. Last, so
    // that a query still running ends before the state above goes.
    QThreadPool m_windowQueries;
};
