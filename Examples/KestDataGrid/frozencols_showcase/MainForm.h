#pragma once

// The fixed columns showcase: the sample database's table "data" in a table view with
// "Photo" fixed at the left edge and "History" and "Info" at the right, the first three
// grid rows pinned, cell buttons in several columns, the rows grouped by location and
// the form in its second style book.

#include "DemoGridForm.h"

class QString;
class TKestGridCellButtonClickEventArgs;
class TKestGridViewBase;

namespace FrozenColsShowcase {

class TMainForm : public TKestGridDemoForm
{
    Q_OBJECT

public:
    static constexpr int PinnedRowCount = 3;
    static constexpr int StartStyle = 1;

    explicit TMainForm(QWidget *Owner = nullptr);
    ~TMainForm() override;


    // "Row is :<row>, Column is: <column>, Button is: <button>".
    static QString CellButtonMessage(int RowIndex, int ColumnIndex, int ButtonIndex);
    static void KestDataGrid1ViewCellButtonClick(TKestGridViewBase *Sender, TKestGridCellButtonClickEventArgs &Args);

private:
    void FormCreate();
};

} // namespace FrozenColsShowcase
