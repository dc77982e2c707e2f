#pragma once

// What the editor tests share: a site over a real parent widget that records what the
// editor asks of it, a cell that hosts one real editor inside the grid control's test
// view (so the view opens, posts and closes it), and painting a cell into an image.
//
//   TEditorGrid Grid;                       // 3 x 4 numbers, the editing test model
//   TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridStringEditorRepository>());
//   Grid.View().ShowEditor({eaActivateByKeyboardFocus});
//   Cell.Editor() ... the real editor of the focused cell in column 0

#include "../GridControl/FakeEditors.h"
#include "../GridControl/GridTestView.h"
#include "TestSupport.h"

#include "KestGraphicPrimitive.h"
#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"
#include "KestGridPrimitiveAccess.h"
#include "KestMessageHook.h"
#include "KestPainter.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class TEditorTestSite : public TKestGridEditorSiteAbstract
{
public:
    explicit TEditorTestSite(QWidget *Parent = nullptr) : FParent(Parent) {}

    void Update(bool FullyViewUpdate) override { Updates += FullyViewUpdate ? 1 : 0; }
    TKestGridModelDataBinding *GetDataBinding() const override { return Binding; }
    TModelIndex GetModelIndex() const override { return TModelIndex::Null(); }
    QWidget *GetParent() const override { return FParent ? FParent : &FOwnParent; }
    TRect GetGeometry() const override { return TRect(0, 0, 100, 20); }
    void ShowHint(const QString &Text) override { Hints.push_back(Text); }

    TKestGridModelDataBinding *Binding = nullptr; // not owned
    std::vector<QString> Hints;
    int Updates = 0;

private:
    QWidget *FParent; // not owned; nullptr: the site's own widget
    mutable QWidget FOwnParent;
};

// The edit cell of one column on the focused row, hosting a real editor.
class TEditorCell : public TKestGraphicPrimitive, public TKestGridEditCellAccess
{
public:
    TEditorCell(TKestGraphicControl &Control, TKestGridViewBase &View, TKestGridColumnBase *Column)
        : TKestGraphicPrimitive(&Control, nullptr), FView(View), FColumn(Column), FSite(&Control)
    {
        FSite.Binding = View.GetDataBinding(Column);
    }

    PKestGridRow GetGridRow() const override { return FView.GetModelController()->GetFocusedRow(); }
    int GetCellColumnIndex() const override { return FColumn->GetIndex(); }
    TKestGridColumnBase *GetColumn() const override { return FColumn; }
    TKestGridEditorAbstract *GetEditor() override
    {
        if (!FEditor && FColumn->GetEditorRepository()) {
            FEditor = FColumn->GetEditorRepository()->CreateEditor();
            FEditor->InitEditor(FColumn->GetEditorRepository(), &FSite);
            FEditor->SetEditMode(false);
        }
        return FEditor.get();
    }
    void HostCellWidget(QWidget *Widget) override { Hosted = Widget; }
    void SetDataDirty() override { Dirty = true; }
    // Reloads a dirty cell as the table's cell does: the edit role in edit mode unless
    // the user changed the value, else the display role.
    void UpdateCell() override;

    TKestGridEditor *Editor() const { return static_cast<TKestGridEditor *>(FEditor.get()); }
    TEditorTestSite &Site() { return FSite; }

    QWidget *Hosted = nullptr; // not owned
    bool Dirty = false;

private:
    TKestGridViewBase &FView;
    TKestGridColumnBase *FColumn; // not owned
    TEditorTestSite FSite;
    std::unique_ptr<TKestGridEditorAbstract> FEditor;
};

// A grid over the editing test model whose columns get real repositories.
class TEditorGrid
{
public:
    explicit TEditorGrid(int Columns = 3, int Rows = 4);
    ~TEditorGrid();

    TGridTestView &View() const { return FGrid.View(); }
    TEditTestModel &Model() { return FModel; }
    QWidget &Widget() const { return FGrid.Grid(); }
    // Gives column Column the repository (initialised with the view and the column's
    // binding) and an edit cell; answers the cell.
    TEditorCell &Bind(int Column, std::unique_ptr<TKestGridEditorRepository> Repository);
    TKestGridEditorRepository &Repository(int Column) const { return *FRepositories.at(Column); }
    // Opens the editor of the focused cell; nullptr when it did not open.
    TKestGridEditor *Open();
    Variant ModelValue(int Row, int Column) const { return FModel.RowValues(Row)[size_t(Column)]; }

    std::vector<QString> Messages;

private:
    TEditTestModel FModel;
    TGridTestGrid FGrid;
    TKestScopedMessageHook FHook{[this](TKestMessageKind, const QString &Text) { Messages.push_back(Text); }};
    std::map<int, std::unique_ptr<TKestGridEditorRepository>> FRepositories;
    std::map<int, std::unique_ptr<TEditorCell>> FCells;
};

// A cell option over Rect with the default palette, group 0 active and not selected.
TKestGridEditorStyleOption CellOption(const TRect &Rect);

// Paints the editor's cell (Option) into a white image of the given size.
QImage PaintCell(TKestGridEditorAbstract &Editor, const TKestGridEditorStyleOption &Option, int Width, int Height);

// The bounding box of the pixels that are not white; empty when none.
QRect InkBounds(const QImage &Image);
// Whether some pixel of the image has this colour (ignoring alpha).
bool HasColour(const QImage &Image, QRgb Colour);
