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
    // The picture in writer format `writer`: made now, or taken as it is made elsewhere.
    QByteArray get(const QImage& picture, const QByteArray& writer);
    // Starts making those not made nor under way.
    void prepare(const QImage& picture, const QList<QByteArray>& writers);

private:
    using Key = QPair<qint64, QByteArray>;

    QFuture<QByteArray> start(const QImage& picture, const QByteArray& writer);

    QMutex m_mutex;
    QHash<Key, QFuture<QByteArray>> m_made;
};

} // namespace quor::platform
