#include "QuorPlatform/Pasteboard/QuorPictureEncodings.h"

#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

#include <malloc.h>

namespace quor::platform {
namespace {
std::atomic<bool> s_stopped{false};
std::atomic<quint64> s_serials{0};

// Two workers of their own: a reader of ours is never kept waiting behind other work, nor it behind
// theirs, and few threads leave few allocator arenas holding what a large encoding freed. Not the
// application's children, whose end would wait for an encoding however long it takes.
QThreadPool*& workersHeld()
{
    static QThreadPool* workers = nullptr;
    return workers;
}

// As the application ends: nothing more is begun, one under way is given a short while, and a pool
// still busy after it is left to the end of the process.
void finishWorkers()
{
    s_stopped.store(true);
    QThreadPool*& workers = workersHeld();
    if (workers != nullptr && workers->waitForDone(static_cast<int>(PictureEncodings::exitGrace.count()))) {
        delete std::exchange(workers, nullptr);
    }
}

// Made on the application's thread only.
QThreadPool* encodingWorkers()
{
    QThreadPool*& workers = workersHeld();
    const QCoreApplication* application = QCoreApplication::instance();
    if (workers == nullptr && application != nullptr && QThread::currentThread() == application->thread()) {
        workers = new QThreadPool();
        workers->setMaxThreadCount(2);
        qAddPostRoutine(finishWorkers);
    }
    return workers;
}

// Below the default of an encoding a reader asks for.
constexpr int aheadPriority = -1;

// Never destroyed: a worker may still decode as the process ends.
QBasicMutex s_decoding;
} // namespace

PictureEncodings::PictureEncodings() : m_serial(++s_serials) {}

PictureEncodings::~PictureEncodings()
{
    PictureEncodingCache::shared().forget(m_serial);
}

PictureEncodings::Source PictureEncodings::sourceOf(const QImage& picture, const QByteArray& png) const
{
    return Source{m_serial, picture.isNull() ? 0 : picture.cacheKey(), reinterpret_cast<quintptr>(png.constData()),
                  png.size()};
}

QByteArray PictureEncodings::get(const QImage& picture, const QByteArray& png, const QByteArray& writer)
{
    const Source source = sourceOf(picture, png);
    QFuture<Made> under;
    {
        const QMutexLocker lock(&m_mutex);
        if (const Made kept = PictureEncodingCache::shared().encoding(source, writer)) {
            return *kept;
        }
        under = underWay(source, writer);
    }
    // One not started yet is taken off the workers and made on this thread.
    const Made made = under.isValid() ? under.result() : nullptr;
    return made ? *made : *make(source, picture, png, writer);
}

QFuture<PictureEncodings::Made> PictureEncodings::making(const QImage& picture, const QByteArray& png,
                                                        const QByteArray& writer)
{
    if (picture.isNull() && png.isEmpty()) {
        return {};
    }
    const Source source = sourceOf(picture, png);
    const QMutexLocker lock(&m_mutex);
    if (const Made kept = PictureEncodingCache::shared().encoding(source, writer)) {
        return QtFuture::makeReadyFuture(kept);
    }
    const QFuture<Made> under = underWay(source, writer);
    return under.isValid() ? under : begin(source, picture, png, writer);
}

QImage PictureEncodings::decoded(const QImage& picture, const QByteArray& png) const
{
    return decodedOnce(sourceOf(picture, png), picture, png);
}

QFuture<PictureEncodings::Made> PictureEncodings::underWay(const Source& source, const QByteArray& writer) const
{
    const auto found = std::find_if(m_underWay.cbegin(), m_underWay.cend(), [&](const UnderWay& under) {
        return under.source == source && under.writer == writer;
    });
    return found != m_underWay.cend() ? found->making : QFuture<Made>();
}

QFuture<PictureEncodings::Made> PictureEncodings::begin(const Source& source, const QImage& picture,
                                                       const QByteArray& png, const QByteArray& writer)
{
    QThreadPool* workers = encodingWorkers();
    if (workers == nullptr || s_stopped.load()) {
        return {};
    }
    const std::weak_ptr<PictureEncodings> self = weak_from_this();
    QFuture<Made> making = QtConcurrent::run(workers, [self, source, picture, png, writer]() -> Made {
        const Made made = s_stopped.load() ? nullptr : make(source, picture, png, writer);
        if (const std::shared_ptr<PictureEncodings> owner = self.lock()) {
            owner->finished(source, writer);
        }
        return made;
    });
    m_underWay.append(UnderWay{source, writer, making});
    return making;
}

void PictureEncodings::makeAhead(const QImage& picture, const QByteArray& png, const QList<QByteArray>& writers)
{
    QThreadPool* workers = encodingWorkers();
    if ((picture.isNull() && png.isEmpty()) || workers == nullptr || s_stopped.load()) {
        return;
    }
    const Source source = sourceOf(picture, png);
    // The largest made ahead so far, which the next one is taken to be no larger than.
    const auto largest = std::make_shared<std::atomic<qsizetype>>(0);
    for (const QByteArray& writer : writers) {
        // Behind any a reader waits for: one asked now goes first.
        workers->start(
            [self = weak_from_this(), source, picture, png, writer, largest] {
                const std::shared_ptr<PictureEncodings> owner = self.lock();
                if (!owner || s_stopped.load()
                    || PictureEncodingCache::shared().keptBytes() + largest->load() > PictureEncodingCache::sharedByteBound) {
                    return;
                }
                if (std::optional<QPromise<Made>> promise = owner->takeOn(source, writer)) {
                    const Made made = make(source, picture, png, writer);
                    promise->addResult(made);
                    promise->finish();
                    owner->finished(source, writer);
                    qsizetype seen = largest->load();
                    while (seen < made->size() && !largest->compare_exchange_weak(seen, made->size())) {
                    }
                }
            },
            aheadPriority);
    }
}

std::optional<QPromise<PictureEncodings::Made>> PictureEncodings::takeOn(const Source& source, const QByteArray& writer)
{
    const QMutexLocker lock(&m_mutex);
    if (PictureEncodingCache::shared().encoding(source, writer) || underWay(source, writer).isValid()) {
        return std::nullopt;
    }
    QPromise<Made> promise;
    promise.start();
    m_underWay.append(UnderWay{source, writer, promise.future()});
    return promise;
}

void PictureEncodings::finished(const Source& source, const QByteArray& writer)
{
    const QMutexLocker lock(&m_mutex);
    m_underWay.removeIf([&](const UnderWay& under) { return under.source == source && under.writer == writer; });
}

PictureEncodings::Made PictureEncodings::make(const Source& source, const QImage& picture, const QByteArray& png,
                                              const QByteArray& writer)
{
    const auto made = std::make_shared<const QByteArray>(
        ClipboardContent::encodePicture(decodedOnce(source, picture, png), writer));
    PictureEncodingCache::shared().keepEncoding(source, writer, made);
    return made;
}

QImage PictureEncodings::decodedOnce(const Source& source, const QImage& picture, const QByteArray& png)
{
    if (!picture.isNull() || png.isEmpty()) {
        return picture;
    }
    // One decoding at a time: a second worker asking meanwhile takes the first one's.
    const QMutexLocker lock(&s_decoding);
    QImage decoded = PictureEncodingCache::shared().picture(source);
    if (decoded.isNull()) {
        decoded = ClipboardContent::decodePicture(png);
        PictureEncodingCache::shared().keepPicture(source, decoded);
    }
    return decoded;
}

void PictureEncodings::stopMaking()
{
    s_stopped.store(true);
}

void PictureEncodings::returnLargeBlocksAtOnce()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

} // namespace quor::platform
