/*
 * Turns a message's grapheme count into its toast time, using ZubToastTiming's constants.
 */
#include "QuorZubApp/ViewModels/ZubToastTiming.h"

#include "QuorKit/Utilities/QuorGraphemes.h"

#include <algorithm>

std::chrono::milliseconds ZubToastTiming::duration(const QString& message)
{
    // Example: 100 graphemes leave 30 beyond the first 70, giving 2800 + 30 × 55 = 4450 ms; from
    // 238 graphemes the 12000 ms ceiling applies.
    const qsizetype beyond = std::max<qsizetype>(0, QuorGraphemes::count(message) - charactersInShortest);
    return std::min<std::chrono::milliseconds>(longest, shortest + perCharacter * static_cast<long long>(beyond));
}
