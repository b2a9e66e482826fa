#pragma once

#include <QByteArray>
#include <QFuture>
#include <QNetworkRequest>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class QNetworkReply;

// Keeps a network answer's body under a size, so a hostile or broken server cannot fill memory or
// hold the event loop, whatever the GUI thread is busy with meanwhile: the network layer holds no
// more than readAheadBytes of a body its reader has not taken yet, and stops reading from the
// server until it has; a compressed body is inflated by its reader (QuorReplyBodyReader), no
// further than it reads, in steps between which the event loop turns; an answer whose headers
// announce more than the limit ends before any of its body is read. Only decoded bytes counted
// against the limit make an answer too large; one that does not decode is unreadable.
class QuorReplySizeLimit {
public:
    QuorReplySizeLimit() = delete;

    // What the network layer may hold of a body ahead of its reader.
    static constexpr qint64 readAheadBytes = 512 * 1024;
    // What a reader decodes of a body in one turn of the event loop.
    static constexpr qint64 decodeStepBytes = 64 * 1024;

    // The body's length as `reply`'s headers announce it, when they do: for a compressed body, its
    // length on the wire, which a body that fits its limit never exceeds by more than a few bytes.
    static std::optional<qint64> announcedLength(const QNetworkReply* reply);

    // `request` as it must go out for the bound to hold: over HTTP/1.1, whose connection the network
    // layer stops reading while the reader is behind (over HTTP/2 it keeps granting the server room
    // on its own, however much is waiting), and naming the codings it takes, which the network
    // layer then leaves to the reader: left to itself, it inflates all that has arrived at once,
    // however far that goes, before the reader sees any of it.
    static QNetworkRequest prepared(QNetworkRequest request);

    // Ends a reply whose body its reader no longer wants. One with an error status is not aborted:
    // the network layer raises that status's error as the body ends, from its own thread, and an
    // abort just before or after it makes one of them a second error, which it warns of as a
    // misuse. Read no further, such a reply holds still until it is deleted, which ends it.
    static void stop(QNetworkReply* reply);

    // Bounds what the network layer holds of `reply`'s body ahead of its reader (who must then read
    // as the body comes: the reply finishes only once it has been read), and with `limit` stops the
    // reply as soon as its headers announce a longer body; true then. What is read of the body
    // counts against a limit only in the reader's hands.
    static std::shared_ptr<const bool> bound(QNetworkReply* reply, std::optional<qint64> limit);

    // A whole body, gathered and decoded as it arrives.
    struct Body {
        QByteArray bytes;
        // True when the body announced or brought more than the limit: the reply was then stopped
        // and `bytes` is empty.
        bool exceeded = false;
        // True when the body could not be decoded before that: the reply was then stopped and
        // `bytes` is empty. Why, for the log:
        bool unreadable = false;
        QString unreadableDetail;
        // Finishes once the body is whole, refused or unreadable, or its reply is gone. Await this,
        // not the reply: a refused body with an error status leaves its reply running.
        QFuture<void> settled;
    };
    // Reads `reply`'s body into Body as it arrives, bounded as bound() does; past `limit` bytes the
    // reply is stopped.
    static std::shared_ptr<const Body> gather(QNetworkReply* reply, qint64 limit);

    // The start of a body, for an answer whose status decides and whose first bytes are all that
    // is read: nothing past the limit is held, whatever the server sends.
    struct Head {
        QByteArray bytes;
        // True when more than `limit` bytes came: the reply was then stopped after its status and
        // `bytes` had arrived.
        bool cut = false;
        // True when the body could not be decoded past `bytes`: the reply was then stopped.
        bool unreadable = false;
        QString unreadableDetail;
        // Finishes once the head is complete, cut or unreadable, or its reply is gone.
        QFuture<void> settled;
    };
    // Gathers the first `limit` bytes of `reply`'s body as they arrive, bounded as bound() does,
    // and stops the reply at the first byte beyond them.
    static std::shared_ptr<const Head> keepHead(QNetworkReply* reply, qint64 limit);

    // Appends `chunk` to `bytes`, which never needs room for more than `capacity` bytes: its
    // storage grows by doubling within a decoding step, and past one takes all that room at once,
    // so no later turn copies everything before it into fresh storage twice its size.
    static void append(QByteArray& bytes, const QByteArray& chunk, qint64 capacity);
};
