#pragma once

// Stateless text and drawing routines shared by the painter, the primitives, the grid and
// the in-place editors: text measurement (on a measuring canvas in device pixels, or in
// logical units), placing a size in a rectangle, alignment conversion, composite drawing on
// a painter, bitmaps in variants, and a finite-number test.
//
// The measuring canvas is a nullable TKestCanvasInfo (font and scale); a null canvas
// measures nothing and answers zero sizes.

#include <QFont>
#include <QImage>
#include <QString>
#include <QVariant>

#include "KestPainter.h"
#include "KestPalette.h"
#include "KestTypes.h"

TTextAlign AlignmentToTextAlign(TAlignment Alignment);
TTextAlign VertAlignmentToTextAlign(TVerticalAlignment Alignment);

// Size placed in R; centring truncates toward zero, so an oversized size overhangs R.
TRect AlignSizeInRect(TAlignment Alignment, TVerticalAlignment VerticalAlignment, TSize Size, const TRect &R);

// Size Text needs inside R, in the canvas's device pixels, one pixel wider and higher than
// the measured extent. Font nullptr: the canvas font.
TSize LayoutTextRect(const TKestCanvasInfo *Canvas, const TRect &R, const QString &Text, bool WordWrap,
                     const QFont *Font);
// Size of Text in the 10000 x 10000 measuring box; with WordWrap the box is narrowed to
// BoundedWrapWidth of the unwrapped size first. Without a canvas: (0, 0).
TSize MeasureBoundedText(const TKestCanvasInfo *Canvas, const QString &Text, bool WordWrap, const QFont *Font);
// Wrap width that makes a text of the measured one-line size wrap into a block about as
// wide as high: Round(Sqrt(cx / cy + 1) x cy).
int BoundedWrapWidth(TSize Measured);
// One line's height on the canvas plus 1 (probe "Ag"); 0 without a canvas.
int FontLineHeight(const TKestCanvasInfo *Canvas, const QFont *Font);

// Measurements in logical units.
int TextWidth(const QString &Text, const QFont &Font);
TRect TextSize(const QString &Text, const QFont &Font);
// Height of Text wrapped to Width (rounded up; broken at line breaks only without
// WordWrap), plus 10 when a word is wider than Width; -1 for an empty text.
int WrappedTextHeight(const QString &Text, int Width, const QFont &Font, TTextAlign Alignment,
                      TTextAlign VerticalAlignment, bool WordWrap = true);

void DrawTextInRect(TKestPainter &Painter, const QString &Text, const TRect &R, TAlignment Alignment,
                    TVerticalAlignment VerticalAlignment, bool WordWrap);
// Dotted one-pixel frame; the pen is left dotted.
void DrawFocusRect(TKestPainter &Painter, TAlphaColor Color, const TRect &R);
// Bitmap in nine parts: the margins keep their pixel size, edges stretch along one axis,
// the centre along both.
void DrawBitmapNineGrid(TKestPainter &Painter, const TRect &R, const QImage &Bitmap, int Left, int Top, int Right,
                        int Bottom);
// Optional icon and one line of text in R; answers the text's rectangle. Fits (optional)
// tells whether the text fits unelided. Only the horizontal orientation is supported.
TRect DrawIconAndText(TKestPainter &Painter, const TRect &R, const QImage *Icon, const QString &Text,
                      TAlignment Alignment, TVerticalAlignment VerticalAlignment, TKestTextElideMode ElideMode,
                      TKestIconApperance IconApperance, TOrientation Orientation, int Spacing,
                      bool *Fits = nullptr);

// The bitmap as PNG bytes in a QByteArray variant; always True.
bool BitmapToVariant(const QImage &Bitmap, QVariant &Data);
// Bitmap from a byte-array variant: False for any other variant; undecodable bytes give
// True with an empty bitmap.
bool VariantToBitmap(const QVariant &Data, QImage &Bitmap);

// False for NaN and the infinities.
bool IsFiniteFloat(double Value);
