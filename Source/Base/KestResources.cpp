#include "KestResources.h"

#include "KestResourceLoader.h"
#include "KestRounding.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>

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

namespace {

double RelativeLuminance(TAlphaColor Color)
{
    // Each 8-bit channel linearised once.
    static const std::array<double, 256> Linear = [] {
        std::array<double, 256> Table{};
        for (size_t V = 0; V < Table.size(); ++V) {
            const double C = double(V) / 255.0;
            Table[V] = C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
        }
        return Table;
    }();
    return 0.2126 * Linear[size_t(qRed(Color))] + 0.7152 * Linear[size_t(qGreen(Color))] +
           0.0722 * Linear[size_t(qBlue(Color))];
}

constexpr double ReadableContrast = 4.5;
// A coloured text that had to move goes on to this contrast, well clear of the edge.
constexpr double MovedContrast = 7.0;

// Channels this close together carry no hue worth keeping.
bool IsGrey(TAlphaColor Color)
{
    const int R = qRed(Color), G = qGreen(Color), B = qBlue(Color);
    return std::max({R, G, B}) - std::min({R, G, B}) < 32;
}

} // namespace

TAlphaColor MixColors(TAlphaColor Color, TAlphaColor Toward, double Fraction)
{
    const auto Channel = [Fraction](int From, int To) { return RoundHalfEven(From + (To - From) * Fraction); };
    return qRgba(Channel(qRed(Color), qRed(Toward)), Channel(qGreen(Color), qGreen(Toward)),
                 Channel(qBlue(Color), qBlue(Toward)), qAlpha(Color));
}

double ContrastRatio(TAlphaColor A, TAlphaColor B)
{
    const double LA = RelativeLuminance(A), LB = RelativeLuminance(B);
    return (std::max(LA, LB) + 0.05) / (std::min(LA, LB) + 0.05);
}

TAlphaColor ReadableTextOn(TAlphaColor Background, TAlphaColor Preferred)
{
    if (ContrastRatio(Preferred, Background) >= ReadableContrast)
        return Preferred;
    const TAlphaColor End = ContrastRatio(0xFF000000, Background) >= ContrastRatio(0xFFFFFFFF, Background) ? 0xFF000000
                                                                                                        : 0xFFFFFFFF;
    // The text reads once it lies on End's side of the background with enough contrast;
    // moving toward End only ever brings it closer to that, so halving finds the least move
    // (End itself where even that does not reach MovedContrast).
    const double LB = RelativeLuminance(Background);
    const auto Reads = [&](TAlphaColor Color) {
        const double L = RelativeLuminance(Color);
        return End == 0xFF000000 ? (LB + 0.05) >= MovedContrast * (L + 0.05)
                                 : (L + 0.05) >= MovedContrast * (LB + 0.05);
    };
    const TAlphaColor Limit = (End & 0x00FFFFFFu) | (Preferred & 0xFF000000u);
    if (IsGrey(Preferred) || !Reads(Limit))
        return Limit;
    double Low = 0, High = 1;
    for (int Step = 0; Step < 12; ++Step) {
        const double Middle = (Low + High) / 2;
        (Reads(MixColors(Preferred, End, Middle)) ? High : Low) = Middle;
    }
    return MixColors(Preferred, End, High);
}

TAlphaColor ReadableTextOn(const QImage &Background, TAlphaColor Preferred)
{
    if (Background.isNull())
        return Preferred;
    return ReadableTextOn(TAlphaColor(Background.pixel(Background.width() / 2, Background.height() / 2)), Preferred);
}

TAlphaColor ReadableTextOn(const TBrush &Background, TAlphaColor Preferred)
{
    return Background.Kind == TBrushKind::Solid ? ReadableTextOn(Background.Color, Preferred)
                                                : ReadableTextOn(Background.Bitmap, Preferred);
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
