#pragma once

// TKestDemoForm: the main window every showcase program derives from. It paints a
// header band (the tiled "topheader_png", the logo "vorlanlogo64x64_png" and the
// program's product title) into the top padding of MainLayout, offers six colour
// buttons that switch between the platform's default look and five style books, and
// gives a program two areas to fill: Contents, and SettingsLayout for a settings frame.
//
//   Form
//   └ MainLayout               client, padding 20, 80 (the header band), 20, 20
//     ├ StyleCustomization     top, height 73, padding 10
//     │  ├ StyleButton0 .. 5   left, 60 x 53, right margin 50
//     │  └ CustomizationDescription  client
//     ├ SettingsLayout         right, width 207
//     └ Contents               client
//
// The form opens at half the screen's size, centred on the desktop, but never smaller
// than the client size it was designed at (as far as the desktop holds it): what a
// program's form holds must show whole on a small screen too.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>

#include "KestStyleManager.h"
#include "KestTypes.h"

class QLabel;
class TKestColorButton;

class TKestDemoForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int StyleBookCount = 5;
    static constexpr int StyleButtonCount = StyleBookCount + 1;
    // The swatch colours: the default look first, then one per style book.
    static const std::array<TAlphaColor, StyleButtonCount> StyleButtonColors;
    // The resource names of the style books Style0 .. Style4.
    static const std::array<const char *, StyleBookCount> StyleBookResources;

    // ClientSize is the designed size; where there is a screen the form opens at
    // InitialGeometry.
    explicit TKestDemoForm(QWidget *Owner = nullptr, QSize ClientSize = QSize(1143, 618));
    ~TKestDemoForm() override;

    QWidget *GetMainLayout() const { return FMainLayout; }
    QWidget *GetSettingsLayout() const { return FSettingsLayout; }
    QWidget *GetContents() const { return FContents; }
    QWidget *GetStyleCustomization() const { return FStyleCustomization; }
    TKestColorButton *GetStyleButton(int Index) const;
    QLabel *GetCustomizationDescription() const { return FCustomizationDescription; }

    // The client size the form was designed at.
    QSize GetDesignedClientSize() const { return FDesignedClientSize; }
    QString GetProductTitle() const { return FProductTitle; }
    void SetProductTitle(const QString &Title);

    // Below 0: the platform's default look; 0 .. 4: that style book; above 4: no change.
    void SelectStyle(int Index);
    // Style0 .. Style4 (throws EStyleBookError when the book cannot be read).
    TStyleBookPtr GetStyleBook(int Index) const;

    // A bitmap read from the embedded resource of that name (throws EResourceError).
    static QImage LoadPngResource(const QString &Name);
    // Half of ScreenSize (rounded half to even), at least Designed in each direction,
    // at most Desktop's size, centred in Desktop.
    static QRect InitialGeometry(const QSize &ScreenSize, const QRect &Desktop, const QSize &Designed = QSize());

protected:
    void paintEvent(QPaintEvent *Event) override;
    // Draws the header band over MainLayout's top padding.
    virtual void PaintHeader(QPainter &Painter);

private:
    void CreateControls();
    void CreateStyleButtons();
    void InitDemoForm();

    QSize FDesignedClientSize;
    QString FProductTitle;
    QImage FHeaderBitmap;
    QImage FLogoBitmap;
    mutable std::array<TStyleBookPtr, StyleBookCount> FStyles; // read on first use
    // Child widgets, owned through the QObject tree.
    QWidget *FMainLayout = nullptr;
    QWidget *FSettingsLayout = nullptr;
    QWidget *FContents = nullptr;
    QWidget *FStyleCustomization = nullptr;
    std::array<TKestColorButton *, StyleButtonCount> FStyleButtons{};
    QLabel *FCustomizationDescription = nullptr;
};
