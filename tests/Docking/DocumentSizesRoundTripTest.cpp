// A main form with documents, built by plain manager calls, saved, loaded into the same
// manager and saved again: the two files are equal at every size of the form. The
// layout leaves a document's group (near) zero wide at some sizes, where a load must
// not give the document another size than the one it kept.

#include "DockingFixture.h"

#include "KestDockingDocument.h"
#include "KestDockingMainFormLayout.h"

namespace {

// The layout built on a main form, at last resized to Size.
class TDocumentSite
{
public:
    explicit TDocumentSite(QSize Size)
    {
        Form.resize(1000, 700);
        Manager = Form.DockPanelManager();
        Manager->LayoutEngine()->Init(true);
        Form.show();
        TKestDockPanelBase *Documents = Manager->GetCentralDocumentPanel();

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

    TKestDockMainForm Form;
    TKestDockPanelManager *Manager = nullptr; // owned by the form
};

// Saved, loaded back and saved again: the second file equals the first.
void ExpectRoundTripAt(QSize Size)
{
    SCOPED_TRACE(testing::Message() << Size.width() << " x " << Size.height());
    TDocumentSite Site(Size);
    const QByteArray First = SavedLayout(Site.Manager);
    ASSERT_TRUE(LoadLayout(Site.Manager, First));
    EXPECT_EQ(QString::fromUtf8(SavedLayout(Site.Manager)), QString::fromUtf8(First));
    const QStringList Problems = Site.Manager->LayoutEngine()->CheckSanity();
    EXPECT_TRUE(Problems.isEmpty()) << Problems.join("; ").toStdString();
}

} // namespace

TEST(DocumentSizesRoundTrip, TheLayoutLoadsBackToItselfAtTheSizeItWasFoundAt)
{
    ExpectRoundTripAt(QSize(2193, 1713));
}

// Each size on the layout built afresh: the widths and heights around it, and a coarse
// sweep of widths.
TEST(DocumentSizesRoundTrip, TheLayoutLoadsBackToItselfAtEverySizeAroundIt)
{
    for (int Width = 2180; Width <= 2210; ++Width)
        ExpectRoundTripAt(QSize(Width, 1713));
    for (int Height = 1700; Height <= 1726; Height += 2)
        ExpectRoundTripAt(QSize(2193, Height));
    for (int Width = 200; Width <= 3000; Width += 100)
        ExpectRoundTripAt(QSize(Width, 900));
}
