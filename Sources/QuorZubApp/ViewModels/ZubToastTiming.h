#pragma once

#include <QString>

#include <chrono>

// How long a toast stays: long enough to read it. The shortest time covers a short message; every
// character beyond it adds a reader's time for one character, up to a ceiling (a pointer resting
// on the toast keeps it longer still). Characters rather than words, so that a message takes as
// long in a language of long words (Turkish) as in one of short words (English). The desktop
// notification, shown while the studio is closed, asks the notification service for the same time.
struct ZubToastTiming {
    static constexpr std::chrono::milliseconds shortest{2800};
    static constexpr qsizetype charactersInShortest = 70;
    // About 18 characters a second, spaces and punctuation included: an unhurried reading pace.
    static constexpr std::chrono::milliseconds perCharacter{55};
    static constexpr std::chrono::milliseconds longest{12000};

    static std::chrono::milliseconds duration(const QString& message);
};
