#pragma once

// The quick column button at the left end of the header row and its parts.
//
//   TKestGridTableColumnQuickButtonGraphic       up to three things, left to right: the
//                                                frozen-place button, the select-all box
//                                                and the customization glyph that opens
//                                                the quick customization popup
//   TKestGridTableColumnFrozenPlaceButtonGraphic toggles where frozen rows go (top, bottom)
//   TKestGridTableQuickSelectButtonPrimitive     the select-all box (or one row's box)
//   TKestGridQuickCustomizationPopup             a check box per shown column that may be
//                                                hidden; ticking shows, clearing hides
//
// Lengths: Z the zoom, M = round(Z x header margin); glyphs 11 x 11, the frozen-place
// button 17 x 17 before zoom.

#include "KestCustomForm.h"
#include "KestGridButtons.h"
#include "KestGridContracts.h"
#include "KestStyledPrimitive.h"

#include <QCheckBox>

#include <memory>
#include <vector>

class QScrollArea;
class TKestGridColumnBase;
class TKestGridTableView;
class TKestGridTableVirtualRow;
class TKestGridViewBase;

class TKestGridColumnCheckBox : public QCheckBox
{
public:
    TKestGridColumnCheckBox(QWidget *Owner, TKestGridColumnBase *Column);
    TKestGridColumnBase *GetColumn() const { return FColumn; }

private:
    TKestGridColumnBase *FColumn; // not owned
};

class TKestGridQuickCustomizationPopup : public TKestPopup
{
public:
    static constexpr int InitialWidth = 140;
    static constexpr int InitialHeight = 260;

    explicit TKestGridQuickCustomizationPopup(TKestGridFieldChooserProviderAbstract *Provider);
    ~TKestGridQuickCustomizationPopup() override;

    TKestGridFieldChooserProviderAbstract *GetProvider() const { return FProvider; }
    int GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Count) { FDropDownCount = Count; }
    // Rebuilds the boxes from the provider's fields and sizes the popup.
    void UpdateCheckBoxes();
    // Drops the box of a field that goes, the others keeping their states and order.
    void FieldRemoved(const TKestGridColumnBase *Field);
    const std::vector<TKestGridColumnCheckBox *> &CheckBoxes() const { return FCheckBoxes; }
    QScrollArea *ScrollArea() const { return FScrollArea; }
    QWidget *Area() const { return FArea; }

private:
    void CheckBoxChanged(TKestGridColumnCheckBox *Sender);
    // Stacks the boxes and sizes the area and the popup to them.
    void PlaceCheckBoxes();

    TKestGridFieldChooserProviderAbstract *FProvider; // not owned
    std::vector<TKestGridColumnCheckBox *> FCheckBoxes; // children of FArea
    QScrollArea *FScrollArea;                            // child of the popup
    QWidget *FArea;                                      // the scroll area's widget
    int FDropDownCount = 0;
};

// A small square button with a theme icon: 17 x 17 before zoom, a grey fill while pressed
// under the pointer, a faint frame while hovered. A release over it is a click.
class TKestGridTableIconButtonGraphic : public TKestGraphicPrimitive
{
public:
    static constexpr TAlphaColor PressedColor = 0xFFD3D3D3;
    static constexpr TAlphaColor HoverFrameColor = 0x50DCDCDC;

    TKestGridTableIconButtonGraphic(TKestGraphicPrimitive *Parent, TKestGridViewBase *View);

    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;

protected:
    // The icon drawn now; a null image draws none.
    virtual QImage ButtonIcon() const = 0;
    virtual void Clicked() = 0;
    TKestGridViewBase *View() const { return FView; }
    // The theme icon Kind at Side x Side; null without a theme.
    QImage ThemeIcon(int Kind, int Side) const;

private:
    TKestGridViewBase *FView; // not owned
};

class TKestGridTableColumnFrozenPlaceButtonGraphic : public TKestGridTableIconButtonGraphic
{
public:
    using TKestGridTableIconButtonGraphic::TKestGridTableIconButtonGraphic;

protected:
    QImage ButtonIcon() const override;
    void Clicked() override;
};

class TKestGridTableQuickSelectButtonPrimitive : public TKestGridCheckBoxPrimitive
{
public:
    // Row: the row whose box this is; nullptr for the header's select-all box.
    TKestGridTableQuickSelectButtonPrimitive(TKestGraphicPrimitive *Parent, TKestGridViewBase *View,
                                             TKestGridTableVirtualRow *Row = nullptr);

    void UpdateLayout() override;
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;

    // The row is selected; without a row: the controller reports every row selected.
    bool IsBoxChecked() const;

private:
    // Selects or unselects the row across the first to the last column.
    void ToggleRow();
    // A click on the box, on the primitive or on its live check box.
    void BoxClicked();

    TKestGridViewBase *FView;                 // not owned
    TKestGridTableVirtualRow *FRowLayoutItem; // not owned; nullptr for select-all
};

class TKestGridTableColumnQuickButtonGraphic : public TKestStyledGraphicPrimitive
{
public:
    static constexpr int DefaultZIndex = 365;
    static constexpr int GlyphSize = 11;

    TKestGridTableColumnQuickButtonGraphic(TKestGraphicPrimitive *Parent, TKestGridFieldChooserProviderAbstract *Provider,
                                           bool Bands);
    ~TKestGridTableColumnQuickButtonGraphic() override;

    void UpdateLayout() override;
    TSize SizeHint() override;
    void PaintEvent(TKestPainter &Painter) override;
    void MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift) override;
    void MouseEnterEvent(const TPoint &Pos) override;
    void MouseLeaveEvent() override;
    void StyleLoaded(TStyledControl *Sender) override;

    void SetDropDownCount(int Count) { FPopup->SetDropDownCount(Count); }
    TSize ColumnButtonSizeHint();
    // The customization glyph shows (and a press opens the popup).
    bool IsGlyphShown() const;
    // Where the glyph is painted, in button coordinates.
    TRect GlyphRect() const;

    TKestGridQuickCustomizationPopup *Popup() const { return FPopup.get(); }
    TKestGridTableColumnFrozenPlaceButtonGraphic *FrozenPlaceButton() const { return FFrozenPlaceButtonGP; }
    TKestGridTableQuickSelectButtonPrimitive *QuickSelectButton() const { return FQuickSelectGP; }
    bool IsBandButton() const { return FBands; }

protected:
    // The customization option and its menu option of what the button lists: the table
    // options' column settings; a band button of the table view has none.
    virtual bool IsQuickCustomizationEnabled() const;
    virtual bool IsQuickMenuVisible() const;
    TKestGridTableView *View() const;

private:

    std::unique_ptr<TKestGridQuickCustomizationPopup> FPopup;
    TKestGridTableColumnFrozenPlaceButtonGraphic *FFrozenPlaceButtonGP; // owned through the children list
    TKestGridTableQuickSelectButtonPrimitive *FQuickSelectGP;           // owned through the children list
    bool FBands;
};
