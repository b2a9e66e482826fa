/*
 * Decodes an HTTP body step by step. The constructor reduces the Content-Encoding value to one
 * coding. feed() adds the raw bytes to a pending buffer that is read from m_inputOffset on.
 * takeInto() either copies those bytes out as they are or inflates them with zlib straight into
 * the caller's array, in bounded steps. The calls go in this order: feed, then takeInto until
 * wantsInput() says more is needed, then feed again, and end() once the body is over. After fail()
 * records a reason, feed and takeInto do nothing, and input is no longer asked for.
 */
#include "QuorKit/Cloud/QuorBodyDecoder.h"

#include <QList>

#include <algorithm>

#include <zlib.h>

namespace {
// Decoded bytes are made in steps of at most this much, so a small answer needs no large buffer.
constexpr qint64 outputStep = 256 * 1024;

// Whether two bytes open a zlib wrapper (RFC 1950) rather than bare deflate data.
bool opensZlibWrapper(uchar method, uchar flags)
{
    // The low nibble must name deflate, the high nibble must give a window of at most 32 KiB, and
    // both bytes read as a big-endian number must be a multiple of 31. For example, 0x78 0x9C
    // gives 0x789C = 30876 = 31 × 996, so the bytes are taken as a zlib wrapper.
    return (method & 0x0F) == Z_DEFLATED && (method >> 4) <= 7 && ((method << 8) | flags) % 31 == 0;
}
} // namespace

QuorBodyDecoder::QuorBodyDecoder(QByteArrayView contentEncoding)
{
    QList<QByteArray> codings;
    // For example, "gzip, Identity" leaves ["gzip"], which is decoded as gzip. "gzip, br" leaves
    // two codings, so it is unknown with the label "gzip, br". An empty value, or "identity"
    // alone, leaves nothing, so the bytes pass through.
    for (const QByteArray& coding : contentEncoding.toByteArray().split(',')) {
        const QByteArray name = coding.trimmed().toLower();
        if (!name.isEmpty() && name != "identity") {
            codings.append(name);
        }
    }
    m_label = codings.join(", ");
    if (codings.isEmpty()) {
        m_coding = Coding::identity;
    } else if (codings.size() > 1) {
        m_coding = Coding::unknown;
    } else if (m_label == "gzip" || m_label == "x-gzip") {
        m_coding = Coding::gzip;
    } else if (m_label == "deflate") {
        m_coding = Coding::deflate;
    } else {
        m_coding = Coding::unknown;
    }
}

QuorBodyDecoder::~QuorBodyDecoder()
{
    // inflateEnd is called only once inflateInit2 has succeeded.
    if (m_inflating) {
        inflateEnd(m_stream.get());
    }
}

void QuorBodyDecoder::feed(const QByteArray& bytes)
{
    // An empty chunk changes nothing, including a starved state.
    if (m_failure || bytes.isEmpty()) {
        return;
    }
    if (m_coding == Coding::unknown) {
        // An empty body may carry any label; one with bytes under a coding not known here is unreadable.
        fail(QStringLiteral("sent with Content-Encoding \"%1\", which is not decoded here").arg(QString::fromLatin1(m_label)));
        return;
    }
    // New bytes may give startInflating the two header bytes it was waiting for.
    m_starved = false;
    // When everything is consumed, the new chunk replaces the buffer without a copy. Otherwise the
    // unread tail is kept in front of it. For example, 10 bytes read up to offset 7, then fed 4
    // more, become 7 bytes at offset 0.
    if (m_inputOffset >= m_input.size()) {
        m_input = bytes;
    } else {
        m_input = m_input.mid(m_inputOffset) + bytes;
    }
    m_inputOffset = 0;
}

bool QuorBodyDecoder::wantsInput() const
{
    // For identity, m_outputPending stays false, so input is wanted once every fed byte has been
    // taken.
    return !m_failure && (m_starved || (m_inputOffset >= m_input.size() && !m_outputPending));
}

qint64 QuorBodyDecoder::takeInto(QByteArray& out, qint64 max)
{
    if (m_failure || max <= 0) {
        return 0;
    }
    if (m_coding != Coding::identity) {
        return takeInflated(out, max);
    }
    const qint64 taken = std::min<qint64>(max, m_input.size() - m_inputOffset);
    out.append(m_input.constData() + m_inputOffset, taken);
    m_inputOffset += taken;
    return taken;
}

qint64 QuorBodyDecoder::takeInflated(QByteArray& out, qint64 max)
{
    const qsizetype start = out.size();
    // The loop stops when `max` bytes have been appended, on failure, or when a member cannot
    // start without more bytes.
    while (out.size() - start < max && !m_failure && !m_starved) {
        const qsizetype available = m_input.size() - m_inputOffset;
        // With no input left, zlib can still give output only if the last pass filled its whole
        // output room.
        if (available == 0 && !m_outputPending) {
            break;
        }
        // Between members, the next member is started at the current byte. Gzip may hold several
        // members in a row.
        if (!m_insideMember && !startInflating()) {
            break;
        }
        // For example, with max at 1 MiB the loop makes four passes of 256 KiB, and `out` grows
        // one step at a time.
        const qint64 room = std::min<qint64>(max - (out.size() - start), outputStep);
        const qsizetype at = out.size();
        out.resize(at + room);
        // zlib only reads its input: no need for a copy of the bytes of its own.
        m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_input.constData() + m_inputOffset));
        m_stream->avail_in = static_cast<uInt>(available);
        m_stream->next_out = reinterpret_cast<Bytef*>(out.data() + at);
        m_stream->avail_out = static_cast<uInt>(room);
        const int result = inflate(m_stream.get(), Z_NO_FLUSH);
        // The array is grown first, then cut back to what inflate actually wrote.
        out.truncate(at + room - m_stream->avail_out);
        // The offset moves on by the bytes inflate consumed, so unread bytes stay for the next
        // pass.
        m_inputOffset += available - m_stream->avail_in;
        // A full output room means zlib may still hold decoded bytes, even after all input is
        // consumed.
        m_outputPending = m_stream->avail_out == 0;
        if (result == Z_STREAM_END) {
            m_insideMember = false;
            m_outputPending = false;
            // A gzip body may go on with another member. A deflate body is marked ended, so any
            // more data fails in startInflating.
            m_streamEnded = m_coding == Coding::deflate;
        } else if (result == Z_BUF_ERROR) {
            // Nothing more to be had from what was fed.
            m_outputPending = false;
            break;
        } else if (result != Z_OK) {
            fail(QStringLiteral("%1 data does not inflate: %2")
                     .arg(QString::fromLatin1(m_label),
                          m_stream->msg ? QString::fromLatin1(m_stream->msg) : QStringLiteral("zlib error %1").arg(result)));
        }
    }
    return out.size() - start;
}

// Starts on the next member of the body, at its first byte: a gzip body may hold several one after
// the other, a deflate body one.
bool QuorBodyDecoder::startInflating()
{
    // Bytes after the one deflate stream cannot begin a new one.
    if (m_streamEnded) {
        fail(QStringLiteral("%1 data goes on after its end").arg(QString::fromLatin1(m_label)));
        return false;
    }
    // Adding 16 to the window bits makes zlib expect the gzip header and trailer.
    int windowBits = MAX_WBITS + 16; // gzip
    if (m_coding == Coding::deflate) {
        // The two header bytes decide the wrapper, so fewer than two leaves the decoder starved
        // until the next feed.
        if (m_input.size() - m_inputOffset < 2) {
            m_starved = true;
            return false;
        }
        const auto first = static_cast<uchar>(m_input[m_inputOffset]);
        const auto second = static_cast<uchar>(m_input[m_inputOffset + 1]);
        // Negative window bits make zlib read bare deflate data with no wrapper.
        windowBits = opensZlibWrapper(first, second) ? MAX_WBITS : -MAX_WBITS;
    }
    if (!m_stream) {
        m_stream = std::make_unique<z_stream_s>();
    }
    // After the first member, the stream is reset and reused rather than set up again.
    const int result = m_inflating ? inflateReset2(m_stream.get(), windowBits) : inflateInit2(m_stream.get(), windowBits);
    if (result != Z_OK) {
        fail(QStringLiteral("%1 data cannot be inflated here (zlib error %2)").arg(QString::fromLatin1(m_label)).arg(result));
        return false;
    }
    m_inflating = true;
    m_insideMember = true;
    return true;
}

void QuorBodyDecoder::end()
{
    // This fails while a member is open, or while fed bytes remain untaken, for any coding,
    // including trailing bytes after a gzip member.
    if (!m_failure && (m_insideMember || m_inputOffset < m_input.size())) {
        fail(QStringLiteral("%1 data ends before its end").arg(QString::fromLatin1(m_label)));
    }
}

void QuorBodyDecoder::fail(const QString& why)
{
    // Dropping the input stops any further decoding. The zlib stream stays set up until the
    // destructor.
    m_failure = why;
    m_input = QByteArray();
    m_inputOffset = 0;
    m_outputPending = false;
}
