// Black glyphs. Coordinates are in a design grid (16 units unless a glyph says
// otherwise); strokes of odd width sit on pixel centres (x.5) to stay crisp.

#include "Painters.h"

#include <QPainterPath>
#include <QtMath>

namespace {

// The default colour of both Stroke and Fill, so a glyph that names no colour stays recolourable
// by the theme manager.
const QColor Ink(0, 0, 0);

// Makes one design unit W / Design pixels wide, so a 24 pixel image on the 16 grid gets a factor
// of 1.5. QPainter::scale multiplies onto the current transform, so call it once per image, before
// drawing; the helpers that take W and H do it themselves.
void Scale(QPainter &P, int W, int H, double Design = 16)
{
    P.scale(W / Design, H / Design);
}

// Switches the painter to outlines. It also clears the brush, so a caller that wants an outlined
// and filled shape must set the brush afterwards. Round caps make a line reach Width / 2 beyond
// both its end points.
void Stroke(QPainter &P, double Width, const QColor &Color = Ink)
{
    QPen Pen(Color, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    P.setPen(Pen);
    P.setBrush(Qt::NoBrush);
}

// Switches the painter to solid shapes. Without a pen a shape covers exactly its coordinates, with
// no half stroke added around it. The mode lasts until the next Stroke or Fill, so glyphs
// alternate the two.
void Fill(QPainter &P, const QColor &Color = Ink)
{
    P.setPen(Qt::NoPen);
    P.setBrush(Color);
}

// Uses whatever pen and brush are current, so the callers put Fill first; the last point is joined
// to the first automatically.
void Polygon(QPainter &P, std::initializer_list<QPointF> Points)
{
    P.drawPolygon(QPolygonF(Points));
}

void Line(QPainter &P, double X1, double Y1, double X2, double Y2)
{
    P.drawLine(QPointF(X1, Y1), QPointF(X2, Y2));
}

void Bars(QPainter &P, std::initializer_list<QRectF> Rects)
{
    Fill(P);
    for (const QRectF &R : Rects)
        P.drawRect(R);
}

QPainterPath FunnelPath()
{
    QPainterPath Path;
    Path.moveTo(2.5, 3.5);
    Path.lineTo(13.5, 3.5);
    Path.lineTo(9.5, 8.5);
    Path.lineTo(9.5, 13.5);
    Path.lineTo(6.5, 11.5);
    Path.lineTo(6.5, 8.5);
    Path.closeSubpath();
    return Path;
}

// A push pin standing upright in a 16 grid: head, collar and needle.
void DrawPin(QPainter &P, bool Solid)
{
    Stroke(P, 1);
    // Has to follow Stroke, which has just cleared the brush.
    P.setBrush(Solid ? QBrush(Ink) : QBrush(Qt::NoBrush));
    P.drawRect(QRectF(5.5, 1.5, 5, 6));
    Fill(P);
    // The collar starts at 7.5, on the centre of the head's lower edge, so no gap can show between
    // the two.
    P.drawRect(QRectF(3.5, 7.5, 9, 1.5));
    Stroke(P, 1.2);
    Line(P, 8, 9, 8, 14.5);
}

// Lens, handle and a horizontal bar in the lens. The handle starts at (10, 10), about 4.95 units
// from the lens centre, which lets it overlap the ring of radius 4.5. The 1.2 pen is still set on
// return, and ZoomIn relies on that.
void DrawMagnifier(QPainter &P)
{
    Stroke(P, 1.4);
    P.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    Stroke(P, 2.4);
    Line(P, 10, 10, 14, 14);
    Stroke(P, 1.2);
    Line(P, 4.5, 6.5, 8.5, 6.5);
}

void DrawPencil(QPainter &P)
{
    QPainterPath Body;
    Body.moveTo(2, 14);
    Body.lineTo(3, 10.5);
    Body.lineTo(11, 2.5);
    Body.lineTo(13.5, 5);
    Body.lineTo(5.5, 13);
    Body.closeSubpath();
    Stroke(P, 1.1);
    P.drawPath(Body);
    // Two cross lines split the body: this one sets off the sharpened end, the next one the upper
    // end.
    Line(P, 3, 10.5, 5.5, 13);
    Line(P, 9.5, 4, 12, 6.5);
    Fill(P);
    // The lead: its two upper corners lie on the long edges of the sharpened part, so the black
    // tip fits the outline.
    Polygon(P, {{2, 14}, {2.6, 12}, {4, 13.4}});
}

// Horizontal text lines of the given lengths, two units apart, from Top.
void TextLines(QPainter &P, double Left, double Top, std::initializer_list<double> Lengths, Qt::Alignment Align)
{
    // The bars take the current brush, so Fill must be active here.
    double Y = Top;
    for (double Length : Lengths) {
        double X = Left;
        // On the right, Left acts as the right margin; when centred it is ignored. With Left 2 and
        // Length 8 the bar starts at 2, 4 or 6 for left, centre or right. Any other alignment is
        // drawn as left.
        if (Align == Qt::AlignRight)
            X = 16 - Left - Length;
        else if (Align == Qt::AlignHCenter)
            X = (16 - Length) / 2;
        P.drawRect(QRectF(X, Y, Length, 1.5));
        // A step of 3 with bars 1.5 high leaves 1.5 units free: from Top 3, four bars lie at 3, 6,
        // 9 and 12.
        Y += 3;
    }
}

// The bars of length 12 start at 2 in all three alignments, so only the two bars of length 8 move
// between the icons.
void DrawAlign(QPainter &P, int W, int H, Qt::Alignment Align)
{
    Scale(P, W, H);
    Fill(P);
    TextLines(P, 2, 3, {12, 8, 12, 8}, Align);
}

// Columns drawn as a table outline with a thick bar marking the fixed side.
void DrawFixed(QPainter &P, int W, int H, bool Left)
{
    Scale(P, W, H);
    Stroke(P, 1);
    P.drawRect(QRectF(1.5, 2.5, 13, 11));
    Line(P, 1.5, 5.5, 14.5, 5.5);
    Line(P, 8, 2.5, 8, 13.5);
    Fill(P);
    // Drawn last to cover the grid lines. Its outer sides match the outer edge of the frame's
    // stroke, which is 1.5 - 0.5 = 1 on the left and 14.5 + 0.5 = 15 on the right.
    P.drawRect(Left ? QRectF(1, 2, 4, 12) : QRectF(11, 2, 4, 12));
}

// Draws both diagonals of the square from (From, From) to (To, To) in the caller's scale, and
// leaves its own pen set.
void DrawCross(QPainter &P, double From, double To, double Width, const QColor &Color)
{
    Stroke(P, Width, Color);
    Line(P, From, From, To, To);
    Line(P, From, To, To, From);
}

void DrawTabClose(QPainter &P, int W, int H, const QColor &Face)
{
    Scale(P, W, H, 12);
    // An invalid colour means no button face: the cross is then black on transparent instead of
    // white on the coloured face.
    if (Face.isValid()) {
        Fill(P, Face);
        P.drawRoundedRect(QRectF(0, 0, 12, 12), 2.5, 2.5);
        DrawCross(P, 3.5, 8.5, 1.5, QColor(255, 255, 255));
    } else {
        DrawCross(P, 3.5, 8.5, 1.5, Ink);
    }
}

// A bar at the edge with an arrow pointing at it, in a painter the caller has already scaled.
// Unlike DrawLimit it does not scale by itself.
void DrawPlaceArrow(QPainter &P, bool Top)
{
    Fill(P);
    P.drawRect(Top ? QRectF(2, 2, 12, 2) : QRectF(2, 12, 12, 2));
    Stroke(P, 1.4);
    // The stem stops 2 units short of the arrow tip. Its round cap then ends inside the head (at
    // 6.3 for a tip at 5) and the tip stays sharp.
    Line(P, 8, Top ? 7 : 3, 8, Top ? 13 : 9);
    Fill(P);
    if (Top)
        Polygon(P, {{4.5, 8.5}, {11.5, 8.5}, {8, 5}});
    else
        Polygon(P, {{4.5, 7.5}, {11.5, 7.5}, {8, 11}});
}

// The same construction as DrawPlaceArrow with a thinner bar; the arrow tip again stays one unit
// clear of the bar.
void DrawLimit(QPainter &P, int W, int H, bool Max)
{
    Scale(P, W, H);
    Fill(P);
    P.drawRect(Max ? QRectF(2, 2, 12, 1.5) : QRectF(2, 12.5, 12, 1.5));
    Stroke(P, 1.4);
    Line(P, 8, Max ? 6 : 3, 8, Max ? 14 : 10);
    Fill(P);
    if (Max)
        Polygon(P, {{4.5, 8}, {11.5, 8}, {8, 4.5}});
    else
        Polygon(P, {{4.5, 8}, {11.5, 8}, {8, 11.5}});
}

void DrawSortMenu(QPainter &P, int W, int H, bool Ascending)
{
    Scale(P, W, H);
    Stroke(P, 1.4);
    Line(P, 4, 2.5, 4, 13.5);
    Fill(P);
    if (Ascending)
        Polygon(P, {{1, 5.5}, {7, 5.5}, {4, 1.5}});
    else
        Polygon(P, {{1, 10.5}, {7, 10.5}, {4, 14.5}});
    static constexpr double Rising[] = {3, 5, 7};
    static constexpr double Falling[] = {7, 5, 3};
    // Both arrays need the same number of elements: only then does the conditional yield an array
    // that the range loop can walk.
    const auto &Lengths = Ascending ? Rising : Falling;
    double Y = 3;
    for (double Length : Lengths) {
        P.drawRect(QRectF(8, Y, Length, 2));
        // Bars 2 high at a step of 4 land at 3, 7 and 11.
        Y += 4;
    }
}

} // namespace

namespace Glyphs {

void QuickButton(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Bars(P, {QRectF(3, 4, 10, 2), QRectF(3, 7, 10, 2), QRectF(3, 10, 10, 2)});
}

void FocusRowSelect(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Fill(P);
    Polygon(P, {{5, 3}, {11, 8}, {5, 13}});
}

void Filter(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1);
    P.drawPath(FunnelPath());
}

void FilterBold(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1);
    // Stroke leaves no brush, so the fill is set after it; the pen is kept so that the shape is as
    // large as in Filter.
    P.setBrush(Ink);
    P.drawPath(FunnelPath());
}

void ColumnMenu(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Fill(P);
    Polygon(P, {{4, 6}, {12, 6}, {8, 11}});
}

void SortAsc(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Fill(P);
    Polygon(P, {{3.5, 10.5}, {12.5, 10.5}, {8, 5}});
}

// SortAsc mirrored about y = 8, so the two indicators occupy matching heights.
void SortDesc(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Fill(P);
    Polygon(P, {{3.5, 5.5}, {12.5, 5.5}, {8, 11}});
}

void SortMenuAsc(QPainter &P, int W, int H) { DrawSortMenu(P, W, H, true); }
void SortMenuDesc(QPainter &P, int W, int H) { DrawSortMenu(P, W, H, false); }

void PinOn(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    DrawPin(P, true);
}

void PinOff(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    // The calls act on a point in reverse order: the grid centre moves to the origin, is rotated
    // there and moves back. Positive angles turn clockwise on screen, so the needle end (8, 14.5)
    // goes to about (3.4, 12.6), at the lower left.
    P.translate(8, 8);
    P.rotate(45);
    P.translate(-8, -8);
    DrawPin(P, false);
}

void PlaceTop(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    DrawPlaceArrow(P, true);
}

void PlaceBottom(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    DrawPlaceArrow(P, false);
}

void DragDrop(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1.2);
    Line(P, 8, 2.5, 8, 13.5);
    Line(P, 2.5, 8, 13.5, 8);
    // The heads cover the line ends, whose round caps stop at 1.9, well inside the tips at 0.5.
    Fill(P);
    Polygon(P, {{8, 0.5}, {10.5, 3.5}, {5.5, 3.5}});
    Polygon(P, {{8, 15.5}, {10.5, 12.5}, {5.5, 12.5}});
    Polygon(P, {{0.5, 8}, {3.5, 5.5}, {3.5, 10.5}});
    Polygon(P, {{15.5, 8}, {12.5, 5.5}, {12.5, 10.5}});
}

void RowEdit(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    DrawPencil(P);
}

void RowEditModify(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    DrawPencil(P);
    // The orange dot marks an unsaved change.
    Fill(P, QColor(0xE8, 0x7A, 0x1E));
    // Centre 12.5 plus radius 3 reaches 15.5, which keeps the dot inside the grid.
    P.drawEllipse(QPointF(12.5, 12.5), 3, 3);
}

void RowEditValid(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    // Green: the edited value passed validation.
    Stroke(P, 2.2, QColor(0x2E, 0x9E, 0x3A));
    QPainterPath Check;
    Check.moveTo(2.5, 8.5);
    Check.lineTo(6.5, 12.5);
    Check.lineTo(13.5, 3.5);
    P.drawPath(Check);
}

void ZoomIn(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    DrawMagnifier(P);
    // Turns the bar in the lens into a plus, using the pen DrawMagnifier left behind.
    Line(P, 6.5, 4.5, 6.5, 8.5);
}

void ZoomOut(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    DrawMagnifier(P);
}

void NewRow(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1.8);
    for (int Spoke = 0; Spoke < 3; ++Spoke) {
        // Three full diameters 60 degrees apart make a star with six arms.
        const double A = qDegreesToRadians(90.0 + Spoke * 60.0);
        // The sine is subtracted for the first end because y grows downwards; spoke 0 runs from
        // (8, 2.5) to (8, 13.5).
        Line(P, 8 + 5.5 * std::cos(A), 8 - 5.5 * std::sin(A), 8 - 5.5 * std::cos(A), 8 + 5.5 * std::sin(A));
    }
}

void TextButton(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Bars(P, {QRectF(3, 2, 10, 2), QRectF(7, 2, 2, 12), QRectF(5, 12.5, 6, 1.5)});
}

void Cross(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    DrawCross(P, 4, 12, 2, Ink);
}

void Choice(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1.8);
    QPainterPath Chevron;
    Chevron.moveTo(3.5, 6);
    Chevron.lineTo(8, 10.5);
    Chevron.lineTo(12.5, 6);
    P.drawPath(Chevron);
}

void Settings(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    QPainterPath Gear;
    const int Teeth = 8;
    for (int I = 0; I < Teeth * 2; ++I) {
        // Each tooth: two points on the outer radius, then two on the root radius.
        const double Radius = (I % 2 == 0) ? 7.2 : 5.4;
        for (int Side = 0; Side < 2; ++Side) {
            // A step is 22.5 degrees. The two sides sit at 0.15 and 0.85 of it, for step 0 at
            // 3.375 and 19.125 degrees; the 0.3 step left before the next point, on the other
            // radius, becomes the sloping flank of the tooth.
            const double A = qDegreesToRadians((I + Side * 0.7 + 0.15) * 360.0 / (Teeth * 2));
            const QPointF Pt(8 + Radius * std::cos(A), 8 + Radius * std::sin(A));
            if (I == 0 && Side == 0)
                Gear.moveTo(Pt);
            else
                Gear.lineTo(Pt);
        }
    }
    Gear.closeSubpath();
    Gear.addEllipse(QPointF(8, 8), 2.3, 2.3);
    // A point in the small circle lies inside both outlines, so odd-even filling leaves it empty:
    // the hole of the gear.
    Gear.setFillRule(Qt::OddEvenFill);
    Fill(P);
    P.drawPath(Gear);
}

void Select(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Fill(P);
    for (double X : {3.0, 8.0, 13.0})
        P.drawEllipse(QPointF(X, 11), 1.5, 1.5);
}

void FieldChooser(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1);
    P.drawRect(QRectF(1.5, 1.5, 13, 13));
    Fill(P);
    P.drawRect(QRectF(1.5, 1.5, 13, 3));
    TextLines(P, 4, 7, {8, 6, 8}, Qt::AlignLeft);
}

void FieldChooserButton(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1);
    P.drawRect(QRectF(1.5, 2.5, 13, 11));
    Line(P, 5.5, 2.5, 5.5, 13.5);
    Line(P, 9.5, 2.5, 9.5, 13.5);
    Fill(P);
    P.drawRect(QRectF(1.5, 2.5, 13, 3));
}

void GroupByBox(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1);
    P.drawRect(QRectF(1.5, 1.5, 8, 4));
    P.drawRect(QRectF(6.5, 10.5, 8, 4));
    QPainterPath Link;
    // Runs from the bottom edge of the upper box to the middle of the lower box's left side, 10.5
    // + 4 / 2 = 12.5.
    Link.moveTo(4, 5.5);
    Link.lineTo(4, 12.5);
    Link.lineTo(6.5, 12.5);
    P.drawPath(Link);
}

void GroupByField(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Fill(P);
    P.drawRect(QRectF(1, 1, 14, 4));
    Stroke(P, 1);
    QPainterPath Rows;
    // Each moveTo starts a separate piece, so one path holds the trunk and its two branches.
    Rows.moveTo(3.5, 5);
    Rows.lineTo(3.5, 13.5);
    Rows.moveTo(3.5, 9.5);
    Rows.lineTo(6.5, 9.5);
    Rows.moveTo(3.5, 13.5);
    Rows.lineTo(6.5, 13.5);
    P.drawPath(Rows);
    Fill(P);
    // Centred on the branch: 8.75 + 1.5 / 2 = 9.5. The next bar does the same for 13.5.
    P.drawRect(QRectF(8, 8.75, 6, 1.5));
    P.drawRect(QRectF(8, 12.75, 6, 1.5));
}

void AlignLeft(QPainter &P, int W, int H) { DrawAlign(P, W, H, Qt::AlignLeft); }
void AlignCenter(QPainter &P, int W, int H) { DrawAlign(P, W, H, Qt::AlignHCenter); }
void AlignRight(QPainter &P, int W, int H) { DrawAlign(P, W, H, Qt::AlignRight); }
void FixedLeft(QPainter &P, int W, int H) { DrawFixed(P, W, H, true); }
void FixedRight(QPainter &P, int W, int H) { DrawFixed(P, W, H, false); }

void ImageItem(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1);
    P.drawRect(QRectF(1.5, 2.5, 13, 11));
    Fill(P);
    Polygon(P, {{2, 13}, {6.5, 7}, {9.5, 10.5}, {11, 9}, {14, 13}});
    P.drawEllipse(QPointF(11, 5.5), 1.5, 1.5);
}

void TextItem(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Fill(P);
    TextLines(P, 2, 3, {12, 12, 12, 7}, Qt::AlignLeft);
}

void ArrowDown(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Fill(P);
    P.drawRect(QRectF(6, 1, 4, 7));
    // The head begins one unit above the end of the shaft, so antialiasing leaves no seam between
    // them.
    Polygon(P, {{1.5, 7}, {14.5, 7}, {8, 15}});
}

void Plus(QPainter &P, int W, int H)
{
    // Minus scales the painter, turns antialiasing off and leaves the fill set, so only the
    // upright bar is added. Calling Scale here as well would scale twice.
    Minus(P, W, H);
    P.drawRect(QRectF(5, 3, 1, 5));
}

void Minus(QPainter &P, int W, int H)
{
    Scale(P, W, H, 11);
    // The box has to fall on whole pixels. The setting does not leak into other images, since
    // DrawNamed creates a painter for each.
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setPen(QPen(Ink, 0));
    P.setBrush(Qt::NoBrush);
    // The one pixel pen adds a pixel to the size, so a 10 x 10 rectangle covers all 11 x 11
    // pixels.
    P.drawRect(QRect(0, 0, 10, 10));
    Fill(P);
    P.drawRect(QRectF(3, 5, 5, 1));
}

// A default QColor is invalid, which DrawTabClose takes as no face.
void TabClose(QPainter &P, int W, int H) { DrawTabClose(P, W, H, QColor()); }
void TabCloseOver(QPainter &P, int W, int H) { DrawTabClose(P, W, H, QColor(0xD9, 0x3F, 0x3F)); }
void TabClosePress(QPainter &P, int W, int H) { DrawTabClose(P, W, H, QColor(0xA3, 0x22, 0x22)); }

void TitleClose(QPainter &P, int W, int H)
{
    Scale(P, W, H, 18);
    DrawCross(P, 5, 13, 1.5, Ink);
}

// Not pinned: the pin lies on its side, pointing left.
void TitlePin(QPainter &P, int W, int H)
{
    Scale(P, W, H, 18);
    // Centres the 16 unit pin in the 18 unit grid, one unit free on each side.
    P.translate(1, 1);
    P.translate(8, 8);
    P.rotate(90);
    P.translate(-8, -8);
    DrawPin(P, false);
}

void TitlePinned(QPainter &P, int W, int H)
{
    Scale(P, W, H, 18);
    P.translate(1, 1);
    DrawPin(P, false);
}

void TitleMenu(QPainter &P, int W, int H)
{
    Scale(P, W, H, 18);
    Fill(P);
    Polygon(P, {{5, 7}, {13, 7}, {9, 11.5}});
}

void SummarySum(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1.6);
    // Replaces the round pen just set, since the corners of the sign should be sharp and its ends
    // cut flat. What remains from Stroke is the cleared brush, without which the open path would
    // be filled.
    P.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QPainterPath Sigma;
    Sigma.moveTo(13, 4.5);
    Sigma.lineTo(13, 2.5);
    Sigma.lineTo(3.5, 2.5);
    Sigma.lineTo(8.5, 8);
    Sigma.lineTo(3.5, 13.5);
    Sigma.lineTo(13, 13.5);
    Sigma.lineTo(13, 11.5);
    P.drawPath(Sigma);
}

void SummaryAvg(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Fill(P);
    P.drawRect(QRectF(3, 2, 10, 1.5));
    DrawCross(P, 4.5, 13, 1.6, Ink);
}

void SummaryCount(QPainter &P, int W, int H)
{
    Scale(P, W, H);
    Stroke(P, 1.4);
    Line(P, 6, 2, 5, 14);
    Line(P, 11, 2, 10, 14);
    Line(P, 2, 6, 14, 6);
    Line(P, 2, 10.5, 14, 10.5);
}

void SummaryMax(QPainter &P, int W, int H) { DrawLimit(P, W, H, true); }
void SummaryMin(QPainter &P, int W, int H) { DrawLimit(P, W, H, false); }

} // namespace Glyphs
