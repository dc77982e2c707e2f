// Huge memos: one paragraph of 10 MB against one of 10 KB, in the memo kinds, and one line
// of 1,000,000 characters without a space or line break.
//   - painting a memo cell and measuring its height hint: goal, the 10 MB text costs at
//     most 2 times what the 10 KB one does (only what the cell can show is laid out)
//   - opening the memo editor on the 10 MB text (the control made, fed and painted), one
//     keystroke in it (the value reported, the control painted again), and dropping down
//     the memo combo's popup with it: goal, each under 1 s
//   - the resident memory these take: goal, under 10 times the text (as UTF-8 bytes)
//   - the one long line: opening the memo editor on it, a keystroke and closing it, and in
//     the memo combo dropping the popup down, a keystroke and closing it: goal, each
//     under 1 s (CPU time), held by the program
//   - every other way text enters a memo of 1,000,000 characters: a paste of the line,
//     the undo of that paste, and typing that joins two blocks (Backspace at a block that
//     a space ends in a paragraph of words, a key over two characters on either side of a
//     block end inside the line): goal, each under 1 s
// Run on one core (taskset -c 0).
//
// Each case checks its work, and a failed check ends the program with exit code 1: the
// painted cell is not blank and the 10 MB cell looks exactly as the 10 KB one (both texts
// begin alike, and the cell shows only their start); the height hint of the 10 MB text is
// the tallest row's, that of the 10 KB text higher than the cell; the opened editor is
// shown and holds the whole text; every keystroke reached the text and the value the
// editor reports; every drop-down showed the popup with the whole text; every closing
// reported the typed text, exactly.

#include "BenchResidentMemory.h"
#include "BenchWidgetMain.h"

#include "KestComboEdit.h"
#include "KestGridComboEditors.h"
#include "KestGridMemoEditor.h"
#include "KestMemoText.h"
#include "KestPainter.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <unistd.h>

namespace {

constexpr int CellWidth = 240;
constexpr int CellHeight = 60;

// Words in one paragraph, Kilobytes long.
const QString &MemoText(int Kilobytes)
{
    static std::map<int, QString> Texts;
    QString &Text = Texts[Kilobytes];
    if (Text.isEmpty()) {
        const qsizetype Length = qsizetype(Kilobytes) * 1024;
        Text.reserve(Length + 16);
        for (int Word = 0; Text.size() < Length; ++Word)
            Text += QStringLiteral("memo%1 ").arg(Word % 997);
        Text.truncate(Length);
    }
    return Text;
}

class TBenchSite : public TKestGridEditorSiteAbstract
{
public:
    explicit TBenchSite(QWidget *Parent) : FParent(Parent) {}
    void Update(bool) override {}
    TKestGridModelDataBinding *GetDataBinding() const override { return nullptr; }
    TModelIndex GetModelIndex() const override { return TModelIndex::Null(); }
    QWidget *GetParent() const override { return FParent; }
    TRect GetGeometry() const override { return TRect(0, 0, CellWidth, CellHeight); }
    void ShowHint(const QString &) override {}

private:
    QWidget *FParent;
};

// A memo editor of its own repository over a parent window, the value fed.
struct TMemoFixture
{
    explicit TMemoFixture(std::unique_ptr<TKestGridMemoEditorRepository> Made = nullptr)
        : Repository(Made ? std::move(Made) : std::make_unique<TKestGridMemoEditorRepository>())
    {
        Parent.resize(CellWidth + 20, CellHeight + 20);
        Editor = Repository->CreateEditor();
        Editor->InitEditor(Repository.get(), &Site);
    }
    TKestGridEditor &Memo() { return static_cast<TKestGridEditor &>(*Editor); }
    // Edit mode with Text in the control, shown and painted at the cell's size.
    QWidget *Open(const QString &Text)
    {
        Editor->SetEditMode(true);
        Editor->UpdateContext(Variant(Text));
        QWidget *Control = Editor->GetCellWidget();
        Control->setGeometry(0, 0, CellWidth, CellHeight);
        Control->show();
        Parent.show();
        Control->repaint();
        return Control;
    }

    QWidget Parent;
    TBenchSite Site{&Parent};
    std::unique_ptr<TKestGridMemoEditorRepository> Repository;
    std::unique_ptr<TKestGridEditorAbstract> Editor;
};

TKestGridEditorStyleOption CellOption()
{
    TKestGridEditorStyleOption Option;
    Option.Rect = TRect(0, 0, CellWidth, CellHeight);
    Option.Font = QApplication::font();
    Option.State = {TKestStyleStateFlag::State_Active, TKestStyleStateFlag::State_Enabled};
    return Option;
}

// The memo cell of Text, painted on a white image of the cell's size.
QImage PaintMemoCell(TMemoFixture &Fixture, QImage &Image)
{
    Image.fill(Qt::white);
    QPainter Canvas(&Image);
    TKestPainter Painter(Canvas, 1.0);
    Fixture.Editor->PaintEvent(Painter, CellOption());
    return Image;
}

bool IsBlank(const QImage &Image)
{
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixel(X, Y) != QColor(Qt::white).rgb())
                return false;
    return true;
}

// Whether Memo's document, fed with Stored, now holds Text (a long text is held in soft
// blocks, which an edit keeps where they were).
bool DocumentHolds(const QPlainTextEdit &Memo, const QString &Stored, const QString &Text)
{
    TKestMemoText Held;
    Held.SetStored(Stored);
    return Held.Edited(Memo.document()->toRawText()) == Text;
}

void BM_MemoCellPaint(benchmark::State &State)
{
    TMemoFixture Fixture;
    Fixture.Editor->UpdateContext(Variant(MemoText(int(State.range(0)))));
    QImage Image(CellWidth, CellHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State)
        PaintMemoCell(Fixture, Image);
    TMemoFixture Short;
    Short.Editor->UpdateContext(Variant(MemoText(10)));
    QImage ShortImage(CellWidth, CellHeight, QImage::Format_ARGB32_Premultiplied);
    PaintMemoCell(Short, ShortImage);
    if (BenchCheck(State, !IsBlank(Image), "the memo cell painted nothing"))
        BenchCheck(State, Image == ShortImage, "the 10 MB memo cell differs from the 10 KB one");
}
BENCHMARK(BM_MemoCellPaint)->Arg(10)->Arg(10240)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

void BM_MemoHeightHint(benchmark::State &State)
{
    TKestGridMemoEditorRepository Repository;
    const Variant Value(MemoText(int(State.range(0))));
    int Hint = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(Hint = Repository.HeightHint(CellWidth, Value));
    // 10 MB wrap far past the tallest row; 10 KB wrap to many lines.
    if (State.range(0) > 1024)
        BenchCheckEqual(State, Hint, int(TKestGridMemoEditorRepository::MaxHeightHint), "height hint of the 10 MB text");
    else
        BenchCheck(State, Hint > CellHeight && Hint <= TKestGridMemoEditorRepository::MaxHeightHint,
                   "height hint of the 10 KB text: " + std::to_string(Hint));
}
BENCHMARK(BM_MemoHeightHint)->Arg(10)->Arg(10240)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

void BM_MemoEditorOpen(benchmark::State &State)
{
    const QString &Text = MemoText(int(State.range(0)));
    TMemoFixture Fixture;
    const long Before = ResidentKilobytes();
    long Peak = Before;
    for (auto _ : State) {
        Fixture.Open(Text);
        State.PauseTiming();
        Peak = std::max(Peak, ResidentKilobytes());
        Fixture.Editor->SetEditMode(false);
        State.ResumeTiming();
    }
    State.counters["rss_per_text"] = double(Peak - Before) * 1024 / double(Text.toUtf8().size());
    const auto *Memo = qobject_cast<const QPlainTextEdit *>(Fixture.Open(Text));
    if (BenchCheck(State, Memo && Memo->isVisible(), "the memo editor's control is not shown"))
        BenchCheck(State, DocumentHolds(*Memo, Text, Text), "the memo editor does not hold the whole text");
}
BENCHMARK(BM_MemoEditorOpen)->Arg(10240)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemoKeystroke(benchmark::State &State)
{
    const QString &Text = MemoText(int(State.range(0)));
    TMemoFixture Fixture;
    const long Before = ResidentKilobytes();
    auto *Memo = qobject_cast<QPlainTextEdit *>(Fixture.Open(Text));
    Memo->setFocus();
    Memo->moveCursor(QTextCursor::Start);
    long Peak = Before;
    for (auto _ : State) {
        QTest::keyClick(Memo, Qt::Key_X);
        Memo->viewport()->repaint();
        State.PauseTiming();
        Peak = std::max(Peak, ResidentKilobytes());
        State.ResumeTiming();
    }
    State.counters["rss_per_text"] = double(Peak - Before) * 1024 / double(Text.toUtf8().size());
    // Each keystroke typed an x at the start of the text.
    const QString Typed = QString(qsizetype(State.iterations()), u'x') + Text;
    if (BenchCheck(State, DocumentHolds(*Memo, Text, Typed), "the keystrokes did not all reach the text") &&
        BenchCheck(State, Fixture.Memo().IsContextModified(), "the editor reports no change"))
        BenchCheck(State, Fixture.Memo().GetEditingValue().ToString() == Typed,
                   "the editor's value is not the typed text");
}
BENCHMARK(BM_MemoKeystroke)->Arg(10240)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MemoComboPopup(benchmark::State &State)
{
    const QString &Text = MemoText(int(State.range(0)));
    QWidget Window;
    Window.resize(400, 300);
    TKestMemoComboEdit Combo(&Window);
    Combo.setGeometry(10, 10, CellWidth, 22);
    Window.show();
    bool Opened = true;
    for (auto _ : State) {
        Combo.SetText(Text);
        Combo.DropDown();
        Combo.GetPopup()->repaint();
        State.PauseTiming();
        Opened = Opened && Combo.GetPopup()->isVisible() && Combo.GetMemo()->isVisible() &&
                 Combo.GetText() == Text;
        Combo.ClosePopup();
        Combo.SetText(QString());
        State.ResumeTiming();
    }
    BenchCheck(State, Opened, "a drop-down did not show the popup with the whole text");
}
BENCHMARK(BM_MemoComboPopup)->Arg(10240)->Unit(benchmark::kMillisecond)->Iterations(3);

// One line of Length characters without a space or line break.
const QString &LongLine(int Length)
{
    static std::map<int, QString> Lines;
    QString &Line = Lines[Length];
    if (Line.isEmpty()) {
        Line.reserve(Length);
        for (int Index = 0; Index < Length; ++Index)
            Line += QChar(u'a' + Index % 26);
    }
    return Line;
}

// Puts the cursor of Memo, which holds a line without breaks of its own, in the middle of
// the document; answers the index of the line it is before (the document holds the line
// in blocks).
qsizetype CursorToMiddle(QPlainTextEdit &Memo)
{
    const QString Raw = Memo.document()->toRawText();
    const qsizetype At = Raw.size() / 2;
    QTextCursor Cursor = Memo.textCursor();
    Cursor.setPosition(int(At));
    Memo.setTextCursor(Cursor);
    return At - Raw.left(At).count(QChar(0x2029));
}

void BM_MemoLineOpen(benchmark::State &State)
{
    const QString &Text = LongLine(int(State.range(0)));
    TMemoFixture Fixture;
    QWidget *Control = nullptr;
    for (auto _ : State) {
        Control = Fixture.Open(Text);
        State.PauseTiming();
        const auto *Memo = qobject_cast<const QPlainTextEdit *>(Control);
        const bool Held = Memo && Memo->isVisible() && DocumentHolds(*Memo, Text, Text);
        Fixture.Editor->SetEditMode(false);
        State.ResumeTiming();
        if (!BenchCheck(State, Held, "the memo editor does not show the whole line"))
            break;
    }
}
BENCHMARK(BM_MemoLineOpen)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemoLineKeystroke(benchmark::State &State)
{
    const QString &Text = LongLine(int(State.range(0)));
    TMemoFixture Fixture;
    auto *Memo = qobject_cast<QPlainTextEdit *>(Fixture.Open(Text));
    Memo->setFocus();
    const qsizetype At = CursorToMiddle(*Memo);
    for (auto _ : State) {
        QTest::keyClick(Memo, Qt::Key_X);
        Memo->viewport()->repaint();
    }
    QString Typed = Text;
    Typed.insert(At, QString(qsizetype(State.iterations()), u'x'));
    if (BenchCheck(State, DocumentHolds(*Memo, Text, Typed), "the keystrokes did not all reach the line"))
        BenchCheck(State, Fixture.Memo().GetEditingValue().ToString() == Typed, "the editor's value is not the typed line");
}
BENCHMARK(BM_MemoLineKeystroke)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A paste of the long line over the selected text of an open memo, and an undo after a
// paste of one word into the long line.
void BM_MemoLinePaste(benchmark::State &State)
{
    const QString &Text = LongLine(int(State.range(0)));
    TMemoFixture Fixture;
    auto *Memo = qobject_cast<QPlainTextEdit *>(Fixture.Open(QStringLiteral("short")));
    Memo->setFocus();
    QGuiApplication::clipboard()->setText(Text);
    for (auto _ : State) {
        Memo->selectAll();
        QTest::keyClick(Memo, Qt::Key_V, Qt::ControlModifier);
        Memo->viewport()->repaint();
    }
    BenchCheck(State, Fixture.Memo().GetEditingValue().ToString() == Text, "the pasted line is not the editor's value");
    QGuiApplication::clipboard()->clear();
}
BENCHMARK(BM_MemoLinePaste)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Undo of a paste of the long line into the middle of the long line itself: the line from
// before the paste comes back.
void BM_MemoLinePasteUndo(benchmark::State &State)
{
    const QString &Text = LongLine(int(State.range(0)));
    TMemoFixture Fixture;
    bool Undone = true;
    QGuiApplication::clipboard()->setText(Text);
    for (auto _ : State) {
        State.PauseTiming();
        auto *Memo = qobject_cast<QPlainTextEdit *>(Fixture.Open(Text));
        Memo->setFocus();
        QString Doubled = Text;
        Doubled.insert(CursorToMiddle(*Memo), Text);
        QTest::keyClick(Memo, Qt::Key_V, Qt::ControlModifier);
        Memo->viewport()->repaint();
        const bool Pasted = Fixture.Memo().GetEditingValue().ToString() == Doubled;
        State.ResumeTiming();
        QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier);
        Memo->viewport()->repaint();
        State.PauseTiming();
        Undone = Undone && Pasted && DocumentHolds(*Memo, Text, Text) && !Fixture.Memo().IsContextModified();
        Fixture.Editor->SetEditMode(false);
        RunEventLoopOnce();
        State.ResumeTiming();
    }
    BenchCheck(State, Undone, "the undo did not bring back the line from before the paste");
    QGuiApplication::clipboard()->clear();
}
BENCHMARK(BM_MemoLinePasteUndo)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Typing that joins two blocks of a text of 1,000,000 characters, in the middle: Stage 0
// is Backspace at the start of a block of a paragraph of words (the space that ends the
// block before goes), 1 a key typed over the last character of a block of the long line
// and the first of the next (the run's block end between them goes).
void BM_MemoBlockJoin(benchmark::State &State)
{
    const bool Words = State.range(0) == 0;
    const QString &Text = Words ? MemoText(1000000 / 1024 + 1) : LongLine(1000000);
    TMemoFixture Fixture;
    bool Joined = true;
    for (auto _ : State) {
        State.PauseTiming();
        auto *Memo = qobject_cast<QPlainTextEdit *>(Fixture.Open(Text));
        Memo->setFocus();
        const QTextBlock Block = Memo->document()->findBlockByNumber(Memo->document()->blockCount() / 2);
        QTextCursor Cursor(Block);
        QString Expected = Text;
        if (Words) {
            Expected.remove(Block.position() - 1, 1); // each block end stands for its space
        } else {
            const int Last = Block.position() + Block.length() - 2;
            Cursor.setPosition(Last);
            Cursor.setPosition(Last + 3, QTextCursor::KeepAnchor); // over the block end
            Expected.replace(Last - Block.blockNumber(), 2, QStringLiteral("x"));
        }
        Memo->setTextCursor(Cursor);
        const int Blocks = Memo->document()->blockCount();
        State.ResumeTiming();
        QTest::keyClick(Memo, Words ? Qt::Key_Backspace : Qt::Key_X);
        Memo->viewport()->repaint();
        State.PauseTiming();
        Joined = Joined && Memo->document()->blockCount() == Blocks - 1 &&
                 Fixture.Memo().GetEditingValue().ToString() == Expected;
        Fixture.Editor->SetEditMode(false);
        RunEventLoopOnce();
        State.ResumeTiming();
    }
    BenchCheck(State, Joined, "the keystroke did not join the blocks or its text is not the editor's value");
}
BENCHMARK(BM_MemoBlockJoin)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemoLineClose(benchmark::State &State)
{
    const QString &Text = LongLine(int(State.range(0)));
    TMemoFixture Fixture;
    bool Reported = true;
    for (auto _ : State) {
        State.PauseTiming();
        auto *Memo = qobject_cast<QPlainTextEdit *>(Fixture.Open(Text));
        QString Typed = Text;
        Typed.insert(CursorToMiddle(*Memo), u'x');
        QTest::keyClick(Memo, Qt::Key_X);
        State.ResumeTiming();
        // What the grid does on Enter: the value is taken, edit mode ends, the control goes.
        const Variant Value = Fixture.Memo().GetEditingValue();
        Fixture.Editor->SetEditMode(false);
        RunEventLoopOnce();
        Reported = Reported && Value.ToString() == Typed && !Fixture.Memo().IsEditMode();
    }
    BenchCheck(State, Reported, "closing the memo editor did not report the typed line");
}
BENCHMARK(BM_MemoLineClose)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The memo combo on the long line: Stage 0 takes the line and drops the popup down, 1
// types a key in it, 2 closes it with Ok (the change reported).
void BM_MemoComboLine(benchmark::State &State)
{
    const QString &Text = LongLine(1000000);
    const int Stage = int(State.range(0));
    QWidget Window;
    Window.resize(400, 300);
    TKestMemoComboEdit Combo(&Window);
    Combo.setGeometry(10, 10, CellWidth, 22);
    QString Reported;
    Combo.OnDataChange = [&](QObject *) { Reported = Combo.GetText(); };
    Window.show();
    bool Done = true;
    for (auto _ : State) {
        State.PauseTiming();
        Combo.SetText(QString());
        if (Stage == 0)
            State.ResumeTiming();
        Combo.SetText(Text);
        if (Stage == 0)
            State.PauseTiming();
        Reported.clear();
        QString Typed = Text;
        Typed.insert(CursorToMiddle(*Combo.GetMemo()), u'x');
        if (Stage > 0) {
            Combo.DropDown();
            Combo.GetPopup()->repaint();
        }
        if (Stage > 1)
            QTest::keyClick(Combo.GetMemo(), Qt::Key_X);
        State.ResumeTiming();
        switch (Stage) {
        case 0:
            Combo.DropDown();
            Combo.GetPopup()->repaint();
            break;
        case 1:
            QTest::keyClick(Combo.GetMemo(), Qt::Key_X);
            Combo.GetMemo()->viewport()->repaint();
            break;
        default:
            Combo.GetPopup()->OkClick();
            break;
        }
        State.PauseTiming();
        if (Stage < 2) // still open: shown with its memo
            Done = Done && Combo.GetPopup()->isVisible() && Combo.GetMemo()->isVisible();
        if (Stage < 1)
            QTest::keyClick(Combo.GetMemo(), Qt::Key_X);
        if (Stage < 2)
            Combo.GetPopup()->OkClick();
        Done = Done && Combo.GetPopup()->isHidden() && Reported == Typed;
        State.ResumeTiming();
    }
    BenchCheck(State, Done, "the memo combo did not show its popup or report the typed line");
}
BENCHMARK(BM_MemoComboLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintArgRatio("memo cell paint: 10 MB / 10 KB", "BM_MemoCellPaint", "10240", "10", "goal <= 2");
        Reporter.PrintArgRatio("memo height hint: 10 MB / 10 KB", "BM_MemoHeightHint", "10240", "10", "goal <= 2");
        Reporter.PrintCounter("memo editor open: resident / text", "BM_MemoEditorOpen/10240", "rss_per_text",
                              "goal < 10");
        Reporter.PrintCounter("memo keystroke: resident / text", "BM_MemoKeystroke/10240", "rss_per_text",
                              "goal < 10");
        Reporter.PrintTimeGoal("memo, 1,000,000 on a line: open", "BM_MemoLineOpen/1000000", 1000);
        Reporter.PrintTimeGoal("memo, 1,000,000 on a line: keystroke", "BM_MemoLineKeystroke/1000000", 1000);
        Reporter.PrintTimeGoal("memo, 1,000,000 on a line: close", "BM_MemoLineClose/1000000", 1000);
        Reporter.PrintTimeGoal("memo, 1,000,000 on a line: paste", "BM_MemoLinePaste/1000000", 1000);
        Reporter.PrintTimeGoal("memo, 1,000,000 on a line: undo of the paste", "BM_MemoLinePasteUndo/1000000", 1000);
        Reporter.PrintTimeGoal("memo, 1,000,000 words: Backspace joining blocks", "BM_MemoBlockJoin/0", 1000);
        Reporter.PrintTimeGoal("memo, 1,000,000 on a line: key joining blocks", "BM_MemoBlockJoin/1", 1000);
        Reporter.PrintTimeGoal("memo combo, 1,000,000 on a line: fed, dropped", "BM_MemoComboLine/0", 1000);
        Reporter.PrintTimeGoal("memo combo, 1,000,000 on a line: keystroke", "BM_MemoComboLine/1", 1000);
        Reporter.PrintTimeGoal("memo combo, 1,000,000 on a line: close", "BM_MemoComboLine/2", 1000);
    });
}
