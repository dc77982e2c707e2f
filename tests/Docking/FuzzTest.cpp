// A seeded random walk over the docking API: add (also at tiny sizes), insert beside,
// attach, float, auto-hide and back, show, close, remove, free and destroy panels, the
// same operations (and a delete) on tab groups, splits, window roots, strips and the
// central panel,
// tab clicks on the strips, splitter drags, best fit, site resizes down to a pixel (and,
// between steps, to small sizes, each followed by a save, load and save in place),
// sequences of site sizes of every kind (a pixel, small, usual, a large screen), each
// followed by a save, load and save in place, save and load, loading an older layout
// over the present one, loading a damaged copy of the present layout, and calls the
// API refuses (an assertion). After every step:
//
//   - the tree's invariants hold (no negative sizes among them) and each strip lists
//     exactly its hidden panels;
//   - the manager is out of every update bracket;
//   - no floating window is on screen without a panel in it;
//   - the layout saved now loads into a fresh manager (the same panels, nothing else)
//     and saves there byte for byte as here, within what the loader accepts;
// and after each load, what it gives is exactly what the same file gives in a fresh
// manager, while a refused file or a refused call leaves the layout as it was.
// A failure names the seed and the step; the same seed replays the same walk.
//
// In the suite it runs a few thousand steps. For a longer run:
//   KEST_DOCK_FUZZ_SEED=7 KEST_DOCK_FUZZ_STEPS=200000 KestDockingTests --gtest_filter='DockFuzz*'
// (seed 0 or none: a few fixed seeds). Odd seeds have a document area at the centre.
// With KEST_DOCK_FUZZ_DEBUG set, the files of a failed comparison are kept in /tmp; with
// KEST_DOCK_FUZZ_TRACE set, every step is printed as it runs; with KEST_DOCK_FUZZ_INPLACE
// set, every step is followed by a save, load and save in place (a walk of its own).

#include "DockingFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <climits>
#include <functional>
#include <random>

#include "KestDockingAutoHidePanel.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingDocument.h"
#include "KestDockingLayoutFile.h"
#include "KestDockingTabBar.h"

namespace {

QByteArray SaveLayout(TKestDockPanelManager *Manager)
{
    const QByteArray File = SavedLayout(Manager);
    if (File.isEmpty())
        throw std::runtime_error("save failed");
    return File;
}

void Keep(const QString &FileName, const QByteArray &Data)
{
    QFile File(FileName);
    if (qEnvironmentVariableIsSet("KEST_DOCK_FUZZ_DEBUG") && File.open(QIODevice::WriteOnly))
        File.write(Data);
}

// Throws, keeping both files for a look, when two layouts differ.
void ExpectSame(const QByteArray &Expected, const QByteArray &Actual, const char *What)
{
    if (Expected == Actual)
        return;
    Keep(QStringLiteral("/tmp/fuzz-expected.xml"), Expected);
    Keep(QStringLiteral("/tmp/fuzz-actual.xml"), Actual);
    throw std::runtime_error(What);
}

// The IDs of the control panels a layout file lists.
QSet<QString> ListedPanels(const QByteArray &File)
{
    const qsizetype End = File.indexOf("</Panels>");
    static const QRegularExpression Entry(QStringLiteral("<Panel ID=\"([^\"]*)\""));
    QSet<QString> IDs;
    for (auto It = Entry.globalMatch(QString::fromUtf8(File.left(std::max<qsizetype>(End, 0)))); It.hasNext();)
        IDs.insert(It.next().captured(1));
    return IDs;
}

// A manager with the walk's control panels (the same kinds, titles and IDs, in the
// same order) and nothing else, on a form of the same size: a load into it keeps
// nothing from before. Panels the file does not list stay as they are in a load, so
// they take the walk's dock sizes.
class TFreshSite
{
public:
    TFreshSite(TKestDockPanelManager *Model, QSize FormSize, const QByteArray &File) : FForm(std::make_unique<QWidget>())
    {
        const QSet<QString> Listed = ListedPanels(File);
        FForm->resize(FormSize);
        FManager = new TKestDockPanelManager(FForm.get());
        FForm->show();
        if (Model->GetCentralDocumentPanel())
            FManager->LayoutEngine()->Init(true);
        for (TKestDockControlPanel *P : Model->LayoutEngine()->ControlPanelList()) {
            TKestDockControlPanel *Copy = P->ClassNameIs(KestDockClass::DocumentPanel)
                                              ? new TKestDockDocumentPanel(FManager, P->GetTitle())
                                              : new TKestDockControlPanel(FManager, P->GetTitle());
            Copy->SetID(P->GetID());
            if (!Listed.contains(P->GetID()))
                Copy->SetDockSize(P->GetDockSize());
        }
        FFile = File;
    }

    // The layout the file gives here, saved; empty when the file is refused.
    QByteArray LoadAndSave() { return LoadLayout(FManager, FFile) ? SaveLayout(FManager) : QByteArray(); }

private:
    std::unique_ptr<QWidget> FForm;
    TKestDockPanelManager *FManager; // owned by the form
    QByteArray FFile;
};

class DockFuzzer
{
public:
    DockFuzzer(QWidget *Form, TKestDockPanelManager *Manager, uint32_t Seed)
        : FForm(Form), FManager(Manager), FRandom(Seed)
    {
    }

    // Runs Steps steps; the description of the first broken one, or empty.
    std::string Run(int Steps)
    {
        for (int Step = 0; Step < Steps; ++Step) {
            QString Operation;
            QStringList Problems;
            try {
                Operation = RandomStep();
                if (qEnvironmentVariableIsSet("KEST_DOCK_FUZZ_TRACE"))
                    fprintf(stderr, "TRACE %d %s\n", Step, qPrintable(Operation));
                // Now and then the site shrinks to a small size between steps, short of
                // room for its panels: the layout must round-trip there as well.
                if (Below(4) == 0) {
                    Operation += QStringLiteral(", then ") + ResizeSmall();
                    SaveLoad();
                }
                Problems = Check();
                if (Problems.isEmpty() && qEnvironmentVariableIsSet("KEST_DOCK_FUZZ_INPLACE"))
                    SaveLoad();
            } catch (const std::exception &Error) {
                return Describe(Step, Operation.isEmpty() ? FOperation : Operation, QString::fromUtf8(Error.what()));
            }
            if (!Problems.isEmpty() && qEnvironmentVariableIsSet("KEST_DOCK_FUZZ_DEBUG"))
                PrintNodes();
            if (!Problems.isEmpty())
                return Describe(Step, Operation, Problems.join(QStringLiteral("; ")));
        }
        return {};
    }

    // Walks Steps random steps without the checks, then takes the site through
    // Sequences sequences of sizes, each followed by a save, load and save in place and
    // into a fresh manager; the description of the first difference, or empty.
    std::string RunSizeSequences(int Steps, int Sequences)
    {
        QString Operation;
        try {
            for (int Step = 0; Step < Steps; ++Step)
                Operation = RandomStep();
            for (int I = 0; I < Sequences; ++I) {
                Operation = QStringLiteral("sizes ") + ResizeSequence();
                const QByteArray Saved = SaveLayout(FManager);
                ExpectSame(Saved, TFreshSite(FManager, FForm->size(), Saved).LoadAndSave(),
                           "save, load into a fresh manager, save differs");
            }
        } catch (const std::exception &Error) {
            return Describe(Steps, Operation, QString::fromUtf8(Error.what()));
        }
        return {};
    }

private:
    void PrintNodes() const
    {
        std::vector<TKestDockPanelBase *> Nodes = FManager->LayoutEngine()->LayoutPanelList();
        for (TKestDockControlPanel *P : Panels())
            Nodes.push_back(P);
        for (const TKestDockPanelBase *P : Nodes) {
            const TRectF G = P->GetGeometry();
            fprintf(stderr, "%p %s parent %p %g,%g,%g,%g dock %g,%g\n", (void *)P, qPrintable(P->GetClassName()),
                    (void *)P->GetParentPanel(), G.Left, G.Top, G.Right, G.Bottom, P->GetDockSize().cx, P->GetDockSize().cy);
        }
    }

    std::string Describe(int Step, const QString &Operation, const QString &Problem) const
    {
        return QStringLiteral("step %1 (%2): %3").arg(Step).arg(Operation, Problem).toStdString();
    }

    // The invariants of every step. The round trip comes last: a save cleans up, which
    // would hide what the checks before it look for.
    QStringList Check()
    {
        QStringList Problems = FManager->LayoutEngine()->CheckSanity() + CheckStrips() + CheckWindows();
        if (FManager->UpdateCount() != 0)
            Problems << QStringLiteral("the manager stays in an update bracket (%1)").arg(FManager->UpdateCount());
        if (!Problems.isEmpty())
            return Problems;
        const QByteArray Saved = SaveLayout(FManager);
        const qint64 Layouts = Saved.count("ClassName=\"TKestDock") - Saved.count("ClassName=\"TKestDockWindow\"");
        // Without the loader's room to spare for files written by hand.
        if (Layouts > KestDockLayoutFile::MaxLayouts(qint64(Panels().size())) - 64)
            Problems << QStringLiteral("%1 layout entries for %2 panels").arg(Layouts).arg(Panels().size());
        const QByteArray Fresh = TFreshSite(FManager, FForm->size(), Saved).LoadAndSave();
        if (Fresh.isEmpty()) {
            Keep(QStringLiteral("/tmp/fuzz-refused.xml"), Saved);
            Problems << QStringLiteral("a saved layout was refused");
        } else {
            ExpectSame(Saved, Fresh, "save, load into a fresh manager, save differs");
        }
        return Problems;
    }

    int Below(int N) { return N <= 0 ? 0 : std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
    bool Coin() { return Below(2) == 1; }
    Area AnyArea() { return Area(Below(5)); }
    template <typename T>
    const T &AnyOf(const std::vector<T> &Items) { return Items[size_t(Below(int(Items.size())))]; }

    std::vector<TKestDockControlPanel *> Panels() const { return FManager->LayoutEngine()->ControlPanelList(); }
    TKestDockControlPanel *AnyPanel()
    {
        const auto All = Panels();
        return All.empty() ? nullptr : AnyOf(All);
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
            {"destroy", &DockFuzzer::Destroy}, {"free", &DockFuzzer::Free},     {"bestfit", &DockFuzzer::BestFit},
            {"resize", &DockFuzzer::Resize},   {"damaged", &DockFuzzer::LoadDamaged}, {"misuse", &DockFuzzer::Misuse},
            {"resizes", &DockFuzzer::ResizeSequence}, {"node", &DockFuzzer::OnLayoutNode},
        };
        const auto &[Name, Operation] = AnyOf(Operations);
        FOperation = QString::fromUtf8(Name);
        return (this->*Operation)();
    }

    // Mostly the default size; now and then a panel of a pixel or a few.
    TSizeF AnySize()
    {
        if (Below(4) != 0)
            return TSizeF(0, 0);
        return TSizeF(float(1 + Below(4)), float(1 + Below(4)));
    }

    QString Add()
    {
        if (Panels().size() >= 12)
            return QStringLiteral("add: enough panels");
        const Area Where = AnyArea();
        TKestDockPanelBase *Target = Where == Area::InsideDockPanelArea ? AnyGroupTarget() : AnyTarget();
        const QString Title = QStringLiteral("P%1").arg(++FCount);
        const TSizeF Size = AnySize();
        FManager->AddDockPanel(Title, Size, Where, Target);
        return QStringLiteral("add %1 at %2 sized %3x%4").arg(Title).arg(int(Where)).arg(Size.cx).arg(Size.cy);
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
        const TSizeF Size = AnySize();
        FManager->InsertDockPanel(P, Size, Where, Target);
        return QStringLiteral("insert %1 at %2 sized %3x%4").arg(P->GetTitle()).arg(int(Where)).arg(Size.cx).arg(Size.cy);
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
        const QString Title = P->GetTitle();
        const QString Done = Act(P);
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(Name), Title, Done);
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
            FManager->RemoveDockPanel(P);
            return QString();
        });
    }

    // The application frees a panel it closed.
    QString Destroy()
    {
        return OnAnyPanel("destroy", [this](TKestDockControlPanel *P) {
            FManager->CloseDockPanel(P);
            if (!P->IsClosed())
                return QStringLiteral("kept open");
            delete P;
            return QString();
        });
    }

    // The engine frees a panel wherever it is.
    QString Free()
    {
        return OnAnyPanel("free", [this](TKestDockControlPanel *P) {
            FManager->LayoutEngine()->FreePanel(P);
            return QString();
        });
    }

    // A panel operation on a node that is no control panel: a tab group, a split, a
    // window's root, a strip, the document area or the central panel.
    QString OnLayoutNode()
    {
        std::vector<TKestDockPanelBase *> Nodes = FManager->LayoutEngine()->LayoutPanelList();
        Nodes.push_back(FManager->LayoutEngine()->GetCentralPanel());
        TKestDockPanelBase *Node = AnyOf(Nodes);
        const QString Name = Node->GetClassName();
        const bool On = Coin();
        switch (Below(8)) {
        case 0: FManager->CloseDockPanel(Node); return QStringLiteral("node close ") + Name;
        case 1: FManager->RemoveDockPanel(Node); return QStringLiteral("node remove ") + Name;
        case 2: FManager->SetDockPanelFloat(Node, On); return QStringLiteral("node float %1 ").arg(On) + Name;
        case 3: FManager->SetDockPanelAutoHide(Node, On); return QStringLiteral("node autohide %1 ").arg(On) + Name;
        case 4: FManager->ShowDockPanel(Node, On); return QStringLiteral("node show ") + Name;
        case 5:
            // The application frees a layout panel; the central panel is not for freeing.
            if (Node == FManager->LayoutEngine()->GetCentralPanel() || Below(4) != 0)
                return QStringLiteral("node delete: kept");
            delete Node;
            return QStringLiteral("node delete ") + Name;
        default: {
            // Most groups and splits hold panels: act on a group of some panel.
            TKestDockControlPanel *P = AnyPanel();
            TKestDockPanelBase *Group = P ? P->GetParentPanel() : nullptr;
            if (!Group)
                return QStringLiteral("node: no group");
            if (Coin())
                FManager->SetDockPanelFloat(Group, On);
            else
                FManager->SetDockPanelAutoHide(Group, On);
            return QStringLiteral("node group float or autohide %1").arg(On);
        }
        }
    }

    QString BestFit()
    {
        FManager->BestFit();
        return QStringLiteral("best fit");
    }

    // The site down to a few pixels now and then, or back to a usual size.
    QString Resize()
    {
        const QSize Size = Coin() ? QSize(1 + Below(8), 1 + Below(8)) : QSize(200 + Below(1200), 150 + Below(800));
        return ResizeTo(Size);
    }

    // A small site: about as small as its panels' minima, or smaller.
    QString ResizeSmall() { return ResizeTo(QSize(60 + Below(400), 60 + Below(400))); }

    // The site through a few sizes of any kind, a pixel to a large screen, then a save,
    // load and save: what the sizes leave in the panels reads back as it was written.
    QString ResizeSequence()
    {
        QStringList Done;
        for (int I = 1 + Below(4); I > 0; --I) {
            switch (Below(4)) {
            case 0: Done << Resize(); break;
            case 1: Done << ResizeSmall(); break;
            case 2: Done << ResizeTo(QSize(1 + Below(300), 1 + Below(300))); break;
            default: Done << ResizeTo(QSize(800 + Below(1200), 500 + Below(700))); break;
            }
        }
        SaveLoad();
        return Done.join(QStringLiteral(", "));
    }

    QString ResizeTo(QSize Size)
    {
        FForm->resize(Size);
        QApplication::processEvents();
        return QStringLiteral("resize to %1x%2").arg(Size.width()).arg(Size.height());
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
        TKestDockSplitterBase *Bar = AnyOf(Bars);
        const TRectF R = Bar->GetSplitterGeometry();
        const TPointF Start(R.Left + 1, R.Top + 1);
        const float Delta = float(Below(601) - 300);
        Bar->BeginDrag(Start);
        Bar->DragTo(Bar->IsHorizontal() ? TPointF(Start.X, Start.Y + Delta) : TPointF(Start.X + Delta, Start.Y));
        Bar->EndDrag();
        return QStringLiteral("splitter by %1").arg(Delta);
    }

    // Dock sizes are whole pixels in the file: a fraction there is float noise that a
    // load would lay out from and could not give back.
    static void ExpectWholeDockSizes(const QByteArray &File)
    {
        static const QRegularExpression Size(QStringLiteral("Size[XY]=\"([^\"]*)\""));
        for (const QRegularExpressionMatch &M : Size.globalMatch(QString::fromUtf8(File))) {
            bool Whole = false;
            M.captured(1).toLongLong(&Whole);
            if (!Whole) {
                Keep(QStringLiteral("/tmp/fuzz-fraction.xml"), File);
                throw std::runtime_error("a dock size is not a whole number: " + M.captured(0).toStdString());
            }
        }
    }

    QString SaveLoad()
    {
        const QByteArray First = SaveLayout(FManager);
        ExpectWholeDockSizes(First);
        if (!LoadLayout(FManager, First)) {
            Keep(QStringLiteral("/tmp/fuzz-first.xml"), First);
            throw std::runtime_error("a saved layout was refused");
        }
        ExpectSame(First, SaveLayout(FManager), "save, load, save differs");
        return QStringLiteral("save and load");
    }

    // Loads File over the present layout, where it keeps the panels it names again:
    // the result must be what the file gives in a fresh manager. A refused file changes
    // nothing, and is refused there as well.
    bool LoadAndCompare(const QByteArray &File)
    {
        const QByteArray Before = SaveLayout(FManager);
        const bool Accepted = LoadLayout(FManager, File);
        const QByteArray After = SaveLayout(FManager);
        const QByteArray Fresh = TFreshSite(FManager, FForm->size(), File).LoadAndSave();
        Keep(QStringLiteral("/tmp/fuzz-loaded.xml"), File);
        if (!Accepted) {
            ExpectSame(Before, After, "a refused file changed the layout");
            if (!Fresh.isEmpty())
                throw std::runtime_error("a file refused here was accepted by a fresh manager");
            return false;
        }
        if (Fresh.isEmpty())
            throw std::runtime_error("a file accepted here was refused by a fresh manager");
        ExpectSame(Fresh, After, "a load that keeps panels differs from one into a fresh manager");
        return true;
    }

    // A layout saved some steps ago, loaded over the present one.
    QString LoadOlder()
    {
        const QByteArray Older = FOlder;
        FOlder = SaveLayout(FManager);
        if (Older.isEmpty())
            return QStringLiteral("reload: nothing saved yet");
        return LoadAndCompare(Older) ? QStringLiteral("reload") : QStringLiteral("reload: refused");
    }

    // The present layout with one attribute changed to a value a damaged or hostile
    // file may hold: a number at or past a limit, another panel's ID, another class.
    QString LoadDamaged()
    {
        QByteArray File = SaveLayout(FManager);
        static const QRegularExpression Attribute(QStringLiteral("(\\w+)=\"([^\"]*)\""));
        std::vector<QRegularExpressionMatch> Matches;
        QStringList IDs;
        for (auto It = Attribute.globalMatch(QString::fromUtf8(File)); It.hasNext();) {
            const QRegularExpressionMatch M = It.next();
            Matches.push_back(M);
            if (M.captured(1) == QStringLiteral("ID"))
                IDs << M.captured(2);
        }
        const QRegularExpressionMatch M = AnyOf(Matches);
        const QString Name = M.captured(1);
        const QString Value = DamagedValue(Name, IDs);
        QString Text = QString::fromUtf8(File);
        Text.replace(M.capturedStart(2), M.capturedLength(2), Value);
        const bool Accepted = LoadAndCompare(Text.toUtf8());
        return QStringLiteral("damaged %1 %2 -> %3 %4").arg(Name, M.captured(2), Value, Accepted ? "accepted" : "refused");
    }

    QString DamagedValue(const QString &Name, const QStringList &IDs)
    {
        static const std::vector<QString> Integers = {
            QString::number(INT_MIN), QString::number(INT_MAX), QStringLiteral("2147483648"), QStringLiteral("-1000001"),
            QStringLiteral("-1000000"), QStringLiteral("1000000"), QStringLiteral("1000001"), QStringLiteral("100000"),
            QStringLiteral("100001"), QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("3"),
            QStringLiteral("255")};
        static const std::vector<QString> Sizes = {
            QStringLiteral("-1"), QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("1e30"),
            QStringLiteral("100000"), QStringLiteral("100001"), QStringLiteral("0"), QStringLiteral("1e-30"),
            QStringLiteral("0.5"), QStringLiteral("12,5")};
        static const std::vector<QString> Classes = {
            QStringLiteral("TKestDockSplitLayoutPanel"), QStringLiteral("TKestDockTabbedLayoutPanel"),
            QStringLiteral("TKestDockAutoHideLayoutPanel"), QStringLiteral("TKestDockDocumentLayoutPanel"),
            QStringLiteral("TKestDockDocumentTabbedLayoutPanel"), QStringLiteral("TKestDockWindow")};
        static const std::vector<QString> Booleans = {QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("true")};
        if (Name == QStringLiteral("SizeX") || Name == QStringLiteral("SizeY"))
            return Coin() ? AnyOf(Sizes) : AnyOf(Integers);
        if (Name == QStringLiteral("Left") || Name == QStringLiteral("Top") || Name == QStringLiteral("Right")
            || Name == QStringLiteral("Bottom") || Name == QStringLiteral("DockArea"))
            return AnyOf(Integers);
        if (Name == QStringLiteral("ClassName"))
            return AnyOf(Classes);
        if (Name == QStringLiteral("Horizontal") || Name == QStringLiteral("Visible"))
            return AnyOf(Booleans);
        if (IDs.isEmpty())
            return QString();
        return IDs[Below(int(IDs.size()))];
    }

    // A call the API refuses with an assertion (or takes): either way the manager is
    // left out of its bracket, and a refused call changes nothing.
    QString Misuse()
    {
        TKestDockControlPanel *P = AnyPanel();
        TKestDockPanelBase *Central = FManager->LayoutEngine()->GetCentralPanel();
        const std::vector<std::pair<QString, std::function<void()>>> Calls = {
            {QStringLiteral("add inside the central panel"),
             [&] { FManager->AddDockPanel(QStringLiteral("P%1").arg(++FCount), Area::InsideDockPanelArea, Central); }},
            {QStringLiteral("add inside a panel"),
             [&] { FManager->AddDockPanel(QStringLiteral("P%1").arg(++FCount), Area::InsideDockPanelArea, P); }},
            {QStringLiteral("insert a panel"), [&] { FManager->InsertDockPanel(P, AnyArea(), AnyTarget()); }},
            {QStringLiteral("attach to the central panel"), [&] { FManager->AttachDockPanel(P, Central); }},
            {QStringLiteral("attach to the root"), [&] { FManager->AttachDockPanel(P, FManager->GetLayoutPanel()); }},
        };
        if (!P || Panels().size() >= 12)
            return QStringLiteral("misuse: none");
        const auto &[Name, Call] = AnyOf(Calls);
        const QByteArray Before = SaveLayout(FManager);
        try {
            Call();
        } catch (const std::exception &) {
            const std::string What = "a refused call changed the layout: " + Name.toStdString();
            ExpectSame(Before, SaveLayout(FManager), What.c_str());
            return QStringLiteral("misuse: %1 refused").arg(Name);
        }
        return QStringLiteral("misuse: %1 taken").arg(Name);
    }

    QString Focus()
    {
        return OnAnyPanel("focus", [](TKestDockControlPanel *P) {
            P->setFocus();
            QApplication::processEvents();
            return QString();
        });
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

    // A floating window on screen holds a panel.
    QStringList CheckWindows() const
    {
        QStringList Problems;
        const std::vector<TKestDockControlPanel *> All = Panels();
        for (TKestDockCustomWindow *Window : FManager->LayoutEngine()->GetWindowList()) {
            if (!Window || !Window->IsFloatingWindow() || !Window->IsVisible())
                continue;
            if (std::none_of(All.begin(), All.end(), [Window](auto *P) { return P->TopDockWindow() == Window; }))
                Problems << QStringLiteral("an empty floating window is on screen");
        }
        return Problems;
    }

    QWidget *FForm;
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

// Many layouts, each through many sequences of site sizes: every one round-trips.
TEST_F(DockFuzz, LayoutsRoundTripAfterAnySequenceOfSiteSizes)
{
    for (uint32_t Seed = 101; Seed <= 140; ++Seed) {
        SetUp();
        if (Seed % 2 == 1)
            Engine()->Init(true);
        DockFuzzer Fuzzer(Form.get(), Manager, Seed);
        const std::string Failure = Fuzzer.RunSizeSequences(20 + int(Seed % 4) * 20, 12);
        EXPECT_TRUE(Failure.empty()) << "seed " << Seed << ": " << Failure;
    }
}

TEST_F(DockFuzz, RandomOperationsKeepTheTreeSound)
{
    for (const uint32_t Seed : FuzzSeeds()) {
        SetUp();
        // Odd seeds walk a site whose centre is a document area.
        if (Seed % 2 == 1)
            Engine()->Init(true);
        DockFuzzer Fuzzer(Form.get(), Manager, Seed);
        const std::string Failure = Fuzzer.Run(FuzzSteps());
        EXPECT_TRUE(Failure.empty()) << "KEST_DOCK_FUZZ_SEED=" << Seed << ": " << Failure;
    }
}
