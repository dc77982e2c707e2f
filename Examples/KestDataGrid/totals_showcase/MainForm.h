#pragma once

// The summaries showcase: the 100-row demo model in a table view with footer summaries,
// group summaries in group footers, grouping by the time column and coloured summary
// texts (footer texts red and left-aligned, group texts blue and right-aligned).

#include "DemoGridForm.h"
#include "KestDemoModels.h"
#include "KestTypes.h"

class TKestGridSummaryGroupTextEventArgs;
class TKestGridSummaryTextEventArgs;
class TKestGridViewBase;

namespace TotalsShowcase {

class TMainForm : public TKestGridDemoForm
{
    Q_OBJECT

public:
    static constexpr TAlphaColor FooterTextColor = 0xFFFF0000;
    static constexpr TAlphaColor GroupTextColor = 0xFF0000FF;

    explicit TMainForm(QWidget *Owner = nullptr);
    ~TMainForm() override;

    TKestDataSummaryDemoModel *GetModel() const;

    static void KestDataGrid1TableViewSummaryFooterText(TKestGridViewBase *Sender, TKestGridSummaryTextEventArgs &Args);
    static void KestDataGrid1TableViewSummaryGroupText(TKestGridViewBase *Sender, TKestGridSummaryGroupTextEventArgs &Args);

private:
    void CreateGrid();
};

} // namespace TotalsShowcase
