#pragma once

// TKestGridDemoForm: the demo shell of the grid programs. It carries the grid's product
// title, a grid (KestDataGrid1) filling Contents and a 250-pixel SettingsLayout; a
// program sets its grid up and then calls CreateSettingsFrame, which binds a settings
// frame to the grid and puts it into SettingsLayout.
//
// A model the program generates is kept by the form for its whole run (KeepModel); the
// grid's view goes before it when the form closes.

#include "DemoMainForm.h"

#include <memory>

class TKestDataGrid;
class TKestModelAbstract;
class TKestDataGridSettingsFrame;

class TKestGridDemoForm : public TKestDemoForm
{
    Q_OBJECT

public:
    static constexpr int SettingsWidth = 250;

    explicit TKestGridDemoForm(QWidget *Owner = nullptr);
    ~TKestGridDemoForm() override;

    TKestDataGrid *GetGrid() const { return FGrid; }
    // nullptr until CreateSettingsFrame.
    TKestDataGridSettingsFrame *GetSettingsFrame() const { return FSettingsFrame; }

protected:
    void CreateSettingsFrame();
    // Keeps Model and answers it (not owned by the caller any more).
    TKestModelAbstract *KeepModel(std::unique_ptr<TKestModelAbstract> Model);
    TKestModelAbstract *GetKeptModel() const { return FModel.get(); }

private:
    std::unique_ptr<TKestModelAbstract> FModel;
    // Child widgets, owned through the QObject tree.
    TKestDataGrid *FGrid = nullptr;
    TKestDataGridSettingsFrame *FSettingsFrame = nullptr;
};
