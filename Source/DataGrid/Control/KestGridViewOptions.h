#pragma once

// The appearance and behaviour settings every grid view shares: grid lines, fonts and
// colours, scroll bars, zoom, the group-by panel, the filter panel, selection, the new
// row and the view border.
//
// Every setter stores the value, asks the view for the update the setting needs (a
// relayout, a repaint of the grid or of the layout, a border update) and raises
// OnChange. A setter given the stored value does nothing, except the few that are
// always notified (GridLines, NewRowText, CellPalette, DragEnabled, DropEnabled,
// CellButtonAutoRaise, CellButtonWidth); GroupsHeaderTextFont, GroupsHeaderHeight and
// AutoCreateColumns never raise OnChange.
//
// Each published property has an IsXxxStored() query: True when a layout writer or a
// form description should write the property (the value differs from its default, or
// the property is always written).

#include "KestPalette.h"
#include "KestTypes.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>

class TKestGridViewBase;

enum TKestGridLinesStyle : uint8_t {
    LinesNone = 0,
    LinesBoth = 1,
    LinesBoth2D = 2,
    LinesHorizontal = 3,
    LinesHorizontal2D = 4,
    LinesVertical = 5,
};

enum TKestGridScrollBarsMode : uint8_t {
    ScrollNone = 0,
    ScrollBoth = 1,
    ScrollHorizontal = 2, // only the vertical bar
    ScrollVertical = 3,   // only the horizontal bar
    ScrollAuto = 4,
};

enum TKestGridScrollItemStyle : uint8_t { ScrollByItem = 0, ScrollByPixel = 1 };

enum TKestGridSelectionPolicy : uint8_t {
    IgnoreSelection = 0,
    RowSelection = 1,
    CellSelection = 2,
    MultiRowSelection = 3,
    MultiCellSelection = 4,
};

enum TKestGridRowHighlightEffect : uint8_t { RowFlashEffect = 0, RowAlphaEffect = 1 };

class TKestGridViewOptions
{
public:
    using TChangeEvent = std::function<void(TKestGridViewOptions *Sender)>;

    static constexpr TAlphaColor DefaultGridLineColor = 0xFFD3D3D3;
    static constexpr TAlphaColor DefaultGroupsHeaderTextColor = 0xFFFFFFFF;
    static constexpr TAlphaColor DefaultBorderColor = 0xFFA9A9A9;
    static constexpr int DefaultNewRowFlashInterval = 70;
    static constexpr float DefaultNewRowOpacity = 0.7f;
    static QString DefaultGroupsHeaderText();
    static QString DefaultNewRowText();

    // View must be given; the cell palette starts as a copy of the grid control's palette.
    explicit TKestGridViewOptions(TKestGridViewBase *View);
    virtual ~TKestGridViewOptions();
    TKestGridViewOptions(const TKestGridViewOptions &) = delete;
    TKestGridViewOptions &operator=(const TKestGridViewOptions &) = delete;

    TKestGridViewBase *GetView() const { return FView; }

    // Copies every setting of Source through the setters (the view and OnChange stay).
    virtual void Assign(const TKestGridViewOptions &Source);

    // Raises OnChange(this) when assigned.
    void DoChange();
    TChangeEvent OnChange;

    // --- published properties ------------------------------------------------------
    bool GetFieldChooserEnabled() const { return FFieldChooserEnabled; }
    void SetFieldChooserEnabled(bool Value);
    bool GetAlternatingRowColors() const { return FAlternatingRowColors; }
    void SetAlternatingRowColors(bool Value);
    TKestGridLinesStyle GetGridLines() const { return FGridLines; }
    void SetGridLines(TKestGridLinesStyle Value);
    // The colour of GridLineBrush.
    TAlphaColor GetGridLineColor() const { return FGridLineBrush.Color; }
    void SetGridLineColor(TAlphaColor Value);
    int GetGridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);
    const TBrush &GetGridLineBrush() const { return FGridLineBrush; }
    void SetGridLineBrush(const TBrush &Value);
    TStrokeDash GetGridLineStrokeDash() const { return FGridLineStrokeDash; }
    void SetGridLineStrokeDash(TStrokeDash Value);
    TKestGridScrollBarsMode GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TKestGridScrollBarsMode Value);
    bool GetGroupsHeader() const { return FGroupsHeader; }
    void SetGroupsHeader(bool Value);
    const QFont &GetColumnFont() const { return FColumnFont; }
    // Also sets ColumnHeight to the font's rounded size.
    void SetColumnFont(const QFont &Value);
    // The colour of the column brush.
    TAlphaColor GetColumnTextColor() const { return FColumnBrush.Color; }
    void SetColumnTextColor(TAlphaColor Value);
    const TBrush &GetColumnBrush() const { return FColumnBrush; }
    const QFont &GetCellFont() const { return FCellFont; }
    void SetCellFont(const QFont &Value);
    bool GetZoomEnabled() const { return FZoomEnabled; }
    void SetZoomEnabled(bool Value);
    // The stored factor while zoom is enabled, else 1.0.
    float GetZoomFactor() const { return FZoomEnabled ? FZoomFactor : 1.0f; }
    // The stored factor whether zoom is enabled or not.
    float GetStoredZoomFactor() const { return FZoomFactor; }
    // The zoom times the screen's device pixel ratio: what a logical length (a column's
    // or band's stored width and limits) is multiplied by to give the view's pixels.
    float GetLengthScale() const;
    // A logical length in the view's pixels: Length times GetLengthScale, rounded.
    int GetScaledLength(int Length) const;
    // The screen's device pixel ratio the view is laid out at (1 without a grid).
    float GetScreenScale() const;
    // Stores any positive finite factor (the view's zoom commands clamp it); zero,
    // negative, NaN and infinite factors are refused and the stored one stays.
    void SetZoomFactor(float Value);
    bool GetZoomIndicatorActive() const { return FZoomIndicatorActive; }
    void SetZoomIndicatorActive(bool Value);
    const TBrush &GetGroupsHeaderBrush() const { return FGroupsHeaderBrush; }
    void SetGroupsHeaderBrush(const TBrush &Value);
    // The colour of GroupsHeaderBrush.
    TAlphaColor GetGroupsHeaderColor() const { return FGroupsHeaderBrush.Color; }
    void SetGroupsHeaderColor(TAlphaColor Value);
    TAlphaColor GetGroupsHeaderTextColor() const { return FGroupsHeaderTextColor; }
    void SetGroupsHeaderTextColor(TAlphaColor Value);
    const QFont &GetGroupsHeaderTextFont() const { return FGroupsHeaderTextFont; }
    void SetGroupsHeaderTextFont(const QFont &Value);
    QString GetGroupsHeaderText() const { return FGroupsHeaderText; }
    void SetGroupsHeaderText(const QString &Value);
    // The stored height when above 0, else the grid metrics' group panel height
    // (three heights of GroupsHeaderTextFont).
    int GetGroupsHeaderHeight() const;
    int GetStoredGroupsHeaderHeight() const { return FGroupsHeaderHeight; }
    void SetGroupsHeaderHeight(int Value);
    // The colour of BackgroundBrush.
    TAlphaColor GetBackgroundColor() const { return FBackgroundBrush.Color; }
    void SetBackgroundColor(TAlphaColor Value);
    const TBrush &GetBackgroundBrush() const { return FBackgroundBrush; }
    void SetBackgroundBrush(const TBrush &Value);
    bool GetTransparentBackground() const { return FTransparentBackground; }
    void SetTransparentBackground(bool Value);
    bool GetFilterEnabled() const { return FFilterEnabled; }
    void SetFilterEnabled(bool Value);
    bool GetFilterPanelAutoHide() const { return FFilterPanelAutoHide; }
    void SetFilterPanelAutoHide(bool Value);
    int GetFilterPanelHeight() const { return FFilterPanelHeight; }
    void SetFilterPanelHeight(int Value);
    TKestGridScrollItemStyle GetScrollRowStyle() const { return FScrollRowStyle; }
    void SetScrollRowStyle(TKestGridScrollItemStyle Value);
    bool GetAutoCreateColumns() const { return FAutoCreateColumns; }
    void SetAutoCreateColumns(bool Value);
    bool GetRubberBandSelection() const { return FRubberBandSelection; }
    void SetRubberBandSelection(bool Value);
    TKestGridSelectionPolicy GetSelectionPolicy() const { return FSelectionPolicy; }
    void SetSelectionPolicy(TKestGridSelectionPolicy Value);
    TKestGridRowHighlightEffect GetNewRowHighlightEffect() const { return FNewRowHighlightEffect; }
    void SetNewRowHighlightEffect(TKestGridRowHighlightEffect Value);
    int GetNewRowFlashInterval() const { return FNewRowFlashInterval; }
    void SetNewRowFlashInterval(int Value);
    float GetNewRowOpacity() const { return FNewRowOpacity; }
    void SetNewRowOpacity(float Value);
    QString GetNewRowText() const { return FNewRowText; }
    void SetNewRowText(const QString &Value);

    // --- stored rules of the published properties ----------------------------------
    bool IsFieldChooserEnabledStored() const;
    bool IsAlternatingRowColorsStored() const;
    bool IsGridLinesStored() const;
    bool IsGridLineColorStored() const;
    bool IsGridLineWidthStored() const;
    bool IsGridLineBrushStored() const;
    bool IsGridLineStrokeDashStored() const;
    bool IsScrollBarsStored() const;
    bool IsGroupsHeaderStored() const;
    bool IsColumnFontStored() const { return true; }
    bool IsColumnTextColorStored() const;
    bool IsCellFontStored() const { return true; }
    bool IsZoomEnabledStored() const;
    bool IsZoomFactorStored() const;
    bool IsZoomIndicatorActiveStored() const;
    bool IsGroupsHeaderBrushStored() const;
    bool IsGroupsHeaderColorStored() const;
    bool IsGroupsHeaderTextColorStored() const;
    bool IsGroupsHeaderTextFontStored() const { return true; }
    bool IsGroupsHeaderTextStored() const;
    bool IsGroupsHeaderHeightStored() const { return true; }
    bool IsBackgroundColorStored() const;
    bool IsBackgroundBrushStored() const;
    bool IsTransparentBackgroundStored() const;
    bool IsFilterEnabledStored() const;
    bool IsFilterPanelAutoHideStored() const;
    bool IsFilterPanelHeightStored() const;
    bool IsScrollRowStyleStored() const;
    bool IsAutoCreateColumnsStored() const;
    bool IsRubberBandSelectionStored() const;
    bool IsSelectionPolicyStored() const;
    bool IsNewRowHighlightEffectStored() const;
    bool IsNewRowFlashIntervalStored() const;
    bool IsNewRowOpacityStored() const;
    bool IsNewRowTextStored() const;

    // --- settings with accessors only ----------------------------------------------
    bool GetColumnsAutoScroll() const { return FColumnsAutoScroll; }
    void SetColumnsAutoScroll(bool Value);
    int GetColumnHeight() const { return FColumnHeight; }
    void SetColumnHeight(int Value);
    // -1: from the cell font.
    int GetCellHeight() const { return FCellHeight; }
    void SetCellHeight(int Value);
    const TKestPalette &GetCellPalette() const { return FCellPalette; }
    TKestPalette &GetCellPalette() { return FCellPalette; }
    void SetCellPalette(const TKestPalette &Value);
    bool IsSortEnabled() const { return FSortEnabled; }
    // False clears the controller's sort rules.
    void SetSortEnabled(bool Value);
    bool IsGroupSortEnabled() const { return FGroupSortEnabled; }
    // False clears the controller's grouping.
    void SetGroupSortEnabled(bool Value);
    bool GetModelDecoration() const { return FModelDecoration; }
    void SetModelDecoration(bool Value);
    int GetBorderWidth() const { return FBorderWidth; }
    // Also clears BorderStyled.
    void SetBorderWidth(int Value);
    TAlphaColor GetBorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor Value);
    bool GetBorderStyled() const { return FBorderStyled; }
    void SetBorderStyled(bool Value);
    bool IsDragEnabled() const { return FDragEnabled; }
    void SetDragEnabled(bool Value);
    bool IsDropEnabled() const { return FDropEnabled; }
    void SetDropEnabled(bool Value);
    bool GetCellButtonAutoRaise() const { return FCellButtonAutoRaise; }
    void SetCellButtonAutoRaise(bool Value);
    // -1: the default width.
    int GetCellButtonWidth() const { return FCellButtonWidth; }
    void SetCellButtonWidth(int Value);

    // --- queries -------------------------------------------------------------------
    // MultiRowSelection or MultiCellSelection.
    bool IsMultiSelect() const;
    bool AllowFilterEditor() const { return false; }

    // --- hooks the table view options refine ---------------------------------------
    virtual void ClearGroupPalette() {}
    virtual bool IsRowAutoHeight() const { return false; }
    virtual bool IsNewRowAvailable() const { return false; }
    // CellHeight when above 0, else the line height of the cell font plus 4.
    virtual int GetDefaultCellHeight() const;
    virtual void ToggleFooter() {}
    virtual void ToggleGroupFooters() {}

protected:
    // The view's relayout request.
    void RequestLayout(double ZoomDelta = 0);
    void RepaintGrid();
    void RepaintLayout();
    // The layout's border from BorderWidth and BorderColor.
    void UpdateBorder();

private:
    TKestGridViewBase *FView; // not owned; outlives the options
    bool FFieldChooserEnabled = true;
    bool FAlternatingRowColors = true;
    TKestGridLinesStyle FGridLines = LinesBoth2D;
    int FGridLineWidth = 1;
    TBrush FGridLineBrush{TBrushKind::Solid, DefaultGridLineColor};
    TStrokeDash FGridLineStrokeDash = TStrokeDash::Solid;
    TKestGridScrollBarsMode FScrollBars = ScrollAuto;
    bool FGroupsHeader = true;
    QFont FColumnFont;
    TBrush FColumnBrush{TBrushKind::Solid, 0};
    QFont FCellFont;
    bool FZoomEnabled = true;
    float FZoomFactor = 1.0f;
    bool FZoomIndicatorActive = true;
    TBrush FGroupsHeaderBrush{TBrushKind::Solid, 0};
    TAlphaColor FGroupsHeaderTextColor = DefaultGroupsHeaderTextColor;
    QFont FGroupsHeaderTextFont;
    QString FGroupsHeaderText;
    int FGroupsHeaderHeight = -1;
    TBrush FBackgroundBrush{TBrushKind::Solid, 0};
    bool FTransparentBackground = false;
    bool FFilterEnabled = true;
    bool FFilterPanelAutoHide = false;
    int FFilterPanelHeight = -1;
    TKestGridScrollItemStyle FScrollRowStyle = ScrollByItem;
    bool FAutoCreateColumns = true;
    bool FRubberBandSelection = true;
    TKestGridSelectionPolicy FSelectionPolicy = RowSelection;
    TKestGridRowHighlightEffect FNewRowHighlightEffect = RowFlashEffect;
    int FNewRowFlashInterval = DefaultNewRowFlashInterval;
    float FNewRowOpacity = DefaultNewRowOpacity;
    QString FNewRowText;

    bool FColumnsAutoScroll = true;
    int FColumnHeight = -1;
    int FCellHeight = -1;
    TKestPalette FCellPalette;
    bool FSortEnabled = true;
    bool FGroupSortEnabled = true;
    bool FModelDecoration = true;
    int FBorderWidth = 0;
    TAlphaColor FBorderColor = DefaultBorderColor;
    bool FBorderStyled = true;
    bool FDragEnabled = false;
    bool FDropEnabled = false;
    bool FCellButtonAutoRaise = false;
    int FCellButtonWidth = -1;
};

// Registers TKestGridViewOptions and its published settings with the class registry, so
// form descriptions set them as View.Options.Xxx. Runs once; later calls do nothing.
void RegisterGridViewOptionsClass();
