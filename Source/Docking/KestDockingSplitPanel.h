#pragma once

// The split layout panel: children side by side (horizontal) or stacked (vertical)
// with a splitter bar between every two consecutive non-empty children. Root of the
// site's tree and of every floating window's tree.
//
// Insertion position: SetExtraInsertParam(Next, After) names where the next inserted
// child goes (before or after Next); the attachment consumes it, and later plain
// insertions append. While a single child is lifted into the parent
// (LiftSingleChild), insertion and removal act on index 0.

#include <memory>
#include <vector>

#include "KestDockingLayoutPanel.h"
#include "KestStyledPrimitive.h"

class TKestDockSplitLayoutPanel;

// The bar between two panes of a split. Its geometry comes from the split's layout
// pass. Dragging it with the left button changes the remembered dock sizes of what it
// separates and lets the next layout pass move everything; the limits keep every
// pane inside its minimum and maximum. Positions are in the reference control's
// local coordinates, the bar's geometry too (so an offset root split drags true).
class TKestDockSplitterBase : public TStyledControl
{
    Q_OBJECT

public:
    explicit TKestDockSplitterBase(TKestDockLayoutPanel *Panel);

    TKestDockLayoutPanel *LayoutPanel() const { return FLayoutPanel; }
    // True for a bar that lies horizontally and moves up and down.
    virtual bool IsHorizontal() const = 0;
    void UpdateCursor();
    QString GetDefaultStyleLookupName() const override { return QStringLiteral("splitterstyle"); }

    bool IsPressed() const { return !(FPressedPos == KestDockConst::NoPressPos); }
    // The drag, driven by positions in the reference control's coordinates (the mouse
    // handlers map the pointer and call these).
    void BeginDrag(TPointF Pos);
    void DragTo(TPointF Pos);
    void EndDrag();
    // The bar's rectangle in the reference control's local coordinates.
    TRectF GetSplitterGeometry() const;
    virtual QWidget *GetReferenceControl() const;

protected:
    // Turns a new bar rectangle into dock sizes.
    virtual void ApplySplitterGeometry(const TRectF &Rect, const TRectF &UnitedRect) = 0;
    // Fills both rectangles; false when the bar has no room to move.
    virtual bool CalcAllowedRect(TRectF &AllowedRect, TRectF &UnitedRect) = 0;
    const TRectF &AllowedRect() const { return FAllowedRect; }

    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    TPointF ReferencePos(const QMouseEvent *Event) const;

    TKestDockLayoutPanel *FLayoutPanel; // not owned: the split owns the splitter
    TRectF FAllowedRect;
    TRectF FUnitedRect;
    TPointF FPressedPos = KestDockConst::NoPressPos;
    TRectF FPressedGeometry;
};

class TKestDockPanelSplitter : public TKestDockSplitterBase
{
    Q_OBJECT

public:
    TKestDockPanelSplitter(TKestDockSplitLayoutPanel *Panel, TKestDockPanelBase *First, TKestDockPanelBase *Second);

    TKestDockPanelBase *First() const { return FFirst; }
    TKestDockPanelBase *Second() const { return FSecond; }
    bool IsHorizontal() const override;

protected:
    void ApplySplitterGeometry(const TRectF &Rect, const TRectF &UnitedRect) override;
    bool CalcAllowedRect(TRectF &AllowedRect, TRectF &UnitedRect) override;

private:
    TKestDockPanelBase *FFirst;  // not owned
    TKestDockPanelBase *FSecond; // not owned
};

class TKestDockSplitLayoutPanel : public TKestDockLayoutPanel
{
    Q_OBJECT

public:
    explicit TKestDockSplitLayoutPanel(TKestDockPanelManager *Manager,
                                       const QString &ClassName = KestDockClass::SplitLayout);
    ~TKestDockSplitLayoutPanel() override;

    Kind GetLayoutType() const override { return Kind::Split; }
    bool IsHorizontal() const { return FHorizontal; }
    // A turned split makes its bars anew.
    void SetHorizontal(bool Horizontal);

    void InsertChildPanel(TKestDockPanelBase *Panel) override;
    void RemoveChildPanel(TKestDockPanelBase *Panel) override;
    void SetExtraInsertParam(TKestDockPanelBase *Next, bool After);

    // For a new, empty split: PanelBase becomes its only child and lends its dock size.
    void Init(TKestDockPanelBase *PanelBase, bool IsHorizontal);
    // PanelBase takes OldPanel's place in the list; OldPanel is detached.
    void ReplacePanel(TKestDockPanelBase *OldPanel, TKestDockPanelBase *PanelBase);

    TKestDockPanelBase *Clone(TKestDockPanelMap *PanelMap) override;
    void Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap) override;
    void ResetForLoad() override;
    bool IsPanelBeforePosition(const TKestDockPanelBase *PanelBase, int IndexPosition) const;
    bool CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool Center) override;
    void GetMinMaxData(TKestDockMinMaxSize &MinMaxSize) const override;

    void SetGeometry(const TRectF &Rect) override;
    // Records the present lengths along the axis as dock sizes (own and children's).
    void AdjustSize();
    // The bars follow the children: marked here, rebuilt when next laid out or asked
    // for, so a batch of changes makes them once.
    void UpdateSplitters();
    int SplitterCount() const;
    TKestDockPanelSplitter *Splitter(int Index) const;
    void ChildLayoutChanged() override;

    // Sets FLength of every listed panel (weight, or -fixed length); with Apply the
    // filler's dock size takes the surplus.
    static void AdjustPanesLength(TKestDockPanelManager *Manager, const TKestDockPanelArray &PanelList,
                                  const TRectF &Rect, bool Horizontal, bool Apply, float &TotalLength,
                                  float &LengthAvail);
    void LayoutSplitChildren(const TRectF &Rect, const TKestDockPanelArray &PanelList);
    // The rectangle Child would get in Rect among PanelList; dock sizes stay untouched.
    static TRectF CalcChildRectInSplit(bool Horizontal, const TKestDockPanelArray &PanelList, const TRectF &Rect,
                                       const TKestDockPanelBase *Child);
    // Screen rectangle PanelBase would get in a new split with Near on side Area of Near.
    static TRect CalculatePanelsRectChild(TKestDockPanelBase *Near, TKestDockPanelBase *PanelBase,
                                          TKestDockPanelArea Area);
    // Screen rectangle Panel would get inserted into this split next to Target.
    TRect CalcInsertRectInSplit(TKestDockPanelArea Area, TKestDockPanelBase *Panel, TKestDockPanelBase *Target);

private:
    friend void LiftSingleChild(TKestDockLayoutPanel *Panel);

    void RebuildSplitters() const;
    void RaiseSplitters();

    mutable std::vector<std::unique_ptr<TKestDockPanelSplitter>> FSplitterList;
    mutable bool FSplittersDirty = false;
    bool FRecalcLayout = false;
    bool FHorizontal = false;
    TKestDockPanelBase *FNext = nullptr; // not owned
    bool FAfter = false;
    bool FReplaceParent = false;
};

// Replaces Panel in its parent split by Panel's only child; Panel is left without
// parent or child for the caller to free. Nothing when the parent is not a split.
void LiftSingleChild(TKestDockLayoutPanel *Panel);
