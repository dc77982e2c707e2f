/*
 * Builds the button in the header corner, with its frozen-place toggle, its select-all box and the
 * popup of column check boxes. The button lays out its two children from the left and paints a
 * glyph at the right; pressing it while the glyph is shown rebuilds and opens the popup, whose
 * boxes write straight to column visibility. The view is the shared state: icons, check marks and
 * sizes are read from it again rather than kept here. The selection box also serves single rows,
 * and then acts on its row instead of the whole grid. Selection and focus changes may destroy the
 * box that started them, so its handlers check that it still exists before touching members.
 */
#include "KestGridTableQuickButton.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridModelController.h"
#include "KestGridTableRowsLayout.h"
#include "KestGraphicControl.h"
#include "KestGridColumnBase.h"
#include "KestGridMetrics.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableView.h"
#include "KestGridThemeManager.h"
#include "KestGridViewOptions.h"
#include "KestPainter.h"
#include "KestTextRoutines.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// A length already in the view's pixels (a size hint), zoomed.
int Zoomed(const TKestGridViewBase *View, int Length)
{
    return RoundHalfEven(View->GetOptions()->GetZoomFactor() * double(Length));
}

// A logical length in the view's pixels: zoomed, at the screen's pixel ratio.
int Scaled(const TKestGridViewBase *View, int Length)
{
    return RoundHalfEven(View->GetOptions()->GetLengthScale() * double(Length));
}

// Applies the zoom to each side separately: 17 by 17 at zoom 2 gives 34 by 34.
TSize ZoomedSize(const TKestGridViewBase *View, TSize Size)
{
    return TSize(Zoomed(View, Size.cx), Zoomed(View, Size.cy));
}

// Size placed at the left of R, centred vertically.
TRect PlaceAtLeft(TSize Size, const TRect &R)
{
    return AlignSizeInRect(taLeftJustify, taVerticalCenter, Size, R);
}

} // namespace

// ---------------------------------------------------------------------------------
// Quick customization popup

TKestGridColumnCheckBox::TKestGridColumnCheckBox(QWidget *Owner, TKestGridColumnBase *Column)
    : QCheckBox(Column->GetCaption(), Owner), FColumn(Column)
{
    setObjectName(QStringLiteral("checkboxstyle"));
}

// The provider is borrowed and must outlive its use here. Without a provider or a view the popup
// is created with no parent widget.
TKestGridQuickCustomizationPopup::TKestGridQuickCustomizationPopup(TKestGridFieldChooserProviderAbstract *Provider)
    : TKestPopup(Provider && Provider->GetView() ? Provider->GetView()->GetGrid() : nullptr), FProvider(Provider)
{
    setObjectName(QStringLiteral("combopopupstyle"));
    resize(InitialWidth, InitialHeight);
    FScrollArea = new QScrollArea(this);
    FScrollArea->setGeometry(0, 0, InitialWidth, InitialHeight);
    FScrollArea->setFrameShape(QFrame::NoFrame);
    FScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FArea = new QWidget();
    FArea->setGeometry(1, 1, 400, 400);
    // The scroll area takes ownership of FArea, which is why it was created without a parent.
    FScrollArea->setWidget(FArea);
    // FArea must keep the size PlaceCheckBoxes gives it; if it were resized to the viewport, a
    // long list could not scroll.
    FScrollArea->setWidgetResizable(false);
}

TKestGridQuickCustomizationPopup::~TKestGridQuickCustomizationPopup()
{
    // With no provider, UpdateCheckBoxes deletes the boxes and stops there, so destruction never
    // asks the view or its columns for anything.
    FProvider = nullptr;
    UpdateCheckBoxes();
}

// Rebuilds the list from the provider's fields. The old boxes are deleted at once, so this must
// not be called from inside one of their signals; FieldRemoved covers that case.
void TKestGridQuickCustomizationPopup::UpdateCheckBoxes()
{
    for (TKestGridColumnCheckBox *Box : FCheckBoxes)
        delete Box;
    FCheckBoxes.clear();
    if (!FProvider)
        return;
    TKestGridViewBase *View = FProvider->GetView();
    // Undoes any scrolling left from the last time the list was open.
    FArea->move(0, 0);
    for (TKestGridColumnBase *Column : FProvider->GetFields()) {
        const auto *TableColumn = dynamic_cast<const TKestGridTableColumnBase *>(Column);
        // A column gets a box only if the view shows it, it is a table column and it may be
        // hidden. The cast yields null for other column types, which are skipped.
        if (!View->IsColumnShown(Column) || !TableColumn || !TableColumn->IsHidingEnabled())
            continue;
        auto *Box = new TKestGridColumnCheckBox(FArea, Column);
        // Set before the signal is connected, so that filling the list does not call
        // CheckBoxChanged and write visibility back to the column.
        Box->setChecked(Column->IsVisible());
        Box->adjustSize();
        // The box is also the connection's context, so the connection ends with the box and the
        // captured pointer cannot dangle.
        QObject::connect(Box, &QCheckBox::toggled, Box, [this, Box](bool) { CheckBoxChanged(Box); });
        // Qt does not show a child added to an already visible parent by itself.
        Box->show();
        FCheckBoxes.push_back(Box);
    }
    PlaceCheckBoxes();
}

// The box goes later: the removal may come from inside one of the boxes' own signals.
void TKestGridQuickCustomizationPopup::FieldRemoved(const TKestGridColumnBase *Field)
{
    // Only the pointers are compared and Field is not read, so nothing is asked of a column that
    // is on its way out. A field without a box changes nothing.
    const auto It = std::find_if(FCheckBoxes.begin(), FCheckBoxes.end(),
                                 [Field](const TKestGridColumnCheckBox *Box) { return Box->GetColumn() == Field; });
    if (It == FCheckBoxes.end())
        return;
    TKestGridColumnCheckBox *Box = *It;
    // Taken off the list first, so that a rebuild before the deferred deletion does not delete the
    // box a second time.
    FCheckBoxes.erase(It);
    // Until it is deleted the box still holds the removed column, so a late toggle must not reach
    // CheckBoxChanged.
    QObject::disconnect(Box, &QCheckBox::toggled, nullptr, nullptr);
    Box->hide();
    Box->deleteLater();
    PlaceCheckBoxes();
}

// Stacks the boxes from the top and fits the popup to them. With no boxes, area and popup shrink
// to nothing. A FDropDownCount of 0 or less means no limit on the height.
void TKestGridQuickCustomizationPopup::PlaceCheckBoxes()
{
    int H = 0;
    int W = 0;
    int B = 0;
    for (TKestGridColumnCheckBox *Box : FCheckBoxes) {
        Box->move(0, H);
        B = Box->height();
        H += B;
        W = std::max(W, Box->width());
    }
    // The area gets the full height before H is cut to the visible part; the difference is what
    // scrolls.
    FArea->resize(W, H);
    // B is the height of the last box and stands for all of them. With a limit of 8 and 12 boxes
    // of 20 pixels, the area is 240 high and the popup 160, widened by the scroll bar so that it
    // does not cover the captions.
    if (FDropDownCount > 0 && H > FDropDownCount * B) {
        H = B * FDropDownCount;
        W += FScrollArea->verticalScrollBar()->sizeHint().width();
    }
    FScrollArea->resize(W, H);
    resize(W, H);
    update();
}

void TKestGridQuickCustomizationPopup::CheckBoxChanged(TKestGridColumnCheckBox *Sender)
{
    Sender->GetColumn()->SetVisible(Sender->isChecked());
}

// ---------------------------------------------------------------------------------
// Frozen-place button

TSize TKestGridTableIconButtonGraphic::SizeHint()
{
    // 17 logical pixels, in the view's pixels as every size hint is.
    const TKestGraphicControl *Control = GraphicControl();
    // Without a control there is no scale to apply and the side stays 17; at a control scale of 2
    // it is 34.
    const int Side = RoundHalfEven(17.0 * (Control ? Control->GetControlScale() : 1.0f));
    return TSize(Side, Side);
}

TKestGridTableIconButtonGraphic::TKestGridTableIconButtonGraphic(TKestGraphicPrimitive *Parent, TKestGridViewBase *View)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent), FView(View)
{
}

// Returns a null image when the view has no grid or the grid no theme manager; PaintEvent then
// draws the button without an icon.
QImage TKestGridTableIconButtonGraphic::ThemeIcon(int Kind, int Side) const
{
    if (!FView->GetGrid() || !FView->GetGrid()->GetThemeManager())
        return {};
    return FView->GetGrid()->GetThemeManager()->GetIcon(TKestThemeManager::IconKind(Kind), TSize(Side, Side));
}

void TKestGridTableIconButtonGraphic::PaintEvent(TKestPainter &Painter)
{
    const TRect R(0, 0, GetWidth(), GetHeight());
    // The pressed fill goes under the icon and the hover frame over it, so the order of these
    // steps matters.
    if (IsMouseOver() && IsLeftButtonPressed())
        Painter.FillRect(R, PressedColor);
    const QImage Icon = ButtonIcon();
    if (!Icon.isNull())
        Painter.DrawBitmap(AlignSizeInRect(taCenter, taVerticalCenter, TSize(Icon.width(), Icon.height()), R), Icon,
                           false, 1.0f);
    if (IsMouseOver())
        Painter.DrawRect(TRect(0, 0, GetWidth() - 1, GetHeight() - 1), HoverFrameColor);
}

void TKestGridTableIconButtonGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGraphicPrimitive::MouseDownEvent(Pos, Button, Shift);
    Update();
}

void TKestGridTableIconButtonGraphic::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    // Decided before the base handler runs, so that whatever it does to the pressed state cannot
    // lose the click. Releasing outside the button cancels it.
    const bool Click = Button == TMouseButton::mbLeft && IsLeftButtonPressed() && TRect(0, 0, GetWidth(), GetHeight()).Contains(Pos);
    TKestGraphicPrimitive::MouseUpEvent(Pos, Button, Shift);
    if (Click)
        Clicked();
    // The parent is repainted as well, since the button has no background of its own and lies on
    // the parent's face.
    ParentGP()->Update();
}

void TKestGridTableIconButtonGraphic::MouseEnterEvent(const TPoint &Pos)
{
    TKestGraphicPrimitive::MouseEnterEvent(Pos);
    ParentGP()->Update();
}

void TKestGridTableIconButtonGraphic::MouseLeaveEvent()
{
    TKestGraphicPrimitive::MouseLeaveEvent();
    ParentGP()->Update();
}

// The icon shows the place now in force, not the one a click would switch to.
QImage TKestGridTableColumnFrozenPlaceButtonGraphic::ButtonIcon() const
{
    const auto Kind = View()->GetModelController()->GetFrozenPlace() == FrozenTop ? TKestThemeManager::FrozenPlaceTopIcon
                                                                                   : TKestThemeManager::FrozenPlaceBottomIcon;
    return ThemeIcon(Kind, ZoomedSmallIconSize(View()));
}

void TKestGridTableColumnFrozenPlaceButtonGraphic::Clicked()
{
    TKestGridModelController *Controller = View()->GetModelController();
    // Any place other than FrozenTop counts as the bottom, as in ButtonIcon, so icon and click
    // agree.
    Controller->SetFrozenPlace(Controller->GetFrozenPlace() == FrozenTop ? FrozenBottom : FrozenTop);
}

// ---------------------------------------------------------------------------------
// Select-all box

TKestGridTableQuickSelectButtonPrimitive::TKestGridTableQuickSelectButtonPrimitive(TKestGraphicPrimitive *Parent,
                                                                                   TKestGridViewBase *View,
                                                                                   TKestGridTableVirtualRow *Row)
    : TKestGridCheckBoxPrimitive(Parent), FView(View), FRowLayoutItem(Row)
{
    // On screen the box is a live child widget: a click reaches the check box itself, not
    // this primitive's mouse handlers, and must act as a click here does.
    // It takes no keyboard focus, which stays with the grid.
    QObject::connect(CheckBox(), &QCheckBox::clicked, CheckBox(), [this] { BoxClicked(); });
    CheckBox()->setFocusPolicy(Qt::NoFocus);
}

void TKestGridTableQuickSelectButtonPrimitive::UpdateLayout()
{
    TKestGridCheckBoxPrimitive::UpdateLayout();
    // Several selectable rows call for a check box, a single one for a radio button. Reading the
    // option at each layout lets the look follow a change of it.
    const QString Style = FView->GetOptions()->IsMultiSelect() ? QStringLiteral("checkboxstyle")
                                                                : QStringLiteral("radiobuttonstyle");
    if (CheckBox()->objectName() != Style)
        CheckBox()->setObjectName(Style);
    SetScale(FView->GetOptions()->GetZoomFactor());
}

bool TKestGridTableQuickSelectButtonPrimitive::IsBoxChecked() const
{
    // A box without a row stands for the whole grid.
    if (FRowLayoutItem)
        return FRowLayoutItem->IsRowSelected();
    return FView->GetModelController()->IsAllSelected();
}

// Where the policy lets one row (cell) at most be selected, the selected one is the focused
// one: a click on a row's box focuses that row, and selects it only when the focus went
// there (an editor may refuse to close); like a radio button, a second click leaves it
// selected. Elsewhere the box toggles its row.
void TKestGridTableQuickSelectButtonPrimitive::ToggleRow()
{
    // BoxClicked calls this only when there is a layout item with a grid row; both are needed
    // here.
    const PKestGridRow Row = FRowLayoutItem->GetGridRow();
    KEST_ASSERT(Row != nullptr);
    const int RowIndex = Row->GetRowIndex();
    const bool Selected = IsBoxChecked();
    const bool Multi = FView->GetOptions()->IsMultiSelect();
    if (!Multi) {
        // Focusing may close an editor, which may ask the user first.
        TKestGridViewBase *View = FView;
        // The box may be gone once the focus has moved. The view is therefore copied to a local,
        // and Self is tested before anything else is done.
        const TKestGraphicControl::TPrimitiveRef Self(*GraphicControl(), this);
        // If row 5 is clicked while an editor in row 2 refuses to close, the focused index is not
        // 5 and the selection stays as it was.
        if (View->SetFocusedRowIndex(RowIndex, {}, {eaOtherMouseEvents}) && Self &&
            View->GetFocusedRowIndex() == RowIndex)
            View->SelectFocusedOnly();
        return;
    }
    const TKestGridSelectionOperation Operation = Selected ? TKestGridSelectionOperation{sopUnselect}
                                                           : TKestGridSelectionOperation{sopSelect};
    // A row is selected as the range of its cells from the first to the last column, with the same
    // row index at both ends. With no columns there is nothing to select.
    TKestGridColumnBase *First = FView->GetFirstColumn();
    TKestGridColumnBase *Last = FView->GetLastColumn();
    if (First && Last)
        FView->SelectRange(RowIndex, RowIndex, FView->GetColumnListIndex(First), FView->GetColumnListIndex(Last),
                           Operation);
}

void TKestGridTableQuickSelectButtonPrimitive::PaintEvent(TKestPainter &Painter)
{
    // Taken from the selection at each paint, so changes made by keyboard or code show up without
    // a notification to the box.
    SetChecked(IsBoxChecked());
    TKestGridCheckBoxPrimitive::PaintEvent(Painter);
}

void TKestGridTableQuickSelectButtonPrimitive::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGridCheckBoxPrimitive::MouseDownEvent(Pos, Button, Shift);
    Update();
}

void TKestGridTableQuickSelectButtonPrimitive::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    // Tested before the base handler, which may change the mouse state the test relies on.
    const bool Click = IsClickTarget(this, Pos, Button, Shift) && IsMouseOver();
    TKestGridCheckBoxPrimitive::MouseUpEvent(Pos, Button, Shift);
    if (Click)
        BoxClicked();
    Update();
}

// The box shows the selection, never a state of its own: the click changes the selection,
// and the box takes its state from it again.
void TKestGridTableQuickSelectButtonPrimitive::BoxClicked()
{
    // ToggleRow can lead to this primitive being destroyed; after it, members may be touched only
    // while Self holds.
    const TKestGraphicControl::TPrimitiveRef Self(*GraphicControl(), this);
    if (FRowLayoutItem) {
        if (FRowLayoutItem->GetGridRow())
            ToggleRow();
        if (!Self)
            return;
    } else {
        // The cast is unchecked: a box without a row must be given a table view.
        auto *View = static_cast<TKestGridTableView *>(FView);
        if (FView->GetModelController()->IsAllSelected())
            View->DeselectAll();
        else
            View->SelectAll();
    }
    // Qt has already flipped the box by the time it reports a click. This puts it back if the
    // selection did not follow, as when the focus change was refused.
    SetChecked(IsBoxChecked());
    Update();
}

// ---------------------------------------------------------------------------------
// Quick column button

TKestGridTableColumnQuickButtonGraphic::TKestGridTableColumnQuickButtonGraphic(
    TKestGraphicPrimitive *Parent, TKestGridFieldChooserProviderAbstract *Provider, bool Bands)
    : TKestStyledGraphicPrimitive(Parent->GraphicControl(), Parent),
      FPopup(std::make_unique<TKestGridQuickCustomizationPopup>(Provider)), FBands(Bands)
{
    SetStyleName(QStringLiteral("headeritemstyle"));
    SetZIndex(DefaultZIndex);
    // The provider is dereferenced here without a test, so the button, unlike the popup, needs a
    // provider with a view.
    FFrozenPlaceButtonGP = new TKestGridTableColumnFrozenPlaceButtonGraphic(this, Provider->GetView());
    FQuickSelectGP = new TKestGridTableQuickSelectButtonPrimitive(this, Provider->GetView());
}

TKestGridTableColumnQuickButtonGraphic::~TKestGridTableColumnQuickButtonGraphic() = default;

// The view is reached through the popup's provider, so the popup must exist as long as the button
// is used. The provider's view must be a table view, as the cast does not check.
TKestGridTableView *TKestGridTableColumnQuickButtonGraphic::View() const
{
    return static_cast<TKestGridTableView *>(FPopup->GetProvider()->GetView());
}

// Packs the visible children from the left, one margin apart. With a margin of 4 and a first child
// 17 wide, that child spans 4 to 21 and the next starts at 25. A hidden child takes no room, so
// the next moves up.
void TKestGridTableColumnQuickButtonGraphic::UpdateLayout()
{
    TKestStyledGraphicPrimitive::UpdateLayout();
    const TKestGridTableViewOptions *Options = View()->TableOptions();
    FFrozenPlaceButtonGP->SetVisibility(!FBands && Options->GetFrozenPlaceQuickSelection());
    FQuickSelectGP->SetVisibility(!FBands && Options->GetRowsQuickSelection() && Options->IsMultiSelect());
    const int M = ZoomedHeaderMargin(View());
    TRect R(M, 0, GetWidth(), GetHeight());
    for (TKestGraphicPrimitive *Child : {static_cast<TKestGraphicPrimitive *>(FFrozenPlaceButtonGP),
                                          static_cast<TKestGraphicPrimitive *>(FQuickSelectGP)}) {
        if (!Child->GetVisibility())
            continue;
        const TRect Place = PlaceAtLeft(ZoomedSize(View(), Child->SizeHint()), R);
        // The child gets its rectangle before its own layout, which may depend on its size.
        Child->SetRect(Place);
        R.Left = Place.Right + M;
        Child->UpdateLayout();
    }
}

TSize TKestGridTableColumnQuickButtonGraphic::SizeHint()
{
    if (!FBands)
        return ColumnButtonSizeHint();
    TKestGridTableView *ViewObject = View();
    // Without metrics the height is 0. Otherwise it is that of a column header with an empty
    // caption, which keeps the button level with the headers.
    const TKEstGridMetrics *Metrics = GridMetricsOf(ViewObject);
    const int Height = Metrics ? Metrics->column_sizeHint(nullptr, ViewObject->GetColumnFont(nullptr),
                                                          ViewObject->GetOptions()->GetZoomFactor(), QString()).cy
                               : 0;
    const int Width = IsQuickCustomizationEnabled() ? 2 * ZoomedHeaderMargin(ViewObject) + Scaled(ViewObject, GlyphSize) : 0;
    return TSize(Width, Height);
}

bool TKestGridTableColumnQuickButtonGraphic::IsQuickCustomizationEnabled() const
{
    return !FBands && View()->TableOptions()->GetColumnsQuickCustomization();
}

bool TKestGridTableColumnQuickButtonGraphic::IsQuickMenuVisible() const
{
    return !FBands && View()->TableOptions()->GetColumnsQuickMenuVisible();
}

// Adds one leading margin and one width for each part, then a closing margin. With a margin of 4,
// a 17 wide frozen button alone gives 4 + 17 + 4 = 25.
TSize TKestGridTableColumnQuickButtonGraphic::ColumnButtonSizeHint()
{
    TKestGridTableView *ViewObject = View();
    const TKestGridTableViewOptions *Options = ViewObject->TableOptions();
    const TKEstGridMetrics *Metrics = GridMetricsOf(ViewObject);
    const double Zoom = Options->GetZoomFactor();
    const int Height =
        Metrics ? Metrics->column_sizeHint(nullptr, ViewObject->GetColumnFont(nullptr), Zoom, QString()).cy : 0;
    const int M = ZoomedHeaderMargin(ViewObject);
    int W = 0;
    if (Options->IsRowFrozenButtonVisible() || Options->GetFrozenPlaceQuickSelection())
        W = M + Zoomed(ViewObject, FFrozenPlaceButtonGP->SizeHint().cx);
    if (Options->GetRowsQuickSelection())
        W += M + Zoomed(ViewObject, FQuickSelectGP->SizeHint().cx);
    // Room for the glyph depends on customization alone, while IsGlyphShown also asks for the
    // quick menu, so the width can be reserved with no glyph painted.
    if (IsQuickCustomizationEnabled())
        W += M + Scaled(ViewObject, GlyphSize);
    // With no parts the closing margin is dropped too, so the width is 0 rather than a bare
    // margin.
    return TSize(W >= 1 ? W + M : 0, Height);
}

bool TKestGridTableColumnQuickButtonGraphic::IsGlyphShown() const
{
    return IsQuickCustomizationEnabled() && IsQuickMenuVisible();
}

// Aligns the glyph to the right margin, then trims 2 pixels from each side. For a button 100 wide,
// a margin of 4 and a glyph of 16, it spans 80 to 96 before the trim and 82 to 94 after it.
TRect TKestGridTableColumnQuickButtonGraphic::GlyphRect() const
{
    const int M = ZoomedHeaderMargin(View());
    TRect R(M, 0, GetWidth() - M, GetHeight());
    if (FFrozenPlaceButtonGP->GetVisibility())
        R.Left += FFrozenPlaceButtonGP->GetWidth() + M;
    const int G = Scaled(View(), GlyphSize);
    TRect Glyph = AlignSizeInRect(taRightJustify, taVerticalCenter, TSize(G, G), R);
    return TRect(Glyph.Left + 2, Glyph.Top + 2, Glyph.Right - 2, Glyph.Bottom - 2);
}

void TKestGridTableColumnQuickButtonGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestStyledGraphicPrimitive::PaintEvent(Painter);
    if (!IsGlyphShown())
        return;
    const TRect Glyph = GlyphRect();
    const QImage Icon = View()->GetGrid()->GetThemeManager()->GetIcon(TKestThemeManager::QuickButtonIcon, Glyph.Size());
    Painter.DrawBitmap(Glyph, Icon, false, 1.0f);
}

void TKestGridTableColumnQuickButtonGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestStyledGraphicPrimitive::MouseDownEvent(Pos, Button, Shift);
    // A press anywhere on the button's own face toggles the popup, not just one on the glyph. When
    // the glyph is not shown, the press only repaints.
    if (IsGlyphShown()) {
        if (FPopup->isVisible()) {
            FPopup->hide();
        } else {
            const TPoint Corner = MapToGlobal(TPoint(0, GetHeight()));
            // Rebuilt at each opening, so the boxes match the current columns, and before the
            // popup is shown, so it appears at its final size just below the button's left edge.
            FPopup->UpdateCheckBoxes();
            FPopup->move(Corner.X, Corner.Y);
            FPopup->show();
        }
    }
    Update();
}

void TKestGridTableColumnQuickButtonGraphic::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestStyledGraphicPrimitive::MouseUpEvent(Pos, Button, Shift);
    Update();
}

void TKestGridTableColumnQuickButtonGraphic::MouseEnterEvent(const TPoint &Pos)
{
    TKestStyledGraphicPrimitive::MouseEnterEvent(Pos);
    Update();
}

void TKestGridTableColumnQuickButtonGraphic::MouseLeaveEvent()
{
    TKestStyledGraphicPrimitive::MouseLeaveEvent();
    Update();
}

void TKestGridTableColumnQuickButtonGraphic::StyleLoaded(TStyledControl *Sender)
{
    TKestStyledGraphicPrimitive::StyleLoaded(Sender);
    // Follows the base handler so that it acts on the style just loaded, and is repeated for each
    // later load.
    ClearStyleText();
}
