// The picture and memo editors against QTableView, side by side:
//   - automatic row heights over 100,000 rows of pictures (a different PNG in every row)
//     and memo texts: the first paint and a scroll to the end, against QTableView with
//     ResizeToContents rows over the same bytes and texts (goal: at least 10 times
//     faster). The QTableView delegate sizes a picture from its header, as the picture
//     editor does, and decodes it to paint it; texts wrap in both. The two sides do not
//     do the same work: the view measures only the rows it shows, QTableView's
//     ResizeToContents measures all 100,000 before it shows any. The ratio is what a user
//     waits for on each side, not the cost of the same layout.
//   - resident memory while every row scrolls by, a page at a time: the decoded pictures
//     are cached within a bound (goal: at most 1.5 times the memory after the first paint).
//     Run first in the program, so that earlier benchmarks leave no memory behind.
//   - opening an editor: a press on the focused cell until its control is shown with the
//     value and painted, then closing it, against QTableView's edit() with a
//     QStyledItemDelegate that makes the same control, the frames painted as well (goal: at
//     most 1.5 times), per kind.
// Each case checks its work: the first paint shows rows, the scroll ends on the last row
// (the memory case has passed every row through the view), each opening shows its control.

#include "BenchResidentMemory.h"
#include "BenchShownCells.h"
#include "BenchWidgetMain.h"

#include "GridModel/MemoryTestModel.h"
#include "KestComboEdit.h"
#include "KestDataGrid.h"
#include "KestDeleteManager.h"
#include "KestGridEditorRepository.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableCells.h"
#include "KestGridTableColumn.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestPictureData.h"
#include "KestPictureEdit.h"
#include "KestScrollable.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImageReader>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr int Rows = 100000;
constexpr int PictureWidth = 180;
constexpr int MemoWidth = 240;
constexpr QSize ViewSize(800, 600);

QString MemoText(int Row)
{
    static const QString Words = QStringLiteral(
        "alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima mike november oscar papa quebec "
        "romeo sierra tango uniform victor whiskey");
    return QStringLiteral("%1 ").arg(Row) + Words.left(30 + (Row * 13) % 120);
}

// A small PNG of its own for every row, two sizes alternating.
QByteArray RowPicture(int Row)
{
    QImage Image(Row % 2 ? 48 : 32, Row % 2 ? 24 : 32, QImage::Format_RGB32);
    Image.fill(qRgb(Row % 251, (Row / 251) % 251, 90));
    Image.setPixel(Row % Image.width(), 0, qRgb(255, 255, 255));
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return Bytes;
}

const std::vector<TMemoryTestModel::TRow> &Data()
{
    static const std::vector<TMemoryTestModel::TRow> Result = [] {
        std::vector<TMemoryTestModel::TRow> Made(Rows);
        for (int Row = 0; Row < Rows; ++Row)
            Made[size_t(Row)] = {Variant(RowPicture(Row)), Variant(MemoText(Row))};
        return Made;
    }();
    return Result;
}

std::unique_ptr<TKestCustomDataGrid> MakePictureMemoGrid(TMemoryTestModel &Model)
{
    KestGridTableViewInitialization();
    auto Grid = std::make_unique<TKestCustomDataGrid>();
    Grid->resize(ViewSize);
    Grid->SetViewType(TKestCustomDataGrid::TableView);
    auto &View = static_cast<TKestGridTableView &>(*Grid->GetRootView());
    View.TableOptions()->SetFastScrollEffect(false);
    View.SetModel(&Model);
    View.GetTableColumn(0)->SetEditorType(PictureEditorType);
    View.GetTableColumn(1)->SetEditorType(MemoEditorType);
    View.GetTableColumn(0)->SetWidth(PictureWidth);
    View.GetTableColumn(1)->SetWidth(MemoWidth);
    View.TableOptions()->SetRowAutoHeight(true);
    return Grid;
}

TKestGridTableView &ViewOf(TKestCustomDataGrid &Grid)
{
    return static_cast<TKestGridTableView &>(*Grid.GetRootView());
}

// The first paint shows several rows; the scroll to the end shows the last.
bool CheckFirstAndLastRows(benchmark::State &State, int FirstShown, int LastRowAtEnd)
{
    return BenchCheck(State, FirstShown > 1, "rows on the first paint: " + std::to_string(FirstShown)) &&
           BenchCheckEqual(State, LastRowAtEnd, Rows - 1, "last row shown at the end");
}

// --- automatic row heights -------------------------------------------------------------

void BM_AutoHeightScrollAllMemory_TableView(benchmark::State &State)
{
    TMemoryTestModel Model(2, Data());
    TKestPictureCache::Instance().Clear();
    QImage Image(ViewSize, QImage::Format_ARGB32_Premultiplied);
    long AfterFirstPaint = 0, AfterScroll = 0;
    int Pages = 0, FirstShown = 0, LastRowAtEnd = -1;
    for (auto _ : State) {
        auto Grid = MakePictureMemoGrid(Model);
        Grid->render(&Image);
        AfterFirstPaint = ResidentKilobytes();
        FirstShown = ShownRows(ViewOf(*Grid));
        TKestGraphicScrollBar *Bar = ViewOf(*Grid).TableLayout()->ScrollVer();
        // The bar counts rows (item scrolling): on by the rows shown, so that every row
        // passes through the view and is painted.
        const TKestGridVirtualRowsLayout &Layout = *ViewOf(*Grid).GetRowsLayout();
        for (Pages = 0; Bar->Value() < Bar->Max(); ++Pages) {
            const int Shown = Layout.GetBottomRow()->GetRowIndex() - Layout.GetTopRow()->GetRowIndex();
            Bar->SetValue(Bar->Value() + std::max(1, Shown) * Bar->SmallChange());
            ViewOf(*Grid).TableLayout()->DeferredRowsUpdate();
            Grid->render(&Image);
        }
        AfterScroll = ResidentKilobytes();
        LastRowAtEnd = LastShownRow(ViewOf(*Grid));
    }
    State.counters["pages"] = Pages;
    State.counters["rss_first_paint_MB"] = double(AfterFirstPaint) / 1024;
    State.counters["rss_after_scroll_MB"] = double(AfterScroll) / 1024;
    State.counters["rss_ratio"] = AfterFirstPaint ? double(AfterScroll) / double(AfterFirstPaint) : 0;
    State.counters["cache_MB"] = double(TKestPictureCache::Instance().GetUsed()) / (1024 * 1024);
    CheckFirstAndLastRows(State, FirstShown, LastRowAtEnd);
}

void BM_AutoHeightFirstPaintAndEnd_TableView(benchmark::State &State)
{
    TMemoryTestModel Model(2, Data());
    QImage Image(ViewSize, QImage::Format_ARGB32_Premultiplied);
    int FirstShown = 0, LastRowAtEnd = -1;
    for (auto _ : State) {
        TKestPictureCache::Instance().Clear();
        auto Grid = MakePictureMemoGrid(Model);
        Grid->render(&Image);
        FirstShown = ShownRows(ViewOf(*Grid));
        TKestGraphicScrollBar *Bar = ViewOf(*Grid).TableLayout()->ScrollVer();
        Bar->SetValue(Bar->Max());
        ViewOf(*Grid).TableLayout()->DeferredRowsUpdate();
        Grid->render(&Image);
        LastRowAtEnd = LastShownRow(ViewOf(*Grid));
    }
    CheckFirstAndLastRows(State, FirstShown, LastRowAtEnd);
}

// What a QTableView program writes for a column of encoded pictures: the size from the
// header, the picture decoded to paint it.
void PaintPictureBytes(QPainter *Painter, const QRect &Rect, const QByteArray &Bytes)
{
    const QImage Image = QImage::fromData(Bytes);
    if (!Image.isNull())
        Painter->drawImage(QRect(Rect.topLeft(), Image.size().scaled(Rect.size(), Qt::KeepAspectRatio)), Image);
}

class TPictureDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QByteArray Bytes = Index.data(Qt::UserRole).toByteArray();
        QBuffer Buffer(&Bytes);
        QImageReader Reader(&Buffer);
        const QSize Size = Reader.size();
        const int Width = Option.rect.width() > 0 ? Option.rect.width() : PictureWidth;
        if (!Size.isValid() || Size.width() == 0)
            return QSize(Width, 0);
        return QSize(Width, Width * Size.height() / Size.width());
    }
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        PaintPictureBytes(Painter, Option.rect, Index.data(Qt::UserRole).toByteArray());
    }
};

void FillStandardModel(QStandardItemModel &Model)
{
    const std::vector<TMemoryTestModel::TRow> &Values = Data();
    for (int Row = 0; Row < Rows; ++Row) {
        auto *Picture = new QStandardItem;
        Picture->setData(Values[size_t(Row)][0].ToBytes(), Qt::UserRole);
        Model.setItem(Row, 0, Picture);
        Model.setItem(Row, 1, new QStandardItem(Values[size_t(Row)][1].ToString()));
    }
}

void BM_AutoHeightFirstPaintAndEnd_QTableView(benchmark::State &State)
{
    QStandardItemModel Model(Rows, 2);
    FillStandardModel(Model);
    QImage Image(ViewSize, QImage::Format_ARGB32_Premultiplied);
    int FirstShown = 0, LastRowAtEnd = -1;
    for (auto _ : State) {
        QTableView Table;
        TPictureDelegate Pictures;
        Table.setItemDelegateForColumn(0, &Pictures);
        Table.setWordWrap(true);
        Table.resize(ViewSize);
        Table.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        Table.setModel(&Model);
        Table.setColumnWidth(0, PictureWidth);
        Table.setColumnWidth(1, MemoWidth);
        Table.render(&Image);
        FirstShown = ShownRows(Table);
        Table.scrollToBottom();
        Table.render(&Image);
        LastRowAtEnd = LastShownRow(Table);
    }
    CheckFirstAndLastRows(State, FirstShown, LastRowAtEnd);
}

// --- opening an editor -----------------------------------------------------------------

struct TOpenKind
{
    const char *Name;
    int EditorType;
};

const TOpenKind OpenKinds[] = {
    {"memo", MemoEditorType},
    {"picture", PictureEditorType},
    {"lookup", LookupComboBoxEditorType},
    {"memo combo", ComboBoxMemoEditorType},
    {"picture combo", ComboBoxPictureEditorType},
};

constexpr int OpenRows = 50;
const QStringList LookupNames{"ten", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty"};

Variant OpenValue(int EditorType, int Row)
{
    switch (EditorType) {
    case PictureEditorType:
    case ComboBoxPictureEditorType:
        return Variant(RowPicture(Row));
    case LookupComboBoxEditorType:
        return Variant(10 * (1 + Row % 8));
    default:
        return Variant(MemoText(Row));
    }
}

void AddLookup(TKestGridTableColumn &Column)
{
    std::vector<TMemoryTestModel::TRow> Names;
    for (int Index = 0; Index < LookupNames.size(); ++Index)
        Names.push_back({Variant(10 * (Index + 1)), Variant(LookupNames[Index])});
    TKestGridModelDataBinding *Binding = Column.GetDataBinding();
    Binding->SetRelationModel(std::make_unique<TMemoryTestModel>(2, Names), TModelIndex::Null());
    Binding->SetRelationMode(ForeignKeyRelation);
    Binding->SetForeignKey(0, DisplayRole, EditRole);
    Binding->SetRoleMapping(DisplayRole, 1, DisplayRole);
}

void BM_OpenEditor_TableView(benchmark::State &State)
{
    const TOpenKind &Kind = OpenKinds[State.range(0)];
    std::vector<TMemoryTestModel::TRow> Values;
    for (int Row = 0; Row < OpenRows; ++Row)
        Values.push_back({OpenValue(Kind.EditorType, Row)});
    TMemoryTestModel Model(1, Values);
    KestGridTableViewInitialization();
    TKestCustomDataGrid Grid;
    Grid.resize(ViewSize);
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    TKestGridTableView &View = ViewOf(Grid);
    View.SetModel(&Model);
    View.GetTableColumn(0)->SetEditorType(Kind.EditorType);
    View.GetTableColumn(0)->SetWidth(300);
    if (Kind.EditorType == LookupComboBoxEditorType)
        AddLookup(*View.GetTableColumn(0));
    Grid.show();
    QApplication::processEvents();
    View.SetCellFocus(3, 0, {}, {eaOtherMouseEvents});
    QImage Image(ViewSize, QImage::Format_ARGB32_Premultiplied);
    Grid.render(&Image);
    TKestGraphicPrimitive *Cell = View.GetRowsLayout()->GetEditCellPrimitive(0);
    const TPoint Centre = Cell->MapToSite(TPoint(Cell->GetWidth() / 2, Cell->GetHeight() / 2));
    const QPoint At(Centre.X, Centre.Y);
    for (auto _ : State) {
        QTest::mousePress(&Grid, Qt::LeftButton, {}, At);
        // The paint pass, after which the control is placed and shown.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QWidget *Control = View.IsEditing() ? View.ActiveEditor()->GetCellWidget() : nullptr;
        if (!BenchCheck(State, Control && !Control->isHidden(), std::string(Kind.Name) + ": the editor did not open"))
            break;
        QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At);
        View.HideEditor();
        TDeleteManager::DeleteManagerInstance().Flush();
        QApplication::processEvents();
    }
}

// Makes the control of the kind and fills it, as a QTableView program would.
class TKindDelegate : public QStyledItemDelegate
{
public:
    explicit TKindDelegate(int EditorType) : FEditorType(EditorType) {}
    // Pictures paint as pictures (the kinds' cells do too), not as their bytes.
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        if (FEditorType == PictureEditorType || FEditorType == ComboBoxPictureEditorType)
            PaintPictureBytes(Painter, Option.rect, Index.data(Qt::EditRole).toByteArray());
        else
            QStyledItemDelegate::paint(Painter, Option, Index);
    }
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        switch (FEditorType) {
        case PictureEditorType:
            return new TKestPictureEdit(Parent);
        case LookupComboBoxEditorType:
            return new QComboBox(Parent);
        case ComboBoxMemoEditorType:
            return new TKestMemoComboEdit(Parent);
        case ComboBoxPictureEditorType:
            return new TKestPictureComboEdit(Parent);
        default:
            return new QPlainTextEdit(Parent);
        }
    }
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        const QVariant Value = Index.data(Qt::EditRole);
        if (auto *Memo = qobject_cast<QPlainTextEdit *>(Editor))
            Memo->setPlainText(Value.toString());
        else if (auto *Picture = qobject_cast<TKestPictureEdit *>(Editor))
            Picture->SetData(Value.toByteArray());
        else if (auto *Box = qobject_cast<QComboBox *>(Editor)) {
            Box->clear();
            for (int Index = 0; Index < LookupNames.size(); ++Index)
                Box->addItem(LookupNames[Index], 10 * (Index + 1));
            Box->setCurrentIndex(Box->findData(Value));
        } else if (auto *MemoCombo = qobject_cast<TKestMemoComboEdit *>(Editor))
            MemoCombo->SetText(Value.toString());
        else if (auto *PictureCombo = qobject_cast<TKestPictureComboEdit *>(Editor))
            PictureCombo->SetBitmap(Value.toByteArray());
    }

private:
    int FEditorType;
};

void BM_OpenEditor_QTableView(benchmark::State &State)
{
    const TOpenKind &Kind = OpenKinds[State.range(0)];
    QStandardItemModel Model(OpenRows, 1);
    for (int Row = 0; Row < OpenRows; ++Row)
        Model.setItem(Row, 0, new QStandardItem);
    for (int Row = 0; Row < OpenRows; ++Row)
        Model.setData(Model.index(Row, 0), OpenValue(Kind.EditorType, Row).ToQVariant(), Qt::EditRole);
    QTableView Table;
    TKindDelegate Delegate(Kind.EditorType);
    Table.setItemDelegate(&Delegate);
    Table.setModel(&Model);
    Table.resize(ViewSize);
    Table.setColumnWidth(0, 300);
    Table.show();
    QApplication::processEvents();
    const QModelIndex Index = Model.index(3, 0);
    Table.setCurrentIndex(Index);
    for (auto _ : State) {
        Table.edit(Index);
        QApplication::processEvents(); // paints what opening changed
        QWidget *Control = Table.indexWidget(Index);
        if (!BenchCheck(State, Control && !Control->isHidden(), std::string(Kind.Name) + ": the editor did not open"))
            break;
        emit Delegate.closeEditor(Control, QAbstractItemDelegate::NoHint);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

BENCHMARK(BM_AutoHeightScrollAllMemory_TableView)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AutoHeightFirstPaintAndEnd_TableView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AutoHeightFirstPaintAndEnd_QTableView)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenEditor_TableView)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_OpenEditor_QTableView)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintRatio("auto row heights, pictures and memos: QTableView / table view; "
                            "ours lays out the rows shown, QTableView all 100,000",
                            "BM_AutoHeightFirstPaintAndEnd_QTableView", "BM_AutoHeightFirstPaintAndEnd_TableView",
                            "goal >= 10");
        for (int Kind = 0; Kind < int(std::size(OpenKinds)); ++Kind) {
            std::string Arg = "/";
            Arg += std::to_string(Kind); // appending keeps GCC 12 free of a -Wrestrict false positive
            Reporter.PrintRatio(std::string("open ") + OpenKinds[Kind].Name + " editor: table view / QTableView",
                                "BM_OpenEditor_TableView" + Arg, "BM_OpenEditor_QTableView" + Arg, "goal <= 1.5");
        }
    });
}
