#include "DemoGridForm.h"

#include "DemoProgram.h"
#include "DemoSettingsFrame.h"
#include "KestAlignLayout.h"
#include "KestDataGrid.h"
#include "KestGridModel.h"
#include "KestGridViewBase.h"

TKestGridDemoForm::TKestGridDemoForm(QWidget *Owner) : TKestDemoForm(Owner)
{
    SetProductTitle(GridProductTitle());
    QWidget *Settings = GetSettingsLayout();
    Settings->resize(SettingsWidth, Settings->height());
    FGrid = new TKestDataGrid(GetContents());
    FGrid->setObjectName(QStringLiteral("KestDataGrid1"));
    FGrid->setFocusPolicy(Qt::StrongFocus);
    SetAlign(FGrid, TAlignLayout::Client);
}

TKestGridDemoForm::~TKestGridDemoForm()
{
    // The view reads the model until it ends.
    FGrid->SetView(nullptr);
}

TKestModelAbstract *TKestGridDemoForm::KeepModel(std::unique_ptr<TKestModelAbstract> Model)
{
    FModel = std::move(Model);
    return FModel.get();
}

void TKestGridDemoForm::CreateSettingsFrame()
{
    FSettingsFrame = new TKestDataGridSettingsFrame(GetSettingsLayout());
    FSettingsFrame->Initialize(FGrid);
}
