#include "QuorPlatform/Pasteboard/QuorPictureEncodings.h"

#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

namespace quor::platform {
namespace {
// Workers of their own, which end with the application: a reader of ours is never kept waiting
// behind them, nor they behind its work. Made on the application's thread only.
QThreadPool* encodingWorkers()
{
    static QPointer<QThreadPool> workers;
    QCoreApplication* application = QCoreApplication::instance();
    if (workers.isNull() && application != nullptr && QThread::currentThread() == application->thread()) {
        workers = new QThreadPool(application);
        workers->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    }
    return workers.data();
}

std::atomic<bool> s_stopped{false};
} // namespace

QByteArray PictureEncodings::get(const QImage& picture, const QByteArray& writer)
{
    const Key key{picture.cacheKey(), writer};
    QPromise<QByteArray> making;
    QFuture<QByteArray> made;
    bool mine = false;
    {
        const QMutexLocker lock(&m_mutex);
        made = m_made.value(key);
        if (!made.isValid()) {
            // Made here and now, once: a thread asking meanwhile waits for it.
            made = making.future();
            m_made.insert(key, made);
            mine = true;
        }
    }
    if (!mine) {
        // One not started yet is taken off the workers and made on this thread.
        return made.result();
    }
    making.start();
    const QByteArray bytes = ClipboardContent::encodePicture(picture, writer);
    making.addResult(bytes);
    making.finish();
    return bytes;
}

void PictureEncodings::prepare(const QImage& picture, const QList<QByteArray>& writers)
{
    if (picture.isNull()) {
        return;
    }
    const QMutexLocker lock(&m_mutex);
    for (const QByteArray& writer : writers) {
        if (!m_made.contains(Key{picture.cacheKey(), writer})) {
            begin(picture, writer);
        }
    }
}

QFuture<QByteArray> PictureEncodings::unfinished(const QImage& picture, const QByteArray& writer)
{
    if (picture.isNull()) {
        return {};
    }
    const QMutexLocker lock(&m_mutex);
    QFuture<QByteArray> made = m_made.value(Key{picture.cacheKey(), writer});
    if (!made.isValid()) {
        made = begin(picture, writer);
    }
    return made.isValid() && !made.isFinished() ? made : QFuture<QByteArray>();
}

QFuture<QByteArray> PictureEncodings::begin(const QImage& picture, const QByteArray& writer)
{
    QThreadPool* workers = encodingWorkers();
    if (workers == nullptr || s_stopped.load()) {
        return {};
    }
    QFuture<QByteArray> making = QtConcurrent::run(workers, [picture, writer] {
        return s_stopped.load() ? QByteArray() : ClipboardContent::encodePicture(picture, writer);
    });
    m_made.insert(Key{picture.cacheKey(), writer}, making);
    return making;
}

void PictureEncodings::stopMaking()
{
    s_stopped.store(true);
}

} // namespace quor::platform
