#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"
#include "QuorPlatform/KeySynth/QuorKeyTarget.h"
#include "QuorPlatform/Selection/QuorPrimarySelection.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QThreadPool;

// Whether the selection a replacement is to go over is still there, as far as X11 shows it: paste
// keys where it is gone would paste at the caret, where the user did not choose. Told from PRIMARY
// as the capture read it: its owner then against its owner now, and the text its owner hands out
// now against the text read then. The text is asked for even where PRIMARY was not claimed again:
// a GTK entry keeps its claim once the caret has moved off the selection, and then hands out
// nothing. A program that keeps handing out the old text once its selection is gone (Qt's text
// widgets) shows nothing; nor does a selection taken through the clipboard, nor one whose PRIMARY
// another program than the one the keys go to held: those are not judged. Nor is one whose owner
// does not answer: a busy or stopped program answers late, not "no", and fetches its paste when it
// gets to it.
namespace StaleSelectionCheck {

enum class Finding {
    // The same window owns PRIMARY and hands out the same text.
    there,
    // Nobody owns PRIMARY now: its program let it go with its selection.
    released,
    // Another window owns PRIMARY now.
    claimedElsewhere,
    // Its owner hands out other text now, or none.
    otherText,
    // What X11 shows cannot tell (see above).
    notJudged,
    // The owner did not answer within the bounds, or `token` called the check off.
    unanswered,
};

// How long the owner may be silent while its process does nothing (a stopped program), and how long
// the whole check may take while it works: within the wait for a paste's fetch and for a held
// keyboard, the bounds a paste has anyway.
inline constexpr std::chrono::milliseconds ownerSilenceLimit{1000};
inline constexpr std::chrono::milliseconds checkLimit{2000};

// The finding for `captured` (PrimarySelection::lastRead) with the keys going to `windows`. The X
// server is asked on `worker`, the owner through a transfer of its own: nothing waits on another
// client on the calling thread. A finding of a selection gone, or of an owner that did not answer, is
// one log line.
QCoro::Task<Finding> check(QThreadPool& worker, std::optional<quor::platform::PrimaryRead> captured,
                         quor::platform::KeyTarget::Windows windows, QuorCancellationToken token = {});

// The selection is no longer there: nothing may be pasted.
bool isGone(Finding finding);

} // namespace StaleSelectionCheck
