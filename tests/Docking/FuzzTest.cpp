// A seeded random walk over the docking API: add, insert beside, attach, float,
// auto-hide and back, show, close, remove, tab clicks on the strips, splitter drags,
// save and load, and loading an older layout over the present one. The tree's
// invariants are checked after every step; a failure names the seed and the step, and
// the same seed replays the same walk.
//
// In the suite it runs a few thousand steps. For a longer run:
//   KEST_DOCK_FUZZ_SEED=7 KEST_DOCK_FUZZ_STEPS=200000 KestDockingTests --gtest_filter='DockFuzz*'
// (seed 0 or none: a few fixed seeds). Odd seeds have a document area at the centre.

#include "DockingFixture.h"

#include <QBuffer>
#include <QFile>

#include <functional>
#include <random>

#include "KestDockingAutoHidePanel.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingDocument.h"
#include "KestDockingTabBar.h"

namespace {

class DockFuzzer
{
public:
    DockFuzzer(TKestDockPanelManager *Manager, uint32_t Seed) : FManager(Manager), FRandom(Seed) {}

    // Runs Steps steps; the description of the first broken one, or empty.
    std::string Run(int Steps)
    {
        for (int Step = 0; Step < Steps; ++Step) {
            QString Operation;
            try {
                Operation = RandomStep();
            } catch (const std::exception &Error) {
                return Describe(Step, FOperation, QString::fromUtf8(Error.what()));
            }
            const QStringList Problems = FManager->LayoutEngine()->CheckSanity() + CheckStrips();
            if (!Problems.isEmpty() && qEnvironmentVariableIsSet("KEST_DOCK_FUZZ_DEBUG"))
                for (TKestDockPanelBase *P : FManager->LayoutEngine()->LayoutPanelList()) {
                    const TRectF G = P->GetGeometry();
                    fprintf(stderr, "%p %s parent %p %g,%g,%g,%g\n", (void *)P, qPrintable(P->GetClassName()), (void *)P->GetParentPanel(), G.Left, G.Top, G.Right, G.Bottom);
                }
            if (!Problems.isEmpty())
                return Describe(Step, Operation, Problems.join(QStringLiteral("; ")));
        }
        return {};
    }

private:
    std::string Describe(int Step, const QString &Operation, const QString &Problem) const
    {
        return QStringLiteral("step %1 (%2): %3").arg(Step).arg(Operation, Problem).toStdString();
    }

    int Below(int N) { return N <= 0 ? 0 : std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
    bool Coin() { return Below(2) == 1; }
    Area AnyArea() { return Area(Below(5)); }

    std::vector<TKestDockControlPanel *> Panels() const { return FManager->LayoutEngine()->ControlPanelList(); }
    TKestDockControlPanel *AnyPanel()
    {
        const auto All = Panels();
        return All.empty() ? nullptr : All[size_t(Below(int(All.size())))];
    }
    // Some node of the tree, or null (the site's root).
    TKestDockPanelBase *AnyTarget()
    {
        if (Below(4) == 0)
            return nullptr;
        if (Below(4) == 0)
            return FManager->LayoutEngine()->GetCentralPanel();
        TKestDockControlPanel *P = AnyPanel();
        return P && P->GetParentPanel() && Coin() ? P->GetParentPanel() : P;
    }

    // Inside joins a tab group: a panel in one, or the group itself (else null).
    TKestDockPanelBase *AnyGroupTarget()
    {
        TKestDockControlPanel *P = AnyPanel();
        if (!P || P->IsClosed())
            return nullptr;
        return Coin() ? P->GetParentPanel() : P;
    }

    QString RandomStep()
    {
        static const std::vector<std::pair<const char *, QString (DockFuzzer::*)()>> Operations = {
            {"add", &DockFuzzer::Add},         {"insert", &DockFuzzer::Insert},   {"attach", &DockFuzzer::Attach},
            {"float", &DockFuzzer::Float},     {"autohide", &DockFuzzer::AutoHide}, {"show", &DockFuzzer::Show},
            {"close", &DockFuzzer::Close},     {"remove", &DockFuzzer::Remove},   {"tab", &DockFuzzer::ClickTab},
            {"splitter", &DockFuzzer::Drag},   {"saveload", &DockFuzzer::SaveLoad}, {"focus", &DockFuzzer::Focus},
            {"document", &DockFuzzer::AddDocument}, {"reload", &DockFuzzer::LoadOlder},
        };
        const auto &[Name, Operation] = Operations[size_t(Below(int(Operations.size())))];
        FOperation = QString::fromUtf8(Name);
        return (this->*Operation)();
    }

    QString Add()
    {
        if (Panels().size() >= 12)
            return QStringLiteral("add: enough panels");
        const Area Where = AnyArea();
        TKestDockPanelBase *Target = Where == Area::InsideDockPanelArea ? AnyGroupTarget() : AnyTarget();
        const QString Title = QStringLiteral("P%1").arg(++FCount);
        FManager->AddDockPanel(Title, Where, Target);
        return QStringLiteral("add %1 at %2").arg(Title).arg(int(Where));
    }

    // A document into the central document area (when the site has one), or beside one.
    QString AddDocument()
    {
        TKestDockDocumentLayoutPanel *Documents = FManager->GetCentralDocumentPanel();
        if (!Documents || Panels().size() >= 12)
            return QStringLiteral("document: none");
        auto *D = new TKestDockDocumentPanel(FManager, QStringLiteral("D%1").arg(++FCount));
        TKestDockControlPanel *Beside = AnyPanel();
        if (Beside && Beside != D && Beside->ClassNameIs(KestDockClass::DocumentPanel) && !Beside->IsClosed() && Coin())
            FManager->InsertDockPanel(D, Area::InsideDockPanelArea, Beside);
        else
            FManager->InsertDockPanel(D, Area::InsideDockPanelArea, Documents);
        return QStringLiteral("document %1").arg(D->GetTitle());
    }

    QString Insert()
    {
        TKestDockControlPanel *P = AnyPanel();
        if (!P || !P->IsClosed())
            return QStringLiteral("insert: no closed panel");
        const Area Where = AnyArea();
        TKestDockPanelBase *Target = Where == Area::InsideDockPanelArea ? AnyGroupTarget() : AnyTarget();
        if (Target == P)
            return QStringLiteral("insert: onto itself");
        FManager->InsertDockPanel(P, Where, Target);
        return QStringLiteral("insert %1 at %2").arg(P->GetTitle()).arg(int(Where));
    }

    QString Attach()
    {
        TKestDockControlPanel *P = AnyPanel(), *Target = AnyPanel();
        if (!P || !Target || Target->IsClosed())
            return QStringLiteral("attach: no target");
        FManager->AttachDockPanel(P, Target);
        return QStringLiteral("attach %1 to %2").arg(P->GetTitle(), Target->GetTitle());
    }

    // Act on some panel; Act answers what it did beyond the panel's name.
    template <typename F>
    QString OnAnyPanel(const char *Name, F Act)
    {
        TKestDockControlPanel *P = AnyPanel();
        if (!P)
            return QStringLiteral("%1: none").arg(QLatin1String(Name));
        const QString Done = Act(P);
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(Name), P->GetTitle(), Done);
    }

    QString Float()
    {
        return OnAnyPanel("float", [this](TKestDockControlPanel *P) {
            const bool On = Coin();
            FManager->SetDockPanelFloat(P, On);
            return QString::number(On);
        });
    }

    QString AutoHide()
    {
        return OnAnyPanel("autohide", [this](TKestDockControlPanel *P) {
            const bool On = Coin();
            FManager->SetDockPanelAutoHide(P, On);
            return QString::number(On);
        });
    }

    QString Show()
    {
        return OnAnyPanel("show", [this](TKestDockControlPanel *P) {
            FManager->ShowDockPanel(P, Coin());
            return QString();
        });
    }

    QString Close()
    {
        return OnAnyPanel("close", [this](TKestDockControlPanel *P) {
            FManager->CloseDockPanel(P);
            return QString();
        });
    }

    QString Remove()
    {
        return OnAnyPanel("remove", [this](TKestDockControlPanel *P) {
            // Removing raises no batch of its own; a batch lays out the site and the
            // floating windows alike (the site's pass alone leaves a window as it was).
            FManager->BeginUpdate();
            FManager->RemoveDockPanel(P);
            FManager->EndUpdate();
            return QString();
        });
    }

    QString ClickTab()
    {
        auto *Strip = dynamic_cast<TKestDockAutoHideWindow *>(FManager->LayoutEngine()->GetAutoHideWindow(Area(Below(4))));
        if (!Strip || Strip->TabBar()->GetPanelCount() == 0)
            return QStringLiteral("tab: no strip");
        const int Index = Below(Strip->TabBar()->GetPanelCount());
        Strip->TabChanged(Index);
        // Let a slide run to its end now and then.
        if (Coin() && Strip->GetAutoHidePanel()->HasAnimation()) {
            Strip->GetAutoHidePanel()->SetClock([] { return int64_t(1) << 40; });
            Strip->GetAutoHidePanel()->AnimationStep();
            Strip->GetAutoHidePanel()->SetClock(nullptr);
        }
        return QStringLiteral("tab %1").arg(Index);
    }

    QString Drag()
    {
        std::vector<TKestDockSplitterBase *> Bars;
        for (TKestDockPanelBase *Panel : FManager->LayoutEngine()->LayoutPanelList()) {
            if (auto *Split = qobject_cast<TKestDockSplitLayoutPanel *>(Panel))
                for (int I = 0; I < Split->SplitterCount(); ++I)
                    Bars.push_back(Split->Splitter(I));
            if (auto *Popup = qobject_cast<TKestDockAutoHideLayoutPanel *>(Panel); Popup && Popup->ActivePanel())
                Bars.push_back(Popup->Splitter());
        }
        if (Bars.empty())
            return QStringLiteral("splitter: none");
        TKestDockSplitterBase *Bar = Bars[size_t(Below(int(Bars.size())))];
        const TRectF R = Bar->GetSplitterGeometry();
        const TPointF Start(R.Left + 1, R.Top + 1);
        const float Delta = float(Below(601) - 300);
        Bar->BeginDrag(Start);
        Bar->DragTo(Bar->IsHorizontal() ? TPointF(Start.X, Start.Y + Delta) : TPointF(Start.X + Delta, Start.Y));
        Bar->EndDrag();
        return QStringLiteral("splitter by %1").arg(Delta);
    }

    QString SaveLoad()
    {
        const QByteArray First = Save();
        if (!Load(First)) {
            Keep(QStringLiteral("/tmp/fuzz-first.xml"), First);
            throw std::runtime_error("a saved layout was refused");
        }
        if (const QByteArray Second = Save(); Second != First) {
            Keep(QStringLiteral("/tmp/fuzz-first.xml"), First);
            Keep(QStringLiteral("/tmp/fuzz-second.xml"), Second);
            throw std::runtime_error("save, load, save differs");
        }
        return QStringLiteral("save and load");
    }

    // A layout saved some steps ago, loaded over the present one, keeps the panels it
    // names again; the result must be what a load that keeps none gives: the same
    // file with layout IDs that no panel has.
    QString LoadOlder()
    {
        const QByteArray Older = FOlder;
        FOlder = Save();
        if (Older.isEmpty())
            return QStringLiteral("reload: nothing saved yet");
        if (!Load(Older))
            return QStringLiteral("reload: refused"); // names a panel that is gone
        const QByteArray Kept = Save();
        QByteArray Renamed = Older;
        Renamed.replace("\"Layout", "\"Renamed");
        if (!Load(Renamed))
            throw std::runtime_error("a layout with other layout IDs was refused");
        if (const QByteArray Fresh = Save(); Fresh != Kept) {
            Keep(QStringLiteral("/tmp/fuzz-older.xml"), Older);
            Keep(QStringLiteral("/tmp/fuzz-kept.xml"), Kept);
            Keep(QStringLiteral("/tmp/fuzz-fresh.xml"), Fresh);
            throw std::runtime_error("a load that keeps panels differs from one that makes them anew");
        }
        return QStringLiteral("reload");
    }

    bool Load(const QByteArray &Data)
    {
        QBuffer In;
        In.setData(Data);
        In.open(QIODevice::ReadOnly);
        return FManager->LoadFromStream(In);
    }

    // With KEST_DOCK_FUZZ_DEBUG set, a file that broke a step is kept for a look.
    static void Keep(const QString &FileName, const QByteArray &Data)
    {
        QFile File(FileName);
        if (qEnvironmentVariableIsSet("KEST_DOCK_FUZZ_DEBUG") && File.open(QIODevice::WriteOnly))
            File.write(Data);
    }

    QString Focus()
    {
        return OnAnyPanel("focus", [](TKestDockControlPanel *P) {
            P->setFocus();
            QApplication::processEvents();
            return QString();
        });
    }

    QByteArray Save()
    {
        QBuffer Out;
        Out.open(QIODevice::WriteOnly);
        if (!FManager->SaveToStream(Out))
            throw std::runtime_error("save failed");
        return Out.data();
    }

    // Each strip lists exactly its hidden panels, and only a strip's panels are hidden.
    QStringList CheckStrips() const
    {
        QStringList Problems;
        int Tabs = 0;
        for (int Side = 0; Side < 4; ++Side) {
            auto *Strip = dynamic_cast<TKestDockAutoHideWindow *>(FManager->LayoutEngine()->GetAutoHideWindow(Area(Side)));
            if (!Strip)
                continue;
            if (!Strip->GetAutoHidePanel() || Strip->GetAutoHidePanel()->DockWindow() != Strip
                || Strip->GetAutoHidePanel()->GetDockArea() != Area(Side))
                Problems << QStringLiteral("strip %1 and its popup disagree").arg(Side);
            else if (TKestDockControlPanel *Out = Strip->GetAutoHidePanel()->ActivePanel(); Out && !Out->IsAutoHide())
                Problems << QStringLiteral("strip %1 shows a panel that is not hidden").arg(Side);
            Tabs += Strip->TabBar()->GetPanelCount();
        }
        int Hidden = 0;
        for (TKestDockControlPanel *P : Panels())
            Hidden += P->IsAutoHide() ? 1 : 0;
        if (FManager->LayoutEngine()->IsDirty() || Tabs == Hidden)
            return Problems;
        return Problems << QStringLiteral("%1 tabs for %2 hidden panels").arg(Tabs).arg(Hidden);
    }

    TKestDockPanelManager *FManager;
    std::mt19937 FRandom;
    int FCount = 0;
    QString FOperation; // the kind of the running step
    QByteArray FOlder;  // the layout the last reload step saved
};

std::vector<uint32_t> FuzzSeeds()
{
    const uint32_t Seed = qEnvironmentVariableIntValue("KEST_DOCK_FUZZ_SEED");
    if (Seed != 0)
        return {Seed};
    return {1, 2, 3, 4};
}

int FuzzSteps()
{
    const int Steps = qEnvironmentVariableIntValue("KEST_DOCK_FUZZ_STEPS");
    return Steps > 0 ? Steps : 1000;
}

class DockFuzz : public DockingTest
{
};

} // namespace

TEST_F(DockFuzz, RandomOperationsKeepTheTreeSound)
{
    for (const uint32_t Seed : FuzzSeeds()) {
        SetUp();
        // Odd seeds walk a site whose centre is a document area.
        if (Seed % 2 == 1)
            Engine()->Init(true);
        DockFuzzer Fuzzer(Manager, Seed);
        const std::string Failure = Fuzzer.Run(FuzzSteps());
        EXPECT_TRUE(Failure.empty()) << "KEST_DOCK_FUZZ_SEED=" << Seed << ": " << Failure;
    }
}
