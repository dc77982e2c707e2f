#pragma once

// The row auto-height showcase: the sample database's table "data" in a table view whose
// rows grow to fit their content, the aircraft photos ("Photo", scaled smoothly) and the
// long texts of "Info" ("History" is there but hidden).

#include "DemoGridForm.h"


namespace RowHeightShowcase {

class TMainForm : public TKestGridDemoForm
{
    Q_OBJECT

public:
    static constexpr int PhotoWidth = 150;

    explicit TMainForm(QWidget *Owner = nullptr);
    ~TMainForm() override;


private:
    void FormCreate();
};

} // namespace RowHeightShowcase
