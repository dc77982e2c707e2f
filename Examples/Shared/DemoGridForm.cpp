#include "DemoGridForm.h"

#include "DemoDatabase.h"
#include "DemoProgram.h"
#include "DemoSettingsFrame.h"
#include "KestAlignLayout.h"
#include "KestDataGrid.h"
#include "KestGridModel.h"
#include "KestField.h"
#include "KestGridModelController.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridViewOptions.h"
#include "KestMessageHook.h"

#include <QCloseEvent>
#include <QLayout>

TKestGridDemoForm::TKestGridDemoForm(QWidget *Owner, QSize ClientSize) : TKestDemoForm(Owner, ClientSize)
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

TKestGridTableView *TKestGridDemoForm::GetView() const
{
    return dynamic_cast<TKestGridTableView *>(FGrid->GetRootView());
}

void TKestGridDemoForm::SetDatabaseGridLook(TKestGridViewOptions &Options, int GroupsHeaderHeight)
{
    Options.SetGridLineColor(0xFFF0F0F0);
    Options.SetGroupsHeaderTextColor(0xFF000000);
    Options.SetGroupsHeaderHeight(GroupsHeaderHeight);
}

TKestModelAbstract *TKestGridDemoForm::KeepModel(std::unique_ptr<TKestModelAbstract> Model)
{
    FModel = std::move(Model);
    return FModel.get();
}

TKestDemoDatabase &TKestGridDemoForm::KeepDatabase(std::unique_ptr<TKestDemoDatabase> Database)
{
    FDatabase = std::move(Database);
    return *FDatabase;
}

void TKestGridDemoForm::CreateSettingsFrame()
{
    FSettingsFrame = new TKestDataGridSettingsFrame(GetSettingsLayout());
    FSettingsFrame->Initialize(FGrid);
}

bool TKestGridDemoForm::PostEdits()
{
    TKestGridViewBase *View = FGrid->GetRootView();
    if (!View || !View->GetModel())
        return true;
    if (View->IsEditing() && !View->CloseEditor())
        return false;
    if (View->IsNewRowEditing() && !View->CloseNewRowEditor())
        return false;
    TKestGridModelController &Controller = *View->GetModelController();
    if (Controller.SubmitData())
        return true;
    View->ShowError(QStringLiteral("Data Error."),
                    FormatMessage(QStringLiteral("Can't submit data to the data model. Error: %s"),
                                  {View->GetModel()->GetLastError()}));
    return false;
}

namespace {

// A hidden form lays its children out only when shown; this does it now, top down.
void ActivateLayouts(QWidget &Widget)
{
    if (QLayout *Layout = Widget.layout())
        Layout->activate();
    for (QWidget *Child : Widget.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        ActivateLayouts(*Child);
}

} // namespace

void TKestGridDemoForm::LayOutAt(QSize ClientSize)
{
    resize(ClientSize);
    ActivateLayouts(*this);
    FGrid->FitRootPrimitive();
}

void TKestGridDemoForm::closeEvent(QCloseEvent *Event)
{
    if (!PostEdits()) {
        Event->ignore();
        return;
    }
    TKestDemoForm::closeEvent(Event);
}

TKestGridTableColumn &TKestGridDemoForm::DataColumn(TKestGridTableView &View, const QString &Name)
{
    if (auto *Column = dynamic_cast<TKestGridTableColumn *>(View.GetColumnByModelColumnName(Name)))
        return *Column;
    throw EDatabaseError(QStringLiteral("The sample table has no column \"%1\".").arg(Name));
}
