#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"

#include <functional>

namespace quor::platform {

// Where the rest of a selection transfer no longer kept is drained after its read has ended: the
// reader has its answer at once, and the owner, which many serve no one else until a transfer has
// reached its end, still gets there. Each drain runs on a thread of its own pool, within bounds of
// its own; all are called off (their token cancelled) and waited for, briefly, as the application
// ends, while the X libraries still stand.
namespace SelectionDrains {

void start(std::function<void(const QuorCancellationToken& applicationEnding)> drain);

} // namespace SelectionDrains

} // namespace quor::platform
