#include "Support/QuorTestSupport.h"

#include "QuorPlatform/Pasteboard/QuorClipboardContent.h"
#include "QuorPlatform/Pasteboard/QuorPictureEncodingCache.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using quor::platform::ClipboardContent;
using quor::platform::PictureEncodingCache;

namespace {
PictureEncodingCache::Encoding bytesOf(qsizetype size)
{
    return std::make_shared<const QByteArray>(size, 'x');
}

QImage gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) % 256));
        }
    }
    return picture;
}
// A picture kept as its PNG, offered in `names`.
ClipboardContent offeredAsPNG(const QImage& picture, const QStringList& names)
{
    ClipboardContent content;
    QBuffer buffer(&content.picturePNG);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    for (const QString& name : names) {
        content.formats.append({name, ClipboardContent::Source::picture, {}});
    }
    return content;
}
} // namespace

class PictureEncodingCacheTest : public QObject {
    Q_OBJECT

private slots:
    // Within its bound the least recently used goes first; one beyond the bound on its own is not
    // kept and pushes nothing out; one let go is still found while held elsewhere, and only then.
    void keepsWithinItsBoundAndFindsWhatIsStillHeld()
    {
        PictureEncodingCache cache(100);
        const PictureEncodingCache::Source first{1, 0, 0, 0};
        const PictureEncodingCache::Source second{2, 0, 0, 0};
        cache.keepEncoding(first, "bmp", bytesOf(40));
        PictureEncodingCache::Encoding held = bytesOf(40);
        cache.keepEncoding(first, "tiff", held);
        QVERIFY(cache.encoding(first, "bmp"));
        cache.keepPicture(second, QImage(4, 2, QImage::Format_RGB32)); // 32 bytes
        QCOMPARE(cache.keptBytes(), 72);
        QVERIFY(cache.encoding(first, "tiff")); // held here: found although it went
        QVERIFY(cache.picture(second).isNull() == false);

        cache.keepEncoding(second, "webp", bytesOf(101));
        QCOMPARE(cache.keptBytes(), 72);
        QVERIFY(!cache.encoding(second, "webp"));

        held.reset();
        QVERIFY(!cache.encoding(first, "tiff"));
        QVERIFY(cache.encoding(first, "bmp"));
        cache.forget(first.owner);
        QVERIFY(!cache.encoding(first, "bmp"));
        QCOMPARE(cache.keptBytes(), 32);
    }

    // A reader's encoding of a picture kept only as its PNG is made from it; the cache letting it go
    // while the reader still waits to be served does not make it again, and once let go it is made
    // again, the same.
    void anEncodingAskedForIsServedWholeAfterTheCacheLetItGo()
    {
        const QImage picture = gradient(96, 64);
        const ClipboardContent content =
            offeredAsPNG(picture, {QStringLiteral("image/png"), QStringLiteral("image/bmp")});
        QCOMPARE(content.pictureImage().convertToFormat(QImage::Format_RGB32), picture);

        QFuture<PictureEncodingCache::Encoding> making = content.encodingMaking(QStringLiteral("image/bmp"));
        QVERIFY(making.isValid());
        QVERIFY(quorWaitFor([&making] { return making.isFinished(); }));
        PictureEncodingCache::Encoding made = making.result();
        QVERIFY(made && !made->isEmpty());
        // Other pictures' encodings fill the cache meanwhile.
        auto& shared = PictureEncodingCache::shared();
        const PictureEncodingCache::Source others{0, 0, 0, 0};
        for (int index = 0; index < 5; ++index) {
            shared.keepEncoding(others, QByteArray::number(index), bytesOf(PictureEncodingCache::sharedByteBound / 4));
        }
        const QByteArray served = content.bytes(QStringLiteral("image/bmp"));
        QCOMPARE(served.constData(), made->constData());
        QCOMPARE(QImage::fromData(served, "BMP").convertToFormat(QImage::Format_RGB32), picture);

        const QByteArray kept = served;
        making = {};
        made.reset();
        shared.forget(others.owner);
        QCOMPARE(content.bytes(QStringLiteral("image/bmp")), kept);
        QCOMPARE(content.bytes(QStringLiteral("image/png")), content.picturePNG);
    }

    // A reader about to take every format (a manager asked to save the clipboard) finds each made
    // ahead and kept, once, whether it was already under way or not; the PNG kept as read is not
    // made again.
    void everyEncodingIsMadeAheadForAReaderOfEveryFormat()
    {
        const QImage picture = gradient(120, 80);
        const QStringList names{QStringLiteral("image/png"), QStringLiteral("image/bmp"), QStringLiteral("image/jpeg"),
                                QStringLiteral("image/jpg"), QStringLiteral("image/ppm"), QStringLiteral("image/xpm")};
        const ClipboardContent content = offeredAsPNG(picture, names);
        auto& shared = PictureEncodingCache::shared();
        const qsizetype before = shared.keptBytes();
        const QFuture<PictureEncodingCache::Encoding> asked = content.encodingMaking(QStringLiteral("image/bmp"));
        content.makeEncodingsAhead();
        qsizetype made = picture.sizeInBytes();
        for (const QByteArray writer : {"bmp", "jpg", "ppm", "xpm"}) {
            made += ClipboardContent::encodePicture(picture, writer).size();
        }
        QVERIFY(quorWaitFor([&] { return shared.keptBytes() - before == made; }));
        for (const QString& name : names.mid(1)) {
            QVERIFY2(content.encodingMaking(name).isFinished(), qPrintable(name));
        }
        QCOMPARE(shared.keptBytes() - before, made);
        QVERIFY(asked.isFinished());
        QCOMPARE(content.bytes(QStringLiteral("image/png")), content.picturePNG);
    }
};

QUOR_TEST_GUILESS_MAIN(PictureEncodingCacheTest)
#include "tst_pictureencodingcache.moc"
