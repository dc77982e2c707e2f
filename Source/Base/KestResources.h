#pragma once

// Embedded images by resource name, and the small bitmap routines the theme uses.
// Callers that want a missing or undecodable resource reported as an error use
// LoadResourceImage (KestResourceLoader.h), which throws EResourceError naming it.

#include <QImage>
#include <QString>

#include "KestTypes.h"

// The decoded image (Format_ARGB32), or a null image plus a warning naming the
// resource when it is missing or does not decode.
QImage LoadBitmapResource(const QString &Name);

// The same operation, under its own name for the grid's images.
QImage LoadDataGridBitmap(const QString &Name);

// Every pixel with alpha other than 0 whose RGB is 0, 0, 0 (every such pixel when All)
// takes the RGB of Color; the pixel's alpha is kept. The image becomes Format_ARGB32.
void TintBitmap(QImage &Bitmap, TAlphaColor Color, bool All = false);

// A new transparent image of Size with the whole source drawn stretched onto it
// (smooth scaling).
QImage ResizeBitmap(const QImage &Source, TSize Size);

// The contrast ratio of two colours by their relative luminance (sRGB, alpha ignored),
// from 1 (equal) to 21 (black and white).
double ContrastRatio(TAlphaColor A, TAlphaColor B);

// The colour text is written in on Background: Preferred where it reads there (a contrast
// of at least 4.5:1), otherwise Preferred moved toward black or white, whichever reads
// better on Background: a grey text becomes black or white, a coloured one keeps its hue
// and moves until it reaches 7:1 (at the limit black or white itself), so a red summary
// stays red on white, only darker. Alpha is kept.
TAlphaColor ReadableTextOn(TAlphaColor Background, TAlphaColor Preferred);
// The same on an image, judged by its centre pixel; Preferred without an image.
TAlphaColor ReadableTextOn(const QImage &Background, TAlphaColor Preferred);
// The same on a brush: its colour, or its bitmap's centre.
TAlphaColor ReadableTextOn(const TBrush &Background, TAlphaColor Preferred);

// Red, green and blue each multiplied by Factor and rounded half to even; alpha kept.
TAlphaColor BlendColor(TAlphaColor Color, double Factor);

// Color moved the Fraction of the way to Toward, channel by channel (rounded half to
// even); Color's alpha.
TAlphaColor MixColors(TAlphaColor Color, TAlphaColor Toward, double Fraction);
