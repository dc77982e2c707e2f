/*
 * Shows the sample database in a banded table view whose bands are nested and whose columns sit in
 * numbered band rows. The constructor picks the view type, sets the look and the event handlers,
 * keeps the database and hands FormCreate to the base form. FormCreate then builds the bands,
 * attaches the data source and places the columns, all in one view update. The two cell button
 * handlers are static and use no form state: all they know comes from the event arguments.
 */
#include "MainForm.h"

#include "DemoDatabase.h"
#include "KestDataGrid.h"
#include "KestGridFiltering.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableView.h"
#include "KestGridBandedTableViewOptions.h"
#include "KestGridEditorRepository.h"
#include "KestGridEventArgs.h"
#include "KestGridRows.h"
#include "KestGridTableBand.h"
#include "KestMessageHook.h"

namespace BandedShowcase {

TMainForm::TMainForm(QWidget *Owner) : TKestGridDemoForm(Owner, QSize(1043, 667))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Banded Table Demo"));
    KestGridBandedTableViewInitialization();
    KestGridFilteringInitialization();
    // Has to come before GetBandedView, which casts the grid's current view; the reference taken
    // on the next line needs that view to be a banded one.
    GetGrid()->SetViewType(TKestCustomDataGrid::BandedTableView);
    TKestGridBandedTableView &View = *GetBandedView();
    TKestGridTableViewOptions &Options = *View.TableOptions();
    SetDatabaseGridLook(Options, 48);
    Options.SetNewRowOpacity(0.3f);
    Options.SetGroupRowHeight(0);
    View.OnCellButtonClick = &KestDataGrid1ViewCellButtonClick;
    View.OnCellButtonStateChange = &KestDataGrid1ViewCellButtonStateChange;
    // Rows in the order of their ids; the view gets its data source in FormCreate.
    KeepDatabase(std::make_unique<TKestDemoDatabase>(QStringLiteral("id")));
    RunFormCreateWithDatabase([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

// Gives nullptr when the current view is of another type, so callers that dereference the result
// depend on the constructor having set BandedTableView.
TKestGridBandedTableView *TMainForm::GetBandedView() const
{
    return dynamic_cast<TKestGridBandedTableView *>(GetView());
}

void TMainForm::FormCreate()
{
    TKestGridBandedTableView &View = *GetBandedView();
    InViewUpdate(View, [&] {
        TKestGridTableBand &Characteristics = *View.AddBand(QStringLiteral("Characteristics"));
        TKestGridTableBand &Engineering = *View.AddBand(QStringLiteral("Engineering"));
        TKestGridTableBand &Visual = *View.AddBand(QStringLiteral("Visual"));
        TKestGridTableBand &Description = *View.AddBand(QStringLiteral("Description"));
        TKestGridTableBand &Line = *View.AddBand(QStringLiteral("Line"));
        TKestGridTableBand &Details = *View.AddBand(QStringLiteral("Details"));
        // A band's band index names its parent, so Description and Visual go under Engineering,
        // and Line and Details under Characteristics. The parents are looked up by address, so
        // these lines hold even if the order of the AddBand calls changes.
        Description.SetBandIndex(View.IndexOfBand(&Engineering));
        Visual.SetBandIndex(View.IndexOfBand(&Engineering));
        Line.SetBandIndex(View.IndexOfBand(&Characteristics));
        Details.SetBandIndex(View.IndexOfBand(&Characteristics));

        // Attached before the first DataColumn call, since the columns below are looked up by
        // field name.
        View.SetDataSource(&GetDatabase()->GetDataSource());
        // The column bound to the field Name, put into Band.
        const auto BandedColumn = [&](const QString &Name, const TKestGridTableBand &Band) -> TKestGridBandedTableColumn & {
            // The static cast relies on View being a banded view, whose columns are banded table
            // columns.
            auto &Column = static_cast<TKestGridBandedTableColumn &>(DataColumn(View, Name));
            Column.SetBandIndex(View.IndexOfBand(&Band));
            return Column;
        };
        // For pictures and long texts: the cell takes three band rows. No row index is set here,
        // so the column keeps the one it has.
        const auto Spanning = [&](const char *Name, int EditorType, const TKestGridTableBand &Band) {
            TKestGridBandedTableColumn &Column = BandedColumn(QString::fromLatin1(Name), Band);
            Column.SetEditorType(EditorType);
            Column.SetRowSpan(3);
        };
        Spanning("Photo", PictureEditorType, Visual);
        Spanning("History", MemoEditorType, Description);
        Spanning("Info", MemoEditorType, Description);
        // Row indexes place the columns within their bands: in Details, Registration is in row 1
        // and Aircraft starts in row 2 and, spanning two, also takes row 3. In Line, Location is
        // in row 3 and Date in row 4.
        BandedColumn(QStringLiteral("Registration"), Details).SetRowIndex(1);
        TKestGridBandedTableColumn &Aircraft = BandedColumn(QStringLiteral("Aircraft"), Details);
        Aircraft.SetRowIndex(2);
        Aircraft.SetRowSpan(2);
        TKestGridBandedTableColumn &Location = BandedColumn(QStringLiteral("Location"), Line);
        Location.SetRowIndex(3);
        Location.AddButton(ClearButton, LeftPosition, FluentFixedPolicy, {}, QStringLiteral("Text here"), -1);
        TKestGridBandedTableColumn &Date = BandedColumn(QStringLiteral("Date"), Line);
        Date.SetRowIndex(4);
        Date.AddButton(ClearButton, RightPosition, MouseOverPolicy, {}, {}, -1);
        // Engineering was added after Characteristics, so it takes an explicit visual index to
        // come first.
        Engineering.SetVisualIndex(0);
        Engineering.SetWidth(EngineeringWidth);
    });
    CreateSettingsFrame();
}

// The numbers are turned into strings first, because the arg overload that fills several places at
// once takes only strings. Button 0 in column "Date" of row 3 gives "Cell button clicked. Clicked:
// Button - 0, Column Title - Date, RowIndex - 3".
QString TMainForm::CellButtonMessage(int ButtonIndex, const QString &ColumnCaption, int RowIndex)
{
    // One pass over the pattern: a caption holding "%1" stays as it is.
    return QStringLiteral("Cell button clicked. ") +
           QStringLiteral("Clicked: Button - %1, Column Title - %2, RowIndex - %3")
               .arg(QString::number(ButtonIndex), ColumnCaption, QString::number(RowIndex));
}

void TMainForm::KestDataGrid1ViewCellButtonClick(TKestGridViewBase *, TKestGridCellButtonClickEventArgs &Args)
{
    // Arguments without a row give -1 and those without a column an empty caption, so the message
    // is built in either case.
    const int Row = Args.GetRow() ? Args.GetRow()->GetRowIndex() : -1;
    const QString Caption = Args.GetColumn() ? Args.GetColumn()->GetCaption() : QString();
    ShowMessage(TKestMessageKind::mkInformation, CellButtonMessage(Args.GetButtonIndex(), Caption, Row));
}

void TMainForm::KestDataGrid1ViewCellButtonStateChange(TKestGridViewBase *, TKestGridCellButtonEventArgs &Args)
{
    // A missing row becomes -1, which matches neither disabled row. Buttons of other rows keep the
    // state the arguments came with, as nothing is set for them.
    const int Row = Args.GetRow() ? Args.GetRow()->GetRowIndex() : -1;
    if (Row == 1 || Row == 2)
        Args.SetEnadled(false);
}

} // namespace BandedShowcase
