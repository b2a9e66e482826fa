#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"
#include "QuorPlatform/MouseMonitor/QuorPressNotifier.h"
#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionReplaceOutcome.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QThreadPool;
namespace quor::platform {
class ServedMimeData;
}

// The user's clipboard while a replacement of ours stands in its place. It is held from the claim
// of the replacement until it is back, or until the user has been told that the result stays on the
// clipboard; and kept, while the replacement is still followed, for a restore the follow may make.
// Whatever ends it (the wait or the follow, a call-off, an error, other clipboard work, a press of
// the user's, quit, this object's end) puts the user's content back first, unless another program
// copied something else since: that copy stays. So does the target's own later copy. A copy of the
// replacement that another program took over (a manager keeping every copy) is no such copy: the
// user's content goes back over it. Lives on the GUI thread; one per watcher, one debt at a time,
// each known by its number.
//
// While the target may still fetch its paste, a reader that could take the clipboard over (claim
// what it read, as a keeper of every copy or a clipboard sync tool does) must get the replacement:
// the target would paste what it claims. So the user's content is served instead only to the
// clipboard managers known to keep what they read without claiming it, and, where the offer says
// so, to anyone but the target once the user has pressed a key or a button (a paste they ask for
// elsewhere).
class OwedClipboard : public QObject {
    Q_OBJECT
public:
    // What ends a debt, or a part of it.
    enum class Ending {
        // The wait for the target's fetch after the keys, or after a late fetch, is over.
        fetchWaitOver,
        // The follow has ended; it puts nothing back itself.
        followOver,
        // Other clipboard work begins: a new replacement, or a copy of a selection.
        otherWork,
        // The user pressed a key or a button.
        userPressed,
        // The replacement was given up after its claim: its paste keys never went out (a keyboard
        // held, a call-off, the focus moved), or it stopped on an error. The caller tells the user.
        abandoned,
        quit,
    };
    // Whether `client`, which read claim `claims` of ours, is known on facts seen before the user could
    // have acted to keep a copy of every claim: it read one of those claims unasked (another
    // application than the one with the keyboard), or it was seen doing so before.
    using KeeperTest = std::function<bool(unsigned long client, const QSet<quint64>& claims)>;
    // Whether `client` was seen taking a claim of ours over as it was: it claims what it reads.
    using ClaimerTest = std::function<bool(unsigned long client)>;

    // Who a replacement on offer is served to.
    struct Serving {
        // The target's clients: the replacement, always.
        QSet<unsigned long> target;
        // Clipboard managers known to keep what they read without claiming it: the user's content.
        QSet<unsigned long> managers;
        // Anyone else gets the replacement; with this set, only until the user presses a key or a
        // button after the paste keys, and the user's content from then on.
        bool othersUntilPress = false;
    };

    OwedClipboard(QThreadPool& worker, KeeperTest isKeeper, ClaimerTest claimsWhatItReads, QObject* parent = nullptr);
    // Puts the user's content back where it is still owed and the clipboard still holds our claim.
    ~OwedClipboard() override;

    // The replacement `replacement` (with `text`) was just claimed in place of `usersContent`, at the
    // clipboard's change count `changeCount`, and is served as `serving` says (the user's content in
    // all its formats where it is not): what managers keep of the clipboard is what the user copied,
    // not a result the user never copied. `tell` gives the user later words. Returns the debt's
    // number; any earlier one is dropped.
    quint64 take(quor::platform::ClipboardContent usersContent, QString text,
                 QPointer<quor::platform::ServedMimeData> replacement, qint64 changeCount, Serving serving,
                 std::function<void(SelectionReplaceOutcome)> tell);
    // The paste keys are out: presses of the user's count from now on.
    void keysOut(quint64 debt);
    // The window the paste keys went to: a copy it makes of its own stays.
    void setTarget(quint64 debt, PasteTarget target);
    // The target may still fetch its paste (from the replacement on offer, or from a program holding
    // a copy of it): a quit that puts the user's content back says it may paste that instead.
    void pasteAwaited(quint64 debt);
    // The target's paste was seen.
    void pasteSeen(quint64 debt);
    // The offer serves others only until a press: it awaits a target known to read every claim.
    bool servesOthersUntilPress() const { return m_held && m_serving.othersUntilPress; }

    // The user was told that the target pasted, and the replacement is still on the clipboard: it is
    // owed, and a press of the user's now settles it at once. `wordsIfCutShort` are said should it
    // end otherwise than by its restore (nothing: the words stay true).
    void owe(quint64 debt, std::optional<SelectionReplaceOutcome> wordsIfCutShort);
    // The target may still fetch until `until`: a quit waits for it.
    void expectFetchUntil(quint64 debt, QDeadlineTimer until);
    // The user was told that the result stays on the clipboard: nothing is owed now.
    void resultStays(quint64 debt);
    // Offers the replacement again, owed, to a target that reads every claim, its clients `targetClients`,
    // served to others only until the user presses a key or a button (see Serving); a press settles
    // nothing. Said should it end before the target's paste is seen: it may not have pasted. Nothing
    // when it could not be offered.
    QPointer<quor::platform::ServedMimeData> reoffer(quint64 debt, QSet<unsigned long> targetClients);
    // The replacement on offer to a target known to read every claim stays offered so until its paste
    // or the end of the follow; the same words should it end before.
    void awaitKnownReadersPaste(quint64 debt);
    // The target turned out to read claims on its own: the replacement on offer is served to others
    // only until the user presses something from now on, and awaits its paste as above.
    void awaitReadersPaste(quint64 debt);

    // Settles the debt by `ending`: puts the user's content back where it is owed (see above), and
    // for an ending that cuts it short says what is true by then. True when the content went back.
    // Other clipboard work and quit also drop what is kept for the follow. At a quit, a replacement
    // still on offer that nobody but the target read as itself (every other reader, a clipboard
    // manager above all, got the user's content from it) serves the user's content to everyone from
    // now on, without a claim of its own: a manager that copies every format of each claim (xfce4-
    // clipman) has read it whole already, and a new claim would begin its copy again as the
    // application ends.
    QCoro::Task<bool> settle(quint64 debt, Ending ending);
    // Drops whatever is kept for the debt (the follow is over and nothing is owed).
    void release(quint64 debt);

    quint64 current() const { return m_debt; }
    // What the user had on the clipboard, while held.
    const quor::platform::ClipboardContent& usersContent() const { return m_usersContent; }
    bool isOwed() const { return m_held && m_owed; }
    bool isHeld() const { return m_held; }
    // Where the user's content was put back last: our claim number and the clipboard's change count.
    quint64 restoreClaim() const { return m_restoreClaim; }
    qint64 restoreChangeCount() const { return m_restoreChangeCount; }
    // Until when a fetch of the target's is still waited for (expired when none is).
    QDeadlineTimer fetchExpectedUntil() const { return m_fetchUntil; }
    // The clients that read a claim of this debt's replacement, other than the target's.
    QSet<unsigned long> otherReaders() const;


signals:
    // `keeper`, a program other than the target, took a replacement of ours over as it was: it keeps
    // a copy of every claim (a clipboard manager).
    void keeperSeen(const PasteReader& keeper);
    // The user pressed a key or a button while the debt was owed and settles at a press: whatever
    // follows the replacement must stop; the debt is to be settled (Ending::userPressed).
    void userMovedOn();

private:
    bool isCurrent(quint64 debt) const { return m_held && debt == m_debt; }
    bool clipboardHoldsOurClaim() const;
    void payBack();
    // Whether the clipboard's new owner took our replacement over as it was (it read it, offers the
    // same text, and is not the target); asked of the worker and of that owner.
    QCoro::Task<bool> ownerOffersOurReplacement();
    void noteRead(quint64 claim, unsigned long requestor);
    void noteServed(quint64 content, unsigned long requestor, bool instead);
    // Whether a client other than the target's was served a replacement of this debt as it was.
    bool replacementReachedOthers() const;
    void settleOnPress(bool settles);
    // Presses of the user's count from now on.
    void watchPresses();
    bool pressedSinceWatched();
    bool pressedSinceOwed();
    // Whether the read being served now is one the replacement on offer is meant for.
    bool servesTheReplacementNow();
    // Serves the replacement on offer to the readers it is meant for, the user's content to the others.
    void serveAsOwed();
    void onPress();
    void drop();

    QThreadPool& m_worker;
    KeeperTest m_isKeeper;
    ClaimerTest m_claimsWhatItReads;
    quor::platform::PressNotifier m_presses;
    quor::detail::SignalRelay m_settled;
    quint64 m_debt = 0;
    bool m_held = false;
    bool m_owed = false;
    bool m_settling = false;
    quor::platform::ClipboardContent m_usersContent;
    QString m_text;
    QPointer<quor::platform::ServedMimeData> m_replacement;
    // Our claims of the replacement, and the clipboard's change count at the latest.
    QSet<quint64> m_claims;
    qint64 m_changeCount = 0;
    // The clipboard's owner changes heard when the latest claim was made.
    quint64 m_ownerMark = 0;
    PasteTarget m_target;
    QSet<unsigned long> m_readers;
    // The replacements offered for the debt (ServedMimeData serials), and the clients served one of
    // them as it was.
    QSet<quint64> m_offers;
    QSet<unsigned long> m_replacementReaders;
    Serving m_serving;
    // The target may still fetch its paste (see pasteAwaited).
    bool m_pasteAwaited = false;
    std::function<void(SelectionReplaceOutcome)> m_tell;
    std::optional<SelectionReplaceOutcome> m_wordsIfCutShort;
    bool m_settlesOnPress = false;
    quint64 m_pressBaseline = 0;
    QDeadlineTimer m_fetchUntil;
    quint64 m_restoreClaim = 0;
    qint64 m_restoreChangeCount = 0;
};
