#pragma once

// A word-wrapped label that never cuts its text off mid-sentence: when the text needs
// more lines than fit its height, the last line that fits ends with an ellipsis (the
// tool tip can show the whole text).

#include <QLabel>
#include <QString>
#include <QStringList>

class TKestElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TKestElidedLabel(const QString &Text, QWidget *Parent = nullptr);

    // The text as drawn: the wrapped lines that fit, joined by line breaks, the last
    // one elided when text remains; the text itself when all of it fits.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    // The lines drawn when the text does not fit, else none (the label draws itself).
    QStringList ShownLines() const;
};
