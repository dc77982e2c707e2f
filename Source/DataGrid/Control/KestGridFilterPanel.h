#pragma once

// The filter panel: the status strip along the bottom of a view that shows the active
// filter (a check box switching it on and off, its text as a flat button opening the
// history popup, an auto-hide pin, an optional filter editor button, a close button
// removing the filter, and a status line with row and condition counts), and the filter
// history popup, a shadowed callout above the panel listing the last filters as push
// buttons; clicking one re-applies it.
//
// The view graphic creates the panel hidden, places it and slides it in and out; the
// view's ShowFilterPanel makes it visible. The popup is a child of the view graphic (so
// it can lie above the rows) but belongs to the panel, which frees it first.

#include <QString>

#include <optional>
#include <vector>

#include "KestGridButtons.h"
#include "KestPainter.h"
#include "KestStyledPrimitive.h"

class QObject;
class TKestGridFilterHistory;
class TKestGridFilterHistoryPopupPrimitive;
class TKestGridViewBase;

class TKestGridFilterPanelPrimitive : public TKestStyledGraphicPrimitive
{
public:
    static constexpr int PanelSpacing = 3;
    static constexpr int PopupSideGap = 7;
    static constexpr int PopupGapAbove = 14;
    static constexpr int PopupMaxWidth = 900;

    // ParentPrimitive is the view graphic.
    TKestGridFilterPanelPrimitive(TKestGraphicPrimitive *ParentPrimitive, TKestGridViewBase *View);
    ~TKestGridFilterPanelPrimitive() override;

    void UpdateLayout() override;
    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;
    void RectChangedEvent(const TRect &Rect) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;

    void SetFilterText(const QString &Text);
    void SetFilterChecked(bool Checked);
    void SetFilterStatus(unsigned RowCount, unsigned FilteredRowCount, unsigned ConditionCount);
    void SetHistoryWindowVisible(bool Visible);
    bool IsHistoryWindowVisible() const;
    void UpdateHistoryPopupLayout();
    void UpdateFilterState();

    void CheckFilterActive(QObject *Sender);
    void FilterTextClicked(TKestGridShadeButtonPrimitive *Sender);
    void CloseFilterClicked(TKestGridShadeButtonPrimitive *Sender);
    void AutoHideClicked(TKestGridShadeButtonPrimitive *Sender);

    TKestGridViewBase *GetView() const { return FView; }
    QString GetStatusText() const { return FStatusText; }
    TKestGridCheckBoxPrimitive *ActiveCheckBox() const { return FActiveCheckBox; }
    TKestGridShadeButtonPrimitive *TextButton() const { return FTextButton; }
    TKestGridPinButtonPrimitive *AutoHideButton() const { return FAutoHideButton; }
    TKestGridPushButtonPrimitive *FilterEditorButton() const { return FFilterEditorButton; }
    TKestGridCloseButtonPrimitive *CloseButton() const { return FCloseButton; }
    TKestGridFilterHistoryPopupPrimitive *HistoryPopup() const { return FHistoryPopup; }

private:
    void CreateButtons();
    // The grid header font option scaled by 0.9, in which the status line is drawn.
    QFont StatusFont() const;
    // The view's layout primitive (the view graphic); null before the view has one.
    TKestGraphicPrimitive *ViewGraphic() const;

    TKestGridViewBase *FView; // not owned
    TKestGridCheckBoxPrimitive *FActiveCheckBox = nullptr;         // child
    TKestGridShadeButtonPrimitive *FTextButton = nullptr;          // child
    TKestGridPinButtonPrimitive *FAutoHideButton = nullptr;        // child
    TKestGridPushButtonPrimitive *FFilterEditorButton = nullptr;   // child
    TKestGridCloseButtonPrimitive *FCloseButton = nullptr;         // child
    QString FStatusText;
    // Owned by the panel although a child of the view graphic: the destructor frees it.
    TKestGridFilterHistoryPopupPrimitive *FHistoryPopup = nullptr;
};

class TKestGridFilterHistoryPopupPrimitive : public TKestGridWinShadowedPrimitive
{
public:
    static constexpr int TitleHeight = 30;
    static constexpr int BottomMargin = 30;
    static constexpr int SideMargin = 10;
    static constexpr int CornerRadius = 5;
    static constexpr int ArrowHeight = 10;
    static constexpr int ItemGap = 3;

    // History may be null (a popup without entries).
    TKestGridFilterHistoryPopupPrimitive(TKestGraphicPrimitive *Parent, TKestGridFilterHistory *History);
    ~TKestGridFilterHistoryPopupPrimitive() override;

    void UpdateLayout() override;
    TSize SizeHint() override;
    void PaintBackground(TKestPainter &Painter) override;

    void RebuildItems();
    void ItemClicked(TKestGridShadeButtonPrimitive *Sender);
    void CloseClicked(TKestGridShadeButtonPrimitive *Sender);

    // Raised after an item re-applied its history entry and the popup hid; the panel
    // shows the view's filter panel from it.
    std::function<void(TKestGridFilterHistoryPopupPrimitive *Sender)> OnItemApplied;

    int ItemCount() const { return int(FItems.size()); }
    TKestGridPushButtonPrimitive *Item(int Index) const { return FItems[size_t(Index)]; }
    TKestGridCloseButtonPrimitive *CloseButton() const { return FCloseButton; }

private:
    std::vector<TKestGridPushButtonPrimitive *> FItems; // children of the popup
    TKestGridFilterHistory *FHistory;                   // not owned
    TKestGridCloseButtonPrimitive *FCloseButton = nullptr; // child
    std::optional<TSize> FSizeHint; // measured on first use
};
