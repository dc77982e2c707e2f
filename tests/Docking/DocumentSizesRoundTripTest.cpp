// A main form with documents, built by plain manager calls, saved, loaded into the same
// manager and saved again: the two files are equal at every size of the form. The
// layouts leave a document's group (near) zero wide at some sizes, where a load must
// not give the document another size than the one it kept.

#include "DockingFixture.h"

#include <random>

#include "KestDockingDocument.h"
#include "KestDockingMainFormLayout.h"

namespace {

// A main form whose site has a document area at its centre.
class TDocumentSite
{
public:
    TDocumentSite()
    {
        Form.resize(1000, 700);
        Manager = Form.DockPanelManager();
        Manager->LayoutEngine()->Init(true);
        Form.show();
        Documents = Manager->GetCentralDocumentPanel();
    }

    // Saved, loaded back and saved again: the manager takes its own file and the
    // second file equals the first.
    void ExpectRoundTrip()
    {
        const QByteArray First = SavedLayout(Manager);
        ASSERT_TRUE(LoadLayout(Manager, First)) << "the manager refused its own layout";
        EXPECT_EQ(QString::fromUtf8(SavedLayout(Manager)), QString::fromUtf8(First));
        const QStringList Problems = Manager->LayoutEngine()->CheckSanity();
        EXPECT_TRUE(Problems.isEmpty()) << Problems.join("; ").toStdString();
    }

    TKestDockMainForm Form;
    TKestDockPanelManager *Manager = nullptr; // owned by the form
    TKestDockPanelBase *Documents = nullptr;  // the document area, owned by the engine
};

// The layout the fault was found with, at last resized to Size.
class TReportSite : public TDocumentSite
{
public:
    explicit TReportSite(QSize Size)
    {
        auto *Report = new TKestDockDocumentPanel(Manager, "Report");
        Report->SetID("Document9");
        Manager->InsertDockPanel(Report, Area::LeftDockPanelArea, nullptr);
        Manager->AddDockPanel("Output", Area::InsideDockPanelArea, nullptr);
        Manager->AddDockPanel("Properties", Area::RightDockPanelArea, nullptr);
        Manager->SetCentralPanelVisible(false);
        Manager->InsertDockPanel(new TKestDockDocumentPanel(Manager, "Sketch"), Area::LeftDockPanelArea, nullptr);
        // Report moves beside the document area.
        Manager->RemoveDockPanel(Report);
        Manager->InsertDockPanel(Report, Area::RightDockPanelArea, Documents);
        Manager->AddDockPanel("Search", Area::InsideDockPanelArea, nullptr);
        Manager->AddDockPanel("Explorer", Area::LeftDockPanelArea, Documents);
        Manager->InsertDockPanel(new TKestDockDocumentPanel(Manager, "Notes"), Area::RightDockPanelArea, nullptr);
        Form.resize(200, 500);
        Manager->AddDockPanel("Messages", Area::InsideDockPanelArea, Documents);
        Manager->InsertDockPanel(new TKestDockDocumentPanel(Manager, "Summary"), Area::RightDockPanelArea, Documents);
        Manager->BestFit();
        Form.resize(Size);
    }
};

void ExpectReportRoundTripAt(QSize Size)
{
    SCOPED_TRACE(testing::Message() << Size.width() << " x " << Size.height());
    TReportSite(Size).ExpectRoundTrip();
}

// A layout of documents and tool panels made by a seeded run of manager calls: new
// documents and tool panels beside the site, the document area or a panel, moves,
// hides and shows, the central panel hidden or shown, best fit and form resizes.
class TRandomSite : public TDocumentSite
{
public:
    explicit TRandomSite(uint32_t Seed) : FRandom(Seed)
    {
        for (int Call = 0; Call < 24; ++Call)
            RandomCall();
    }

    void Resize(QSize Size) { Form.resize(Size); }

private:
    int Below(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
    Area AnyArea() { return Area(Below(5)); }
    // Small sizes often: squeezed panes are what best fit takes as lengths of 0.
    QSize AnySize()
    {
        return Below(2) == 0 ? QSize(150 + Below(300), 150 + Below(450)) : QSize(150 + Below(2250), 150 + Below(1650));
    }

    std::vector<TKestDockControlPanel *> Panels() const { return Manager->LayoutEngine()->ControlPanelList(); }

    // The site (null), the document area or a panel.
    TKestDockPanelBase *AnyTarget()
    {
        const auto All = Panels();
        const int Pick = Below(int(All.size()) + 2);
        return Pick == 0 ? nullptr : Pick == 1 ? Documents : All[size_t(Pick - 2)];
    }

    // Panel (null: a new tool panel) at some place that takes it.
    void Place(TKestDockControlPanel *Panel)
    {
        for (int Try = 0; Try < 8; ++Try) {
            const Area Where = AnyArea();
            TKestDockPanelBase *Target = AnyTarget();
            if (Target == Panel || !Manager->CanInsertDockPanel(Panel, Where, Target))
                continue;
            if (Panel)
                Manager->InsertDockPanel(Panel, Where, Target);
            else
                Manager->AddDockPanel(QStringLiteral("Tool %1").arg(FCount++), Where, Target);
            return;
        }
    }

    void RandomCall()
    {
        const auto All = Panels();
        TKestDockControlPanel *Some = All.empty() ? nullptr : All[size_t(Below(int(All.size())))];
        switch (Below(9)) {
        case 0:
        case 1: {
            auto *Document = new TKestDockDocumentPanel(Manager, QStringLiteral("Doc %1").arg(FCount++));
            Place(Document);
            if (!Document->GetParentPanel())
                delete Document;
            break;
        }
        case 2: Place(nullptr); break;
        case 3:
            if (Some && Some->GetParentPanel()) {
                Manager->RemoveDockPanel(Some);
                Place(Some);
            }
            break;
        case 4:
            if (Some && Manager->IsDockPanelClosed(Some))
                Manager->ShowDockPanel(Some, false);
            else if (Some)
                Manager->CloseDockPanel(Some);
            break;
        case 5: Manager->SetCentralPanelVisible(!Manager->IsCentralPanelVisible()); break;
        case 6:
        case 7: Manager->BestFit(); break;
        default: Form.resize(AnySize()); break;
        }
    }

    std::mt19937 FRandom;
    int FCount = 0;
};

} // namespace

TEST(DocumentSizesRoundTrip, TheLayoutLoadsBackToItselfAtTheSizeItWasFoundAt)
{
    ExpectReportRoundTripAt(QSize(2193, 1713));
}

// Each size on the layout built afresh: the widths and heights around it, and a coarse
// sweep of widths and heights.
TEST(DocumentSizesRoundTrip, TheLayoutLoadsBackToItselfAtEverySizeAroundIt)
{
    for (int Width = 2180; Width <= 2210; ++Width)
        ExpectReportRoundTripAt(QSize(Width, 1713));
    for (int Height = 1700; Height <= 1726; Height += 2)
        ExpectReportRoundTripAt(QSize(2193, Height));
    for (int Width = 150; Width <= 2400; Width += 75)
        ExpectReportRoundTripAt(QSize(Width, 900));
    for (int Height = 150; Height <= 2400; Height += 75)
        ExpectReportRoundTripAt(QSize(1200, Height));
}

// Layouts of every kind the calls make, each taken through a run of form sizes, from
// small to a large screen, with a save, load and save at each. Seed 278 leaves a pane
// holding the hidden central panel to fill its split with no dock size of its own.
TEST(DocumentSizesRoundTrip, RandomDocumentLayoutsLoadBackToThemselvesAtEverySize)
{
    std::vector<QSize> Sizes;
    for (int Step = 150; Step <= 2400; Step += 97) {
        Sizes.push_back(QSize(Step, 300 + Step / 2));
        Sizes.push_back(QSize(1900 - Step / 2, Step));
    }
    for (int Width = 2192; Width <= 2194; ++Width)
        Sizes.push_back(QSize(Width, 1713));
    for (const uint32_t Seed : {1, 2, 3, 4, 5, 6, 278}) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed);
        TRandomSite Site(Seed);
        for (const QSize Size : Sizes) {
            SCOPED_TRACE(testing::Message() << Size.width() << " x " << Size.height());
            Site.Resize(Size);
            Site.ExpectRoundTrip();
        }
    }
}
