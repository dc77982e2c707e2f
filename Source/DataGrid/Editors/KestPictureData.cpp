/*
 * Turns stored bytes into pictures and back, and caches the decoded ones under their bytes.
 * Reading goes through TPictureReader, which settles the format from the content. Bytes that can't
 * be read give an empty result (null image, 0 x 0 size, empty format) that callers can test.
 * DecodePicture keeps the full size, while the cache reduces large pictures for display.
 */
#include "KestPictureData.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace {

// A reader over Data (which must outlive it), or false when no reader knows the bytes.
class TPictureReader
{
public:
    explicit TPictureReader(const QByteArray &Data) : FData(Data), FBuffer(&FData)
    {
        FBuffer.open(QIODevice::ReadOnly);
        FReader.setDevice(&FBuffer);
        FReader.setDecideFormatFromContent(true);
    }
    bool CanRead() { return !FData.isEmpty() && FReader.canRead(); }
    QImageReader &Reader() { return FReader; }

private:
    QByteArray FData; // a shared copy: the buffer needs a non-const array
    // Declared between FData and FReader: it points at the first and serves the second, so it must
    // be built after one and destroyed after the other.
    QBuffer FBuffer;
    QImageReader FReader;
};

} // namespace

QByteArray PictureBytes(const Variant &Value)
{
    return Value.IsBytes() ? Value.ToBytes() : QByteArray();
}

QSize PictureSize(const QByteArray &Data)
{
    TPictureReader Reader(Data);
    if (!Reader.CanRead())
        return QSize(0, 0);
    // Asks the header first, which spares decoding the pixels where the format tells its size.
    const QSize Size = Reader.Reader().size();
    if (Size.isValid() && !Size.isEmpty())
        return Size;
    // A format whose header does not tell: decode.
    const QImage Image = DecodePicture(Data);
    return Image.isNull() ? QSize(0, 0) : Image.size();
}

QImage DecodePicture(const QByteArray &Data)
{
    TPictureReader Reader(Data);
    if (!Reader.CanRead())
        return QImage();
    // Still a null image when the start is recognised but the rest is damaged.
    return Reader.Reader().read();
}

QByteArray EncodePicture(const QImage &Image)
{
    if (Image.isNull())
        return QByteArray();
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    if (!Image.save(&Buffer, "PNG"))
        return QByteArray();
    return Bytes;
}

QByteArray PictureFormat(const QByteArray &Data)
{
    TPictureReader Reader(Data);
    return Reader.CanRead() ? Reader.Reader().format() : QByteArray();
}

// --- cache -----------------------------------------------------------------------------

TKestPictureCache &TKestPictureCache::Instance()
{
    static TKestPictureCache Cache;
    return Cache;
}

TKestPictureCache::TKestPictureCache(qint64 Capacity) : FCache(Capacity)
{
}

TKestDisplayPicture TKestPictureCache::Find(const QByteArray &Data)
{
    if (Data.isEmpty())
        return {};
    // Returns a copy, since a later insert may evict and delete the cached object.
    if (const TKestDisplayPicture *Cached = FCache.object(Data))
        return *Cached;
    TKestDisplayPicture Picture;
    TPictureReader Reader(Data);
    if (Reader.CanRead()) {
        const QSize Size = Reader.Reader().size();
        // An unknown size is -1 x -1 and so is never scaled. With a limit of 1000, 4000 x 2000
        // would be read as 1000 x 500.
        if (Size.width() > DisplayLimit || Size.height() > DisplayLimit)
            Reader.Reader().setScaledSize(Size.scaled(DisplayLimit, DisplayLimit, Qt::KeepAspectRatio));
        Picture.Image = Reader.Reader().read();
        // Size keeps the picture's own dimensions, even when Image was reduced.
        if (!Picture.Image.isNull())
            Picture.Size = Size.isValid() && !Size.isEmpty() ? Size : Picture.Image.size();
    }
    // Bytes that are no picture are remembered too, so that they are not read again.
    const qint64 Cost = Data.size() + Picture.Image.sizeInBytes();
    // The cache owns the new object and deletes it at once if its cost exceeds the capacity, so
    // the local Picture is returned instead.
    FCache.insert(Data, new TKestDisplayPicture(Picture), Cost);
    return Picture;
}
