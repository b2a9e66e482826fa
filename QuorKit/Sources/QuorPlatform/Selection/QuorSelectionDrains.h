#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"

#include <functional>

namespace quor::platform {

// Where the rest of a selection transfer no longer read is drained after its read has ended: the
// reader has its answer at once, and the owner, which many serve no one else until a transfer has
// reached its end, still gets there, however slowly it sends. Each drain runs at once on a thread of
// its own; all are called off (their token cancelled) and waited for, briefly, as the application
// ends, while the X libraries still stand.
namespace SelectionDrains {

// Drains under way at once at most, each with a connection to the X server of its own. An owner
// that serves one reader at a time answers no new read while its drain is under way, so each such
// owner has one at most; only owners that serve many at once, or many slow owners refused in a
// row, come near this.
inline constexpr int maximumUnderWay = 8;

// Runs `drain` at once; false, and `drain` is dropped unrun, when maximumUnderWay drains are under
// way already. A drain that waited its turn would hold its owner meanwhile.
bool start(std::function<void(const QuorCancellationToken& applicationEnding)> drain);

} // namespace SelectionDrains

} // namespace quor::platform
