#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPair>

namespace quor::platform {

// The image encodings made of one picture, each made once, on workers of its own or by the thread
// that asks for it first; any thread may ask. A picture changed since is another picture: each
// encoding is kept by the picture's key.
class PictureEncodings {
public:
    // The picture in writer format `writer`: made now, or taken as it is made elsewhere (waiting for
    // it: a thread that must not wait asks unfinished() first).
    QByteArray get(const QImage& picture, const QByteArray& writer);
    // Starts making those not made nor under way.
    void prepare(const QImage& picture, const QList<QByteArray>& writers);
    // The making of `writer` while it is not finished, begun on the workers where it had not begun;
    // an invalid future once it is made.
    QFuture<QByteArray> unfinished(const QImage& picture, const QByteArray& writer);
    // The application ends and no reader is served any more: from now on the workers begin no
    // encoding (one queued makes nothing), so that none holds the end of the process. One under way
    // ends on its own.
    static void stopMaking();

private:
    using Key = QPair<qint64, QByteArray>;

    // Begins making it on the workers, with m_mutex held; an invalid future where there are none.
    QFuture<QByteArray> begin(const QImage& picture, const QByteArray& writer);

    QMutex m_mutex;
    QHash<Key, QFuture<QByteArray>> m_made;
};

} // namespace quor::platform
