// Loading grid layout files into a table view, from the file's bytes to the view's answer:
// every file up to the 16 MB limit is loaded or refused in well under a second (goal: each
// case under 1 s in Release on one core; the reader's cost is linear in the file's size and
// a file is refused at the first limit it passes). One case per kind of file:
//
//   many attributes   one element with 80,000 attributes (790 KB), refused
//   many elements     600,000 flat column elements (13.8 MB), refused at element 32,769
//   largest layout    32,768 elements of 16 attributes each (the limits), accepted
//   largest values    a layout of 8,192 columns whose attribute values fill 16 MB, accepted
//   comment, CDATA section, text, attribute value, entities, attribute name, width digits
//                     15 MB of each in one place of a layout, refused as a piece longer
//                     than 1 MB

#include <QApplication>
#include <QBuffer>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"
#include "GridModel/MemoryTestModel.h"
#include "KestDataGrid.h"
#include "KestGridTableView.h"

#include <memory>

namespace {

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

// A table view of three columns over ten rows, loading the file from a stream.
void Load(benchmark::State &State, const QByteArray &Data, bool Accepted)
{
    KestGridTableViewInitialization();
    std::vector<TMemoryTestModel::TRow> Rows(10, {Variant(1), Variant(2), Variant(3)});
    TMemoryTestModel Model(3, Rows);
    TKestCustomDataGrid Grid;
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    Grid.GetRootView()->SetModel(&Model);
    State.counters["bytes"] = double(Data.size());
    for (auto _ : State) {
        QBuffer Buffer;
        Buffer.setData(Data);
        Buffer.open(QIODevice::ReadOnly);
        const bool Loaded = Grid.LoadLayoutFromStream(Buffer);
        benchmark::DoNotOptimize(Loaded);
        const std::string Error = Grid.GetLayoutError().left(200).toStdString();
        if (!BenchCheck(State, Loaded == Accepted, Accepted ? "a file within the limits was refused: " + Error
                                                            : "a file beyond the limits was read"))
            break;
    }
}

void BM_LayoutManyAttributes(benchmark::State &State)
{
    Load(State, ManyAttributes(), false);
}

void BM_LayoutManyElements(benchmark::State &State)
{
    Load(State, ManyElements(), false);
}

void BM_LayoutLargestAccepted(benchmark::State &State)
{
    // The root and the columns element come on top of the column elements.
    Load(State, Columns(32768 - 2, 16, 1), true);
}

void BM_LayoutLargestValues(benchmark::State &State)
{
    Load(State, Columns(8192, 16, 110), true);
}

void BM_LayoutComment(benchmark::State &State)
{
    Load(State, Around("<!--" + QByteArray(Large(State), 'c') + "-->"), false);
}

void BM_LayoutCData(benchmark::State &State)
{
    Load(State, Around("<Vorlan:Misc><![CDATA[" + QByteArray(Large(State), 'c') + "]]></Vorlan:Misc>"), false);
}

void BM_LayoutText(benchmark::State &State)
{
    Load(State, Around("<Vorlan:Misc>" + QByteArray(Large(State), 't') + "</Vorlan:Misc>"), false);
}

void BM_LayoutAttributeValue(benchmark::State &State)
{
    Load(State, Around("<Vorlan:Misc A=\"" + QByteArray(Large(State), 'v') + "\"/>"), false);
}

void BM_LayoutEntities(benchmark::State &State)
{
    Load(State, Around("<Vorlan:Misc>" + QByteArray("&amp;").repeated(Large(State) / 5) + "</Vorlan:Misc>"), false);
}

void BM_LayoutAttributeName(benchmark::State &State)
{
    Load(State, Around("<Vorlan:Misc " + QByteArray(Large(State), 'a') + "=\"1\"/>"), false);
}

void BM_LayoutWidthDigits(benchmark::State &State)
{
    Load(State,
         Around(R"(<Vorlan:Columns><Vorlan:Column ID="0"><Vorlan:TabularData Width=")" + QByteArray(Large(State), '1') +
                R"("/></Vorlan:Column></Vorlan:Columns>)"),
         false);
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

} // namespace

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
