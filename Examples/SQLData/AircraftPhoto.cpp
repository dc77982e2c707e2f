/*
 * Draws a side view of an aircraft as a picture in code, from sky and ground to livery and wheels.
 * DrawAircraftPhoto takes the canvas from PhotoSize and the colours from SkyOf, paints the scenery
 * in pixels, then moves the painter into the aircraft's own units and hands over to PaintAircraft.
 * That routine layers the parts from back to front, with proportions read from one row of the
 * airframe table. The painter's pen and brush carry over from one helper to the next, so a helper
 * sets what it needs before it draws.
 */
#include "AircraftPhoto.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The aircraft is drawn in its own units: x from the tail end (0) to the nose (Length),
// y down from the fuselage's centre line.
constexpr double Length = 1000.0;

enum class TWingKind : uint8_t { Low, High };
enum class TEngineKind : uint8_t { UnderWing, UnderWingPairs, Rear, WingProps, NoseProp };

// One table row in the aircraft's units. The rows are initialised by position, so moving or
// inserting a field shifts the values after it. UpperDeck stands last with a default so that rows
// without a raised crown can leave it out.
struct TAirframeShape
{
    // In pixels, unlike the other measures here; PhotoSize derives the final picture size from it.
    QSize Canvas;        // the apron picture; other scenes change the height
    double Radius;       // fuselage radius
    double Nose, Tail;   // nose and tail cone lengths
    double FinHeight, FinChord, FinSweep;
    bool TTail;
    TWingKind Wing;
    double WingX, WingChord, WingDrop; // wing centre, chord and how far the near tip hangs
    TEngineKind Engines;
    double EngineSize;   // nacelle diameter
    double Gear;         // from the belly to the ground
    double WindowPitch;
    bool UpperDeck = false; // a raised crown over the front of the cabin
};

// Returns a reference into a static table, so the row stays valid for as long as the program runs
// and callers need no copy.
const TAirframeShape &ShapeOf(TAirframeKind Kind)
{
    static const TAirframeShape Shapes[] = {
        // LightSingle
        {{240, 150}, 70, 170, 330, 125, 150, 90, false, TWingKind::High, 640, 150, 0, TEngineKind::NoseProp, 0, 95, 80},
        // BusinessJet
        {{280, 150}, 54, 190, 300, 120, 150, 110, true, TWingKind::Low, 520, 170, 45, TEngineKind::Rear, 46, 62, 62},
        // Turboprop
        {{300, 170}, 58, 120, 290, 135, 170, 110, false, TWingKind::High, 560, 120, 0, TEngineKind::WingProps, 48, 70, 48},
        // RegionalJet
        {{320, 160}, 46, 120, 260, 115, 140, 120, true, TWingKind::Low, 520, 125, 50, TEngineKind::Rear, 40, 55, 38},
        // NarrowBody
        {{360, 180}, 56, 105, 250, 125, 150, 115, false, TWingKind::Low, 540, 140, 60, TEngineKind::UnderWing, 52, 55, 33},
        // Stretched
        {{400, 180}, 46, 85, 210, 100, 120, 95, false, TWingKind::Low, 540, 110, 52, TEngineKind::UnderWing, 42, 45, 25},
        // WideBodyTwin
        {{400, 220}, 60, 95, 230, 130, 145, 115, false, TWingKind::Low, 540, 150, 70, TEngineKind::UnderWing, 68, 62, 27},
        // WideBodyQuad
        {{420, 240}, 58, 100, 220, 135, 150, 120, false, TWingKind::Low, 530, 160, 80, TEngineKind::UnderWingPairs, 50,
         65, 26, true},
    };
    // The enum value is the row number, so Turboprop (2) reads the third row. The rows have to
    // stay in the order of TAirframeKind, and a new kind needs a row at the same place.
    return Shapes[size_t(Kind)];
}

// Decides for PaintAircraft whether the gear is drawn and for DrawAircraftPhoto whether the bounds
// include it. Both have to get the same answer, or the wheels would miss the ground line.
bool OnGround(TSceneKind Scene)
{
    return Scene == TSceneKind::Apron || Scene == TSceneKind::Runway;
}

// Mixes each channel linearly: T = 0 gives From and T = 1 gives To. A channel of 200 blended
// towards 0 with T = 0.4 becomes 120. The alpha of both inputs is dropped and the result is
// opaque.
QColor Blend(QRgb From, QRgb To, double T)
{
    const auto Mix = [T](int A, int B) { return int(std::lround(A + (B - A) * T)); };
    return QColor(Mix(qRed(From), qRed(To)), Mix(qGreen(From), qGreen(To)), Mix(qBlue(From), qBlue(To)));
}

struct TSkyColors
{
    // Top and Horizon are the ends of the sky gradient, and Land is mixed with Horizon so that
    // distant ground looks hazy.
    QRgb Top, Horizon, Land, Light; // Light tints the aircraft
    // Zero switches the tinting pass in PaintAircraft off.
    int LightAlpha;
};

// Day shares its branch with default, so a value outside the enum gets the daylight colours with
// no tint.
TSkyColors SkyOf(TSkyKind Sky)
{
    switch (Sky) {
    case TSkyKind::Morning:
        return {0xFF7FA7D9, 0xFFF7D9B8, 0xFF6F8A5A, 0xFFFFD9A8, 30};
    case TSkyKind::Overcast:
        return {0xFF8D99A6, 0xFFD5DADF, 0xFF66745F, 0xFF9AA4AE, 35};
    case TSkyKind::Dusk:
        return {0xFF2E3A6B, 0xFFF29E5C, 0xFF4A4A3C, 0xFFFF9A50, 55};
    case TSkyKind::Day:
    default:
        return {0xFF3F86D6, 0xFFC4E0F6, 0xFF6E9A4E, 0xFFFFFFFF, 0};
    }
}

// --- the scene ---------------------------------------------------------------------

void PaintSky(QPainter &P, const QSize &Size, double HorizonY, const TSkyColors &Sky)
{
    QLinearGradient Gradient(0, 0, 0, HorizonY);
    Gradient.setColorAt(0, QColor(Sky.Top));
    Gradient.setColorAt(1, QColor(Sky.Horizon));
    // One pixel row further than the horizon, so that a fractional HorizonY leaves no seam between
    // the sky and what is painted below it.
    P.fillRect(QRectF(0, 0, Size.width(), HorizonY + 1), Gradient);
}

// A flat wide ellipse with two smaller ones raised on its left and right makes the cloud. Width
// sets the scale of the whole shape, and the height follows as 28 % of it.
void PaintCloud(QPainter &P, QPointF Centre, double Width, int Alpha)
{
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(255, 255, 255, Alpha));
    const double H = Width * 0.28;
    QPainterPath Cloud;
    // The ellipses overlap, and the default odd-even rule would leave holes where two of them
    // cover the same spot.
    Cloud.setFillRule(Qt::WindingFill);
    Cloud.addEllipse(Centre, Width * 0.5, H * 0.5);
    Cloud.addEllipse(Centre + QPointF(-Width * 0.18, -H * 0.35), Width * 0.24, H * 0.55);
    Cloud.addEllipse(Centre + QPointF(Width * 0.12, -H * 0.45), Width * 0.2, H * 0.6);
    P.drawPath(Cloud.simplified());
}

// Builds a ridge of Bumps + 1 curves along the horizon and closes it one pixel below, where the
// ground painted next covers the edge. It therefore has to run before PaintGround.
void PaintHills(QPainter &P, const QSize &Size, double HorizonY, const TSkyColors &Sky, int Variant)
{
    QPainterPath Hills;
    Hills.moveTo(0, HorizonY);
    const int Bumps = 4 + Variant;
    for (int I = 0; I <= Bumps; ++I) {
        const double X = Size.width() * I / double(Bumps);
        // The remainder gives uneven heights that are the same on each run. With Variant 0 it goes
        // 0, 2, 4, 1, 3 for I = 0 to 4, so the heights are 0.03, 0.08, 0.13, 0.055 and 0.105 of
        // the picture's height.
        const double Height = Size.height() * (0.03 + 0.025 * ((I * 7 + Variant * 3) % 5));
        // The control point lies halfway back to the previous X and higher than both ends, which
        // makes the bump. For I = 0 it falls left of the picture, and that curve just lifts the
        // start of the ridge.
        Hills.quadTo(X - Size.width() / (2.0 * Bumps), HorizonY - Height * 1.6, X, HorizonY - Height * 0.3);
    }
    Hills.lineTo(Size.width(), HorizonY + 1);
    Hills.lineTo(0, HorizonY + 1);
    Hills.closeSubpath();
    P.setPen(Qt::NoPen);
    P.setBrush(Blend(Sky.Horizon, Sky.Land, 0.45));
    P.drawPath(Hills);
}

// WheelsY is the line the wheels stand on. The runway strip and the apron's yellow line are placed
// relative to it, so they follow when the caller moves the aircraft.
void PaintGround(QPainter &P, const QSize &Size, double HorizonY, double WheelsY, TSceneKind Scene,
                 const TSkyColors &Sky)
{
    const double W = Size.width(), H = Size.height();
    P.setPen(Qt::NoPen);
    if (Scene == TSceneKind::Runway) {
        P.fillRect(QRectF(0, HorizonY, W, H - HorizonY), Blend(Sky.Land, 0xFF3C5A2C, 0.2));
        // The strip reaches above and below the wheels' line by shares of the ground's height.
        // With H = 192, the horizon at 96 and the wheels at 153.6, it runs from 136.32 to 174.72.
        const double Top = WheelsY - (H - HorizonY) * 0.18, Bottom = std::min(H, WheelsY + (H - HorizonY) * 0.22);
        P.fillRect(QRectF(0, Top, W, Bottom - Top), QColor(0xFF56595E));
        P.setBrush(QColor(0xFFEDEDED));
        // The centre line lies between the strip's far edge and the wheels, so the aircraft stands
        // in front of it. Starting a quarter period in, nine dashes fit across the width.
        const double DashY = (Top + WheelsY) / 2, Dash = W / 9.0;
        for (double X = Dash * 0.25; X < W; X += Dash)
            P.drawRect(QRectF(X, DashY - 1, Dash * 0.55, 2.2));
        // The runway has its own ground; what follows is the concrete of the apron.
        return;
    }
    QLinearGradient Concrete(0, HorizonY, 0, H);
    Concrete.setColorAt(0, Blend(0xFFBDBDB6, Sky.Horizon, 0.35));
    Concrete.setColorAt(1, QColor(0xFF9C9C96));
    P.fillRect(QRectF(0, HorizonY, W, H - HorizonY), Concrete);
    P.setBrush(QColor(0xFFE8C547));
    // Nearer to the viewer than the wheels: 45 % of the way from their line to the picture's lower
    // edge.
    P.drawRect(QRectF(0, WheelsY + (H - WheelsY) * 0.45, W, 2.5));
}

void PaintLandBelow(QPainter &P, const QSize &Size, const TSkyColors &Sky, int Variant)
{
    // The 0.86 has to equal the flight horizon in DrawAircraftPhoto, where the sky gradient ends.
    // Otherwise a gap or a step would show between sky and land.
    const double W = Size.width(), H = Size.height(), Top = H * 0.86;
    P.fillRect(QRectF(0, Top, W, H - Top), Blend(Sky.Horizon, Sky.Land, 0.6));
    P.setPen(Qt::NoPen);
    P.setBrush(Blend(Sky.Horizon, Sky.Land, 0.8));
    for (int I = 0; I < 5; ++I) {
        // Scatters five fields across the width without a random generator. For Variant 0 they
        // start at 0, 37, 74, 11 and 48 % of W, and each further variant shifts them by 11 %,
        // wrapping at 100.
        const double X = W * ((I * 37 + Variant * 11) % 100) / 100.0;
        P.drawRect(QRectF(X, Top + (H - Top) * (0.3 + 0.12 * (I % 3)), W * 0.12, (H - Top) * 0.25));
    }
}

// --- the aircraft ------------------------------------------------------------------

QPainterPath FuselagePath(const TAirframeShape &S)
{
    // The outline starts at the top of the tail end, follows the crown to the nose tip at (Length,
    // 0.05 R) and comes back along the belly. Between the two cones the body is straight, so
    // windows and bands can use fixed heights there.
    const double R = S.Radius, N = S.Nose, T = S.Tail, L = Length;
    QPainterPath Path;
    Path.moveTo(0, -R * 0.55);
    Path.cubicTo(T * 0.4, -R * 0.9, T * 0.7, -R, T, -R);
    double Crown = -R;
    // The raised crown climbs from the normal roof between 50 and 68 % of the length, stays at
    // 1.38 R and falls to the nose in two curves. PaintWindows relies on this height and range for
    // its second row.
    if (S.UpperDeck) {
        const double Deck = -R * 1.38;
        Path.lineTo(L * 0.5, -R);
        Path.cubicTo(L * 0.58, -R, L * 0.6, Deck, L * 0.68, Deck);
        Path.lineTo(L - N * 1.3, Deck);
        Path.cubicTo(L - N * 0.9, Deck, L - N * 0.6, -R * 1.15, L - N * 0.45, -R * 0.9);
        Path.cubicTo(L - N * 0.2, -R * 0.72, L - N * 0.02, -R * 0.4, L, R * 0.05);
    } else {
        Path.lineTo(L - N, Crown);
        Path.cubicTo(L - N * 0.35, Crown, L - N * 0.02, -R * 0.45, L, R * 0.05);
    }
    Path.cubicTo(L - N * 0.05, R * 0.75, L - N * 0.45, R, L - N, R);
    Path.lineTo(T * 1.25, R);
    // The belly rises to -0.4 R at the tail, while the outline began at -0.55 R. Closing the path
    // draws the short blunt end between them.
    Path.cubicTo(T * 0.7, R, T * 0.3, -R * 0.1, 0, -R * 0.4);
    Path.closeSubpath();
    return Path;
}

// The fin leans back towards the tail, which is towards smaller x. For NarrowBody the root runs
// from x = 12 to 162 and the tip from -20.5 to 47 at y = -181, so the tip reaches behind the tail
// end at 0.
QPainterPath FinPath(const TAirframeShape &S)
{
    const double RootTrailing = 12, RootLeading = RootTrailing + S.FinChord;
    const double Top = -S.Radius - S.FinHeight;
    const double TopLeading = RootLeading - S.FinSweep, TopTrailing = TopLeading - S.FinChord * 0.45;
    QPainterPath Path;
    // The root starts inside the fuselage, which is painted later and hides the lower edge.
    Path.moveTo(RootTrailing, -S.Radius * 0.4);
    Path.lineTo(TopTrailing, Top);
    Path.lineTo(TopLeading, Top);
    // A curve instead of a corner joins the leading edge to the fuselage, ending 40 units ahead of
    // the root.
    Path.cubicTo(RootLeading - S.FinSweep * 0.4, -S.Radius * 1.2, RootLeading, -S.Radius * 1.05, RootLeading + 40,
                 -S.Radius * 0.9);
    Path.lineTo(RootLeading + 40, -S.Radius * 0.5);
    Path.closeSubpath();
    return Path;
}

void PaintLogo(QPainter &P, const QPainterPath &Fin, const TLivery &Livery)
{
    const QRectF Box = Fin.boundingRect();
    P.save();
    // The logo shapes may be larger than the fin and are cut to its outline. The save and restore
    // around them keep this clip from affecting the parts painted afterwards.
    P.setClipPath(Fin, Qt::IntersectClip);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(Livery.Secondary));
    const QPointF Centre(Box.center().x() + Box.width() * 0.08, Box.top() + Box.height() * 0.45);
    const double Size = Box.height() * 0.24;
    switch (Livery.Logo) {
    case TLogoKind::Circle:
        P.drawEllipse(Centre, Size, Size);
        P.setBrush(QColor(Livery.Primary));
        // A disc in the fin's own colour leaves a ring of uneven thickness. Its offset is about
        // 0.36 Size, and with its radius of 0.55 it reaches 0.91, so the ring stays closed.
        P.drawEllipse(Centre + QPointF(Size * 0.3, -Size * 0.2), Size * 0.55, Size * 0.55);
        break;
    case TLogoKind::Chevron: {
        QPainterPath Chevron;
        for (int I = 0; I < 2; ++I) {
            // Puts the two chevrons 0.45 Size above and below the centre.
            const QPointF C = Centre + QPointF(0, I * Size * 0.9 - Size * 0.45);
            Chevron.moveTo(C + QPointF(-Size * 1.1, Size * 0.3));
            Chevron.lineTo(C + QPointF(0, -Size * 0.4));
            Chevron.lineTo(C + QPointF(Size * 1.1, Size * 0.3));
            Chevron.lineTo(C + QPointF(Size * 1.1, Size * 0.7));
            Chevron.lineTo(C + QPointF(0, 0));
            Chevron.lineTo(C + QPointF(-Size * 1.1, Size * 0.7));
            Chevron.closeSubpath();
        }
        P.drawPath(Chevron);
        break;
    }
    case TLogoKind::Stripes:
        for (int I = 0; I < 3; ++I) {
            QPolygonF Stripe;
            // The bands start at 35, 52 and 69 % of the fin's height and climb towards the nose.
            // They span the whole bounding box and leave it to the clip to trim them.
            const double Y = Box.top() + Box.height() * (0.35 + 0.17 * I);
            Stripe << QPointF(Box.left(), Y + Box.height() * 0.25) << QPointF(Box.right(), Y - Box.height() * 0.1)
                   << QPointF(Box.right(), Y - Box.height() * 0.02) << QPointF(Box.left(), Y + Box.height() * 0.33);
            P.drawPolygon(Stripe);
        }
        break;
    case TLogoKind::Diamond: {
        QPolygonF Diamond;
        Diamond << Centre + QPointF(0, -Size * 1.2) << Centre + QPointF(Size * 0.8, 0) << Centre + QPointF(0, Size * 1.2)
                << Centre + QPointF(-Size * 0.8, 0);
        P.drawPolygon(Diamond);
        break;
    }
    }
    P.restore();
}

void PaintTailplane(QPainter &P, const TAirframeShape &S, const TLivery &Livery)
{
    const double Chord = S.FinChord * 0.62;
    // A T-tail is set at the fin's tip, using the same sweep as FinPath; the other kind sits on
    // the rear fuselage. For BusinessJet this gives X = -75.5 and Y = -168.
    const double X = S.TTail ? 12 - S.FinSweep + S.FinChord * 0.15 : 30;
    const double Y = S.TTail ? -S.Radius - S.FinHeight + 6 : -S.Radius * 0.3;
    QPolygonF Plane;
    Plane << QPointF(X + Chord, Y) << QPointF(X, Y + 10) << QPointF(X - 32, Y + 26) << QPointF(X + Chord * 0.35 - 32, Y + 20);
    P.setPen(QPen(Blend(Livery.Body, 0xFF404850, 0.45), 1.6));
    P.setBrush(Blend(Livery.Body, 0xFF8090A0, 0.18));
    P.drawPolygon(Plane);
}

void PaintBodyLivery(QPainter &P, const QPainterPath &Body, const TAirframeShape &S, const TLivery &Livery)
{
    const double R = S.Radius;
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(Livery.Body));
    P.drawPath(Body);
    P.save();
    // The bands below are plain rectangles over the full length; the clip makes them end at the
    // curves of nose and tail.
    P.setClipPath(Body, Qt::IntersectClip);
    P.fillRect(QRectF(0, R * 0.52, Length, R), Blend(Livery.Body, 0xFF9AA3AD, 0.55));
    // Covers -0.5 R to -0.12 R, the band in which PaintWindows puts the cabin windows at -0.34 R.
    // Moving one means moving the other.
    P.fillRect(QRectF(0, -R * 0.5, Length, R * 0.38), QColor(Livery.Primary));
    P.fillRect(QRectF(0, -R * 0.04, Length, R * 0.1), QColor(Livery.Secondary));
    // A light roof fading to nothing at 45 % and a dark belly make the flat bands look round. It
    // goes over the bands, so they are shaded too.
    QLinearGradient Shade(0, -R, 0, R);
    Shade.setColorAt(0, QColor(255, 255, 255, 70));
    Shade.setColorAt(0.45, QColor(255, 255, 255, 0));
    Shade.setColorAt(1, QColor(0, 0, 0, 70));
    P.fillRect(QRectF(0, -R, Length, 2 * R), Shade);
    P.restore();
    // Drawn after the clip is gone, because the clip would cut away the outer half of the line.
    P.setPen(QPen(Blend(Livery.Body, 0xFF30363C, 0.6), 2.0));
    P.setBrush(Qt::NoBrush);
    P.drawPath(Body);
}

void PaintWindows(QPainter &P, const TAirframeShape &S)
{
    const double R = S.Radius, Size = std::max(9.0, R * 0.2);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0xFF26303A));
    // The row runs from behind the nose cone back towards the tail cone. For NarrowBody it goes
    // from 879.25 down to above 300 in steps of 33, which makes 18 windows. The pitch has to be
    // positive, or the loop would not end.
    const double First = Length - S.Nose * 1.15, Last = S.Tail * 1.2;
    for (double X = First; X > Last; X -= S.WindowPitch)
        P.drawRoundedRect(QRectF(X - Size / 2, -R * 0.34 - Size / 2, Size, Size * 1.15), Size * 0.4, Size * 0.4);
    // The second row stops at 70 % of the length, just before the raised crown starts to slope
    // down at 68 %.
    if (S.UpperDeck)
        for (double X = Length - S.Nose * 1.5; X > Length * 0.7; X -= S.WindowPitch)
            P.drawRoundedRect(QRectF(X - Size / 2, -R * 1.16 - Size / 2, Size, Size * 1.1), Size * 0.4, Size * 0.4);
    // The cockpit.
    QPolygonF Cockpit;
    // The cockpit is measured in nose lengths, so it keeps its place on short and long noses
    // alike.
    const double N = S.Nose;
    Cockpit << QPointF(Length - N * 0.62, -R * 0.62) << QPointF(Length - N * 0.22, -R * 0.42)
            << QPointF(Length - N * 0.26, -R * 0.2) << QPointF(Length - N * 0.64, -R * 0.32);
    P.drawPolygon(Cockpit);
    // Doors, behind the cockpit and ahead of the tail.
    P.setPen(QPen(QColor(0, 0, 0, 90), 1.6));
    P.setBrush(Qt::NoBrush);
    for (const double X : {Length - S.Nose * 1.35, S.Tail * 1.3})
        P.drawRoundedRect(QRectF(X - R * 0.22, -R * 0.62, R * 0.44, R * 1.2), 4, 4);
}

// Centre is the middle of the nacelle, and its front is on the right, towards the aircraft's nose.
// Callers draw a pylon first if they want its end hidden behind the nacelle.
void PaintNacelle(QPainter &P, QPointF Centre, double Diameter, double NacelleLength, const TLivery &Livery)
{
    const QRectF Box(Centre.x() - NacelleLength / 2, Centre.y() - Diameter / 2, NacelleLength, Diameter);
    QLinearGradient Shade(0, Box.top(), 0, Box.bottom());
    Shade.setColorAt(0, Blend(Livery.Body, 0xFFFFFFFF, 0.3));
    Shade.setColorAt(1, Blend(Livery.Body, 0xFF505860, 0.5));
    P.setPen(QPen(QColor(0xFF3A4048), 1.6));
    P.setBrush(Shade);
    P.drawRoundedRect(Box, Diameter * 0.45, Diameter * 0.45);
    P.setBrush(QColor(0xFF22272C));
    // The dark intake sticks out 0.08 of the diameter beyond the front edge, which gives the
    // opening some depth.
    P.drawEllipse(QRectF(Box.right() - Diameter * 0.22, Box.top() + Diameter * 0.08, Diameter * 0.3, Diameter * 0.84));
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(Livery.Primary));
    // The livery band is inset by two units at top and bottom so that it does not cover the
    // outline.
    P.drawRect(QRectF(Box.left() + NacelleLength * 0.35, Box.top() + 2, NacelleLength * 0.14, Diameter - 4));
}

// Seen from the side a turning propeller is a thin blurred disc, hence the narrow translucent
// ellipse. Span is the full diameter, while drawEllipse takes radii, so it is halved.
void PaintPropeller(QPainter &P, QPointF Hub, double Span)
{
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(60, 60, 60, 70));
    P.drawEllipse(Hub, Span * 0.06, Span / 2);
    P.setBrush(QColor(0xFF30343A));
    P.drawEllipse(Hub, Span * 0.07, Span * 0.08);
}

void PaintLowWing(QPainter &P, const TAirframeShape &S)
{
    // The near wing comes towards the viewer, so its tip is drawn lower by WingDrop and 120 units
    // further back. For NarrowBody the root spans x = 470 to 610 and the tip 350 to 403.2, with a
    // tip chord of 38 % of the root's.
    const double R = S.Radius, C = S.WingChord, X = S.WingX, Sweep = 120;
    QPolygonF Wing;
    Wing << QPointF(X + C / 2, R * 0.42) << QPointF(X - C / 2, R * 0.58) << QPointF(X - C / 2 - Sweep, R * 0.6 + S.WingDrop)
         << QPointF(X - C / 2 - Sweep + C * 0.38, R * 0.5 + S.WingDrop);
    P.setPen(QPen(QColor(0xFF4A525A), 1.6));
    P.setBrush(QColor(0xFFD3D8DE));
    P.drawPolygon(Wing);
}

void PaintHighWing(QPainter &P, const TAirframeShape &S, const TLivery &Livery)
{
    const double R = S.Radius, C = S.WingChord, X = S.WingX;
    P.setPen(QPen(QColor(0xFF4A525A), 1.6));
    P.setBrush(QColor(0xFFD3D8DE));
    // A high wing is seen edge on, as a slab from -1.12 R to -0.8 R that overlaps the top of the
    // fuselage.
    P.drawRoundedRect(QRectF(X - C / 2, -R * 1.12, C, R * 0.32), 6, 6);
    P.setPen(QPen(QColor(Livery.Primary), 2.2));
    P.drawLine(QPointF(X - C / 2 + 8, -R * 0.96), QPointF(X + C / 2 - 8, -R * 0.96));
    if (S.Engines == TEngineKind::NoseProp) { // a strut-braced light single
        P.setPen(QPen(QColor(0xFF59616A), 5));
        P.drawLine(QPointF(X - C * 0.1, -R * 0.85), QPointF(X + C * 0.25, R * 0.55));
    }
}

void PaintEngines(QPainter &P, const TAirframeShape &S, const TLivery &Livery)
{
    const double R = S.Radius, E = S.EngineSize, C = S.WingChord, X = S.WingX;
    switch (S.Engines) {
    case TEngineKind::UnderWing:
    case TEngineKind::UnderWingPairs: {
        const double NacelleLength = E * 2.6;
        // Hangs the engine under the front half of the wing, lower when the wing droops more. For
        // NarrowBody this is x = 593.2 and y = 30.8 + 18 + 28.6 = 77.4.
        const QPointF Inner(X + C * 0.38, R * 0.55 + S.WingDrop * 0.3 + E * 0.55);
        // The outer engine of a pair sits further out on the swept wing, so it is 85 units back,
        // lower and a tenth smaller. It is painted first so that the inner one can overlap it.
        if (S.Engines == TEngineKind::UnderWingPairs)
            PaintNacelle(P, Inner + QPointF(-85, S.WingDrop * 0.55), E * 0.9, NacelleLength * 0.9, Livery);
        P.setPen(QPen(QColor(0xFF4A525A), 1.6));
        P.setBrush(QColor(0xFFC8CDD3));
        // The pylon ends just inside the top of the nacelle, which is painted over it and hides
        // the joint.
        P.drawRect(QRectF(Inner.x() - NacelleLength * 0.1, Inner.y() - E * 0.75, NacelleLength * 0.3, E * 0.3));
        PaintNacelle(P, Inner, E, NacelleLength, Livery);
        break;
    }
    case TEngineKind::Rear: {
        // Beside the rear fuselage, a little ahead of the tail cone. The pylon below it is mostly
        // covered by the nacelle, leaving a narrow strip visible.
        const QPointF Centre(S.Tail * 1.35, -R * 0.62);
        P.setPen(QPen(QColor(0xFF4A525A), 1.6));
        P.setBrush(QColor(0xFFC8CDD3));
        P.drawRect(QRectF(Centre.x() - E * 0.6, Centre.y(), E * 1.2, R * 0.5));
        PaintNacelle(P, Centre, E, E * 3.0, Livery);
        break;
    }
    case TEngineKind::WingProps: {
        const QPointF Centre(X + C * 0.35, -R * 0.72);
        PaintNacelle(P, Centre, E, E * 3.2, Livery);
        // The nacelle's front is 1.6 E from its centre, so 1.65 E puts the propeller just ahead of
        // it.
        PaintPropeller(P, Centre + QPointF(E * 1.65, 0), R * 3.2);
        break;
    }
    case TEngineKind::NoseProp:
        // At the height of the nose tip in FuselagePath and six units in front of it.
        PaintPropeller(P, QPointF(Length + 6, R * 0.05), R * 2.9);
        break;
    }
}

void PaintGear(QPainter &P, const TAirframeShape &S)
{
    // Ground has to equal the bottom AircraftBounds returns for an aircraft with gear. The wheel's
    // centre is one radius above it, so the tyre touches the line: for NarrowBody, 17.6 above 111.
    const double R = S.Radius, Ground = R + S.Gear, Wheel = std::max(14.0, S.Gear * 0.32);
    const double Struts[] = {Length - S.Nose * 0.85, S.WingX - S.WingChord * 0.2};
    for (const double X : Struts) {
        P.setPen(QPen(QColor(0xFF5A6068), 6));
        // The strut begins inside the fuselage, which is painted later and covers its upper end.
        P.drawLine(QPointF(X, R * 0.6), QPointF(X, Ground - Wheel));
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(0xFF1E2124));
        P.drawEllipse(QPointF(X, Ground - Wheel), Wheel, Wheel);
        P.setBrush(QColor(0xFF8A9098));
        P.drawEllipse(QPointF(X, Ground - Wheel), Wheel * 0.4, Wheel * 0.4);
    }
}

// The painter must already be in aircraft units. The order of the calls decides what hides what,
// so a new part has to be inserted at its depth.
void PaintAircraft(QPainter &P, const TAircraftPhoto &Photo, const TSkyColors &Sky)
{
    const TAirframeShape &S = ShapeOf(Photo.Airframe);
    const QPainterPath Body = FuselagePath(S);
    const QPainterPath Fin = FinPath(S);
    if (OnGround(Photo.Scene))
        PaintGear(P, S);
    // The fin and the tailplane behind the fuselage, the near wing and the engines in front.
    P.setPen(QPen(Blend(Photo.Livery.Primary, 0xFF000000, 0.4), 1.6));
    P.setBrush(QColor(Photo.Livery.Primary));
    P.drawPath(Fin);
    PaintLogo(P, Fin, Photo.Livery);
    if (!S.TTail)
        PaintTailplane(P, S, Photo.Livery);
    PaintBodyLivery(P, Body, S, Photo.Livery);
    PaintWindows(P, S);
    // A T-tail lies on top of the fin, clear of the fuselage, so it can be painted after the body.
    if (S.TTail)
        PaintTailplane(P, S, Photo.Livery);
    if (S.Wing == TWingKind::Low)
        PaintLowWing(P, S);
    else
        PaintHighWing(P, S, Photo.Livery);
    PaintEngines(P, S, Photo.Livery);
    // Tints the finished picture of body and fin with the light of the sky. The clip follows their
    // joint outline, so parts of the wing and engines that stick out keep their own colours.
    if (Sky.LightAlpha > 0) {
        QColor Light(Sky.Light);
        Light.setAlpha(Sky.LightAlpha);
        P.save();
        P.setClipPath(Body.united(Fin), Qt::IntersectClip);
        P.fillRect(Body.united(Fin).boundingRect(), Light);
        P.restore();
    }
}

// The aircraft's extent in its own units: the fin's top to the wheels or the near wing tip.
QRectF AircraftBounds(const TAirframeShape &S, bool Gear)
{
    // For NarrowBody the top is -181 and the bottom 111 on the ground, or 56 + 60 + 20 = 136 in
    // flight. The 40 units at each end of the length leave room for the fin's tip and a nose
    // propeller.
    const double Top = -S.Radius - S.FinHeight;
    const double Bottom = Gear ? S.Radius + S.Gear : S.Radius + std::max(S.WingDrop, S.EngineSize) + 20;
    return QRectF(-40, Top, Length + 80, Bottom - Top);
}

} // namespace

// Scales the height and leaves the width alone. A canvas height of 180 becomes 192 on the runway,
// 234 in a climb and 198 in cruise, and each step of Variant adds 8 pixels.
QSize PhotoSize(const TAircraftPhoto &Photo)
{
    const QSize Apron = ShapeOf(Photo.Airframe).Canvas;
    const int Extra = Photo.Variant * 8;
    switch (Photo.Scene) {
    case TSceneKind::Runway:
        return {Apron.width(), Apron.height() + 12 + Extra};
    case TSceneKind::Climb:
        return {Apron.width(), Apron.height() * 13 / 10 + Extra};
    case TSceneKind::Cruise:
        return {Apron.width(), Apron.height() * 11 / 10 + Extra};
    case TSceneKind::Apron:
    default:
        return {Apron.width(), Apron.height() + Extra};
    }
}

QImage DrawAircraftPhoto(const TAircraftPhoto &Photo)
{
    const QSize Size = PhotoSize(Photo);
    const TAirframeShape &Shape = ShapeOf(Photo.Airframe);
    const TSkyColors Sky = SkyOf(Photo.Sky);
    const bool Ground = OnGround(Photo.Scene);
    const double W = Size.width(), H = Size.height();

    QImage Image(Size, QImage::Format_RGB32);
    // In cruise nothing is painted below the horizon line, so this colour continues the sky down
    // to the lower edge.
    Image.fill(Sky.Horizon);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    // Mirrors everything painted afterwards, scenery included, by sending x to W - x. It has to
    // come before the first drawing, and the helpers can then assume a nose on the right.
    if (Photo.FacingLeft) {
        P.translate(W, 0);
        P.scale(-1, 1);
    }

    const double HorizonY = Ground ? H * (0.5 + 0.03 * Photo.Variant) : H * 0.86;
    const double WheelsY = Photo.Scene == TSceneKind::Runway ? H * 0.8 : H * 0.84;
    PaintSky(P, Size, HorizonY, Sky);
    if (Ground) {
        PaintHills(P, Size, HorizonY, Sky, Photo.Variant);
        PaintGround(P, Size, HorizonY, WheelsY, Photo.Scene, Sky);
    } else {
        PaintCloud(P, QPointF(W * (0.2 + 0.15 * Photo.Variant), H * 0.22), W * 0.35, 190);
        PaintCloud(P, QPointF(W * 0.82, H * 0.6), W * 0.28, 150);
        if (Photo.Scene == TSceneKind::Climb)
            PaintLandBelow(P, Size, Sky, Photo.Variant);
    }

    // Fit the aircraft: 84 % of the width at most, and into the room above the wheels'
    // line on the ground or the middle of the sky in flight.
    const QRectF Bounds = AircraftBounds(Shape, Ground);
    // On the ground the fin may rise to within 6 % of the upper edge; in flight 70 % of the height
    // is available.
    const double Room = Ground ? WheelsY - H * 0.06 : H * 0.7;
    // The tighter limit wins. NarrowBody on a 360 x 180 apron gets min(302.4 / 1080, 140.4 / 292)
    // = 0.28, so here the width decides.
    const double Scale = std::min(W * 0.84 / Bounds.width(), Room / Bounds.height());
    // Painter transforms apply to a point in reverse order of the calls: the aircraft is first
    // moved so that its anchor is the origin, then scaled, tilted and put in place. Changing the
    // order would scale or turn the offsets as well.
    P.translate(W / 2, Ground ? WheelsY : H * 0.48);
    // With y pointing down a negative angle lifts the nose. The mirroring is the outermost
    // transform, so this also holds for an aircraft facing left.
    if (Photo.Scene == TSceneKind::Climb)
        P.rotate(-7);
    P.scale(Scale, Scale);
    // The anchor is the wheels' line on the ground and the middle of the bounds in flight,
    // matching the point chosen by the first translate.
    P.translate(-Bounds.center().x(), Ground ? -Bounds.bottom() : -Bounds.center().y());
    // The shadow is centred on the wheels' line and drawn before the aircraft, so the wheels stand
    // on top of it. A taller gear makes it deeper.
    if (Ground) {
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(0, 0, 0, 45));
        P.drawEllipse(QPointF(Length * 0.52, Bounds.bottom()), Length * 0.45, Shape.Gear * 0.18 + 6);
    }
    PaintAircraft(P, Photo, Sky);
    // Ends the painting before the image is handed out, since the painter itself lives until the
    // function returns.
    P.end();
    return Image;
}

QByteArray AircraftPhotoPng(const TAircraftPhoto &Photo)
{
    QByteArray Bytes;
    // The buffer writes into Bytes, so the picture is encoded in memory and no temporary file is
    // needed.
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    DrawAircraftPhoto(Photo).save(&Buffer, "PNG");
    return Bytes;
}
