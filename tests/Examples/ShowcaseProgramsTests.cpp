// The summaries and large data showcases: each main form made in-process, read through
// its view, the view's controller and its grid rows.

#include "bulkrows_showcase/MainForm.h"
#include "totals_showcase/MainForm.h"

#include "DemoProgram.h"
#include "DemoSettingsFrame.h"
#include "KestDataGrid.h"
#include "KestGridAction.h"
#include "KestDateTime.h"
#include "KestGridEventArgs.h"
#include "KestGridFilterColumnPopup.h"
#include "KestGridFilterDialog.h"
#include "KestGridFilterEditorSite.h"
#include "KestGridFilterPanel.h"
#include "KestGridFilterValueModel.h"
#include "KestGridTableHeader.h"
#include "KestGridModelController.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryRows.h"
#include "KestGridTableViewGraphic.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, since an ASSERT can stand only in a function that returns
// void. When the read fails, the failure is recorded and the caller goes on with whatever Value
// then holds.
Variant ModelValue(TKestGridModelController &Controller, int Column, int ModelRow)
{
    Variant Value;
    EXPECT_TRUE(Controller.GetModelValue(Column, ModelRow, DisplayRole, Value));
    return Value;
}

// The grid sits in Contents and the settings frame, bound to it, in SettingsLayout.
template <typename TForm>
void ExpectGridProgramShell(const TForm &Form)
{
    EXPECT_EQ(Form.GetProductTitle(), GridProductTitle());
    EXPECT_EQ(Form.GetGrid()->parentWidget(), Form.GetContents());
    // An ASSERT leaves only this helper: the calling test goes on after it. It stands here because
    // the next lines go through the pointer.
    ASSERT_NE(Form.GetSettingsFrame(), nullptr);
    EXPECT_EQ(Form.GetSettingsFrame()->parentWidget(), Form.GetSettingsLayout());
    EXPECT_EQ(Form.GetSettingsFrame()->GetGrid(), Form.GetGrid());
    EXPECT_EQ(Form.GetSettingsLayout()->width(), TKestGridDemoForm::SettingsWidth);
    ASSERT_NE(Form.GetView(), nullptr);
    EXPECT_EQ(Form.GetView()->GetModel(), Form.GetModel());
    EXPECT_TRUE(Form.GetView()->TableOptions()->GetColumnAutoWidth());
    // The in-memory records are fixed: "Remove" and its Delete key are not offered.
    const TKestAction *Remove = TKestGridViewBase::FindActionByID(Form.GetView()->GetActionList(), DeleteRowAction);
    ASSERT_NE(Remove, nullptr);
    EXPECT_FALSE(Remove->isEnabled());
}

} // namespace

TEST(BulkRowsShowcaseTest, ShowsTheLargeModelUpToItsLastRow)
{
    BulkRowsShowcase::TMainForm Form;
    ExpectGridProgramShell(Form);
    TKestGridModelController &Controller = *Form.GetView()->GetModelController();
    ASSERT_EQ(Controller.GetGridRowCount(), 100000);
    EXPECT_EQ(Form.GetView()->GetColumnCount(), 5);

    PKestGridRow Last = Controller.GetGridRow(99999);
    ASSERT_NE(Last, nullptr);
    EXPECT_EQ(Last->GetType(), DataRow);
    const int ModelRow = Last->GetModelRowIndex();
    EXPECT_EQ(ModelRow, 99999);
    EXPECT_DOUBLE_EQ(ModelValue(Controller, 1, ModelRow).ToDouble(), 99999.0);
    EXPECT_EQ(ModelValue(Controller, 2, ModelRow).ToString(), QStringLiteral("String = 99999"));
    EXPECT_DOUBLE_EQ(ModelValue(Controller, 3, ModelRow).ToDateTime(), EncodeDate(2280, 11, 8));
}

TEST(BulkRowsShowcaseTest, SortingColumnOneDescendingPutsTheLastRowFirst)
{
    BulkRowsShowcase::TMainForm Form;
    TKestGridTableView &View = *Form.GetView();
    View.SetColumnSortOrder(View.GetColumn(1), SortDescending, false, false);
    TKestGridModelController &Controller = *View.GetModelController();
    ASSERT_EQ(Controller.GetGridRowCount(), 100000);
    // Sorting changes which model row a grid row points to, not the model rows themselves: grid
    // row 0 now leads to model row 99999 and grid row 99999 to model row 0.
    EXPECT_EQ(Controller.GetGridRow(0)->GetModelRowIndex(), 99999);
    EXPECT_EQ(Controller.GetGridRow(1)->GetModelRowIndex(), 99998);
    EXPECT_EQ(Controller.GetGridRow(99999)->GetModelRowIndex(), 0);
    EXPECT_EQ(ModelValue(Controller, 2, Controller.GetGridRow(0)->GetModelRowIndex()).ToString(),
              QStringLiteral("String = 99999"));
}

TEST(TotalsShowcaseTest, OneExpandedGroupAtNoonWithSummaryOptions)
{
    TotalsShowcase::TMainForm Form;
    ExpectGridProgramShell(Form);
    TKestGridTableView &View = *Form.GetView();
    const TKestGridTableViewOptions &Options = *View.TableOptions();
    EXPECT_TRUE(Options.GetFooterSummaryVisible());
    EXPECT_EQ(Options.GetGroupSummaryPlace(), GroupSummaryFooter);
    EXPECT_EQ(Options.GetGridLines(), LinesHorizontal2D);
    EXPECT_TRUE(Options.GetDecorateSelection());

    TKestGridModelController &Controller = *View.GetModelController();
    EXPECT_EQ(View.GetTableColumn(4)->GetGroupIndex(), 0);
    ASSERT_EQ(Controller.ModelGroupCount(), 1);
    const TKestGridModelGroup &Group = *Controller.ModelGroup(0);
    EXPECT_TRUE(Group.Expanded);
    EXPECT_DOUBLE_EQ(Group.GroupValue.ToDateTime(), EncodeTime(12, 0, 0, 0));
    // Both ends belong to the group, hence the + 1: records 0 to 99 would make 100.
    EXPECT_EQ(Group.LastRecord - Group.FirstRecord + 1, 100);
    // The group header and its 100 rows.
    ASSERT_EQ(Controller.GetGridRowCount(), 101);
    EXPECT_EQ(Controller.GetGridRow(0)->GetType(), GroupRow);
    EXPECT_TRUE(Controller.GetGridRow(0)->IsExpanded());
    EXPECT_EQ(Controller.GetGridRow(100)->GetType(), DataRow);
}

TEST(TotalsShowcaseTest, SummarySettingsAndValuesPerColumn)
{
    TotalsShowcase::TMainForm Form;
    TKestGridTableView &View = *Form.GetView();
    TKestGridSummary &Summary = *View.GetModelController()->GetSummary();
    // SummaryNone: the column has no setting (the date column's "none" keeps none).
    struct Case
    {
        int Column;
        TKestGridSummaryType Group;
        TKestGridSummaryType Footer;
    };
    // Column 0 has a group setting and no footer setting, column 3 has neither, so the counts are
    // tried with both 0 and 1.
    const Case Cases[] = {
        {0, SummaryMax, SummaryNone},   {1, SummaryAvg, SummaryAvg}, {2, SummaryCount, SummaryCount},
        {3, SummaryNone, SummaryNone}, {4, SummaryMin, SummaryMax},
    };
    for (const Case &C : Cases) {
        // A setting belongs to a column through its data binding, so the loops look for the
        // binding's pointer instead of taking the column number as a position in the settings
        // lists.
        const TKestGridValueBinding *Binding = View.GetTableColumn(C.Column)->GetDataBinding();
        // The counts catch what the type checks in the loops cannot: with no matching setting
        // those checks would not run at all, and a second setting of the same type would pass
        // them.
        int Footers = 0, Groups = 0;
        for (int I = 0; I < Summary.GetFooterSettingsCount(); ++I)
            if (Summary.GetFooterSetting(I)->GetDataBinding() == Binding) {
                ++Footers;
                EXPECT_EQ(Summary.GetFooterSetting(I)->GetSummaryType(), C.Footer) << "column " << C.Column;
            }
        for (int I = 0; I < Summary.GetDefaultGroupSettingsCount(); ++I)
            if (Summary.GetDefaultGroupSetting(I)->GetDataBinding() == Binding) {
                ++Groups;
                EXPECT_EQ(Summary.GetDefaultGroupSetting(I)->GetSummaryType(), C.Group) << "column " << C.Column;
            }
        EXPECT_EQ(Footers, C.Footer == SummaryNone ? 0 : 1) << "column " << C.Column;
        EXPECT_EQ(Groups, C.Group == SummaryNone ? 0 : 1) << "column " << C.Column;
    }

    Summary.MarkChanged(-1);
    Summary.Calculate();
    auto Binding = [&](int Column) { return View.GetTableColumn(Column)->GetDataBinding(); };
    PKestGridSummaryValue Average = Summary.GetFooterSummaryValue(Binding(1));
    ASSERT_NE(Average, nullptr);
    ASSERT_EQ(Average->Count, 100);
    // For an average, Value holds the sum and Count the number of rows; the division is left to
    // the reader: 4950 / 100 = 49.5.
    EXPECT_DOUBLE_EQ(Average->Value.ToDouble() / Average->Count, 49.5);
    ASSERT_NE(Summary.GetFooterSummaryValue(Binding(2)), nullptr);
    EXPECT_EQ(Summary.GetFooterSummaryValue(Binding(2))->Count, 100);
    ASSERT_NE(Summary.GetFooterSummaryValue(Binding(4)), nullptr);
    EXPECT_DOUBLE_EQ(Summary.GetFooterSummaryValue(Binding(4))->Value.ToDateTime(), EncodeTime(12, 0, 0, 0));
    // The one group's footer: its average over all rows, and the minimum time.
    PKestGridSummaryValue GroupAverage = Summary.GetGroupSummaryValue(0, Binding(1));
    ASSERT_NE(GroupAverage, nullptr);
    EXPECT_EQ(GroupAverage->SummaryType, SummaryAvg);
    EXPECT_EQ(GroupAverage->Count, 100);
    ASSERT_NE(Summary.GetGroupSummaryValue(0, Binding(4)), nullptr);
    EXPECT_EQ(Summary.GetGroupSummaryValue(0, Binding(4))->SummaryType, SummaryMin);
}

TEST(TotalsShowcaseTest, SummaryTextEventsColourAndAlign)
{
    TotalsShowcase::TMainForm Form;
    TKestGridTableView &View = *Form.GetView();
    TKestGridModelDataBinding *Binding = View.GetTableColumn(1)->GetDataBinding();
    ASSERT_TRUE(View.OnSummaryFooterText);
    ASSERT_TRUE(View.OnSummaryGroupText);

    TKestGridSummaryTextEventArgs FooterArgs(Binding, SummaryAvg, Variant(49.5), QStringLiteral("49.5"),
                                             TKestPalette::Create());
    // The handler is called directly, without a paint, and its changes are read back from the
    // arguments. The text must come back as it was passed in.
    View.OnSummaryFooterText(&View, FooterArgs);
    EXPECT_EQ(FooterArgs.GetAlignment(), taLeftJustify);
    EXPECT_EQ(FooterArgs.GetTextColor(), TAlphaColor(0xFFFF0000));
    EXPECT_EQ(FooterArgs.GetText(), QStringLiteral("49.5"));

    TKestGridSummaryGroupTextEventArgs GroupArgs(Binding, SummaryAvg, Variant(49.5), 4, QStringLiteral("49.5"),
                                                 TKestPalette::Create());
    // Set to the opposite side first, so the right alignment found below can only come from the
    // handler.
    GroupArgs.SetAlignment(taLeftJustify);
    View.OnSummaryGroupText(&View, GroupArgs);
    EXPECT_EQ(GroupArgs.GetAlignment(), taRightJustify);
    EXPECT_EQ(GroupArgs.GetTextColor(), TAlphaColor(0xFF0000FF));
}

// Pixels of Area in Image darker than Gray.
int DarkPixels(const QImage &Image, const QRect &Area, int Gray)
{
    int Count = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            Count += qGray(Image.pixel(X, Y)) < Gray ? 1 : 0;
    return Count;
}

TEST(TotalsShowcaseTest, TheFocusedRowAndTheBooleanColumnShowTheirValues)
{
    TotalsShowcase::TMainForm Form;
    Form.resize(960, 540);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    // This first grab is only for its paint; the check boxes move afterwards, and the picture that
    // is measured comes from the second grab.
    Form.grab();
    QApplication::processEvents(); // the check boxes take their places after a paint
    const QImage Image = Form.grab().toImage();
    TKestGridTableView &View = *Form.GetView();
    // Area of a cell in the picture's coordinates: from the cell to the grid, then from the grid
    // to the form, because the picture is of the whole form.
    const auto CellArea = [&](int Row, int Column) {
        TKestGraphicPrimitive *Cell =
            View.GetRowsLayout()->GetCellGraphic(View.GetModelController()->GetGridRow(Row), Column);
        // A cell the rows layout does not give is taken from the focused row's own graphic, so
        // this way out suits only the focused row.
        if (!Cell)
            Cell = View.GetRowsLayout()->GetFocusedRow()->GetCellGraphic(Column);
        const TPoint TopLeft = Cell->MapToSite(TPoint(0, 0));
        const QPoint At = Form.GetGrid()->mapTo(&Form, QPoint(TopLeft.X, TopLeft.Y));
        // Two pixels come off each side to keep lines at the cell's edge out of the count: a cell
        // of 80 by 20 is measured as 76 by 16.
        return QRect(At.x() + 2, At.y() + 2, Cell->GetWidth() - 4, Cell->GetHeight() - 4);
    };
    ASSERT_EQ(View.GetFocusedRowIndex(), 1); // the first data row, below the group row
    // The selected row is decorated, not filled: its text stays dark.
    EXPECT_GT(DarkPixels(Image, CellArea(1, 2), 110), 10);
    EXPECT_GT(DarkPixels(Image, CellArea(2, 2), 110), 10);
    // Every Boolean cell shows its box.
    for (const int Row : {1, 2, 3})
        EXPECT_GT(DarkPixels(Image, CellArea(Row, 0), 170), 10) << Row;
    SaveTestImage(Image, QStringLiteral("totals_showcase_rows"));
}

// Both main forms render at 960 x 540 to <build>/test-output/<program>.png; the grid
// fills Contents up to the settings frame at the right.
template <typename TForm>
void RenderShowcase(const QString &Name)
{
    TForm Form;
    Form.resize(960, 540);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    const QImage Image = Form.grab().toImage();
    // Saved before the size checks, so the picture is there to look at when one of them fails.
    SaveTestImage(Image, Name);
    const QRect Grid(Form.GetGrid()->mapTo(&Form, QPoint(0, 0)), Form.GetGrid()->size());
    const QRect Settings(Form.GetSettingsLayout()->mapTo(&Form, QPoint(0, 0)), Form.GetSettingsLayout()->size());
    EXPECT_GT(Grid.width(), 300) << Name.toStdString();
    EXPECT_GT(Grid.height(), 200) << Name.toStdString();
    EXPECT_LE(Grid.right(), Settings.left()) << Name.toStdString();
    EXPECT_TRUE(Form.GetSettingsFrame()->isVisible()) << Name.toStdString();
}

TEST(ShowcaseScreenshotsTest, BothFormsRenderWithGridAndSettings)
{
    RenderShowcase<BulkRowsShowcase::TMainForm>(QStringLiteral("bulkrows_showcase"));
    RenderShowcase<TotalsShowcase::TMainForm>(QStringLiteral("totals_showcase"));
}

// A style switch reaches summaries already loaded: in the dark looks the footer boxes
// are filled with the dark cell base, not with the white of the look before.
TEST(TotalsShowcaseTest, FooterSummaryBoxesFollowTheStyle)
{
    TotalsShowcase::TMainForm Form;
    Form.resize(960, 540);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    TKestGridTableView &View = *Form.GetView();
    // The box is fetched once, under the first look, and the same pointer serves the whole loop.
    // That is what tests a summary already loaded; it also means a style switch must keep this
    // graphic alive.
    const TKestGraphicPrimitive *Box = View.TableLayout()->TableFooter()->SummaryGraphic()->CellOf(View.GetColumn(1));
    ASSERT_NE(Box, nullptr);
    int DarkLooks = 0;
    // Starts one below the first style book, so there is one more look than there are books, and
    // the pictures are numbered from totals_style_0.
    for (int Index = -1; Index < TKestDemoForm::StyleBookCount; ++Index) {
        Form.SelectStyle(Index);
        QApplication::processEvents();
        const QImage Image = Form.grab().toImage();
        const QString Name = QStringLiteral("totals_style_%1").arg(Index + 1);
        SaveTestImage(Image, Name);
        // The sampled point lies one pixel past the text inset from the box's top left corner. It
        // goes from box to grid to form before the pixel is read.
        const TPoint Inside = Box->MapToSite(TPoint(TKestGridTableSummaryCellGraphic::TextInset + 1,
                                                   TKestGridTableSummaryCellGraphic::TextInset + 1));
        const QRgb Fill = Image.pixel(Form.GetGrid()->mapTo(&Form, QPoint(Inside.X, Inside.Y)));
        const TAlphaColor Base = View.GetOptions()->GetCellPalette().GetBase();
        EXPECT_EQ(Fill, Base) << Name.toStdString();
        DarkLooks += qGray(Base) < 100;
    }
    // At least one base must be darker than gray 100; if all were light, the loop would say
    // nothing about a switch to a dark look.
    EXPECT_GE(DarkLooks, 1); // the dim grey look
}

// The filter dialog the Filter command makes, run by a script in place of its modal loop.
class TScriptedFilterDialog : public TKestGridFilterDialogAbstract
{
public:
    // Takes over the real dialog and keeps the script for Execute. The other calls are passed on
    // to the real dialog, so the caller deals with its true size and condition.
    TScriptedFilterDialog(std::unique_ptr<TKestGridFilterDialogAbstract> Real,
                          std::function<void(TKestGridFilterDialog &)> Script)
        : FReal(std::move(Real)), FScript(std::move(Script))
    {
    }
    TSize SizeHint() override { return FReal->SizeHint(); }
    void MoveTo(const TPoint &Position) override { FReal->MoveTo(Position); }
    // The script runs at once on the placed form, with no event loop to wait in. It has to accept
    // the form itself, as OkClick does; otherwise the result is not Accepted and the caller gets
    // false.
    bool Execute() override
    {
        // The cast is to a reference, so a real dialog of another type throws std::bad_cast
        // instead of giving null.
        auto &Dialog = dynamic_cast<TKestGridFilterDialog &>(*FReal);
        Dialog.PlaceForm();
        FScript(Dialog);
        return Dialog.Form()->result() == QDialog::Accepted;
    }
    TKestGridFilterGroupCondition *GetCondition() override { return FReal->GetCondition(); }

private:
    std::unique_ptr<TKestGridFilterDialogAbstract> FReal;
    std::function<void(TKestGridFilterDialog &)> FScript;
};

// In a showcase the header's filter button lists column 1's values, two checked values
// filter the rows and show the filter panel, and Ctrl+F opens the filter dialog, whose
// text search filters again.
template <typename TForm>
void ExpectFilterUserInterface(int ExpectedDialogRows)
{
    TForm Form;
    Form.resize(960, 540);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    QApplication::setActiveWindow(&Form);
    TKestGridTableView &View = *Form.GetView();
    TKestCustomDataGrid &Grid = *Form.GetGrid();
    // Fits and lays out the grid now, so the button's position is settled before the click point
    // is worked out from it.
    Grid.FitRootPrimitive();
    Grid.UpdateLayout();

    TKestGraphicPrimitive *Button = View.GetTableColumn(1)->HeaderCell()->FilterButton();
    ASSERT_NE(Button, nullptr);
    const TPoint At = Button->MapToSite(TPoint(Button->GetWidth() / 2, Button->GetHeight() / 2));
    QTest::mousePress(&Grid, Qt::LeftButton, {}, QPoint(At.X, At.Y));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, QPoint(At.X, At.Y));
    auto *Popup = dynamic_cast<TKestGridFilterColumnPopup *>(View.GetTableColumn(1)->GetFilterPopup());
    ASSERT_NE(Popup, nullptr);
    EXPECT_TRUE(Popup->IsOpen());
    auto &Items = Popup->PopupWidget()->ValueModel()->Items();
    // Items 3 and 7 are used below, so at least eight must exist; the check asks for nine.
    ASSERT_GT(Items.size(), 8u);
    EXPECT_EQ(Items[3].title, "3");
    Items[3].active = Items[7].active = true;
    Popup->OkClick();
    TKestGridModelController &Controller = *View.GetModelController();
    // Only the rows of the two checked values are left, so record 0 is model row 3, the lower of
    // the two.
    ASSERT_EQ(Controller.GetRecordCount(), 2);
    EXPECT_EQ(Controller.GetModelRowIndexByRecord(0), 3);
    EXPECT_TRUE(View.GetLayout()->FilterPanel()->GetVisibility());

    // Setting a factory returns the one before it. Null is set here just to get hold of the real
    // factory, which the scripted one calls and which is put back below.
    TKestGridFilterDialogFactory Real = TKestGridViewBase::SetFilterDialogFactory(nullptr);
    ASSERT_TRUE(Real) << "the filter library installed its dialog";
    bool Ran = false;
    // The lambda holds Real and Ran by reference and the factory is shared by all views, so it
    // must be replaced again before this function ends. If it stayed, a later Filter command would
    // use dead locals.
    TKestGridViewBase::SetFilterDialogFactory([&](TKestGridViewBase &V, TKestGridFilterGroupCondition *C,
                                                  TKestCustomDataGrid &G) -> std::unique_ptr<TKestGridFilterDialogAbstract> {
        return std::make_unique<TScriptedFilterDialog>(Real(V, C, G), [&](TKestGridFilterDialog &Dialog) {
            Ran = true;
            // Chooses the column by the data stored with the entry, so its position in the list
            // does not matter.
            Dialog.Columns1()->setCurrentIndex(Dialog.Columns1()->findData(2));
            QTest::keyClicks(qobject_cast<QLineEdit *>(Dialog.FindWhat1()->GetEditor()), QStringLiteral("String = 42"));
            Dialog.OkClick();
        });
    });
    Grid.setFocus();
    // The key event is handled before keyClick returns, and the scripted dialog does not wait, so
    // the whole search is done when the next line restores the factory.
    QTest::keyClick(&Grid, Qt::Key_F, Qt::ControlModifier);
    TKestGridViewBase::SetFilterDialogFactory(Real);
    EXPECT_TRUE(Ran) << "Ctrl+F opened the dialog";
    // Row 42 is neither 3 nor 7, so a match here also shows that the dialog's search took the
    // place of the popup's filter instead of adding to it.
    EXPECT_EQ(Controller.GetRecordCount(), ExpectedDialogRows);
    EXPECT_TRUE(View.GetLayout()->FilterPanel()->GetVisibility());
}

TEST(ShowcaseFilterTest, TheHeaderButtonAndTheFilterCommandFilterBothShowcases)
{
    ExpectFilterUserInterface<TotalsShowcase::TMainForm>(1);
    ExpectFilterUserInterface<BulkRowsShowcase::TMainForm>(1111); // 42, 420-429, 4200-4299, 42000-42999
}
