/*
 * Defines small value types that are copied freely and compared field by field, with conversions
 * to and from their Qt counterparts. The integer and float types mirror each other, and the
 * rectangles store four edges from which sizes are computed. Nothing normalises those edges, so a
 * rectangle may be inverted, and code that needs an area should ask IsEmpty first. Colours are
 * packed integers taken apart and built by the functions below, while cursors and keys are plain
 * numeric constants.
 */
#pragma once

// Value types shared by the whole graphics base: integer geometry in device pixels
// (primitive space), float geometry in logical pixels, colours, brushes, input state
// and the alignment enumerations.
//
// TRect has EXCLUSIVE right and bottom edges: a point is inside when
// Left <= x < Right and Top <= y < Bottom, and Width = Right - Left. Convert to QRect
// (whose right() is left + width - 1) only at the Qt boundary with ToQRect/FromQRect.

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <algorithm>
#include <cstdint>

#include "KestRounding.h"
#include "KestSet.h"

struct TPoint
{
    int X = 0;
    int Y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(int AX, int AY) : X(AX), Y(AY) {}

    constexpr TPoint operator+(TPoint P) const { return {X + P.X, Y + P.Y}; }
    constexpr TPoint operator-(TPoint P) const { return {X - P.X, Y - P.Y}; }
    constexpr bool operator==(const TPoint &) const = default;

    QPoint ToQPoint() const { return {X, Y}; }
    static TPoint FromQPoint(QPoint P) { return {P.x(), P.y()}; }
};

struct TSize
{
    int cx = 0;
    int cy = 0;

    constexpr TSize() = default;
    constexpr TSize(int Acx, int Acy) : cx(Acx), cy(Acy) {}

    constexpr int Width() const { return cx; }
    constexpr int Height() const { return cy; }
    // Both extents must be zero: a size of 0 by 5 is not zero, although it covers no area.
    constexpr bool IsZero() const { return cx == 0 && cy == 0; }
    constexpr bool operator==(const TSize &) const = default;
};

struct TPointF
{
    float X = 0;
    float Y = 0;

    constexpr TPointF() = default;
    constexpr TPointF(float AX, float AY) : X(AX), Y(AY) {}

    constexpr TPointF operator+(TPointF P) const { return {X + P.X, Y + P.Y}; }
    constexpr TPointF operator-(TPointF P) const { return {X - P.X, Y - P.Y}; }
    constexpr bool operator==(const TPointF &) const = default;

    QPointF ToQPointF() const { return {X, Y}; }
    // Qt's coordinates are normally doubles, so narrowing to float may lose digits and a round
    // trip need not return the same point.
    static TPointF FromQPointF(QPointF P) { return {float(P.x()), float(P.y())}; }
};

struct TSizeF
{
    float cx = 0;
    float cy = 0;

    constexpr TSizeF() = default;
    constexpr TSizeF(float Acx, float Acy) : cx(Acx), cy(Acy) {}
    constexpr bool operator==(const TSizeF &) const = default;
};

struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int ALeft, int ATop, int ARight, int ABottom)
        : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
    constexpr TRect(TPoint TopLeft, TPoint BottomRight)
        : Left(TopLeft.X), Top(TopLeft.Y), Right(BottomRight.X), Bottom(BottomRight.Y) {}

    // Negative when Right lies left of Left; the subtraction does not clamp.
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr TSize Size() const { return {Width(), Height()}; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    // Inverted rectangles count as empty as well as those of zero width or height.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(TPoint P) const
    {
        // With edges (0, 0, 10, 10), the point (9, 9) is inside and (10, 9) is not, so two
        // rectangles sharing an edge never both contain a point. An empty rectangle contains none.
        return Left <= P.X && P.X < Right && Top <= P.Y && P.Y < Bottom;
    }

    // Moves opposite edges by the same amount, so the size is kept. Offsetted does the same on a
    // copy.
    constexpr void Offset(int DX, int DY) { Left += DX; Right += DX; Top += DY; Bottom += DY; }
    constexpr TRect Offsetted(int DX, int DY) const { TRect R = *this; R.Offset(DX, DY); return R; }
    // Left stays fixed and Right moves; SetHeight likewise keeps Top.
    constexpr void SetWidth(int W) { Right = Left + W; }
    constexpr void SetHeight(int H) { Bottom = Top + H; }

    // Intersection; an empty result is (0, 0, 0, 0).
    static constexpr TRect Intersect(const TRect &A, const TRect &B)
    {
        // (0, 0, 10, 10) with (5, 5, 20, 20) gives (5, 5, 10, 10). Rectangles that only touch,
        // such as (0, 0, 10, 10) and (10, 0, 20, 10), give the empty (10, 0, 10, 10), which
        // becomes all zeros.
        TRect R(std::max(A.Left, B.Left), std::max(A.Top, B.Top),
                std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom));
        return R.IsEmpty() ? TRect() : R;
    }
    // Union; an empty operand does not contribute.
    static constexpr TRect Union(const TRect &A, const TRect &B)
    {
        // Without these tests a default rectangle at the origin would stretch the result to (0,
        // 0). When both are empty, B is returned with its edges as they are.
        if (A.IsEmpty())
            return B;
        if (B.IsEmpty())
            return A;
        return {std::min(A.Left, B.Left), std::min(A.Top, B.Top),
                std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
    }

    constexpr bool operator==(const TRect &) const = default;

    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    // Adds the width to left() instead of using right(): a QRect at 0 with width 10 has right() 9,
    // while Right must be 10.
    static TRect FromQRect(const QRect &R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }
};

struct TRectF
{
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;

    constexpr TRectF() = default;
    constexpr TRectF(float ALeft, float ATop, float ARight, float ABottom)
        : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}

    constexpr float Width() const { return Right - Left; }
    constexpr float Height() const { return Bottom - Top; }
    constexpr TPointF TopLeft() const { return {Left, Top}; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool operator==(const TRectF &) const = default;

    QRectF ToQRectF() const { return QRectF(Left, Top, Width(), Height()); }
    static TRectF FromQRectF(const QRectF &R)
    {
        // The far edges are summed in Qt's precision first and narrowed once, rather than adding
        // two values already rounded to float.
        return {float(R.left()), float(R.top()), float(R.left() + R.width()), float(R.top() + R.height())};
    }
};

// 0xAARRGGBB, the same layout as QRgb.
using TAlphaColor = uint32_t;

// The cast keeps the low eight bits after the shift: 0x80FF4000 gives alpha 0x80, red 0xFF, green
// 0x40 and blue 0.
constexpr uint8_t AlphaOf(TAlphaColor C) { return uint8_t(C >> 24); }
constexpr uint8_t RedOf(TAlphaColor C) { return uint8_t(C >> 16); }
constexpr uint8_t GreenOf(TAlphaColor C) { return uint8_t(C >> 8); }
constexpr uint8_t BlueOf(TAlphaColor C) { return uint8_t(C); }
constexpr TAlphaColor MakeColor(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 0xFF)
{
    // Each channel is widened before shifting, because a uint8_t would promote to a signed int,
    // too narrow for 0xFF << 24. MakeColor(0x12, 0x34, 0x56) gives 0xFF123456, opaque by default.
    return (TAlphaColor(A) << 24) | (TAlphaColor(R) << 16) | (TAlphaColor(G) << 8) | TAlphaColor(B);
}

// Cursor values; mapped to Qt::CursorShape where the cursor is set.
using TCursor = int16_t;
// The numbers are not consecutive: -5 and -17 have no constant here, so code must not loop over
// the range as if each value were a cursor.
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

enum class TShiftStateItem
{
    ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand, ssHorizontal
};
using TShiftState = TSet<TShiftStateItem>;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// This enumeration and the next are unscoped, so their enumerators land in the enclosing scope and
// convert to int; the prefixes keep them from clashing.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
enum class TTextAlign { Center, Leading, Trailing };
enum class TTextTrimming { None, Character, Word };
enum class TOrientation { Horizontal, Vertical };

enum class TStrokeDash { Solid, Dash, Dot, DashDot, DashDotDot, Custom };

enum class TBrushKind { None, Solid, Gradient, Bitmap, Resource };
enum class TWrapMode { Tile, TileOriginal, TileStretch };

// A fill or stroke brush: a solid colour or a bitmap (tiled or stretched).
struct TBrush
{
    // A default brush paints solid opaque black. The two-argument constructor leaves Bitmap null,
    // so a bitmap brush needs its image assigned afterwards.
    TBrushKind Kind = TBrushKind::Solid;
    TAlphaColor Color = 0xFF000000;
    QImage Bitmap;
    TWrapMode WrapMode = TWrapMode::Tile;

    TBrush() = default;
    TBrush(TBrushKind AKind, TAlphaColor AColor) : Kind(AKind), Color(AColor) {}

    bool operator==(const TBrush &Other) const
    {
        // Bitmaps are compared by cache key, not by pixels, which keeps the test cheap. Copies
        // that still share image data are equal, while two separately loaded images with the same
        // pixels are not. Color takes part even when Kind is not Solid.
        return Kind == Other.Kind && Color == Other.Color && WrapMode == Other.WrapMode
            && Bitmap.cacheKey() == Other.Bitmap.cacheKey();
    }
};

// Key codes handed to primitives (virtual-key numbers; letters and digits are their ASCII codes).
namespace KestKeys {
// Some of these numbers are also lower-case ASCII codes (107 is 'k', 112 is 'p'), so letter keys
// are unambiguous only as upper-case codes.
constexpr uint16_t vkBack = 8;
constexpr uint16_t vkTab = 9;
constexpr uint16_t vkReturn = 13;
constexpr uint16_t vkShift = 16;
constexpr uint16_t vkControl = 17;
constexpr uint16_t vkMenu = 18;
constexpr uint16_t vkEscape = 27;
constexpr uint16_t vkSpace = 32;
constexpr uint16_t vkPrior = 33;
constexpr uint16_t vkNext = 34;
constexpr uint16_t vkEnd = 35;
constexpr uint16_t vkHome = 36;
constexpr uint16_t vkLeft = 37;
constexpr uint16_t vkUp = 38;
constexpr uint16_t vkRight = 39;
constexpr uint16_t vkDown = 40;
constexpr uint16_t vkInsert = 45;
constexpr uint16_t vkDelete = 46;
constexpr uint16_t vkF1 = 112;
constexpr uint16_t vkF2 = 113;
constexpr uint16_t vkAdd = 107;
constexpr uint16_t vkSubtract = 109;
} // namespace KestKeys
