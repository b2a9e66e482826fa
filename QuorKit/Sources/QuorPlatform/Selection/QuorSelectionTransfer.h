#pragma once

#include "QuorPlatform/Core/QuorCancellationToken.h"
#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <chrono>
#include <optional>

namespace quor::platform {

enum class X11Selection { primary, clipboard };

// How long a read may take and how much it may bring.
struct SelectionLimits {
    // Longest silence of the owner: no reply, or no next chunk of a long one.
    std::chrono::milliseconds idle{1000};
    // Longest time for the whole read.
    std::chrono::milliseconds total{5000};
    // Counted as held in memory, whatever the format of what the owner sends.
    qsizetype maximumBytes = 16 * 1024 * 1024;
    // With a value the owner is watched. Its process, when this machine runs it, is looked at while
    // it is silent: silence while it works (on a processor, waiting for one or for a disk) is no
    // silence, so a large answer it is still making is waited for within `total`, and `idle` bounds
    // only the silence of an owner that does nothing. An owner whose process cannot be looked at
    // may be silent this long instead. The read ends at once when the selection gets another owner
    // or none: what it was reading is gone.
    std::optional<std::chrono::milliseconds> unwatchedIdle;
};

struct SelectionTextRead {
    // none: nobody owns the selection, or its owner said it has no text. unanswered: the owner did
    // not answer within the bounds (a busy or stopped program), or the read was called off: nothing
    // is known of what it holds.
    enum class Outcome { text, none, tooLarge, unanswered };
    Outcome outcome = Outcome::none;
    QString text;
};

struct SelectionContentRead {
    // Why a read brought less than the owner offered. noReadableFormat: it offered content, and none
    // of it came in a form that can be kept. tooManyFormats: its list of formats is beyond any real
    // one. formatsUntold: it gave no readable list of its formats, and no text when asked for one.
    enum class Shortfall {
        none, ownerSilent, tooLong, tooLarge, ownerChanged, calledOff, noDisplay, noReadableFormat, tooManyFormats,
        formatsUntold,
    };

    ClipboardContent content;
    Shortfall shortfall = Shortfall::none;

    // Every format the owner offered is in `content` (or was refused by it).
    bool isComplete() const { return shortfall == Shortfall::none; }
    // For the log.
    static QString describe(Shortfall shortfall);
};

// Reads another client's selection on a worker thread with an X connection of its own, so neither
// a slow owner nor a large transfer holds up the caller's thread. Each read runs its conversation
// to the end or to its limits; text is decoded on the worker too. An owner in this process must
// be served by its own thread meanwhile (it is, when that thread's event loop runs).
namespace SelectionTransfer {

// The selection as text: UTF-8 when the owner offers it, else Latin-1. `none` when nobody owns the
// selection or the owner offers no text, `unanswered` when it does not answer in time. A cancelled
// `token` ends the read.
QFuture<SelectionTextRead> readText(X11Selection selection, SelectionLimits limits, QuorCancellationToken token = {});
// Every format the owner offers, for putting the same content back later, each piece read once:
// one text for all the text encodings, one PNG (decoded here) for all the image encodings a
// writer can make again, the bytes of every other format. A format that cannot be read is left
// out. A cancelled `token` ends the read. A transfer it stops keeping is still taken to its end
// and dropped, so that its owner serves the next reader: one the read ends in the middle of (refused
// as too large, past the read's bound, called off, its owner changed) after the read has ended (see
// SelectionDrains), so the answer comes as soon as it is known, and for as long as the owner sends.
QFuture<SelectionContentRead> readContent(X11Selection selection, SelectionLimits limits,
                                          QuorCancellationToken token = {});

} // namespace SelectionTransfer

} // namespace quor::platform
