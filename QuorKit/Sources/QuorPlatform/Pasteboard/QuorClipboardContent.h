#pragma once

#include "QuorPlatform/Pasteboard/QuorPictureEncodings.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quor::platform {

// What a clipboard offered, kept to be offered again: every format it listed, in its order, with
// each piece of content kept once. The text is kept once for all the encodings it was offered in,
// a picture once (as the PNG it was offered as, or as an image of this process) for all its image
// encodings, which are made from it when a reader asks for one, and kept only within the bound of
// the clipboard's PictureEncodingCache; every other format keeps the bytes its owner gave.
struct ClipboardContent {
    enum class Source { bytes, text, picture };

    struct Format {
        // As the owner named it, but the text's own X names (UTF8_STRING, STRING, TEXT) are the
        // one "text/plain" the toolkit offers them under.
        QString name;
        Source source = Source::bytes;
        // What the owner gave, for Source::bytes.
        QByteArray bytes;

        bool operator==(const Format& other) const = default;
    };

    QList<Format> formats;
    // For Source::text.
    QString text;
    // For Source::picture: the picture as an image (null where only its PNG is kept), and as the
    // PNG it was offered as (empty when it was offered only as an image of this process).
    QImage picture;
    QByteArray picturePNG;

    // What the content is, not the encodings made of it so far.
    bool operator==(const ClipboardContent& other) const
    {
        return formats == other.formats && text == other.text && picture == other.picture
               && picturePNG == other.picturePNG;
    }

    bool isEmpty() const { return formats.isEmpty(); }
    QStringList names() const;
    // The names as this process lists them to other programs: the protocol's TIMESTAMP first, as
    // other toolkits list it. A manager that copies every format of a claim (xfce4-clipman) offers
    // again all but the first it read: that one must be no content.
    QStringList offeredNames() const;
    // The picture as an image: `picture`, or its PNG decoded; null when there is none.
    QImage pictureImage() const;
    // For a reader of format `name` that must not wait, the making of its image encoding: finished
    // where it is at hand, begun on workers now where it is not. Holding it keeps what it made, for
    // bytes() to take. An invalid future for every other format, and where nothing can be made off
    // the caller's thread.
    QFuture<PictureEncodings::Made> encodingMaking(const QString& name) const;
    // The same of every format.
    QList<QFuture<PictureEncodings::Made>> encodingsMaking() const;
    // While the image encoding of format `name` is being made (begun now where it was not), its
    // making: bytes() would wait for it. An invalid future for every other format.
    QFuture<QByteArray> encodingUnderWay(const QString& name) const;
    // The same of every format.
    QList<QFuture<QByteArray>> encodingsUnderWay() const;
    // For a reader about to take every format: their image encodings begun now, in the order
    // offered, as far as their bound keeps them (PictureEncodings::makeAhead).
    void makeEncodingsAhead() const;
    bool offers(const QString& name) const;
    // The bytes of format `name`, made now for the text and image encodings; empty for a format
    // not offered.
    QByteArray bytes(const QString& name) const;

    // The names under which owners offer plain text in one encoding the toolkit knows (the X
    // atoms and the bare MIME type), best first.
    static const QList<QByteArray>& plainTextNames();
    // For "text/plain;charset=..." with a charset that can be written: the charset.
    static std::optional<QByteArray> textCharset(const QString& name);
    // The image writer format that makes format `name` ("png" for image/png and for the
    // toolkit's own application/x-qt-image); nothing where no writer makes it.
    static std::optional<QByteArray> imageWriterFormat(const QString& name);
    // The picture in `bytes`, refused (null) beyond a size no screen comes near, or when it does
    // not decode.
    static QImage decodePicture(const QByteArray& bytes);
    static QByteArray encodePicture(const QImage& picture, const QByteArray& writerFormat);

private:
    // The writer that makes format `format` from the picture; nothing for one kept as it came.
    std::optional<QByteArray> madeWriter(const Format& format) const;

    // Makes the picture's encodings, for this content and its copies.
    std::shared_ptr<PictureEncodings> m_encodings = std::make_shared<PictureEncodings>();
};

} // namespace quor::platform
