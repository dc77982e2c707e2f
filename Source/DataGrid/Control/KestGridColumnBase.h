#pragma once

// The base of every view column (caption, icon and text layout of its header, its
// visibility, its header primitive), the base of the header primitive that shows a
// column, and the comparer that orders columns in lists.
//
// A column belongs to one view, which keeps it in its column list, announces it with
// AfterCreate right after adding it and with BeforeDestroy right after removing it.

#include "KestGridPrimitiveAccess.h"
#include "KestGridSortRules.h"
#include "KestPalette.h"
#include "KestStyledPrimitive.h"
#include "KestTypes.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <memory>

class TKestGridColumnPrimitive;
class TKestGridEditorRepositoryAbstract;
class TKestGridModelDataBinding;
class TKestGridViewBase;

class TKestGridColumnBase
{
    friend class TKestGridColumnPrimitive;

public:
    TKestGridColumnBase(TKestGridViewBase *View, const QString &Caption);
    // Frees the header primitive, the icon and the style-option font.
    virtual ~TKestGridColumnBase();
    TKestGridColumnBase(const TKestGridColumnBase &) = delete;
    TKestGridColumnBase &operator=(const TKestGridColumnBase &) = delete;

    // --- virtual operations, in slot order -----------------------------------------
    // Tells the view ColumnCreated(this).
    virtual void AfterCreate();
    // Tells the view ColumnDestroying(this).
    virtual void BeforeDestroy();
    virtual void InitStyleOption(TKestStyleOptionHeader &Option) = 0;
    // A click on the column header.
    virtual void DoClick(const TPointF &Pos, TMouseButton Button, TShiftState Shift) = 0;
    virtual bool IsShowingFirst() const = 0;
    virtual bool IsShowingLast() const = 0;

    // --- hooks a concrete column refines ---------------------------------------------
    // The column's model binding (the view's GetDataBinding answers it); none here.
    virtual TKestGridModelDataBinding *GetDataBinding() const { return nullptr; }
    virtual bool IsSortEnabled() const { return false; }
    virtual void SetSortOrder(TKestGridSortOrder Order) { (void)Order; }
    virtual void SetGroupIndex(int GroupIndex) { (void)GroupIndex; }
    virtual int GetGroupIndex() const { return -1; }
    virtual int GetVisualIndex() const { return GetIndex(); }
    // The column's editor settings and editor factory; none here (no editor opens).
    virtual TKestGridEditorRepositoryAbstract *GetEditorRepository() const { return nullptr; }

    // --- properties ----------------------------------------------------------------
    TKestGridViewBase *GetView() const { return FView; }
    // The column's position in the view's column list (asserts a view).
    int GetIndex() const;

    QString GetCaption() const { return FCaption; }
    // Tells nobody: the header reads the caption when it paints or lays out.
    void SetCaption(const QString &Caption) { FCaption = Caption; }

    TAlignment GetTextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment Alignment);
    TVerticalAlignment GetTextVerticalAlignment() const { return FTextVerticalAlignment; }
    void SetTextVerticalAlignment(TVerticalAlignment VerticalAlignment);
    TKestTextElideMode GetTextElideMode() const { return FTextElideMode; }
    void SetTextElideMode(TKestTextElideMode Mode) { FTextElideMode = Mode; }
    TOrientation GetTextOrientation() const { return FTextOrientation; }
    void SetTextOrientation(TOrientation Orientation) { FTextOrientation = Orientation; }
    TKestIconApperance GetIconApperance() const { return FIconApperance; }
    void SetIconApperance(TKestIconApperance Apperance) { FIconApperance = Apperance; }
    TAlphaColor GetDecorationColor() const { return FDecorationColor; }
    void SetDecorationColor(TAlphaColor Color) { FDecorationColor = Color; }

    // The column's icon; nullptr when it has none.
    const QImage *GetIcon() const { return FIcon.get(); }
    // Keeps a copy of Icon; nullptr removes the icon.
    void SetIcon(const QImage *Icon);

    bool IsVisible() const { return FVisible; }
    // Asserts a view; stores the flag, then the view's SetColumnVisible follows.
    void SetVisible(bool Visible);

    // The header primitive; nullptr until a subclass creates one.
    TKestGridColumnPrimitive *GetGPrimitive() const { return FGPrimitive.get(); }
    const QFont &GetStyleOptionFont() const { return FStyleOptionFont; }
    QFont &GetStyleOptionFont() { return FStyleOptionFont; }

    // The column's places in its view's lists, kept by the view so that finding a column
    // costs no walk: a view trusts a slot only where its list holds the column there.
    struct TViewSlots
    {
        int List = -1;   // the column list
        int Visual = -1; // the table view's visual order
        int Shown = -1;  // the table view's walk of the shown columns
    };
    TViewSlots &ViewSlots() const { return FViewSlots; }

protected:
    // The subclass's header primitive; the column frees it.
    void SetGPrimitive(std::unique_ptr<TKestGridColumnPrimitive> Primitive);

private:
    QString FCaption;
    std::unique_ptr<QImage> FIcon;
    TKestIconApperance FIconApperance = TKestIconApperance::IconAlignLeft;
    TAlignment FTextAlignment = taLeftJustify;
    TVerticalAlignment FTextVerticalAlignment = taVerticalCenter;
    TKestTextElideMode FTextElideMode = TKestTextElideMode::ElideRight;
    TOrientation FTextOrientation = TOrientation::Horizontal;
    TAlphaColor FDecorationColor = 0;
    bool FVisible = true;
    mutable TViewSlots FViewSlots;
    // Also a child of the header panel: whichever of the two frees it first, the
    // other forgets it (see ~TKestGridColumnPrimitive).
    std::unique_ptr<TKestGridColumnPrimitive> FGPrimitive;
    TKestGridViewBase *FView; // not owned
    QFont FStyleOptionFont;
};

// The base of the header primitive that shows one column: a styled primitive on the
// column's grid control, child of the view layout's header panel, ID hitColumn, 65
// logical pixels wide until laid out.
class TKestGridColumnPrimitive : public TKestStyledGraphicPrimitive, public TKestGridColumnAccess
{
public:
    explicit TKestGridColumnPrimitive(TKestGridColumnBase *Column);
    ~TKestGridColumnPrimitive() override;

    TKestGridColumnBase *GetColumn() const override { return FColumn; }

    // Width of the elements drawn in the header beside the text.
    virtual int GetCellElementsWidth() = 0;
    virtual bool IsMenuButton() = 0;
    virtual bool IsFilterButton() = 0;

    // Position of the section among its neighbours; set by the header layout.
    bool FFirst = false;
    bool FLast = false;
    bool FTop = false;
    bool FBottom = false;

protected:
    TKestGridColumnBase *FColumn; // not owned

private:
    friend class TKestGridColumnBase;
    bool FHeldByColumn = false; // the column's own header primitive (SetGPrimitive)
};

// Orders columns by visual index, or by the model column of their bindings.
class TGridColumnBaseComparer
{
public:
    explicit TGridColumnBaseComparer(bool CompareVisualIndex) : FCompareVisualIndex(CompareVisualIndex) {}

    // Negative, zero or positive. By model column, a column without a binding counts
    // as model column -1.
    int Compare(const TKestGridColumnBase *Left, const TKestGridColumnBase *Right) const;
    // Strict weak ordering for the standard algorithms.
    bool operator()(const TKestGridColumnBase *Left, const TKestGridColumnBase *Right) const
    {
        return Compare(Left, Right) < 0;
    }

private:
    bool FCompareVisualIndex;
};
