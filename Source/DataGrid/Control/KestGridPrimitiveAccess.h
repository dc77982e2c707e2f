#pragma once

// What the view base asks of the primitives a concrete view builds. The view base,
// the grid control and the panels never cast to a concrete view's primitive classes:
// a header cell, a column filter button or a tab answers its column, a cell answers
// its row and column index, and the cell that hosts an editor also hosts the editor's
// widget. A concrete view's primitives implement these interfaces next to their
// primitive base class; the grid finds them with dynamic_cast.

#include "KestGridRows.h"

class QWidget;
class TKestGridColumnBase;
class TKestGridEditorAbstract;

// A primitive that shows one view column: header cells, band cells, filter buttons,
// group panel and field chooser tabs, footer and group summary cells.
class TKestGridColumnAccess
{
public:
    virtual ~TKestGridColumnAccess() = default;
    virtual TKestGridColumnBase *GetColumn() const = 0; // not owned; nullptr when none
};

// A primitive that belongs to one grid row: data cells, cell buttons, group rows and
// group summary cells.
class TKestGridRowAccess
{
public:
    virtual ~TKestGridRowAccess() = default;
    virtual PKestGridRow GetGridRow() const = 0; // nullptr when none
    // The view column index of the cell; -1 for a primitive that spans the row.
    virtual int GetCellColumnIndex() const = 0;
};

// The data cell that hosts a column's in-place editor.
class TKestGridEditCellAccess : public TKestGridRowAccess, public TKestGridColumnAccess
{
public:
    // The cell's editor, created on first use; the cell owns it.
    virtual TKestGridEditorAbstract *GetEditor() = 0;
    // Hosts Widget (not owned; nullptr hosts nothing) in place of the current one.
    virtual void HostCellWidget(QWidget *Widget) = 0;
    // The cell reloads its value on the next paint.
    virtual void SetDataDirty() = 0;
    virtual void UpdateCell() = 0;
};
