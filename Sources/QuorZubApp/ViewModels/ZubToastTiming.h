#pragma once

#include <QString>

#include <chrono>

// How long a toast stays: long enough to read its words. The shortest time covers a short
// message's first words; every word beyond them adds a reader's time for one word, up to a ceiling
// (a pointer resting on the toast keeps it longer still). The desktop notification, shown while
// the studio is closed, keeps the notification service's own timing.
struct ZubToastTiming {
    static constexpr std::chrono::milliseconds shortest{2800};
    static constexpr qsizetype wordsInShortest = 12;
    // About 200 words a minute: unhurried in English, and Turkish packs more into each word.
    static constexpr std::chrono::milliseconds perWord{300};
    static constexpr std::chrono::milliseconds longest{12000};

    // Words as a reader meets them, in any script: words, numbers and ideographs, a Turkish suffix
    // after an apostrophe within its word; spaces, punctuation and symbols are none.
    static qsizetype wordCount(const QString& message);
    static std::chrono::milliseconds duration(const QString& message);
};
