#pragma once

// TWebPage: one page of the docking browser, a tab of its central tab control.
//
//   TWebPage                    320 x 240
//   ├ ToolBar1                  top, 48 high
//   │  ├ btnGO                  right, right margin 5, 48 x 48, "donetoolbutton", "GO"
//   │  └ edtURL                 client, margins left 6, top 6, right 75
//   ├ StatusBar1                bottom, 44 high
//   │  ├ btnBack                left, left margin 5, 48 x 44, "priortoolbuttonbordered", "Back"
//   │  └ btnForward             right, right margin 5, "nexttoolbuttonbordered", "Forward"
//   └ WebBrowser1               client: Qt's web engine view
//
// A page opens at the program's start page. GO, and Return in the address edit, load
// the address typed (TypedAddress); an address the engine cannot load shows the
// engine's error page. The edit follows the page the view shows, except while it holds
// text the user typed and has not sent.

#include <QUrl>
#include <QWidget>

class QEvent;
class QLineEdit;
class QWebEngineView;
class TKestStyledButton;

class TWebPage : public QWidget
{
    Q_OBJECT

public:
    // The page shipped with the program: about the docking framework and its panels.
    static QUrl StartAddress();
    // What the browser loads for the text of the address edit: nothing for an empty
    // text, an address with its scheme as it is, a path as a file, a host name over
    // http; text that is no address at all goes to the engine as typed.
    static QUrl TypedAddress(const QString &Text);

    explicit TWebPage(QWidget *Parent = nullptr);
    ~TWebPage() override;

    QWidget *ToolBar1() const { return FToolBar1; }
    TKestStyledButton *btnGO() const { return FbtnGO; }
    QLineEdit *edtURL() const { return FedtURL; }
    QWidget *StatusBar1() const { return FStatusBar1; }
    TKestStyledButton *btnBack() const { return FbtnBack; }
    TKestStyledButton *btnForward() const { return FbtnForward; }
    QWebEngineView *WebBrowser1() const { return FWebBrowser1; }

    // The browser loads the address edit's text.
    void btnGOClick();
    void btnBackClick();
    void btnForwardClick();
    // Return (or Enter) loads the address edit's text and gives btnGO the focus; True
    // when the key was handled.
    bool edtURLKeyDown(int Key);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateToolBar();
    void CreateStatusBar();
    void CreateBrowser();
    void ShowAddress(const QUrl &Url);

    // Child widgets, owned through the QObject tree.
    QWidget *FToolBar1 = nullptr;
    TKestStyledButton *FbtnGO = nullptr;
    QLineEdit *FedtURL = nullptr;
    QWidget *FStatusBar1 = nullptr;
    TKestStyledButton *FbtnBack = nullptr;
    TKestStyledButton *FbtnForward = nullptr;
    QWebEngineView *FWebBrowser1 = nullptr;
};
