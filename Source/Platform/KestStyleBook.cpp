// Style books: the element tree (lookup, painting, copying), the JSON reader and the
// default style made from a palette.

#include "KestStyleBook.h"

#include "KestAssert.h"
#include "KestResourceLoader.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cmath>

// ---------------------------------------------------------------------------------
// Elements

std::optional<TAlphaColor> TStyleTriggerColors::ColorFor(TStyleTriggers Triggers) const
{
    // The order of the tests is the priority: pressed, checked, expanded, mouse over. A trigger
    // that is active but has no colour set does not end the search, so a pressed element with just
    // a mouse-over colour still shows that colour while the mouse is on it. With no match the
    // result is empty and PaintSelf uses the element's normal fill.
    if (Triggers.Contains(TStyleTrigger::IsPressed) && IsPressed)
        return IsPressed;
    if (Triggers.Contains(TStyleTrigger::IsChecked) && IsChecked)
        return IsChecked;
    if (Triggers.Contains(TStyleTrigger::IsExpanded) && IsExpanded)
        return IsExpanded;
    if (Triggers.Contains(TStyleTrigger::IsMouseOver) && IsMouseOver)
        return IsMouseOver;
    return std::nullopt;
}

TStyleElement::TStyleElement(const QString &AStyleName, TStyleElementClass AClass)
    : StyleName(AStyleName), Class(AClass)
{
}

TStyleElement::~TStyleElement() = default;

// Takes ownership and links the child to this element; the child must not have a parent yet. The
// returned pointer stays valid when further children are added, because the vector moves the
// unique_ptrs and not the elements they point to.
TStyleElement *TStyleElement::AddChild(std::unique_ptr<TStyleElement> Child)
{
    KEST_ASSERT(Child && !Child->FParent);
    Child->FParent = this;
    FChildren.push_back(std::move(Child));
    return FChildren.back().get();
}

// Searches depth first in child order, ignoring case, and leaves this element itself out. A match
// deep inside an earlier child therefore wins over a direct child that comes later, so names that
// repeat within a tree need a dotted path to tell them apart.
const TStyleElement *TStyleElement::FindDescendant(const QString &Name) const
{
    for (const auto &Child : FChildren) {
        if (Child->StyleName.compare(Name, Qt::CaseInsensitive) == 0)
            return Child.get();
        if (const TStyleElement *Found = Child->FindDescendant(Name))
            return Found;
    }
    return nullptr;
}

// Resolves a dotted path, each part searched at any depth below the match of the part before. In
// the default style both "selection" and "content.selection" lead from gridstyle to the same
// element. The first match of a part is final: if the next part is not below it, the search does
// not go back to try another. An empty name or an empty part, as in "a..b", finds nothing.
const TStyleElement *TStyleElement::FindStyleResource(const QString &Name) const
{
    if (Name.isEmpty())
        return nullptr;
    const TStyleElement *Node = this;
    for (const QString &Part : Name.split(QLatin1Char('.'))) {
        if (Part.isEmpty())
            return nullptr;
        Node = Node->FindDescendant(Part);
        if (!Node)
            return nullptr;
    }
    return Node;
}

// Unlike FindDescendant this tests the element itself first, so a rectangle asked for a rectangle
// returns itself. Below it the search goes depth first in child order.
const TStyleElement *TStyleElement::FindChildOfClass(TStyleElementClass AClass) const
{
    if (Class == AClass)
        return this;
    for (const auto &Child : FChildren)
        if (const TStyleElement *Found = Child->FindChildOfClass(AClass))
            return Found;
    return nullptr;
}

// Makes a deep copy without a parent, which is what lets AddChild accept the cloned children. The
// fields are copied one by one, so a field added to the class must be added here too or clones
// lose it. Paint matches overrides by element address, so an override aimed at the original has no
// effect on the copy.
std::unique_ptr<TStyleElement> TStyleElement::Clone() const
{
    auto Copy = std::make_unique<TStyleElement>(StyleName, Class);
    Copy->Fill = Fill;
    Copy->Stroke = Stroke;
    Copy->StrokeThickness = StrokeThickness;
    Copy->CornerRadius = CornerRadius;
    Copy->FontColor = FontColor;
    Copy->Text = Text;
    Copy->Font = Font;
    Copy->NormalColor = NormalColor;
    Copy->HotColor = HotColor;
    Copy->PressedColor = PressedColor;
    Copy->FocusedColor = FocusedColor;
    Copy->Bitmap = Bitmap;
    Copy->FixedWidth = FixedWidth;
    Copy->FixedHeight = FixedHeight;
    Copy->Margins = Margins;
    Copy->Padding = Padding;
    Copy->TriggerColors = TriggerColors;
    for (const auto &Child : FChildren)
        Copy->AddChild(Child->Clone());
    return Copy;
}

QRectF TStyleElement::ChildRect(const TStyleElement &Child, const QRectF &Rect) const
{
    // The parent's padding and the child's margins are taken off first; a fixed size then replaces
    // the width or height and keeps the left top corner. For a rectangle of 100 x 20 at 0,0 with a
    // padding of 2 and a child with margins of 3 and FixedWidth 10, the child gets x 5, y 5, width
    // 10 and height 10. A fixed size is not limited to the parent's rectangle.
    QRectF R = Rect.marginsRemoved(Padding).marginsRemoved(Child.Margins);
    if (Child.FixedWidth)
        R.setWidth(*Child.FixedWidth);
    if (Child.FixedHeight)
        R.setHeight(*Child.FixedHeight);
    return R;
}

// A default-constructed shape defines what full means, so changing the defaults of Sides or
// Corners also changes which shapes take the plain path in PaintSelf.
bool TStyleRectShape::IsFull() const
{
    return Sides == TStyleRectShape().Sides && Corners == TStyleRectShape().Corners;
}

void TStyleElement::Paint(QPainter &Painter, const QRectF &Rect, TStyleTriggers Triggers,
                          const TStyleShapeOverride *Override, const TStyleTextOverride *TextOverride) const
{
    // An empty rectangle ends painting for the whole subtree, including children whose fixed size
    // would have given them an extent of their own.
    if (Rect.width() <= 0 || Rect.height() <= 0)
        return;
    // An override applies to the one element whose address equals its Target; other elements are
    // painted with no shape and their own Text. The overrides are still handed down unchanged,
    // since the target may lie deeper in the tree.
    PaintSelf(Painter, Rect, Triggers, Override && Override->Target == this ? &Override->Shape : nullptr,
              TextOverride && TextOverride->Target == this ? TextOverride->Text : Text);
    // Children come after their parent and in list order, so later ones cover earlier ones. They
    // get the same triggers, which is how a hovered button reaches the background element inside
    // its layout. The child's own FixedWidth and FixedHeight take effect here through ChildRect;
    // for the element Paint is first called on, the caller's Rect decides the size.
    for (const auto &Child : FChildren)
        Child->Paint(Painter, ChildRect(*Child, Rect), Triggers, Override, TextOverride);
}

namespace {

// Path limits what is painted, while Rect places the image of a bitmap brush. The two differ when
// the caller has inset the outline for a stroke, and the image then still lines up with the
// element's full rectangle.
void FillWithBrush(QPainter &Painter, const QPainterPath &Path, const QRectF &Rect, const TBrush &Brush)
{
    switch (Brush.Kind) {
    case TBrushKind::None:
        return;
    case TBrushKind::Bitmap:
        if (Brush.Bitmap.isNull())
            return;
        if (Brush.WrapMode == TWrapMode::TileStretch) {
            // The image is drawn as a rectangle, so the path has to become a clip to keep rounded
            // corners free. IntersectClip keeps a clip the caller has set, and restore removes the
            // added one.
            Painter.save();
            Painter.setClipPath(Path, Qt::IntersectClip);
            Painter.drawImage(Rect, Brush.Bitmap);
            Painter.restore();
        } else {
            QBrush Texture(Brush.Bitmap);
            // A texture brush starts its pattern at the painter's origin. Moving it to the corner
            // of Rect makes the first tile begin there, so the pattern does not depend on where
            // the element sits.
            Texture.setTransform(QTransform::fromTranslate(Rect.left(), Rect.top()));
            Painter.fillPath(Path, Texture);
        }
        return;
    // These three kinds are painted alike, as a flat fill with the brush's Color including its
    // alpha.
    case TBrushKind::Solid:
    case TBrushKind::Gradient:
    case TBrushKind::Resource:
        Painter.fillPath(Path, QColor::fromRgba(Brush.Color));
        return;
    }
}

// One part of a nine-part image: stretched, or repeated from the target's top left.
void DrawImagePart(QPainter &Painter, const QRectF &Target, const QImage &Image, const QRectF &Source, bool Tile)
{
    // Besides skipping parts with nothing to show, this protects the loops below: a source part of
    // zero width or height would never advance X or Y.
    if (Target.width() <= 0 || Target.height() <= 0 || Source.width() <= 0 || Source.height() <= 0)
        return;
    if (!Tile) {
        Painter.drawImage(Target, Image, Source);
        return;
    }
    Painter.save();
    // Tiles are drawn at full size and the clip cuts the last ones. A source part 10 wide in a
    // target 25 wide is drawn at offsets 0, 10 and 20, the last cut to 5.
    Painter.setClipRect(Target, Qt::IntersectClip);
    for (double Y = Target.top(); Y < Target.bottom(); Y += Source.height())
        for (double X = Target.left(); X < Target.right(); X += Source.width())
            Painter.drawImage(QRectF(X, Y, Source.width(), Source.height()), Image, Source);
    Painter.restore();
}

// Splits [Start, Start + Length) into head, body and tail; the caps shrink
// proportionally when they do not fit.
std::array<std::pair<double, double>, 3> SplitSpan(double Start, double Length, double Head, double Tail)
{
    // With Length 30 and caps of 10 the parts are 10, 10 and 10. With Length 10 and caps of 15 and
    // 5 the scale is 0.5, which gives 7.5, 0 and 2.5: the body vanishes and the caps meet. The
    // second test keeps the division away from a zero sum.
    if (Head + Tail > Length && Head + Tail > 0) {
        const double Scale = Length / (Head + Tail);
        Head *= Scale;
        Tail *= Scale;
    }
    return {{{Start, Head}, {Start + Head, Length - Head - Tail}, {Start + Length - Tail, Tail}}};
}

// Cuts source and target into three columns and three rows with the same cap insets and draws each
// source part into the target part at the same place. While the caps fit on both sides, corners
// keep their size, edges change along one direction and the centre along both. Parts that come out
// empty are skipped by DrawImagePart.
void DrawNinePart(QPainter &Painter, const QRectF &Rect, const TStyleBitmap &Bitmap)
{
    if (Bitmap.Bitmap.isNull())
        return;
    const QRectF Source = Bitmap.SourceRect.isEmpty() ? QRectF(Bitmap.Bitmap.rect()) : Bitmap.SourceRect;
    const QMarginsF &C = Bitmap.CapInsets;
    const auto SourceX = SplitSpan(Source.left(), Source.width(), C.left(), C.right());
    const auto SourceY = SplitSpan(Source.top(), Source.height(), C.top(), C.bottom());
    const auto TargetX = SplitSpan(Rect.left(), Rect.width(), C.left(), C.right());
    const auto TargetY = SplitSpan(Rect.top(), Rect.height(), C.top(), C.bottom());
    for (int Row = 0; Row < 3; ++Row)
        for (int Column = 0; Column < 3; ++Column) {
            // Corners are left out of tiling because source and target corner normally have the
            // same size; where the caps had to shrink, the corner image is scaled to fit and not
            // cut off.
            const bool IsCorner = Row != 1 && Column != 1;
            const bool Tile = !IsCorner && Bitmap.CapMode == TStyleCapMode::Tile;
            DrawImagePart(Painter,
                          QRectF(TargetX[Column].first, TargetY[Row].first, TargetX[Column].second, TargetY[Row].second),
                          Bitmap.Bitmap,
                          QRectF(SourceX[Column].first, SourceY[Row].first, SourceX[Column].second, SourceY[Row].second),
                          Tile);
        }
}

// The corner boxes of R for a radius, clockwise from the top left, with the start angle
// of each corner's quarter arc.
struct TCornerArc
{
    TStyleCorner Corner;
    QRectF Box;
    // In degrees as Qt counts them: 0 points right and angles grow counter-clockwise. The corner's
    // arc covers StartAngle to StartAngle + 90, so the top left one runs from 90 (up) to 180
    // (left).
    double StartAngle;
};

std::array<TCornerArc, 4> CornerArcs(const QRectF &R, double Radius)
{
    const double D = 2 * Radius;
    // The order must match the Points arrays of ShapedOutline and ShapedSides and the Sides array,
    // because those functions use one index for all of them. Each box is the square around the
    // full circle of its corner, hence the doubled radius.
    return {{{TStyleCorner::TopLeft, QRectF(R.left(), R.top(), D, D), 90},
             {TStyleCorner::TopRight, QRectF(R.right() - D, R.top(), D, D), 0},
             {TStyleCorner::BottomRight, QRectF(R.right() - D, R.bottom() - D, D, D), 270},
             {TStyleCorner::BottomLeft, QRectF(R.left(), R.bottom() - D, D, D), 180}}};
}

// R with only the shape's corners rounded.
QPainterPath ShapedOutline(const QRectF &R, double Radius, TSet<TStyleCorner> Corners)
{
    QPainterPath Path;
    const QPointF Points[4] = {R.topLeft(), R.topRight(), R.bottomRight(), R.bottomLeft()};
    const auto Arcs = CornerArcs(R, Radius);
    for (int I = 0; I < 4; ++I) {
        if (Radius > 0 && Corners.Contains(Arcs[size_t(I)].Corner)) {
            // Starts the path where the top left arc begins, on the left edge. Without this move
            // arcTo would first draw a line from the path's origin at 0,0.
            if (I == 0)
                Path.arcMoveTo(Arcs[0].Box, 180);
            // The outline runs clockwise while Qt's angles grow the other way, so each arc starts
            // at its far end and sweeps back by 90. The top right arc goes from 90 to 0, from the
            // top edge to the right edge. arcTo also adds the straight line from the current point
            // to the start of the arc, and that line is the side between two corners.
            Path.arcTo(Arcs[size_t(I)].Box, Arcs[size_t(I)].StartAngle + 90, -90);
        } else if (I == 0) {
            Path.moveTo(Points[0]);
        } else {
            Path.lineTo(Points[I]);
        }
    }
    // Closing adds the left side, which the loop has not drawn.
    Path.closeSubpath();
    return Path;
}

// The drawn sides of R, each with the arcs of its rounded corners.
QPainterPath ShapedSides(const QRectF &R, double Radius, const TStyleRectShape &Shape)
{
    // The sides are separate pieces and not one closed outline, so a side missing from Shape
    // leaves a gap. The result is meant for stroking; the matching area to fill comes from
    // ShapedOutline.
    const auto Arcs = CornerArcs(R, Radius);
    auto Rounded = [&](int Corner) { return Radius > 0 && Shape.Corners.Contains(Arcs[size_t(Corner)].Corner); };
    const QPointF Points[4] = {R.topLeft(), R.topRight(), R.bottomRight(), R.bottomLeft()};
    const TStyleSide Sides[4] = {TStyleSide::Top, TStyleSide::Right, TStyleSide::Bottom, TStyleSide::Left};
    QPainterPath Path;
    for (int I = 0; I < 4; ++I) {
        if (!Shape.Sides.Contains(Sides[I]))
            continue;
        const int Next = (I + 1) % 4;
        // A vector of length 1 along the side in clockwise direction. It lets one formula shorten
        // horizontal and vertical sides at their rounded ends: a top side 100 long with radius 4
        // and both corners rounded runs from 4 to 96.
        const QPointF Direction = (Points[Next] - Points[I]) / QLineF(Points[I], Points[Next]).length();
        Path.moveTo(Points[I] + (Rounded(I) ? Direction * Radius : QPointF()));
        Path.lineTo(Points[Next] - (Rounded(Next) ? Direction * Radius : QPointF()));
    }
    for (int I = 0; I < 4; ++I) {
        const int Previous = (I + 3) % 4;
        // One drawn neighbour is enough for the arc, so a single side still bends into its rounded
        // corners.
        if (Rounded(I) && (Shape.Sides.Contains(Sides[I]) || Shape.Sides.Contains(Sides[Previous]))) {
            // Moving first starts a new piece; otherwise arcTo would join the arc to the end of
            // the previous piece with a visible line.
            Path.arcMoveTo(Arcs[size_t(I)].Box, Arcs[size_t(I)].StartAngle);
            Path.arcTo(Arcs[size_t(I)].Box, Arcs[size_t(I)].StartAngle, 90);
        }
    }
    return Path;
}

} // namespace

// Draws this element alone, without children. Shape is null unless an override targets the
// element, and Caption is either its own Text or the replacement picked by Paint. Each case that
// draws saves and restores the painter, so hints, pens and fonts do not leak into the elements
// painted next.
void TStyleElement::PaintSelf(QPainter &Painter, const QRectF &Rect, TStyleTriggers Triggers,
                              const TStyleRectShape *Shape, const QString &Caption) const
{
    switch (Class) {
    case TStyleElementClass::Rectangle: {
        Painter.save();
        // Square rectangles are painted without antialiasing, so their edges are not blended with
        // the pixels beside them; curves need it to look smooth.
        Painter.setRenderHint(QPainter::Antialiasing, CornerRadius > 0);
        const bool HasStroke = Stroke.Kind != TBrushKind::None && StrokeThickness > 0;
        // The stroke is centred on the outline: inset by half its width so it stays inside.
        const double Inset = HasStroke ? StrokeThickness / 2.0 : 0.0;
        const bool Full = !Shape || Shape->IsFull();
        // A side that is not drawn leaves the fill reaching the edge.
        auto SideInset = [&](TStyleSide Side) { return Full || Shape->Sides.Contains(Side) ? Inset : 0.0; };
        const QRectF Outline = Rect.adjusted(SideInset(TStyleSide::Left), SideInset(TStyleSide::Top),
                                             -SideInset(TStyleSide::Right), -SideInset(TStyleSide::Bottom));
        // At most half of the shorter side, so that the corner boxes of ShapedOutline and
        // ShapedSides cannot overlap. An outline of 20 x 6 with CornerRadius 4 gets a radius of 3.
        // The full case passes CornerRadius as it is, because addRoundedRect limits it in the same
        // way.
        const double Radius = std::min<double>(CornerRadius, std::min(Outline.width(), Outline.height()) / 2);
        QPainterPath Path;
        if (Full)
            Path.addRoundedRect(Outline, CornerRadius, CornerRadius);
        else
            Path = ShapedOutline(Outline, Radius, Shape->Corners);
        // A trigger colour replaces the fill whatever its kind, so an element with no fill becomes
        // visible under a trigger, and a colour with alpha 0 hides the fill. The stroke below is
        // not affected by triggers.
        if (const std::optional<TAlphaColor> Color = TriggerColors.ColorFor(Triggers))
            Painter.fillPath(Path, QColor::fromRgba(*Color));
        else
            FillWithBrush(Painter, Path, Rect, Fill);
        if (HasStroke) {
            QPen Pen(QColor::fromRgba(Stroke.Color), StrokeThickness);
            // Qt's default join is a bevel, which would cut the outer tip off square corners.
            Pen.setJoinStyle(Qt::MiterJoin);
            // The fill uses the closed Path in both cases; the stroke needs its own path for a
            // partial shape, since stroking Path would also draw the sides that are left out.
            Painter.strokePath(Full ? Path : ShapedSides(Outline, Radius, *Shape), Pen);
        }
        Painter.restore();
        break;
    }
    case TStyleElementClass::StyleObject:
        Painter.save();
        // Parts that are stretched to the target are interpolated instead of repeating whole
        // pixels.
        Painter.setRenderHint(QPainter::SmoothPixmapTransform);
        DrawNinePart(Painter, Rect, Bitmap);
        Painter.restore();
        break;
    case TStyleElementClass::Text:
        if (Caption.isEmpty())
            break;
        Painter.save();
        // Without a Font of its own the text uses whatever font the caller has set on the painter.
        if (Font)
            Painter.setFont(*Font);
        Painter.setPen(QColor::fromRgba(FontColor));
        Painter.drawText(Rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Caption);
        Painter.restore();
        break;
    // These classes draw nothing themselves. Paint still visits their children, which is how a
    // layout shows its content.
    case TStyleElementClass::Layout:
    case TStyleElementClass::BrushObject:
    case TStyleElementClass::ButtonStyleTextObject:
        break;
    }
}

// ---------------------------------------------------------------------------------
// Books

EStyleBookError::EStyleBookError(const QString &Message) : std::runtime_error(Message.toStdString())
{
}

// Keeps names unique, ignoring case: an element with a known name takes the old one's place in the
// list. The old element is destroyed, so pointers obtained for it, or for anything below it, are
// no longer valid. The book owns the element; the returned pointer survives later additions under
// other names.
TStyleElement *TStyleBook::AddElement(std::unique_ptr<TStyleElement> Element)
{
    KEST_ASSERT(Element);
    const auto Same = std::find_if(FElements.begin(), FElements.end(), [&](const auto &E) {
        return E->StyleName.compare(Element->StyleName, Qt::CaseInsensitive) == 0;
    });
    if (Same != FElements.end()) {
        *Same = std::move(Element);
        return Same->get();
    }
    FElements.push_back(std::move(Element));
    return FElements.back().get();
}

const TStyleElement *TStyleBook::Element(const QString &StyleName) const
{
    for (const auto &E : FElements)
        if (E->StyleName.compare(StyleName, Qt::CaseInsensitive) == 0)
            return E.get();
    return nullptr;
}

// The first part of the name must be a top-level element; the rest is searched below it.
// "gridstyle.content.selection" finds gridstyle here and passes "content.selection" on, while
// "selection" alone finds nothing unless it is also a top-level name. A trailing dot leaves an
// empty rest, which gives null.
const TStyleElement *TStyleBook::FindStyleResource(const QString &Name) const
{
    const qsizetype Dot = Name.indexOf(QLatin1Char('.'));
    const TStyleElement *Top = Element(Dot < 0 ? Name : Name.left(Dot));
    if (!Top || Dot < 0)
        return Top;
    return Top->FindStyleResource(Name.mid(Dot + 1));
}

// ---------------------------------------------------------------------------------
// JSON reader
//
// { "Name": "...", "StyleSheet": "...",
//   "Palette": { "<ColorRole>": "#AARRGGBB" | { "Active": ..., "Disabled": ..., "Inactive": ... } },
//   "Elements": [ element, ... ] }
// element: { "StyleName", "Class", "Fill", "Stroke", "StrokeThickness", "CornerRadius",
//   "FontColor", "Font": {"Family", "PointSize", "Bold", "Italic"}, "Text", "NormalColor", "HotColor",
//   "PressedColor", "FocusedColor", "Bitmap": {"Resource", "SourceRect": [x,y,w,h],
//   "CapInsets": [l,t,r,b], "CapMode"}, "FixedWidth", "FixedHeight", "Margins": [l,t,r,b],
//   "Padding": [l,t,r,b], "Triggers": {"IsPressed"|"IsMouseOver"|"IsChecked"|"IsExpanded": colour},
//   "Children": [ element, ... ] }
// A brush is "none", a colour "#RRGGBB" / "#AARRGGBB", or
//   { "Bitmap": "<resource>", "WrapMode": "Tile"|"TileOriginal"|"TileStretch" }.
// Unknown properties are errors, so a misspelt name does not pass silently.

namespace {

// Bounds the recursion of ReadElement. Top-level elements are at depth 1, so 32 levels load and
// the 33rd is an error.
constexpr int MaxElementDepth = 32;
// The largest magnitude accepted for thicknesses, radii, fixed sizes, margins, paddings and bitmap
// rectangles.
constexpr double MaxExtent = 100000;

// Reads one book in a single pass over the JSON. Each helper checks the type and range of its
// value and either returns a usable result or leaves through Fail, so callers need no error
// checks. Since Fail throws and the book is held by a unique_ptr until the end, a faulty document
// yields no half-filled book.
class TStyleBookReader
{
public:
    explicit TStyleBookReader(const QString &SourceName) : FSourceName(SourceName) {}

    std::unique_ptr<TStyleBook> Read(const QByteArray &Data);

private:
    // Where names the place in the document and is left out together with its colon when empty. An
    // unknown role in a book named "dark" gives: Style book "dark": Palette: unknown colour role
    // "Foo". The noreturn mark is what lets helpers with a result end in a call of Fail.
    [[noreturn]] void Fail(const QString &Where, const QString &What) const
    {
        throw EStyleBookError(QStringLiteral("Style book \"%1\": %2%3")
                                  .arg(FSourceName, Where.isEmpty() ? QString() : Where + QStringLiteral(": "), What));
    }

    std::unique_ptr<TStyleElement> ReadElement(const QJsonValue &Value, const QString &ParentPath, int Depth);
    void ReadElementProperty(TStyleElement &E, const QString &Key, const QJsonValue &Value, const QString &Path,
                             int Depth);
    void ReadPalette(const QJsonValue &Value, QPalette &Palette);
    TAlphaColor ReadColor(const QJsonValue &Value, const QString &Where) const;
    TBrush ReadBrush(const QJsonValue &Value, const QString &Where) const;
    double ReadNumber(const QJsonValue &Value, const QString &Where, double Min, double Max) const;
    QString ReadString(const QJsonValue &Value, const QString &Where) const;
    QJsonObject ReadObject(const QJsonValue &Value, const QString &Where) const;
    std::vector<double> ReadNumbers(const QJsonValue &Value, const QString &Where, int Count, double Min) const;
    QMarginsF ReadMargins(const QJsonValue &Value, const QString &Where) const;
    QFont ReadFont(const QJsonValue &Value, const QString &Where) const;
    TStyleBitmap ReadBitmap(const QJsonValue &Value, const QString &Where) const;
    QImage ReadImage(const QString &Resource, const QString &Where) const;
    template <typename E>
    E ReadEnum(const QJsonValue &Value, const QString &Where, std::initializer_list<std::pair<const char *, E>> Names) const;

    QString FSourceName;
};

std::unique_ptr<TStyleBook> TStyleBookReader::Read(const QByteArray &Data)
{
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(Data, &Error);
    if (Error.error != QJsonParseError::NoError)
        Fail(QString(), QStringLiteral("malformed JSON at offset %1 (%2)").arg(Error.offset).arg(Error.errorString()));
    if (!Document.isObject())
        Fail(QString(), QStringLiteral("the document is not a JSON object"));

    auto Book = std::make_unique<TStyleBook>();
    // The base for roles the document does not mention: the current widget style's palette, or
    // Qt's default palette when no application object exists, because QApplication::style() needs
    // one. ReadPalette then overwrites just the listed roles.
    Book->Palette = qApp ? QApplication::style()->standardPalette() : QPalette();
    const QJsonObject Root = Document.object();
    for (auto It = Root.begin(); It != Root.end(); ++It) {
        const QString Key = It.key();
        if (Key == QLatin1String("Name"))
            Book->Name = ReadString(It.value(), Key);
        else if (Key == QLatin1String("StyleSheet"))
            Book->StyleSheet = ReadString(It.value(), Key);
        else if (Key == QLatin1String("Palette"))
            ReadPalette(It.value(), Book->Palette);
        else if (Key == QLatin1String("Elements")) {
            if (!It.value().isArray())
                Fail(Key, QStringLiteral("expected an array"));
            for (const QJsonValue &Value : It.value().toArray()) {
                std::unique_ptr<TStyleElement> Element = ReadElement(Value, QString(), 1);
                // Top-level elements are found by name and so need one. Nested elements may go
                // without and are then merely painted.
                if (Element->StyleName.isEmpty())
                    Fail(Key, QStringLiteral("a top-level element has no StyleName"));
                // Has to come before AddElement, which would silently replace the earlier element.
                // Element ignores case, so names that differ just in case are duplicates as well.
                if (Book->Element(Element->StyleName))
                    Fail(Key, QStringLiteral("duplicate style name \"%1\"").arg(Element->StyleName));
                Book->AddElement(std::move(Element));
            }
        } else
            Fail(QString(), QStringLiteral("unknown property \"%1\"").arg(Key));
    }
    return Book;
}

std::unique_ptr<TStyleElement> TStyleBookReader::ReadElement(const QJsonValue &Value, const QString &ParentPath,
                                                             int Depth)
{
    // Tested before anything is read, so the recursion through Children stops at the limit
    // whatever the element contains.
    if (Depth > MaxElementDepth)
        Fail(ParentPath, QStringLiteral("elements nested deeper than %1 levels").arg(MaxElementDepth));
    const QJsonObject Object = ReadObject(Value, ParentPath.isEmpty() ? QStringLiteral("Elements") : ParentPath);
    // A missing or non-string StyleName gives an empty name here. The wrong type is reported
    // later, when ReadElementProperty comes to the key; a missing one is accepted for nested
    // elements.
    const QString Name = Object.value(QLatin1String("StyleName")).toString();
    // The path grows with the nesting, for example: element "gridstyle" > "content". It begins
    // every message about this element.
    const QString Path = ParentPath.isEmpty() ? QStringLiteral("element \"%1\"").arg(Name)
                                              : ParentPath + QStringLiteral(" > \"%1\"").arg(Name);
    if (!Object.contains(QLatin1String("Class")))
        Fail(Path, QStringLiteral("missing Class"));
    // The class is read ahead of the other properties because the element is constructed with it.
    const auto Class = ReadEnum<TStyleElementClass>(
        Object.value(QLatin1String("Class")), Path + QStringLiteral(" Class"),
        {{"Layout", TStyleElementClass::Layout},
         {"Text", TStyleElementClass::Text},
         {"Rectangle", TStyleElementClass::Rectangle},
         {"BrushObject", TStyleElementClass::BrushObject},
         {"StyleObject", TStyleElementClass::StyleObject},
         {"ButtonStyleTextObject", TStyleElementClass::ButtonStyleTextObject}});
    auto Element = std::make_unique<TStyleElement>(Name, Class);
    for (auto It = Object.begin(); It != Object.end(); ++It)
        ReadElementProperty(*Element, It.key(), It.value(), Path, Depth);
    return Element;
}

void TStyleBookReader::ReadElementProperty(TStyleElement &E, const QString &Key, const QJsonValue &Value,
                                           const QString &Path, int Depth)
{
    const QString Where = Path + QLatin1Char(' ') + Key;
    if (Key == QLatin1String("StyleName")) {
        // The name was already set by ReadElement; this call is for its type check, and the result
        // is dropped.
        ReadString(Value, Where);
    } else if (Key == QLatin1String("Class")) {
        // read by ReadElement
    } else if (Key == QLatin1String("Fill")) {
        E.Fill = ReadBrush(Value, Where);
    } else if (Key == QLatin1String("Stroke")) {
        E.Stroke = ReadBrush(Value, Where);
    } else if (Key == QLatin1String("StrokeThickness")) {
        E.StrokeThickness = float(ReadNumber(Value, Where, 0, MaxExtent));
    } else if (Key == QLatin1String("CornerRadius")) {
        E.CornerRadius = float(ReadNumber(Value, Where, 0, MaxExtent));
    } else if (Key == QLatin1String("FontColor")) {
        E.FontColor = ReadColor(Value, Where);
    } else if (Key == QLatin1String("Text")) {
        E.Text = ReadString(Value, Where);
    } else if (Key == QLatin1String("Font")) {
        E.Font = ReadFont(Value, Where);
    } else if (Key == QLatin1String("NormalColor")) {
        E.NormalColor = ReadColor(Value, Where);
    } else if (Key == QLatin1String("HotColor")) {
        E.HotColor = ReadColor(Value, Where);
    } else if (Key == QLatin1String("PressedColor")) {
        E.PressedColor = ReadColor(Value, Where);
    } else if (Key == QLatin1String("FocusedColor")) {
        E.FocusedColor = ReadColor(Value, Where);
    } else if (Key == QLatin1String("Bitmap")) {
        E.Bitmap = ReadBitmap(Value, Where);
    } else if (Key == QLatin1String("FixedWidth")) {
        E.FixedWidth = float(ReadNumber(Value, Where, 0, MaxExtent));
    } else if (Key == QLatin1String("FixedHeight")) {
        E.FixedHeight = float(ReadNumber(Value, Where, 0, MaxExtent));
    } else if (Key == QLatin1String("Margins")) {
        E.Margins = ReadMargins(Value, Where);
    } else if (Key == QLatin1String("Padding")) {
        E.Padding = ReadMargins(Value, Where);
    } else if (Key == QLatin1String("Triggers")) {
        const QJsonObject Object = ReadObject(Value, Where);
        for (auto It = Object.begin(); It != Object.end(); ++It) {
            // The key itself is wrapped as a JSON value so that ReadEnum can translate it, which
            // also makes an unknown trigger name an error.
            const auto Trigger = ReadEnum<TStyleTrigger>(QJsonValue(It.key()), Where,
                                                         {{"IsPressed", TStyleTrigger::IsPressed},
                                                          {"IsMouseOver", TStyleTrigger::IsMouseOver},
                                                          {"IsChecked", TStyleTrigger::IsChecked},
                                                          {"IsExpanded", TStyleTrigger::IsExpanded}});
            const TAlphaColor Color = ReadColor(It.value(), Where + QLatin1Char(' ') + It.key());
            switch (Trigger) {
            case TStyleTrigger::IsPressed: E.TriggerColors.IsPressed = Color; break;
            case TStyleTrigger::IsMouseOver: E.TriggerColors.IsMouseOver = Color; break;
            case TStyleTrigger::IsChecked: E.TriggerColors.IsChecked = Color; break;
            case TStyleTrigger::IsExpanded: E.TriggerColors.IsExpanded = Color; break;
            }
        }
    } else if (Key == QLatin1String("Children")) {
        if (!Value.isArray())
            Fail(Where, QStringLiteral("expected an array"));
        // Passes Path and not Where, so messages show a chain of element names without the word
        // Children between them. Children are added in document order, which is also their
        // painting order.
        for (const QJsonValue &Child : Value.toArray())
            E.AddChild(ReadElement(Child, Path, Depth + 1));
    } else {
        Fail(Path, QStringLiteral("unknown property \"%1\"").arg(Key));
    }
}

void TStyleBookReader::ReadPalette(const QJsonValue &Value, QPalette &Palette)
{
    const QJsonObject Object = ReadObject(Value, QStringLiteral("Palette"));
    // The role names come from Qt's own enum, so the document uses the spelling of
    // QPalette::ColorRole, such as "Window" or "ButtonText".
    const QMetaEnum Roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (auto It = Object.begin(); It != Object.end(); ++It) {
        const QString Where = QStringLiteral("Palette ") + It.key();
        bool Ok = false;
        const int Role = Roles.keyToValue(It.key().toLatin1().constData(), &Ok);
        // The enum also names NColorRoles, which is a count and not a role; the upper bound
        // rejects it.
        if (!Ok || Role < 0 || Role >= QPalette::NColorRoles)
            Fail(QStringLiteral("Palette"), QStringLiteral("unknown colour role \"%1\"").arg(It.key()));
        const auto ColorRole = QPalette::ColorRole(Role);
        if (It.value().isString()) {
            // Without a group, setColor changes the active, disabled and inactive colours
            // together. The object form below changes the listed groups and leaves the others as
            // they were.
            Palette.setColor(ColorRole, QColor::fromRgba(ReadColor(It.value(), Where)));
            continue;
        }
        const QJsonObject Groups = ReadObject(It.value(), Where);
        for (auto G = Groups.begin(); G != Groups.end(); ++G) {
            const auto Group = ReadEnum<QPalette::ColorGroup>(QJsonValue(G.key()), Where,
                                                              {{"Active", QPalette::Active},
                                                               {"Disabled", QPalette::Disabled},
                                                               {"Inactive", QPalette::Inactive}});
            Palette.setColor(Group, ColorRole, QColor::fromRgba(ReadColor(G.value(), Where + QLatin1Char(' ') + G.key())));
        }
    }
}

TAlphaColor TStyleBookReader::ReadColor(const QJsonValue &Value, const QString &Where) const
{
    const QString Text = Value.toString();
    // The length of 7 or 9 includes the '#', so 6 or 8 digits follow. Text that fails this test
    // skips the conversion, Ok stays false and the error below is raised.
    const bool Shaped = Value.isString() && Text.startsWith(QLatin1Char('#')) && (Text.size() == 7 || Text.size() == 9);
    bool Ok = false;
    const uint Number = Shaped ? Text.mid(1).toUInt(&Ok, 16) : 0;
    if (!Ok)
        Fail(Where, QStringLiteral("expected a colour \"#RRGGBB\" or \"#AARRGGBB\""));
    // Six digits carry no alpha and are made opaque: "#336699" becomes 0xFF336699, while
    // "#80336699" is taken as it is.
    return Text.size() == 7 ? (0xFF000000u | Number) : Number;
}

TBrush TStyleBookReader::ReadBrush(const QJsonValue &Value, const QString &Where) const
{
    // Has to precede the string case, where "none" would be rejected as a colour. A value that is
    // not a string gives an empty text here and goes on to the object form.
    if (Value.toString() == QLatin1String("none"))
        return TBrush(TBrushKind::None, 0);
    if (Value.isString())
        return TBrush(TBrushKind::Solid, ReadColor(Value, Where));
    const QJsonObject Object = ReadObject(Value, Where);
    TBrush Brush(TBrushKind::Bitmap, 0xFF000000);
    for (auto It = Object.begin(); It != Object.end(); ++It) {
        if (It.key() == QLatin1String("Bitmap"))
            Brush.Bitmap = ReadImage(ReadString(It.value(), Where), Where);
        else if (It.key() == QLatin1String("WrapMode"))
            Brush.WrapMode = ReadEnum<TWrapMode>(It.value(), Where + QStringLiteral(" WrapMode"),
                                                 {{"Tile", TWrapMode::Tile},
                                                  {"TileOriginal", TWrapMode::TileOriginal},
                                                  {"TileStretch", TWrapMode::TileStretch}});
        else
            Fail(Where, QStringLiteral("unknown property \"%1\"").arg(It.key()));
    }
    // Tested after the loop because the object may lack the key altogether, for instance when it
    // holds just a WrapMode.
    if (Brush.Bitmap.isNull())
        Fail(Where, QStringLiteral("a bitmap brush needs a Bitmap"));
    return Brush;
}

double TStyleBookReader::ReadNumber(const QJsonValue &Value, const QString &Where, double Min, double Max) const
{
    const double Number = Value.toDouble(std::nan(""));
    // Both limits are allowed values. The isDouble test rejects numbers written as strings, and
    // isfinite keeps NaN out, for which both comparisons would be false.
    if (!Value.isDouble() || !std::isfinite(Number) || Number < Min || Number > Max)
        Fail(Where, QStringLiteral("expected a number from %1 to %2").arg(Min).arg(Max));
    return Number;
}

QString TStyleBookReader::ReadString(const QJsonValue &Value, const QString &Where) const
{
    if (!Value.isString())
        Fail(Where, QStringLiteral("expected a string"));
    return Value.toString();
}

QJsonObject TStyleBookReader::ReadObject(const QJsonValue &Value, const QString &Where) const
{
    if (!Value.isObject())
        Fail(Where, QStringLiteral("expected an object"));
    return Value.toObject();
}

std::vector<double> TStyleBookReader::ReadNumbers(const QJsonValue &Value, const QString &Where, int Count,
                                                  double Min) const
{
    // The count must match exactly, since callers index the result up to Count - 1 without a
    // further check.
    if (!Value.isArray() || Value.toArray().size() != Count)
        Fail(Where, QStringLiteral("expected an array of %1 numbers").arg(Count));
    std::vector<double> Numbers;
    for (const QJsonValue &Item : Value.toArray())
        Numbers.push_back(ReadNumber(Item, Where, Min, MaxExtent));
    return Numbers;
}

QMarginsF TStyleBookReader::ReadMargins(const QJsonValue &Value, const QString &Where) const
{
    // Margins and paddings may be negative, which lets a child reach beyond its parent's
    // rectangle. The order is left, top, right, bottom, as QMarginsF takes them.
    const std::vector<double> N = ReadNumbers(Value, Where, 4, -MaxExtent);
    return {N[0], N[1], N[2], N[3]};
}

QFont TStyleBookReader::ReadFont(const QJsonValue &Value, const QString &Where) const
{
    // Starts from the application's font, so a style that gives just "Bold" keeps the user's
    // family and size.
    QFont Font = qApp ? QApplication::font() : QFont();
    const QJsonObject Object = ReadObject(Value, Where);
    for (auto It = Object.begin(); It != Object.end(); ++It) {
        const QString Key = It.key();
        if (Key == QLatin1String("Family"))
            Font.setFamily(ReadString(It.value(), Where));
        else if (Key == QLatin1String("PointSize"))
            Font.setPointSizeF(ReadNumber(It.value(), Where + QStringLiteral(" PointSize"), 1, 1000));
        else if (Key == QLatin1String("Bold") && It.value().isBool())
            Font.setBold(It.value().toBool());
        else if (Key == QLatin1String("Italic") && It.value().isBool())
            Font.setItalic(It.value().toBool());
        else
            Fail(Where, QStringLiteral("unknown or mistyped property \"%1\"").arg(Key));
    }
    return Font;
}

TStyleBitmap TStyleBookReader::ReadBitmap(const QJsonValue &Value, const QString &Where) const
{
    TStyleBitmap Bitmap;
    const QJsonObject Object = ReadObject(Value, Where);
    for (auto It = Object.begin(); It != Object.end(); ++It) {
        const QString Key = It.key();
        const QString KeyWhere = Where + QLatin1Char(' ') + Key;
        if (Key == QLatin1String("Resource")) {
            Bitmap.Bitmap = ReadImage(ReadString(It.value(), KeyWhere), KeyWhere);
        } else if (Key == QLatin1String("SourceRect")) {
            const std::vector<double> N = ReadNumbers(It.value(), KeyWhere, 4, 0);
            Bitmap.SourceRect = QRectF(N[0], N[1], N[2], N[3]);
        } else if (Key == QLatin1String("CapInsets")) {
            const std::vector<double> N = ReadNumbers(It.value(), KeyWhere, 4, 0);
            Bitmap.CapInsets = QMarginsF(N[0], N[1], N[2], N[3]);
        } else if (Key == QLatin1String("CapMode")) {
            Bitmap.CapMode = ReadEnum<TStyleCapMode>(It.value(), KeyWhere,
                                                     {{"Tile", TStyleCapMode::Tile}, {"Stretch", TStyleCapMode::Stretch}});
        } else {
            Fail(Where, QStringLiteral("unknown property \"%1\"").arg(Key));
        }
    }
    // Both checks wait until the loop is done, so they do not depend on the order of the keys: the
    // rectangle can be compared with the image once both have been read.
    if (Bitmap.Bitmap.isNull())
        Fail(Where, QStringLiteral("missing Resource"));
    // An empty SourceRect (also a missing one) stands for the whole image.
    if (!Bitmap.SourceRect.isEmpty() && !QRectF(Bitmap.Bitmap.rect()).contains(Bitmap.SourceRect))
        Fail(Where, QStringLiteral("SourceRect lies outside the image"));
    return Bitmap;
}

QImage TStyleBookReader::ReadImage(const QString &Resource, const QString &Where) const
{
    try {
        return LoadResourceImage(Resource);
    } catch (const EResourceError &Error) {
        // Turns a resource error into a style book error that also names the element and property,
        // so callers of the loader have one exception type to handle for images.
        Fail(Where, Error.Message());
    }
}

template <typename E>
E TStyleBookReader::ReadEnum(const QJsonValue &Value, const QString &Where,
                             std::initializer_list<std::pair<const char *, E>> Names) const
{
    // Names are compared with case. A value that is not a string gives an empty Text, and the
    // isString test keeps it from matching any entry.
    const QString Text = Value.toString();
    for (const auto &[Name, Item] : Names)
        if (Value.isString() && Text == QLatin1String(Name))
            return Item;
    Fail(Where, QStringLiteral("unknown value \"%1\"").arg(Text));
}

} // namespace

std::unique_ptr<TStyleBook> TStyleBook::LoadFromData(const QByteArray &Data, const QString &SourceName)
{
    return TStyleBookReader(SourceName).Read(Data);
}

std::unique_ptr<TStyleBook> TStyleBook::LoadFromResource(const QString &ResourceName)
{
    QByteArray Data;
    try {
        Data = LoadResourceData(ResourceName);
    } catch (const EResourceError &Error) {
        // Uses the wording of the reader's messages, so a missing book and a faulty one reach the
        // caller as the same exception in the same form.
        throw EStyleBookError(QStringLiteral("Style book \"%1\": %2").arg(ResourceName, Error.Message()));
    }
    return LoadFromData(Data, ResourceName);
}

// ---------------------------------------------------------------------------------
// The default style

namespace {

TAlphaColor Role(const QPalette &Palette, QPalette::ColorRole R)
{
    // Element colours come from the active group, so elements made from them do not change when a
    // window is inactive or disabled.
    return Palette.color(QPalette::Active, R).rgba();
}

std::unique_ptr<TStyleElement> Make(const QString &Name, TStyleElementClass Class)
{
    return std::make_unique<TStyleElement>(Name, Class);
}

std::unique_ptr<TStyleElement> MakeRectangle(const QString &Name, TAlphaColor Fill,
                                             std::optional<TAlphaColor> Stroke = std::nullopt)
{
    auto E = Make(Name, TStyleElementClass::Rectangle);
    E->Fill = TBrush(TBrushKind::Solid, Fill);
    // Without a colour the stroke brush keeps its default from the class.
    if (Stroke)
        E->Stroke = TBrush(TBrushKind::Solid, *Stroke);
    return E;
}

// PaintSelf draws nothing for this class; the colour is there to be looked up by name and read
// from Fill.
std::unique_ptr<TStyleElement> MakeBrush(const QString &Name, TAlphaColor Color)
{
    auto E = Make(Name, TStyleElementClass::BrushObject);
    E->Fill = TBrush(TBrushKind::Solid, Color);
    return E;
}

std::unique_ptr<TStyleElement> MakeText(const QString &Name, TAlphaColor Color)
{
    auto E = Make(Name, TStyleElementClass::Text);
    E->FontColor = Color;
    return E;
}

// The order of Children is the painting order, so a background has to come first in the list.
std::unique_ptr<TStyleElement> MakeLayout(const QString &Name, std::vector<std::unique_ptr<TStyleElement>> Children)
{
    auto E = Make(Name, TStyleElementClass::Layout);
    for (auto &Child : Children)
        E->AddChild(std::move(Child));
    return E;
}

template <typename... T>
std::vector<std::unique_ptr<TStyleElement>> List(T &&...Items)
{
    // An initializer list would have to copy its items, which unique_ptr forbids; pushing them one
    // at a time moves them.
    std::vector<std::unique_ptr<TStyleElement>> Result;
    (Result.push_back(std::forward<T>(Items)), ...);
    return Result;
}

TAlphaColor Lighter(TAlphaColor C, int Factor)
{
    // Factor is a percentage applied to the HSV value: 108 turns a value of 200 into 216. Darker
    // divides instead, so 115 turns 230 into 200. The alpha is kept.
    return QColor::fromRgba(C).lighter(Factor).rgba();
}

TAlphaColor Darker(TAlphaColor C, int Factor)
{
    return QColor::fromRgba(C).darker(Factor).rgba();
}

} // namespace

// Builds each style as a named top-level element with parts such as "background" and "text" below
// it, which FindStyleResource reaches as "speedbuttonstyle.text". The colours are computed once
// from the palette passed in, so another palette needs a new book.
std::unique_ptr<TStyleBook> TStyleBook::CreateDefault(const QPalette &Palette)
{
    using enum QPalette::ColorRole;
    const auto R = [&](QPalette::ColorRole Which) { return Role(Palette, Which); };
    auto Book = std::make_unique<TStyleBook>();
    Book->Name = QStringLiteral("Default");
    Book->Palette = Palette;

    Book->AddElement(MakeRectangle(QStringLiteral("backgroundstyle"), R(Window)));

    auto Selection = MakeRectangle(QStringLiteral("selection"), R(Highlight));
    // The two brush parts stay invisible when the layout is painted and serve as named colours.
    // The selection sits below "content" and is reached as "gridstyle.content.selection".
    Book->AddElement(MakeLayout(QStringLiteral("gridstyle"),
                                List(MakeRectangle(QStringLiteral("background"), R(Base), R(Mid)),
                                     MakeBrush(QStringLiteral("linefill"), R(Midlight)),
                                     MakeBrush(QStringLiteral("AlternatingRowBackground"), R(AlternateBase)),
                                     MakeLayout(QStringLiteral("content"), List(std::move(Selection))))));

    // The hover and pressed colours come from the palette's button colour and not from Fill. A
    // background without a fill therefore gets the same feedback as a filled one.
    auto ButtonBackground = [&](const QString &Name, TBrush Fill) {
        auto E = MakeRectangle(Name, R(Button), R(Mid));
        E->Fill = Fill;
        E->CornerRadius = 2;
        E->TriggerColors.IsMouseOver = Lighter(R(Button), 108);
        E->TriggerColors.IsPressed = Darker(R(Button), 115);
        return E;
    };
    // A flat button: nothing drawn until the mouse is over it or it is pressed.
    auto SpeedBackground = ButtonBackground(QStringLiteral("background"), TBrush(TBrushKind::None, 0));
    // ButtonBackground always sets a stroke, and strokes ignore triggers, so a flat button has to
    // switch it off here to stay invisible at rest.
    SpeedBackground->Stroke.Kind = TBrushKind::None;
    Book->AddElement(MakeLayout(QStringLiteral("speedbuttonstyle"),
                                List(std::move(SpeedBackground),
                                     MakeText(QStringLiteral("text"), R(ButtonText)))));

    auto DoneText = Make(QStringLiteral("text"), TStyleElementClass::ButtonStyleTextObject);
    // One colour for the four states: the background stays a shade of Highlight when hovered or
    // pressed, and the text keeps the colour meant to be read on it.
    DoneText->NormalColor = R(HighlightedText);
    DoneText->HotColor = R(HighlightedText);
    DoneText->PressedColor = R(HighlightedText);
    DoneText->FocusedColor = R(HighlightedText);
    auto DoneBackground = MakeRectangle(QStringLiteral("background"), R(Highlight));
    DoneBackground->CornerRadius = 2;
    DoneBackground->TriggerColors.IsMouseOver = Lighter(R(Highlight), 110);
    DoneBackground->TriggerColors.IsPressed = Darker(R(Highlight), 115);
    Book->AddElement(MakeLayout(QStringLiteral("donetoolbutton"), List(std::move(DoneBackground), std::move(DoneText))));

    // The bordered buttons of a page's way back and forth: a framed button face.
    auto BorderedButton = [&](const QString &Name) {
        auto Text = Make(QStringLiteral("text"), TStyleElementClass::ButtonStyleTextObject);
        Text->NormalColor = Text->HotColor = Text->PressedColor = Text->FocusedColor = R(ButtonText);
        auto Background = ButtonBackground(QStringLiteral("background"), TBrush(TBrushKind::Solid, R(Button)));
        // Replaces just the colour of the stroke ButtonBackground made, so the frame is darker
        // than on other buttons while its kind and thickness stay.
        Background->Stroke.Color = R(Dark);
        Background->CornerRadius = 4;
        Book->AddElement(MakeLayout(Name, List(std::move(Background), std::move(Text))));
    };
    BorderedButton(QStringLiteral("priortoolbuttonbordered"));
    BorderedButton(QStringLiteral("nexttoolbuttonbordered"));

    auto HeaderBackground = MakeRectangle(QStringLiteral("background"), R(Button), R(Mid));
    HeaderBackground->TriggerColors.IsMouseOver = Lighter(R(Button), 108);
    HeaderBackground->TriggerColors.IsPressed = Darker(R(Button), 115);
    Book->AddElement(MakeLayout(QStringLiteral("headeritemstyle"),
                                List(std::move(HeaderBackground), MakeText(QStringLiteral("text"), R(ButtonText)))));

    Book->AddElement(MakeLayout(QStringLiteral("textcellstyle"),
                                List(MakeBrush(QStringLiteral("foreground"), R(Text)),
                                     MakeText(QStringLiteral("text"), R(Text)))));

    auto ExpanderBackground = MakeRectangle(QStringLiteral("background"), R(Dark));
    ExpanderBackground->CornerRadius = 2;
    // No pressed colour is set, so pressing shows no further change: ColorFor falls through to
    // this one while the mouse is over it.
    ExpanderBackground->TriggerColors.IsMouseOver = Lighter(R(Dark), 115);
    Book->AddElement(MakeLayout(QStringLiteral("expanderstyle"),
                                List(std::move(ExpanderBackground), MakeText(QStringLiteral("text"), R(BrightText)))));

    // The group rows' branch button: a boxed minus whose bar across shows while collapsed.
    auto ExpanderBox = MakeRectangle(QStringLiteral("background"), R(BrightText), R(BrightText));
    // Changes the fill's kind and leaves the stroke, so the box is a frame that lets the row
    // behind it show through.
    ExpanderBox->Fill.Kind = TBrushKind::None;
    // White with alpha 0x40, 64 of 255, so hovering lays a veil of about a quarter over the row
    // instead of hiding it.
    ExpanderBox->TriggerColors.IsMouseOver = 0x40FFFFFF;
    auto Bar = [&](const QString &Name, const QMarginsF &Margins) {
        // The margins turn the rectangle into a bar. In the 9 x 9 box, margins 2, 4, 2, 4 leave 5
        // x 1 for the minus, and 4, 2, 4, 2 leave 1 x 5 for the bar across, both centred. Changing
        // the box size means changing these margins too.
        auto E = MakeRectangle(Name, R(BrightText));
        E->Margins = Margins;
        return E;
    };
    auto Across = Bar(QStringLiteral("plus"), QMarginsF(4, 2, 4, 2));
    // Alpha 0 makes the fill vanish while the row is expanded, leaving the minus. No other trigger
    // colour may be added for pressed or checked without care, since ColorFor would prefer it and
    // show the bar again.
    Across->TriggerColors.IsExpanded = 0x00000000;
    auto TreeExpander = MakeLayout(QStringLiteral("treeviewexpanderbuttonstyle"),
                                   List(std::move(ExpanderBox), Bar(QStringLiteral("minus"), QMarginsF(2, 4, 2, 4)),
                                        std::move(Across)));
    // ChildRect applies these when the expander is a child of another element; code that paints it
    // directly has to read them and pass a rectangle of that size.
    TreeExpander->FixedWidth = 9;
    TreeExpander->FixedHeight = 9;
    Book->AddElement(std::move(TreeExpander));

    auto MenuItemBackground = MakeRectangle(QStringLiteral("background"), R(Window));
    MenuItemBackground->TriggerColors.IsMouseOver = R(Highlight);
    Book->AddElement(MakeLayout(QStringLiteral("menuitemstyle"),
                                List(std::move(MenuItemBackground), MakeText(QStringLiteral("text"), R(WindowText)))));

    Book->AddElement(MakeLayout(QStringLiteral("calendarlabelstyle"), List(MakeText(QStringLiteral("text"), R(WindowText)))));

    auto CheckBox = MakeRectangle(QStringLiteral("background"), R(Base), R(Dark));
    CheckBox->CornerRadius = 2;
    CheckBox->TriggerColors.IsChecked = R(Highlight);
    // Pressed outranks checked in ColorFor, so a checked box turns to Midlight while held down and
    // returns to Highlight when released.
    CheckBox->TriggerColors.IsPressed = R(Midlight);
    Book->AddElement(MakeLayout(QStringLiteral("checkboxstyle"), List(std::move(CheckBox))));

    // These four are plain rectangles without a layout, so they are painted directly under their
    // own name and have no "background" part to look up.
    Book->AddElement(MakeRectangle(QStringLiteral("panelstyle"), R(Window)));
    Book->AddElement(MakeRectangle(QStringLiteral("grouppanelstyle"), R(Button), R(Mid)));
    Book->AddElement(MakeRectangle(QStringLiteral("filterpanelstyle"), R(Window), R(Mid)));
    Book->AddElement(MakeRectangle(QStringLiteral("summarycellstyle"), R(AlternateBase), R(Mid)));
    return Book;
}
