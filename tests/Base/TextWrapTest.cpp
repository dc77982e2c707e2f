// Wrapped text breaks at word boundaries and breaks a word only when it is wider than the
// line; painting and measuring break it the same way.

#include "KestTextRoutines.h"
#include "KestTextWrap.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char *const Texts[] = {
    "Range: about 13500 km at 900 km/h. Photographed at Larkspur Bay on 2011-04-21.",
    "Type: Tarrow T-94 Albatross, made by Tarrow.\nSeats: 410. Crew: 3.\r\nEngines: four turbofans.",
    "Antidisestablishmentarianism is a long word, pneumonoultramicroscopicsilicovolcanoconiosis longer.",
    "  indented  with  double  spaces  ",
    "well-known/long-term e-mail a/b/c/d 2011-04-21/2011-05-03",
    "x",
    "",
};

// Fonts that differ in one thing each, so that a wrap made for one is never the answer
// for another.
constexpr int FontCount = 6;
QFont Fonts(int Index)
{
    QFont Font = QApplication::font();
    switch (Index) {
    case 1:
        Font.setPointSize(14);
        Font.setBold(true);
        break;
    case 2: Font.setBold(true); break;
    case 3: Font.setLetterSpacing(QFont::AbsoluteSpacing, 2); break;
    case 4: Font.setWordSpacing(6); break;
    case 5: Font.setPixelSize(Font.pixelSize() > 0 ? Font.pixelSize() + 1 : 13); break;
    }
    return Font;
}

QString WithoutSpace(const QString &Text)
{
    QString Result;
    for (const QChar C : Text)
        if (!C.isSpace())
            Result += C;
    return Result;
}

// The word of Text (a run without white space) that holds the characters At - 1 and At.
QString WordAround(const QString &Text, qsizetype At)
{
    qsizetype Start = At, End = At;
    while (Start > 0 && !Text[Start - 1].isSpace())
        --Start;
    while (End < Text.size() && !Text[End].isSpace())
        ++End;
    return Text.mid(Start, End - Start);
}

// Twice over every font: the second time the wraps are those already made.
TEST(TextWrapTest, LinesBreakAtWordsAndAWordOnlyWhenWiderThanTheLine)
{
    for (int Round = 0; Round < 2 * FontCount; ++Round) {
        const QFont Font = Fonts(Round % FontCount);
        const QFontMetricsF Metrics(Font);
        for (const char *Raw : Texts) {
            const QString Text = QString::fromUtf8(Raw);
            for (int Width = 4; Width <= 420; Width += 3) {
                const std::string Name = std::string(Raw) + " at " + std::to_string(Width);
                bool TooWide = false;
                const QString Wrapped = WrapTextAtWords(Text, Font, Width, &TooWide);
                // Nothing but white space is lost or added.
                EXPECT_EQ(WithoutSpace(Wrapped), WithoutSpace(Text)) << Name;
                const QStringList Lines = Wrapped.split(u'\n');
                qsizetype At = 0; // where the current line starts in Text
                bool Broken = false;
                for (const QString &Line : Lines) {
                    // Each line fits, but a single character wider than the line.
                    if (Line.trimmed().size() > 1) {
                        EXPECT_LE(Metrics.horizontalAdvance(Line.trimmed()), Width) << Name << ": " << Line.toStdString();
                    }
                    const qsizetype Found = Text.indexOf(Line.trimmed(), At);
                    ASSERT_GE(Found, 0) << Name << ": " << Line.toStdString();
                    const qsizetype End = Found + Line.trimmed().size();
                    // A break inside a word: only for a word wider than the line.
                    if (!Line.trimmed().isEmpty() && End < Text.size() && !Text[End].isSpace() && End > 0 &&
                        !Text[End - 1].isSpace()) {
                        Broken = true;
                        EXPECT_GT(Metrics.horizontalAdvance(WordAround(Text, End)), Width)
                            << Name << ": broke " << WordAround(Text, End).toStdString() << " after "
                            << Line.toStdString();
                    }
                    At = std::max(At, End);
                }
                bool WideWord = false;
                for (const QString &Word : Text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    WideWord = WideWord || Metrics.horizontalAdvance(Word) > Width;
                EXPECT_EQ(TooWide, WideWord) << Name;
                if (Broken) {
                    EXPECT_TRUE(WideWord) << Name;
                }
                // A wider line never needs more lines.
                EXPECT_LE(Lines.size(), WrapTextAtWords(Text, Font, Width - 3).split(u'\n').size()) << Name;
            }
        }
    }
}

// A text too long to be kept from one wrap to the next wraps the same each time.
TEST(TextWrapTest, ALongTextWrapsAlikeEachTime)
{
    QString Text;
    while (Text.size() < 6000)
        Text += QStringLiteral("Photographed at Larkspur Bay ");
    for (int FontIndex = 0; FontIndex < FontCount; ++FontIndex) {
        const QFont Font = Fonts(FontIndex);
        const QString First = WrapTextAtWords(Text, Font, 150);
        EXPECT_EQ(WrapTextAtWords(Text, Font, 150), First) << FontIndex;
        for (const QString &Line : First.split(u'\n'))
            EXPECT_LE(QFontMetricsF(Font).horizontalAdvance(Line), 150) << FontIndex;
    }
}

QImage Render(int W, int H, const QFont &Font, const std::function<void(TKestPainter &)> &Paint)
{
    QImage Image(W, H, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::white);
    QPainter Canvas(&Image);
    {
        TKestPainter Painter(Canvas, 1.0);
        Painter.SetTextColor(0xFF000000);
        Painter.SetFont(Font);
        Paint(Painter);
    }
    Canvas.end();
    return Image;
}

// The lowest row with ink, -1 for none.
int InkBottom(const QImage &Image)
{
    for (int Y = Image.height() - 1; Y >= 0; --Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixel(X, Y) != 0xFFFFFFFFu)
                return Y;
    return -1;
}

// Painting breaks the lines where WrapTextAtWords does, in every alignment, and the
// measured height holds every painted line.
TEST(TextWrapTest, PaintingAndMeasuringBreakAsTheWrapDoes)
{
    const QFont Font = QApplication::font();
    const struct
    {
        TAlignment Alignment;
        TVerticalAlignment Vertical;
    } Alignments[] = {{taLeftJustify, taAlignTop}, {taCenter, taAlignTop}, {taRightJustify, taAlignTop}};
    for (const char *Raw : Texts) {
        const QString Text = QString::fromUtf8(Raw);
        if (Text.isEmpty())
            continue;
        for (int Width = 20; Width <= 300; Width += 7) {
            const std::string Name = std::string(Raw) + " at " + std::to_string(Width);
            const QString Lines = WrapTextAtWords(Text, Font, Width);
            for (const auto &A : Alignments) {
                const TRect Box(0, 0, Width, 1000);
                const QImage Wrapped = Render(Width + 40, 1000, Font, [&](TKestPainter &P) {
                    DrawTextInRect(P, Text, Box, A.Alignment, A.Vertical, true);
                });
                const QImage Expected = Render(Width + 40, 1000, Font, [&](TKestPainter &P) {
                    DrawTextInRect(P, Lines, Box, A.Alignment, A.Vertical, false);
                });
                EXPECT_TRUE(Wrapped == Expected) << Name << " alignment " << int(A.Alignment);
                if (!(Wrapped == Expected)) {
                    KEST_SAVE_IMAGE_ON_FAILURE(Wrapped, "text_wrap_painted");
                    KEST_SAVE_IMAGE_ON_FAILURE(Expected, "text_wrap_expected");
                    return;
                }
            }
            // The height measured for the width holds the painted text.
            const int Height = WrappedTextHeight(Text, Width, Font, TTextAlign::Leading, TTextAlign::Leading);
            const QImage Painted = Render(Width + 40, 1000, Font, [&](TKestPainter &P) {
                DrawTextInRect(P, Text, TRect(0, 0, Width, 1000), taLeftJustify, taAlignTop, true);
            });
            EXPECT_LT(InkBottom(Painted), Height) << Name;
            const TKestCanvasInfo Canvas{Font, 1.0f};
            const TSize Laid = LayoutTextRect(&Canvas, TRect(0, 0, Width, 10000), Text, true, &Font);
            EXPECT_LT(InkBottom(Painted), Laid.cy) << Name;
            EXPECT_LE(Laid.cx, Width + 2) << Name; // the measured extent, rounded, plus 1
        }
    }
}

} // namespace
