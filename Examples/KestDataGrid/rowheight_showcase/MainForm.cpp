/*
 * Shows the sample database in a table view whose row heights follow the cell contents. The
 * constructor turns automatic row height on and attaches the data source before it hands
 * FormCreate to the base form. FormCreate then chooses the editors that display pictures, long
 * texts and plain strings, and adds the settings frame last.
 */
#include "MainForm.h"

#include "DemoDatabase.h"
#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridFiltering.h"
#include "KestGridEditorRepository.h"
#include "KestGridPictureEditor.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridTableViewOptions.h"

namespace RowHeightShowcase {

TMainForm::TMainForm(QWidget *Owner) : TKestGridDemoForm(Owner, QSize(932, 554))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Row Auto-Height Demo"));
    KestGridTableViewInitialization();
    KestGridFilteringInitialization();
    GetGrid()->SetViewType(TKestCustomDataGrid::TableView);
    TKestGridTableView &View = *GetView();
    TKestGridTableViewOptions &Options = *View.TableOptions();
    SetDatabaseGridLook(Options, 51);
    Options.SetNewRowOpacity(0.3f);
    Options.SetRowAutoHeight(true);
    View.SetDataSource(&KeepDatabase(std::make_unique<TKestDemoDatabase>()).GetDataSource());
    RunFormCreateWithDatabase([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    TKestGridTableView &View = *GetView();
    View.TableOptions()->SetColumnAutoWidth(true);
    InViewUpdate(View, [&] {
        TKestGridTableColumn &Photo = DataColumn(View, QStringLiteral("Photo"));
        Photo.SetEditorType(PictureEditorType);
        Photo.SetWidth(PhotoWidth);
        // The transform mode belongs to the picture editor repository, not to the column. The
        // editor type must therefore be set to PictureEditorType first; with another repository
        // type the cast gives null and the assertion reports it.
        auto *Pictures = dynamic_cast<TKestGridPictureEditorRepository *>(Photo.GetEditorRepository());
        KEST_ASSERT(Pictures != nullptr);
        Pictures->SetTransformMode(TKestTransformationMode::SmoothTransformation);
        TKestGridTableColumn &History = DataColumn(View, QStringLiteral("History"));
        History.SetEditorType(MemoEditorType);
        // The column is hidden, not removed, and it already has its memo editor should it be made
        // visible.
        History.SetVisible(false);
        DataColumn(View, QStringLiteral("Info")).SetEditorType(MemoEditorType);
        DataColumn(View, QStringLiteral("Registration")).SetEditorType(StringEditorType);
    });
    CreateSettingsFrame();
}

} // namespace RowHeightShowcase
