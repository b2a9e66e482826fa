#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

struct z_stream_s;

// Turns a body as its server sent it, under the codings its Content-Encoding names, back into the
// bytes the server meant, as far as its reader asks at a time: it never holds more decoded bytes
// than one takeInto() asks for, whatever the body inflates to. Knows gzip (several members in a row
// too), deflate (with or without its zlib wrapper, as servers send both) and identity; a body
// under any other coding, one whose data does not inflate, and one that stops inside its
// compressed data cannot be decoded.
class QuorBodyDecoder {
public:
    // For a body sent with `contentEncoding`, the header's value (empty when there was none).
    explicit QuorBodyDecoder(QByteArrayView contentEncoding);
    ~QuorBodyDecoder();
    QuorBodyDecoder(const QuorBodyDecoder&) = delete;
    QuorBodyDecoder& operator=(const QuorBodyDecoder&) = delete;

    // True when the body was sent as it is meant (no coding, or identity).
    bool passesThrough() const { return m_coding == Coding::identity; }
    // More of the body as sent.
    void feed(const QByteArray& bytes);
    // True when everything fed so far has been decoded and taken.
    bool wantsInput() const;
    // Appends up to `max` decoded bytes from what has been fed to `out`, in place (within its
    // capacity, with no buffer of its own); returns how many.
    qint64 takeInto(QByteArray& out, qint64 max);
    // The body has ended: one that stops inside its compressed data fails.
    void end();

    // Why the body cannot be decoded, for the log; nothing while it can.
    const std::optional<QString>& failure() const { return m_failure; }

private:
    enum class Coding { identity, gzip, deflate, unknown };

    qint64 takeInflated(QByteArray& out, qint64 max);
    bool startInflating();
    void fail(const QString& why);

    Coding m_coding = Coding::identity;
    QByteArray m_label;
    QByteArray m_input;       // fed and not yet decoded, from m_inputOffset on
    qsizetype m_inputOffset = 0;
    std::unique_ptr<z_stream_s> m_stream; // zlib keeps its address: it must not move
    bool m_inflating = false;             // m_stream is initialised
    bool m_insideMember = false;          // compressed data has begun and not yet ended
    bool m_streamEnded = false;           // a deflate stream (which has one member) has ended
    bool m_outputPending = false;         // zlib may hold decoded bytes that did not fit last time
    bool m_starved = false;               // what was fed cannot be started on without more
    std::optional<QString> m_failure;
};
