// Hostile docking layout files, each under the loader's size limit: how long the
// manager takes to accept or refuse them. A sound layout of a few panels is padded
// with many extra layout entries (empty tab groups, which the clean-up after a load
// would drop) or with unknown empty elements; a site of 200 panels with as many extra
// groups as the loader takes for it. Every file must be answered in well under a
// second, whatever it holds (the "accepted" counter tells which way).
//
// For comparison the sites' own layouts (200 and 2,000 panels) are loaded as well.
//
// Each case checks its answer: a file within the bound on layout entries (and the site's
// own layout) is accepted, one beyond it refused, and either way the site keeps all its
// panels.

#include <QBuffer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchWidgetMain.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingLayoutFile.h"
#include "KestDockingPanelManager.h"

namespace {

struct TDockSite
{
    std::unique_ptr<QWidget> Form;
    TKestDockPanelManager *Manager = nullptr; // owned by the form
};

// Panels named P0 .. P<Count-1>, each in a group of its own on the left.
TDockSite MakeSite(int Count)
{
    TDockSite Site;
    Site.Form = std::make_unique<QWidget>();
    Site.Form->resize(1600, 1000);
    Site.Manager = new TKestDockPanelManager(Site.Form.get());
    Site.Form->show();
    Site.Manager->BeginUpdate();
    for (int I = 0; I < Count; ++I)
        Site.Manager->AddDockPanel(QStringLiteral("P%1").arg(I), TKestDockPanelArea::LeftDockPanelArea, nullptr)
            ->SetID(QStringLiteral("P%1").arg(I));
    Site.Manager->EndUpdate();
    return Site;
}

QByteArray Save(TKestDockPanelManager &Manager)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    Manager.SaveToStream(Buffer);
    return Buffer.data();
}

// The site's layout with Padding inserted before the end of the named section.
QByteArray Padded(const QByteArray &Layout, const char *Section, const QByteArray &Padding)
{
    QByteArray File = Layout;
    const QByteArray End = QByteArray("</") + Section + ">";
    const qsizetype At = File.indexOf(End);
    if (At >= 0)
        File.insert(At, Padding);
    return File;
}

QByteArray EmptyGroups(int Count)
{
    QByteArray Padding;
    for (int I = 0; I < Count; ++I)
        Padding += QStringLiteral("<Panel ID=\"Extra%1\" ClassName=\"TKestDockTabbedLayoutPanel\"><Children/></Panel>\n")
                       .arg(I)
                       .toUtf8();
    return Padding;
}

QByteArray UnknownElements(qint64 Bytes)
{
    QByteArray Padding;
    Padding.reserve(Bytes);
    while (Padding.size() + 4 <= Bytes)
        Padding += "<x/>";
    return Padding;
}

enum TAnswer { Accept, Refuse, EitherAnswer };

// Counters: the file's size and whether the load accepted it.
void LoadFile(benchmark::State &State, int Panels, const QByteArray &File, TAnswer Expected)
{
    TDockSite Site = MakeSite(Panels);
    bool Accepted = false;
    for (auto _ : State) {
        QBuffer Buffer;
        Buffer.setData(File);
        Buffer.open(QIODevice::ReadOnly);
        Accepted = Site.Manager->LoadFromStream(Buffer);
    }
    State.counters["MB"] = double(File.size()) / (1024 * 1024);
    State.counters["accepted"] = Accepted ? 1 : 0;
    if (BenchCheck(State, Expected == EitherAnswer || Accepted == (Expected == Accept),
                   Accepted ? "the load accepted a file beyond the bound" : "the load refused a sound file"))
        BenchCheckEqual(State, int(Site.Manager->LayoutEngine()->ControlPanelList().size()), Panels,
                        "panels of the site after the load");
}

// Accepted when the layout entries stay within the bound of a site of Panels.
TAnswer WithinBound(int Panels, qint64 Layouts)
{
    return Layouts <= KestDockLayoutFile::MaxLayouts(Panels) ? Accept : Refuse;
}

void BM_LoadExtraEmptyGroups(benchmark::State &State)
{
    TDockSite Layout = MakeSite(4);
    const qint64 Present = qint64(Layout.Manager->LayoutEngine()->LayoutPanelList().size());
    const QByteArray File = Padded(Save(*Layout.Manager), "Layouts", EmptyGroups(int(State.range(0))));
    LoadFile(State, 4, File, WithinBound(4, Present + State.range(0)));
}

// As many extra groups as the loader takes for a site of that many panels.
void BM_LoadEmptyGroupsAtTheBound(benchmark::State &State)
{
    const int Panels = int(State.range(0));
    TDockSite Layout = MakeSite(Panels);
    const qint64 Present = qint64(Layout.Manager->LayoutEngine()->LayoutPanelList().size());
    const QByteArray Own = Save(*Layout.Manager);
    const QByteArray File = Padded(Own, "Layouts", EmptyGroups(int(KestDockLayoutFile::MaxLayouts(Panels) - Present)));
    LoadFile(State, Panels, File, Accept);
}

void BM_LoadUnknownElements(benchmark::State &State)
{
    TDockSite Layout = MakeSite(4);
    const QByteArray File = Padded(Save(*Layout.Manager), "Layouts", UnknownElements(15 * 1024 * 1024));
    LoadFile(State, 4, File, EitherAnswer);
}

void BM_LoadOwnLayout(benchmark::State &State)
{
    TDockSite Layout = MakeSite(int(State.range(0)));
    LoadFile(State, int(State.range(0)), Save(*Layout.Manager), Accept);
}

BENCHMARK(BM_LoadExtraEmptyGroups)->Arg(16)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadEmptyGroupsAtTheBound)->Arg(4)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadUnknownElements)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadOwnLayout)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, [](const TBenchRatioReporter &Reporter) {
        Reporter.PrintTimeGoals("BM_Load", 1000); // every file answered in under a second
    });
}
