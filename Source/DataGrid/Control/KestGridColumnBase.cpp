#include "KestGridColumnBase.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridHitInfo.h"
#include "KestGridModelDataBinding.h"
#include "KestGridPanels.h"
#include "KestGridViewBase.h"
#include "KestGridViewGraphic.h"

// ---------------------------------------------------------------------------------
// TKestGridColumnBase

TKestGridColumnBase::TKestGridColumnBase(TKestGridViewBase *View, const QString &Caption)
    : FCaption(Caption), FView(View)
{
}

TKestGridColumnBase::~TKestGridColumnBase()
{
    // reset() clears the pointer before the primitive's destructor looks at it.
    FGPrimitive.reset();
}

void TKestGridColumnBase::AfterCreate()
{
    if (FView)
        FView->ColumnCreated(this);
}

void TKestGridColumnBase::BeforeDestroy()
{
    if (FView)
        FView->ColumnDestroying(this);
}

int TKestGridColumnBase::GetIndex() const
{
    KEST_ASSERT(FView != nullptr);
    return FView->GetColumnListIndex(this);
}

void TKestGridColumnBase::SetTextAlignment(TAlignment Alignment)
{
    if (FTextAlignment == Alignment)
        return;
    FTextAlignment = Alignment;
    if (FView)
        FView->TextAlignmentChanged(this);
}

void TKestGridColumnBase::SetTextVerticalAlignment(TVerticalAlignment VerticalAlignment)
{
    if (FTextVerticalAlignment == VerticalAlignment)
        return;
    FTextVerticalAlignment = VerticalAlignment;
    if (FView)
        FView->TextAlignmentChanged(this);
}

void TKestGridColumnBase::SetIcon(const QImage *Icon)
{
    if (!Icon) {
        FIcon.reset();
        return;
    }
    if (Icon == FIcon.get())
        return;
    // QImage shares its data until written; copy() detaches, so later changes to the
    // caller's image never reach the column.
    FIcon = std::make_unique<QImage>(Icon->copy());
}

void TKestGridColumnBase::SetVisible(bool Visible)
{
    KEST_ASSERT(FView != nullptr);
    if (FVisible == Visible)
        return;
    FVisible = Visible;
    FView->SetColumnVisible(this, Visible);
}

void TKestGridColumnBase::SetGPrimitive(std::unique_ptr<TKestGridColumnPrimitive> Primitive)
{
    if (Primitive)
        Primitive->FHeldByColumn = true;
    FGPrimitive = std::move(Primitive);
}

// ---------------------------------------------------------------------------------
// TKestGridColumnPrimitive

namespace {

TKestGraphicControl *ColumnGrid(const TKestGridColumnBase *Column)
{
    KEST_ASSERT(Column != nullptr && Column->GetView() != nullptr);
    return Column->GetView()->GetGrid();
}

TKestGraphicPrimitive *ColumnHeaderPanel(const TKestGridColumnBase *Column)
{
    const TKestGridViewGraphic *Layout = Column->GetView()->GetLayout();
    return Layout ? Layout->Header() : nullptr;
}

} // namespace

TKestGridColumnPrimitive::TKestGridColumnPrimitive(TKestGridColumnBase *Column)
    : TKestStyledGraphicPrimitive(ColumnGrid(Column), ColumnHeaderPanel(Column)), FColumn(Column)
{
    SetID(TKestGridHitInfo::hitColumn);
    SetRect(TRect(0, 0, 65, 0));
}

TKestGridColumnPrimitive::~TKestGridColumnPrimitive()
{
    // Freed by the header panel's tree before its column: the column forgets it. When
    // the column frees it, the column's pointer is already cleared. A primitive the
    // column never held may outlive the column and must not look at it.
    if (FHeldByColumn && FColumn && FColumn->FGPrimitive.get() == this)
        (void)FColumn->FGPrimitive.release();
}

// ---------------------------------------------------------------------------------
// TGridColumnBaseComparer

namespace {

int ModelColumnOf(const TKestGridViewBase *View, const TKestGridColumnBase *Column)
{
    const TKestGridModelDataBinding *Binding = View ? View->GetDataBinding(Column) : nullptr;
    return Binding ? Binding->GetColumn() : -1;
}

} // namespace

int TGridColumnBaseComparer::Compare(const TKestGridColumnBase *Left, const TKestGridColumnBase *Right) const
{
    if (FCompareVisualIndex)
        return Left->GetVisualIndex() - Right->GetVisualIndex();
    const TKestGridViewBase *View = Left->GetView();
    return ModelColumnOf(View, Left) - ModelColumnOf(View, Right);
}
