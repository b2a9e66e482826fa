#include "QuorZubApp/ViewModels/ZubToastTiming.h"

#include "QuorPlatform/Tokenization/QuorIcuTextTokenizer.h"

#include <algorithm>

qsizetype ZubToastTiming::wordCount(const QString& message)
{
    quor::platform::IcuTextTokenizer words(quor::platform::TokenUnit::word);
    qsizetype count = 0;
    words.enumerateTokens(message, [&count](QStringView) { ++count; });
    return count;
}

std::chrono::milliseconds ZubToastTiming::duration(const QString& message)
{
    const qsizetype beyond = std::max<qsizetype>(0, wordCount(message) - wordsInShortest);
    return std::min<std::chrono::milliseconds>(longest, shortest + perWord * static_cast<long long>(beyond));
}
