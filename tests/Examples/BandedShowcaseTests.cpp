// The banded table showcase made in-process over a private copy of the sample database:
// its band tree and the columns placed in the bands' rows, and its cell buttons, which
// the form disables in grid rows 1 and 2.

#include "banded_showcase/MainForm.h"

#include "DatabaseFolder.h"
#include "DatabaseShowcaseSupport.h"
#include "KestField.h"
#include "KestGridBandedTableColumn.h"
#include "KestGridBandedTableView.h"
#include "KestGridEditorRepository.h"
#include "KestGridRows.h"
#include "KestGridTableBand.h"
#include "KestGridTableCellButtons.h"
#include "KestGridTableCells.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableViewOptions.h"

namespace {

using BandedShowcase::TMainForm;

QString BandPath(const TKestGridTableBand *Band)
{
    QString Path = Band->GetCaption();
    for (const TKestGridTableBand *Parent = Band->GetParentBand(); Parent; Parent = Parent->GetParentBand())
        Path = Parent->GetCaption() + QLatin1Char('/') + Path;
    return Path;
}

QStringList Captions(const std::vector<TKestGridTableBand *> &Bands)
{
    QStringList List;
    for (const TKestGridTableBand *Band : Bands)
        List << Band->GetCaption();
    return List;
}

class BandedShowcaseTest : public ::testing::Test
{
protected:
    TSampleDatabaseFolder Database;
};

} // namespace

TEST_F(BandedShowcaseTest, SixBandsInTwoLevelsHoldTheColumnsInTheirRows)
{
    TMainForm Form;
    ExpectDatabaseProgramShell(Form, QStringLiteral("Banded Table Demo"));
    TKestGridBandedTableView &View = *Form.GetBandedView();
    const TKestGridTableViewOptions &Options = *View.TableOptions();
    EXPECT_EQ(Options.GetGroupsHeaderHeight(), 48);
    EXPECT_EQ(Options.GetGroupRowHeight(), 0);
    EXPECT_FLOAT_EQ(Options.GetNewRowOpacity(), 0.3f);

    // "Engineering" was moved in front of "Characteristics"; each keeps its two bands.
    ASSERT_EQ(View.GetBandCount(), 6);
    EXPECT_EQ(Captions(View.GetRootBands()), (QStringList{"Engineering", "Characteristics"}));
    const TKestGridTableBand &Engineering = *View.GetRootBands()[0];
    EXPECT_EQ(int(Engineering.GetWidth()), TMainForm::EngineeringWidth);
    EXPECT_EQ(Captions(Engineering.GetNestedBands()), (QStringList{"Description", "Visual"}));
    EXPECT_EQ(Captions(View.GetRootBands()[1]->GetNestedBands()), (QStringList{"Line", "Details"}));

    // A row asked below the band's last row lands one below it, so the rows stay without gaps.
    struct Case
    {
        const char *Column;
        const char *Band;
        int Row;
        int RowSpan;
        int EditorType;
    };
    const Case Cases[] = {
        {"Photo", "Engineering/Visual", 0, 3, PictureEditorType},
        {"History", "Engineering/Description", 0, 3, MemoEditorType},
        {"Info", "Engineering/Description", 0, 3, MemoEditorType},
        {"Registration", "Characteristics/Details", 0, 1, AutoEditorType},
        {"Aircraft", "Characteristics/Details", 1, 2, AutoEditorType},
        {"id", "Characteristics/Line", 0, 1, AutoEditorType},
        {"Location", "Characteristics/Line", 1, 1, AutoEditorType},
        {"Date", "Characteristics/Line", 2, 1, AutoEditorType},
    };
    for (const Case &C : Cases) {
        auto &Column = static_cast<TKestGridBandedTableColumn &>(ColumnNamed(View, C.Column));
        ASSERT_NE(Column.GetParentBand(), nullptr) << C.Column;
        EXPECT_EQ(BandPath(Column.GetParentBand()), QString::fromLatin1(C.Band)) << C.Column;
        EXPECT_EQ(Column.GetRowIndex(), C.Row) << C.Column;
        EXPECT_EQ(Column.GetRowSpan(), C.RowSpan) << C.Column;
        EXPECT_EQ(Column.GetEditorType(), C.EditorType) << C.Column;
    }

    // Shown: "Engineering" left of "Characteristics", the rows in the order of their ids.
    ShowAndPaint(Form);
    EXPECT_LT(Engineering.HeaderCell()->MapToSite(TPoint(0, 0)).X,
              View.GetRootBands()[1]->HeaderCell()->MapToSite(TPoint(0, 0)).X);
    TSqliteTable &Table = Form.GetDatabase()->GetTable();
    const int Id = Table.FieldByName(QStringLiteral("id"))->Index();
    for (int RecNo = 2; RecNo <= Table.RecordCount(); ++RecNo)
        ASSERT_LT(Table.GetFieldValue(RecNo - 1, Id).ToInt64(), Table.GetFieldValue(RecNo, Id).ToInt64()) << RecNo;
}

// The "Text here" button of "Location" and the clear button of "Date" in grid rows 0 to
// 3: disabled and inert in rows 1 and 2, the click message in rows 0 and 3.
TEST_F(BandedShowcaseTest, CellButtonsOfRowsOneAndTwoAreDisabledTheOthersReportTheirClick)
{
    TMainForm Form;
    ShowAndPaint(Form);
    // Tall enough for the first four rows whole.
    Form.resize(1200, 1000);
    QApplication::processEvents();
    Form.grab();
    TKestGridBandedTableView &View = *Form.GetBandedView();
    TKestDataGrid &Grid = *Form.GetGrid();
    TKestGridVirtualRowsLayout &Layout = *View.GetRowsLayout();
    // The focused row is drawn by the layout's focused row item.
    const auto CellOf = [&](int Row, const char *Column) {
        const int Index = ColumnNamed(View, Column).GetIndex();
        TKestGraphicPrimitive *Cell = Layout.GetCellGraphic(View.GetRow(Row), Index);
        if (!Cell && View.GetFocusedRowIndex() == Row)
            Cell = Layout.GetEditCellPrimitive(Index);
        return dynamic_cast<TKestGridTableCellGraphic *>(Cell);
    };
    const auto Click = [&](const TKestGridTableCellButtonGraphic &Button) {
        const TPoint At = Button.MapToSite(TPoint(Button.GetWidth() / 2, Button.GetHeight() / 2));
        Grid.MouseMove({}, float(At.X), float(At.Y));
        Grid.MouseDown(TMouseButton::mbLeft, {}, float(At.X), float(At.Y));
        Grid.MouseUp(TMouseButton::mbLeft, {}, float(At.X), float(At.Y));
    };
    TShownMessages Shown;
    for (int Row = 0; Row < 4; ++Row) {
        TKestGridTableCellGraphic *Location = CellOf(Row, "Location");
        ASSERT_NE(Location, nullptr) << Row;
        ASSERT_EQ(Location->Buttons().size(), 1u);
        const TKestGridTableCellButtonGraphic &TextHere = *Location->Buttons()[0];
        // The fluent button opens two pixels a step (slow under a sanitizer on a busy machine).
        ASSERT_TRUE(QTest::qWaitFor([&] { return TextHere.GetButtonWidth() == TextHere.GetInfo().GetButtonWidth(); },
                                    30000));
        const bool Enabled = Row != 1 && Row != 2;
        EXPECT_EQ(TextHere.IsEnabled(), Enabled) << Row;
        TKestGridTableCellGraphic *Date = CellOf(Row, "Date");
        ASSERT_NE(Date, nullptr) << Row;
        ASSERT_EQ(Date->Buttons().size(), 1u);
        EXPECT_EQ(Date->Buttons()[0]->IsEnabled(), Enabled) << Row;
        Click(TextHere);
    }
    const QString Location = ColumnNamed(View, "Location").GetCaption();
    EXPECT_EQ(Shown.Texts,
              (QStringList{QStringLiteral("Cell button clicked. Clicked: Button - 0, Column Title - ") + Location +
                               QStringLiteral(", RowIndex - 0"),
                           QStringLiteral("Cell button clicked. Clicked: Button - 0, Column Title - ") + Location +
                               QStringLiteral(", RowIndex - 3")}));
    EXPECT_EQ(Location, QStringLiteral("Location"));
}

TEST(BandedShowcaseMessage, AColumnCaptionIsWrittenAsItIsNeverReadAsAPattern)
{
    EXPECT_EQ(TMainForm::CellButtonMessage(2, QStringLiteral("50% %1 %s %d"), 7),
              QStringLiteral("Cell button clicked. Clicked: Button - 2, Column Title - 50% %1 %s %d, RowIndex - 7"));
}
