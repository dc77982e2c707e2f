/*
 * Registers the two factories through which the grid makes its filter windows: a dialog for a view
 * and a popup for a column header's button. Both hand the new object to the caller as its owner.
 */
#include "KestGridFiltering.h"

#include "KestDataGrid.h"
#include "KestGridFilterColumnPopup.h"
#include "KestGridFilterDialog.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableView.h"
#include "KestGridViewBase.h"

void KestGridFilteringInitialization()
{
    // The initialiser of a local static runs on the first call alone, which keeps later calls from
    // registering again.
    static const bool Installed = [] {
        KestGridTableViewInitialization();
        TKestGridViewBase::SetFilterDialogFactory(
            [](TKestGridViewBase &View, TKestGridFilterGroupCondition *Condition,
               TKestCustomDataGrid &Grid) -> std::unique_ptr<TKestGridFilterDialogAbstract> {
                return std::make_unique<TKestGridFilterDialog>(&View, Condition, &Grid);
            });
        TKestGridTableColumnFilterButton::SetPopupFactory(
            [](TKestCustomDataGrid &Grid, TKestGridColumnBase &Column) -> std::unique_ptr<TKestGridColumnFilterPopupAbstract> {
                // A column of another class gets a null popup.
                auto *TableColumn = dynamic_cast<TKestGridTableColumn *>(&Column);
                if (!TableColumn)
                    return nullptr;
                return std::make_unique<TKestGridFilterColumnPopup>(&Grid, TableColumn);
            });
        return true;
    }();
    (void)Installed;
}
