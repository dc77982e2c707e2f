#pragma once

// Pictures kept as the encoded bytes of an image file (a cell value, a clipboard entry):
// their size, decoding, and the cache of decoded pictures that the picture cells share.
//
// Bytes that no image reader understands (corrupt, another kind of data, empty) are no
// picture: size (0, 0), a null image. Nothing here throws.
//
// The size comes from the image's header where the reader offers it, so measuring a
// hundred thousand row heights decodes nothing; a picture whose data is damaged after an
// intact header therefore has a size but shows as empty.
//
// The cache holds decoded pictures up to a fixed number of bytes (keys included) and
// drops the least recently used beyond it, so scrolling through any number of pictures
// keeps memory bounded. A cached picture larger than DisplayLimit on a side is kept
// reduced to it: cells draw it at the size of the original.

#include "KestVariant.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QSize>

// The bytes of a picture value: a byte array value, else empty.
QByteArray PictureBytes(const Variant &Value);
// The picture's size in pixels; (0, 0) when the bytes are no picture.
QSize PictureSize(const QByteArray &Data);
// The whole picture; null when the bytes are no picture.
QImage DecodePicture(const QByteArray &Data);
// The picture as PNG bytes; empty for a null image.
QByteArray EncodePicture(const QImage &Image);
// The Qt image format name of the bytes ("png", "jpeg", "gif", ...); empty when none.
QByteArray PictureFormat(const QByteArray &Data);

// A decoded picture for display and the size of the picture it shows.
struct TKestDisplayPicture
{
    QImage Image; // null when the bytes are no picture
    QSize Size{0, 0};
};

class TKestPictureCache
{
public:
    static constexpr qint64 DefaultCapacity = 16 * 1024 * 1024;
    static constexpr int DisplayLimit = 1024;

    // The process-wide cache of the picture cells.
    static TKestPictureCache &Instance();

    explicit TKestPictureCache(qint64 Capacity = DefaultCapacity);

    // The picture for display (reduced to DisplayLimit), decoded on first use.
    TKestDisplayPicture Find(const QByteArray &Data);
    qint64 GetCapacity() const { return FCache.maxCost(); }
    qint64 GetUsed() const { return FCache.totalCost(); }
    int GetCount() const { return int(FCache.count()); }
    void Clear() { FCache.clear(); }

private:
    QCache<QByteArray, TKestDisplayPicture> FCache; // keys share the values' bytes
};
