#pragma once

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cstdint>

// What the clipboard tests copy, made the same way by the owner programs and the tests.

// A photo-like picture: smooth colour gradients under fine noise, which PNG compresses poorly.
inline QImage quorPhotoLikePicture(int width, int height, quint32 seed = 1)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // Fixed, so that every program encodes the same bytes whatever its screen.
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(3780);
    quint32 state = seed;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>((state >> 24) & 0x1f) - 16;
            const auto channel = [noise](int value) { return qBound(0, value + noise, 255); };
            line[x] = qRgb(channel(x * 255 / width), channel(y * 255 / height), channel(((x + y) * 255) / (width + height)));
        }
    }
    return picture;
}

// A screen-like picture: flat panels with thin lines, which PNG compresses well.
inline QImage quorScreenLikePicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool rule = y % 24 == 0 || (x % 320 < 2);
            line[x] = rule ? qRgb(90, 90, 110) : (x < width / 5 ? qRgb(40, 44, 52) : qRgb(250, 250, 250));
        }
    }
    return picture;
}

// The pixels of `picture` as ARGB32, hashed, with its size: equal for the same pixels in any
// lossless encoding.
inline QString quorPictureDigest(const QImage& picture)
{
    const QImage normalized = picture.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < normalized.height(); ++y) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(normalized.constScanLine(y)), normalized.width() * 4));
    }
    return QString::fromLatin1(hash.result().toHex()) + QStringLiteral("@%1x%2").arg(normalized.width()).arg(normalized.height());
}

// `picture` in one image format, as a writer of the toolkit makes it.
inline QByteArray quorEncodedPicture(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return bytes;
}

// Item `index` of content sent in items of `format` bits (8, 16 or 32): every value, in a pattern
// that repeats only after a long stretch.
inline quint32 quorBigItem(qsizetype index, int format)
{
    const auto value = static_cast<quint64>(index) * 7 + static_cast<quint64>(index) / 251;
    return static_cast<quint32>(value & ((quint64(1) << format) - 1));
}

// The same content in bytes.
inline QByteArray quorBigContent(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype index = 0; index < size; ++index) {
        bytes[index] = static_cast<char>(quorBigItem(index, 8));
    }
    return bytes;
}
