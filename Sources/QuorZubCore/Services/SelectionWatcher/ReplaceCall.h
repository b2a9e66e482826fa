#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"
#include "QuorZubCore/Services/SelectionWatcher/PasteReadJudge.h"
#include "QuorZubCore/Services/SelectionWatcher/ReplacementFollow.h"
#include "QuorZubCore/Services/SelectionWatcher/SelectionReplaceOutcome.h"
#include "QuorZubCore/Services/SelectionWatcher/UserPresses.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

// One replacement under way: what calls it off, and its outcome once the user may be told.
// Shared by the call and the coroutine that does the work.
struct ReplaceCall {
    QuorCancellationToken token;
    // Set once the X server's time at the call is known (or known to be unknown): only the
    // user's presses stamped later call it off. The click that asked for the replacement may
    // reach the watcher after the call.
    bool started = false;
    std::optional<quint32> startedAt;
    // Presses heard before that time was known.
    QList<double> pressesMeanwhile;
    std::optional<SelectionReplaceOutcome> outcome;
    quor::detail::SignalRelay decided;
    std::function<void(SelectionReplaceOutcome)> corrected;
    // What the wait hands on to follow afterwards.
    std::optional<ReplacementFollow::Setup> follow;
    // The Replace's number in OwedClipboard, once it holds the clipboard's queue.
    std::optional<quint64> debt;
    // The user's presses since the Replace click, then since the paste keys.
    std::shared_ptr<UserPresses> presses;
    // Our claim of the replacement, and how many reads of their own the clients known to read every
    // claim make of it.
    quint64 claim = 0;
    PasteReadJudge::ClaimReads claimReads;
};
