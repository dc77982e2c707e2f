/*
 * Shows a demo model in a table view with summaries per group and in the footer. CreateGrid
 * attaches the text handlers and the model, then applies a table of summary kinds to the columns
 * by position and groups by the time column. The static handlers are called with each summary
 * text's arguments and change only its alignment and colour.
 */
#include "MainForm.h"

#include "KestDataGrid.h"
#include "KestGridFiltering.h"
#include "KestGridEventArgs.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"

namespace TotalsShowcase {

namespace {

// The summaries of one column; its position in ColumnSummaries is the column's index in the view.
struct TColumnSummaries
{
    TKestGridSummaryType Group;
    TKestGridSummaryType Footer; // SummaryNone with SetFooter false: not set at all
    bool SetFooter;
};

// Columns 0 .. 4: Boolean, Integer, String, Date, Time.
constexpr TColumnSummaries ColumnSummaries[] = {
    {SummaryMax, SummaryNone, false},
    {SummaryAvg, SummaryAvg, true},
    {SummaryCount, SummaryCount, true},
    {SummaryNone, SummaryNone, true},
    {SummaryMin, SummaryMax, true},
};

// Must match the Time entry's position in ColumnSummaries.
constexpr int TimeColumn = 4;

} // namespace

TMainForm::TMainForm(QWidget *Owner) : TKestGridDemoForm(Owner, QSize(1143, 735))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Summaries Demo"));
    CreateGrid();
    CreateSettingsFrame();
}

TMainForm::~TMainForm() = default;

TKestDataSummaryDemoModel *TMainForm::GetModel() const
{
    // The static cast holds because CreateGrid is where the form's model is kept, and it passes a
    // TKestDataSummaryDemoModel.
    return static_cast<TKestDataSummaryDemoModel *>(GetKeptModel());
}

void TMainForm::CreateGrid()
{
    KestGridFilteringInitialization();
    if (GetGrid()->GetViewType() != TKestCustomDataGrid::TableView)
        GetGrid()->SetViewType(TKestCustomDataGrid::TableView);
    TKestGridTableView &View = *GetView();
    // Both handlers are attached before the model, so they are in place for the first summary
    // text.
    View.OnSummaryFooterText = &KestDataGrid1TableViewSummaryFooterText;
    View.OnSummaryGroupText = &KestDataGrid1TableViewSummaryGroupText;
    View.SetModel(KeepModel(std::make_unique<TKestDataSummaryDemoModel>()));
    InViewUpdate(View, [&] {
        TKestGridTableViewOptions &Options = *View.TableOptions();
        Options.SetColumnAutoWidth(true);
        Options.SetFooterSummaryVisible(true);
        Options.SetGroupSummaryPlace(GroupSummaryFooter);
        Options.SetGridLines(LinesHorizontal2D);
        Options.SetDecorateSelection(true);
        // The model must be set by now and have a column for each entry, since the column pointer
        // is dereferenced unchecked.
        for (int Column = 0; Column < int(std::size(ColumnSummaries)); ++Column) {
            const TColumnSummaries &Summaries = ColumnSummaries[Column];
            TKestGridTableColumn &TableColumn = *View.GetTableColumn(Column);
            TableColumn.SetDefaultGroupSummary(Summaries.Group);
            // Column 0 gets SummaryMax for its groups while its footer is left untouched; column 3
            // has its footer set to SummaryNone explicitly.
            if (Summaries.SetFooter)
                TableColumn.SetFooterSummary(Summaries.Footer);
        }
        // Grouping comes before ExpandAll, so that there are groups to open and their rows and
        // footers show.
        View.GetTableColumn(TimeColumn)->SetGroupIndex(0);
        View.ExpandAll(this);
    });
}

void TMainForm::KestDataGrid1TableViewSummaryFooterText(TKestGridViewBase *, TKestGridSummaryTextEventArgs &Args)
{
    Args.SetAlignment(taLeftJustify);
    Args.SetTextColor(FooterTextColor);
}

void TMainForm::KestDataGrid1TableViewSummaryGroupText(TKestGridViewBase *, TKestGridSummaryGroupTextEventArgs &Args)
{
    Args.SetAlignment(taRightJustify);
    Args.SetTextColor(GroupTextColor);
}

} // namespace TotalsShowcase
