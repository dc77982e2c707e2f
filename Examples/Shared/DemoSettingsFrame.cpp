#include "DemoSettingsFrame.h"

#include "DemoErrors.h"
#include "KestAlignLayout.h"
#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridTableViewOptions.h"
#include "KestGridViewBase.h"
#include "KestNestedLoop.h"
#include "KestRounding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>

#include <algorithm>
#include <stdexcept>

const QString TKestDataGridSettingsFrame::LayoutFileFilter = QStringLiteral("XML files (*.xml);;Any file (*)");

namespace {

constexpr int RowTopMargin = 7;
constexpr int LabelWidth = 113;
constexpr int LabelGap = 4;

// A row stacked below the previous one, keeping its height.
void AddTopRow(QWidget *Row, int Height)
{
    Row->resize(Row->width(), Height);
    SetMargins(Row, QMargins(0, RowTopMargin, 0, 0));
    SetAlign(Row, TAlignLayout::Top);
}

} // namespace

TKestDataGridSettingsFrame::TKestDataGridSettingsFrame(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("DataGridSettingsFrame"));
    CreateControls();
    if (Parent)
        SetAlign(this, TAlignLayout::Client);
}

TKestDataGridSettingsFrame::~TKestDataGridSettingsFrame() = default;

QCheckBox *TKestDataGridSettingsFrame::AddCheckBox(QWidget *Parent, const QString &Name, const QString &Text,
                                                   void (TKestDataGridSettingsFrame::*Handler)())
{
    auto *Box = new QCheckBox(Text, Parent);
    Box->setObjectName(Name);
    AddTopRow(Box, Box->sizeHint().height());
    connect(Box, &QCheckBox::toggled, this, [this, Handler] { RunShowingErrors([&] { (this->*Handler)(); }); });
    return Box;
}

QWidget *TKestDataGridSettingsFrame::AddComboRow(const QString &RowName, const QString &LabelName,
                                                 const QString &LabelText, const QString &ComboName,
                                                 const QStringList &Items, int ItemIndex,
                                                 void (TKestDataGridSettingsFrame::*Handler)(), QComboBox *&Combo)
{
    auto *Row = new QWidget(FSettings);
    Row->setObjectName(RowName);
    auto *Label = new QLabel(LabelText, Row);
    Label->setObjectName(LabelName);
    Label->resize(LabelWidth, Label->height());
    SetAlign(Label, TAlignLayout::Left);
    Combo = new QComboBox(Row);
    Combo->setObjectName(ComboName);
    Combo->addItems(Items);
    Combo->setCurrentIndex(ItemIndex);
    // The row's width decides the box's, not its longest item. (A size adjust policy
    // would do the same but makes the popup list at once.)
    Combo->setMinimumContentsLength(1);
    SetAlign(Combo, TAlignLayout::Client);
    AddTopRow(Row, Combo->sizeHint().height());
    connect(Combo, &QComboBox::currentIndexChanged, this,
            [this, Handler] { RunShowingErrors([&] { (this->*Handler)(); }); });
    return Row;
}

void TKestDataGridSettingsFrame::CreateControls()
{
    using F = TKestDataGridSettingsFrame;
    // The rows need more height than a form at half of a 1920 x 1080 screen leaves them:
    // they scroll instead of being cut.
    auto *Scroll = new QScrollArea(this);
    Scroll->setObjectName(QStringLiteral("SettingsScrollBox"));
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroll->setWidgetResizable(true);
    SetAlign(Scroll, TAlignLayout::Client);
    auto *Content = new QWidget;
    Content->setObjectName(QStringLiteral("SettingsContent"));
    // As wide as the view beside the scroll bar; rows that do not fit are cut as usual.
    Content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FSettings = new QGroupBox(QStringLiteral("Settings"), Content);
    FSettings->setObjectName(QStringLiteral("Settings"));
    SetPadding(FSettings, QMargins(10, 20, 10, 10));
    SetAlign(FSettings, TAlignLayout::Client);
    // The rows are arranged once, when all are in: each added row would arrange all
    // before it again.
    QLayout *Rows = FSettings->layout();
    Rows->setEnabled(false);

    FAutoWidthCheckBox = AddCheckBox(FSettings, QStringLiteral("AutoWidthCheckBox"), QStringLiteral("Column Auto Width"),
                                     &F::AutoWidthCheckBoxChange);
    FFastScrollCheckBox = AddCheckBox(FSettings, QStringLiteral("FastScrollCheckBox"),
                                      QStringLiteral("Fast Scroll Effect"), &F::FastScrollCheckBoxChange);
    FDottedGridLineCheckBox = AddCheckBox(FSettings, QStringLiteral("DottedGridLineCheckBox"),
                                          QStringLiteral("Dotted Grid Line"), &F::DottedGridLineCheckBoxChange);
    AddComboRow(QStringLiteral("LineStyleLayout"), QStringLiteral("GridLineStyleLabel"), QStringLiteral("Line Style:"),
                QStringLiteral("GridLineStyleComboBox"),
                {QStringLiteral("GridLineNone"), QStringLiteral("GridLineBoth"), QStringLiteral("GridLineBoth2D"),
                 QStringLiteral("GridLineHorizontal"), QStringLiteral("GridLineHorizontal2D"),
                 QStringLiteral("GridLineVertical")},
                2, &F::GridLineStyleComboBoxChange, FGridLineStyleComboBox);
    FFrozenRowsCheckBox = AddCheckBox(FSettings, QStringLiteral("FrozenRowsCheckBox"),
                                      QStringLiteral("Allow Pin the Rows (new)"), &F::FrozenRowsCheckBoxChange);
    FVerScrollingByPixelsCheckBox =
        AddCheckBox(FSettings, QStringLiteral("VerScrollingByPixelsCheckBox"),
                    QStringLiteral("Vertical scrolling By Pixels"), &F::VerScrollingByPixelsCheckBoxChange);
    FTransparentBackgroundCheckBox =
        AddCheckBox(FSettings, QStringLiteral("TransparentBackgroundCheckBox"), QStringLiteral("Transparent Background"),
                    &F::TransparentBackgroundCheckBoxChange);
    FNewRowFlashingCheckBox = AddCheckBox(FSettings, QStringLiteral("NewRowFlashingCheckBox"),
                                          QStringLiteral("New Row Flashing"), &F::NewRowFlashingCheckBoxChange);
    FRowsQuickSelection = AddCheckBox(FSettings, QStringLiteral("RowsQuickSelection"),
                                      QStringLiteral("Rows Quick Selection"), &F::RowsQuickSelectionChange);
    FNewRowPlaceLayout = AddComboRow(
        QStringLiteral("NewRowPlaceLayout"), QStringLiteral("NewRowPlaceLabel"), QStringLiteral("Position:"),
        QStringLiteral("NewRowPlaceComboBox"),
        {QStringLiteral("Hide"), QStringLiteral("Top Position"), QStringLiteral("Bottom Position")}, 1,
        &F::NewRowPlaceComboBoxChange, FNewRowPlaceComboBox);
    FSelectionPolicyLayout = AddComboRow(
        QStringLiteral("SelectionPolicyLayout"), QStringLiteral("SelectionPolicyLabel"),
        QStringLiteral("Selection Policy:"), QStringLiteral("SelectionPolicyComboBox"),
        {QStringLiteral("IgnoreSelection"), QStringLiteral("RowSelection"), QStringLiteral("CellSelection"),
         QStringLiteral("MultiRowSelection"), QStringLiteral("MultiCellSelection")},
        2, &F::SelectionPolicyComboBoxChange, FSelectionPolicyComboBox);
    FitComboLabels();
    CreateZoomPanel();
    CreateSaveLoadRow();
    Rows->setEnabled(true);
    Rows->activate();
    Scroll->setWidget(Content);
}

int TKestDataGridSettingsFrame::ContentHeight() const
{
    // The group box's rows and padding; the scroll box has no frame of its own.
    return FSettings->parentWidget()->sizeHint().height();
}

// The labels of the combo rows share one width: the designed one, or less when the
// texts of the rows shown need less, which leaves the combo boxes room to show their
// items (a hidden row's long label must not narrow the boxes, most of all when the
// scroll bar takes its share of the width).
void TKestDataGridSettingsFrame::FitComboLabels()
{
    const QList<QLabel *> Labels = FSettings->findChildren<QLabel *>();
    int Needed = 0;
    for (const QLabel *Label : Labels)
        if (!Label->parentWidget()->isHidden())
            Needed = std::max(Needed, Label->sizeHint().width() + LabelGap);
    for (QLabel *Label : Labels)
        Label->resize(std::min(LabelWidth, Needed), Label->height());
}

void TKestDataGridSettingsFrame::CreateZoomPanel()
{
    using F = TKestDataGridSettingsFrame;
    auto *Panel = new QFrame(FSettings);
    Panel->setObjectName(QStringLiteral("ZoomPanel"));
    Panel->setFrameShape(QFrame::StyledPanel);
    SetPadding(Panel, QMargins(5, 5, 5, 5));
    AddTopRow(Panel, 94);
    FZoomCheckBox = AddCheckBox(Panel, QStringLiteral("ZoomCheckBox"), QStringLiteral("Zoom Enabled"),
                                &F::ZoomCheckBoxChange);
    FZoomIndicatorCheckBox = AddCheckBox(Panel, QStringLiteral("ZoomIndicatorCheckBox"),
                                         QStringLiteral("Show Zoom Indicator"), &F::ZoomIndicatorCheckBoxChange);
    FZoomTrackBar = new QSlider(Qt::Horizontal, Panel);
    FZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    FZoomTrackBar->setRange(25, 500);
    FZoomTrackBar->setTickInterval(25);
    FZoomTrackBar->setTickPosition(QSlider::TicksBelow);
    FZoomTrackBar->setValue(25);
    AddTopRow(FZoomTrackBar, FZoomTrackBar->sizeHint().height());
    connect(FZoomTrackBar, &QSlider::valueChanged, this, [this] { RunShowingErrors([this] { ZoomTrackBarChange(); }); });
}

void TKestDataGridSettingsFrame::CreateSaveLoadRow()
{
    auto *Row = new QWidget(FSettings);
    Row->setObjectName(QStringLiteral("SaveLoadLayout"));
    SetPadding(Row, QMargins(5, 5, 5, 5));
    AddTopRow(Row, 50);
    const auto AddButton = [&](const QString &Name, const QString &Text, int RightMargin) {
        auto *Button = new QPushButton(Text, Row);
        Button->setObjectName(Name);
        Button->resize(100, 40);
        SetMargins(Button, QMargins(0, 0, RightMargin, 0));
        SetAlign(Button, TAlignLayout::Right);
        return Button;
    };
    FSaveLayoutButton = AddButton(QStringLiteral("SaveLayoutButton"), QStringLiteral("Save Layout"), 0);
    FLoadLayoutButton = AddButton(QStringLiteral("LoadLayoutButton"), QStringLiteral("Load Layout"), 20);
    connect(FSaveLayoutButton, &QPushButton::clicked, this,
            [this] { RunShowingErrors([this] { SaveLayoutButtonClick(); }); });
    connect(FLoadLayoutButton, &QPushButton::clicked, this,
            [this] { RunShowingErrors([this] { LoadLayoutButtonClick(); }); });
}

// ---------------------------------------------------------------------------------
// Binding

void TKestDataGridSettingsFrame::Initialize(TKestCustomDataGrid *Grid)
{
    KEST_ASSERT(Grid);
    FGrid = Grid;
    FGrid->setFocus();
    EnableSelectionPolicySetting(false);
    EnableNewRowPositionSetting(false);
    EnableTableOptionRows();
    const TKestGridViewOptions *Current = Options();
    if (!Current)
        return;
    // Each control's change handler writes the same value back.
    FTransparentBackgroundCheckBox->setChecked(Current->GetTransparentBackground());
    FZoomCheckBox->setChecked(Current->GetZoomEnabled());
    FZoomIndicatorCheckBox->setChecked(Current->GetZoomIndicatorActive());
    FNewRowFlashingCheckBox->setChecked(Current->GetNewRowHighlightEffect() == RowFlashEffect);
    FSelectionPolicyComboBox->setCurrentIndex(int(Current->GetSelectionPolicy()));
    if (const TKestGridTableViewOptions *Table = TableOptions()) {
        FAutoWidthCheckBox->setChecked(Table->GetColumnAutoWidth());
        FFastScrollCheckBox->setChecked(Table->GetFastScrollEffect());
        FFrozenRowsCheckBox->setChecked(Table->IsRowFrozenButtonVisible());
        FNewRowPlaceComboBox->setCurrentIndex(int(Table->GetNewRowPlace()));
    }
}

void TKestDataGridSettingsFrame::EnableSelectionPolicySetting(bool Enabled)
{
    FSelectionPolicyLayout->setVisible(Enabled);
    FitComboLabels();
}

void TKestDataGridSettingsFrame::EnableNewRowPositionSetting(bool Enabled)
{
    FNewRowPlaceLayout->setVisible(Enabled);
    FitComboLabels();
}

TKestGridViewOptions *TKestDataGridSettingsFrame::Options() const
{
    TKestGridViewBase *View = FGrid ? FGrid->GetRootView() : nullptr;
    return View ? View->GetOptions() : nullptr;
}

TKestGridTableViewOptions *TKestDataGridSettingsFrame::TableOptions() const
{
    return dynamic_cast<TKestGridTableViewOptions *>(Options());
}

void TKestDataGridSettingsFrame::EnableTableOptionRows()
{
    const bool Table = TableOptions() != nullptr;
    const std::initializer_list<QWidget *> Rows = {FAutoWidthCheckBox, FFastScrollCheckBox, FFrozenRowsCheckBox,
                                                   FRowsQuickSelection, FNewRowPlaceLayout};
    for (QWidget *Row : Rows)
        Row->setEnabled(Table);
}

float TKestDataGridSettingsFrame::ZoomFactorOfSlider(int Value)
{
    return float(RoundHalfEven(Value / 25.0) * 25) / 100.0f;
}

// ---------------------------------------------------------------------------------
// Change handlers

void TKestDataGridSettingsFrame::AutoWidthCheckBoxChange()
{
    if (TKestGridTableViewOptions *O = TableOptions())
        O->SetColumnAutoWidth(FAutoWidthCheckBox->isChecked());
}

void TKestDataGridSettingsFrame::FastScrollCheckBoxChange()
{
    if (TKestGridTableViewOptions *O = TableOptions())
        O->SetFastScrollEffect(FFastScrollCheckBox->isChecked());
}

void TKestDataGridSettingsFrame::DottedGridLineCheckBoxChange()
{
    if (TKestGridViewOptions *O = Options())
        O->SetGridLineStrokeDash(FDottedGridLineCheckBox->isChecked() ? TStrokeDash::Dot : TStrokeDash::Solid);
}

void TKestDataGridSettingsFrame::GridLineStyleComboBoxChange()
{
    // The items are in the order of the line styles; no selection means both lines.
    const int Index = FGridLineStyleComboBox->currentIndex();
    if (TKestGridViewOptions *O = Options())
        O->SetGridLines(Index >= LinesNone && Index <= LinesVertical ? TKestGridLinesStyle(Index) : LinesBoth);
}

void TKestDataGridSettingsFrame::FrozenRowsCheckBoxChange()
{
    const bool Checked = FFrozenRowsCheckBox->isChecked();
    if (TKestGridTableViewOptions *O = TableOptions()) {
        O->SetRowFrozenButtonVisible(Checked);
        O->SetFrozenPlaceQuickSelection(Checked);
    }
}

void TKestDataGridSettingsFrame::VerScrollingByPixelsCheckBoxChange()
{
    if (TKestGridViewOptions *O = Options())
        O->SetScrollRowStyle(FVerScrollingByPixelsCheckBox->isChecked() ? ScrollByPixel : ScrollByItem);
}

void TKestDataGridSettingsFrame::TransparentBackgroundCheckBoxChange()
{
    if (TKestGridViewOptions *O = Options())
        O->SetTransparentBackground(FTransparentBackgroundCheckBox->isChecked());
}

void TKestDataGridSettingsFrame::NewRowFlashingCheckBoxChange()
{
    if (TKestGridViewOptions *O = Options())
        O->SetNewRowHighlightEffect(FNewRowFlashingCheckBox->isChecked() ? RowFlashEffect : RowAlphaEffect);
}

void TKestDataGridSettingsFrame::RowsQuickSelectionChange()
{
    if (TKestGridTableViewOptions *O = TableOptions())
        O->SetRowsQuickSelection(FRowsQuickSelection->isChecked());
}

void TKestDataGridSettingsFrame::NewRowPlaceComboBoxChange()
{
    // The items are in the order of the places; no selection hides the new row.
    const int Index = FNewRowPlaceComboBox->currentIndex();
    if (TKestGridTableViewOptions *O = TableOptions())
        O->SetNewRowPlace(Index >= NewRowTop && Index <= NewRowBottom ? TKestGridNewRowPlace(Index) : NewRowNone);
}

void TKestDataGridSettingsFrame::SelectionPolicyComboBoxChange()
{
    // The items are in the order of the policies; no selection ignores selecting.
    const int Index = FSelectionPolicyComboBox->currentIndex();
    if (TKestGridViewOptions *O = Options())
        O->SetSelectionPolicy(Index >= RowSelection && Index <= MultiCellSelection ? TKestGridSelectionPolicy(Index)
                                                                                  : IgnoreSelection);
}

void TKestDataGridSettingsFrame::ZoomCheckBoxChange()
{
    if (TKestGridViewOptions *O = Options())
        O->SetZoomEnabled(FZoomCheckBox->isChecked());
}

void TKestDataGridSettingsFrame::ZoomIndicatorCheckBoxChange()
{
    if (TKestGridViewOptions *O = Options())
        O->SetZoomIndicatorActive(FZoomIndicatorCheckBox->isChecked());
}

void TKestDataGridSettingsFrame::ZoomTrackBarChange()
{
    if (TKestGridViewOptions *O = Options())
        O->SetZoomFactor(ZoomFactorOfSlider(FZoomTrackBar->value()));
}

// ---------------------------------------------------------------------------------
// Layout files

QString TKestDataGridSettingsFrame::AskLayoutFileName(bool Save)
{
    if (!FGrid)
        return QString();
    // An open editor ends before the dialog, its value stored: it would otherwise stay
    // open through the dialog and take the keys meant for the grid after it. A value the
    // column refuses keeps the editor open with the reason, and no dialog opens.
    if (TKestGridViewBase *View = FGrid->GetRootView(); View && View->IsEditing() && !View->CloseEditor())
        return QString();
    // The dialog is freed with this frame should the program close while it runs; an empty
    // name then tells the caller to stop.
    auto Dialog = std::make_unique<QFileDialog>(
        this, Save ? QStringLiteral("Save Layout") : QStringLiteral("Load Layout"), QString(), LayoutFileFilter);
    Dialog->setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog takes any name, so a missing file is reported by the load below.
    Dialog->setFileMode(QFileDialog::AnyFile);
    const QPointer<TKestDataGridSettingsFrame> Alive(this);
    const QString FileName = ExecFileDialog(std::move(Dialog));
    if (!Alive || !FGrid)
        return QString();
    // The keyboard goes back to the grid, not to the button that opened the dialog.
    FGrid->setFocus(Qt::OtherFocusReason);
    return FileName;
}

void TKestDataGridSettingsFrame::SaveLayoutButtonClick()
{
    const QString FileName = AskLayoutFileName(true);
    if (!FileName.isEmpty() && !FGrid->SaveLayoutToFile(FileName))
        throw std::runtime_error("The layout could not be saved.");
}

void TKestDataGridSettingsFrame::LoadLayoutButtonClick()
{
    const QString FileName = AskLayoutFileName(false);
    if (FileName.isEmpty())
        return;
    // QFileInfo::exists follows symbolic links: a dangling link is a missing file.
    if (!QFileInfo::exists(FileName))
        throw std::runtime_error("File does not exist.");
    if (!FGrid->LoadLayoutFromFile(FileName))
        throw std::runtime_error(
            QStringLiteral("The layout could not be loaded. %1").arg(FGrid->GetLayoutError()).toStdString());
}
