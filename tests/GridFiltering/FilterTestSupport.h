#pragma once

// What the filter user interface tests share: a shown table grid with the filter user
// interface installed, real presses on a column's filter button and on the check boxes
// of a popup's values grid, and the rows the view shows.
//
//   TFilterTestGrid Grid(Rows);                           // columns "C0", "C1", ...
//   TKestGridFilterColumnPopup *Popup = Grid.PressFilterButton(0);
//   Grid.ClickValue(*Popup, 2);                           // checks the third value by hand

#include "GridTableView/TableTestGrid.h"
#include "TestSupport.h"

#include "KestDeleteManager.h"
#include "KestGridFilterColumnPopup.h"
#include "KestGridFilterPanel.h"
#include "KestGridFilterValueModel.h"
#include "KestGridFiltering.h"
#include "KestGridModelController.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"

#include <QApplication>
#include <QTest>

#include <vector>

class TFilterTestGrid : public TTableTestGrid
{
public:
    explicit TFilterTestGrid(int Columns, std::vector<TMemoryTestModel::TRow> Rows)
        : TTableTestGrid((KestGridFilteringInitialization(), Columns), std::move(Rows))
    {
        View().GetModelController()->SetShowWaitCursor(false);
        Grid().show();
        QApplication::setActiveWindow(&Grid());
        Layout();
    }
    ~TFilterTestGrid() { TDeleteManager::DeleteManagerInstance().Flush(); }

    // Presses the column's header filter button as the mouse does; the column's popup.
    TKestGridFilterColumnPopup *PressFilterButton(int Column)
    {
        Layout();
        TKestGraphicPrimitive *Button = Cell(Column).FilterButton();
        const TPoint P = Button->MapToSite(TPoint(Button->GetWidth() / 2, Button->GetHeight() / 2));
        QTest::mousePress(&Grid(), Qt::LeftButton, {}, QPoint(P.X, P.Y));
        QTest::mouseRelease(&Grid(), Qt::LeftButton, {}, QPoint(P.X, P.Y));
        QApplication::processEvents();
        return Popup(Column);
    }
    TKestGridFilterColumnPopup *Popup(int Column) const
    {
        return dynamic_cast<TKestGridFilterColumnPopup *>(this->Column(Column).GetFilterPopup());
    }

    // Clicks the check box of value Row in the popup's values grid.
    static void ClickValue(TKestGridFilterColumnPopup &Popup, int Row)
    {
        TKestCustomDataGrid &Values = *Popup.PopupWidget()->ValuesGrid();
        Values.FitRootPrimitive();
        Values.UpdateLayout();
        TKestGridTableView &View = *Popup.PopupWidget()->GridView();
        const PKestGridRow GridRow = View.GetModelController()->GetGridRow(Row);
        TKestGridVirtualRowsLayout *Rows = View.GetRowsLayout();
        TKestGridTableVirtualRow *Virtual = Rows->FindVirtualRow(GridRow, Data);
        if (!Virtual && Rows->GetFocusedRow()->GetGridRow() == GridRow)
            Virtual = Rows->GetFocusedRow();
        ASSERT_NE(Virtual, nullptr) << "value " << Row << " is not laid out";
        TKestGridTableCellGraphic *Check = Virtual->GetCellGraphic(TKestGridFilterValueModel::CheckColumn);
        const TPoint P = Check->MapToSite(TPoint(Check->GetWidth() / 2, Check->GetHeight() / 2));
        QTest::mousePress(&Values, Qt::LeftButton, {}, QPoint(P.X, P.Y));
        QTest::mouseRelease(&Values, Qt::LeftButton, {}, QPoint(P.X, P.Y));
        QApplication::processEvents();
    }

    // The model rows the view shows, in record order.
    std::vector<int> ShownRows() const { return View().GetModelController()->GetRecordsMap(); }
    bool FilterPanelShown() const
    {
        return View().GetLayout()->FilterPanel() && View().GetLayout()->FilterPanel()->GetVisibility();
    }
};

// The titles of a popup's list in order, read row by row as the values grid reads them
// (a list of numbers stays one).
inline std::vector<QString> Titles(const TKestGridFilterValueModel &Model)
{
    std::vector<QString> Result;
    for (size_t Row = 0; Row < Model.Count(); ++Row)
        Result.push_back(Model.Title(Row));
    return Result;
}

// Clicks a popup's button as the mouse does; its click runs from the event loop.
inline void ClickButton(QAbstractButton *Button)
{
    QTest::mouseClick(Button, Qt::LeftButton);
    QApplication::processEvents();
}
