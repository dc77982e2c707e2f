#include "KestGridTableCells.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGraphicControl.h"
#include "KestGridHitInfo.h"
#include "KestGridModelDataBinding.h"
#include "KestGridSelectionHandler.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableRubberBand.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestGridThemeManager.h"
#include "KestPainter.h"
#include "KestTextRoutines.h"

#include <QWidget>

// ---------------------------------------------------------------------------------
// Editor site

void TKestGridEditorSite::Update(bool FullyViewUpdate)
{
    if (FullyViewUpdate && FCellGP->GetView()->GetLayout())
        FCellGP->GetView()->GetLayout()->Update();
    else
        FCellGP->Update();
}

TKestGridModelDataBinding *TKestGridEditorSite::GetDataBinding() const
{
    return FCellGP->GetDataBinding();
}

TModelIndex TKestGridEditorSite::GetModelIndex() const
{
    return FCellGP->GetModelIndex();
}

TRect TKestGridEditorSite::GetGeometry() const
{
    return FCellGP->BoundedRect();
}

void TKestGridEditorSite::ShowHint(const QString &Text)
{
    TKestCustomDataGrid *Grid = FCellGP->GetView()->GetGrid();
    if (!Grid)
        return;
    Grid->ShowTooltip(FCellGP->MapToSite(TPoint(0, FCellGP->GetHeight() + 2)), Text);
}

// ---------------------------------------------------------------------------------
// Cell

TKestGridTableCellGraphic::TKestGridTableCellGraphic(TKestGridTableView *View, TKestGraphicPrimitive *Parent,
                                                     TKestGridTableVirtualRow *Row, TKestGridTableColumn *Column)
    : TKestEmbedGraphicPrimitive(Parent->GraphicControl(), Parent), FView(View), FColumn(Column), FRowLayoutItem(Row),
      FEditorSite(std::make_unique<TKestGridEditorSite>(this))
{
    SetID(TKestGridHitInfo::hitCell);
}

TKestGridTableCellGraphic::~TKestGridTableCellGraphic()
{
    ResetEditor();
}

PKestGridRow TKestGridTableCellGraphic::GetGridRow() const
{
    return FRowLayoutItem ? FRowLayoutItem->GetGridRow() : nullptr;
}

int TKestGridTableCellGraphic::GetCellColumnIndex() const
{
    return FColumn ? FView->GetColumnListIndex(FColumn) : FView->GetFocusedColumnIndex();
}

TKestGridColumnBase *TKestGridTableCellGraphic::GetColumn() const
{
    return FColumn;
}

TKestGridModelDataBinding *TKestGridTableCellGraphic::GetDataBinding() const
{
    return FColumn ? FColumn->GetDataBinding() : nullptr;
}

TModelIndex TKestGridTableCellGraphic::GetModelIndex() const
{
    const PKestGridRow Row = GetGridRow();
    const TKestGridModelDataBinding *Binding = GetDataBinding();
    TKestModelAbstract *Model = FView->GetModel();
    if (!Row || !Binding || !Model)
        return TModelIndex::Null();
    return Model->CreateIndex(Row->GetModelRowIndex(), Binding->GetColumn(),
                              FView->GetModelController()->GetParentIndex());
}

TKestGridEditorAbstract *TKestGridTableCellGraphic::GetEditor()
{
    if (FEditor || !FColumn)
        return FEditor.get();
    FEditorRepository = FColumn->GetEditorRepository();
    if (!FEditorRepository)
        return nullptr;
    FEditor = FEditorRepository->CreateEditor();
    KEST_ASSERT(FEditor != nullptr);
    FEditor->InitEditor(FEditorRepository, FEditorSite.get());
    FEditor->SetEditMode(false);
    HostCellWidget(FEditor->GetCellWidget());
    FView->DoEditorCreate(FEditor.get());
    return FEditor.get();
}

void TKestGridTableCellGraphic::HostCellWidget(QWidget *Widget)
{
    // The editor owns its widgets: the embed primitive only shows them.
    SetWidget(Widget).release();
}

void TKestGridTableCellGraphic::ResetEditor()
{
    HostCellWidget(nullptr);
    FEditorRepository = nullptr;
    if (!FEditor)
        return;
    FView->DoEditorDestroy(FEditor.get());
    FEditor.reset();
}

void TKestGridTableCellGraphic::SetDataDirty()
{
    FDirtyData = true;
}

void TKestGridTableCellGraphic::LoadData()
{
    FDirtyData = false;
    const PKestGridRow Row = GetGridRow();
    TKestGridModelDataBinding *Binding = GetDataBinding();
    TKestGridEditorAbstract *Editor = GetEditor();
    if (!Row || !Binding || !Editor)
        return;
    Variant Value;
    if (Editor->IsEditMode()) {
        if (Editor->IsContextModified())
            return;
        Binding->GetValue(Row->GetModelRowIndex(), Binding->GetEditRole(), Value);
    } else
        Binding->GetValue(Row->GetModelRowIndex(), Binding->GetDisplayRole(), Value);
    Editor->UpdateContext(Value);
}

void TKestGridTableCellGraphic::InitEditorOption(TKestGridEditorStyleOption &Option)
{
    const TKestGridSelectionPolicy Policy = FView->GetOptions()->GetSelectionPolicy();
    const int ColumnIndex = GetCellColumnIndex();
    const bool CellPolicy = Policy == CellSelection || Policy == MultiCellSelection;
    const bool Selected = CellPolicy ? FRowLayoutItem->IsCellSelected(ColumnIndex) : FRowLayoutItem->IsRowSelected();
    if (FEditorRepository) {
        Option.Alignment = FEditorRepository->GetAlignment();
        Option.VerticalAlignment = FEditorRepository->GetVerticalAlignment();
    }
    const bool Alternate = FView->GetLayout()->AlternatingRowColors(GetGridRow());
    FView->InitEditorStyleOption(Option, GetGridRow(), ColumnIndex, Alternate, FRowLayoutItem->GetType() == NewData,
                                 Selected, FEditorRepository && FEditorRepository->GetEnabled(),
                                 FRowLayoutItem->GetFocused(), BoundedRect());
}

void TKestGridTableCellGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestGridEditorAbstract *Editor = GetEditor();
    if (!Editor)
        return;
    if (FDirtyData)
        LoadData();
    TKestGridEditorStyleOption Option;
    InitEditorOption(Option);
    const TRect R = BoundedRect();
    const bool Selected = Option.State.Contains(TKestStyleStateFlag::State_Selected);
    if (Selected && !FView->TableOptions()->GetDecorateSelection())
        Painter.FillRect(R, Option.Palette.GetHighlight());
    else if (!Selected && Option.State.Contains(TKestStyleStateFlag::State_On))
        Painter.FillRect(R, Option.Palette.GetColor(TKestPalette::AlternateBase));
    else if (!FView->GetOptions()->GetTransparentBackground())
        Painter.FillRect(R, Option.Palette.GetBase());

    if (GetWidget())
        TKestEmbedGraphicPrimitive::PaintEvent(Painter);
    else
        Editor->PaintEvent(Painter, Option);

    const bool OwnsFocus = !FView->IsNewRowEditing() || FRowLayoutItem->GetType() == NewData;
    if (Option.State.Contains(TKestStyleStateFlag::State_HasFocus) && !FView->IsEditing() && OwnsFocus &&
        FView->GetGrid() && FView->GetGrid()->hasFocus())
        DrawFocusRect(Painter, Selected ? Option.Palette.GetHighlightedText() : Option.Palette.GetText(), R);
}

void TKestGridTableCellGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    const PKestGridRow Row = GetGridRow();
    if (!Row)
        return;
    FView->SetClickHandler(std::make_unique<TKestGridCellMouseClickHandler>(FView, Row, GetCellColumnIndex()));
    if (!FView->GetClickHandler()->MousePress(Pos, Button, Shift, !FColumn || Shift.Contains(TShiftStateItem::ssCtrl)))
        return;
    if (FEditor && !GetWidget())
        FEditor->MousePressEvent(Pos, Button, Shift);
    TKestEmbedGraphicPrimitive::MouseDownEvent(Pos, Button, Shift);
}

void TKestGridTableCellGraphic::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGridCellMouseClickHandler *Handler = FView->GetClickHandler();
    if (!Handler || !Handler->MouseRelease(Pos, Button, Shift, !FColumn || Shift.Contains(TShiftStateItem::ssCtrl)))
        return;
    if (FEditor && !GetWidget()) {
        if (IsClickTarget(this, Pos, Button, Shift))
            FEditor->MouseClickEvent(Pos, Button, Shift);
        FEditor->MouseReleaseEvent(Pos, Button, Shift);
    }
    TKestEmbedGraphicPrimitive::MouseUpEvent(Pos, Button, Shift);
}

void TKestGridTableCellGraphic::MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGridCellMouseClickHandler *Handler = FView->GetClickHandler();
    if (!Handler || !Handler->MouseDblClick(Pos, Button, Shift, !FColumn || Shift.Contains(TShiftStateItem::ssCtrl)))
        return;
    if (FEditor && !GetWidget())
        FEditor->MouseDblClickEvent(Pos, Button, Shift);
    TKestEmbedGraphicPrimitive::MouseDblClickEvent(Pos, Button, Shift);
}

void TKestGridTableCellGraphic::MouseMoveEvent(const TPoint &Pos, TShiftState Shift)
{
    TKestEmbedGraphicPrimitive::MouseMoveEvent(Pos, Shift);
    if (FEditor && !GetWidget())
        FEditor->MouseMoveEvent(Pos, Shift);
    const PKestGridRow Row = GetGridRow();
    if (!FView->TableOptions()->IsFocusFollowsMouse() || !Row)
        return;
    const int Column = GetCellColumnIndex();
    if (FView->IsNewRowEditing())
        FView->SetFocusedColumnIndex(Column, {}, {eaOtherMouseEvents});
    else if (!FView->GetModelController()->IsCellFocused(Row, Column))
        FView->SetCellFocus(Row->GetRowIndex(), Column, {}, {eaOtherMouseEvents});
}

void TKestGridTableCellGraphic::MouseEnterEvent(const TPoint &Pos)
{
    if (FEditor && !GetWidget())
        FEditor->MouseOverEvent(Pos);
    TKestEmbedGraphicPrimitive::MouseEnterEvent(Pos);
}

void TKestGridTableCellGraphic::MouseLeaveEvent()
{
    if (FEditor && !GetWidget())
        FEditor->MouseOutEvent();
    TKestEmbedGraphicPrimitive::MouseLeaveEvent();
}

bool TKestGridTableCellGraphic::IsDragDropSource(const TPoint &)
{
    return GetGridRow() && !FView->IsEditing() && !FView->IsNewRowEditing();
}

std::unique_ptr<TKestDragDropObject> TKestGridTableCellGraphic::CreateDragDropObject(const TPoint &Pos)
{
    const PKestGridRow Focused = FView->GetFocusedRow();
    return std::make_unique<TKestGridTableSelectionObject>(
        FView, TKestGridCell(Focused ? Focused : GetGridRow(), GetCellColumnIndex()), Pos);
}

// ---------------------------------------------------------------------------------
// Data row

TKestGridTableDataRowGraphic::TKestGridTableDataRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableVirtualRow *Row)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent), FRow(Row)
{
    SetZIndex(DefaultZIndex);
    SetFixedGPX(this, true);
    SetFixedGPY(this, true);
}

TKestGridTableDataRowGraphic::~TKestGridTableDataRowGraphic() = default;

TKestScrollState TKestGridTableDataRowGraphic::ScrollState() const
{
    TKestScrollState State;
    State.ScrollX = FScrollX;
    return State;
}

void TKestGridTableDataRowGraphic::RegisterColumnGraphic(TKestGridColumnBase *Column)
{
    KEST_ASSERT(FDataCells.find(Column) == FDataCells.end());
    auto *TableColumn = dynamic_cast<TKestGridTableColumn *>(Column);
    if (!TableColumn)
        return;
    auto *Cell = new TKestGridTableCellGraphic(FRow->GetView(), this, FRow, TableColumn);
    SetFixedGPY(Cell, true);
    FDataCells[Column] = Cell;
    UpdateGraphicFixedState(Column);
}

void TKestGridTableDataRowGraphic::UnregisterColumnGraphic(TKestGridColumnBase *Column)
{
    const auto It = FDataCells.find(Column);
    if (It == FDataCells.end())
        return;
    TKestGridTableCellGraphic *Cell = It->second;
    FDataCells.erase(It);
    delete Cell; // detaches itself from this row
}

void TKestGridTableDataRowGraphic::UpdateGraphicFixedState(TKestGridColumnBase *Column)
{
    TKestGridTableCellGraphic *Cell = CellOf(Column);
    auto *TableColumn = dynamic_cast<TKestGridTableColumnBase *>(Column);
    if (!Cell || !TableColumn)
        return;
    const bool Fixed = TableColumn->GetFixedKind() != FixedNone;
    SetFixedGPX(Cell, Fixed);
    if (Fixed)
        GetMaskObject()->RemoveGP(Cell);
    else
        GetMaskObject()->AddGP(Cell);
}

TKestGridTableCellGraphic *TKestGridTableDataRowGraphic::CellOf(const TKestGridColumnBase *Column) const
{
    const auto It = FDataCells.find(Column);
    return It == FDataCells.end() ? nullptr : It->second;
}

void TKestGridTableDataRowGraphic::UpdateCellsData()
{
    for (const auto &Entry : FDataCells)
        Entry.second->SetDataDirty();
}

void TKestGridTableDataRowGraphic::UpdateBorder()
{
    int Right = 0, Bottom = 0;
    TBrush Brush;
    TStrokeDash Dash = TStrokeDash::Solid;
    FRow->GetView()->GetCellBorders(Right, Bottom, Brush, Dash);
    SetBorderBrush(Brush, Dash);
    for (const auto &Entry : FDataCells)
        Entry.second->SetBorder(0, Right, 0, 0);
    SetBorder(0, 0, 0, Bottom);
}

void TKestGridTableDataRowGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestGridTableView *View = FRow->GetView();
    const TKestGridSelectionPolicy Policy = View->GetOptions()->GetSelectionPolicy();
    if ((Policy != RowSelection && Policy != MultiRowSelection) || !FRow->IsRowSelected() ||
        !View->TableOptions()->GetDecorateSelection() || !View->GetGrid())
        return;
    TRect R = BoundedRect();
    R.Left += View->GetGroupIndentWidth(FRow->GetGridRow());
    const TKestThemeManager *Theme = View->GetGrid()->GetThemeManager();
    const bool Over = IsMouseOverRecursive();
    DrawBitmapNineGrid(Painter, R, Over ? Theme->SelectedDecorOverBitmap() : Theme->SelectedDecorBitmap(), 2, 2, 2, 2);
}

void TKestGridTableDataRowGraphic::PaintBorder(TKestPainter &Painter)
{
    // Inside a group the line between rows starts at the group indent; the last row of a
    // group draws it over the full width.
    TRect R(0, 0, GetWidth(), GetHeight());
    const PKestGridRow Row = FRow->GetGridRow();
    if (Row && Row->GetDepth() >= 0 && !Row->IsLast())
        R.Left = (Row->GetDepth() + 1) * TKestGridTableView::GroupIndentPerLevel;
    DrawBorderPrimitive(Painter, GetBorderBrush(), GetBorderDash(), R, R, BorderLeft(), BorderRight(), BorderTop(),
                        BorderBottom());
}

// ---------------------------------------------------------------------------------
// Quick row button

TKestGridTableQuickRowButtonGraphic::TKestGridTableQuickRowButtonGraphic(TKestGraphicPrimitive *Parent,
                                                                         TKestGridTableVirtualRow *Row)
    : TKestStyledGraphicPrimitive(Parent->GraphicControl(), Parent), FRowLayoutItem(Row)
{
    SetStyleName(QStringLiteral("headeritemstyle"));
}

void TKestGridTableQuickRowButtonGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestStyledGraphicPrimitive::PaintEvent(Painter);
    TKestGridTableView *View = FRowLayoutItem->GetView();
    const bool NewRowLine = FRowLayoutItem->GetType() == NewData;
    if (!NewRowLine && (View->IsNewRowEditing() || !FRowLayoutItem->GetFocused()))
        return;
    if (!View->GetGrid() || !View->GetGrid()->GetThemeManager())
        return;
    TKestThemeManager::IconKind Kind = TKestThemeManager::FocusRowIndicatorIcon;
    if (TKestGridEditorAbstract *Editor = View->ActiveEditor())
        Kind = !Editor->IsContextModified() ? TKestThemeManager::FocusRowEditIcon
               : Editor->IsValidated()      ? TKestThemeManager::FocusRowEditValidIcon
                                            : TKestThemeManager::FocusRowEditModifyIcon;
    const int Side = RoundHalfEven(View->GetOptions()->GetZoomFactor() * 11.0);
    const int Margin = ZoomedHeaderMargin(View);
    TRect R = BoundedRect();
    R.Left += Margin;
    R.Right -= Margin;
    const TRect Glyph = AlignSizeInRect(taRightJustify, taVerticalCenter, TSize(Side, Side), R);
    const QImage Icon = View->GetGrid()->GetThemeManager()->GetIcon(Kind, TSize(Side, Side));
    if (!Icon.isNull())
        Painter.DrawBitmap(Glyph, Icon, false, 1.0f);
}

void TKestGridTableQuickRowButtonGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    const PKestGridRow Row = FRowLayoutItem->GetGridRow();
    if (Row && IsClickTarget(this, Pos, Button, Shift))
        FRowLayoutItem->GetView()->SetFocusedRowIndex(Row->GetRowIndex(), Shift, {eaOtherMouseEvents});
}

// ---------------------------------------------------------------------------------
// Fixed column separators

TKestGridTableViewFixedDecorGraphic::TKestGridTableViewFixedDecorGraphic(TKestGraphicPrimitive *Parent,
                                                                         TKestGridTableView *View)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent), FView(View)
{
    SetZIndex(DefaultZIndex);
    SetFixedGPX(this, true);
    SetFixedGPY(this, true);
    SetTransparent(true);
}

void TKestGridTableViewFixedDecorGraphic::PaintEvent(TKestPainter &Painter)
{
    TKestGridTableColumnBase *LastLeft = nullptr, *FirstRight = nullptr;
    FView->GetFixedBoundaryColumns(LastLeft, FirstRight);
    const TKestGridTableViewOptions *Options = FView->TableOptions();
    const int W = Options->GetFixedSeparatorWidth();
    const TAlphaColor Color = Options->GetFixedSeparatorColor();
    const int Height = GetHeight();
    int LeftEdge = 0;
    if (LastLeft && LastLeft->HeaderCell()) {
        const TRect Cell = LastLeft->HeaderCell()->GetRect();
        LeftEdge = Cell.Left + Cell.Width() - 2 - W;
        Painter.FillRect(TRect(LeftEdge, Cell.Top, LeftEdge + W, Cell.Top + Height), Color);
    }
    if (FirstRight && FirstRight->HeaderCell()) {
        const TRect Cell = FirstRight->HeaderCell()->GetRect();
        const int X = Cell.Left + 1;
        if (X > LeftEdge)
            Painter.FillRect(TRect(X, Cell.Top, X + W, Cell.Top + Height), Color);
    }
}
