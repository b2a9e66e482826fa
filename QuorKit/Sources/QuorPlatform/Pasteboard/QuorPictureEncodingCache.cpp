/*
 * Keeps picture encodings and decoded pictures under one mutex, keyed by source and writer name
 * (an empty writer for a decoded picture), within a byte bound. Entries are ordered oldest first.
 * A lookup moves its entry to the end, and keep() drops entries from the front until the bound
 * holds again. Encodings pushed out, or too large on their own, go to m_gone as weak references,
 * and are still found while some other holder keeps them. forget() drops everything of one owner.
 */
#include "QuorPlatform/Pasteboard/QuorPictureEncodingCache.h"

#include <QMutexLocker>

#include <algorithm>

namespace quor::platform {

PictureEncodingCache& PictureEncodingCache::shared()
{
    // Never destroyed: a worker may still finish an encoding as the process ends.
    static auto* const cache = new PictureEncodingCache(sharedByteBound);
    return *cache;
}

PictureEncodingCache::PictureEncodingCache(qsizetype byteBound) : m_byteBound(byteBound) {}

// Called with m_mutex held; the pointer stays valid only until m_entries next changes.
PictureEncodingCache::Entry* PictureEncodingCache::touch(const Source& source, const QByteArray& writer)
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const Entry& entry) {
        return entry.source == source && entry.writer == writer;
    });
    if (found == m_entries.cend()) {
        return nullptr;
    }
    // Moving the found entry to the end keeps m_entries least recently used first, the order in
    // which keep() evicts.
    m_entries.append(m_entries.takeAt(found - m_entries.cbegin()));
    return &m_entries.last();
}

PictureEncodingCache::Encoding PictureEncodingCache::encoding(const Source& source, const QByteArray& writer)
{
    const QMutexLocker lock(&m_mutex);
    if (const Entry* entry = touch(source, writer)) {
        return entry->encoding;
    }
    // A gone encoding is returned while any other shared holder keeps it alive; once none does,
    // lock() gives null.
    for (const Gone& gone : std::as_const(m_gone)) {
        if (gone.source == source && gone.writer == writer) {
            return gone.encoding.lock();
        }
    }
    return nullptr;
}

void PictureEncodingCache::keepEncoding(const Source& source, const QByteArray& writer, const Encoding& encoding)
{
    // An empty writer is the key for decoded pictures, so no encoding is ever kept under it.
    if (!encoding || writer.isEmpty()) {
        return;
    }
    const QMutexLocker lock(&m_mutex);
    keep(Entry{source, writer, encoding, {}, encoding->size()});
}

QImage PictureEncodingCache::picture(const Source& source)
{
    const QMutexLocker lock(&m_mutex);
    const Entry* entry = touch(source, {});
    return entry != nullptr ? entry->picture : QImage();
}

void PictureEncodingCache::keepPicture(const Source& source, const QImage& picture)
{
    if (picture.isNull()) {
        return;
    }
    const QMutexLocker lock(&m_mutex);
    // Counted by pixel memory: a 1920×1080 ARGB32 image is 8,294,400 bytes.
    keep(Entry{source, {}, nullptr, picture, picture.sizeInBytes()});
}

void PictureEncodingCache::keep(Entry entry)
{
    // An entry under the same key is replaced, and its bytes are taken off the total first.
    m_entries.removeIf([&](const Entry& kept) {
        const bool same = kept.source == entry.source && kept.writer == entry.writer;
        m_bytes -= same ? kept.bytes : 0;
        return same;
    });
    // Expired weak entries are pruned on each keep, and a gone entry under this key gives way to
    // the new one.
    m_gone.removeIf([&entry](const Gone& gone) {
        return gone.encoding.expired() || (gone.source == entry.source && gone.writer == entry.writer);
    });
    // One beyond the bound on its own is not kept, and does not push out what is.
    if (entry.bytes > m_byteBound) {
        if (entry.encoding) {
            m_gone.append(Gone{entry.source, entry.writer, entry.encoding});
        }
        return;
    }
    m_bytes += entry.bytes;
    m_entries.append(std::move(entry));
    // With a bound of 100 and entries of 40 and 50 kept, a new 30 makes 120; the 40, oldest, goes,
    // leaving 80.
    while (m_bytes > m_byteBound) {
        const Entry oldest = m_entries.takeFirst();
        m_bytes -= oldest.bytes;
        if (oldest.encoding) {
            m_gone.append(Gone{oldest.source, oldest.writer, oldest.encoding});
        }
    }
}

void PictureEncodingCache::forget(quint64 owner)
{
    const QMutexLocker lock(&m_mutex);
    m_entries.removeIf([&](const Entry& entry) {
        const bool its = entry.source.owner == owner;
        m_bytes -= its ? entry.bytes : 0;
        return its;
    });
    // Gone entries of other owners are pruned here too, once expired.
    m_gone.removeIf([owner](const Gone& gone) { return gone.source.owner == owner || gone.encoding.expired(); });
}

qsizetype PictureEncodingCache::keptBytes() const
{
    const QMutexLocker lock(&m_mutex);
    return m_bytes;
}

} // namespace quor::platform
