#include "KestResources.h"

#include "KestResourceLoader.h"
#include "KestRounding.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>

QImage LoadBitmapResource(const QString &Name)
{
    // Embedded images never change while they are registered: each is decoded once per
    // process and handed out as shared copies (a caller that paints on its copy detaches
    // it). Looking the name up is far cheaper than decoding; an image whose resources
    // were unregistered is not found.
    static QMutex CacheLock;
    static QHash<QString, QImage> Decoded;
    if (ResourceExists(Name)) {
        const QMutexLocker Lock(&CacheLock);
        if (const auto Found = Decoded.constFind(Name); Found != Decoded.constEnd())
            return *Found;
    }
    try {
        QImage Image = LoadResourceImage(Name);
        const QMutexLocker Lock(&CacheLock);
        Decoded.insert(Name, Image);
        return Image;
    } catch (const EResourceError &Error) {
        qWarning("%s", Error.what());
        return QImage();
    }
}

TAlphaColor ReadableTextOn(const QImage &Background, TAlphaColor Preferred)
{
    if (Background.isNull())
        return Preferred;
    const bool LightBackground = qGray(Background.pixel(Background.width() / 2, Background.height() / 2)) >= 128;
    const bool DarkText = qGray(QRgb(Preferred)) < 128;
    if (LightBackground == DarkText)
        return Preferred;
    return LightBackground ? 0xFF000000 : 0xFFFFFFFF;
}

QImage LoadDataGridBitmap(const QString &Name)
{
    return LoadBitmapResource(Name);
}

void TintBitmap(QImage &Bitmap, TAlphaColor Color, bool All)
{
    if (Bitmap.isNull())
        return;
    // Non-premultiplied pixels: replacing RGB must not change the stored alpha.
    if (Bitmap.format() != QImage::Format_ARGB32)
        Bitmap.convertTo(QImage::Format_ARGB32);
    const QRgb Tint = Color & 0x00FFFFFFu;
    for (int Y = 0; Y < Bitmap.height(); ++Y) {
        auto *Line = reinterpret_cast<QRgb *>(Bitmap.scanLine(Y));
        for (int X = 0; X < Bitmap.width(); ++X) {
            const QRgb Pixel = Line[X];
            if (qAlpha(Pixel) != 0 && (All || (Pixel & 0x00FFFFFFu) == 0))
                Line[X] = (Pixel & 0xFF000000u) | Tint;
        }
    }
}

QImage ResizeBitmap(const QImage &Source, TSize Size)
{
    QImage Result(std::max(Size.cx, 0), std::max(Size.cy, 0), QImage::Format_ARGB32_Premultiplied);
    if (Result.isNull())
        return QImage();
    Result.fill(Qt::transparent);
    {
        QPainter Painter(&Result);
        Painter.setRenderHint(QPainter::SmoothPixmapTransform);
        Painter.drawImage(QRectF(Result.rect()), Source, QRectF(Source.rect()));
    }
    return Result.convertToFormat(QImage::Format_ARGB32);
}

TAlphaColor BlendColor(TAlphaColor Color, double Factor)
{
    const auto Channel = [Factor](uint8_t Value) {
        return uint8_t(std::clamp(RoundHalfEven(Factor * Value), 0, 255));
    };
    return MakeColor(Channel(RedOf(Color)), Channel(GreenOf(Color)), Channel(BlueOf(Color)), AlphaOf(Color));
}
