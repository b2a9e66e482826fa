/*
 * Serves the formats of a kept clipboard claim as bytes. Each Format keeps its own bytes, or draws
 * on the one shared text or the one picture. Text is encoded per request, in the charset named in
 * the format name or else as UTF-8. Each image format is mapped to an image writer name; the kept
 * PNG is served as it came, and any other writer's output is made through the shared
 * PictureEncodings object, either at once in bytes() or ahead on workers through the
 * encodingMaking futures. The static helpers map names to charsets and writers, and decode or
 * encode pictures within a pixel bound.
 */
#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"

#include "QuorPlatform/Pasteboard/QuorXpmWriter.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QStringEncoder>

#include <algorithm>

namespace quor::platform {
namespace {
// Twice an 8K screen; a picture declaring more is not taken in.
constexpr qint64 maximumPicturePixels = 70'000'000;
// Matched case-insensitively in textCharset; its size, 19, is where the charset name begins.
constexpr QLatin1StringView charsetPrefix("text/plain;charset=");
} // namespace

QStringList ClipboardContent::names() const
{
    QStringList names;
    names.reserve(formats.size());
    for (const Format& format : formats) {
        names.append(format.name);
    }
    return names;
}

QStringList ClipboardContent::offeredNames() const
{
    // TIMESTAMP is only prepended here and is no Format, so offers("TIMESTAMP") is false and
    // bytes("TIMESTAMP") is empty.
    QStringList offered{QStringLiteral("TIMESTAMP")};
    offered += names();
    return offered;
}

std::optional<QByteArray> ClipboardContent::madeWriter(const Format& format) const
{
    if (format.source != Source::picture) {
        return std::nullopt;
    }
    // A picture name with no known writer falls back to png. So "image/x-unknown" gives nothing
    // when picturePNG is set, and "png" when only the image is kept.
    const QByteArray writer = imageWriterFormat(format.name).value_or(QByteArray("png"));
    if (writer == "png" && !picturePNG.isEmpty()) {
        return std::nullopt;
    }
    return writer;
}

QImage ClipboardContent::pictureImage() const
{
    // m_encodings is held by a shared_ptr, so copies of this content decode through the same
    // object.
    return m_encodings->decoded(picture, picturePNG);
}

QFuture<PictureEncodings::Made> ClipboardContent::encodingMaking(const QString& name) const
{
    // The first format with this name is taken. A name not offered, or not made from the picture,
    // gives a default-constructed, invalid future.
    const auto format =
        std::find_if(formats.cbegin(), formats.cend(), [&name](const Format& f) { return f.name == name; });
    const std::optional<QByteArray> writer = format != formats.cend() ? madeWriter(*format) : std::nullopt;
    return writer ? m_encodings->making(picture, picturePNG, *writer) : QFuture<PictureEncodings::Made>();
}

QList<QFuture<PictureEncodings::Made>> ClipboardContent::encodingsMaking() const
{
    QList<QFuture<PictureEncodings::Made>> making;
    for (const Format& format : formats) {
        const QFuture<PictureEncodings::Made> one = encodingMaking(format.name);
        // Only picture formats that need encoding give a valid future, so content without a
        // picture yields an empty list.
        if (one.isValid()) {
            making.append(one);
        }
    }
    return making;
}

QFuture<QByteArray> ClipboardContent::encodingUnderWay(const QString& name) const
{
    QFuture<PictureEncodings::Made> making = encodingMaking(name);
    // A finished making also gives an invalid future: its bytes are at hand, and bytes() would not
    // wait for them.
    if (!making.isValid() || making.isFinished()) {
        return {};
    }
    // A Made that tests false becomes an empty array.
    return making.then([](const PictureEncodings::Made& made) { return made ? *made : QByteArray(); });
}

QList<QFuture<QByteArray>> ClipboardContent::encodingsUnderWay() const
{
    QList<QFuture<QByteArray>> making;
    for (const Format& format : formats) {
        const QFuture<QByteArray> under = encodingUnderWay(format.name);
        if (under.isValid()) {
            making.append(under);
        }
    }
    return making;
}

void ClipboardContent::makeEncodingsAhead() const
{
    QList<QByteArray> writers;
    for (const Format& format : formats) {
        const std::optional<QByteArray> writer = madeWriter(format);
        // Two names that map to the same writer are asked for once, in the order of the first
        // format that names it.
        if (writer && !writers.contains(*writer)) {
            writers.append(*writer);
        }
    }
    // Nothing is begun when no format needs encoding, as for content offered only as image/png
    // with its PNG kept.
    if (!writers.isEmpty()) {
        m_encodings->makeAhead(picture, picturePNG, writers);
    }
}

bool ClipboardContent::offers(const QString& name) const
{
    return std::any_of(formats.cbegin(), formats.cend(), [&name](const Format& format) { return format.name == name; });
}

QByteArray ClipboardContent::bytes(const QString& name) const
{
    const auto format = std::find_if(formats.cbegin(), formats.cend(), [&name](const Format& f) { return f.name == name; });
    if (format == formats.cend()) {
        return {};
    }
    switch (format->source) {
    case Source::bytes:
        return format->bytes;
    case Source::text: {
        // For "text/plain;charset=ISO-8859-1" the text is encoded in that charset. Any other text
        // name, or a charset the encoder cannot write, gives UTF-8.
        const std::optional<QByteArray> charset = textCharset(name);
        if (!charset) {
            return text.toUtf8();
        }
        QStringEncoder encoder(charset->constData());
        return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toUtf8();
    }
    case Source::picture: {
        const QByteArray writer = imageWriterFormat(name).value_or(QByteArray("png"));
        // The kept PNG is served byte for byte, not encoded again.
        if (writer == "png" && !picturePNG.isEmpty()) {
            return picturePNG;
        }
        // With neither an image nor PNG bytes there is nothing to encode. Otherwise m_encodings
        // returns the encoding, and this caller waits until it is made.
        return picture.isNull() && picturePNG.isEmpty() ? QByteArray() : m_encodings->get(picture, picturePNG, writer);
    }
    }
    // Reached only for a Source value outside the three cases.
    return {};
}

const QList<QByteArray>& ClipboardContent::plainTextNames()
{
    static const QList<QByteArray> names{"UTF8_STRING", "STRING", "TEXT", "text/plain"};
    return names;
}

std::optional<QByteArray> ClipboardContent::textCharset(const QString& name)
{
    // Case-insensitive, so "Text/Plain;Charset=utf-8" matches too.
    if (!name.startsWith(charsetPrefix, Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    // Spaces at either end are dropped: "text/plain;charset= utf-8 " gives "utf-8".
    const QByteArray charset = name.mid(charsetPrefix.size()).trimmed().toLatin1();
    // An empty charset, or one QStringEncoder does not know, gives nothing, and bytes() then falls
    // back to UTF-8.
    if (charset.isEmpty() || !QStringEncoder(charset.constData()).isValid()) {
        return std::nullopt;
    }
    return charset;
}

std::optional<QByteArray> ClipboardContent::imageWriterFormat(const QString& name)
{
    // Answered before any MIME lookup.
    if (name == QLatin1String("application/x-qt-image")) {
        return QByteArray("png");
    }
    // MIME types by any of their names (image/x-MS-bmp is image/bmp), and the toolkit's own
    // "image/" + format names (image/jpg, image/xpm).
    static const QList<QByteArray> mimeTypes = QImageWriter::supportedMimeTypes();
    // Both lists are read once, at the first call, and kept for the life of the process.
    static const QList<QByteArray> writerFormats = QImageWriter::supportedImageFormats();
    const QByteArray latin = name.toLatin1();
    // An alias resolves to its canonical name. An unknown name is kept as given, so the suffix
    // test below still sees it.
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    const QByteArray canonical = type.isValid() ? type.name().toLatin1() : latin;
    if (mimeTypes.contains(canonical)) {
        // Where a MIME type has several writer formats, the first listed is taken.
        const QList<QByteArray> writers = QImageWriter::imageFormatsForMimeType(canonical);
        if (!writers.isEmpty()) {
            return writers.first();
        }
    }
    if (latin.startsWith("image/")) {
        // The part after "image/" (6 characters) is lowercased, so "image/XPM" gives "xpm" when
        // xpm is a writer format.
        const QByteArray suffix = latin.mid(6).toLower();
        if (writerFormats.contains(suffix)) {
            return suffix;
        }
    }
    return std::nullopt;
}

QImage ClipboardContent::decodePicture(const QByteArray& bytes)
{
    QByteArray data = bytes; // shared; QBuffer wants a non-const array
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    // The pixels at 4 bytes each, in megabytes, with room for a converted copy.
    reader.setAllocationLimit(static_cast<int>(maximumPicturePixels * 4 * 2 / (1024 * 1024)));
    // The size comes from the header, before any pixels are read. A reader that cannot tell it
    // gives an invalid size, and the picture is refused.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()
        || static_cast<qint64>(declared.width()) * declared.height() > maximumPicturePixels) {
        return {};
    }
    return reader.read();
}

QByteArray ClipboardContent::encodePicture(const QImage& picture, const QByteArray& writerFormat)
{
    QByteArray encoded;
    if (picture.isNull()) {
        return encoded;
    }
    // xpm is written by XpmWriter, not by QImageWriter.
    if (writerFormat == "xpm") {
        return XpmWriter::write(picture);
    }
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, writerFormat);
    // A failed write gives an empty array, even if the buffer already holds part of the output.
    if (!writer.write(picture)) {
        return {};
    }
    return encoded;
}

} // namespace quor::platform
