#pragma once

// The banded view's options: the table view's, and the settings of bands: whether the band
// header rows show, the quick band button, band hints, what the user may do with bands,
// whether drag and drop may change nesting and rows, vertical sizing of columns, the band
// font and text colour, and how row spans act on data cells.
//
// Setters, each ending with OnChange:
//   BandsHeader, BandsQuickCustomization        only when changed; relayout
//   BandHeight, IgnoreRowSpanForCells, BandFont always; relayout
//   BandsQuickCustomizationMaxDropDownCount     always; the quick band button's rows
//   BandTextColor                               only when changed
//   the other flags                             always; stored only
// BandHeight is stored and announced; band rows take the band font's text height.

#include "KestGridTableViewOptions.h"

#include <QFont>

class TKestGridBandedTableView;

class TKestGridBandedTableViewOptions : public TKestGridTableViewOptions
{
public:
    // The band font starts as a bold copy of the column font, taken now.
    explicit TKestGridBandedTableViewOptions(TKestGridViewBase *View);
    ~TKestGridBandedTableViewOptions() override;

    bool GetBandsHeader() const { return FBandsHeader; }
    void SetBandsHeader(bool Value);
    bool GetBandsQuickMenuVisible() const { return FBandsQuickMenuVisible; }
    void SetBandsQuickMenuVisible(bool Value) { StoreBandSetting(FBandsQuickMenuVisible, Value); }
    bool GetBandsQuickCustomization() const { return FBandsQuickCustomization; }
    void SetBandsQuickCustomization(bool Value);
    bool GetBandHeaderHints() const { return FBandHeaderHints; }
    void SetBandHeaderHints(bool Value) { StoreBandSetting(FBandHeaderHints, Value); }
    // Rows of the quick band button's drop-down; 0 = all.
    int GetBandsQuickCustomizationMaxDropDownCount() const { return FBandsDropDownCount; }
    void SetBandsQuickCustomizationMaxDropDownCount(int Value);
    bool IsBandHidingEnabled() const { return FBandHidingEnabled; }
    void SetBandHidingEnabled(bool Value) { StoreBandSetting(FBandHidingEnabled, Value); }
    bool IsBandMovingEnabled() const { return FBandMovingEnabled; }
    void SetBandMovingEnabled(bool Value) { StoreBandSetting(FBandMovingEnabled, Value); }
    // A dragged band may use the upper and lower fifths of a cell to change nesting.
    bool GetChangeNestedBandOnMoving() const { return FChangeNestedBandOnMoving; }
    void SetChangeNestedBandOnMoving(bool Value) { StoreBandSetting(FChangeNestedBandOnMoving, Value); }
    // A dragged column may use the upper and lower fifths to change rows or enter a band.
    bool GetChangeColumnRowOnMoving() const { return FChangeColumnRowOnMoving; }
    void SetChangeColumnRowOnMoving(bool Value) { StoreBandSetting(FChangeColumnRowOnMoving, Value); }
    bool IsColumnVerSizingEnabled() const { return FColumnVerSizingEnabled; }
    void SetColumnVerSizingEnabled(bool Value) { StoreBandSetting(FColumnVerSizingEnabled, Value); }
    bool IsBandHorSizingEnabled() const { return FBandHorSizingEnabled; }
    void SetBandHorSizingEnabled(bool Value) { StoreBandSetting(FBandHorSizingEnabled, Value); }
    // The colour of the band brush.
    TAlphaColor GetBandTextColor() const { return FBandBrush.Color; }
    void SetBandTextColor(TAlphaColor Value);
    const TBrush &GetBandBrush() const { return FBandBrush; }
    const QFont &GetBandFont() const { return FBandFont; }
    void SetBandFont(const QFont &Value);
    int GetBandHeight() const { return FBandHeight; }
    void SetBandHeight(int Value);
    // On: each header row adds one cell line to a data row, and data cells are one line
    // tall whatever their span.
    bool GetIgnoreRowSpanForCells() const { return FIgnoreRowSpanForCells; }
    void SetIgnoreRowSpanForCells(bool Value);

private:
    void BandLayoutChanged();
    // Stores a setting nothing else reads at once, and notifies.
    void StoreBandSetting(bool &Field, bool Value);

    bool FBandsHeader = true;
    bool FBandsQuickMenuVisible = true;
    bool FBandsQuickCustomization = true;
    bool FBandHeaderHints = true;
    int FBandsDropDownCount = 0;
    bool FBandHidingEnabled = true;
    bool FBandMovingEnabled = true;
    bool FChangeNestedBandOnMoving = true;
    bool FChangeColumnRowOnMoving = true;
    bool FColumnVerSizingEnabled = true;
    bool FBandHorSizingEnabled = true;
    TBrush FBandBrush{TBrushKind::Solid, 0};
    QFont FBandFont;
    int FBandHeight = -1;
    bool FIgnoreRowSpanForCells = false;
};

// Registers TKestGridBandedTableViewOptions (with the table view options as its base
// class) and its published setting BandTextColor with the class registry. Runs once.
void RegisterGridBandedTableViewOptionsClass();
