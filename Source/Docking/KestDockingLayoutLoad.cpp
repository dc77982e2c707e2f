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

#include "KestDockingControlPanel.h"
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

struct TFileLayout
{
    QString ID;
    TSizeF Size;
    bool Tabbed = false;
    bool Horizontal = false;
    QStringList Children;
};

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
            const QString ClassName = N.Attribute(QStringLiteral("ClassName"));
            if (ClassName == KestDockClass::TabbedLayout)
                L.Tabbed = true;
            else if (ClassName != KestDockClass::SplitLayout)
                return false; // also the kinds this build does not know
            if (!Declare(L.ID) || !ReadSize(N, L.Size))
                return false;
            L.Horizontal = N.Attribute(QStringLiteral("Horizontal")) == QStringLiteral("True");
            const TXmlNode Children = N.FirstChild(QStringLiteral("Children"));
            for (TXmlNode C = Children.FirstChild(QStringLiteral("Panel")); !C.IsNull(); C = C.NextSibling(QStringLiteral("Panel")))
                L.Children << C.Attribute(QStringLiteral("ID"));
            FLayoutIndex[L.ID] = M.Layouts.size();
            M.Layouts.push_back(L);
        }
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
        return CentralPanel && !Central.IsNull() && M.Central == CentralPanel->GetID() && Declare(M.Central) &&
               ReadSize(Central, M.CentralSize);
    }

    const TFileLayout *Layout(const QString &ID, const TFileModel &M) const
    {
        const auto It = FLayoutIndex.find(ID);
        return It == FLayoutIndex.end() ? nullptr : &M.Layouts[It->second];
    }

    // Kinds of children, one parent each, no cycle, roots that are splits without a
    // parent, the central panel on the site, and owners that are tab groups.
    bool CheckTree(const TFileModel &M)
    {
        std::map<QString, QString> Parent;
        for (const TFileLayout &L : M.Layouts) {
            for (const QString &Child : L.Children) {
                const bool IsControl = FControlIDs.count(Child) > 0;
                const bool IsLayout = Layout(Child, M) != nullptr;
                const bool Fits = L.Tabbed ? IsControl : (IsLayout || Child == M.Central);
                if (!Fits || !Parent.emplace(Child, L.ID).second)
                    return false;
            }
        }
        std::set<QString> Roots;
        auto CheckRoot = [&](const QString &ID) {
            const TFileLayout *L = Layout(ID, M);
            return L && !L->Tabbed && !Parent.count(ID) && Roots.insert(ID).second;
        };
        if (!CheckRoot(M.Root))
            return false;
        for (const TFileWindow &W : M.Windows)
            if (!CheckRoot(W.Root))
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
                if (!Owner.isEmpty() && !(Layout(Owner, M) && Layout(Owner, M)->Tabbed))
                    return false;
        return true;
    }

    const TKestDockLayoutEngine &FEngine;
    std::set<QString> FDeclared;
    std::set<QString> FControlIDs;
    std::map<QString, size_t> FLayoutIndex;
};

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
        TKestDockLayoutPanel *Layout;
        if (L.Tabbed) {
            Layout = new TKestDockTabbedLayoutPanel(&Manager);
        } else {
            auto *Split = new TKestDockSplitLayoutPanel(&Manager);
            Split->SetHorizontal(L.Horizontal);
            Layout = Split;
        }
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
