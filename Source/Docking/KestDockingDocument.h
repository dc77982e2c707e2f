#pragma once

// The document area: the optional centre of the site (or of a floating window) where
// documents are tabbed in groups split side by side.
//
//   TKestDockDocumentLayoutPanel         a split of document groups (kind Document)
//   TKestDockDocumentTabbedLayoutPanel   a group of documents: tabs on top, no title
//   TKestDockDocumentPanel               a control panel docked only inside a group
//
// Which drags the area takes (CanDock):
//   document area   only Inside, and only a drag holding documents and tool panels
//   document group  Inside for documents; a side of a group for a drag without
//                   documents, the outer sides only at the first or last group; with
//                   Center, a side unless it runs along a split of several tool groups

#include "KestDockingControlPanel.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"

class TKestDockDocumentTabbedLayoutPanel;

class TKestDockDocumentLayoutPanel : public TKestDockSplitLayoutPanel
{
    Q_OBJECT

public:
    explicit TKestDockDocumentLayoutPanel(TKestDockPanelManager *Manager);

    Kind GetLayoutType() const override { return Kind::Document; }
    TKestDockTabPosition GetTabPosition() const { return FTabPosition; }

    TKestDockPanelBase *Clone(TKestDockPanelMap *PanelMap) override;
    void Assign(TKestDockPanelBase *Source, TKestDockPanelMap *PanelMap) override;
    // The site's area is empty exactly when the central panel is hidden; one in a
    // floating window when it holds no document and the window no tool panel.
    bool IsEmpty() const override;
    bool IsSplitEmpty() const { return TKestDockLayoutPanel::IsEmpty(); }
    bool CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool Center) override;
    // The group of the active document, else the first group; null without groups.
    TKestDockDocumentTabbedLayoutPanel *GetActivTabbedLayout() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    TKestDockTabPosition FTabPosition = TKestDockTabPosition::TopTabPosition;
};

class TKestDockDocumentTabbedLayoutPanel : public TKestDockTabbedLayoutPanel
{
    Q_OBJECT

public:
    explicit TKestDockDocumentTabbedLayoutPanel(TKestDockPanelManager *Manager);

    TKestDockPanelBase *Clone(TKestDockPanelMap *PanelMap) override;
    bool CanDock(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool Center) override;
    bool IsTitleVisible() const override { return false; }
    bool IsTabsVisible() const override { return true; }

protected:
    void UpdateTabBar() override;
    void SetChildrenGeometry(const TRectF &Rect) override;

private:
    bool CanDockBesideInSplit(TKestDockPanelArea Area, TKestDockPanelBase *DragPanel, bool Center) const;
};

class TKestDockDocumentPanel : public TKestDockControlPanel
{
    Q_OBJECT

public:
    TKestDockDocumentPanel(TKestDockPanelManager *Manager, const QString &Caption);

    TKestDockPanelAreas GetAllowedAreas() const override { return {TKestDockPanelArea::InsideDockPanelArea}; }
    // Remembers the size it gets; hidden behind another tab: an empty rectangle, and
    // invisible.
    void SetGeometry(const TRectF &Rect) override;
};

// Panel itself when it is a document area, else the nearest document area above it.
TKestDockDocumentLayoutPanel *DocumentLayoutOf(TKestDockPanelBase *Panel);
