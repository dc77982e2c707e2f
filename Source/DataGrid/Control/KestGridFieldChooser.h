#pragma once

// The field chooser: the popup listing the columns (or bands) a view does not show, from
// which the user drags them back into the view.
//
//   TKestGridFieldChooserButtonPrimitive  the small button at the group panel's right edge;
//                                         it creates the popup (a child of the view graphic)
//   TKestGridFieldChooserPrimitive        the shadowed popup: one panel per field chooser
//                                         provider of the view (at most two), its outline a
//                                         body plus a tab around the button
//   TKestGridFieldChooserPanel            one provider's items as tabs under a title turned on
//                                         its side, or the provider's description when nothing
//                                         is listed
//
// Call flow: the view's change processing calls ColumnsUpdated (tabs kept in step with the
// providers' fields); the group panel's UpdateFieldChooserLayout asks the popup's SizeHint
// (UpdateSizeHint -> each panel's UpdateColumnViewLayout) and places it below the button.

#include <QFont>

#include <unordered_map>

#include "KestGridButtons.h"
#include "KestScrollable.h"

class TKestGridColumnBase;
class TKestGridFieldChooserButtonPrimitive;
class TKestGridFieldChooserPrimitive;
class TKestGridFieldChooserProviderAbstract;
class TKestGridGroupPanelPrimitive;
class TKestGridTabColumnPrimitiveBase;
class TKestGridViewBase;

class TKestGridFieldChooserPanel : public TKestScrollableGraphicPrimitive
{
public:
    TKestGridFieldChooserPanel(TKestGridFieldChooserPrimitive *Parent,
                               TKestGridFieldChooserProviderAbstract *Provider);
    ~TKestGridFieldChooserPanel() override;

    // Keeps one tab per field of the provider: tabs of fields still listed stay, tabs of
    // fields gone are freed, new fields get a new tab (made once the tabs are asked for or
    // shown).
    void ColumnsUpdated();
    // Places the tabs and answers the panel's size (see the .cpp for the rules).
    TSize UpdateColumnViewLayout(TSize FieldChooserButtonSize);

    QFont CreateTitleFont() const;
    QFont CreateDescriptionFont() const;
    TKestGridFieldChooserProviderAbstract *GetProvider() const { return FProvider; }
    TKestGridFieldChooserPrimitive *GetFieldChooser() const;
    bool IsShowEmptyMessage() const { return FShowEmptyMessage; }
    // The tab of a field; nullptr when the field has none.
    TKestGridTabColumnPrimitiveBase *GetColumnTab(const TKestGridColumnBase *Column);
    int GetColumnTabCount();
    // The tabs shown by the last layout, top to bottom.
    const std::vector<TKestGridTabColumnPrimitiveBase *> &VisibleTabs() const { return FVisibleTabs; }

    void UpdateLayout() override;
    void PaintEvent(TKestPainter &Painter) override;
    bool AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject) override;

private:
    // The title strip's width: the title font's line height + 5.
    int TitleStripWidth(const QFont &TitleFont) const;
    bool IsTabListed(const TKestGridTabColumnPrimitiveBase *Tab) const;
    // MakeNew: fields without a tab get one; otherwise only the tabs of fields gone go.
    void SyncTabs(bool MakeNew);

    // The dictionary is owned; the tabs are children of the panel.
    std::unordered_map<const TKestGridColumnBase *, TKestGridTabColumnPrimitiveBase *> FColGroups;
    std::vector<TKestGridTabColumnPrimitiveBase *> FVisibleTabs; // not owned
    std::vector<TKestGridColumnBase *> FFields;                 // not owned: the last fields listed
    bool FTabsMissing = false; // fields listed without a tab yet
    TKestGridFieldChooserProviderAbstract *FProvider; // not owned
    bool FShowEmptyMessage = true;
};

class TKestGridFieldChooserPrimitive : public TKestGridWinShadowedPrimitive
{
public:
    // The view must have at least one field chooser provider (assertion). Button (may be
    // nullptr) is the button the popup hangs below; its group panel makes the item tabs.
    TKestGridFieldChooserPrimitive(TKestGridViewBase *View, TKestGraphicPrimitive *Parent,
                                   TKestGridFieldChooserButtonPrimitive *Button);
    ~TKestGridFieldChooserPrimitive() override;

    void ColumnsUpdated();
    // The extent of the panels from the popup's client origin, their placement offsets
    // (5 left, the button's tab + 5 above) included.
    void UpdateSizeHint();
    TSize SizeHint() override;

    // Only while the option FieldChooserEnabled is on.
    void SetFieldChooserVisible(bool Visible);
    bool IsFieldChooserVisible() const { return GetVisibility(); }
    // The drop target highlight; repaints only on a change.
    void ShowDropTargetArea(bool Show);
    bool IsDropTargetAreaShown() const { return FPaintSelected; }
    bool IsVisualOrderControlEnabled() const { return FVisualOrderControlEnabled; }
    void SetVisualOrderControlEnabled(bool Enabled) { FVisualOrderControlEnabled = Enabled; }

    TKestGridViewBase *GetView() const { return FView; }
    TKestGridFieldChooserPanel *GetPanel0() const { return FPanel0; }
    TKestGridFieldChooserPanel *GetPanel1() const { return FPanel1; }
    TKestGridFieldChooserButtonPrimitive *GetButton() const { return FButton; }
    // The button's group panel; nullptr without a button.
    TKestGridGroupPanelPrimitive *GetGroupPanel() const;
    // The size of the group panel's field chooser button; (0, 0) without one.
    TSize ButtonSize() const;

    void PaintBackground(TKestPainter &Painter) override;

private:
    friend class TKestGridFieldChooserButtonPrimitive;

    TKestGridViewBase *FView;                  // not owned
    TKestGridFieldChooserButtonPrimitive *FButton; // not owned; cleared when the button goes
    TKestGridFieldChooserPanel *FPanel0;       // owned through the children list
    TKestGridFieldChooserPanel *FPanel1 = nullptr; // owned through the children list
    TSize FSizeHint;
    bool FPaintSelected = false;
    bool FVisualOrderControlEnabled = false;
};

class TKestGridFieldChooserButtonPrimitive : public TKestGridShadeButtonPrimitive
{
public:
    // Parent is the group panel; the popup is created hidden under the view graphic.
    TKestGridFieldChooserButtonPrimitive(TKestGridViewBase *View, TKestGridGroupPanelPrimitive *Parent);
    ~TKestGridFieldChooserButtonPrimitive() override;

    TKestGridFieldChooserPrimitive *GetFieldChooser() const { return FFieldChooser; }

    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    TKestPalette GetPalette() override;

private:
    friend class TKestGridFieldChooserPrimitive;

    TKestGridViewBase *FView;                       // not owned
    TKestGridFieldChooserPrimitive *FFieldChooser;  // owned by the view graphic's children list
};
