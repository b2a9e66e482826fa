#include "QuorZubCore/Services/SelectionWatcher/ReplacePhase.h"

QString replacePhaseName(ReplacePhase phase)
{
    switch (phase) {
    case ReplacePhase::untouched: return QStringLiteral("untouched");
    case ReplacePhase::checking: return QStringLiteral("checking");
    case ReplacePhase::claimed: return QStringLiteral("claimed");
    case ReplacePhase::keysOut: return QStringLiteral("keys out");
    case ReplacePhase::pasteAwaited: return QStringLiteral("paste awaited");
    case ReplacePhase::pasteSeen: return QStringLiteral("paste seen");
    case ReplacePhase::heldElsewhere: return QStringLiteral("held elsewhere");
    case ReplacePhase::heldElsewherePasted: return QStringLiteral("held elsewhere, pasted");
    case ReplacePhase::settling: return QStringLiteral("settling");
    case ReplacePhase::restored: return QStringLiteral("restored");
    case ReplacePhase::resultStays: return QStringLiteral("result stays");
    case ReplacePhase::settled: return QStringLiteral("settled");
    case ReplacePhase::resultLeft: return QStringLiteral("result left");
    }
    return QStringLiteral("unknown");
}

QString replaceEndingName(ReplaceEnding ending)
{
    switch (ending) {
    case ReplaceEnding::fetchWaitOver: return QStringLiteral("the wait for the target's fetch is over");
    case ReplaceEnding::followOver: return QStringLiteral("the replacement is no longer followed");
    case ReplaceEnding::otherWork: return QStringLiteral("other clipboard work begins");
    case ReplaceEnding::userPressed: return QStringLiteral("the user pressed a key or a button");
    case ReplaceEnding::abandoned: return QStringLiteral("the replacement was given up");
    case ReplaceEnding::quit: return QStringLiteral("the application quits");
    }
    return {};
}

namespace ReplaceRules {

bool isBusy(ReplacePhase phase)
{
    return phase == ReplacePhase::checking || phase == ReplacePhase::claimed || phase == ReplacePhase::keysOut;
}

bool isOwed(ReplacePhase phase)
{
    switch (phase) {
    case ReplacePhase::claimed:
    case ReplacePhase::keysOut:
    case ReplacePhase::pasteAwaited:
    case ReplacePhase::pasteSeen:
    case ReplacePhase::heldElsewhere:
    case ReplacePhase::heldElsewherePasted:
    case ReplacePhase::settling: return true;
    default: return false;
    }
}

bool isFollowed(ReplacePhase phase)
{
    switch (phase) {
    // What a follow's end puts back is part of it.
    case ReplacePhase::settling:
    case ReplacePhase::pasteAwaited:
    case ReplacePhase::pasteSeen:
    case ReplacePhase::heldElsewhere:
    case ReplacePhase::heldElsewherePasted:
    case ReplacePhase::restored:
    case ReplacePhase::resultStays: return true;
    default: return false;
    }
}

bool mayStillPaste(ReplacePhase phase)
{
    // The paste keys are out and the target's paste was not seen: a busy program fetches it when it
    // gets to it, maybe from a program holding a copy. Its silence says nothing.
    return phase == ReplacePhase::keysOut || phase == ReplacePhase::pasteAwaited || phase == ReplacePhase::heldElsewhere
           || phase == ReplacePhase::resultStays;
}

ReplaceServed serve(ReplacePhase phase, ReplaceReader reader, bool targetReadsEveryClaim, bool pressedSinceKeys)
{
    switch (phase) {
    case ReplacePhase::resultStays:
    case ReplacePhase::resultLeft:
        // Said to be on the clipboard, or left for a paste still to come: the result is there for all.
        return ReplaceServed::replacement;
    case ReplacePhase::claimed:
    case ReplacePhase::keysOut:
    case ReplacePhase::pasteAwaited:
    case ReplacePhase::pasteSeen:
    case ReplacePhase::heldElsewhere:
    case ReplacePhase::heldElsewherePasted: break;
    default:
        // Nothing of this Replace is on offer, or the user's clipboard is going back.
        return ReplaceServed::usersContent;
    }
    const bool keysAreOut = phase != ReplacePhase::claimed;
    // After an ordinary target's paste, a press means the user moved on: any paste from then on is
    // theirs, the target's included.
    if (phase == ReplacePhase::pasteSeen && !targetReadsEveryClaim && pressedSinceKeys) {
        return ReplaceServed::usersContent;
    }
    switch (reader) {
    case ReplaceReader::target:
    // It would paste what it claims: a target fetching its paste from its copy must get the result.
    case ReplaceReader::claimer: return ReplaceServed::replacement;
    // What managers keep of the clipboard is what the user copied, never a result they did not copy.
    case ReplaceReader::manager: return ReplaceServed::usersContent;
    case ReplaceReader::claimReader:
    case ReplaceReader::other:
        // The paste of a target reading every claim comes late: whoever the user pastes into after a
        // press of theirs gets what they had copied.
        return keysAreOut && targetReadsEveryClaim && pressedSinceKeys ? ReplaceServed::usersContent
                                                                      : ReplaceServed::replacement;
    }
    return ReplaceServed::replacement;
}

bool settlesAtPress(ReplacePhase phase, bool targetReadsEveryClaim)
{
    // Offered to a target reading every claim, the replacement reaches nobody the user pastes into
    // after a press: a press changes nothing of it.
    return phase == ReplacePhase::pasteSeen && !targetReadsEveryClaim;
}

ReplacePhase phaseAtQuit(ReplacePhase phase)
{
    if (mayStillPaste(phase)) {
        // Put back now, the user's clipboard is what the target would paste.
        return ReplacePhase::resultLeft;
    }
    switch (phase) {
    case ReplacePhase::untouched:
    case ReplacePhase::checking: return ReplacePhase::untouched;
    case ReplacePhase::resultLeft: return ReplacePhase::resultLeft;
    default: return ReplacePhase::settled;
    }
}

ReplacePhase phaseAfterSettling(ReplacePhase phase, ReplaceEnding ending)
{
    if (ending == ReplaceEnding::quit) {
        return phaseAtQuit(phase);
    }
    // Back after the target's last fetch: followed a while longer, in case it reads that too.
    if (ending == ReplaceEnding::fetchWaitOver
        && (phase == ReplacePhase::keysOut || phase == ReplacePhase::pasteSeen || phase == ReplacePhase::settling)) {
        return ReplacePhase::restored;
    }
    return ReplacePhase::settled;
}

std::optional<SelectionReplaceOutcome> lastWords(ReplacePhase phase, ReplaceEnding ending)
{
    if (ending == ReplaceEnding::quit) {
        if (phase == ReplacePhase::claimed || phase == ReplacePhase::checking) {
            return SelectionReplaceOutcome::calledOffByQuit;
        }
        // The result is left for its paste; the words say so. Told already that it stays, they stay true.
        if (mayStillPaste(phase) && phase != ReplacePhase::resultStays) {
            return SelectionReplaceOutcome::quitBeforeThePaste;
        }
        return std::nullopt;
    }
    // Told "pasted" from a read that proved nothing, or told that its paste is awaited: cut short, it
    // may not have pasted.
    if (phase == ReplacePhase::pasteAwaited
        && (ending == ReplaceEnding::otherWork || ending == ReplaceEnding::followOver
            || ending == ReplaceEnding::userPressed)) {
        return SelectionReplaceOutcome::pasteNotSeen;
    }
    return std::nullopt;
}

} // namespace ReplaceRules
