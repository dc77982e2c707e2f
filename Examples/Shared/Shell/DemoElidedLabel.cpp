/*
 * Wraps the label's text itself to find whether it fits the contents rectangle. ShownLines does
 * the layout and answers an empty list when all fits; ShownText and paintEvent both start from it,
 * so the reported text matches the drawn one. Nothing is cached: each call follows the current
 * size, font and text.
 */
#include "DemoElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

TKestElidedLabel::TKestElidedLabel(const QString &Text, QWidget *Parent) : QLabel(Text, Parent)
{
    setWordWrap(true);
}

QStringList TKestElidedLabel::ShownLines() const
{
    const QRect Area = contentsRect();
    const QString Text = text();
    QTextLayout Layout(Text, font());
    QStringList Lines;
    qreal Bottom = 0;
    int LastStart = 0; // where the text of the last line that fits starts
    bool Elided = false;
    Layout.beginLayout();
    // With a height of 40 and lines of 16, two lines end at 32; a third would end at 48, so the
    // loop stops and the second is elided.
    for (QTextLine Line = Layout.createLine(); Line.isValid(); Line = Layout.createLine()) {
        Line.setLineWidth(Area.width());
        // The first line is shown even when it does not fit, as a plain label shows it.
        if (!Lines.isEmpty() && Bottom + Line.height() > Area.height()) {
            Elided = true;
            break;
        }
        Bottom += Line.height();
        LastStart = Line.textStart();
        Lines << Text.mid(Line.textStart(), Line.textLength()).trimmed();
    }
    Layout.endLayout();
    // Text is left over: the last line takes the rest, elided to the width.
    if (Elided)
        Lines.last() = fontMetrics().elidedText(Text.mid(LastStart).simplified(), Qt::ElideRight, Area.width());
    return Elided ? Lines : QStringList();
}

QString TKestElidedLabel::ShownText() const
{
    const QStringList Lines = ShownLines();
    return Lines.isEmpty() ? text() : Lines.join(QLatin1Char('\n'));
}

void TKestElidedLabel::paintEvent(QPaintEvent *Event)
{
    const QStringList Lines = ShownLines();
    if (Lines.isEmpty()) {
        QLabel::paintEvent(Event);
        return;
    }
    QPainter Painter(this);
    drawFrame(&Painter);
    const QRect Area = contentsRect();
    const int LineHeight = fontMetrics().height();
    const int Block = LineHeight * int(Lines.size());
    int Top = Area.top();
    // The block moves as a whole: two lines of 16 in a height of 40 start 4 down when centred.
    if (alignment() & Qt::AlignVCenter)
        Top += (Area.height() - Block) / 2;
    else if (alignment() & Qt::AlignBottom)
        Top += Area.height() - Block;
    // The vertical alignment is already spent on Top; each line needs only the horizontal part
    // within its own strip.
    const int Horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    for (const QString &Line : Lines) {
        style()->drawItemText(&Painter, QRect(Area.left(), Top, Area.width(), LineHeight), Horizontal | Qt::AlignVCenter,
                              palette(), isEnabled(), Line, foregroundRole());
        Top += LineHeight;
    }
}
