#pragma once

#include "QuorPlatform/Pasteboard/QuorPictureEncodingCache.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPromise>

#include <chrono>
#include <memory>
#include <optional>

namespace quor::platform {

// Makes the image encodings of one content's picture (shared by the content's copies), each when a
// reader asks for it: on workers of its own for a reader that must not wait, or on the thread that
// asks. What is made is kept by the clipboard's PictureEncodingCache within its bound, never here;
// a picture kept only as its PNG is decoded to make them. A picture changed since is another
// picture. Any thread.
class PictureEncodings : public std::enable_shared_from_this<PictureEncodings> {
public:
    using Made = PictureEncodingCache::Encoding;

    // How long the end of the application waits for an encoding under way before it goes on.
    static constexpr std::chrono::milliseconds exitGrace{250};

    PictureEncodings();
    ~PictureEncodings();
    PictureEncodings(const PictureEncodings&) = delete;
    PictureEncodings& operator=(const PictureEncodings&) = delete;

    // The picture (`picture`, or else `png` decoded) in writer format `writer`: kept, taken as it is
    // made on a worker (waiting for it), or made now on this thread.
    QByteArray get(const QImage& picture, const QByteArray& png, const QByteArray& writer);
    // Its making for a reader that must not wait: finished where it is at hand, begun on the workers
    // where it is not; invalid where there are no workers, or they stopped, or there is no picture.
    // Holding the future keeps what it made.
    QFuture<Made> making(const QImage& picture, const QByteArray& png, const QByteArray& writer);
    // For a reader about to take every format (a clipboard manager asked to save the clipboard):
    // the encodings `writers` begun on the workers in that order, behind any a reader asks for, each
    // not kept or under way already, while one more of the largest made so far would still leave
    // what was made within the cache's bound (beyond it, the reader would find the first ones gone,
    // and they would be made again).
    void makeAhead(const QImage& picture, const QByteArray& png, const QList<QByteArray>& writers);
    // The picture itself: `picture`, or `png` decoded (null where it does not decode).
    QImage decoded(const QImage& picture, const QByteArray& png) const;
    // The application ends and no reader is served any more: from now on the workers begin no
    // encoding (one queued makes nothing), so that none holds the end of the process. One under way
    // ends on its own.
    static void stopMaking();
    // Has the allocator map each block of a megabyte or more on its own, and give it back as soon
    // as it is freed. Left to itself, glibc raises that threshold to the size of each large block
    // freed (an encoding of a picture: up to 32 MB) and then carves blocks up to that size from
    // heaps it keeps: every reader of a picture's encodings left tens of MB resident for good.
    // Called once at start-up, before any other thread.
    static void returnLargeBlocksAtOnce();

private:
    using Source = PictureEncodingCache::Source;
    struct UnderWay {
        Source source;
        QByteArray writer;
        QFuture<Made> making;
    };

    Source sourceOf(const QImage& picture, const QByteArray& png) const;
    // With m_mutex held.
    QFuture<Made> underWay(const Source& source, const QByteArray& writer) const;
    QFuture<Made> begin(const Source& source, const QImage& picture, const QByteArray& png, const QByteArray& writer);
    void finished(const Source& source, const QByteArray& writer);
    // Its making, told as under way, by the caller; nothing where it is kept or under way already.
    std::optional<QPromise<Made>> takeOn(const Source& source, const QByteArray& writer);
    // Makes it and keeps it in the cache.
    static Made make(const Source& source, const QImage& picture, const QByteArray& png, const QByteArray& writer);
    static QImage decodedOnce(const Source& source, const QImage& picture, const QByteArray& png);

    const quint64 m_serial;
    mutable QMutex m_mutex;
    QList<UnderWay> m_underWay;
};

} // namespace quor::platform
