/*
 * Puts the generated demo model into a plain table view with automatic column widths; the
 * constructor does it all, first the grid and then the settings frame.
 */
#include "MainForm.h"

#include "KestDataGrid.h"
#include "KestGridFiltering.h"
#include "KestGridModelController.h"
#include "KestGridTableView.h"

namespace BulkRowsShowcase {

TMainForm::TMainForm(QWidget *Owner) : TKestGridDemoForm(Owner)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Large Data Demo"));
    CreateGrid();
    CreateSettingsFrame();
}

TMainForm::~TMainForm() = default;

TKestDataGridTestModel *TMainForm::GetModel() const
{
    // The static cast holds because CreateGrid is where the form's model is kept, and it passes a
    // TKestDataGridTestModel.
    return static_cast<TKestDataGridTestModel *>(GetKeptModel());
}

void TMainForm::CreateGrid()
{
    KestGridFilteringInitialization();
    GetGrid()->SetViewType(TKestCustomDataGrid::TableView);
    TKestGridTableView &View = *GetView();
    // One update: the 100,000 rows are sorted and laid out once, when all is set.
    InViewUpdate(View, [&] {
        View.SetModel(KeepModel(std::make_unique<TKestDataGridTestModel>()));
        // Follows SetModel, so that the controller refreshes over the new model.
        View.GetModelController()->Refresh();
        View.TableOptions()->SetColumnAutoWidth(true);
    });
}

} // namespace BulkRowsShowcase
