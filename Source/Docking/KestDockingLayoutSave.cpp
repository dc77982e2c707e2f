/*
 * Writes the docking tree as an XML document and settles the IDs that its entries use to name each
 * other. A save drops empty dock controls, assigns IDs, builds the whole document in memory and
 * then sends it to the stream. Panels, layouts and windows go into flat lists linked by ID alone,
 * so the IDs must be unique and final before the first entry is written. Two equal IDs that were
 * not generated end the save before anything reaches the stream.
 */
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <set>

#include "KestAssert.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingLayoutFile.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingWindow.h"
#include "KestXmlDocument.h"

namespace {

// Base, or Base with the first free "-N" suffix when Base is taken.
QString FreeID(const QString &Base, std::set<QString> &Used)
{
    // With "A" and "A-1" taken, N = 1 gives "A-1" again and N = 2 gives "A-2". The result goes
    // into Used, so the next call with the same base moves on to "A-3".
    QString ID = Base;
    for (int N = 1; Used.count(ID); ++N)
        ID = QStringLiteral("%1-%2").arg(Base).arg(N);
    Used.insert(ID);
    return ID;
}

QString BoolText(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

// A dock length as the loader takes it back.
QString FileDockLength(float Length)
{
    // std::clamp hands a NaN back unchanged, so the finite test has to come before it. An infinite
    // length becomes 0 as well, not the maximum.
    return FormatDockSize(std::isfinite(Length) ? std::clamp(Length, 0.0f, KestDockConst::MaxPanelSize) : 0.0f);
}

// A window's rectangle as the loader takes it back: within the screen limit, not
// empty, sides no longer than a panel may be. The size stays where it can; the window
// moves in.
TRect FileWindowRect(const TRect &R)
{
    using KestDockLayoutFile::MaxScreenCoordinate;
    constexpr int MaxSide = int(KestDockConst::MaxPanelSize);
    // An empty or inverted rectangle gets sides of 1 here.
    const int Width = std::clamp(R.Width(), 1, MaxSide), Height = std::clamp(R.Height(), 1, MaxSide);
    // The upper bound leaves room for the width: with a limit of 1000 and a width of 300, a Left
    // of 900 moves to 700 and the right edge lands on 1000. std::clamp needs its bounds in order,
    // which holds while MaxSide is at most twice MaxScreenCoordinate.
    const int Left = std::clamp(R.Left, -MaxScreenCoordinate, MaxScreenCoordinate - Width);
    const int Top = std::clamp(R.Top, -MaxScreenCoordinate, MaxScreenCoordinate - Height);
    return TRect(Left, Top, Left + Width, Top + Height);
}

void SavePanel(TXmlNode Node, const TKestDockPanelBase *Panel)
{
    Node.SetAttribute(QStringLiteral("ID"), Panel->GetID());
    Node.SetAttribute(QStringLiteral("SizeX"), FileDockLength(Panel->GetDockSize().cx));
    Node.SetAttribute(QStringLiteral("SizeY"), FileDockLength(Panel->GetDockSize().cy));
    // A node without a parent gets no Parent attribute at all, not an empty one.
    if (Panel->GetParentPanel())
        Node.SetAttribute(QStringLiteral("Parent"), Panel->GetParentPanel()->GetID());
}

void SaveOwner(TXmlNode Info, const QString &Name, const TKestDockPanelBase *Owner)
{
    // The owners are held in QPointer fields, so one that has been freed reads as null and its
    // attribute is left out.
    if (Owner)
        Info.SetAttribute(Name, Owner->GetID());
}

void SaveChildren(TXmlNode Node, const TKestDockLayoutPanel *Layout)
{
    // Holds references only, in list order, which is also the order on screen or of the tabs. The
    // element is written for a layout without children too.
    TXmlNode Children = Node.AddChild(QStringLiteral("Children"));
    for (const TKestDockPanelBase *Child : Layout->ChildPanelList())
        Children.AddChild(QStringLiteral("Panel")).SetAttribute(QStringLiteral("ID"), Child->GetID());
}

void SaveLayoutPanel(TXmlNode Node, const TKestDockLayoutPanel *Layout)
{
    SavePanel(Node, Layout);
    Node.SetAttribute(QStringLiteral("ClassName"), Layout->GetClassName());
    switch (Layout->GetLayoutType()) {
    case TKestDockLayoutPanel::Kind::Split:
    case TKestDockLayoutPanel::Kind::Document:
        if (auto *Split = qobject_cast<const TKestDockSplitLayoutPanel *>(Layout))
            Node.SetAttribute(QStringLiteral("Horizontal"), BoolText(Split->IsHorizontal()));
        break;
    case TKestDockLayoutPanel::Kind::AutoHide:
        // Stored as the enum's number, so renumbering TKestDockPanelArea would change what
        // existing files mean.
        Node.SetAttribute(QStringLiteral("DockArea"), QString::number(int(Layout->GetDockArea())));
        break;
    case TKestDockLayoutPanel::Kind::Tabbed:
        break;
    }
    SaveChildren(Node, Layout);
}

void SaveWindow(TXmlNode Node, const TKestDockWindow *Window)
{
    // Size and edges all come from this one adjusted rectangle, so they agree with each other even
    // when the window had to be moved or shrunk.
    const TRect R = FileWindowRect(Window->ScreenGeometry());
    Node.SetAttribute(QStringLiteral("ClassName"), QStringLiteral("TKestDockWindow"));
    Node.SetAttribute(QStringLiteral("SizeX"), QString::number(R.Width()));
    Node.SetAttribute(QStringLiteral("SizeY"), QString::number(R.Height()));
    Node.SetAttribute(QStringLiteral("Top"), QString::number(R.Top));
    Node.SetAttribute(QStringLiteral("Bottom"), QString::number(R.Bottom));
    Node.SetAttribute(QStringLiteral("Left"), QString::number(R.Left));
    Node.SetAttribute(QStringLiteral("Right"), QString::number(R.Right));
    Node.SetAttribute(QStringLiteral("Visible"), BoolText(Window->IsVisible()));
    // The caller has checked that the window has a layout panel.
    Node.AddChild(QStringLiteral("RootPanel")).SetAttribute(QStringLiteral("ID"), Window->GetLayoutPanel()->GetID());
}

void SaveLayout(TXmlNode Root, const TKestDockLayoutEngine &Engine)
{
    TXmlNode Panels = Root.AddChild(QStringLiteral("Panels"));
    for (TKestDockControlPanel *Panel : Engine.ControlPanelList()) {
        TXmlNode Node = Panels.AddChild(QStringLiteral("Panel"));
        SavePanel(Node, Panel);
        TXmlNode Info = Node.AddChild(QStringLiteral("Info"));
        const TKestDockControlPanelInfo &Owners = Panel->GetInfo();
        SaveOwner(Info, QStringLiteral("Owner"), Owners.DockingOwner);
        SaveOwner(Info, QStringLiteral("Floating"), Owners.FloatingOwner);
        SaveOwner(Info, QStringLiteral("Last"), Owners.LastOwner);
    }
    TXmlNode Layouts = Root.AddChild(QStringLiteral("Layouts"));
    // A document area at the centre is no listed layout; its groups are written with it.
    if (auto *Documents = qobject_cast<TKestDockLayoutPanel *>(Engine.GetCentralPanel()))
        SaveLayoutPanel(Layouts.AddChild(QStringLiteral("Panel")), Documents);
    for (TKestDockPanelBase *Panel : Engine.LayoutPanelList()) {
        auto *Layout = qobject_cast<TKestDockLayoutPanel *>(Panel);
        KEST_ASSERT(Layout);
        SaveLayoutPanel(Layouts.AddChild(QStringLiteral("Panel")), Layout);
    }
    TXmlNode Windows = Root.AddChild(QStringLiteral("Windows"));
    for (TKestDockCustomWindow *Window : Engine.GetWindowList()) {
        // Windows of other kinds are skipped, and so are those whose layout panel has been taken
        // away, since they have no root to name.
        auto *Floating = dynamic_cast<TKestDockWindow *>(Window);
        if (Floating && Floating->GetLayoutPanel())
            SaveWindow(Windows.AddChild(QStringLiteral("Window")), Floating);
    }
    Root.AddChild(QStringLiteral("RootPanel")).SetAttribute(QStringLiteral("ID"), Engine.GetRootPanel()->GetID());
    // The element is there even without a central panel; it then has no attributes.
    TXmlNode Central = Root.AddChild(QStringLiteral("CentralPanel"));
    if (const TKestDockPanelBase *CentralPanel = Engine.GetCentralPanel()) {
        Central.SetAttribute(QStringLiteral("ID"), CentralPanel->GetID());
        if (CentralPanel->GetParentPanel())
            Central.SetAttribute(QStringLiteral("Parent"), CentralPanel->GetParentPanel()->GetID());
    }
}

} // namespace

QString FormatDockSize(float Value)
{
    // Fifteen digits are more than the nine a float needs to come back unchanged. The 'g' format
    // drops trailing zeros, so 250 is written as "250", and QString::number uses a point whatever
    // the locale.
    return QString::number(double(Value), 'g', 15);
}

// Earlier claims win: IDs that were not generated, then generated ones still free, then the
// central panel, the control panels left without an ID, and the layouts. False means that two IDs
// of the first group are equal; the other steps are still carried out.
bool AssignPanelIDs(TKestDockLayoutEngine &Engine)
{
    const std::vector<TKestDockControlPanel *> Controls = Engine.ControlPanelList();
    std::set<QString> Used;
    bool Unique = true;
    // The insert stands left of the && so that it also runs after a first duplicate; otherwise
    // later IDs would be missing from Used and could be given out again.
    for (const TKestDockControlPanel *P : Controls)
        if (!P->GetID().isEmpty() && !P->IsIDGenerated())
            Unique = Used.insert(P->GetID()).second && Unique;
    // A generated ID stays while it is free, so a file names the panel as before.
    for (TKestDockControlPanel *P : Controls)
        if (!P->GetID().isEmpty() && P->IsIDGenerated() && !Used.insert(P->GetID()).second)
            P->SetGeneratedID(QString());
    if (TKestDockPanelBase *Central = Engine.GetCentralPanel())
        Central->SetGeneratedID(FreeID(KestDockLayoutFile::CentralID, Used));
    for (size_t I = 0; I < Controls.size(); ++I) {
        TKestDockControlPanel *P = Controls[I];
        if (!P->GetID().isEmpty())
            continue;
        const bool Document = P->ClassNameIs(KestDockClass::DocumentPanel);
        P->SetGeneratedID(FreeID(Document ? TKestDockLayoutEngine::DocumentIDText(int(I))
                                          : TKestDockLayoutEngine::PanelIDText(int(I)),
                                 Used));
    }
    // Unlike control panels, layouts are named anew from their list position on each call, so a
    // layout's ID may change from one save to the next.
    const std::vector<TKestDockPanelBase *> Layouts = Engine.LayoutPanelList();
    for (size_t I = 0; I < Layouts.size(); ++I)
        Layouts[I]->SetGeneratedID(FreeID(TKestDockLayoutEngine::LayoutIDText(int(I)), Used));
    return Unique;
}

bool SaveDockLayout(TKestDockPanelManager &Manager, QIODevice &Stream)
{
    TKestDockLayoutEngine *Engine = Manager.LayoutEngine();
    KEST_ASSERT(Engine && Engine->GetRootPanel());
    // Comes before the IDs are assigned, so that no ID or entry goes to a panel about to be
    // removed.
    Engine->DeleteEmptyDockControls();
    if (!AssignPanelIDs(*Engine))
        return false;
    TXmlDocument Document;
    TXmlNode Root = Document.CreateDocumentElement(KestDockLayoutFile::RootName);
    Root.SetAttribute(QStringLiteral("xmlns:Brenmark"), KestDockLayoutFile::NamespaceURI);
    Root.SetAttribute(QStringLiteral("Type"), KestDockLayoutFile::TypeValue);
    Root.SetAttribute(QStringLiteral("Version"), KestDockLayoutFile::VersionValue);
    SaveLayout(Root, *Engine);
    return Document.SaveToStream(Stream);
}

bool TKestDockPanelManager::SaveToStream(QIODevice &Stream)
{
    // The flag is up for the whole save, and the guard's destructor takes it down on each way out,
    // an exception included.
    FSaveMode = true;
    struct TReset
    {
        bool &Flag;
        ~TReset() { Flag = false; }
    } Reset{FSaveMode};
    return SaveDockLayout(*this, Stream);
}

bool TKestDockPanelManager::SaveToFile(const QString &FileName)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a save
    // that fails halfway leaves the previous layout file as it was. commit() also reports write
    // errors met earlier.
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    if (!SaveToStream(File)) {
        File.cancelWriting();
        return false;
    }
    return File.commit();
}
