#pragma once

#include "QuorKit/Cloud/QuorBodyDecoder.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class QNetworkReply;

// Reads the body of a reply to a request made with QuorReplySizeLimit::prepared(), which the
// network layer hands over as the server sent it: decoded here from its Content-Encoding, from the
// bytes that have arrived, no further than its reader asks at a time.
class QuorReplyBodyReader {
public:
    explicit QuorReplyBodyReader(QNetworkReply* reply);

    // Up to `max` bytes of the decoded body, from what has arrived: fewer, or none, when no more
    // has yet.
    QByteArray read(qint64 max);
    // The same, appended to `out` in place: no buffer of its own for what it decodes. Returns how
    // many bytes came.
    qint64 readInto(QByteArray& out, qint64 max);
    // True when read() has something to go on without waiting for the network: bytes that arrived,
    // or the end of the body to judge.
    bool canRead() const;
    // True once the body has been read to its end or could not be decoded, or its reply is gone.
    bool atEnd() const;
    // Why the body could not be decoded, for the log; nothing while it could.
    std::optional<QString> failure() const;

private:
    QPointer<QNetworkReply> m_reply;
    // Made at the first byte of the body, or its end: the headers are those of the last answer then,
    // whatever redirects came first.
    std::unique_ptr<QuorBodyDecoder> m_decoder;
    bool m_ended = false;
};
