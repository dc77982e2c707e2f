#pragma once

// Columns of the table view.
//
//   TKestGridTableColumnBase  fixed kind, unzoomed width with minimum and maximum, hiding,
//                             moving and sizing permissions, the header editor hook; bands
//                             of the banded view derive from it
//   TKestGridTableColumn      the data column: binding, sorting, grouping and filtering
//                             permissions, editor repository, cell buttons, summaries and
//                             the header click that sorts
//   TKestGridCellButtonInfo   one cell button
//   TKestGridTableColumnEditor  the hook for a control embedded in a header cell
//
// Widths: the stored width is unzoomed; every width that crosses an interface is shown
// (stored x zoom). Position and width questions go to the view's virtual operations, so
// the banded view can answer them differently.

#include "KestGridColumnBase.h"
#include "KestGridTableView.h"

#include <QImage>

#include <memory>
#include <vector>

class QWidget;
class TKestDragDropObject;
class TKestGridColumnFilterPopupAbstract;
class TKestGridFilterValueCondition;
class TKestGridModelDataBinding;
class TKestGridTableColumnGraphic;

// A control put into the header cell of a column; applications derive from it.
class TKestGridTableColumnEditor
{
public:
    virtual ~TKestGridTableColumnEditor() = default;
    // The widget shown in the column's header cell (not owned by the caller); none here.
    virtual QWidget *CreateEditorWidget(TKestGridColumnBase *Column) { (void)Column; return nullptr; }
};

class TKestGridTableColumnBase : public TKestGridColumnBase
{
public:
    static constexpr float DefaultWidth = 65;
    static constexpr int DefaultMinWidth = 20;
    static constexpr int DefaultMaxWidth = 10000;

    TKestGridTableColumnBase(TKestGridTableView *View, const QString &Caption);
    ~TKestGridTableColumnBase() override;

    TKestGridTableView *GetTableView() const;

    // --- overrides -----------------------------------------------------------------
    void InitStyleOption(TKestStyleOptionHeader &Option) override;
    bool IsShowingFirst() const override;
    bool IsShowingLast() const override;
    int GetVisualIndex() const override;

    // --- virtual operations added --------------------------------------------------
    virtual void SetVisualIndex(int Index);
    // Applies the current shown width again (clamped to the limits, header cell resized).
    virtual void EnsureWidth();
    virtual bool NeedHeaderHints() const { return false; }
    virtual std::unique_ptr<TKestDragDropObject> CreateDragObject(const TPoint &Point, TKestGraphicPrimitive *Graphic);
    // Unzoomed limits; the view multiplies them by the zoom factor.
    virtual float GetLayoutMinWidth() const { return float(FMinWidth); }
    virtual float GetLayoutMaxWidth() const { return float(FMaxWidth); }

    // --- properties ----------------------------------------------------------------
    TKestGridColumnFixedKind GetFixedKind() const;
    void SetFixedKind(TKestGridColumnFixedKind Kind);
    TKestGridColumnFixedKind GetStoredFixedKind() const { return FFixedKind; }
    // Stores the kind without moving the column (the view counts its blocks again).
    void StoreFixedKind(TKestGridColumnFixedKind Kind);
    // Shown width in logical pixels: stored width x zoom.
    float GetWidth() const;
    // Width in logical pixels, through the view's SetColumnWidth: ignored when equal or
    // outside the limits.
    void SetWidth(float Width);
    // Shown width in the view's pixels: stored width x zoom x the screen's pixel ratio.
    // The view lays its columns and bands out in these, as its primitives are sized.
    float GetPixelWidth() const;
    float GetUnzoomedWidth() const { return FWidth; }
    int GetMinWidth() const { return FMinWidth; }
    void SetMinWidth(int Width);
    int GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Width);
    bool IsHidingEnabled() const { return FHidingEnabled; }
    void SetHidingEnabled(bool Value) { FHidingEnabled = Value; }
    bool IsMovingEnabled() const { return FMovingEnabled; }
    void SetMovingEnabled(bool Value) { FMovingEnabled = Value; }
    bool IsHorSizingEnabled() const { return FHorSizingEnabled; }
    void SetHorSizingEnabled(bool Value) { FHorSizingEnabled = Value; }
    TKestGridTableColumnEditor *ColumnEditor() const { return FColumnEditor; }
    // Not owned; the header cell replaces its editor graphic.
    void SetColumnEditor(TKestGridTableColumnEditor *Editor);

    // The width arguments below are in the view's pixels (see GetPixelWidth).
    // Shown width bounded by the view's minimum first and its maximum last (the maximum
    // wins when they cross; one a float's noise below the minimum is the minimum).
    float ClampWidth(float Width) const;
    // The same bounding between the given limits.
    static float ClampBetween(float Width, float Min, float Max);
    // Whether Width is Limit but for float noise: a length summed from zoomed widths, or
    // stored unzoomed and zoomed again, lands a hair beside the limit it was taken from
    // (a minimum of 18 at zoom 0.9 comes back as 17.999985).
    static bool IsNearLimit(float Width, float Limit);
    // Clamps, stores unzoomed and sizes the header cell (plus the group indent where the
    // view gives it).
    void ApplyWidth(float Width);
    // Stores a width the caller checked, unclamped, and sizes the header cell.
    void StoreWidth(float Width);
    // What StoreWidth keeps of Width at Zoom.
    static float UnzoomedWidth(float Width, float Zoom) { return Width / Zoom; }
    // Whole pixels for a zoomed width. A stored width zoomed again is off by float noise
    // (55 at zoom 1.3 gives 71.49999, 71.5 stored at 1.3 and zoomed back 71.50001): the
    // noise goes first, so that a width rounds the same way however it was reached.
    static int WholePixels(double ZoomedWidth);
    // Sizes the header cell from the stored width at the current zoom, plus the group
    // indent where the view gives it (which comes and goes with grouping).
    void UpdateHeaderCellWidth();
    // The width rectangle at the current zoom, rounded.
    TRect GetZoomedRect() const;
    TKestGridTableColumnBase *GetPrevColumn() const;
    TKestGridTableColumnBase *GetMasterColumn();

    TKestGridTableColumnGraphic *HeaderCell() const;
    // The header panel hands the column its cell.
    void SetHeaderCell(std::unique_ptr<TKestGridTableColumnGraphic> Cell);

private:
    TKestGridColumnFixedKind FFixedKind = FixedNone;
    float FWidth = DefaultWidth;
    bool FHidingEnabled = true;
    bool FMovingEnabled = true;
    bool FHorSizingEnabled = true;
    int FMinWidth = DefaultMinWidth;
    int FMaxWidth = DefaultMaxWidth;
    TKestGridTableColumnEditor *FColumnEditor = nullptr; // not owned
};

enum TKestGridCellButtonKind : uint8_t { ChoiceButton, SelectButton, ClearButton, TextButton, IconButton };
enum TKestGridCellButtonPosition : uint8_t { LeftPosition, RightPosition };
enum TKestGridCellButtonActivatePolicy : uint8_t {
    FixedPolicy,
    FluentFixedPolicy,
    MouseOverPolicy,
    FluentMouseOverPolicy,
    FocusPolicy,
    FluentFocusPolicy
};

class TKestGridTableColumn;

struct TKestGridCellButtonInfo
{
    TKestGridCellButtonInfo(TKestGridTableColumn *AColumn, TKestGridCellButtonKind AKind,
                            TKestGridCellButtonPosition APosition, TKestGridCellButtonActivatePolicy APolicy,
                            const QImage &AIcon, int AButtonWidth, const QString &ATitleText);

    // In the view's pixels: ButtonWidth when set, else the view's CellButtonWidth, else a
    // header text line; plus the title's width and 3 when there is a title.
    int GetButtonWidth() const;
    // The title's width and 3 in the view's pixels; 0 without a title.
    int GetTitleWidth() const;

    int ButtonWidth = -1; // logical pixels
    TKestGridTableColumn *Column; // not owned: the owner
    TKestGridCellButtonKind Kind;
    TKestGridCellButtonPosition Position;
    TKestGridCellButtonActivatePolicy Policy;
    QImage Icon;
    QString TitleText;
};

class TKestGridTableColumn : public TKestGridTableColumnBase
{
public:
    TKestGridTableColumn(TKestGridTableView *View, int ModelColumn, const QString &Caption);
    ~TKestGridTableColumn() override;

    // --- overrides -----------------------------------------------------------------
    // Leaves the visual order at once, so walks during the rest of the removal skip it.
    void BeforeDestroy() override;
    void DoClick(const TPointF &Pos, TMouseButton Button, TShiftState Shift) override;
    void InitStyleOption(TKestStyleOptionHeader &Option) override;
    bool NeedHeaderHints() const override;
    float GetLayoutMinWidth() const override;
    float GetLayoutMaxWidth() const override;
    TKestGridModelDataBinding *GetDataBinding() const override { return FDataBinding.get(); }
    bool IsSortEnabled() const override { return FSortEnabled; }
    void SetSortOrder(TKestGridSortOrder Order) override;
    void SetGroupIndex(int GroupIndex) override;
    int GetGroupIndex() const override;
    // Created on first use through the view.
    TKestGridEditorRepositoryAbstract *GetEditorRepository() const override;
    // The repository when it has been made; nullptr before its first use (never makes one).
    TKestGridEditorRepositoryAbstract *FindEditorRepository() const { return FEditorRepository.get(); }

    // The sort click: Shift keeps the other sorted columns, Ctrl removes this one's sort.
    void DoClick(TShiftState Shift);

    TKestGridSortOrder GetSortOrder() const;
    bool IsSortLocaleAware() const { return FSortLocaleAware; }
    void SetSortLocaleAware(bool Value) { FSortLocaleAware = Value; }
    bool GetSortCaseSensitivity() const { return FSortCaseSensitivity; }
    void SetSortCaseSensitivity(bool Value) { FSortCaseSensitivity = Value; }
    // False also removes the column's sort.
    void SetSortEnabled(bool Value);
    bool IsGroupSortEnabled() const { return FGroupSortEnabled; }
    void SetGroupSortEnabled(bool Value);
    bool IsGroupingEnabled() const { return FGroupingEnabled; }
    // False also ungroups the column.
    void SetGroupingEnabled(bool Value);
    bool IsHidingOnGroupingEnabled() const { return FHidingOnGroupingEnabled; }
    void SetHidingOnGroupingEnabled(bool Value) { FHidingOnGroupingEnabled = Value; }
    int GetLayouterRow() const { return FLayouterRow; }
    void SetLayouterRow(int Row) { FLayouterRow = Row; }
    // The lines below the column's cell that no other cell of its band takes (a cell
    // shorter than its header row, the last row of a band with fewer rows): the data
    // cell reaches over them, so the row shows no gap there.
    int GetLayouterFillRows() const { return FLayouterFillRows; }
    void SetLayouterFillRows(int Rows) { FLayouterFillRows = Rows; }

    // The editor kind's ordinal (0 = automatic: chosen by the bound field's type); the
    // editors name the kinds. A change drops the repository.
    int GetEditorType() const { return FEditorType; }
    void SetEditorType(int Type);
    // The repository class of the custom editor type: the column's own, before the kind
    // registered for every custom column (RegisterEditorKind). Stored only: the current
    // repository stays until the editor type changes.
    const TKestGridEditorRepositoryClass &GetCustomEditorRepositoryClass() const { return FCustomRepositoryClass; }
    void SetCustomEditorRepositoryClass(TKestGridEditorRepositoryClass Class);
    // Drops the editor settings of the old repository and installs Repository. An editor
    // open in the column is cancelled, and every cell of the column drops the editor made
    // from the old repository before that repository is freed.
    void ReplaceEditorRepository(std::unique_ptr<TKestGridEditorRepositoryAbstract> Repository);

    // The view option FilterEnabled and the column's own flag.
    bool IsFilterEnabled() const;
    bool GetOwnFilterEnabled() const { return FFilterEnabled; }
    void SetFilterEnabled(bool Value);
    TKestGridFilterValueCondition *GetFilterCondition() const { return FFilterCondition.get(); }
    void SetFilterCondition(std::unique_ptr<TKestGridFilterValueCondition> Condition);
    TKestGridColumnFilterPopupAbstract *GetFilterPopup() const { return FFilterPopup.get(); }
    void SetFilterPopup(std::unique_ptr<TKestGridColumnFilterPopupAbstract> Popup);
    // Hands the popup over without freeing it (a popup that discards itself from one of its
    // own handlers frees itself later).
    std::unique_ptr<TKestGridColumnFilterPopupAbstract> TakeFilterPopup() { return std::move(FFilterPopup); }
    // Frees the value condition and the filter popup.
    void ClearFilter();

    void SetFooterSummary(TKestGridSummaryType Type);
    void SetGroupSummary(TKestGridTableColumn *GroupColumn, TKestGridSummaryType Type);
    void SetDefaultGroupSummary(TKestGridSummaryType Type);

    // Index of the new button. Width (logical pixels) -1: the view's CellButtonWidth, else
    // the default cell height less 1; a title adds its width and 3.
    int AddButton(TKestGridCellButtonKind Kind, TKestGridCellButtonPosition Position,
                  TKestGridCellButtonActivatePolicy Policy, const QImage &Icon, const QString &Title, int Width);
    bool RemoveButton(int Index);
    int GetButtonCount() const { return int(FButtons.size()); }
    const TKestGridCellButtonInfo &GetButton(int Index) const { return *FButtons.at(size_t(Index)); }
    // Sum of the buttons' widths, in the view's pixels.
    int GetButtonsWidth() const;

    // The caption's width in the column font + 21, applied without a layout notification.
    void BestFit();

private:
    void UpdateCellButtons();
    // After a button came or went: the cells' buttons and the column's width within its limits.
    void ButtonsChanged();

    std::unique_ptr<TKestGridModelDataBinding> FDataBinding;
    bool FSortLocaleAware = false;
    bool FSortCaseSensitivity = false;
    bool FSortEnabled = true;
    bool FGroupSortEnabled = true;
    bool FGroupingEnabled = true;
    bool FHidingOnGroupingEnabled = true;
    int FLayouterRow = 0;
    int FLayouterFillRows = 0;
    mutable std::unique_ptr<TKestGridEditorRepositoryAbstract> FEditorRepository;
    int FEditorType = 0;
    TKestGridEditorRepositoryClass FCustomRepositoryClass;
    bool FFilterEnabled = true;
    std::unique_ptr<TKestGridFilterValueCondition> FFilterCondition;
    std::unique_ptr<TKestGridColumnFilterPopupAbstract> FFilterPopup;
    std::vector<std::unique_ptr<TKestGridCellButtonInfo>> FButtons;
};
