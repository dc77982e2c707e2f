// Loading grid layout files that no layout can be, and the largest the grid accepts, with
// the grid's own limits: any file under the size limit must be read or refused in well
// under a second (goal: each case at most 0.5 s in Release, on a loaded machine).
//
//   many attributes   one element with 80,000 attributes (790 KB), refused
//   many elements     600,000 flat column elements (13.8 MB), refused
//   largest layout    32,768 elements of 16 attributes each (the limits), accepted
//   largest values    a layout of 8,192 columns whose attribute values fill 16 MB, accepted

#include <QByteArray>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "BenchRatioReporter.h"
#include "KestDataGrid.h"
#include "KestXmlDocument.h"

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

// Elements of Attributes attributes with values of ValueLength characters, as many as fit.
QByteArray Columns(int Elements, int Attributes, int ValueLength)
{
    QByteArray Element = "<Vorlan:Column";
    for (int Index = 0; Index < Attributes; ++Index)
        Element += " A" + QByteArray::number(Index) + "=\"" + QByteArray(ValueLength, 'v') + "\"";
    Element += "/>";
    return Root + "<Vorlan:Columns>" + Element.repeated(Elements) + "</Vorlan:Columns>" + End;
}

void Load(benchmark::State &State, const QByteArray &Data, bool Accepted)
{
    State.counters["bytes"] = double(Data.size());
    for (auto _ : State) {
        TXmlDocument Document;
        const bool Loaded = Document.LoadFromData(Data, TKestCustomDataGrid::LayoutLimits);
        benchmark::DoNotOptimize(Loaded);
        if (!BenchCheck(State, Loaded == Accepted, Accepted ? "a file within the limits was refused"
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

BENCHMARK(BM_LayoutManyAttributes)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutManyElements)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutLargestAccepted)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LayoutLargestValues)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return TBenchRatioReporter::ExitCode();
}
