// Huge memos: one paragraph of 10 MB against one of 10 KB, in the memo kinds.
//   - painting a memo cell and measuring its height hint: goal, the 10 MB text costs at
//     most 2 times what the 10 KB one does (only what the cell can show is laid out)
//   - opening the memo editor on the 10 MB text (the control made, fed and painted), one
//     keystroke in it (the value reported, the control painted again), and dropping down
//     the memo combo's popup with it: goal, each under 1 s
//   - the resident memory these take: goal, under 10 times the text (as UTF-8 bytes)
// Run on one core (taskset -c 0).

#include "BenchResidentMemory.h"
#include "BenchWidgetMain.h"

#include "KestComboEdit.h"
#include "KestGridComboEditors.h"
#include "KestGridMemoEditor.h"
#include "KestPainter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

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

void BM_MemoCellPaint(benchmark::State &State)
{
    TMemoFixture Fixture;
    Fixture.Editor->UpdateContext(Variant(MemoText(int(State.range(0)))));
    QImage Image(CellWidth, CellHeight, QImage::Format_ARGB32_Premultiplied);
    const TKestGridEditorStyleOption Option = CellOption();
    for (auto _ : State) {
        Image.fill(Qt::white);
        QPainter Canvas(&Image);
        TKestPainter Painter(Canvas, 1.0);
        Fixture.Editor->PaintEvent(Painter, Option);
    }
}
BENCHMARK(BM_MemoCellPaint)->Arg(10)->Arg(10240)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

void BM_MemoHeightHint(benchmark::State &State)
{
    TKestGridMemoEditorRepository Repository;
    const Variant Value(MemoText(int(State.range(0))));
    for (auto _ : State)
        benchmark::DoNotOptimize(Repository.HeightHint(CellWidth, Value));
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
    if (!Fixture.Memo().IsContextModified() && !Fixture.Memo().GetEditingValue().ToString().startsWith(u'x'))
        State.SkipWithError("the keystroke did not reach the editor");
    State.counters["rss_per_text"] = double(Peak - Before) * 1024 / double(Text.toUtf8().size());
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
    for (auto _ : State) {
        Combo.SetText(Text);
        Combo.DropDown();
        Combo.GetPopup()->repaint();
        State.PauseTiming();
        Combo.ClosePopup();
        Combo.SetText(QString());
        State.ResumeTiming();
    }
}
BENCHMARK(BM_MemoComboPopup)->Arg(10240)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintArgRatio("memo cell paint: 10 MB / 10 KB", "BM_MemoCellPaint", "10240", "10", "goal <= 2");
        Reporter.PrintArgRatio("memo height hint: 10 MB / 10 KB", "BM_MemoHeightHint", "10240", "10", "goal <= 2");
    });
}
