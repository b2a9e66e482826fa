#include "QuorKit/Cloud/QuorReplySizeLimit.h"

#include "QuorKit/Cloud/QuorReplyBodyReader.h"

#include <QNetworkReply>
#include <QPointer>
#include <QPromise>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {
void limitReadAhead(QNetworkReply* reply)
{
    const auto apply = [reply] { reply->setReadBufferSize(QuorReplySizeLimit::readAheadBytes); };
    apply();
    // The network layer passes the size on to a transfer it has started. A request with a body
    // starts from the event loop, just after this, and a redirect starts a transfer afresh: the
    // size is given again right behind each start.
    QMetaObject::invokeMethod(reply, apply, Qt::QueuedConnection);
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, apply] { QMetaObject::invokeMethod(reply, apply, Qt::QueuedConnection); });
}

bool announcedOver(const QNetworkReply* reply, qint64 limit)
{
    const std::optional<qint64> announced = QuorReplySizeLimit::announcedLength(reply);
    return announced && *announced > limit;
}

// What was read of a body that is refused is no answer; of a head, what came before stays.
void markOver(QuorReplySizeLimit::Body& body, qint64 /*limit*/)
{
    body.exceeded = true;
    body.bytes = QByteArray();
}

void markOver(QuorReplySizeLimit::Head& head, qint64 limit)
{
    head.cut = true;
    head.bytes.truncate(limit);
}

void markUnreadable(QuorReplySizeLimit::Body& body, const QString& why)
{
    body.unreadable = true;
    body.unreadableDetail = why;
    body.bytes = QByteArray();
}

void markUnreadable(QuorReplySizeLimit::Head& head, const QString& why)
{
    head.unreadable = true;
    head.unreadableDetail = why;
}

// Room for a whole body that is announced, at once, rather than in doublings that each copy it all;
// the length of a compressed one says nothing of what it inflates to.
void reserveAnnounced(QuorReplySizeLimit::Body& body, const QNetworkReply* reply, qint64 limit)
{
    const std::optional<qint64> announced = QuorReplySizeLimit::announcedLength(reply);
    if (announced && *announced <= limit && body.bytes.isEmpty() && reply->rawHeader("Content-Encoding").isEmpty()) {
        body.bytes.reserve(*announced);
    }
}

void reserveAnnounced(QuorReplySizeLimit::Head& /*head*/, const QNetworkReply* /*reply*/, qint64 /*limit*/) {}

// Room in `bytes` for a step decoded in place, as QuorReplySizeLimit::append() makes it: past a
// step's worth the body takes all the room it may need at once, so no later turn copies everything
// before it into fresh storage twice its size.
void makeRoomForStep(QByteArray& bytes, qint64 step, qint64 capacity)
{
    const qint64 needed = bytes.size() + step;
    if (bytes.isEmpty() || needed <= bytes.capacity()) {
        return;
    }
    const qint64 doubled = std::max(needed, 2 * static_cast<qint64>(bytes.capacity()));
    bytes.reserve(bytes.size() >= QuorReplySizeLimit::decodeStepBytes ? capacity : std::min(capacity, doubled));
}

// Reads a bounded reply's body into a Body or Head as it arrives, one step at a time: on every sign
// of progress of the reply, and again from the event loop while what has arrived is not all
// decoded yet, so no turn of the event loop decodes more than a step. Settles once the body is
// whole, over the limit or unreadable. It lives in the reply's connections: a reply deleted before
// that drops it, and the promise it drops settles its result.
template <typename Result>
class Collector : public std::enable_shared_from_this<Collector<Result>> {
public:
    static std::shared_ptr<const Result> start(QNetworkReply* reply, qint64 limit, bool refuseAnnounced)
    {
        const std::shared_ptr<Collector> collector(new Collector(reply, limit));
        limitReadAhead(reply);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         [collector, refuseAnnounced] { collector->headersArrived(refuseAnnounced); });
        QObject::connect(reply, &QIODevice::readyRead, reply, [collector] { collector->step(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [collector] { collector->step(); });
        return collector->m_result;
    }

    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

private:
    Collector(QNetworkReply* reply, qint64 limit)
        : m_reply(reply), m_limit(limit), m_result(std::make_shared<Result>()), m_reader(reply)
    {
        m_settled.start();
        m_result->settled = m_settled.future();
    }

    void headersArrived(bool refuseAnnounced)
    {
        if (m_done || !m_reply) {
            return;
        }
        if (refuseAnnounced && announcedOver(m_reply, m_limit)) {
            markOver(*m_result, m_limit);
            end();
            return;
        }
        reserveAnnounced(*m_result, m_reply, m_limit);
    }

    void step()
    {
        if (m_done || !m_reply) {
            return;
        }
        // One byte over the limit tells a body that is too large from one that just fits. Decoded
        // straight into the result, with no buffer of its own to fill and copy: every fresh page a
        // step touches costs the kernel time on this thread, and on a busy machine a step's own
        // buffers held the event loop up for tens of milliseconds.
        const qint64 step = std::min(QuorReplySizeLimit::decodeStepBytes, m_limit + 1 - m_result->bytes.size());
        makeRoomForStep(m_result->bytes, step, m_limit + 1);
        m_reader.readInto(m_result->bytes, step);
        if (m_result->bytes.size() > m_limit) {
            markOver(*m_result, m_limit);
            end();
        } else if (const std::optional<QString> why = m_reader.failure()) {
            markUnreadable(*m_result, *why);
            end();
        } else if (m_reader.atEnd()) {
            settle();
        } else if (m_reader.canRead() && !std::exchange(m_stepQueued, true)) {
            QMetaObject::invokeMethod(
                m_reply,
                [self = this->shared_from_this()] {
                    self->m_stepQueued = false;
                    self->step();
                },
                Qt::QueuedConnection);
        }
    }

    // Settled first: stopping the reply may finish it, which comes back here.
    void end()
    {
        settle();
        QuorReplySizeLimit::stop(m_reply);
    }

    void settle()
    {
        if (!std::exchange(m_done, true)) {
            m_settled.finish();
        }
    }

    QPointer<QNetworkReply> m_reply;
    qint64 m_limit;
    std::shared_ptr<Result> m_result;
    QuorReplyBodyReader m_reader;
    QPromise<void> m_settled;
    bool m_done = false;
    bool m_stepQueued = false;
};
} // namespace

std::optional<qint64> QuorReplySizeLimit::announcedLength(const QNetworkReply* reply)
{
    bool valid = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&valid);
    return valid && length >= 0 ? std::optional<qint64>(length) : std::nullopt;
}

QNetworkRequest QuorReplySizeLimit::prepared(QNetworkRequest request)
{
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    return request;
}

void QuorReplySizeLimit::stop(QNetworkReply* reply)
{
    if (reply == nullptr || reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 400) {
        reply->abort();
    }
}

std::shared_ptr<const bool> QuorReplySizeLimit::bound(QNetworkReply* reply, std::optional<qint64> limit)
{
    auto refused = std::make_shared<bool>(false);
    limitReadAhead(reply);
    if (limit) {
        // Noted before the reply is stopped: its reader may resume inside the abort.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, refused] {
            if (!*refused && announcedOver(reply, *limit)) {
                *refused = true;
                stop(reply);
            }
        });
    }
    return refused;
}

std::shared_ptr<const QuorReplySizeLimit::Body> QuorReplySizeLimit::gather(QNetworkReply* reply, qint64 limit)
{
    return Collector<Body>::start(reply, limit, true);
}

std::shared_ptr<const QuorReplySizeLimit::Head> QuorReplySizeLimit::keepHead(QNetworkReply* reply, qint64 limit)
{
    // A long body announced is no reason to refuse its start, which is all that is kept.
    return Collector<Head>::start(reply, limit, false);
}

void QuorReplySizeLimit::append(QByteArray& bytes, const QByteArray& chunk, qint64 capacity)
{
    const qint64 needed = bytes.size() + chunk.size();
    if (needed > bytes.capacity()) {
        const qint64 room = needed > decodeStepBytes ? capacity : std::min(capacity, 2 * static_cast<qint64>(bytes.capacity()));
        bytes.reserve(std::max(needed, room));
    }
    bytes.append(chunk);
}
