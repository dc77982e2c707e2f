#pragma once

// TKestDataGridSettingsFrame: the side panel of the grid programs. Check boxes, combo
// boxes and a zoom slider edit the view options of one grid live; two buttons save and
// load the grid's layout file through file dialogs. Initialize binds the grid and sets
// the controls from its view's options.
//
// The controls carry their names as object names (AutoWidthCheckBox, ZoomTrackBar,
// SaveLayoutButton, ...); the rows, top to bottom:
//   Column Auto Width, Fast Scroll Effect, Dotted Grid Line, Line Style, Allow Pin the
//   Rows, Vertical scrolling By Pixels, Transparent Background, New Row Flashing, Rows
//   Quick Selection, Position (new row), Selection Policy, the zoom panel, and the
//   Save Layout / Load Layout buttons.
//
// Options the view base does not have (column auto width, fast scroll effect, frozen
// row buttons, rows quick selection, new row place) belong to the table view's
// options (the banded view's derive from them); their rows are disabled when the bound
// view has no table view options.

#include "KestDataGrid.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSlider;
class TKestGridTableViewOptions;
class TKestGridViewOptions;

class TKestDataGridSettingsFrame : public QWidget
{
    Q_OBJECT

public:
    // The filter of both layout file dialogs.
    static const QString LayoutFileFilter;

    // With a parent, the frame fills it (aligned to the client).
    explicit TKestDataGridSettingsFrame(QWidget *Parent = nullptr);
    ~TKestDataGridSettingsFrame() override;

    // Binds Grid (not owned; must not be null), gives it the focus, hides the
    // selection-policy and new-row-position rows and sets the controls from its view.
    void Initialize(TKestCustomDataGrid *Grid);
    TKestCustomDataGrid *GetGrid() const { return FGrid; }

    void EnableSelectionPolicySetting(bool Enabled);
    void EnableNewRowPositionSetting(bool Enabled);
    // The height that shows every row shown, down to the layout buttons, without scrolling.
    int ContentHeight() const;

    // The zoom factor a slider value gives: Round(Value / 25) x 25 / 100, halves to even.
    static float ZoomFactorOfSlider(int Value);

private:
    void CreateControls();
    QCheckBox *AddCheckBox(QWidget *Parent, const QString &Name, const QString &Text,
                           void (TKestDataGridSettingsFrame::*Handler)());
    // A row of a label (width 113, see FitComboLabels) and a combo box; answers the row.
    QWidget *AddComboRow(const QString &RowName, const QString &LabelName, const QString &LabelText,
                         const QString &ComboName, const QStringList &Items, int ItemIndex,
                         void (TKestDataGridSettingsFrame::*Handler)(), QComboBox *&Combo);
    void FitComboLabels();
    void CreateZoomPanel();
    void CreateSaveLoadRow();

    // The bound view's options, or nullptr without a grid or view.
    TKestGridViewOptions *Options() const;
    // The bound view's options when they are table view options, else nullptr.
    TKestGridTableViewOptions *TableOptions() const;
    void EnableTableOptionRows();
    // A file name from a file dialog (owned by the frame while it runs); empty when
    // cancelled or without a grid.
    QString AskLayoutFileName(bool Save);

    void AutoWidthCheckBoxChange();
    void FastScrollCheckBoxChange();
    void DottedGridLineCheckBoxChange();
    void GridLineStyleComboBoxChange();
    void FrozenRowsCheckBoxChange();
    void VerScrollingByPixelsCheckBoxChange();
    void TransparentBackgroundCheckBoxChange();
    void NewRowFlashingCheckBoxChange();
    void RowsQuickSelectionChange();
    void NewRowPlaceComboBoxChange();
    void SelectionPolicyComboBoxChange();
    void ZoomCheckBoxChange();
    void ZoomIndicatorCheckBoxChange();
    void ZoomTrackBarChange();
    void SaveLayoutButtonClick();
    void LoadLayoutButtonClick();

    QPointer<TKestCustomDataGrid> FGrid; // not owned
    // Child widgets, owned through the QObject tree.
    QGroupBox *FSettings = nullptr;
    QCheckBox *FAutoWidthCheckBox = nullptr;
    QCheckBox *FFastScrollCheckBox = nullptr;
    QCheckBox *FDottedGridLineCheckBox = nullptr;
    QComboBox *FGridLineStyleComboBox = nullptr;
    QCheckBox *FFrozenRowsCheckBox = nullptr;
    QCheckBox *FVerScrollingByPixelsCheckBox = nullptr;
    QCheckBox *FTransparentBackgroundCheckBox = nullptr;
    QCheckBox *FNewRowFlashingCheckBox = nullptr;
    QCheckBox *FRowsQuickSelection = nullptr;
    QWidget *FNewRowPlaceLayout = nullptr;
    QComboBox *FNewRowPlaceComboBox = nullptr;
    QWidget *FSelectionPolicyLayout = nullptr;
    QComboBox *FSelectionPolicyComboBox = nullptr;
    QCheckBox *FZoomCheckBox = nullptr;
    QCheckBox *FZoomIndicatorCheckBox = nullptr;
    QSlider *FZoomTrackBar = nullptr;
    QPushButton *FSaveLayoutButton = nullptr;
    QPushButton *FLoadLayoutButton = nullptr;
};
