/*
 * Builds, places and paints the header row of a table view: the column cells, each with an
 * optional filter button and editor, and the row that holds them. The row's UpdateLayout puts the
 * group panel on top, then LayoutColumns either replays its record of the last places, for a pass
 * that moved columns, or gathers, fits and places every shown cell. Both ways advance one running
 * placing state. The record, the two fixed-block indents and the last frame are shared state, and
 * creating or freeing a cell makes the record invalid. The edge flags set by the layout shape a
 * cell's background when it paints.
 */
#include "KestGridTableHeader.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestDragDrop.h"
#include "KestGridMetrics.h"
#include "KestGridGroupPanel.h"
#include "KestGridTableColumn.h"
#include "KestGridTableDragObjects.h"
#include "KestGridTableQuickButton.h"
#include "KestGridThemeManager.h"
#include "KestGridViewGraphic.h"
#include "KestPainter.h"
#include "KestTextRoutines.h"

#include <QWidget>

#include <algorithm>
#include <iterator>

namespace {

// A metric in the view's pixels: zoomed, at the screen's pixel ratio.
int ZoomedMetric(const TKestGridViewBase *View, int Metric, int Default)
{
    const TKEstGridMetrics *Metrics = GridMetricsOf(View);
    const int Value = Metrics ? Metrics->GetPixelMetric(Metric) : Default;
    // The product is rounded once, after scaling. At a length scale of 1.25 a metric of 5 gives
    // 6.25 and so 6, and one of 15 gives 18.75 and so 19. Default stands in where the view has no
    // metrics, and it is scaled the same way.
    return RoundHalfEven(View->GetOptions()->GetLengthScale() * double(Value));
}

TKestGridColumnFilterPopupFactory &PopupFactory()
{
    // Built on first use, so no start-up order between source files matters. The reference lets
    // SetPopupFactory replace the one instance that all filter buttons read.
    static TKestGridColumnFilterPopupFactory Factory;
    return Factory;
}

// A sweep over thousands of columns waits on memory for each column and cell, which lie
// scattered: it asks for those a few steps ahead while it works on this one.
void FetchAhead(const std::vector<TKestGridColumnBase *> &Visual, size_t Index)
{
    // A cell's address is read out of its column, so the column is asked for twice as far ahead.
    // At Index 0 column 16 is fetched; at Index 8 the cell of column 16 is, by which time its
    // column should have arrived.
    constexpr size_t CellsAhead = 8;
    constexpr size_t ColumnsAhead = 2 * CellsAhead;
    // The distance is added to Index and not taken from the size: the sizes are unsigned, and with
    // fewer than 16 columns a subtraction would wrap to a huge number.
    if (Index + ColumnsAhead < Visual.size())
        __builtin_prefetch(Visual[Index + ColumnsAhead]);
    if (Index + CellsAhead < Visual.size())
        __builtin_prefetch(Visual[Index + CellsAhead]->GetGPrimitive());
}

// The column's header cell, read in place by the walks over every column.
TKestGridTableColumnGraphic *HeaderCellOf(const TKestGridColumnBase *Column)
{
    // The cast is unchecked, so the column's primitive must be a header cell or null. A column
    // without a cell gives null, which PlaceAllCells and GatherMovedCells test before they use it.
    return static_cast<TKestGridTableColumnGraphic *>(Column->GetGPrimitive());
}

} // namespace

int ZoomedHeaderMargin(const TKestGridViewBase *View)
{
    return ZoomedMetric(View, TKEstGridMetrics::pmHeaderMargin, 5);
}

int ZoomedSmallIconSize(const TKestGridViewBase *View)
{
    return ZoomedMetric(View, TKEstGridMetrics::pmSmallIconSize, 15);
}

// ---------------------------------------------------------------------------------
// Painting routines

void PaintColumnDecoration(TKestPainter &Painter, const TKestStyleOptionHeader &Option, TAlphaColor Color)
{
    // Colour 0 means no decoration.
    if (Color == 0)
        return;
    // The painter's own opacity is put back afterwards, or the caption painted next would be faded
    // too. At 0.3 the background painted before still shows through the colour.
    const float Opacity = Painter.GetOpacity();
    Painter.SetOpacity(0.3f);
    Painter.FillRect(Option.Rect, Color);
    Painter.SetOpacity(Opacity);
}

void PaintColumnHeaderContent(TKestPainter &Painter, const TKestStyleOptionHeader &Option,
                              TKestTextElideMode ElideMode, TKestIconApperance IconApperance, bool PaintEditor,
                              double Zoom, int LeftIndent, int RightIndent, TOrientation Orientation,
                              TKestGraphicPrimitive *EditorGraphic)
{
    // The option carries the grid as an untyped pointer. A cast back from void needs exactly the
    // pointer type that was stored, so whoever fills StyleObject must store it as a
    // TKestCustomDataGrid pointer.
    auto *Grid = static_cast<TKestCustomDataGrid *>(const_cast<void *>(Option.StyleObject));
    if (!Grid || !dynamic_cast<TKestCustomDataGrid *>(static_cast<QWidget *>(Grid)))
        return;
    const TKEstGridMetrics *Metrics = Grid->GetMetrics();
    const int M = Metrics->GetScaledPixelMetric(TKEstGridMetrics::pmHeaderMargin, Zoom);
    const int S = Metrics->GetScaledPixelMetric(TKEstGridMetrics::pmSmallIconSize, Zoom);
    // The indents come on top of the margin. For a cell 100 wide and 30 high with a margin of 5,
    // no left indent and a right indent of 16, the content runs from 5 to 79 across and from 5 to
    // 25 down.
    TRect T(Option.Rect.Left + M + LeftIndent, Option.Rect.Top + M, Option.Rect.Right - M - RightIndent,
            Option.Rect.Bottom - M);
    // A cell narrower than its margins and indents gives crossed edges. A width of 8 with a margin
    // of 5 and no indents gives 5 to 3, which becomes 3 to 5.
    if (T.Right < T.Left)
        std::swap(T.Left, T.Right);
    if (T.Bottom < T.Top)
        std::swap(T.Top, T.Bottom);
    // The glyph takes its share of the content before the text: from the top for vertical text,
    // from the left otherwise. With content from 5, an icon size of 15 and a margin of 5, the
    // glyph covers 5 to 20 and the text starts at 25.
    if (Option.SortIndicator != TKestStyleSortIndicator::None) {
        const auto Kind = Option.SortIndicator == TKestStyleSortIndicator::SortUp ? TKestThemeManager::SortIndicatorASCIcon
                                                                                  : TKestThemeManager::SortIndicatorDESCIcon;
        const QImage Glyph = Grid->GetThemeManager()->GetIcon(Kind, TSize(S, S));
        TRect GlyphRect;
        if (Orientation == TOrientation::Vertical) {
            GlyphRect = AlignSizeInRect(taCenter, taAlignTop, TSize(S, S), T);
            T.Top += S + M;
        } else {
            GlyphRect = AlignSizeInRect(taLeftJustify, taVerticalCenter, TSize(S, S), T);
            T.Left += S + M;
        }
        Painter.DrawBitmap(GlyphRect, Glyph, false, 1.0f);
    }
    // The glyph may have used up the room in a small cell; it is then shown without the caption.
    if (!T.IsEmpty()) {
        QFont Font = Painter.GetFont();
        // The caller puts the unzoomed font on the painter, as PaintContent does, and the zoom is
        // applied here once. A font that was already zoomed would grow twice. The painter keeps
        // the zoomed font after the call.
        if (Zoom != 1.0) {
            ScaleFontSize(Font, Zoom);
            Painter.SetFont(Font);
        }
        Painter.SetTextColor(Option.Palette.GetText());
        DrawIconAndText(Painter, T, Option.Icon, Option.Text, Option.TextAlignment, Option.TextVerticalAlignment,
                        ElideMode, IconApperance, Orientation, M);
    }
    // The editor graphic paints in its own coordinates, so the painter is moved to its corner
    // first. Save and Restore keep the shift and the 0.7 opacity from reaching later painting.
    if (PaintEditor && EditorGraphic) {
        Painter.Save();
        Painter.SetOpacity(0.7f);
        Painter.Translate(EditorGraphic->GetLeft(), EditorGraphic->GetTop());
        EditorGraphic->PaintEvent(Painter);
        EditorGraphic->PaintBorder(Painter);
        Painter.Restore();
    }
}

// ---------------------------------------------------------------------------------
// TKestGridTableColumnGraphic

TKestGridTableColumnGraphic::TKestGridTableColumnGraphic(TKestGridColumnBase *Column) : TKestGridColumnPrimitive(Column)
{
    SetStyleName(QStringLiteral("headeritemstyle"));
    SetZIndex(DefaultZIndex);
    // Both states are taken from the column at once, so a new cell needs no further call for them.
    // The editor is not made here: CreateCellGP asks for it once the column holds the cell.
    UpdateFixedState();
    UpdateFilterButtonState();
}

TKestGridTableColumnGraphic::~TKestGridTableColumnGraphic() = default;

TKestGridTableView *TKestGridTableColumnGraphic::View() const
{
    // Unchecked: a header cell may be made only for a column whose view is a table view.
    return static_cast<TKestGridTableView *>(FColumn->GetView());
}

TKestGridTableColumnBase *TKestGridTableColumnGraphic::TableColumn() const
{
    return static_cast<TKestGridTableColumnBase *>(FColumn);
}

void TKestGridTableColumnGraphic::CreateEditorGraphic()
{
    TKestGridTableColumnEditor *Editor = TableColumn()->ColumnEditor();
    // A second call is a no-op while an editor graphic exists, so the cell has at most one.
    if (!Editor || FColumnEditorGP)
        return;
    // The graphic comes before the widget and stays even where the editor answers no widget.
    // PaintContent then still moves the caption aside by the graphic's width.
    FColumnEditorGP = new TKestGridColumnEditorGraphic(this, TableColumn());
    if (QWidget *Widget = Editor->CreateEditorWidget(FColumn))
        (void)FColumnEditorGP->SetWidget(Widget);
}

void TKestGridTableColumnGraphic::DeleteEditorGraphic()
{
    delete FColumnEditorGP;
    // Cleared so that painting does not follow a dangling pointer and CreateEditorGraphic can make
    // a new graphic.
    FColumnEditorGP = nullptr;
}

void TKestGridTableColumnGraphic::UpdateFixedState()
{
    const TKestGridColumnFixedKind Kind = TableColumn()->GetFixedKind();
    const bool Fixed = Kind == FixedLeft || Kind == FixedRight;
    SetFixedGPX(this, Fixed);
    // Cells in the parent's mask are clipped to the room between the fixed blocks, which
    // LayoutColumns sets. A fixed cell left in the mask would be cut away, and a scrolling one
    // outside it could paint over the fixed blocks.
    if (TKestGraphicPrimitive *Parent = ParentGP()) {
        if (Fixed)
            Parent->GetMaskObject()->RemoveGP(this);
        else
            Parent->GetMaskObject()->AddGP(this);
    }
}

void TKestGridTableColumnGraphic::UpdateFilterButtonState()
{
    // Called again whenever the column's filter setting may have changed: it removes the button,
    // makes one, or leaves an existing one alone.
    if (!IsFilterButton()) {
        delete FFilterButtonGP;
        FFilterButtonGP = nullptr;
        return;
    }
    if (!FFilterButtonGP) {
        FFilterButtonGP = new TKestGridTableColumnFilterButton(this);
        // A new button has no rectangle until UpdateLayout gives it one from the cell's width.
        UpdateLayout();
    }
}

bool TKestGridTableColumnGraphic::IsFilterButton()
{
    // Other kinds of column fail the cast and get no button. The filter button's constructor
    // relies on this test, since it takes the column as a TKestGridTableColumn unchecked.
    const auto *Column = dynamic_cast<const TKestGridTableColumn *>(FColumn);
    return Column && Column->IsFilterEnabled();
}

int TKestGridTableColumnGraphic::GetCellElementsWidth()
{
    const auto *Column = dynamic_cast<const TKestGridTableColumn *>(FColumn);
    return Column ? Column->GetButtonsWidth() : 0;
}

void TKestGridTableColumnGraphic::UpdateLayout()
{
    // A pass that only moves columns leaves a cell laid out at its size as it was.
    const TSize Size(GetWidth(), GetHeight());
    // Both conditions are needed. In any other pass a cell of unchanged size is laid out again,
    // because its parts may have changed although its size did not.
    if (Size == FLaidOutSize && View()->IsPlacementPass())
        return;
    FLaidOutSize = Size;
    TKestGridColumnPrimitive::UpdateLayout();
    if (FFilterButtonGP) {
        // An 11-pixel square 2 pixels in from the top right corner, at the screen's ratio.
        const double Scale = View()->GetOptions()->GetScreenScale();
        const auto Px = [Scale](int Length) { return RoundHalfEven(Scale * Length); };
        // The edges are measured from the cell's right side. At ratio 1 a cell 100 wide gets 87 to
        // 98 across and 3 to 14 down. The view's zoom has no part in it.
        FFilterButtonGP->SetRect(TRect(GetWidth() - Px(13), Px(3), GetWidth() - Px(2), Px(14)));
    }
}

TSize TKestGridTableColumnGraphic::SizeHint()
{
    TKestGridTableView *ViewObject = View();
    const double Zoom = ViewObject->GetOptions()->GetZoomFactor();
    const int M = ZoomedHeaderMargin(ViewObject);
    TSize Size;
    if (const TKEstGridMetrics *Metrics = GridMetricsOf(ViewObject))
        Size = Metrics->column_sizeHint(FColumn, ViewObject->GetColumnFont(FColumn), Zoom, FColumn->GetCaption());
    const int C = ViewObject->GetCellHeight(FColumn);
    // A positive cell height from the view takes the place of the measured one; zero or less keeps
    // the measurement.
    if (C > 0)
        Size.cy = C;
    if (FColumn->GetTextOrientation() == TOrientation::Vertical)
        std::swap(Size.cx, Size.cy);
    int E = 0;
    const double Length = ViewObject->GetOptions()->GetLengthScale();
    if (IsFilterButton())
        E += M + RoundHalfEven(Length * HeaderButtonAllowance);
    if (IsMenuButton())
        E += M + RoundHalfEven(Length * HeaderButtonAllowance);
    // The caption shares the column's width with the header's own buttons and with the buttons of
    // the data cells, but those two stand in different rows. So the larger one is added and not
    // the sum: 40 for the header and 25 for the cells add 40.
    Size.cx += std::max(E, GetCellElementsWidth());
    return Size;
}

void TKestGridTableColumnGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestStyleOptionHeader Option;
    FColumn->InitStyleOption(Option);
    // The pointer over the editor or the filter button is over a child and not over the cell
    // itself. The hover state is added here so that the header does not lose its highlight when
    // the pointer crosses onto them.
    if ((FColumnEditorGP && FColumnEditorGP->IsMouseOver()) || (FFilterButtonGP && FFilterButtonGP->IsMouseOver()))
        Option.State.Include(TKestStyleStateFlag::State_MouseOver);
    FEffSettings = Option;
    PaintContent(Painter, Option);
}

void TKestGridTableColumnGraphic::StyleLoaded(TStyledControl *Sender)
{
    TKestGridColumnPrimitive::StyleLoaded(Sender);
    ClearStyleText(); // the cell paints its caption itself
    const TStyleElement *Background = FindStyleResource(QStringLiteral("background"));
    // Only a rectangle is accepted, because the override changes sides and corners. Without one
    // the pointer is null and UpdateBackgroundShape sets an override without a target, which
    // replaces an earlier one.
    FBackground = FColumn && Background && Background->Class == TStyleElementClass::Rectangle ? Background : nullptr;
    UpdateBackgroundShape();
}

TStyleRectShape TKestGridTableColumnGraphic::BackgroundShape(bool First, bool Last, bool Top, bool Bottom)
{
    // The left side is always left out: the right side of the cell before it draws the line
    // between the two, and drawing both would double it.
    TStyleRectShape Shape;
    Shape.Corners = {};
    Shape.Sides.Exclude(TStyleSide::Left);
    if (!Top)
        Shape.Sides.Exclude(TStyleSide::Top);
    if (!Bottom)
        Shape.Sides.Exclude(TStyleSide::Bottom);
    // Only the outer top corners of the row are rounded. A sole cell is first and last and gets
    // both, the last of several gets the top right, the first gets the top left, and a middle cell
    // or one away from the top gets none.
    if (Last && Top)
        Shape.Corners = First ? TSet<TStyleCorner>{TStyleCorner::TopLeft, TStyleCorner::TopRight}
                              : TSet<TStyleCorner>{TStyleCorner::TopRight};
    else if (First && !Last && Top)
        Shape.Corners = {TStyleCorner::TopLeft};
    return Shape;
}

void TKestGridTableColumnGraphic::UpdateBackgroundShape()
{
    TStyleShapeOverride Override;
    if (FBackground) {
        Override.Target = FBackground;
        Override.Shape = BackgroundShape(FFirst, FLast, FTop, FBottom);
    }
    StyledControl()->SetShapeOverride(Override);
}

void TKestGridTableColumnGraphic::PaintContent(TKestPainter &Painter, const TKestStyleOptionHeader &Option)
{
    // The layout moves the edge flags after the style was loaded.
    UpdateBackgroundShape();
    // The order is the layering: the style's background, then the decoration over it, then glyph
    // and caption on top.
    TKestGridColumnPrimitive::PaintEvent(Painter);
    const double Zoom = View()->GetOptions()->GetZoomFactor();
    const int M = ZoomedHeaderMargin(View());
    // PaintColumnHeaderContent adds a margin of its own to this. With a margin of 5 and a button
    // 11 wide the indent is 16, so in a cell 100 wide the caption ends at 79, clear of a button
    // that starts at 87.
    const int RightIndent = FFilterButtonGP ? FFilterButtonGP->GetWidth() + M : M;
    const int LeftIndent = FColumnEditorGP ? M + FColumnEditorGP->GetWidth() : 0;
    Painter.SetFont(Option.Font);
    PaintColumnDecoration(Painter, Option, FColumn->GetDecorationColor());
    PaintColumnHeaderContent(Painter, Option, FColumn->GetTextElideMode(), FColumn->GetIconApperance(), false, Zoom,
                             LeftIndent, RightIndent, FColumn->GetTextOrientation());
}

bool TKestGridTableColumnGraphic::HitTestSizingZone(const TPoint &Point, TKestGridTableColumnBase *&Column,
                                                    bool &Vertical) const
{
    const int Width = GetWidth();
    const int Height = GetHeight();
    TKestGridTableView *ViewObject = View();
    // The bottom edge is tested first, so in a corner height sizing wins over width sizing. If the
    // zone were 4, a cell 30 high would answer here for Y from 27 to 30.
    if (Height - SizingZone < Point.Y && Point.Y <= Height && ViewObject->CanSizeColumnVertically(FColumn)) {
        Column = TableColumn();
        Vertical = true;
        return true;
    }
    // Set before the side tests, so the caller has a defined value for a width hit and for no hit.
    // Column, by contrast, is written only on a hit.
    Vertical = false;
    // The border on the left belongs to the column before this one. Where that column is absent or
    // may not be sized, the test goes on to the right edge, which in a very narrow cell can cover
    // the same point.
    if (0 <= Point.X && Point.X < SizingZone) {
        TKestGridTableColumnBase *Previous = TableColumn()->GetPrevColumn();
        if (Previous && ViewObject->CanUserSizeColumn(Previous)) {
            Column = Previous;
            return true;
        }
    }
    if (Width - SizingZone <= Point.X && Point.X < Width) {
        TKestGridTableColumnBase *Master = TableColumn()->GetMasterColumn();
        if (Master && ViewObject->CanUserSizeColumn(Master)) {
            Column = Master;
            return true;
        }
    }
    return false;
}

void TKestGridTableColumnGraphic::MouseMoveEvent(const TPoint &Pos, TShiftState Shift)
{
    TKestGridColumnPrimitive::MouseMoveEvent(Pos, Shift);
    TKestGridTableColumnBase *Column = nullptr;
    bool Vertical = false;
    if (HitTestSizingZone(Pos, Column, Vertical))
        SetCursor(Vertical ? crVSplit : crHSplit);
    else
        SetCursor(crDefault);
}

void TKestGridTableColumnGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGridColumnPrimitive::MouseDownEvent(Pos, Button, Shift);
    Update();
}

void TKestGridTableColumnGraphic::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    // Decided before the base class handles the release, so that nothing it changes can alter the
    // answer. The release that ends a double click does not count, so DoClick is not run for it.
    const bool Click = IsClickTarget(this, Pos, Button, Shift) && !IsLeftButtonDblClicked();
    TKestGridColumnPrimitive::MouseUpEvent(Pos, Button, Shift);
    if (Click) {
        auto *Column = dynamic_cast<TKestGridTableColumn *>(FColumn);
        if (!Column)
            return;
        // Sorting may store an open edit and report a failed submit in a message, whose
        // loop may remove the column and with it this cell.
        const TKestGraphicControl::TPrimitiveRef Self(*GraphicControl(), this);
        // After this call no member of the cell may be touched until Self has been tested: View()
        // and Column are good only while the cell still exists, which is why Self comes first in
        // the condition below.
        Column->DoClick(TPointF(float(Pos.X), float(Pos.Y)), Button, Shift);
        // A click that regrouped with hiding on grouping leaves a hidden cell alone.
        if (!Self || !View()->IsColumnVisible(Column))
            return;
    }
    Update();
}

void TKestGridTableColumnGraphic::MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGridColumnPrimitive::MouseDblClickEvent(Pos, Button, Shift);
    Update();
}

void TKestGridTableColumnGraphic::MouseEnterEvent(const TPoint &Pos)
{
    TKestGridColumnPrimitive::MouseEnterEvent(Pos);
    // The tooltip belongs to the whole control and not to this cell, so MouseLeaveEvent has to
    // clear it, or the caption would stay up over other parts of the grid.
    if (!View()->IsShowingOnView(TableColumn()) && TableColumn()->NeedHeaderHints())
        GraphicControl()->setToolTip(FColumn->GetCaption());
    Update();
}

void TKestGridTableColumnGraphic::MouseLeaveEvent()
{
    TKestGridColumnPrimitive::MouseLeaveEvent();
    GraphicControl()->setToolTip(QString());
    Update();
}

bool TKestGridTableColumnGraphic::IsDragDropSource(const TPoint &Pos)
{
    Update();
    TKestGridTableColumnBase *Column = nullptr;
    bool Vertical = false;
    // Sizing runs as a drag too, so the border zones are a source even for a column that may not
    // be moved. CreateDragDropObject repeats this hit test to choose between sizing and moving,
    // and the two have to agree.
    if (HitTestSizingZone(Pos, Column, Vertical))
        return true;
    return View()->CanMoveColumn(FColumn);
}

std::unique_ptr<TKestDragDropObject> TKestGridTableColumnGraphic::CreateDragDropObject(const TPoint &Pos)
{
    TKestGridTableColumnBase *Column = nullptr;
    bool Vertical = false;
    if (HitTestSizingZone(Pos, Column, Vertical))
        return std::make_unique<TKestGridTableColumnSizingObject>(
            Column, Vertical ? TOrientation::Vertical : TOrientation::Horizontal, MapToSite(Pos));
    return TableColumn()->CreateDragObject(Pos, this);
}

bool TKestGridTableColumnGraphic::AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject)
{
    // A drag object of another kind fails the cast and is refused. For a column drag the object
    // itself decides about this cell as a target.
    auto *ColumnDrag = dynamic_cast<TKestGridTableDragColumnObject *>(DragObject);
    return ColumnDrag && ColumnDrag->CheckDropColumnTarget(Pos, TableColumn(), this);
}

// ---------------------------------------------------------------------------------
// TKestGridTableColumnFilterButton

TKestGridTableColumnFilterButton::TKestGridTableColumnFilterButton(TKestGridTableColumnGraphic *Cell)
    : TKestGraphicPrimitive(Cell->GraphicControl(), Cell), FColumn(static_cast<TKestGridTableColumn *>(Cell->GetColumn()))
{
    SetID(TKestGridHitInfo::hitColumnFilterButton);
    // Above the editor graphic, which stands one above the cell, so that the button gets the
    // pointer where they overlap.
    SetZIndex(Cell->DefaultZIndex + 5);
    SetCursor(crHandPoint);
}

TKestGridColumnBase *TKestGridTableColumnFilterButton::GetColumn() const
{
    return FColumn;
}

TKestGridColumnFilterPopupFactory TKestGridTableColumnFilterButton::SetPopupFactory(TKestGridColumnFilterPopupFactory Factory)
{
    // The previous factory is handed back so that a caller can restore it. Popups already made
    // stay with their columns; the new factory serves columns that have none yet.
    return std::exchange(PopupFactory(), std::move(Factory));
}

QString TKestGridTableColumnFilterButton::NoFilterPopupHint()
{
    return QStringLiteral("No column filter is available");
}

int TKestGridTableColumnFilterButton::PopupWidth(float Width)
{
    return std::clamp(RoundHalfEven(Width), MinPopupWidth, MaxPopupWidth);
}

bool TKestGridTableColumnFilterButton::IsShown() const
{
    // A column with a filter condition shows its button at all times; the others show it while the
    // pointer is over the cell or the button.
    return IsMouseOver() || ParentGP()->IsMouseOver() || FColumn->GetFilterCondition();
}

void TKestGridTableColumnFilterButton::PaintEvent(TKestPainter &Painter)
{
    if (!IsShown())
        return;
    auto *Grid = static_cast<TKestCustomDataGrid *>(GraphicControl());
    const auto Kind = IsMouseOver() ? TKestThemeManager::FilterToolButtonBoldIcon : TKestThemeManager::FilterToolButtonIcon;
    const TRect R(0, 0, GetWidth(), GetHeight());
    Painter.DrawBitmap(R, Grid->GetThemeManager()->GetIcon(Kind, R.Size()), false, 1.0f);
}

void TKestGridTableColumnFilterButton::MouseDownEvent(const TPoint &, TMouseButton, TShiftState)
{
    auto *Grid = static_cast<TKestCustomDataGrid *>(GraphicControl());
    // The popup is made on the first press and kept on the column, so later presses reuse it. With
    // neither a popup nor a factory the press does nothing.
    if (!FColumn->GetFilterPopup() && PopupFactory())
        FColumn->SetFilterPopup(PopupFactory()(*Grid, *FColumn));
    TKestGridColumnFilterPopupAbstract *Popup = FColumn->GetFilterPopup();
    if (!Popup)
        return;
    // The button's lower left corner in screen coordinates, so the popup opens right below it.
    const TPoint Corner = MapToGlobal(TPoint(0, GetHeight()));
    Popup->Popup(Corner, PopupWidth(FColumn->GetWidth()));
}

void TKestGridTableColumnFilterButton::MouseEnterEvent(const TPoint &Pos)
{
    TKestGraphicPrimitive::MouseEnterEvent(Pos);
    if (!PopupFactory())
        GraphicControl()->setToolTip(NoFilterPopupHint());
    Update();
}

void TKestGridTableColumnFilterButton::MouseLeaveEvent()
{
    TKestGraphicPrimitive::MouseLeaveEvent();
    if (!PopupFactory())
        GraphicControl()->setToolTip(QString());
    Update();
}

// ---------------------------------------------------------------------------------
// TKestGridColumnEditorGraphic

TKestGridColumnEditorGraphic::TKestGridColumnEditorGraphic(TKestGridTableColumnGraphic *Cell,
                                                           TKestGridTableColumnBase *Column)
    : TKestEmbedGraphicPrimitive(Cell->GraphicControl(), Cell), FColumn(Column)
{
    SetZIndex(Cell->DefaultZIndex + 1);
    SetBorder(1);
    SetBorderColor(NormalBorderColor);
}

void TKestGridColumnEditorGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    // The focus moves first, so the base class handles the press with this graphic already
    // focused.
    GraphicControl()->SetFocusGP(this);
    TKestEmbedGraphicPrimitive::MouseDownEvent(Pos, Button, Shift);
}

void TKestGridColumnEditorGraphic::MouseEnterEvent(const TPoint &Pos)
{
    TKestEmbedGraphicPrimitive::MouseEnterEvent(Pos);
    SetBorderColor(HoverBorderColor);
    Update();
}

void TKestGridColumnEditorGraphic::MouseLeaveEvent()
{
    TKestEmbedGraphicPrimitive::MouseLeaveEvent();
    SetBorderColor(NormalBorderColor);
    Update();
}

// ---------------------------------------------------------------------------------
// TKestGridTableHeaderGraphic

TKestGridTableHeaderGraphic::TKestGridTableHeaderGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View)
    : TKestGridHeaderPanelGraphic(Parent), FView(View)
{
    SetZIndex(DefaultZIndex);
    // The quick button is built from the first field provider, and front() on an empty list is
    // undefined.
    KEST_ASSERT(!View->GetFieldProviders().empty());
    FQuickColumnButton = new TKestGridTableColumnQuickButtonGraphic(this, View->GetFieldProviders().front().get(), false);
    FQuickColumnButton->SetDropDownCount(View->TableOptions()->GetColumnsQuickCustomizationMaxDropDownCount());
    // Fixed in both directions: the button keeps its corner while the cells scroll.
    SetFixedGPX(FQuickColumnButton, true);
    SetFixedGPY(FQuickColumnButton, true);
}

TKestGridTableHeaderGraphic::~TKestGridTableHeaderGraphic() = default;

void TKestGridTableHeaderGraphic::ColumnCreated(TKestGridColumnBase *Column)
{
    auto *TableColumn = dynamic_cast<TKestGridTableColumnBase *>(Column);
    KEST_ASSERT(TableColumn != nullptr);
    CreateColumnGP(TableColumn);
}

void TKestGridTableHeaderGraphic::ColumnDestroying(TKestGridColumnBase *Column)
{
    auto *TableColumn = dynamic_cast<TKestGridTableColumnBase *>(Column);
    KEST_ASSERT(TableColumn != nullptr);
    // The quick button's popup drops the column before its cell is freed, while the column can
    // still be looked up.
    if (FQuickColumnButton)
        FQuickColumnButton->Popup()->FieldRemoved(Column);
    if (TKestGridTableColumnGraphic *Cell = TableColumn->HeaderCell())
        FreeColumnGP(Cell);
}

TKestGridTableColumnGraphic *TKestGridTableHeaderGraphic::CreateCellGP(TKestGridTableColumnBase *Column)
{
    auto Cell = std::make_unique<TKestGridTableColumnGraphic>(Column);
    TKestGridTableColumnGraphic *Result = Cell.get();
    // From here the column owns the cell. The header keeps plain pointers in FColumnGPs and in its
    // record of places, which have to go before the column lets the cell go.
    Column->SetHeaderCell(std::move(Cell));
    Result->CreateEditorGraphic();
    SetFixedGPY(Result, true);
    return Result;
}

TKestGridTableColumnGraphic *TKestGridTableHeaderGraphic::CreateColumnGP(TKestGridTableColumnBase *Column)
{
    TKestGridTableColumnGraphic *Result = CreateCellGP(Column);
    FColumnGPs.push_back(Result);
    // The record lacks the new cell, so the next layout places all cells. The entries themselves
    // may stay, since the cells they point to still exist.
    FPlacesValid = false;
    Column->EnsureWidth();
    return Result;
}

void TKestGridTableHeaderGraphic::SetFixedIndents(int Left, int Right)
{
    FLeftFixedIndent = Left;
    FRightFixedIndent = Right;
}

void TKestGridTableHeaderGraphic::FreeColumnGP(TKestGridTableColumnGraphic *Cell)
{
    // From the last: the view removes its columns from the last.
    const auto It = std::find(FColumnGPs.rbegin(), FColumnGPs.rend(), Cell);
    KEST_ASSERT(It != FColumnGPs.rend());
    // A reverse iterator's base() points one past its element, so the iterator is advanced once
    // before it is turned round. For the last of three cells base() is the end, and the advanced
    // one gives index 2.
    FColumnGPs.erase(std::next(It).base());
    // Unlike in CreateColumnGP the entries must go as well: one of them may point to the cell
    // about to be destroyed.
    FPlaces.clear();
    FPlacesValid = false;
    // Giving the column null destroys the cell, so this comes last and Cell must not be used after
    // it.
    static_cast<TKestGridTableColumnBase *>(Cell->GetColumn())->SetHeaderCell(nullptr);
}

int TKestGridTableHeaderGraphic::GetQuickButtonIndent() const
{
    return FQuickColumnButton->GetVisibility() ? FQuickColumnButton->GetWidth() : 0;
}

void TKestGridTableHeaderGraphic::UpdateQuickButtonSize()
{
    const TSize Hint = FQuickColumnButton->SizeHint();
    FQuickColumnButton->SetWidth(Hint.cx);
    // With the column headers hidden the button keeps its width, and so its indent, but has no
    // height. A hint of no width hides it and takes the indent away.
    FQuickColumnButton->SetHeight(FView->TableOptions()->GetColumnsHeader() ? Hint.cy : 0);
    FQuickColumnButton->SetVisibility(Hint.cx != 0);
}

void TKestGridTableHeaderGraphic::UpdateColumnGPsVisibility()
{
    for (int Index = 0; Index < FView->GetColumnCount(); ++Index) {
        const auto *Column = static_cast<const TKestGridTableColumnBase *>(FView->GetColumn(Index));
        if (TKestGridTableColumnGraphic *Cell = HeaderCellOf(Column))
            Cell->SetVisibility(FView->IsColumnVisible(Column));
    }
}

int TKestGridTableHeaderGraphic::CalculateMinHeaderWidth() const
{
    // Under automatic widths the columns can shrink to their minimum, so the minimums are summed;
    // otherwise the widths as laid out. The quick button and the group indent are added in both
    // cases: 20, three minimums of 30 and an indent of 15 give 125.
    int Width = GetQuickButtonIndent();
    const bool AutoWidth = FView->TableOptions()->GetColumnAutoWidth();
    for (TKestGridColumnBase *Column : FView->ShownColumns()) {
        const auto *TableColumn = static_cast<const TKestGridTableColumnBase *>(Column);
        // A set width takes what its cell is laid out at: whole pixels, rounded.
        Width += AutoWidth ? Trunc(FView->GetColumnMinWidth(TableColumn)) : TableColumn->GetZoomedRect().Width();
    }
    return Width + FView->GetGroupIndent();
}

void TKestGridTableHeaderGraphic::UpdateLayout()
{
    // In a placement pass the visibility flags are taken as they stand, which spares a walk over
    // every column.
    if (!FView->IsPlacementPass())
        UpdateColumnGPsVisibility();
    TKestGridGroupPanelPrimitive *GroupPanel = FView->GetLayout()->GroupPanel();
    int G = 0;
    if (GroupPanel && GroupPanel->GetVisibility()) {
        // Its height hint comes from laying out its tabs.
        GroupPanel->UpdateLayout();
        G = GroupPanel->SizeHint().cy;
        GroupPanel->SetRect(TRect(0, 0, GetWidth(), G));
    }
    // The columns start below the group panel, at G, which stays 0 while the panel is absent or
    // hidden.
    const TSize Size = LayoutColumns(G);
    FView->HeaderLinesLaidOut();
    FColumnsWidth = Size.cx;
    SetHeight(G + Size.cy);
    if (!FCellSizesKept) {
        // The column cells are laid out once, in their new places.
        TKestGridHeaderPanelGraphic::UpdateLayout();
        return;
    }
    // Cells that only moved stay as they were laid out; the header's other children are
    // the group panel and the quick button.
    UpdateScrollBars();
    if (GroupPanel)
        GroupPanel->UpdateLayout();
    FQuickColumnButton->UpdateLayout();
}

bool TKestGridTableHeaderGraphic::AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject)
{
    TKestGridViewGraphic *Layout = FView->GetLayout();
    // The header leaves the decision to the view's layout. The point goes to site coordinates and
    // then back by the layout's origin: a point at site (110, 45) with the layout at (100, 20) is
    // passed on as (10, 25).
    return Layout && Layout->AcceptsDrop(MapToSite(Pos) - Layout->MapToSite(TPoint(0, 0)), DragObject);
}

// The widths within their limits, the group indent on the first shown column, or, under
// automatic widths, the columns stretched over the data area.
void TKestGridTableHeaderGraphic::FitColumnWidths(const std::vector<TPlacedCell> &Placed)
{
    if (!FView->TableOptions()->GetColumnAutoWidth()) {
        for (const TPlacedCell &Entry : Placed)
            Entry.Column->EnsureWidth();
    } else {
        FView->RestoreLoadedWidths();
        const int D = FView->GetDataAreaWidth();
        // Before the view has a data area, or with no shown column, there is nothing to share out;
        // the widths stay as they are.
        if (D <= 0 || Placed.empty()) {
            FView->ResetAutoHeightInfo();
        } else {
            std::vector<TKestGridColumnBase *> List;
            List.reserve(Placed.size());
            for (const TPlacedCell &Entry : Placed)
                List.push_back(Entry.Column);
            if (FView->StretchColumnsWidth(List, FView->GetChangedColumnVisualIndex(), D))
                FView->ResetAutoHeightInfo();
        }
    }
}

TSize TKestGridTableHeaderGraphic::LayoutColumns(int Top)
{
    // Comes first because GetQuickButtonIndent, read below, depends on the button's visibility and
    // width.
    UpdateQuickButtonSize();
    TKestGridTableViewOptions *Options = FView->TableOptions();
    TPlacing Placing;
    Placing.Top = Top;
    // Hidden headers give cells of no height, which are still placed and so keep their horizontal
    // places.
    Placing.CellHeight = Options->GetColumnsHeader() ? FView->GetCellHeight(nullptr) : 0;
    Placing.Indent = GetQuickButtonIndent();
    // A pass that only moves columns keeps their widths, and without groups there is no
    // indent to follow the first column.
    FCellSizesKept = !Options->GetColumnAutoWidth() && FView->IsPlacementPass() &&
                     !FView->HasGroupIndent(FView->GetFirstColumn());
    // Cells that only move keep their edge flags but where the first and last cells were.
    Placing.MarkEdges = !(FCellSizesKept && FFirstCell && FLastCell);
    // The frame gathers what the recorded places were computed from. If any of these differs from
    // the last layout, the record cannot be replayed.
    TPlacingFrame Frame;
    Frame.Top = Top;
    Frame.CellHeight = Placing.CellHeight;
    Frame.Indent = Placing.Indent;
    Frame.Width = GetWidth();
    Frame.DataAreaWidth = FView->GetDataAreaWidth();
    // The conditions run from left to right, so the replay is tried only with kept sizes and an
    // equal frame. A replay that gives up may have changed the record already, but PlaceAllCells
    // rebuilds it from nothing. Clearing FCellSizesKept makes UpdateLayout lay out the cells as
    // well.
    if (!FCellSizesKept || !Frame.SamePlaces(FPlacedFrame) || !PlaceMovedRange(Placing)) {
        FCellSizesKept = false;
        Placing.MarkEdges = true;
        PlaceAllCells(Placing);
    }
    FView->SetChangedColumnVisualIndex(-1);
    // The moves are now part of the record; kept, they would be applied a second time in the next
    // pass.
    FView->ForgetMovedPlaces();
    FPlacesValid = true;
    // The totals are results and enter the frame after the comparison. The next replay starts from
    // them.
    Frame.Total = Placing.Total;
    Frame.HeaderHeight = Placing.HeaderHeight;
    FPlacedFrame = Frame;
    // Cells that are not fixed are clipped to the room between the fixed blocks.
    GetMaskObject()->setRect(
        TRect(FLeftFixedIndent, Top, GetWidth() - FRightFixedIndent, Top + Placing.HeaderHeight));
    MarkEdgeCells(!Placing.MarkEdges);
    if (FQuickColumnButton->GetVisibility()) {
        FQuickColumnButton->SetRect(TRect(0, Top, FQuickColumnButton->GetWidth(), Top + Placing.HeaderHeight));
        FQuickColumnButton->UpdateLayout();
    }
    return TSize(Placing.Total, Placing.HeaderHeight);
}

std::optional<size_t> TKestGridTableHeaderGraphic::ColumnPlacesRestart() const
{
    // The answer is the index of the first trailing right-fixed cell, or the number of cells where
    // there is none. No answer means that the places do not form the two unbroken runs a caller
    // could work from.
    if (!FPlacesValid)
        return std::nullopt;
    // Only the first right-fixed cell jumps: the cells after the trailing right-fixed ones
    // began are one run where their spans add up to the widths the last layout counted.
    size_t Restart = FPlaces.size();
    while (Restart > 0 && FPlaces[Restart - 1].Kind == FixedRight)
        --Restart;
    // Widened to 64 bits before the subtraction, so neither it nor the sum of two spans can
    // overflow. An empty run counts as 0.
    const auto Span = [this](size_t First, size_t End) {
        return First < End ? int64_t(FPlaces[End - 1].Right) - FPlaces[First].Left : int64_t(0);
    };
    // A gap makes the spans longer than the summed widths. With an indent of 20, cells at 20 to 70
    // and 70 to 120 and a right-fixed one at 300 to 350, the spans are 100 and 50, equal to a
    // total of 170 less 20. A gap of 10 in the first run would give 160 and fail.
    const bool Runs = Span(0, Restart) + Span(Restart, FPlaces.size()) == int64_t(FPlacedFrame.Total) - FPlacedFrame.Indent &&
                      (FPlaces.empty() || FPlaces.front().Left == FPlacedFrame.Indent);
    return Runs ? std::optional<size_t>(Restart) : std::nullopt;
}

// Every shown cell: gathered in visual order, fitted to its width, then placed.
void TKestGridTableHeaderGraphic::PlaceAllCells(TPlacing &Placing)
{
    // Hidden cells are unmarked as well: one of them may have been the first or last cell before,
    // and PlaceCell reaches only shown ones.
    for (TKestGridTableColumnGraphic *Cell : FColumnGPs)
        Cell->FFirst = Cell->FLast = false;
    const std::vector<TKestGridColumnBase *> &Visual = FView->GetColumnVisualIndexies();
    std::vector<TPlacedCell> Placed;
    Placed.reserve(Visual.size());
    for (size_t Index = 0; Index < Visual.size(); ++Index) {
        auto *TableColumn = static_cast<TKestGridTableColumnBase *>(Visual[Index]);
        TKestGridTableColumnGraphic *Cell = HeaderCellOf(TableColumn);
        // The visual index counts hidden columns too, so the record has gaps: with the second of
        // three columns hidden it holds 0 and 2. The indices still rise, which the binary searches
        // of the replay depend on.
        if (Cell && Cell->GetVisibility())
            Placed.push_back({TableColumn, Cell, FView->GetColumnFixedKind(TableColumn), int(Index)});
    }
    FView->SetVisibleColumnCount(int(Placed.size()));
    FitColumnWidths(Placed);
    // Summed after the widths are fitted and before any cell is placed, since PlaceCell needs the
    // whole width of the right block at its first cell. A quick button of 20, a left-fixed cell of
    // 50 and a right-fixed one of 60 give 70 and 60.
    FLeftFixedIndent = Placing.Indent;
    FRightFixedIndent = 0;
    for (const TPlacedCell &Entry : Placed) {
        const int Width = Entry.Cell->GetWidth();
        FLeftFixedIndent += Entry.Kind == FixedLeft ? Width : 0;
        FRightFixedIndent += Entry.Kind == FixedRight ? Width : 0;
    }
    Placing.Start();
    FPlaces.clear();
    FPlaces.reserve(Placed.size());
    for (const TPlacedCell &Entry : Placed)
        FPlaces.push_back(PlaceCell(Placing, Entry));
}

// Cells of a pass that moved single columns, from the last layout's record: the cells at
// the moved places, then the ones after them until a cell stands where it stood, as all
// after it then do. The columns at the moved places are the same set as before, so the
// cells before and after keep their places in the record. False where the record cannot
// be followed.
bool TKestGridTableHeaderGraphic::PlaceMovedRange(TPlacing &Placing)
{
    const TKestGridTableView::TMovedPlaces &Moved = FView->MovedPlaces();
    if (!Moved.Known || !FPlacesValid || Placing.MarkEdges)
        return false;
    // None moved (a second layout in one pass): the cells are checked from the first.
    const int First = Moved.First <= Moved.Last ? Moved.First : 0;
    std::vector<TPlacedCell> Range;
    size_t Begin = 0;
    int Left = 0;
    int Right = 0;
    int Gained = 0;
    // The order matters. RecordShownChange may insert or erase an entry, so it must run before
    // Begin is searched. GatherOneMove fails before it adds to Range, so the general gathering
    // starts with an empty list. No cell has been moved yet when any of these fails.
    if (!RecordShownChange(Moved, Gained) ||
        !(GatherOneMove(Moved, Range, Begin) || GatherMovedCells(First, Moved.Last, Range, Begin)) ||
        !MovedBlockIndents(Begin, Range, Left, Right))
        return false;
    // Where the blocks' widths stay, the right block is placed as before.
    const bool BlocksKept = Left == FLeftFixedIndent && Right == FRightFixedIndent;
    FLeftFixedIndent = Left;
    FRightFixedIndent = Right;
    Placing.Start();
    // Placing resumes at the right edge of the cell before the range. If that cell is right-fixed
    // the block has already begun, and PlaceCell must not jump to it again.
    Placing.X = Begin > 0 ? FPlaces[Begin - 1].Right : Placing.Indent;
    Placing.RightBlockPlaced = Begin > 0 && FPlaces[Begin - 1].Kind == FixedRight;
    // The columns at the moved places keep their row spans; a width set there adds what
    // the cell gained.
    for (size_t Index = 0; Index < Range.size(); ++Index) {
        // This is the width of the cell that stood in this slot, not of the one placed now. The
        // differences cancel over a plain swap: slots of 50 and 80 that become 80 and 50 gain 30
        // and lose 30. What remains is a width really set.
        const int OldWidth = FPlaces[Begin + Index].Right - FPlaces[Begin + Index].Left;
        FPlaces[Begin + Index] = PlaceCell(Placing, Range[Index]);
        const int Width = Range[Index].Cell->GetWidth();
        Gained += Width - OldWidth;
        // A cell of another size lays its parts out again; one that only moved keeps them.
        if (Width != OldWidth)
            Range[Index].Cell->UpdateLayout();
    }
    PlaceUntilStanding(Placing, Begin + Range.size(), BlocksKept);
    // The replay stops early and has not counted every cell, so the total comes from the last
    // frame plus what was gained or lost.
    Placing.Total = FPlacedFrame.Total + Gained;
    Placing.HeaderHeight = FPlacedFrame.HeaderHeight;
    FView->SetVisibleColumnCount(int(FPlaces.size()));
    return true;
}

// A column shown or hidden between the first and the last shown ones enters the record
// as a cell of no width, or leaves it with its width taken from Gained. False where the
// record does not hold the column as the view left it.
bool TKestGridTableHeaderGraphic::RecordShownChange(const TKestGridTableView::TMovedPlaces &Moved, int &Gained)
{
    // A negative place means that no column was shown or hidden.
    if (Moved.ShownPlace < 0)
        return true;
    const std::vector<TKestGridColumnBase *> &Visual = FView->GetColumnVisualIndexies();
    if (Moved.ShownPlace >= int(Visual.size()) || FPlaces.size() < 2)
        return false;
    const auto Before = [](const TColumnPlace &Place, int Index) { return Place.Visual < Index; };
    // Finds the first recorded cell at or after the place, which is the column itself if the
    // record holds it and the insertion point if not.
    const auto It = std::lower_bound(FPlaces.begin(), FPlaces.end(), Moved.ShownPlace, Before);
    // Never the first or last cell: their edge flags would move.
    if (It == FPlaces.begin() || It == FPlaces.end())
        return false;
    TKestGridColumnBase *Column = Visual[size_t(Moved.ShownPlace)];
    if (!Moved.Shown) {
        if (It->Visual != Moved.ShownPlace || It->Column != Column || It->Kind != FixedNone ||
            std::next(It) == FPlaces.end())
            return false;
        // Read before the erase, which makes It invalid.
        Gained -= It->Right - It->Left;
        FPlaces.erase(It);
        return true;
    }
    if (It->Visual == Moved.ShownPlace)
        return false;
    const int X = std::prev(It)->Right;
    // The entry has no width yet, so when the cell is placed over it its whole width counts as
    // gained. The cells after it still have their old places and are moved later.
    FPlaces.insert(It, {Column, HeaderCellOf(Column), X, X, FixedNone, Moved.ShownPlace});
    return true;
}

// The shown cells at visual places First to Last, and where the record holds them: at
// Begin on, as many as there are.
bool TKestGridTableHeaderGraphic::GatherMovedCells(int First, int Last, std::vector<TPlacedCell> &Range,
                                                   size_t &Begin) const
{
    const std::vector<TKestGridColumnBase *> &Visual = FView->GetColumnVisualIndexies();
    Last = std::min(Last, int(Visual.size()) - 1);
    Range.reserve(size_t(std::max(Last - First + 1, 0)));
    for (int Index = First; Index <= Last; ++Index) {
        FetchAhead(Visual, size_t(Index));
        auto *TableColumn = static_cast<TKestGridTableColumnBase *>(Visual[size_t(Index)]);
        TKestGridTableColumnGraphic *Cell = HeaderCellOf(TableColumn);
        if (Cell && Cell->GetVisibility())
            Range.push_back({TableColumn, Cell, FView->GetColumnFixedKind(TableColumn), Index});
    }
    const auto Before = [](const TColumnPlace &Place, int Index) { return Place.Visual < Index; };
    Begin = size_t(std::lower_bound(FPlaces.begin(), FPlaces.end(), First, Before) - FPlaces.begin());
    const size_t End = Begin + Range.size();
    // The record has to hold exactly as many cells in First to Last as were gathered. For recorded
    // indices 0, 2, 3, 5 and places 2 to 4, Begin is 1: two gathered cells end before index 5 and
    // pass, while three would take in index 5 and fail.
    return End <= FPlaces.size() && (End == FPlaces.size() || FPlaces[End].Visual > Last) &&
           (End == Begin || FPlaces[End - 1].Visual <= Last);
}

// The cells at the places of the one column moved, from the record: the ones between its
// old and new places keep their order and stand one place nearer its old place, and only
// the moved column is read anew. False where the record cannot tell them.
bool TKestGridTableHeaderGraphic::GatherOneMove(const TKestGridTableView::TMovedPlaces &Moved,
                                                std::vector<TPlacedCell> &Range, size_t &Begin) const
{
    const int From = Moved.OneMovedFrom;
    const int To = Moved.OneMovedTo;
    // Accepted only as the sole change: no column shown or hidden, and the moved places reaching
    // exactly from the old place to the new one.
    if (!Moved.OneMoved || Moved.ShownPlace >= 0 || Moved.First != std::min(From, To) ||
        Moved.Last != std::max(From, To))
        return false;
    const std::vector<TKestGridColumnBase *> &Visual = FView->GetColumnVisualIndexies();
    if (To < 0 || To >= int(Visual.size()) || Visual[size_t(To)] != Moved.OneMoved)
        return false;
    auto *Column = static_cast<TKestGridTableColumnBase *>(Visual[size_t(To)]);
    TKestGridTableColumnGraphic *Cell = HeaderCellOf(Column);
    const auto Before = [](const TColumnPlace &Place, int Index) { return Place.Visual < Index; };
    const auto Own = std::lower_bound(FPlaces.begin(), FPlaces.end(), From, Before);
    const bool WasShown = Own != FPlaces.end() && Own->Visual == From;
    const bool Shown = Cell && Cell->GetVisibility();
    // A column whose visibility changed along with the move would alter the number of cells, and a
    // different column at the old place means that the record is out of step.
    if (Shown != WasShown || (WasShown && Own->Column != Column))
        return false;
    Begin = size_t(std::lower_bound(FPlaces.begin(), FPlaces.end(), Moved.First, Before) - FPlaces.begin());
    const size_t End =
        size_t(std::lower_bound(FPlaces.begin() + std::ptrdiff_t(Begin), FPlaces.end(), Moved.Last + 1, Before) -
               FPlaces.begin());
    // Moving a column left pushes those in between one place to the right, and the reverse. With
    // A, B, C, D at 0 to 3 and D moved to 1, the range becomes D at 1, B at 2 and C at 3.
    const int Step = To < From ? 1 : -1;
    Range.reserve(End - Begin);
    const TPlacedCell Moving{Column, Cell, FView->GetColumnFixedKind(Column), To};
    if (Shown && To < From)
        Range.push_back(Moving);
    for (size_t Index = Begin; Index < End; ++Index) {
        const TColumnPlace &Place = FPlaces[Index];
        // The moved column is passed over at its old slot, because it is added at the front of the
        // range when it moved left and at the back when it moved right.
        if (Place.Column != Column)
            Range.push_back({static_cast<TKestGridTableColumnBase *>(Place.Column), Place.Cell, Place.Kind,
                             Place.Visual + Step});
    }
    if (Shown && To > From)
        Range.push_back(Moving);
    return true;
}

// The fixed indents once the cells of Range took the record's places from Begin on: the
// blocks' widths follow the columns that left and joined them. False where the blocks
// would not stand in order.
bool TKestGridTableHeaderGraphic::MovedBlockIndents(size_t Begin, const std::vector<TPlacedCell> &Range, int &Left,
                                                    int &Right) const
{
    const size_t End = Begin + Range.size();
    Left = FLeftFixedIndent;
    Right = FRightFixedIndent;
    for (size_t Index = Begin; Index < End; ++Index) {
        const TColumnPlace &Old = FPlaces[Index];
        Left -= Old.Kind == FixedLeft ? Old.Right - Old.Left : 0;
        Right -= Old.Kind == FixedRight ? Old.Right - Old.Left : 0;
    }
    // From cell to cell the block order may stay or rise, never fall: a left-fixed cell after a
    // scrolling one ends the replay. The start is the order of the cell before the range, and the
    // cell after it is tested at the end.
    int Block = Begin > 0 ? FixedBlockOrder(FPlaces[Begin - 1].Kind) : FixedBlockOrder(FixedLeft);
    for (const TPlacedCell &Entry : Range) {
        if (FixedBlockOrder(Entry.Kind) < Block)
            return false;
        Block = FixedBlockOrder(Entry.Kind);
        Left += Entry.Kind == FixedLeft ? Entry.Cell->GetWidth() : 0;
        Right += Entry.Kind == FixedRight ? Entry.Cell->GetWidth() : 0;
    }
    return End == FPlaces.size() || FixedBlockOrder(FPlaces[End].Kind) >= Block;
}

// The recorded cells from From on, placed until one stands where it stood. Before the
// right block that holds only where the blocks kept their widths: otherwise the scrolling
// cells are passed over and the right block is placed again.
void TKestGridTableHeaderGraphic::PlaceUntilStanding(TPlacing &Placing, size_t From, bool BlocksKept)
{
    // The first of the trailing right-fixed cells, not before From. The cells ahead of it can be
    // shifted as one run; this block may have to jump.
    size_t RightBlock = FPlaces.size();
    while (RightBlock > From && FPlaces[RightBlock - 1].Kind == FixedRight)
        --RightBlock;
    for (size_t Index = From; Index < FPlaces.size(); ++Index) {
        // The cells ahead of the right block follow each other without gaps, so if one is off by
        // some distance all of them are, and they are shifted in one go.
        if (Index < RightBlock && Placing.X != FPlaces[Index].Left) {
            Index = ShiftCells(Placing, Index, RightBlock);
            if (Index == FPlaces.size())
                return;
        }
        if (Placing.X == FPlaces[Index].Left) {
            // A match settles the rest once the right block has begun, or where both blocks kept
            // their widths. Otherwise the right block may belong elsewhere although the scrolling
            // cells stand.
            if (Placing.RightBlockPlaced || BlocksKept)
                return;
            if (Index < RightBlock) {
                Index = RightBlock;
                if (Index == FPlaces.size())
                    return;
                // The skipped cells did not move, so the cursor takes the right edge of the last
                // of them. There is one, since Index was below RightBlock.
                Placing.X = FPlaces[Index - 1].Right;
            }
        }
        const TColumnPlace Old = FPlaces[Index];
        FPlaces[Index] = PlaceCell(Placing, {static_cast<TKestGridTableColumnBase *>(Old.Column), Old.Cell, Old.Kind, Old.Visual});
    }
}

// The recorded cells from From to before End, ahead of the right block, all moved by what
// the first one moves: they keep their widths and stand one against the next, so each is
// where PlaceCell would put it. Answers End.
size_t TKestGridTableHeaderGraphic::ShiftCells(TPlacing &Placing, size_t From, size_t End)
{
    // From must be below End. With the cursor at 130 and cells at 100 to 150 and 150 to 220, the
    // shift is 30 and they end up at 130 to 180 and 180 to 250.
    const int Delta = Placing.X - FPlaces[From].Left;
    int Height = Placing.HeaderHeight;
    for (size_t Index = From; Index < End; ++Index) {
        TColumnPlace &Place = FPlaces[Index];
        TKestGridTableColumnGraphic *Cell = Place.Cell;
        const TRect Rect = Cell->GetRect();
        Place.Left += Delta;
        Place.Right += Delta;
        Cell->SetRect(TRect(Place.Left, Rect.Top, Place.Right, Rect.Bottom));
        Height = std::max(Height, Rect.Height());
    }
    // The first cell now starts at the cursor and there are no gaps, so the run's width is one
    // subtraction: 250 less 130 gives 120.
    const int Width = FPlaces[End - 1].Right - Placing.X;
    Placing.X += Width;
    Placing.Total += Width;
    Placing.HeaderHeight = Height;
    return End;
}

TKestGridTableHeaderGraphic::TColumnPlace TKestGridTableHeaderGraphic::PlaceCell(TPlacing &Placing,
                                                                                 const TPlacedCell &Entry)
{
    TKestGridTableColumnGraphic *Cell = Entry.Cell;
    // In a replay the flags are left alone, and MarkEdgeCells moves the two that matter. Top and
    // bottom are both set, since each cell reaches over the full header line.
    if (Placing.MarkEdges) {
        Cell->FFirst = false;
        Cell->FLast = false;
        Cell->FTop = true;
        Cell->FBottom = true;
    }
    if (!Placing.RightBlockPlaced && Entry.Kind == FixedRight) {
        Placing.RightBlockPlaced = true;
        // The right block follows the last cell while it fits and otherwise ends with the data
        // area, over the scrolling cells. With a header of 400, an indent of 20, a data area of
        // 380 and a block of 60, a cursor at 500 goes back to 340, while one at 200 stays. The
        // left block is never covered.
        if (Placing.X + FRightFixedIndent > GetWidth())
            Placing.X = std::max(FLeftFixedIndent, Placing.Indent + FView->GetDataAreaWidth() - FRightFixedIndent);
    }
    const int Width = Cell->GetWidth();
    const int Height = Placing.CellHeight * FView->GetColumnRowSpan(Entry.Column);
    Cell->SetRect(TRect(Placing.X, Placing.Top, Placing.X + Width, Placing.Top + Height));
    const TColumnPlace Place{Entry.Column, Cell, Placing.X, Placing.X + Width, Entry.Kind, Entry.Visual};
    Placing.X += Width;
    // Total adds up widths and does not follow the jump of the right block, so it is the room the
    // columns need and not the right edge of the last cell.
    Placing.Total += Width;
    Placing.HeaderHeight = std::max(Placing.HeaderHeight, Height);
    return Place;
}

// The first and last shown cells take the edge flags; OnlyLastMarked: the others were
// unmarked by the last layout, but for its own first and last cells.
void TKestGridTableHeaderGraphic::MarkEdgeCells(bool OnlyLastMarked)
{
    if (OnlyLastMarked) {
        // A reference gives null once its cell is destroyed. Both reference objects exist here,
        // because LayoutColumns asks for this short way only when they do.
        if (auto *Cell = static_cast<TKestGridTableColumnGraphic *>(FFirstCell->Get()))
            Cell->FFirst = false;
        if (auto *Cell = static_cast<TKestGridTableColumnGraphic *>(FLastCell->Get()))
            Cell->FLast = false;
    }
    TKestGridTableColumnGraphic *First = FPlaces.empty() ? nullptr : HeaderCellOf(FPlaces.front().Column);
    TKestGridTableColumnGraphic *Last = FPlaces.empty() ? nullptr : HeaderCellOf(FPlaces.back().Column);
    // Both come from the same record, so a first cell means there is a last one. With a single
    // shown cell they are the same, and it takes both flags.
    if (First) {
        First->FFirst = true;
        Last->FLast = true;
    }
    TKestGraphicControl *Control = GraphicControl();
    if (!Control) {
        // References need a control to register with. Without them the next LayoutColumns sets
        // MarkEdges and so places all cells again.
        FFirstCell.reset();
        FLastCell.reset();
        return;
    }
    if (!FFirstCell) {
        FFirstCell = std::make_unique<TKestGraphicControl::TPrimitiveRef>(*Control, First);
        FLastCell = std::make_unique<TKestGraphicControl::TPrimitiveRef>(*Control, Last);
    } else {
        FFirstCell->Reset(First);
        FLastCell->Reset(Last);
    }
}
