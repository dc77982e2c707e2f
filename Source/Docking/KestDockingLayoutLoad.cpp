// Loading a docking layout file: the whole file is read into a plain model and
// checked (every ID, class, kind, parent, size and rectangle) before the current
// layout is touched; only an accepted file replaces the layout. Control panels are
// never created: the file's IDs name panels the application already made. Panels the
// file does not list stay with the manager, closed.

#include <QFile>
#include <QIODevice>

#include <cmath>
#include <cstdlib>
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

const TXmlLimits LayoutFileLimits{16 * 1024 * 1024, 64};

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
    explicit TLayoutFileReader(const TKestDockLayoutEngine &Engine) : FEngine(Engine) {}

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

    static bool ReadInt(const TXmlNode &Node, const QString &Name, int &Value)
    {
        bool Ok = false;
        Value = Node.Attribute(Name).toInt(&Ok);
        return Ok && std::abs(Value) <= 1000000;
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
            const TKestDockPanelBase *Panel = FEngine.GetControlPanelByID(P.ID);
            if (!Panel || Panel == FEngine.GetCentralPanel() || !Declare(P.ID) || !ReadSize(N, P.Size))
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
        for (TXmlNode N = Layouts.FirstChild(QStringLiteral("Panel")); !N.IsNull(); N = N.NextSibling(QStringLiteral("Panel"))) {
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
            if (L.IsCentral ? (!Central->ClassNameIs(KestDockClass::DocumentLayout) || FCentralLayout)
                            : !Declare(L.ID))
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
        if (!ReadInt(Node, QStringLiteral("DockArea"), Value) || Value < 0 || Value > 3 || !FSides.insert(Value).second)
            return false;
        Side = TKestDockPanelArea(Value);
        return true;
    }

    bool ReadWindows(const TXmlNode &Windows, TFileModel &M)
    {
        for (TXmlNode N = Windows.FirstChild(); !N.IsNull(); N = N.NextSibling()) {
            TFileWindow W;
            int L = 0, T = 0, R = 0, B = 0;
            if (N.Attribute(QStringLiteral("ClassName")) != QStringLiteral("TKestDockWindow") ||
                !ReadInt(N, QStringLiteral("Left"), L) || !ReadInt(N, QStringLiteral("Top"), T) ||
                !ReadInt(N, QStringLiteral("Right"), R) || !ReadInt(N, QStringLiteral("Bottom"), B) || R < L || B < T)
                return false;
            W.Rect = TRect(L, T, R, B);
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
    // a split, a window's a split or a document area, the strips), the central panel
    // on the site, and owners that are tab groups.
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
        auto CheckRoot = [&](const QString &ID, bool DocumentsToo) {
            const TFileLayout *L = Layout(ID, M);
            return L && !L->IsCentral && (L->Kind == TLayoutKind::Split || (DocumentsToo && L->Kind == TLayoutKind::Document))
                   && !Parent.count(ID) && Roots.insert(ID).second;
        };
        if (!CheckRoot(M.Root, false))
            return false;
        for (const TFileWindow &W : M.Windows)
            if (!CheckRoot(W.Root, true))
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

// Replaces the engine's layout by the checked model.
void ApplyModel(TKestDockPanelManager &Manager, TKestDockLayoutEngine &Engine, const TFileModel &M)
{
    TKestDockUpdateLock Lock(&Manager);
    Engine.ClearLayout(false);
    std::map<QString, TKestDockPanelBase *> Map;
    for (TKestDockControlPanel *P : Engine.ControlPanelList()) {
        P->GetInfo().Clear();
        Map[P->GetID()] = P;
    }
    TKestDockPanelBase *Central = Engine.GetCentralPanel();
    Central->SetDockSize(M.CentralSize);
    Map[Central->GetID()] = Central;
    for (const TFileLayout &L : M.Layouts) {
        TKestDockLayoutPanel *Layout = L.IsCentral ? static_cast<TKestDockLayoutPanel *>(Central) : NewLayout(Manager, L);
        if (auto *Split = qobject_cast<TKestDockSplitLayoutPanel *>(Layout))
            Split->SetHorizontal(L.Horizontal);
        if (!L.IsCentral)
            Layout->SetID(L.ID);
        Layout->SetDockSize(L.Size);
        Map[L.ID] = Layout;
    }
    for (const TFilePanel &P : M.Panels) {
        auto *Panel = static_cast<TKestDockControlPanel *>(Map[P.ID]);
        Panel->SetDockSize(P.Size);
        TKestDockControlPanelInfo &Info = Panel->GetInfo();
        QPointer<TKestDockPanelBase> *Owners[3] = {&Info.DockingOwner, &Info.FloatingOwner, &Info.LastOwner};
        for (int I = 0; I < 3; ++I)
            *Owners[I] = P.Owners[I].isEmpty() ? nullptr : Map[P.Owners[I]];
    }
    for (const TFileLayout &L : M.Layouts)
        for (const QString &Child : L.Children)
            Map[Child]->SetParentPanel(Map[L.ID]);
    Engine.SetRootPanel(static_cast<TKestDockSplitLayoutPanel *>(Map[M.Root]));
    for (const TFileLayout &L : M.Layouts)
        if (L.Kind == TLayoutKind::AutoHide) {
            auto Window = std::make_unique<TKestDockAutoHideWindow>(&Manager, L.Side);
            Window->SetLayoutPanel(static_cast<TKestDockLayoutPanel *>(Map[L.ID]));
            Engine.SetAutoHideWindow(L.Side, std::move(Window));
        }
    for (const TFileWindow &W : M.Windows) {
        auto Window = std::make_unique<TKestDockWindow>(&Manager);
        TKestDockWindow *Added = Window.get();
        Window->SetLayoutPanel(static_cast<TKestDockLayoutPanel *>(Map[W.Root]));
        Engine.AddDockWindow(std::move(Window));
        if (W.Visible)
            Added->ShowOnScreen(W.Rect);
        else
            Added->SetScreenGeometry(W.Rect);
    }
    Engine.SetLayoutDirty();
}

} // namespace

bool TKestDockPanelManager::LoadFromStream(QIODevice &Stream)
{
    TKestDockLayoutEngine *Engine = LayoutEngine();
    if (!Engine)
        return false;
    AssignPanelIDs(*Engine);
    TXmlDocument Document;
    if (!Document.LoadFromStream(Stream, LayoutFileLimits))
        return false;
    const std::optional<TFileModel> Model = TLayoutFileReader(*Engine).Read(Document.DocumentElement());
    if (!Model)
        return false;
    ApplyModel(*this, *Engine, *Model);
    return true;
}

bool TKestDockPanelManager::LoadFromFile(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) && LoadFromStream(File);
}
