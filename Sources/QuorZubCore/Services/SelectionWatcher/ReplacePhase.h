#pragma once

#include "QuorZubCore/Services/SelectionWatcher/SelectionReplaceOutcome.h"

#include <QString>

#include <optional>

// Where one Replace stands, from the moment it takes the clipboard's queue to the moment nothing of it
// is followed any more. Every decision about a Replace (who is served what, what a press, a second
// Replace or a quit does, whether the clipboard is busy, what the last words are) reads this one fact
// and the few facts beside it; OwedClipboard holds it and moves it only through named transitions.
enum class ReplacePhase {
    // Nothing of a Replace is on the clipboard: none began, or the last ended before its claim.
    untouched,
    // The user's clipboard is read and the selection checked; nothing is claimed yet.
    checking,
    // The replacement stands in the user's clipboard's place; the paste keys are not out yet.
    claimed,
    // The paste keys are out, and the target's fetch is awaited: the wait after the keys.
    keysOut,
    // After the wait: the target reads every claim, and its paste is awaited (offered to it) until the
    // end of the follow.
    pasteAwaited,
    // After the wait: the target fetched; the user's clipboard goes back after its last fetch.
    pasteSeen,
    // A program that claims what it reads took the replacement over before the target's paste was
    // seen: the target may fetch it from that copy. The user's clipboard goes back over the copy at
    // the end of the follow.
    heldElsewhere,
    // The same, once the target's paste was seen.
    heldElsewherePasted,
    // The user's clipboard is going back.
    settling,
    // The user's clipboard is back; followed a while, in case the target reads that claim unasked.
    restored,
    // The user was told that the result stays on the clipboard; a late fetch is still followed.
    resultStays,
    // Over: the user's clipboard is back, or another program's copy stays.
    settled,
    // Over: the result stays on the clipboard for every reader (told so, or left as the application
    // quit while the target might still paste).
    resultLeft,
};

// What ends a phase from outside the Replace's own course, or closes a part of it.
enum class ReplaceEnding {
    // The wait for the target's fetch after the keys, or after a late fetch, is over.
    fetchWaitOver,
    // The follow has ended.
    followOver,
    // Other clipboard work begins: a new Replace, or a copy of a selection.
    otherWork,
    // The user pressed a key or a button.
    userPressed,
    // The paste keys never went out (a keyboard held, a call-off, the focus moved), or an error.
    abandoned,
    quit,
};

// Who reads the clipboard while a replacement is on offer, as far as is known of them.
enum class ReplaceReader {
    // A client of the window the keys went to (or this process, when the keys went to one of its
    // windows).
    target,
    // A clipboard manager known by its program that keeps what it reads without claiming it.
    manager,
    // A program seen taking a claim of ours over as it was: it claims what it reads.
    claimer,
    // Another program known to read every claim of ours.
    claimReader,
    other,
};

enum class ReplaceServed { replacement, usersContent };

QString replacePhaseName(ReplacePhase phase);
QString replaceEndingName(ReplaceEnding ending);

// The rules, as pure functions of the phase and the facts beside it.
namespace ReplaceRules {

// Whether the Replace holds the clipboard's queue: other clipboard work waits.
bool isBusy(ReplacePhase phase);
// Whether the user's clipboard is due back: whatever ends the phase puts it back first.
bool isOwed(ReplacePhase phase);
// Whether the Replace is followed after its wait (or the user's clipboard is going back).
bool isFollowed(ReplacePhase phase);
// Whether the target may still paste the replacement, unseen.
bool mayStillPaste(ReplacePhase phase);

// What a reader of a replacement on offer gets. `targetReadsEveryClaim`: the target's paste is a later
// fetch, so a paste the user asks for elsewhere with a press after the keys gets their own content.
// `pressedSinceKeys`: the user pressed a key or a button since the paste keys (or since the replacement
// was offered again).
ReplaceServed serve(ReplacePhase phase, ReplaceReader reader, bool targetReadsEveryClaim, bool pressedSinceKeys);

// Whether a press of the user's settles the Replace at once (the user moved on after its paste).
bool settlesAtPress(ReplacePhase phase, bool targetReadsEveryClaim);

// What a quit does to a Replace in `phase`, once the wait for the target's fetch is over: the user's
// clipboard goes back (settled), the result is left for every reader because the target may still
// paste it (resultLeft), or nothing changes.
ReplacePhase phaseAtQuit(ReplacePhase phase);

// Where `ending` leaves a Replace that owes the user's clipboard, once it went back (or stayed with
// another program's copy).
ReplacePhase phaseAfterSettling(ReplacePhase phase, ReplaceEnding ending);

// The words a Replace in `phase` ends with when `ending` comes, where they differ from what the user was
// told: never drawn from silence. Nothing where the words said stay true.
std::optional<SelectionReplaceOutcome> lastWords(ReplacePhase phase, ReplaceEnding ending);

} // namespace ReplaceRules
