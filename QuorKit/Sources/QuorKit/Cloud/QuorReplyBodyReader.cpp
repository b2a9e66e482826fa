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
        } else if (m_reply && m_reply->isOpen() && m_reply->bytesAvailable() > 0) {
            const QByteArray bytes = m_reply->read(m_decoder->passesThrough() ? wanted : wireStep);
            if (bytes.isEmpty()) {
                break; // nothing came of what it said it had
            }
            m_decoder->feed(bytes);
        } else if (!m_reply || m_reply->isFinished() || !m_reply->isOpen()) {
            // A reply closed here (a deadline's abort) may still count bytes it will never hand over.
            if (m_reply && m_reply->isFinished() && broughtWholeBody(*m_reply)) {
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
