/*
 * Shows the sample database in a table view with columns fixed at both edges, pinned rows, cell
 * buttons and grouping. The constructor sets up the view and its data source, then hands
 * FormCreate to the base form. FormCreate sets up columns and rows in one update, fits the column
 * widths, expands the groups and ends with the settings frame and the starting style. Clicks on
 * cell buttons come back through a static handler that only formats and shows a message.
 */
#include "MainForm.h"

#include "DemoDatabase.h"
#include "KestDataGrid.h"
#include "KestGridFiltering.h"
#include "KestGridEditorRepository.h"
#include "KestGridEventArgs.h"
#include "KestGridRows.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridTableViewOptions.h"
#include "KestMessageHook.h"

namespace FrozenColsShowcase {

TMainForm::TMainForm(QWidget *Owner) : TKestGridDemoForm(Owner, QSize(1327, 745))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Fixed Columns Demo"));
    KestGridTableViewInitialization();
    KestGridFilteringInitialization();
    GetGrid()->SetViewType(TKestCustomDataGrid::TableView);
    TKestGridTableView &View = *GetView();
    TKestGridTableViewOptions &Options = *View.TableOptions();
    SetDatabaseGridLook(Options, 51);
    Options.SetFrozenPlaceQuickSelection(true);
    Options.SetRowFrozenButtonVisible(true);
    View.OnCellButtonClick = &KestDataGrid1ViewCellButtonClick;
    // The form takes over the database and KeepDatabase returns a reference to it, so the view can
    // hold the address of its data source after this statement.
    View.SetDataSource(&KeepDatabase(std::make_unique<TKestDemoDatabase>()).GetDataSource());
    RunFormCreateWithDatabase([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    TKestGridTableView &View = *GetView();
    InViewUpdate(View, [&] {
        TKestGridTableColumn &Airline = DataColumn(View, QStringLiteral("Airline"));
        Airline.SetEditorType(StringEditorType);
        Airline.AddButton(TextButton, RightPosition, FixedPolicy, {}, {}, -1);
        Airline.AddButton(ChoiceButton, RightPosition, MouseOverPolicy, {}, {}, -1);
        DataColumn(View, QStringLiteral("Registration")).SetEditorType(StringEditorType);
        DataColumn(View, QStringLiteral("Aircraft")).SetEditorType(StringEditorType);
        TKestGridTableColumn &Location = DataColumn(View, QStringLiteral("Location"));
        Location.SetEditorType(StringEditorType);
        // Group index 0 makes Location the first, and here the only, grouping level.
        Location.SetGroupIndex(0);
        TKestGridTableColumn &Photo = DataColumn(View, QStringLiteral("Photo"));
        Photo.SetEditorType(ComboBoxPictureEditorType);
        Photo.SetFixedKind(FixedLeft);
        Photo.AddButton(ChoiceButton, LeftPosition, FixedPolicy, {}, {}, -1);
        TKestGridTableColumn &History = DataColumn(View, QStringLiteral("History"));
        History.SetEditorType(ComboBoxMemoEditorType);
        History.SetFixedKind(FixedRight);
        History.AddButton(ChoiceButton, LeftPosition, FixedPolicy, {}, {}, -1);
        TKestGridTableColumn &Info = DataColumn(View, QStringLiteral("Info"));
        Info.SetEditorType(ComboBoxMemoEditorType);
        Info.SetFixedKind(FixedRight);
        Info.AddButton(ClearButton, RightPosition, MouseOverPolicy, {}, {}, -1);
        // GetRow may give an empty pointer, as when the grid has fewer than PinnedRowCount rows;
        // those indexes are passed over.
        for (int Row = 0; Row < PinnedRowCount; ++Row)
            if (const PKestGridRow GridRow = View.GetRow(Row))
                GridRow->SetFrozen(true);
    });
    // The columns are fitted to the view once and then keep their widths.
    View.TableOptions()->SetColumnAutoWidth(true);
    // The on and off pair stands outside the update above: within one update the layout would run
    // only once, at the end, and would see just the last value.
    View.TableOptions()->SetColumnAutoWidth(false);
    View.ExpandAll(this);
    CreateSettingsFrame();
    // Styles are counted from 0, so StartStyle, which is 1, picks the second.
    SelectStyle(StartStyle);
}

// Each arg call fills the lowest numbered place still open, and chaining is sound here because a
// number never brings in a new "%" place. Row 2, column 5 and button 0 give "Row is :2, Column is:
// 5, Button is: 0".
QString TMainForm::CellButtonMessage(int RowIndex, int ColumnIndex, int ButtonIndex)
{
    return QStringLiteral("Row is :%1, Column is: %2, Button is: %3").arg(RowIndex).arg(ColumnIndex).arg(ButtonIndex);
}

void TMainForm::KestDataGrid1ViewCellButtonClick(TKestGridViewBase *, TKestGridCellButtonClickEventArgs &Args)
{
    // -1 stands for a missing row or column, so the message can still be built.
    const int Row = Args.GetRow() ? Args.GetRow()->GetRowIndex() : -1;
    const int Column = Args.GetColumn() ? Args.GetColumn()->GetIndex() : -1;
    ShowMessage(TKestMessageKind::mkInformation, CellButtonMessage(Row, Column, Args.GetButtonIndex()));
}

} // namespace FrozenColsShowcase
