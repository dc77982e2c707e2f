#pragma once

// The banded table showcase: the sample database's table "data", ordered by id, in a
// banded table view of six bands in two levels ("Engineering" with "Visual" and
// "Description" shown left of "Characteristics" with "Line" and "Details"), columns in
// band rows with row spans, and cell buttons that are disabled in grid rows 1 and 2.

#include "DemoGridForm.h"

class QString;
class TKestGridBandedTableView;
class TKestGridCellButtonClickEventArgs;
class TKestGridCellButtonEventArgs;
class TKestGridViewBase;

namespace BandedShowcase {

class TMainForm : public TKestGridDemoForm
{
    Q_OBJECT

public:
    static constexpr int EngineeringWidth = 200;

    explicit TMainForm(QWidget *Owner = nullptr);
    ~TMainForm() override;

    TKestGridBandedTableView *GetBandedView() const;

    // "Cell button clicked. Clicked: Button - <button>, Column Title - <caption>, RowIndex - <row>".
    static QString CellButtonMessage(int ButtonIndex, const QString &ColumnCaption, int RowIndex);
    static void KestDataGrid1ViewCellButtonClick(TKestGridViewBase *Sender, TKestGridCellButtonClickEventArgs &Args);
    // The buttons of grid rows 1 and 2 are disabled.
    static void KestDataGrid1ViewCellButtonStateChange(TKestGridViewBase *Sender, TKestGridCellButtonEventArgs &Args);

private:
    void FormCreate();
};

} // namespace BandedShowcase
