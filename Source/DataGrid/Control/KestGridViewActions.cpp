// The view's commands: the action table and its handlers, the context menu, zoom, the
// filter panel, the field chooser and row removal.

#include "KestGridViewBase.h"

#include <QMenu>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGeometry.h"
#include "KestGridAction.h"
#include "KestGridColumnBase.h"
#include "KestGridFieldChooser.h"
#include "KestGridFilter.h"
#include "KestGridFilterPanel.h"
#include "KestGridModelController.h"
#include "KestGridPrimitiveAccess.h"
#include "KestGridThemeManager.h"
#include "KestGridViewGraphic.h"
#include "KestGridViewOptions.h"
#include "KestMessageHook.h"
#include "KestRounding.h"
#include "KestStyledPrimitive.h"

namespace {

// Step and limits are multiples of 0.25, which a float holds exactly, so stepping from 1.0 lands
// on the limits themselves: 16 steps up reach 5.0 and 3 steps down reach 0.25. The menu relies on
// this when it compares the factor with the limits to disable a zoom command.
constexpr float ZoomStep = 0.25f;
constexpr float ZoomMin = 0.25f;
constexpr float ZoomMax = 5.0f;
const TSize ActionIconSize(64, 64);


// The column a command acts on: the header column under the open menu, otherwise the
// focused column.
TKestGridColumnBase *ContextColumn(const TKestGridViewBase &View)
{
    // With a menu open there is no fallback to the focused column: a menu opened over a cell gives
    // null, because cells are not accepted here. The callers dereference the column only after
    // IsColumnVisible has accepted it.
    if (TKestGraphicPrimitive *Context = View.GetMenuContext())
        return View.ColumnFromPrimitive(Context, false);
    return View.GetColumn(View.GetFocusedColumnIndex());
}

void SortContextColumn(TKestGridViewBase &View, TKestGridSortOrder Order)
{
    TKestGridColumnBase *Column = ContextColumn(View);
    if (View.IsColumnVisible(Column))
        Column->SetSortOrder(Order);
}

void GroupByContextColumn(TKestGridViewBase &View)
{
    TKestGridColumnBase *Column = ContextColumn(View);
    // The current count is the next free index, so the column is grouped after the existing ones:
    // with two group columns it gets index 2.
    if (View.IsColumnVisible(Column))
        Column->SetGroupIndex(View.GetGroupColumnCount());
}

void HideContextColumn(TKestGridViewBase &View)
{
    TKestGridColumnBase *Column = ContextColumn(View);
    if (View.IsColumnVisible(Column))
        Column->SetVisible(false);
}

void AlignContextColumn(TKestGridViewBase &View, TAlignment Alignment)
{
    // Unlike the other column commands this one accepts a cell as well as a header, and it has no
    // focused-column fallback: without an open menu the context is null and nothing happens.
    TKestGridColumnBase *Column = View.ColumnFromPrimitive(View.GetMenuContext(), true);
    if (!Column)
        return;
    Column->SetTextAlignment(Alignment);
    View.UpdateRows(false);
}

// The row of the cell under the open menu; without a menu the focused row, when the user
// sees it selected (or the view selects nothing): a focus moved with Ctrl, or a row
// unselected by its box, removes no record.
void RemoveContextRow(TKestGridViewBase &View)
{
    TKestGraphicPrimitive *Context = View.GetMenuContext();
    if (!Context) {
        const int Focused = View.GetFocusedRowIndex();
        if (View.GetOptions()->GetSelectionPolicy() == IgnoreSelection
            || View.GetModelController()->IsRowSelected(Focused))
            View.RemoveRow(Focused);
        return;
    }
    // A primitive that is not part of a row, such as a header, fails the cast, and the command
    // then does nothing.
    const auto *Cell = dynamic_cast<const TKestGridRowAccess *>(Context);
    if (const PKestGridRow Row = Cell ? Cell->GetGridRow() : nullptr)
        View.RemoveRow(Row->GetRowIndex());
}

using THandler = void (*)(TKestGridViewBase &View, QObject *Sender);

// One row of the static action table. The handler is a plain function pointer that receives the
// view as an argument, so the same table serves every view; CreateActions binds it to a particular
// one. An entry without an icon is passed over by UpdateActionIcons.
struct TActionEntry
{
    TKestGridActionType ID;
    const char *Text;
    std::vector<QKeySequence> ShortCuts; // the first is the primary one
    std::optional<TKestThemeManager::IconKind> Icon;
    THandler Handler;
};

QKeySequence Keys(QKeyCombination Combination)
{
    return QKeySequence(Combination);
}

// The key sequences an action is bound to: its shortcuts and, for a keypad one, the same
// key without the keypad modifier, as X11 hands keypad keys to the shortcut map without
// it (Ctrl+Num + arrives as Ctrl++). Each sequence once, so none is ambiguous.
QList<QKeySequence> BoundShortcuts(const std::vector<QKeySequence> &ShortCuts)
{
    // Zoom In starts with Ctrl+Num + and Ctrl+=, and gains Ctrl++, which makes three. Zoom Out
    // starts with Ctrl+Num - and Ctrl+-; the plain form of the first equals the second, so it
    // stays at two.
    QList<QKeySequence> Bound(ShortCuts.begin(), ShortCuts.end());
    for (const QKeySequence &ShortCut : ShortCuts) {
        // Only single-chord sequences are converted, since the plain form is built from the first
        // chord alone and would lose the rest.
        if (ShortCut.count() != 1 || !(ShortCut[0].keyboardModifiers() & Qt::KeypadModifier))
            continue;
        const QKeySequence Plain(QKeyCombination(ShortCut[0].keyboardModifiers() & ~Qt::KeypadModifier, ShortCut[0].key()));
        if (!Bound.contains(Plain))
            Bound.append(Plain);
    }
    return Bound;
}

// The view's actions in creation order. Ctrl+'=' and Ctrl+= (and Ctrl+'-' and Ctrl+-)
// are one key sequence in Qt: each is bound once, so no shortcut is ambiguous.
const std::vector<TActionEntry> &ActionTable()
{
    using TM = TKestThemeManager;
    // Built on the first call and kept for the life of the program. CreateActions follows this
    // order, and UpdateActionIcons matches entries to a view's actions by ID, so each ID must
    // appear once.
    static const std::vector<TActionEntry> Table = {
        {FilterAction, "Filter", {Keys(Qt::CTRL | Qt::Key_F)}, TM::FilterToolButtonIcon,
         [](TKestGridViewBase &V, QObject *S) { V.ExecuteFilterDialog(S); }},
        {SortAscendingAction, "Sort Ascending", {Keys(Qt::CTRL | Qt::Key_A)}, TM::SortIndicatorMenuASCIcon,
         [](TKestGridViewBase &V, QObject *) { SortContextColumn(V, SortAscending); }},
        {SortDescendingAction, "Sort Descending", {Keys(Qt::CTRL | Qt::Key_D)}, TM::SortIndicatorMenuDESCIcon,
         [](TKestGridViewBase &V, QObject *) { SortContextColumn(V, SortDescending); }},
        {SortNoneAction, "Clear Sorting", {Keys(Qt::CTRL | Qt::Key_C)}, std::nullopt,
         [](TKestGridViewBase &V, QObject *) { SortContextColumn(V, SortNone); }},
        {ZoomInAction, "Zoom In",
         {Keys(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus), Keys(Qt::CTRL | Qt::Key_Equal)}, TM::ZoomInIcon,
         [](TKestGridViewBase &V, QObject *S) { V.ZoomIn(S); }},
        {ZoomOutAction, "Zoom Out",
         {Keys(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus), Keys(Qt::CTRL | Qt::Key_Minus)}, TM::ZoomOutIcon,
         [](TKestGridViewBase &V, QObject *S) { V.ZoomOut(S); }},
        {ExpandAllAction, "Expand All", {}, std::nullopt, [](TKestGridViewBase &V, QObject *S) { V.ExpandAll(S); }},
        {CollapseAllAction, "Collapse All", {}, std::nullopt,
         [](TKestGridViewBase &V, QObject *S) { V.CollapseAll(S); }},
        {GroupByColumnAction, "Group By This Field", {Keys(Qt::CTRL | Qt::Key_O)}, TM::GroupByColumnIcon,
         [](TKestGridViewBase &V, QObject *) { GroupByContextColumn(V); }},
        {GroupByBoxAction, "Group By Box", {}, TM::GroupByBoxIcon,
         [](TKestGridViewBase &V, QObject *) { V.GetOptions()->SetGroupsHeader(!V.GetOptions()->GetGroupsHeader()); }},
        {HideColumnAction, "Remove This Column", {}, std::nullopt,
         [](TKestGridViewBase &V, QObject *) { HideContextColumn(V); }},
        {FieldChooserAction, "Field Chooser", {}, TM::FieldChooserIcon,
         [](TKestGridViewBase &V, QObject *) { V.ShowFieldChooser(); }},
        {FooterAction, "Footer", {}, std::nullopt, [](TKestGridViewBase &V, QObject *) { V.GetOptions()->ToggleFooter(); }},
        {GroupFootersAction, "Group Footers", {}, std::nullopt,
         [](TKestGridViewBase &V, QObject *) { V.GetOptions()->ToggleGroupFooters(); }},
        {AlignLeftAction, "Left", {}, TM::AlignLeftIcon,
         [](TKestGridViewBase &V, QObject *) { AlignContextColumn(V, taLeftJustify); }},
        {AlignRightAction, "Right", {}, TM::AlignRightIcon,
         [](TKestGridViewBase &V, QObject *) { AlignContextColumn(V, taRightJustify); }},
        {AlignCenterAction, "Center", {}, TM::AlignCenterIcon,
         [](TKestGridViewBase &V, QObject *) { AlignContextColumn(V, taCenter); }},
        {DeleteRowAction, "Remove", {Keys(Qt::Key_Delete)}, TM::ClearButtonIcon,
         [](TKestGridViewBase &V, QObject *) { RemoveContextRow(V); }},
    };
    return Table;
}

} // namespace

// ---------------------------------------------------------------------------------
// Actions

void TKestGridViewBase::CreateActions()
{
    for (const TActionEntry &Entry : ActionTable()) {
        const THandler Handler = Entry.Handler;
        std::unique_ptr<TKestAction> Action = TKestAction::CreateAction(
            Entry.ID, QString::fromLatin1(Entry.Text), QKeySequence(),
            [this, Handler](QObject *Sender) { Handler(*this, Sender); });
        Action->setShortcuts(BoundShortcuts(Entry.ShortCuts));
        // The shortcuts fire only while the grid or one of its children has the focus, so two
        // grids in one window do not compete for the same keys.
        Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // QWidget::addAction does not take ownership; FActionList keeps the action alive, so the
        // pointer must be handed over before the move below empties it.
        FGrid->addAction(Action.get());
        FActionList.push_back(std::move(Action));
    }
    // Both calls look actions up in FActionList, so they have to wait until the list is filled.
    UpdateActionIcons();
    UpdateModelActionStates();
}

// Returns the first action with the ID, or null when the list has none. Callers test the result,
// which lets them work with a list that is empty or holds only some of the actions.
TKestAction *TKestGridViewBase::FindActionByID(const TKestGridActionList &ActionList, int ID)
{
    for (const std::unique_ptr<TKestAction> &Action : ActionList)
        if (Action && Action->ID() == ID)
            return Action.get();
    return nullptr;
}

void TKestGridViewBase::UpdateActionIcons()
{
    TKestCustomDataGrid *Grid = FGrid;
    for (const TActionEntry &Entry : ActionTable()) {
        if (!Entry.Icon)
            continue;
        // The source captures the grid rather than its theme manager, so the manager is looked up
        // whenever the icon is made and a theme set later is respected. The kind is copied into
        // the lambda.
        if (TKestAction *Action = FindActionByID(FActionList, Entry.ID))
            Action->SetIconSource(
                [Grid, Kind = *Entry.Icon] { return Grid->GetThemeManager()->GetIcon(Kind, ActionIconSize); });
    }
    if (TKestAction *ClearSorting = FindActionByID(FActionList, SortNoneAction))
        ClearSorting->SetIcon(QImage());
}

// Resolves a primitive to its column by two routes: a header primitive names its column directly,
// while a cell, accepted only with AllowCell, gives a column index that is looked up in the view.
// Anything else, null included, yields null.
TKestGridColumnBase *TKestGridViewBase::ColumnFromPrimitive(TKestGraphicPrimitive *Primitive, bool AllowCell) const
{
    if (!Primitive)
        return nullptr;
    if (const auto *Header = dynamic_cast<const TKestGridColumnPrimitive *>(Primitive))
        return Header->GetColumn();
    if (!AllowCell || Primitive->GetID() != TKestGridHitInfo::hitCell)
        return nullptr;
    const auto *Cell = dynamic_cast<const TKestGridRowAccess *>(Primitive);
    return Cell ? GetColumn(Cell->GetCellColumnIndex()) : nullptr;
}

// ---------------------------------------------------------------------------------
// Context menu

std::unique_ptr<QMenu> BuildGridContextMenu(const TKestGridActionList &Actions, QWidget *Parent)
{
    // The order of groups and IDs is the order in the menu. An ID without an action in the list is
    // skipped, and a group that added nothing gets no separator, so a reduced action list does not
    // leave rows of separators behind.
    static const std::vector<std::vector<TKestGridActionType>> Groups = {
        {FilterAction},
        {SortAscendingAction, SortDescendingAction, SortNoneAction},
        {ExpandAllAction, CollapseAllAction, ZoomInAction, ZoomOutAction},
        {GroupByColumnAction, GroupByBoxAction},
        {HideColumnAction, FieldChooserAction},
        {FooterAction, GroupFootersAction, DeleteRowAction},
    };
    auto Menu = std::make_unique<QMenu>(Parent);
    ApplyMenuItemStyle(*Menu, Parent);
    for (size_t G = 0; G < Groups.size(); ++G) {
        bool Added = false;
        for (const TKestGridActionType ID : Groups[G]) {
            if (TKestAction *Action = TKestGridViewBase::FindActionByID(Actions, ID)) {
                Action->GetIcon(); // made now, so the menu shows it
                // QMenu::addAction does not take ownership of an existing action, so destroying
                // the menu leaves the view's actions intact for the next one.
                Menu->addAction(Action);
                Added = true;
            }
        }
        if (Added && G + 1 < Groups.size())
            Menu->addSeparator();
    }
    return Menu;
}

// Brings the actions in line with the view's options and the column under the menu. Column is null
// when the menu was not opened on a column header; sorting, hiding and grouping by column are then
// disabled.
void UpdateGridContextMenuStates(TKestGridViewBase &View, const TKestGridColumnBase *Column)
{
    const TKestGridActionList &Actions = View.GetActionList();
    const TKestGridViewOptions &Options = *View.GetOptions();
    const auto Set = [&Actions](int ID, bool Enabled) {
        if (TKestAction *Action = TKestGridViewBase::FindActionByID(Actions, ID))
            Action->setEnabled(Enabled);
    };
    const bool Zoom = Options.GetZoomEnabled();
    const float Factor = Options.GetZoomFactor();
    // With zoom switched off the two items disappear altogether; with zoom on they stay visible
    // and are only greyed at their limit, Zoom In at 5.0 and Zoom Out at 0.25.
    for (const int ID : {int(ZoomInAction), int(ZoomOutAction)})
        if (TKestAction *Action = TKestGridViewBase::FindActionByID(Actions, ID))
            Action->setVisible(Zoom);
    Set(ZoomInAction, Zoom && Factor < ZoomMax);
    Set(ZoomOutAction, Zoom && Factor > ZoomMin);
    const bool Grouping = View.GetModelController() && View.GetModelController()->IsGrouping();
    Set(ExpandAllAction, Grouping);
    Set(CollapseAllAction, Grouping);
    const bool Sortable = Column && Options.IsSortEnabled() && Column->IsSortEnabled();
    Set(SortNoneAction, Sortable);
    Set(SortAscendingAction, Sortable);
    Set(SortDescendingAction, Sortable);
    Set(HideColumnAction, Column && View.CanHideColumn(Column));
    Set(GroupByColumnAction, Column && View.CanGroupColumn(Column));
    View.UpdateModelActionStates();
}

void TKestGridViewBase::ShowContextMenu(const TPoint &ScreenPosition)
{
    const QPoint Screen(ScreenPosition.X, ScreenPosition.Y);
    // The hit test takes device pixels, while Qt maps in logical ones: at a control scale of 1.5
    // the local point (100, 40) is looked up at (150, 60).
    const QPointF Local = FGrid->mapFromGlobal(QPointF(Screen));
    TKestGraphicPrimitive *Context =
        FGrid->PrimitiveAtPoint(ScalePoint(TPointF(float(Local.x()), float(Local.y())), FGrid->GetControlScale()));
    KEST_ASSERT(Context != nullptr);
    // The menu runs a nested event loop that may free primitives, or the whole grid: the
    // context is held weakly and read again when the menu closes, just before a chosen
    // action runs, and nothing of the view is touched after a loop that ended it.
    TKestGraphicControl::TPrimitiveRef ContextRef(*FGrid, Context);
    const TKestLifetime::TWatch Alive = FLifetime.Watch();
    // The action handlers read this field to find their column or row, and the state update below
    // already depends on it. The menu is built only after the states are set.
    FMenuContext = Context;
    UpdateGridContextMenuStates(*this, ColumnFromPrimitive(FMenuContext, false));
    std::unique_ptr<QMenu> Menu = BuildGridContextMenu(FActionList, FGrid);
    QObject::connect(Menu.get(), &QMenu::aboutToHide, Menu.get(), [this, &ContextRef, Alive] {
        if (Alive)
            FMenuContext = ContextRef.Get();
    });
    ExecMenu(std::move(Menu), Screen);
    // From here on the handlers are reached by shortcut and fall back to the focused column or
    // row, which they do only while this is null.
    if (Alive)
        FMenuContext = nullptr;
}

// ---------------------------------------------------------------------------------
// Zoom

void TKestGridViewBase::ZoomIn(QObject *)
{
    // The option is tested here as well as in the menu, since a call can arrive without the menu
    // having refreshed the action. The result is clamped: a factor of 4.9 becomes 5.0, not 5.15.
    if (FOptions->GetZoomEnabled())
        FOptions->SetZoomFactor(std::min(FOptions->GetZoomFactor() + ZoomStep, ZoomMax));
}

void TKestGridViewBase::ZoomOut(QObject *)
{
    if (FOptions->GetZoomEnabled())
        FOptions->SetZoomFactor(std::max(FOptions->GetZoomFactor() - ZoomStep, ZoomMin));
}

// ---------------------------------------------------------------------------------
// Filter

namespace {
TKestGridFilterDialogFactory &FilterDialogFactory()
{
    // One factory for the whole program, shared by all views. Being local to the function it is
    // constructed on first use, so it can be registered from another file's static initialiser.
    static TKestGridFilterDialogFactory Factory;
    return Factory;
}
} // namespace

// Returns the previous factory so that a caller can put it back later. A dialog that a view has
// already created is not affected; the new factory is used when a view next needs one.
TKestGridFilterDialogFactory TKestGridViewBase::SetFilterDialogFactory(TKestGridFilterDialogFactory Factory)
{
    return std::exchange(FilterDialogFactory(), std::move(Factory));
}

// Runs the filter dialog and applies its result. The dialog is created on demand and reused while
// it exists; without a filter, or without both dialog and factory, the call does nothing.
void TKestGridViewBase::ExecuteFilterDialog(QObject *)
{
    TKestGridFilter *Filter = GetFilter();
    if (!Filter)
        return;
    if (!FFilterDlg && FilterDialogFactory())
        FFilterDlg = FilterDialogFactory()(*this, Filter->GetCondition(), *FGrid);
    if (!FFilterDlg)
        return;
    if (TKestGridViewGraphic *Layout = GetLayout()) {
        // Centred over the view, in logical screen pixels.
        const float Scale = FGrid->GetControlScale();
        // Layout sizes are in device pixels and are divided by the scale. An origin at x 200, a
        // width of 1200 at scale 1.5 and a dialog 500 wide give 200 + (800 - 500) / 2 = 350.
        const TPoint Origin = Layout->MapToGlobal(TPoint(0, 0));
        const TSize Dialog = FFilterDlg->SizeHint();
        FFilterDlg->MoveTo(TPoint(Origin.X + Trunc((Layout->GetWidth() / Scale - Dialog.Width()) / 2.0),
                                  Origin.Y + Trunc((Layout->GetHeight() / Scale - Dialog.Height()) / 2.0)));
    }
    // The dialog is modal: while it runs the program may close the grid (and this view
    // with it), remove a column (which frees the dialog) or replace the filter.
    const TKestLifetime::TWatch Alive = FLifetime.Watch();
    const TKestGridFilterDialogAbstract *Running = FFilterDlg.get();
    const bool Confirmed = FFilterDlg->Execute();
    // Alive is tested first because FFilterDlg is a member of the view and may be gone with it.
    // Running serves only as an address to compare and is never dereferenced, as that dialog may
    // have been freed.
    if (!Alive || FFilterDlg.get() != Running)
        return;
    Filter = GetFilter();
    if (!Filter)
        return;
    if (Confirmed) {
        InViewUpdate(*this, [&] {
            TKestGridFilterGroupCondition *Edited = FFilterDlg->GetCondition();
            // The condition is reached through the dialog, which HideFilterPanel frees, so it has
            // to be cloned first. With no edited condition the filter is given null.
            std::unique_ptr<TKestGridFilterGroupCondition> Copy = Edited ? Edited->CloneGroup() : nullptr;
            HideFilterPanel(); // frees the dialog
            Filter->SetCondition(std::move(Copy), true);
            // Comes last because HideFilterPanel has switched the filter off, and this call makes
            // it active again with the new condition.
            ShowFilterPanel();
        });
    } else if (!Filter->IsActive()) {
        // After a cancel the dialog is kept only while a filter is active; otherwise the next call
        // builds a fresh one from the filter's condition.
        FreeFilterDialog();
    }
}

void TKestGridViewBase::ShowFilterPanel()
{
    InViewUpdate(*this, [this] {
        if (TKestGridViewGraphic *Layout = GetLayout(); Layout && Layout->FilterPanel())
            Layout->FilterPanel()->SetVisibility(true);
        // The filter is activated even when there is no layout or panel to show, so the filter's
        // state does not depend on the panel.
        if (TKestGridFilter *Filter = GetFilter())
            Filter->SetActive(true);
        RequestUpdateLayout(0);
    });
}

// Does more than hide the panel: it frees the dialog, clears the column filters and deactivates
// the filter. Pointers into the dialog are invalid afterwards.
void TKestGridViewBase::HideFilterPanel()
{
    InViewUpdate(*this, [this] {
        FreeFilterDialog();
        ClearColumnFilters();
        if (TKestGridViewGraphic *Layout = GetLayout(); Layout && Layout->FilterPanel()) {
            Layout->FilterPanel()->SetVisibility(false);
            Layout->FilterPanel()->SetHistoryWindowVisible(false);
        }
        if (TKestGridFilter *Filter = GetFilter())
            Filter->SetActive(false);
        RequestUpdateLayout(0);
    });
}

void TKestGridViewBase::FreeFilterDialog()
{
    FFilterDlg.reset();
}

// ---------------------------------------------------------------------------------
// Field chooser

bool TKestGridViewBase::IsFieldChooserVisible() const
{
    const TKestGridViewGraphic *Layout = GetLayout();
    const TKestGridFieldChooserPrimitive *FieldChooser = Layout ? Layout->GetFieldChooser() : nullptr;
    return FieldChooser && FieldChooser->IsFieldChooserVisible();
}

void TKestGridViewBase::ShowFieldChooser()
{
    TKestGridViewGraphic *Layout = GetLayout();
    if (TKestGridFieldChooserPrimitive *FieldChooser = Layout ? Layout->GetFieldChooser() : nullptr) {
        FieldChooser->SetFieldChooserVisible(true);
        // Layout needs no test of its own here, since a field chooser is found only through a
        // layout that is not null.
        Layout->UpdateLayout();
    }
}

void TKestGridViewBase::HideFieldChooser()
{
    TKestGridViewGraphic *Layout = GetLayout();
    if (TKestGridFieldChooserPrimitive *FieldChooser = Layout ? Layout->GetFieldChooser() : nullptr)
        FieldChooser->SetFieldChooserVisible(false);
}

// ---------------------------------------------------------------------------------
// Row removal

bool TKestGridViewBase::RemoveRow(int Row)
{
    return RemoveRows(Row, 1);
}

bool TKestGridViewBase::CanRemoveRows() const
{
    // The model has the last word and is asked about the controller's parent index; without a
    // model nothing can be removed.
    TKestModelAbstract *Model = GetModel();
    return Model && Model->CanRemoveRows(FModelController->GetParentIndex());
}

void TKestGridViewBase::UpdateModelActionStates()
{
    if (TKestAction *Remove = FindActionByID(FActionList, DeleteRowAction))
        Remove->setEnabled(CanRemoveRows());
}

// Removes the data rows among Count view rows starting at Row, then submits the change. Returns
// true only if the removals and the submit succeed. While the new row is being edited, or for a
// count below 1 or a row that does not exist, it returns false without a message; later failures
// are shown to the user.
bool TKestGridViewBase::RemoveRows(int Row, int Count)
{
    if (IsNewRowEditing() || Count < 1 || !GetRow(Row) || !CanRemoveRows())
        return false;
    // Data rows only: a group row stands for no single record. Removing from the
    // highest model row down keeps the numbers of the rows still to remove valid
    // when the model closes the gap at once.
    std::vector<int> ModelRows;
    // The range is cut at the last row: with 10 rows, Row 8 and Count 5 cover rows 8 and 9.
    const int End = std::min(Row + Count, GetRowCount());
    for (int Index = Row; Index < End; ++Index) {
        const PKestGridRow GridRow = GetRow(Index);
        if (GridRow && GridRow->GetType() == DataRow && GridRow->GetModelRowIndex() >= 0)
            ModelRows.push_back(GridRow->GetModelRowIndex());
    }
    std::sort(ModelRows.begin(), ModelRows.end(), std::greater<int>());
    // std::unique drops only neighbouring duplicates, so it relies on the sort above: 7, 3, 7
    // becomes 7, 7, 3 and then 7, 3. Without this a model row shown twice would be removed twice,
    // the second time hitting its successor.
    ModelRows.erase(std::unique(ModelRows.begin(), ModelRows.end()), ModelRows.end());

    bool Removed = true;
    InViewUpdate(*this, [this, &ModelRows, &Removed] {
        for (const int ModelRow : ModelRows)
            if (!FModelController->RemoveModelRow(ModelRow)) {
                // The first refusal ends the loop, and the submit below is then skipped.
                Removed = false;
                break;
            }
    });
    if (!Removed) {
        ShowError(QStringLiteral("Data Error."), QStringLiteral("Can't remove the row."));
        return false;
    }
    if (FModelController->SubmitData())
        return true;
    const QString Error = GetModel() ? GetModel()->GetLastError() : QString();
    ShowError(QStringLiteral("Data Error."),
              FormatMessage(QStringLiteral("Can't submit data to the data model. Error: %s"), {Error}));
    return false;
}
