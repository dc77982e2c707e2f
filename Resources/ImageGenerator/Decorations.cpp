// Textures, faces and the logos. These carry their own colours; none is tinted.

#include "Painters.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <cstdint>

namespace Decorations {

// Grey noise from a fixed linear congruential sequence, so every build gives the same bytes.
void AcrylicNoise(QPainter &P, int W, int H)
{
    uint32_t State = 0x2545F491u;
    QImage Noise(W, H, QImage::Format_ARGB32);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            State = State * 1664525u + 1013904223u;
            const int Grey = int(State >> 24);
            Noise.setPixel(X, Y, qRgba(Grey, Grey, Grey, 255));
        }
    P.drawImage(0, 0, Noise);
}

namespace {

void DrawGlassFace(QPainter &P, const QRectF &R, double Radius)
{
    QLinearGradient Face(R.topLeft(), R.bottomLeft());
    Face.setColorAt(0.0, QColor(255, 255, 255, 235));
    Face.setColorAt(0.49, QColor(245, 247, 250, 215));
    Face.setColorAt(0.5, QColor(228, 232, 238, 205));
    Face.setColorAt(1.0, QColor(214, 219, 226, 215));
    P.setPen(QPen(QColor(0, 0, 0, 70), 1));
    P.setBrush(Face);
    P.drawRoundedRect(R, Radius, Radius);
    // A thin inner highlight along the top edge.
    P.setPen(QPen(QColor(255, 255, 255, 200), 1));
    P.drawLine(QPointF(R.left() + Radius, R.top() + 1), QPointF(R.right() - Radius, R.top() + 1));
}

void DrawSelection(QPainter &P, int W, int H, QColor Top, QColor Bottom, QColor Border)
{
    QLinearGradient Face(0, 0, 0, H);
    Face.setColorAt(0, Top);
    Face.setColorAt(1, Bottom);
    P.setPen(QPen(Border, 1));
    P.setBrush(Face);
    P.drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 1.5, 1.5);
}

} // namespace

void GlassRounded(QPainter &P, int W, int H)
{
    DrawGlassFace(P, QRectF(0.5, 0.5, W - 1, H - 1), 5);
}

void Glass(QPainter &P, int W, int H)
{
    DrawGlassFace(P, QRectF(0.5, 0.5, W - 1, H - 1), 1.5);
}

void Selected(QPainter &P, int W, int H)
{
    DrawSelection(P, W, H, QColor(0xE3, 0xEF, 0xFB), QColor(0xC8, 0xDF, 0xF7), QColor(0x86, 0xB0, 0xDC));
}

void SelectedOver(QPainter &P, int W, int H)
{
    DrawSelection(P, W, H, QColor(0xD4, 0xE7, 0xFC), QColor(0xAF, 0xD1, 0xF6), QColor(0x4C, 0x8B, 0xD0));
}

// A tile for the demo header band: it repeats seamlessly left to right (the stripes
// have a period that divides the width) and carries white title text.
void TopHeader(QPainter &P, int W, int H)
{
    QLinearGradient Band(0, 0, 0, H);
    Band.setColorAt(0, QColor(0x2B, 0x4C, 0x72));
    Band.setColorAt(1, QColor(0x16, 0x2A, 0x42));
    P.fillRect(QRect(0, 0, W, H), Band);
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setPen(QPen(QColor(255, 255, 255, 14), 1));
    const int Period = 16;
    for (int X = -H; X < W + H; X += Period)
        P.drawLine(X, H, X + H, 0);
    P.fillRect(QRect(0, H - 3, W, 3), QColor(0xE3, 0x8A, 0x2E));
}

// A blue tile holding a small white table with one orange cell.
void Logo(QPainter &P, int W, int H)
{
    P.scale(W / 32.0, H / 32.0);
    QLinearGradient Tile(0, 0, 0, 32);
    Tile.setColorAt(0, QColor(0x3A, 0x7B, 0xD5));
    Tile.setColorAt(1, QColor(0x1E, 0x4E, 0x9A));
    P.setPen(Qt::NoPen);
    P.setBrush(Tile);
    P.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    P.setBrush(QColor(0xF2, 0x9B, 0x38));
    P.drawRect(QRectF(7, 7, 8, 8));
    P.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(7, 7, 18, 18));
    P.drawLine(QPointF(7, 15), QPointF(25, 15));
    P.drawLine(QPointF(15, 7), QPointF(15, 25));
    P.drawLine(QPointF(7, 20), QPointF(25, 20));
}

} // namespace Decorations
