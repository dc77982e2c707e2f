// The row auto-height program over every row of the sample database: each row is tall
// enough for its wrapped "Info" text as the memo paints it (inside the memo's insets, in
// the painted cell font), at the program's size and on a wide screen.

#include "rowheight_showcase/MainForm.h"

#include "DatabaseFolder.h"
#include "DatabaseShowcaseSupport.h"
#include "KestGridModelController.h"
#include "KestGridRows.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableViewOptions.h"
#include "KestScrollable.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The memo's insets inside its cell: 3 + 2 across, 2 + 3 down.
constexpr int InsetsAcross = 5, InsetsDown = 5;

// The height QPainter takes for Text wrapped at Width, on a device like the screen's.
qreal PaintedTextHeight(const QFont &Font, const QString &Text, qreal Width)
{
    QPixmap Device(1, 1);
    QPainter Painter(&Device);
    Painter.setFont(Font);
    return Painter.boundingRect(QRectF(0, 0, Width, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Text).height();
}

} // namespace

TEST(RowHeightFit, EveryRowOfTheSampleHoldsItsPaintedInfoText)
{
    TSampleDatabaseFolder Database;
    for (const int FormWidth : {932, 1920}) {
        RowHeightShowcase::TMainForm Form;
        Form.resize(FormWidth, 540);
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        Form.grab();
        QApplication::processEvents();
        TKestGridTableView &View = *Form.GetView();
        View.GetModelController()->GetModel()->FetchAll();
        Form.grab();
        TKestGridVirtualRowsLayout &Layout = *View.GetRowsLayout();
        TKestGridModelController &Controller = *View.GetModelController();
        TKestGridTableColumn &Info = ColumnNamed(View, "Info");
        TSqliteTable &Table = Form.GetDatabase()->GetTable();
        const int InfoField = Table.FieldByName(QStringLiteral("Info"))->Index();
        const QFont Font = View.GetPaintedCellFont(true);
        const int Line = View.GetOptions()->GetGridLineWidth();
        const int BoxWidth = Info.HeaderCell()->GetWidth() - View.VerticalLineWidth() - InsetsAcross;
        ASSERT_GE(Controller.GetGridRowCount(), SampleRowCount);
        int Decided = 0; // rows whose height the Info text decides
        for (int Row = 0; Row < Controller.GetGridRowCount(); ++Row) {
            const PKestGridRow GridRow = Controller.GetGridRow(Row);
            const QString Text = Table.GetFieldValue(GridRow->GetModelRowIndex() + 1, InfoField).ToString();
            if (Text.isEmpty())
                continue;
            const int Height = Layout.GetGridRowHeight(GridRow, Layout.DefaultDataRowHeight(),
                                                       Layout.DefaultGroupRowHeight(), Layout.DefaultSummaryHeight(), false);
            // The horizontal line may cover the cell's last pixels: it counts as lost.
            const int Box = Height - Line - InsetsDown;
            const qreal Needed = PaintedTextHeight(Font, Text, BoxWidth);
            EXPECT_LE(Needed, Box) << "row " << Row << " at " << FormWidth << " px: " << Text.left(40).toStdString();
            if (Needed > Box - 20)
                ++Decided;
        }
        EXPECT_GT(Decided, 0) << "no row's height is decided by its Info text at " << FormWidth;

        // The rows the program shows: the cells laid out there hold the text as well.
        for (const int Row : {4, 198}) {
            View.ScrollToRow(Row, true);
            Form.grab();
            const PKestGridRow GridRow = Controller.GetGridRow(Row);
            const TKestGraphicPrimitive *Cell = Layout.GetCellGraphic(GridRow, Info.GetIndex());
            ASSERT_NE(Cell, nullptr) << Row;
            const QString Text = Table.GetFieldValue(GridRow->GetModelRowIndex() + 1, InfoField).ToString();
            const qreal Needed = PaintedTextHeight(Font, Text, Cell->GetWidth() - View.VerticalLineWidth() - InsetsAcross);
            EXPECT_LE(Needed, Cell->GetHeight() - Line - InsetsDown) << "row " << Row << " at " << FormWidth;
        }
    }
}
