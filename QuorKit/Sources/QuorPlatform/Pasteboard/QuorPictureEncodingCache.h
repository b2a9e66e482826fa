#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMutex>

#include <memory>

namespace quor::platform {

// Keeps what was made of the pictures on offer, their image encodings and a picture decoded to make
// them, within a byte bound: the least recently used goes first as more comes. An encoding held
// elsewhere (by a request waiting to be served) is still found after it went, until it is let go.
// Any thread.
class PictureEncodingCache {
public:
    using Encoding = std::shared_ptr<const QByteArray>;
    // Names one picture of one content: its owner (a content and its copies) and what it was made
    // from then.
    struct Source {
        quint64 owner = 0;
        qint64 pictureKey = 0;
        quintptr png = 0;
        qsizetype pngSize = 0;

        bool operator==(const Source& other) const = default;
    };

    // What the clipboard keeps for every picture on offer together.
    static constexpr qsizetype sharedByteBound = 48 * 1024 * 1024;
    static PictureEncodingCache& shared();

    explicit PictureEncodingCache(qsizetype byteBound);

    // The encoding of `source` in writer format `writer`, if kept or still held elsewhere.
    Encoding encoding(const Source& source, const QByteArray& writer);
    void keepEncoding(const Source& source, const QByteArray& writer, const Encoding& encoding);
    // The picture of `source` decoded, if kept (null otherwise).
    QImage picture(const Source& source);
    void keepPicture(const Source& source, const QImage& picture);
    // Drops everything made of the pictures of content `owner`, which is gone.
    void forget(quint64 owner);

    qsizetype keptBytes() const;

private:
    struct Entry {
        Source source;
        // Empty for the decoded picture.
        QByteArray writer;
        Encoding encoding;
        QImage picture;
        qsizetype bytes = 0;
    };
    struct Gone {
        Source source;
        QByteArray writer;
        std::weak_ptr<const QByteArray> encoding;
    };

    // Takes the entry to the most recent end; nullptr where there is none. With m_mutex held.
    Entry* touch(const Source& source, const QByteArray& writer);
    // With m_mutex held.
    void keep(Entry entry);

    const qsizetype m_byteBound;
    mutable QMutex m_mutex;
    // Least recently used first.
    QList<Entry> m_entries;
    qsizetype m_bytes = 0;
    QList<Gone> m_gone;
};

} // namespace quor::platform
