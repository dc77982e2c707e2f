/*
 * Makes up one browser page: an address bar on top, back and forward buttons at the bottom and a
 * web view between them. An address travels from the edit through TypedAddress to the view, by the
 * GO button or the Return key, and the view's urlChanged signal brings the current address back to
 * the edit. The edit's modified flag arbitrates between the two directions: while it is set, page
 * changes do not overwrite what the user is typing.
 */
#include "WebPageFrame.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWebEngineView>

#include "KestAlignLayout.h"
#include "KestStyledPrimitive.h"

namespace {

// A bar along the page's top or bottom edge, in the colour of the look's buttons.
QWidget *CreateBar(QWidget *Page, const QString &Name, TAlignLayout Align, int Height)
{
    auto *Bar = new QWidget(Page);
    Bar->setObjectName(Name);
    Bar->setBackgroundRole(QPalette::Button);
    Bar->setAutoFillBackground(true);
    Bar->resize(Page->width(), Height);
    SetAlign(Bar, Align);
    return Bar;
}

TKestStyledButton *CreateButton(QWidget *Bar, const QString &Name, const QString &StyleLookup, const QString &Text,
                                QSize Size, TAlignLayout Align, const QMargins &Margins)
{
    auto *Button = new TKestStyledButton(StyleLookup, Bar);
    Button->setObjectName(Name);
    Button->setText(Text);
    Button->resize(Size);
    SetMargins(Button, Margins);
    SetAlign(Button, Align);
    return Button;
}

} // namespace

QUrl TWebPage::StartAddress()
{
    return QUrl(QStringLiteral("qrc:/dockbrowser/start.html"));
}

// Turns typed text into an address: surrounding blanks are dropped, and fromUserInput completes
// shortened input, such as a bare host name, which gets a scheme. Blank text gives an empty QUrl,
// and text that fromUserInput cannot make sense of is parsed as it stands.
QUrl TWebPage::TypedAddress(const QString &Text)
{
    const QString Address = Text.trimmed();
    if (Address.isEmpty())
        return QUrl();
    const QUrl Url = QUrl::fromUserInput(Address);
    return Url.isValid() ? Url : QUrl(Address);
}

TWebPage::TWebPage(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("WebPage"));
    resize(320, 240);
    CreateToolBar();
    CreateStatusBar();
    // Comes last because ShowAddress, which the view's signal calls, writes to the edit made by
    // CreateToolBar.
    CreateBrowser();
}

TWebPage::~TWebPage() = default;

void TWebPage::CreateToolBar()
{
    FToolBar1 = CreateBar(this, QStringLiteral("ToolBar1"), TAlignLayout::Top, 48);
    FbtnGO = CreateButton(FToolBar1, QStringLiteral("btnGO"), QStringLiteral("donetoolbutton"), QStringLiteral("GO"),
                          QSize(48, 48), TAlignLayout::Right, QMargins(0, 0, 5, 0));
    connect(FbtnGO, &QAbstractButton::clicked, this, &TWebPage::btnGOClick);

    FedtURL = new QLineEdit(FToolBar1);
    FedtURL->setObjectName(QStringLiteral("edtURL"));
    FedtURL->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    FedtURL->setText(StartAddress().toString());
    // Lets eventFilter see the edit's key presses before the edit does.
    FedtURL->installEventFilter(this);
    SetMargins(FedtURL, QMargins(6, 6, 75, 0));
    SetAlign(FedtURL, TAlignLayout::Client);
}

void TWebPage::CreateStatusBar()
{
    FStatusBar1 = CreateBar(this, QStringLiteral("StatusBar1"), TAlignLayout::Bottom, 44);
    FbtnBack = CreateButton(FStatusBar1, QStringLiteral("btnBack"), QStringLiteral("priortoolbuttonbordered"),
                            QStringLiteral("Back"), QSize(48, 44), TAlignLayout::Left, QMargins(5, 0, 0, 0));
    connect(FbtnBack, &QAbstractButton::clicked, this, &TWebPage::btnBackClick);
    // The toolkit's default button width.
    FbtnForward = CreateButton(FStatusBar1, QStringLiteral("btnForward"), QStringLiteral("nexttoolbuttonbordered"),
                               QStringLiteral("Forward"), QSize(80, 44), TAlignLayout::Right, QMargins(0, 0, 5, 0));
    connect(FbtnForward, &QAbstractButton::clicked, this, &TWebPage::btnForwardClick);
}

void TWebPage::CreateBrowser()
{
    FWebBrowser1 = new QWebEngineView(this);
    FWebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    SetAlign(FWebBrowser1, TAlignLayout::Client);
    // Connected before the first setUrl, so that the start address is reported like any later one.
    connect(FWebBrowser1, &QWebEngineView::urlChanged, this, &TWebPage::ShowAddress);
    FWebBrowser1->setUrl(StartAddress());
}

void TWebPage::ShowAddress(const QUrl &Url)
{
    // Text the user typed and has not sent stays.
    if (FedtURL->isModified())
        return;
    // setText also clears the modified flag, so an address shown here does not count as typed and
    // the next page change can replace it.
    FedtURL->setText(Url.toString());
}

void TWebPage::btnGOClick()
{
    // The text is sent: the edit follows the page again.
    FedtURL->setModified(false);
    // The flag is cleared before this call, so that a urlChanged signal it causes already finds
    // the edit free to update.
    FWebBrowser1->setUrl(TypedAddress(FedtURL->text()));
}

void TWebPage::btnBackClick()
{
    FWebBrowser1->back();
}

void TWebPage::btnForwardClick()
{
    FWebBrowser1->forward();
}

// Return and the keypad's Enter act like a click on GO; the focus then leaves the edit for the
// button. The result says whether the key was used up: true keeps the key press from the edit,
// false lets it through as ordinary typing.
bool TWebPage::edtURLKeyDown(int Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return false;
    btnGOClick();
    FbtnGO->setFocus();
    return true;
}

bool TWebPage::eventFilter(QObject *Watched, QEvent *Event)
{
    // The event type is tested before the cast, since only key events may be treated as QKeyEvent.
    if (Watched == FedtURL && Event->type() == QEvent::KeyPress)
        return edtURLKeyDown(static_cast<QKeyEvent *>(Event)->key());
    return QWidget::eventFilter(Watched, Event);
}
