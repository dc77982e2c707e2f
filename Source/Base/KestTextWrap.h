#pragma once

// How every wrapped text is broken into lines, for painting and measuring alike (the
// painter's DrawText, LayoutTextRect, WrappedTextHeight), so that a cell's measured
// height holds the lines it paints.

#include <QFont>
#include <QString>

// Text wrapped to Width (logical units, Font): lines break at word boundaries only (white
// space and line breaks; not after a '/' or '-' inside a word); a word wider than the line
// is broken after its last character that fits (at least one per line). The lines are
// joined by '\n'; the white space at a break and at the end of a paragraph is dropped.
// WordTooWide (optional) tells whether a word is wider than the line.
QString WrapTextAtWords(const QString &Text, const QFont &Font, double Width, bool *WordTooWide = nullptr);
