#pragma once

// The settings only the table view (and the banded view, which derives from it)
// understands: the header row and its quick buttons, row select boxes and frozen-row
// buttons, the column permissions, the separator of fixed columns, group rows with their
// per-depth palettes, summaries, the new-row place, selection decoration, automatic row
// heights, menus, the fast-scroll fade and the last-column rule.
//
// Setters follow the view options' rules: store, ask the view for what the setting needs
// (a relayout, a repaint), then raise OnChange. "Only when changed" setters do nothing for
// the stored value; the others always notify.

#include "KestGridViewOptions.h"

#include <QFont>

#include <cstdint>
#include <map>

class TKestGridTableView;

enum TKestGridGroupRowStyle : uint8_t { GroupStandard = 0, GroupMicrosoftOutlook = 1 };
enum TKestGridGroupSummaryPlace : uint8_t { GroupSummaryHide = 0, GroupSummaryRow = 1, GroupSummaryFooter = 2 };
enum TKestGridNewRowPlace : uint8_t { NewRowNone = 0, NewRowTop = 1, NewRowBottom = 2 };

class TKestGridTableViewOptions : public TKestGridViewOptions
{
public:
    static constexpr TAlphaColor DefaultFixedSeparatorColor = 0xFF000000;
    static constexpr int DefaultFixedSeparatorWidth = 2;
    static constexpr TAlphaColor CompactGridLineColor = 0xFFE3EFFF;
    static constexpr TAlphaColor CompactBackgroundColor = 0xFFFFFFFF;

    explicit TKestGridTableViewOptions(TKestGridViewBase *View);
    ~TKestGridTableViewOptions() override;

    // --- published properties ------------------------------------------------------
    bool GetColumnAutoWidth() const { return FColumnAutoWidth; }
    void SetColumnAutoWidth(bool Value);
    bool GetColumnsHeader() const { return FColumnsHeader; }
    void SetColumnsHeader(bool Value);
    bool GetColumnsQuickMenuVisible() const { return FColumnsQuickMenuVisible; }
    void SetColumnsQuickMenuVisible(bool Value);
    bool GetColumnsQuickCustomization() const { return FColumnsQuickCustomization; }
    void SetColumnsQuickCustomization(bool Value);
    // Rows of the quick customization popup shown without scrolling; 0 = all.
    int GetColumnsQuickCustomizationMaxDropDownCount() const { return FColumnsDropDownCount; }
    void SetColumnsQuickCustomizationMaxDropDownCount(int Value);
    bool GetRowsQuickSelection() const { return FRowsQuickSelection; }
    void SetRowsQuickSelection(bool Value);
    bool IsRowFrozenButtonVisible() const { return FRowFrozenButtonVisible; }
    void SetRowFrozenButtonVisible(bool Value);
    bool GetFrozenPlaceQuickSelection() const { return FFrozenPlaceQuickSelection; }
    void SetFrozenPlaceQuickSelection(bool Value);
    bool GetRowAutoHeight() const { return FRowAutoHeight; }
    void SetRowAutoHeight(bool Value);
    bool IsMainMenuEnabled() const { return FMainMenuEnabled; }
    void SetMainMenuEnabled(bool Value);
    bool IsSummaryMenuEnabled() const { return FSummaryMenuEnabled; }
    void SetSummaryMenuEnabled(bool Value);
    bool IsFocusFollowsMouse() const { return FFocusFollowsMouse; }
    void SetFocusFollowsMouse(bool Value);
    bool GetFastScrollEffect() const { return FFastScrollEffect; }
    void SetFastScrollEffect(bool Value);
    bool GetMoveLastColumn() const { return FMoveLastColumn; }
    void SetMoveLastColumn(bool Value);
    TKestGridNewRowPlace GetNewRowPlace() const { return FNewRowPlace; }
    void SetNewRowPlace(TKestGridNewRowPlace Value);
    TKestGridGroupSummaryPlace GetGroupSummaryPlace() const { return FGroupSummaryPlace; }
    void SetGroupSummaryPlace(TKestGridGroupSummaryPlace Value);
    const QFont &GetGroupRowFont() const { return FGroupRowFont; }
    void SetGroupRowFont(const QFont &Value);
    // -1 (or any value up to 0): measured from the group row font.
    int GetGroupRowHeight() const { return FGroupRowHeight; }
    void SetGroupRowHeight(int Value);
    TKestGridGroupRowStyle GetGroupRowStyle() const { return FGroupRowStyle; }
    void SetGroupRowStyle(TKestGridGroupRowStyle Value);
    bool GetFooterSummaryVisible() const { return FFooterSummaryVisible; }
    void SetFooterSummaryVisible(bool Value);
    bool GetDecorateSelection() const { return FDecorateSelection; }
    void SetDecorateSelection(bool Value);

    // --- settings with accessors only ----------------------------------------------
    bool GetColumnHeaderHints() const { return FColumnHeaderHints; }
    void SetColumnHeaderHints(bool Value);
    TAlphaColor GetFixedSeparatorColor() const { return FFixedSeparatorColor; }
    void SetFixedSeparatorColor(TAlphaColor Value);
    int GetFixedSeparatorWidth() const { return FFixedSeparatorWidth; }
    void SetFixedSeparatorWidth(int Value);
    bool IsColumnHidingEnabled() const { return FIsColumnHidingEnabled; }
    void SetColumnHidingEnabled(bool Value);
    bool IsColumnMovingEnabled() const { return FIsColumnMovingEnabled; }
    void SetColumnMovingEnabled(bool Value);
    bool IsColumnHidingOnGroupingEnabled() const { return FIsColumnHidingOnGroupingEnabled; }
    void SetColumnHidingOnGroupingEnabled(bool Value);
    bool IsColumnHorSizingEnabled() const { return FIsColumnHorSizingEnabled; }
    void SetColumnHorSizingEnabled(bool Value);
    bool IsGroupingEnabled() const { return FIsGroupingEnabled; }
    // False also removes every group rule; True restores nothing.
    void SetGroupingEnabled(bool Value);

    // --- group palettes --------------------------------------------------------------
    // The palette of a group depth: stored, or computed once from the grid's palette with
    // the Dark colour shaded by (Depth mod 5) x 10 + 110 and stored.
    const TKestPalette &GetGroupPalette(int Depth);
    void SetGroupPalette(int Depth, const TKestPalette &Palette);
    // Also run when the grid's style changes, so computed palettes follow the new theme.
    void ClearGroupPalette() override;

    // --- derived heights -------------------------------------------------------------
    // In the view's pixels: CellHeight x zoom x the screen's pixel ratio rounded when
    // CellHeight > 0, else "Hg" measured in the cell font.
    int GetDefaultCellHeight() const override;
    // GroupRowHeight x zoom x the screen's pixel ratio rounded when GroupRowHeight > 0, else
    // "Hg" in the group row font.
    int GetDefaultGroupRowHeight() const;
    // GroupRowFont with its size times the zoom factor (not rounded).
    void GetZoomedGroupRowFont(QFont &Font) const;

    // --- hooks of the view options -------------------------------------------------
    bool IsRowAutoHeight() const override { return FRowAutoHeight; }
    bool IsNewRowAvailable() const override { return FNewRowPlace != NewRowNone; }
    void ToggleFooter() override { SetFooterSummaryVisible(!FFooterSummaryVisible); }
    void ToggleGroupFooters() override;

private:
    TKestGridTableView *TableView() const;
    // Relayout, then notify.
    void LayoutChanged();

    bool FColumnAutoWidth = false;
    bool FColumnsHeader = true;
    bool FColumnsQuickMenuVisible = true;
    bool FColumnsQuickCustomization = true;
    bool FRowsQuickSelection = false;
    bool FRowFrozenButtonVisible = false;
    bool FFrozenPlaceQuickSelection = false;
    bool FColumnHeaderHints = true;
    int FColumnsDropDownCount = 0;
    TAlphaColor FFixedSeparatorColor = DefaultFixedSeparatorColor;
    int FFixedSeparatorWidth = DefaultFixedSeparatorWidth;
    bool FIsColumnHidingEnabled = true;
    bool FIsColumnMovingEnabled = true;
    bool FIsColumnHidingOnGroupingEnabled = true;
    bool FIsColumnHorSizingEnabled = true;
    bool FIsGroupingEnabled = true;
    QFont FGroupRowFont;
    int FGroupRowHeight = -1;
    TKestGridGroupRowStyle FGroupRowStyle = GroupStandard;
    std::map<int, TKestPalette> FGroupPalette;
    bool FFooterSummaryVisible = false;
    TKestGridGroupSummaryPlace FGroupSummaryPlace = GroupSummaryHide;
    TKestGridNewRowPlace FNewRowPlace = NewRowNone;
    bool FDecorateSelection = false;
    bool FRowAutoHeight = false;
    bool FMainMenuEnabled = true;
    bool FSummaryMenuEnabled = true;
    bool FFocusFollowsMouse = false;
    bool FFastScrollEffect = true;
    bool FMoveLastColumn = false;
};

// Registers TKestGridTableViewOptions (with the view options as its base class) and its
// published settings with the class registry. Runs once.
void RegisterGridTableViewOptionsClass();
