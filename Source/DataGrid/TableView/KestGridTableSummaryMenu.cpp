/*
 * Builds and runs the context menu that picks the summary type of one footer or group cell. One
 * static table drives it: an action is made per entry and stored by type, then looked up again in
 * table order to set its state and add it to the menu. The screen point is resolved to a cell by a
 * hit test, and an OnContextMenu handler may change the menu or take it over before it is shown. A
 * chosen action reaches the cell's SetSummaryType inside a model update.
 */
#include "KestGridTableSummaryMenu.h"

#include "KestDataGrid.h"
#include "KestGeometry.h"
#include "KestGridEventArgs.h"
#include "KestGridHitInfo.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableSummaryRows.h"
#include "KestGridTableView.h"
#include "KestNestedLoop.h"
#include "KestResources.h"
#include "KestStyledPrimitive.h"

#include <QIcon>
#include <QKeySequence>

#include <memory>

namespace {

struct TSummaryEntry
{
    TKestGridSummaryType Type;
    const char *Text;
    const char *Icon; // nullptr: none
    const char *Shortcut;
};

// Table order is menu order, and None stays last because the separator is added just before it.
// Each Type must be unique: it is the key of the action map, so a duplicate would replace the
// earlier action.
constexpr TSummaryEntry SummaryEntries[] = {
    {SummarySum, "Sum", "summaryMenuSum_png", "Ctrl+U"},
    {SummaryMin, "Min", "summaryMenuMin_png", "Ctrl+I"},
    {SummaryMax, "Max", "summaryMenuMax_png", "Ctrl+A"},
    {SummaryCount, "Count", "summaryMenuCount_png", "Ctrl+C"},
    {SummaryAvg, "Average", "summaryMenuAvg_png", "Ctrl+V"},
    {SummaryNone, "None", nullptr, "Ctrl+N"},
};

} // namespace

void TKestGridTableView::CreateSummaryActions(std::map<int, std::unique_ptr<QAction>> &Actions,
                                              TKestGridTableSummaryCellGraphic *Cell)
{
    for (const TSummaryEntry &Entry : SummaryEntries) {
        auto Action = std::make_unique<QAction>(QString::fromLatin1(Entry.Text));
        if (Entry.Icon) {
            const QImage Icon = LoadDataGridBitmap(QString::fromLatin1(Entry.Icon));
            // An image that does not load leaves the action with its text only.
            if (!Icon.isNull())
                Action->setIcon(QIcon(QPixmap::fromImage(Icon)));
        }
        Action->setShortcut(QKeySequence(QString::fromLatin1(Entry.Shortcut)));
        // Live only inside the open menu.
        Action->setShortcutContext(Qt::WidgetShortcut);
        Action->setData(int(Entry.Type));
        Action->setCheckable(true);
        const TKestGridSummaryType Type = Entry.Type;
        // The menu's loop may rebuild the rows and free the cell: it is held weakly.
        auto CellRef = std::make_shared<TKestGraphicControl::TPrimitiveRef>(*Cell->GraphicControl(), Cell);
        QObject::connect(Action.get(), &QAction::triggered, [this, CellRef, Type] {
            auto *Cell = static_cast<TKestGridTableSummaryCellGraphic *>(CellRef->Get());
            if (!Cell)
                return;
            // Both ways out of the try must reach EndUpdate, or a throwing SetSummaryType would
            // leave the update open. Cell is not touched after that call, as it may already be
            // freed.
            GetModelController()->BeginUpdate();
            try {
                Cell->SetSummaryType(Type);
            } catch (...) {
                GetModelController()->EndUpdate();
                throw;
            }
            GetModelController()->EndUpdate();
        });
        Actions[int(Entry.Type)] = std::move(Action);
    }
}

std::unique_ptr<QMenu> BuildSummaryMenu(TKestGridTableView &View, TKestGridTableSummaryCellGraphic &Cell,
                                        TKestGridSummaryActions &Actions, QWidget *Parent)
{
    // Must come first: Actions.at below throws for a type that has no action yet.
    View.CreateSummaryActions(Actions, &Cell);
    const TKestGridSummaryType Current = Cell.GetSummaryType();
    const TKestGridModelDataBinding *Binding = View.GetDataBinding(Cell.GetColumn());
    // A column without a binding gets the default set here; None stays enabled whatever the set
    // holds.
    const TKestGridSummaryTypes Supported = Binding ? Binding->GetSupportedSummaryTypes() : TKestGridSummaryTypes();
    auto Menu = std::make_unique<QMenu>(Parent);
    ApplyMenuItemStyle(*Menu, Parent);
    for (const TSummaryEntry &Entry : SummaryEntries) {
        QAction *Action = Actions.at(int(Entry.Type)).get();
        Action->setChecked(Entry.Type == Current);
        Action->setEnabled(Entry.Type == SummaryNone || Supported.Contains(Entry.Type));
        if (Entry.Type == SummaryNone)
            Menu->addSeparator();
        Menu->addAction(Action);
    }
    return Menu;
}

void TKestGridTableView::ShowSummaryContextMenu(const TPoint &ScreenPos)
{
    TKestCustomDataGrid *Grid = GetGrid();
    if (!Grid)
        return;
    const QPointF Local = Grid->mapFromGlobal(QPointF(ScreenPos.X, ScreenPos.Y));
    TKestGraphicPrimitive *Hit =
        Grid->PrimitiveAtPoint(ScalePoint(TPointF(float(Local.x()), float(Local.y())), Grid->GetControlScale()));
    // The cast also yields null for a null Hit, so a miss and a hit on some other primitive both
    // end without a menu.
    auto *Cell = dynamic_cast<TKestGridTableSummaryCellGraphic *>(Hit);
    if (!Cell)
        return;
    // Owns the actions while the menu only refers to them. Being declared before Menu, it is
    // destroyed after it on the early return below.
    TKestGridSummaryActions Actions;
    std::unique_ptr<QMenu> Menu = BuildSummaryMenu(*this, *Cell, Actions, Grid);
    if (OnContextMenu) {
        const auto Info = Cell->IsFooter() ? TKestGridHitInfo::hitFooterSummaryCell : TKestGridHitInfo::hitGroupSummaryCell;
        TKestGridContextMenuEventArgs Args(this, Menu.get(),
                                           std::make_unique<TKestGridHitInfo>(Info, this, Cell->GetGroupRow(),
                                                                              GetColumnListIndex(Cell->GetColumn())));
        OnContextMenu(this, Args);
        // A handled event drops the menu unshown.
        if (Args.IsHandled())
            return;
    }
    ExecMenu(std::move(Menu), QPoint(ScreenPos.X, ScreenPos.Y));
}
