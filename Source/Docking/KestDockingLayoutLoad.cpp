// Loading a docking layout file: the whole file is read into a plain model and
// checked (every ID, class, kind, parent, size and rectangle) before the current
// layout is touched; only an accepted file replaces the layout. Control panels are
// never created: the file's IDs name panels the application already made. Panels the
// file does not list stay with the manager, closed. The replacement keeps the layout
// panels and floating windows the file names again (TLayoutApplier).

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSet>

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "KestDockingAutoHidePanel.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingControlPanel.h"
#include "KestDockingDocument.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingLayoutFile.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"
#include "KestDockingWindow.h"
#include "KestXmlDocument.h"

namespace {

// A file with more entries or elements than a layout of the application's panels can
// hold comes from no such layout: reading it stops before it costs more than one.
TXmlLimits LayoutFileLimits(qint64 ControlPanels)
{
    const qint64 Layouts = KestDockLayoutFile::MaxLayouts(ControlPanels);
    // The root and its five sections; a panel's entry and its "Info"; a layout's entry,
    // its "Children" and its place in its parent's list; a window and its "RootPanel".
    const qint64 Elements = 8 + 3 * (ControlPanels + 1) + 5 * Layouts;
    return TXmlLimits{16 * 1024 * 1024, 64, Elements};
}

struct TFilePanel
{
    QString ID;
    TSizeF Size;
    QString Owners[3]; // docking, floating, last
};

using TLayoutKind = TKestDockLayoutPanel::Kind;

struct TFileLayout
{
    QString ID;
    TSizeF Size;
    QString ClassName;
    TLayoutKind Kind = TLayoutKind::Split;
    bool Horizontal = false;
    TKestDockPanelArea Side = NoDockPanelArea; // auto-hide strips
    bool IsCentral = false;                    // the site's document area
    QStringList Children;

    bool IsGroup() const { return Kind == TLayoutKind::Tabbed; }
};

// The layout kinds a file may name, by class name.
std::optional<TLayoutKind> LayoutKindOf(const QString &ClassName)
{
    if (ClassName == KestDockClass::SplitLayout)
        return TLayoutKind::Split;
    if (ClassName == KestDockClass::TabbedLayout || ClassName == KestDockClass::DocumentTabbedLayout)
        return TLayoutKind::Tabbed;
    if (ClassName == KestDockClass::AutoHideLayout)
        return TLayoutKind::AutoHide;
    if (ClassName == KestDockClass::DocumentLayout)
        return TLayoutKind::Document;
    return std::nullopt;
}

// May a layout of kind Parent hold one of kind Child?
bool MayHold(TLayoutKind Parent, TLayoutKind Child)
{
    switch (Parent) {
    case TLayoutKind::Split:
    case TLayoutKind::Document:
        return Child == TLayoutKind::Split || Child == TLayoutKind::Tabbed;
    case TLayoutKind::AutoHide:
        return Child == TLayoutKind::Tabbed;
    case TLayoutKind::Tabbed:
        return false;
    }
    return false;
}

struct TFileWindow
{
    TRect Rect;
    bool Visible = false;
    QString Root;
};

struct TFileModel
{
    std::vector<TFilePanel> Panels;
    std::vector<TFileLayout> Layouts;
    std::vector<TFileWindow> Windows;
    QString Root;
    QString Central;
    TSizeF CentralSize;
};

// Reads one file into a model and checks it against the application's panels.
class TLayoutFileReader
{
public:
    explicit TLayoutFileReader(const TKestDockLayoutEngine &Engine) : FEngine(Engine)
    {
        // The first of a name, as GetControlPanelByID finds it.
        for (TKestDockControlPanel *Panel : Engine.ControlPanelList())
            if (!FControlPanels.contains(Panel->GetID()))
                FControlPanels.insert(Panel->GetID(), Panel);
    }

    std::optional<TFileModel> Read(const TXmlNode &Root)
    {
        TFileModel M;
        if (Root.NodeName() != KestDockLayoutFile::RootName ||
            Root.Attribute(QStringLiteral("Type")) != KestDockLayoutFile::TypeValue ||
            Root.Attribute(QStringLiteral("Version")) != KestDockLayoutFile::VersionValue)
            return std::nullopt;
        if (!ReadPanels(Root.FirstChild(QStringLiteral("Panels")), M) ||
            !ReadLayouts(Root.FirstChild(QStringLiteral("Layouts")), M) ||
            !ReadWindows(Root.FirstChild(QStringLiteral("Windows")), M) || !ReadRootAndCentral(Root, M))
            return std::nullopt;
        if (!CheckTree(M))
            return std::nullopt;
        return M;
    }

private:
    // A size attribute: absent reads 0; otherwise a finite number in 0 .. the panel maximum.
    bool ReadSize(const TXmlNode &Node, TSizeF &Size)
    {
        return ReadLength(Node, QStringLiteral("SizeX"), Size.cx) && ReadLength(Node, QStringLiteral("SizeY"), Size.cy);
    }

    static bool ReadLength(const TXmlNode &Node, const QString &Name, float &Value)
    {
        Value = 0;
        if (!Node.HasAttribute(Name))
            return true;
        bool Ok = false;
        const double D = Node.Attribute(Name).toDouble(&Ok);
        if (!Ok || !std::isfinite(D) || D < 0 || D > KestDockConst::MaxPanelSize)
            return false;
        Value = float(D);
        return true;
    }

    // An integer attribute within Min .. Max.
    static bool ReadInt(const TXmlNode &Node, const QString &Name, int Min, int Max, int &Value)
    {
        bool Ok = false;
        Value = Node.Attribute(Name).toInt(&Ok);
        return Ok && Value >= Min && Value <= Max;
    }

    bool Declare(const QString &ID)
    {
        return !ID.isEmpty() && FDeclared.insert(ID).second;
    }

    bool ReadPanels(const TXmlNode &Panels, TFileModel &M)
    {
        for (TXmlNode N = Panels.FirstChild(QStringLiteral("Panel")); !N.IsNull(); N = N.NextSibling(QStringLiteral("Panel"))) {
            TFilePanel P;
            P.ID = N.Attribute(QStringLiteral("ID"));
            if (!FControlPanels.contains(P.ID) || !Declare(P.ID) || !ReadSize(N, P.Size))
                return false;
            const TXmlNode Info = N.FirstChild(QStringLiteral("Info"));
            const QString Names[3] = {QStringLiteral("Owner"), QStringLiteral("Floating"), QStringLiteral("Last")};
            for (int I = 0; I < 3; ++I)
                P.Owners[I] = Info.Attribute(Names[I]);
            FControlIDs.insert(P.ID);
            M.Panels.push_back(P);
        }
        return true;
    }

    bool ReadLayouts(const TXmlNode &Layouts, TFileModel &M)
    {
        const qint64 MaxLayouts = KestDockLayoutFile::MaxLayouts(qint64(FControlPanels.size()));
        for (TXmlNode N = Layouts.FirstChild(QStringLiteral("Panel")); !N.IsNull(); N = N.NextSibling(QStringLiteral("Panel"))) {
            if (qint64(M.Layouts.size()) >= MaxLayouts)
                return false;
            TFileLayout L;
            L.ID = N.Attribute(QStringLiteral("ID"));
            L.ClassName = N.Attribute(QStringLiteral("ClassName"));
            const std::optional<TLayoutKind> Kind = LayoutKindOf(L.ClassName);
            if (!Kind || !ReadSize(N, L.Size))
                return false;
            L.Kind = *Kind;
            // The site's document area is the central panel, described here with its groups.
            const TKestDockPanelBase *Central = FEngine.GetCentralPanel();
            L.IsCentral = L.Kind == TLayoutKind::Document && Central && L.ID == Central->GetID();
            // A document area is the site's central panel, and no other.
            if (L.IsCentral ? (!Central->ClassNameIs(KestDockClass::DocumentLayout) || FCentralLayout)
                            : (L.Kind == TLayoutKind::Document || !Declare(L.ID)))
                return false;
            FCentralLayout = FCentralLayout || L.IsCentral;
            L.Horizontal = N.Attribute(QStringLiteral("Horizontal")) == QStringLiteral("True");
            if (L.Kind == TLayoutKind::AutoHide && !ReadSide(N, L.Side))
                return false;
            const TXmlNode Children = N.FirstChild(QStringLiteral("Children"));
            for (TXmlNode C = Children.FirstChild(QStringLiteral("Panel")); !C.IsNull(); C = C.NextSibling(QStringLiteral("Panel")))
                L.Children << C.Attribute(QStringLiteral("ID"));
            FLayoutIndex[L.ID] = M.Layouts.size();
            M.Layouts.push_back(L);
        }
        return true;
    }

    // An auto-hide strip's side: one of the four, each side at most once.
    bool ReadSide(const TXmlNode &Node, TKestDockPanelArea &Side)
    {
        int Value = -1;
        if (!ReadInt(Node, QStringLiteral("DockArea"), 0, 3, Value) || !FSides.insert(Value).second)
            return false;
        Side = TKestDockPanelArea(Value);
        return true;
    }

    // A window's rectangle: edges within the screen limit, not empty, sides no longer
    // than a panel may be (what lies in the window takes its size). "SizeX" and "SizeY"
    // repeat the sides; where present they are checked and not used.
    static bool ReadWindowRect(const TXmlNode &Node, TRect &Rect)
    {
        using KestDockLayoutFile::MaxScreenCoordinate;
        constexpr int MaxSide = int(KestDockConst::MaxPanelSize);
        int L = 0, T = 0, R = 0, B = 0, Size = 0;
        if (!ReadInt(Node, QStringLiteral("Left"), -MaxScreenCoordinate, MaxScreenCoordinate, L)
            || !ReadInt(Node, QStringLiteral("Top"), -MaxScreenCoordinate, MaxScreenCoordinate, T)
            || !ReadInt(Node, QStringLiteral("Right"), L + 1, std::min(MaxScreenCoordinate, L + MaxSide), R)
            || !ReadInt(Node, QStringLiteral("Bottom"), T + 1, std::min(MaxScreenCoordinate, T + MaxSide), B))
            return false;
        for (const QString &Name : {QStringLiteral("SizeX"), QStringLiteral("SizeY")})
            if (Node.HasAttribute(Name) && !ReadInt(Node, Name, 0, MaxSide, Size))
                return false;
        Rect = TRect(L, T, R, B);
        return true;
    }

    bool ReadWindows(const TXmlNode &Windows, TFileModel &M)
    {
        for (TXmlNode N = Windows.FirstChild(); !N.IsNull(); N = N.NextSibling()) {
            TFileWindow W;
            if (N.Attribute(QStringLiteral("ClassName")) != QStringLiteral("TKestDockWindow") || !ReadWindowRect(N, W.Rect))
                return false;
            W.Visible = N.Attribute(QStringLiteral("Visible")) == QStringLiteral("True");
            W.Root = N.FirstChild(QStringLiteral("RootPanel")).Attribute(QStringLiteral("ID"));
            M.Windows.push_back(W);
        }
        return true;
    }

    bool ReadRootAndCentral(const TXmlNode &Root, TFileModel &M)
    {
        M.Root = Root.FirstChild(QStringLiteral("RootPanel")).Attribute(QStringLiteral("ID"));
        const TXmlNode Central = Root.FirstChild(QStringLiteral("CentralPanel"));
        M.Central = Central.Attribute(QStringLiteral("ID"));
        const TKestDockPanelBase *CentralPanel = FEngine.GetCentralPanel();
        if (!CentralPanel || Central.IsNull() || M.Central != CentralPanel->GetID() || !ReadSize(Central, M.CentralSize))
            return false;
        // A document area described among the layouts is declared there.
        return FCentralLayout || Declare(M.Central);
    }

    const TFileLayout *Layout(const QString &ID, const TFileModel &M) const
    {
        const auto It = FLayoutIndex.find(ID);
        return It == FLayoutIndex.end() ? nullptr : &M.Layouts[It->second];
    }

    // Kinds of children, one parent each, no cycle, roots without a parent (the site's
    // and every window's a split, the strips), the central panel on the site, and
    // owners that are tab groups. A window's root is a split because the window is
    // dragged and floated as one: a document area cannot be.
    bool CheckTree(const TFileModel &M)
    {
        std::map<QString, QString> Parent;
        for (const TFileLayout &L : M.Layouts) {
            for (const QString &Child : L.Children) {
                const TFileLayout *ChildLayout = Layout(Child, M);
                bool Fits = false;
                if (L.IsGroup())
                    Fits = FControlIDs.count(Child) > 0;
                else if (Child == M.Central)
                    Fits = L.Kind == TLayoutKind::Split;
                else if (ChildLayout && !ChildLayout->IsCentral)
                    Fits = MayHold(L.Kind, ChildLayout->Kind);
                if (!Fits || !Parent.emplace(Child, L.ID).second)
                    return false;
            }
        }
        std::set<QString> Roots;
        auto CheckRoot = [&](const QString &ID) {
            const TFileLayout *L = Layout(ID, M);
            return L && !L->IsCentral && L->Kind == TLayoutKind::Split && !Parent.count(ID) && Roots.insert(ID).second;
        };
        if (!CheckRoot(M.Root))
            return false;
        for (const TFileWindow &W : M.Windows)
            if (!CheckRoot(W.Root))
                return false;
        for (const TFileLayout &L : M.Layouts)
            if (L.Kind == TLayoutKind::AutoHide && (Parent.count(L.ID) || !Roots.insert(L.ID).second))
                return false;
        // Every node with children lies under a root, reached without a cycle.
        auto TopOf = [&](const QString &ID) -> QString {
            QString Current = ID;
            for (size_t Steps = 0; Steps <= Parent.size(); ++Steps) {
                const auto It = Parent.find(Current);
                if (It == Parent.end())
                    return Current;
                Current = It->second;
            }
            return QString(); // a cycle
        };
        for (const TFileLayout &L : M.Layouts) {
            const QString Top = TopOf(L.ID);
            if (Top.isEmpty() || (!L.Children.isEmpty() && !Roots.count(Top)))
                return false;
        }
        if (TopOf(M.Central) != M.Root)
            return false;
        for (const TFilePanel &P : M.Panels)
            for (const QString &Owner : P.Owners)
                if (!Owner.isEmpty() && !(Layout(Owner, M) && Layout(Owner, M)->IsGroup()))
                    return false;
        return true;
    }

    const TKestDockLayoutEngine &FEngine;
    QHash<QString, const TKestDockControlPanel *> FControlPanels; // the application's, by ID
    std::set<QString> FDeclared;
    std::set<QString> FControlIDs;
    std::set<int> FSides;
    bool FCentralLayout = false;
    std::map<QString, size_t> FLayoutIndex;
};

TKestDockLayoutPanel *NewLayout(TKestDockPanelManager &Manager, const TFileLayout &L)
{
    switch (L.Kind) {
    case TLayoutKind::Split:
        return new TKestDockSplitLayoutPanel(&Manager);
    case TLayoutKind::Tabbed:
        if (L.ClassName == KestDockClass::DocumentTabbedLayout)
            return new TKestDockDocumentTabbedLayoutPanel(&Manager);
        return new TKestDockTabbedLayoutPanel(&Manager);
    case TLayoutKind::AutoHide:
        return new TKestDockAutoHideLayoutPanel(&Manager);
    case TLayoutKind::Document:
        return new TKestDockDocumentLayoutPanel(&Manager);
    }
    return nullptr;
}

// Layout kinds a load may keep: splits and tab groups (document areas and auto-hide
// strips have state of their own and are made anew).
bool IsKeptKind(const TFileLayout &L)
{
    return (L.Kind == TLayoutKind::Split && L.ClassName == KestDockClass::SplitLayout) || L.Kind == TLayoutKind::Tabbed;
}

// Puts a checked model in place of the engine's layout. A layout panel the file names
// again (same ID, same class) is kept instead of freed and made anew, and so is a
// floating window whose root is kept; a kept panel whose children are the file's, in
// order, keeps them where they are. What comes out is the tree a fresh build gives:
// kept panels are reset to a new panel's state, every group shows its last panel as a
// new one does, and the registers and the window list follow the file's order.
class TLayoutApplier
{
public:
    TLayoutApplier(TKestDockPanelManager &Manager, TKestDockLayoutEngine &Engine, const TFileModel &M)
        : FManager(Manager), FEngine(Engine), FModel(M)
    {
    }

    void Apply()
    {
        MatchPanels();
        MatchWindows();
        FindUnchanged();
        FEngine.ClearLayoutExcept(FKeptSet, FInPlace);
        BuildLayouts();
        SetOwners();
        LinkChildren();
        ActivateGroups();
        FEngine.SetRootPanel(static_cast<TKestDockSplitLayoutPanel *>(FMap[FModel.Root]));
        MakeAutoHideWindows();
        PlaceWindows();
        FEngine.OrderLayoutPanels(FOrder);
        // The panels' actions follow where they now stand.
        for (const TFilePanel &P : FModel.Panels)
            FMap[P.ID]->ParentLayoutChanged();
        FEngine.SetLayoutDirty();
    }

private:
    void MatchPanels()
    {
        for (TKestDockControlPanel *P : FEngine.ControlPanelList()) {
            P->GetInfo().Clear();
            FMap[P->GetID()] = P;
        }
        TKestDockPanelBase *Central = FEngine.GetCentralPanel();
        Central->SetDockSize(FModel.CentralSize);
        FMap[Central->GetID()] = Central;
        QHash<QString, TKestDockPanelBase *> Old;
        for (TKestDockPanelBase *P : FEngine.LayoutPanelList())
            Old[P->GetID()] = P;
        for (const TFileLayout &L : FModel.Layouts) {
            TKestDockPanelBase *Panel = L.IsCentral || !IsKeptKind(L) ? nullptr : Old.value(L.ID);
            if (Panel && Panel->ClassNameIs(L.ClassName)) {
                FKept[L.ID] = static_cast<TKestDockLayoutPanel *>(Panel);
                FKeptSet.insert(Panel);
            }
        }
    }

    // A window is kept with its root, at a rectangle a new one could take as well. A
    // hidden window that the file shows is not: showing it would first lay its panels
    // out at the size it had (and documents take the size they are shown at).
    void MatchWindows()
    {
        QHash<const TKestDockPanelBase *, const TFileWindow *> ByRoot;
        for (const TFileWindow &W : FModel.Windows)
            if (FKept.contains(W.Root) && !W.Rect.IsEmpty())
                ByRoot[FKept[W.Root]] = &W;
        for (TKestDockCustomWindow *Window : FEngine.GetWindowList()) {
            auto *Floating = dynamic_cast<TKestDockWindow *>(Window);
            const TFileWindow *W = Floating ? ByRoot.take(Floating->GetLayoutPanel()) : nullptr;
            if (!W || (W->Visible && !Floating->IsVisible()))
                continue;
            FInPlace.insert(Floating->GetLayoutPanel());
            FKeptWindows[W] = FEngine.TakeDockWindow(Window);
        }
    }

    // The node a file ID names: a control panel, the central panel or a kept layout.
    TKestDockPanelBase *Present(const QString &ID) const
    {
        if (TKestDockPanelBase *Panel = FMap.value(ID))
            return Panel;
        return FKept.value(ID);
    }

    void FindUnchanged()
    {
        TKestDockPanelBase *Central = FEngine.GetCentralPanel();
        for (const TFileLayout &L : FModel.Layouts) {
            const auto *Layout = L.IsCentral ? qobject_cast<const TKestDockLayoutPanel *>(Central) : FKept.value(L.ID);
            if (!Layout || Layout->GetChildCount() != L.Children.size())
                continue;
            bool Same = true;
            for (int I = 0; I < L.Children.size() && Same; ++I)
                Same = Layout->ChildPanelList()[size_t(I)] == Present(L.Children[I]);
            if (!Same)
                continue;
            FUnchanged.insert(L.ID);
            FInPlace.insert(Layout->ChildPanelList().begin(), Layout->ChildPanelList().end());
        }
        if (FEngine.GetRootPanel() && FKept.value(FModel.Root) == FEngine.GetRootPanel())
            FInPlace.insert(FEngine.GetRootPanel());
    }

    void BuildLayouts()
    {
        for (const TFileLayout &L : FModel.Layouts) {
            TKestDockLayoutPanel *Layout = FKept.value(L.ID);
            if (L.IsCentral)
                Layout = static_cast<TKestDockLayoutPanel *>(FEngine.GetCentralPanel());
            else if (Layout)
                Layout->ResetForLoad();
            else
                Layout = NewLayout(FManager, L);
            if (auto *Split = qobject_cast<TKestDockSplitLayoutPanel *>(Layout))
                Split->SetHorizontal(L.Horizontal);
            if (!L.IsCentral) {
                Layout->SetID(L.ID);
                FOrder.push_back(Layout);
            }
            Layout->SetDockSize(L.Size);
            FMap[L.ID] = Layout;
        }
    }

    void SetOwners()
    {
        for (const TFilePanel &P : FModel.Panels) {
            auto *Panel = static_cast<TKestDockControlPanel *>(FMap[P.ID]);
            Panel->SetDockSize(P.Size);
            TKestDockControlPanelInfo &Info = Panel->GetInfo();
            QPointer<TKestDockPanelBase> *Owners[3] = {&Info.DockingOwner, &Info.FloatingOwner, &Info.LastOwner};
            for (int I = 0; I < 3; ++I)
                *Owners[I] = P.Owners[I].isEmpty() ? nullptr : FMap[P.Owners[I]];
        }
    }

    void LinkChildren()
    {
        for (const TFileLayout &L : FModel.Layouts)
            if (!FUnchanged.contains(L.ID))
                for (const QString &Child : L.Children)
                    FMap[Child]->SetParentPanel(FMap[L.ID]);
    }

    void MakeAutoHideWindows()
    {
        for (const TFileLayout &L : FModel.Layouts)
            if (L.Kind == TLayoutKind::AutoHide) {
                auto Window = std::make_unique<TKestDockAutoHideWindow>(&FManager, L.Side);
                Window->SetLayoutPanel(static_cast<TKestDockLayoutPanel *>(FMap[L.ID]));
                FEngine.SetAutoHideWindow(L.Side, std::move(Window));
            }
    }

    void PlaceWindows()
    {
        for (const TFileWindow &W : FModel.Windows) {
            std::unique_ptr<TKestDockCustomWindow> Kept = std::move(FKeptWindows[&W]);
            auto *Window = static_cast<TKestDockWindow *>(Kept.get());
            if (Window) {
                Window->ForgetMinimumSize();
                FEngine.AddDockWindow(std::move(Kept));
            } else {
                auto Made = std::make_unique<TKestDockWindow>(&FManager);
                Window = Made.get();
                Window->SetLayoutPanel(static_cast<TKestDockLayoutPanel *>(FMap[W.Root]));
                FEngine.AddDockWindow(std::move(Made));
            }
            if (W.Visible)
                Window->ShowOnScreen(W.Rect);
            else
                Window->PlaceHidden(W.Rect);
        }
    }

    // A new group shows the panel added last, and the manager's active panel is the
    // last one added overall (before the windows are placed, as for new groups).
    void ActivateGroups()
    {
        TKestDockControlPanel *Last = nullptr;
        for (const TFileLayout &L : FModel.Layouts) {
            if (!L.IsGroup() || L.Children.isEmpty())
                continue;
            Last = static_cast<TKestDockControlPanel *>(FMap[L.Children.back()]);
            static_cast<TKestDockTabbedLayoutPanel *>(FMap[L.ID])->SetActivePanel(Last, false, true);
        }
        if (Last)
            FManager.SetActiveDockPanel(Last, true);
    }

    TKestDockPanelManager &FManager;
    TKestDockLayoutEngine &FEngine;
    const TFileModel &FModel;
    QHash<QString, TKestDockPanelBase *> FMap;    // file ID -> node of the loaded layout
    QHash<QString, TKestDockLayoutPanel *> FKept; // file ID -> kept layout panel
    TKestDockPanelSet FKeptSet;
    TKestDockPanelSet FInPlace; // nodes that keep their parent
    QSet<QString> FUnchanged;   // kept layouts whose children stay
    std::map<const TFileWindow *, std::unique_ptr<TKestDockCustomWindow>> FKeptWindows;
    std::vector<TKestDockPanelBase *> FOrder; // the layout register, in file order
};

} // namespace

bool TKestDockPanelManager::LoadFromStream(QIODevice &Stream)
{
    TKestDockLayoutEngine *Engine = LayoutEngine();
    if (!Engine)
        return false;
    // Two panels of one ID: the file's ID names the first, as GetControlPanelByID does.
    (void)AssignPanelIDs(*Engine);
    TXmlDocument Document;
    if (!Document.LoadFromStream(Stream, LayoutFileLimits(qint64(Engine->ControlPanelList().size()))))
        return false;
    const std::optional<TFileModel> Model = TLayoutFileReader(*Engine).Read(Document.DocumentElement());
    if (!Model)
        return false;
    TKestDockUpdateLock Lock(this);
    FState = TKestDockManagerState::dsReadState;
    struct TReset
    {
        TKestDockManagerState &State;
        ~TReset() { State = TKestDockManagerState::dsNormalState; }
    } Reset{FState};
    TLayoutApplier(*this, *Engine, *Model).Apply();
    return true;
}

bool TKestDockPanelManager::LoadFromFile(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) && LoadFromStream(File);
}
