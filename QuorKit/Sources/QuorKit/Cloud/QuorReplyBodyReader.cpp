#include "QuorKit/Cloud/QuorReplyBodyReader.h"

#include <QNetworkReply>

#include <algorithm>

namespace {
// What is taken of a compressed body from the network layer at a time: no more than this is held
// here beyond what the network layer reads ahead, which it does not refill until it is decoded.
constexpr qint64 wireStep = 64 * 1024;

// Whether `reply` brought its whole body, so a body cut short is the server's doing: not when the
// connection failed, timed out or was ended here.
bool broughtWholeBody(const QNetworkReply& reply)
{
    return reply.error() == QNetworkReply::NoError
        || (reply.error() >= QNetworkReply::ContentAccessDenied
            && reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
}
} // namespace

QuorReplyBodyReader::QuorReplyBodyReader(QNetworkReply* reply) : m_reply(reply) {}

QByteArray QuorReplyBodyReader::read(qint64 max)
{
    QByteArray out;
    readInto(out, max);
    return out;
}

qint64 QuorReplyBodyReader::readInto(QByteArray& out, qint64 max)
{
    const qsizetype start = out.size();
    while (out.size() - start < max && !atEnd()) {
        if (!m_decoder) {
            m_decoder = std::make_unique<QuorBodyDecoder>(m_reply ? m_reply->rawHeader("Content-Encoding") : QByteArray());
        }
        const qint64 wanted = max - (out.size() - start);
        if (!m_decoder->wantsInput()) {
            if (m_decoder->takeInto(out, wanted) == 0 && !m_decoder->wantsInput() && !m_decoder->failure()) {
                break; // nothing to be had from what is in hand (never expected)
            }
        } else if (m_reply && m_reply->bytesAvailable() > 0) {
            m_decoder->feed(m_reply->read(m_decoder->passesThrough() ? wanted : wireStep));
        } else if (!m_reply || m_reply->isFinished()) {
            if (m_reply && broughtWholeBody(*m_reply)) {
                m_decoder->end();
            }
            m_ended = true;
        } else {
            break; // the rest is still on its way
        }
    }
    return out.size() - start;
}

bool QuorReplyBodyReader::canRead() const
{
    if (atEnd()) {
        return false;
    }
    if (m_decoder && !m_decoder->wantsInput()) {
        return true;
    }
    return !m_reply || m_reply->bytesAvailable() > 0 || m_reply->isFinished();
}

bool QuorReplyBodyReader::atEnd() const
{
    return m_ended || (m_decoder && m_decoder->failure());
}

std::optional<QString> QuorReplyBodyReader::failure() const
{
    return m_decoder ? m_decoder->failure() : std::nullopt;
}
