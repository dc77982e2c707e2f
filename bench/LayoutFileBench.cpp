// Loading grid layout files into a table view, from the file's bytes to the view's answer:
// every file up to the 16 MB limit is loaded or refused in well under a second (goal: each
// case under 1 s in Release on one core; the reader's cost is linear in the file's size and
// a file is refused at the first limit it passes), and the largest file allowed takes at
// most four times its size in memory while it loads. Each case checks the answer: a file
// within the limits is accepted, any other refused for the reason its case names. One case
// per kind of file:
//
//   many attributes   one element with 80,000 attributes (790 KB), refused
//   many elements     600,000 flat column elements (13.8 MB), refused at element 32,769
//   largest layout    32,768 elements of 16 attributes each (the limits), accepted
//   largest values    a layout of 8,192 columns whose attribute values fill 16 MB, accepted
//   largest file      32,768 elements of 16 attributes each whose values are as long as the
//                     16 MB allow (about 30 characters each), accepted; its counters give
//                     the peak memory of a load over the file's size
//   comment, CDATA section, text, attribute value, entities, attribute name, width digits
//                     15 MB of each in one place of a layout, refused as a piece longer
//                     than 1 MB
//   4,000 columns     the layout of a view of 4,000 real columns, reordered, resized and
//                     partly hidden, applied to a view of the same columns (goal: under
//                     0.2 s); each load is checked to leave the columns the file gives

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFile>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"
#include "BenchResidentMemory.h"
#include "GridModel/MemoryTestModel.h"
#include "KestDataGrid.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>

namespace {

// The limits of a grid layout file.
constexpr int MaxBytes = 16 * 1024 * 1024;
constexpr int MaxElements = 32768;
constexpr int MaxAttributes = 16;

// Why the cases' files are refused: parts of the grid's messages.
const std::string TooManyAttributes = "more than 16 attributes";
const std::string TooManyElements = "more than 32768 elements";
const std::string PieceTooLong = "longer than 1048576 characters";

const QByteArray Root = R"(<Vorlan:GridStorage xmlns:Vorlan="urn:vorlan:grid-storage" Type="layout" Version="1.0">)";
const QByteArray End = "</Vorlan:GridStorage>";

QByteArray ManyAttributes()
{
    QByteArray Data = R"(<Vorlan:GridStorage Type="layout" Version="1.0")";
    for (int Index = 0; Index < 80000; ++Index)
        Data += " A" + QByteArray::number(Index) + "=\"\"";
    return Data + "/>";
}

QByteArray ManyElements()
{
    return Root + QByteArray(R"(<Vorlan:Column ID="1"/>)").repeated(600000) + End;
}

// Column elements of Attributes attributes (an ID the view does not have, then values of
// ValueLength characters), as many as fit.
QByteArray Columns(int Elements, int Attributes, int ValueLength)
{
    QByteArray Values;
    for (int Index = 1; Index < Attributes; ++Index)
        Values += " A" + QByteArray::number(Index) + "=\"" + QByteArray(ValueLength, 'v') + "\"";
    QByteArray Data = Root + "<Vorlan:Columns>";
    for (int Index = 0; Index < Elements; ++Index)
        Data += "<Vorlan:Column ID=\"" + QByteArray::number(1000 + Index) + "\"" + Values + "/>";
    return Data + "</Vorlan:Columns>" + End;
}

// The largest file the limits allow: as many column elements as the element limit leaves,
// each with the most attributes, whose values (of letters and digits) take up every byte
// the size limit leaves, one character longer in as many values as the bytes allow.
QByteArray LongestValues()
{
    const int Elements = MaxElements - 2;
    const int Values = MaxAttributes - 1;
    const QByteArray Head = Root + "<Vorlan:Columns>";
    const QByteArray Tail = "</Vorlan:Columns>" + End;
    qint64 Frame = Head.size() + Tail.size();
    for (int Index = 0; Index < Elements; ++Index)
        Frame += QByteArray("<Vorlan:Column ID=\"\"/>").size() + QByteArray::number(1000 + Index).size();
    for (int Index = 1; Index <= Values; ++Index)
        Frame += qint64(Elements) * (QByteArray(" A=\"\"").size() + QByteArray::number(Index).size());
    const qint64 Room = MaxBytes - Frame;
    const qint64 Length = Room / (qint64(Elements) * Values);
    qint64 Longer = Room % (qint64(Elements) * Values);
    const QByteArray Alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray Data = Head;
    Data.reserve(MaxBytes);
    for (int Index = 0; Index < Elements; ++Index) {
        Data += "<Vorlan:Column ID=\"" + QByteArray::number(1000 + Index) + "\"";
        for (int Value = 1; Value <= Values; ++Value) {
            Data += " A" + QByteArray::number(Value) + "=\"";
            const qint64 Size = Length + (Longer > 0 ? 1 : 0);
            Longer -= Longer > 0 ? 1 : 0;
            for (qint64 Char = 0; Char < Size; ++Char)
                Data += Alphabet[int((Index + Value + Char) % Alphabet.size())];
            Data += '"';
        }
        Data += "/>";
    }
    return Data + Tail;
}

// The peak resident set of this process since the last reset, in kilobytes; 0 where /proc
// does not tell.
long PeakResidentKilobytes()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmHWM:"))
            return Line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Sets the peak resident set back to the current one, once the heap has given back what
// earlier loads freed; false where the system refuses.
bool ResetPeakResident()
{
    malloc_trim(0);
    QFile Refs(QStringLiteral("/proc/self/clear_refs"));
    return Refs.open(QIODevice::WriteOnly) && Refs.write("5") == 1;
}

// The megabytes of a case's one large part (the benchmark's argument).
int Large(const benchmark::State &State)
{
    return int(State.range(0)) * 1024 * 1024;
}

// An empty layout with Inner in its root.
QByteArray Around(const QByteArray &Inner)
{
    return Root + Inner + End;
}

// A table view of three columns over ten rows, loading the file from a stream: accepted
// when Refusal is empty, else refused with a message that contains Refusal. With
// MeasurePeak, the counters "peak_MB" and "peak_per_file" give the most memory one load
// took on top of what the process held before it.
void Load(benchmark::State &State, const QByteArray &Data, const std::string &Refusal, bool MeasurePeak = false)
{
    KestGridTableViewInitialization();
    std::vector<TMemoryTestModel::TRow> Rows(10, {Variant(1), Variant(2), Variant(3)});
    TMemoryTestModel Model(3, Rows);
    TKestCustomDataGrid Grid;
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    Grid.GetRootView()->SetModel(&Model);
    State.counters["bytes"] = double(Data.size());
    const bool Accepted = Refusal.empty();
    long Peak = 0;
    for (auto _ : State) {
        long Before = 0;
        if (MeasurePeak) {
            State.PauseTiming();
            if (!BenchCheck(State, ResetPeakResident(), "the peak memory cannot be measured here"))
                break;
            Before = ResidentKilobytes();
            State.ResumeTiming();
        }
        QBuffer Buffer;
        Buffer.setData(Data);
        Buffer.open(QIODevice::ReadOnly);
        const bool Loaded = Grid.LoadLayoutFromStream(Buffer);
        benchmark::DoNotOptimize(Loaded);
        if (MeasurePeak) {
            State.PauseTiming();
            Peak = std::max(Peak, PeakResidentKilobytes() - Before);
            State.ResumeTiming();
        }
        const std::string Error = Grid.GetLayoutError().left(200).toStdString();
        if (!BenchCheck(State, Loaded == Accepted,
                        Accepted ? "a file within the limits was refused: " + Error : "a file beyond the limits was read: " + Refusal))
            break;
        if (!BenchCheck(State, Accepted || Error.find(Refusal) != std::string::npos,
                        "refused for another reason than \"" + Refusal + "\": " + Error))
            break;
    }
    if (MeasurePeak) {
        State.counters["peak_MB"] = double(Peak) / 1024;
        State.counters["peak_per_file"] = double(Peak) * 1024 / double(Data.size());
    }
}

void BM_LayoutManyAttributes(benchmark::State &State)
{
    Load(State, ManyAttributes(), TooManyAttributes);
}

void BM_LayoutManyElements(benchmark::State &State)
{
    Load(State, ManyElements(), TooManyElements);
}

void BM_LayoutLargestAccepted(benchmark::State &State)
{
    // The root and the columns element come on top of the column elements.
    Load(State, Columns(MaxElements - 2, MaxAttributes, 1), {});
}

void BM_LayoutLargestValues(benchmark::State &State)
{
    Load(State, Columns(8192, MaxAttributes, 110), {});
}

void BM_LayoutLargestFile(benchmark::State &State)
{
    static const QByteArray Data = LongestValues();
    if (!BenchCheck(State, Data.size() <= MaxBytes && Data.size() > MaxBytes - 64, "the largest file is not as large as allowed"))
        return;
    Load(State, Data, {}, true);
}

void BM_LayoutComment(benchmark::State &State)
{
    Load(State, Around("<!--" + QByteArray(Large(State), 'c') + "-->"), PieceTooLong);
}

void BM_LayoutCData(benchmark::State &State)
{
    Load(State, Around("<Vorlan:Misc><![CDATA[" + QByteArray(Large(State), 'c') + "]]></Vorlan:Misc>"), PieceTooLong);
}

void BM_LayoutText(benchmark::State &State)
{
    Load(State, Around("<Vorlan:Misc>" + QByteArray(Large(State), 't') + "</Vorlan:Misc>"), PieceTooLong);
}

void BM_LayoutAttributeValue(benchmark::State &State)
{
    Load(State, Around("<Vorlan:Misc A=\"" + QByteArray(Large(State), 'v') + "\"/>"), PieceTooLong);
}

void BM_LayoutEntities(benchmark::State &State)
{
    Load(State, Around("<Vorlan:Misc>" + QByteArray("&amp;").repeated(Large(State) / 5) + "</Vorlan:Misc>"), PieceTooLong);
}

void BM_LayoutAttributeName(benchmark::State &State)
{
    Load(State, Around("<Vorlan:Misc " + QByteArray(Large(State), 'a') + "=\"1\"/>"), PieceTooLong);
}

void BM_LayoutWidthDigits(benchmark::State &State)
{
    Load(State,
         Around(R"(<Vorlan:Columns><Vorlan:Column ID="0"><Vorlan:TabularData Width=")" + QByteArray(Large(State), '1') +
                R"("/></Vorlan:Column></Vorlan:Columns>)"),
         PieceTooLong);
}

// A view of Columns columns over ten rows.
struct TManyColumnsGrid
{
    explicit TManyColumnsGrid(int Columns)
        : Model(Columns, std::vector<TMemoryTestModel::TRow>(10, TMemoryTestModel::TRow(size_t(Columns), Variant(1))))
    {
        KestGridTableViewInitialization();
        Grid.resize(1200, 600);
        Grid.SetViewType(TKestCustomDataGrid::TableView);
        View().SetModel(&Model);
        Grid.FitRootPrimitive();
        Grid.UpdateLayout();
    }
    TKestGridTableView &View() { return static_cast<TKestGridTableView &>(*Grid.GetRootView()); }
    QByteArray Save()
    {
        QBuffer Buffer;
        Buffer.open(QIODevice::WriteOnly);
        Grid.SaveLayoutToStream(Buffer);
        return Buffer.data();
    }
    // The model columns in visual order, with a minus for a hidden one.
    std::vector<int> Order()
    {
        std::vector<int> Result;
        for (TKestGridColumnBase *Column : View().GetColumnVisualIndexies())
            Result.push_back(Column->IsVisible() ? Column->GetIndex() : -1 - Column->GetIndex());
        return Result;
    }

    TMemoryTestModel Model;
    TKestCustomDataGrid Grid;
};

// Two layouts of the view's columns shuffled, resized and every seventh hidden, loaded in
// turn (a view whose order matches its file takes no move).
void BM_LayoutApply4000Columns(benchmark::State &State)
{
    constexpr int Columns = 4000;
    TManyColumnsGrid Source(Columns);
    QByteArray Files[2];
    std::vector<int> Orders[2];
    std::mt19937 Random(7);
    for (int Index = 0; Index < 2; ++Index) {
        std::vector<TKestGridColumnBase *> Order = Source.View().GetColumnVisualIndexies();
        std::shuffle(Order.begin(), Order.end(), Random);
        Source.View().BeginUpdate();
        for (int Place = 0; Place < Columns; ++Place) {
            auto *Column = static_cast<TKestGridTableColumn *>(Order[size_t(Place)]);
            Column->SetVisualIndex(Place);
            Column->SetWidth(float(40 + Random() % 80));
            Column->SetVisible(Place % 7 != Index);
        }
        Source.View().EndUpdate();
        Files[Index] = Source.Save();
        Orders[Index] = Source.Order();
    }
    TManyColumnsGrid Target(Columns);
    State.counters["bytes"] = double(Files[0].size());
    int Turn = 0;
    for (auto _ : State) {
        const int Index = Turn++ % 2;
        QBuffer Buffer;
        Buffer.setData(Files[Index]);
        Buffer.open(QIODevice::ReadOnly);
        const bool Loaded = Target.Grid.LoadLayoutFromStream(Buffer);
        Target.Grid.UpdateLayout();
        State.PauseTiming();
        const bool Same = Target.Order() == Orders[Index];
        State.ResumeTiming();
        if (!BenchCheck(State, Loaded, "the layout of 4,000 columns was refused: " + Target.Grid.GetLayoutError().toStdString()) ||
            !BenchCheck(State, Same, "the load left another order or visibility of the columns than the file's"))
            break;
    }
    BenchCheckEqual(State, int(Target.View().ShownColumns().size()), Columns - (Columns + 6) / 7, "columns shown");
}

BENCHMARK(BM_LayoutComment)->Arg(15)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutCData)->Arg(15)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutText)->Arg(15)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutAttributeValue)->Arg(15)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutEntities)->Arg(15)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutAttributeName)->Arg(15)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutWidthDigits)->Arg(15)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutManyAttributes)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutManyElements)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutLargestAccepted)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutLargestValues)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutLargestFile)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutApply4000Columns)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    TBenchRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\n");
    Reporter.PrintCounter("largest file: peak memory / file size", "BM_LayoutLargestFile", "peak_per_file", "goal <= 4");
    Reporter.PrintTimeGoals("BM_Layout", 1000); // each case under 1 s
    Reporter.PrintTimeGoal("apply a layout of 4,000 columns, ms", "BM_LayoutApply4000Columns", 200);
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
