#include "MainForm.h"

#include <QMenuBar>
#include <QTabWidget>

#include "DemoProgram.h"
#include "FavoritesFrame.h"
#include "HistoryFrame.h"
#include "KestAlignLayout.h"
#include "KestDockingPanelManager.h"
#include "KestDockingTabBar.h"
#include "KestDockingTabbedPanel.h"
#include "SettingsFrame.h"
#include "WebPageFrame.h"

TBrowserForm::TBrowserForm(QWidget *Owner) : TKestDemoForm(Owner, QSize(679, 490))
{
    setObjectName(QStringLiteral("BrowserForm"));
    CreateControls();
    FormCreate();
}

TBrowserForm::~TBrowserForm() = default;

void TBrowserForm::CreateControls()
{
    GetSettingsLayout()->hide();

    FMenuBar1 = new QMenuBar(GetMainLayout());
    FMenuBar1->setObjectName(QStringLiteral("MenuBar1"));
    FMenuBar1->setNativeMenuBar(false);
    FMenuBar1->resize(GetMainLayout()->width(), 24);
    SetAlign(FMenuBar1, TAlignLayout::Top);
    FNewPage = FMenuBar1->addAction(QStringLiteral("New Page"));
    FNewPage->setObjectName(QStringLiteral("NewPage"));
    connect(FNewPage, &QAction::triggered, this, &TBrowserForm::NewPageClick);

    // Made without an owner, which would make the form itself the site, then owned by
    // the form.
    FKestDockPanelManager1 = new TKestDockPanelManager();
    FKestDockPanelManager1->setObjectName(QStringLiteral("KestDockPanelManager1"));
    FKestDockPanelManager1->setParent(this);
}

void TBrowserForm::FormCreate()
{
    QMargins Padding = GetPadding(GetMainLayout());
    Padding.setLeft(0);
    Padding.setRight(0);
    Padding.setBottom(0);
    SetPadding(GetMainLayout(), Padding);
    SetProductTitle(DemoProductTitle(QStringLiteral("KestDocking"), QStringLiteral("1.0.0")));

    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("Pages"));
    // The strip beside the tabs in the look's window colour, not the central panel's fill.
    FPages->setAutoFillBackground(true);
    FKestDockPanelManager1->SetCentralControl(FPages);
    FKestDockPanelManager1->SetSiteControl(GetContents());
    CreateToolPanels();
    AddWebPage();
}

// The three tool panels as one tab group on the right of the site, laid out once.
void TBrowserForm::CreateToolPanels()
{
    TKestDockPanelManager &Manager = *FKestDockPanelManager1;
    const TKestDockUpdateLock Lock(&Manager);
    // The group opens as wide as the settings frame was designed, so that its tabs and
    // the frames' contents read whole.
    auto *Settings = new TSettings;
    const TSizeF Designed(float(Settings->width()), float(Settings->height()));
    FSettingsPanel =
        Manager.AddDockPanel(QStringLiteral("Settings"), Designed, TKestDockPanelArea::RightDockPanelArea, nullptr);
    FSettingsPanel->SetContent(Settings);
    FHistoryPanel = Manager.AddDockPanel(QStringLiteral("History"), TKestDockPanelArea::InsideDockPanelArea, FSettingsPanel);
    FHistoryPanel->SetContent(new THistory);
    FFavoritesPanel =
        Manager.AddDockPanel(QStringLiteral("Favorites"), TKestDockPanelArea::InsideDockPanelArea, FSettingsPanel);
    FFavoritesPanel->SetContent(new TFavorites);
    // A window that shrinks takes width from the group as from the pages, but never
    // so much that its tabs no longer read whole (the strip stands 3 pixels right of
    // the group's left edge).
    if (auto *Group = qobject_cast<TKestDockTabbedLayoutPanel *>(FSettingsPanel->GetParentPanel())) {
        const int TabsWidth = Group->PanelTabBar()->TabControl()->sizeHint().width() + 3;
        for (TKestDockControlPanel *Panel : {FSettingsPanel, FHistoryPanel, FFavoritesPanel})
            Panel->setMinimumWidth(TabsWidth);
    }
}

void TBrowserForm::AddWebPage()
{
    auto *Page = new TWebPage;
    const int Index = FPages->addTab(Page, QString());
    FPages->setTabText(Index, QStringLiteral("Web Page %1").arg(Index));
    FPages->setCurrentIndex(Index);
}

void TBrowserForm::NewPageClick()
{
    AddWebPage();
}

TWebPage *TBrowserForm::GetWebPage(int Index) const
{
    return FPages ? qobject_cast<TWebPage *>(FPages->widget(Index)) : nullptr;
}
