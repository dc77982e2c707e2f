#pragma once

// The large data showcase: the 100,000-row demo model in a plain table view, for
// scrolling, sorting, grouping and filtering over many rows. The model is generated
// before the first paint.

#include "DemoGridForm.h"
#include "KestDemoModels.h"


namespace BulkRowsShowcase {

class TMainForm : public TKestGridDemoForm
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *Owner = nullptr);
    ~TMainForm() override;

    TKestDataGridTestModel *GetModel() const;

private:
    void CreateGrid();
};

} // namespace BulkRowsShowcase
