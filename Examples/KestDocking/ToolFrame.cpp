/*
 * Builds the common body of the tool panels, a bold title above a framed panel; derived frames add
 * their controls to that panel once this constructor has run.
 */
#include "ToolFrame.h"

#include <QFrame>
#include <QLabel>

#include "KestAlignLayout.h"

TToolFrame::TToolFrame(const QString &Title, QSize Size, QWidget *Parent) : QWidget(Parent)
{
    resize(Size);
    SetPadding(this, QMargins(10, 10, 10, 10));
    // Opaque, since a slid-out auto-hide panel lies over the pages.
    setAutoFillBackground(true);

    FLabel1 = new QLabel(Title, this);
    FLabel1->setObjectName(QStringLiteral("Label1"));
    // Works on a copy of the font, which takes effect only through setFont; the height below is
    // measured after that, so it fits the bold text.
    QFont Bold = FLabel1->font();
    Bold.setBold(true);
    FLabel1->setFont(Bold);
    FLabel1->resize(Size.width(), FLabel1->sizeHint().height());
    SetAlign(FLabel1, TAlignLayout::Top);

    FPanel1 = new QFrame(this);
    FPanel1->setObjectName(QStringLiteral("Panel1"));
    FPanel1->setFrameShape(QFrame::StyledPanel);
    FPanel1->setAutoFillBackground(true);
    SetAlign(FPanel1, TAlignLayout::Client);
}
