/*
 * Breaks, measures, places and draws text, and draws and stores bitmaps. WrapTextAtWords is the
 * centre of it: LayoutTextRect and WrappedTextHeight first turn a text into lines with it, then
 * let Qt measure those lines with its own wrapping off, so both agree on where a line ends. The
 * canvas functions take device pixels, measure in logical units and scale the result back, while
 * TextWidth, TextSize and WrappedTextHeight stay in logical units throughout. The only state kept
 * between calls is the wrap cache, one for each thread.
 */
#include "KestTextRoutines.h"

#include "KestTextWrap.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <bit>
#include <cmath>
#include <cstring>

#include "KestAssert.h"
#include "KestGeometry.h"

namespace {

// The box unbounded text is measured in, and the probe for one line's height.
constexpr int MeasuringBoxSize = 10000;
const char *const LineHeightProbe = "Ag";

TRect MeasuringBox()
{
    return RectFromBounds(0, 0, MeasuringBoxSize, MeasuringBoxSize);
}

// Both callers here pass False for WordWrap, because their text already carries its line breaks;
// letting Qt wrap it again could break it at other places than WrapTextAtWords did.
int QtTextFlags(TTextAlign Alignment, TTextAlign VerticalAlignment, bool WordWrap)
{
    int Flags = WordWrap ? Qt::TextWordWrap : 0;
    switch (Alignment) {
    case TTextAlign::Leading: Flags |= Qt::AlignLeft; break;
    case TTextAlign::Center: Flags |= Qt::AlignHCenter; break;
    case TTextAlign::Trailing: Flags |= Qt::AlignRight; break;
    }
    switch (VerticalAlignment) {
    case TTextAlign::Leading: Flags |= Qt::AlignTop; break;
    case TTextAlign::Center: Flags |= Qt::AlignVCenter; break;
    case TTextAlign::Trailing: Flags |= Qt::AlignBottom; break;
    }
    return Flags;
}

bool IsLineBreak(QChar C)
{
    return C == u'\n' || C == u'\r' || C == QChar::LineSeparator || C == QChar::ParagraphSeparator;
}

// isSpace is also true for line breaks, which end a paragraph and must not be swallowed as a gap
// between words.
bool IsWordSpace(QChar C)
{
    return C.isSpace() && !IsLineBreak(C);
}

// Where Word (wider than Width) is broken: after its last grapheme that fits, at least
// after its first.
qsizetype WordBreak(const QFontMetricsF &Metrics, QStringView Word, double Width)
{
    // Stepping by grapheme keeps a surrogate pair, or a letter and its combining marks, on one
    // line.
    QTextBoundaryFinder Graphemes(QTextBoundaryFinder::Grapheme, Word.data(), int(Word.size()));
    qsizetype Fits = Graphemes.toNextBoundary();
    // With characters 10 wide and a Width of 25, "abcd" gives 1, then 2 (20 fits), and stops at 3
    // (30 does not), so the answer is 2. The full length is not tried, since the caller has
    // already found that the whole word does not fit.
    for (qsizetype Next = Graphemes.toNextBoundary(); Next > 0 && Next < Word.size();
         Next = Graphemes.toNextBoundary()) {
        if (Metrics.horizontalAdvance(Word.left(Next).toString()) > Width)
            break;
        Fits = Next;
    }
    // At least 1, so that the caller's loop always moves on, even when the finder answers -1 for
    // no boundary.
    return std::max<qsizetype>(1, Fits);
}

// One paragraph (no line break in it) wrapped into Lines.
void WrapParagraph(const QFontMetricsF &Metrics, QStringView Paragraph, double Width, QStringList &Lines,
                   bool &WordTooWide)
{
    // Each candidate line is measured as a whole, not as a sum of word widths, so kerning and
    // shaping across the joins count.
    const auto Fits = [&](const QString &Text) { return Metrics.horizontalAdvance(Text) <= Width; };
    QString Line;
    bool First = true;
    qsizetype Index = 0;
    // Each pass takes one gap and the word after it, and Line holds the line still open. With
    // characters 10 wide and a Width of 50, "ab cd efg" grows to "ab cd" (50, fits); adding " efg"
    // would make 90, so "ab cd" is put out and "efg" opens the next line.
    while (Index < Paragraph.size()) {
        qsizetype End = Index;
        while (End < Paragraph.size() && IsWordSpace(Paragraph[End]))
            ++End;
        const QStringView Space = Paragraph.mid(Index, End - Index);
        if (End == Paragraph.size())
            break; // trailing white space shows nothing
        Index = End;
        while (End < Paragraph.size() && !IsWordSpace(Paragraph[End]))
            ++End;
        QStringView Word = Paragraph.mid(Index, End - Index);
        Index = End;
        QString Joined = Line;
        Joined.append(Space).append(Word);
        if (Fits(Joined)) {
            Line = Joined; // the paragraph's indent included
            First = false;
            continue;
        }
        // The word starts a line; the white space before it goes (an indent too).
        if (!First)
            Lines << Line;
        // Cleared also when the first word did not fit: nothing was put out before it, so an
        // indent in front of a wide word leaves no blank line.
        First = false;
        // Cuts full lines off a word that is too wide. At a Width of 30 with characters 10 wide,
        // "abcdefgh" puts out "abc" and "def" and leaves "gh".
        while (!Word.isEmpty() && !Fits(Word.toString())) {
            WordTooWide = true;
            const qsizetype Break = WordBreak(Metrics, Word, Width);
            if (Break >= Word.size())
                break; // one character wider than the line: it has the line to itself
            Lines << Word.left(Break).toString();
            Word = Word.mid(Break);
        }
        // What is left of the word stays open, so that the next word can still join it on the same
        // line.
        Line = Word.toString();
    }
    // Runs for an empty or all-blank paragraph too and adds an empty line, which is how blank
    // lines in the text survive.
    Lines << Line;
}

// The last wraps made, since a repaint wraps the same cell texts again (every shown
// memo cell on each paint). Long texts are not kept, so that the cache never holds on
// to a large text its cell has let go.
class TWrapCache
{
public:
    static constexpr qsizetype LongestText = 4096;

    // The pointer leads into the hash and holds only until the next Add, which may clear or rehash
    // it; copy the result out before then.
    const std::pair<QString, bool> *Find(const QString &Text, const QString &FontKey, double Width) const
    {
        const auto Found = FEntries.constFind(TKey{Text, FontKey, Width});
        return Found == FEntries.cend() ? nullptr : &*Found;
    }
    void Add(const QString &Text, const QString &FontKey, double Width, QString Wrapped, bool WordTooWide)
    {
        // A full cache is emptied as a whole. No order of use is kept, and the texts still shown
        // come back with the next paint.
        if (FEntries.size() >= Capacity)
            FEntries.clear();
        FEntries.insert(TKey{Text, FontKey, Width}, {std::move(Wrapped), WordTooWide});
    }

private:
    static constexpr qsizetype Capacity = 1024;
    struct TKey
    {
        QString Text;
        QString FontKey;
        double Width;
        // Equality and qHash must cover the same three fields. Width is compared exactly, so 100.0
        // and 100.5 are separate entries.
        bool operator==(const TKey &) const = default;
    };
    friend size_t qHash(const TKey &Key, size_t Seed) { return qHashMulti(Seed, Key.Text, Key.FontKey, Key.Width); }
    QHash<TKey, std::pair<QString, bool>> FEntries;
};

QString WrapTextUncached(const QString &Text, const QFont &Font, double Width, bool *WordTooWide)
{
    const QFontMetricsF Metrics(Font);
    QStringList Lines;
    bool TooWide = false;
    qsizetype Start = 0;
    // Runs one step past the last character, so the end of the text closes the last paragraph
    // through the same code as a line break. An empty text thus gives one empty line, and a text
    // ending in a break keeps an empty last line.
    for (qsizetype Index = 0; Index <= Text.size(); ++Index) {
        if (Index < Text.size() && !IsLineBreak(Text[Index]))
            continue;
        QStringList Paragraph;
        WrapParagraph(Metrics, QStringView(Text).mid(Start, Index - Start), Width, Paragraph, TooWide);
        Lines += Paragraph;
        // A CR LF pair is one break. In "a\r\nb" the break is met at index 1, Index moves to 2 and
        // Start to 3, giving "a" and "b" with no blank line between them.
        if (Index + 1 < Text.size() && Text[Index] == u'\r' && Text[Index + 1] == u'\n')
            ++Index;
        Start = Index + 1;
    }
    if (WordTooWide)
        *WordTooWide = TooWide;
    return Lines.join(u'\n');
}

} // namespace

QString WrapTextAtWords(const QString &Text, const QFont &Font, double Width, bool *WordTooWide)
{
    if (Text.size() > TWrapCache::LongestText)
        return WrapTextUncached(Text, Font, Width, WordTooWide);
    // One cache for each thread, so no lock is needed.
    thread_local TWrapCache Cache;
    const QString FontKey = Font.key();
    if (const auto *Found = Cache.Find(Text, FontKey, Width)) {
        if (WordTooWide)
            *WordTooWide = Found->second;
        return Found->first;
    }
    // The flag is worked out even when this caller does not ask for it, because it is cached with
    // the text and a later caller may want it.
    bool TooWide = false;
    QString Wrapped = WrapTextUncached(Text, Font, Width, &TooWide);
    Cache.Add(Text, FontKey, Width, Wrapped, TooWide);
    if (WordTooWide)
        *WordTooWide = TooWide;
    return Wrapped;
}

// ---------------------------------------------------------------------------------
// Alignment and placement

TTextAlign AlignmentToTextAlign(TAlignment Alignment)
{
    switch (Alignment) {
    case taCenter: return TTextAlign::Center;
    case taRightJustify: return TTextAlign::Trailing;
    case taLeftJustify: break;
    }
    return TTextAlign::Leading;
}

TTextAlign VertAlignmentToTextAlign(TVerticalAlignment Alignment)
{
    switch (Alignment) {
    case taVerticalCenter: return TTextAlign::Center;
    case taAlignBottom: return TTextAlign::Trailing;
    case taAlignTop: break;
    }
    return TTextAlign::Leading;
}

// Centring a height of 5 in 10 gives an offset of 2 (2.5 cut), so the spare pixel lies below. A
// height of 15 in 10 gives -2 (-2.5 cut), so the box starts above R.
TRect AlignSizeInRect(TAlignment Alignment, TVerticalAlignment VerticalAlignment, TSize Size, const TRect &R)
{
    int X = R.Left, Y = R.Top;
    if (VerticalAlignment == taVerticalCenter)
        Y = R.Top + Trunc(R.Height() / 2.0 - Size.cy / 2.0);
    else if (VerticalAlignment == taAlignBottom)
        Y = R.Top + R.Height() - Size.cy;
    if (Alignment == taRightJustify)
        X = R.Left + R.Width() - Size.cx;
    else if (Alignment == taCenter)
        X = R.Left + Trunc(R.Width() / 2.0 - Size.cx / 2.0);
    return RectFromBounds(X, Y, Size.cx, Size.cy);
}

// ---------------------------------------------------------------------------------
// Measuring on a canvas (device pixels)

TSize LayoutTextRect(const TKestCanvasInfo *Canvas, const TRect &R, const QString &Text, bool WordWrap,
                     const QFont *Font)
{
    if (!Canvas)
        return {};
    const QFontMetricsF Metrics(Font ? *Font : Canvas->Font);
    // Font metrics work in logical units, so the device rectangle is unscaled before measuring and
    // the extent is scaled back after it.
    const QRectF Box = UnscaleRect(R, Canvas->Scale).ToQRectF();
    // Wrapped as painting wraps it; Qt then breaks at the line breaks only.
    const QString Shown = WordWrap ? WrapTextAtWords(Text, Font ? *Font : Canvas->Font, Box.width()) : Text;
    const int Flags = QtTextFlags(TTextAlign::Leading, TTextAlign::Leading, false);
    const TRectF Extent = TRectF::FromQRectF(Metrics.boundingRect(Box, Flags, Shown));
    const TRect Scaled = ScaleRect(Extent, Canvas->Scale);
    return {Scaled.Width() + 1, Scaled.Height() + 1};
}

// Takes the text as a strip cx long and cy high, to be cut into n lines of width n x cy. For 300 x
// 20, Sqrt(300 / 20 + 1) is 4 and the width 80: about four lines of 80, which are 80 high
// together. The height is taken as at least 1 to avoid dividing by zero.
int BoundedWrapWidth(TSize Measured)
{
    const double CX = Measured.cx, CY = std::max(Measured.cy, 1);
    return RoundHalfEven(std::sqrt(CX / CY + 1) * CY);
}

// Without a canvas a wrapped text has no size to derive the wrap width from: (0, 0).
TSize MeasureBoundedText(const TKestCanvasInfo *Canvas, const QString &Text, bool WordWrap, const QFont *Font)
{
    if (!Canvas)
        return {};
    TRect R = MeasuringBox();
    // Only the width is narrowed; the box keeps its height of 10000 for the lines that the second
    // measuring adds.
    if (WordWrap)
        R.SetWidth(BoundedWrapWidth(LayoutTextRect(Canvas, R, Text, true, Font)));
    return LayoutTextRect(Canvas, R, Text, WordWrap, Font);
}

int FontLineHeight(const TKestCanvasInfo *Canvas, const QFont *Font)
{
    return LayoutTextRect(Canvas, MeasuringBox(), QString::fromLatin1(LineHeightProbe), false, Font).cy;
}

// ---------------------------------------------------------------------------------
// Measuring in logical units

int TextWidth(const QString &Text, const QFont &Font)
{
    // The fraction is cut, not rounded up: an advance of 41.8 answers 41.
    return Text.isEmpty() ? 0 : Trunc(QFontMetricsF(Font).horizontalAdvance(Text));
}

TRect TextSize(const QString &Text, const QFont &Font)
{
    if (Text.isEmpty())
        return {};
    const QFontMetricsF Metrics(Font);
    // The height is the font's line height, whatever letters the text has, so texts in one font
    // get equal heights.
    return RectFromBounds(0, 0, Trunc(Metrics.horizontalAdvance(Text)), Trunc(Metrics.height()));
}

// Rounded up: a box of that height holds every line (QPainter drops a wrapped line that
// does not fit whole).
int WrappedTextHeight(const QString &Text, int Width, const QFont &Font, TTextAlign Alignment,
                      TTextAlign VerticalAlignment, bool WordWrap)
{
    // -1 lets the caller tell an empty text from a measured height.
    if (Text.isEmpty())
        return -1;
    const QRectF Box(0, 0, Width, MeasuringBoxSize);
    bool WordTooWide = false;
    const QString Shown = WordWrap ? WrapTextAtWords(Text, Font, Width, &WordTooWide) : Text;
    const QRectF Extent = QFontMetricsF(Font).boundingRect(Box, QtTextFlags(Alignment, VerticalAlignment, false), Shown);
    // An extent 31.2 high answers 32, or 42 when something is too wide. Without WordWrap the flag
    // stays False, and the extent's width alone decides.
    return int(std::ceil(Extent.height())) + (WordTooWide || Extent.width() > Width ? 10 : 0);
}

// ---------------------------------------------------------------------------------
// Drawing on a painter

void DrawTextInRect(TKestPainter &Painter, const QString &Text, const TRect &R, TAlignment Alignment,
                    TVerticalAlignment VerticalAlignment, bool WordWrap)
{
    Painter.DrawText(R, Text, WordWrap, {}, Alignment, VerticalAlignment, TTextTrimming::None);
}

void DrawFocusRect(TKestPainter &Painter, TAlphaColor Color, const TRect &R)
{
    // The dash and the thickness are settings of the painter, so they come before DrawRect and
    // stay in force after it.
    Painter.SetPenDash(TStrokeDash::Dot);
    Painter.SetPenThickness(1);
    Painter.DrawRect(R, Color);
}

// Corners keep the source's size; the order of the nine parts is fixed.
void DrawBitmapNineGrid(TKestPainter &Painter, const TRect &R, const QImage &Bitmap, int Left, int Top, int Right,
                        int Bottom)
{
    // With margins of 10, a 30 x 30 bitmap and an R of 100 x 50, the top edge stretches from 10 x
    // 10 to 80 x 10 and the centre from 10 x 10 to 80 x 30. Opposite margins must fit together in
    // both R and the bitmap, since the sizes of the middle parts are differences that would
    // otherwise turn negative.
    const int W = R.Width(), H = R.Height(), BW = Bitmap.width(), BH = Bitmap.height();
    const int X = R.Left, Y = R.Top;
    Painter.DrawBitmap(TPoint(X, Y), Bitmap, RectFromBounds(0, 0, Left, Top), false);
    Painter.DrawBitmap(RectFromBounds(X + Left, Y, W - Left - Right, Top), Bitmap,
                       RectFromBounds(Left, 0, BW - Left - Right, Top), false);
    Painter.DrawBitmap(TPoint(X, Y + H - Bottom), Bitmap, RectFromBounds(0, BH - Bottom, Left, Bottom), false);
    Painter.DrawBitmap(TPoint(X + W - Right, Y), Bitmap, RectFromBounds(BW - Right, 0, Right, Top), false);
    Painter.DrawBitmap(TPoint(X + W - Right, Y + H - Bottom), Bitmap,
                       RectFromBounds(BW - Right, BH - Bottom, Right, Bottom), false);
    Painter.DrawBitmap(RectFromBounds(X, Y + Top, Left, H - Top - Bottom), Bitmap,
                       RectFromBounds(0, Top, Left, BH - Top - Bottom), false);
    Painter.DrawBitmap(RectFromBounds(X + W - Right, Y + Top, Right, H - Top - Bottom), Bitmap,
                       RectFromBounds(BW - Right, Top, Right, BH - Top - Bottom), false);
    Painter.DrawBitmap(RectFromBounds(X + Left, Y + H - Bottom, W - Left - Right, Bottom), Bitmap,
                       RectFromBounds(Left, BH - Bottom, BW - Left - Right, Bottom), false);
    Painter.DrawBitmap(RectFromBounds(X + Left, Y + Top, W - Left - Right, H - Top - Bottom), Bitmap,
                       RectFromBounds(Left, Top, BW - Left - Right, BH - Top - Bottom), false);
}

// The text is elided at the end the mode names (none for ElideNone).
TRect DrawIconAndText(TKestPainter &Painter, const TRect &R, const QImage *Icon, const QString &Text,
                      TAlignment Alignment, TVerticalAlignment VerticalAlignment, TKestTextElideMode ElideMode,
                      TKestIconApperance IconApperance, TOrientation Orientation, int Spacing, bool *Fits)
{
    // Set first, so the answer is False when no room is left for text and nothing gets measured.
    if (Fits)
        *Fits = false;
    TRect IconRect = R, TextRect = R;
    KEST_ASSERT(Orientation == TOrientation::Horizontal);
    if (Text.isEmpty())
        IconApperance = TKestIconApperance::IconOnly;

    if (Icon && !Icon->isNull() && IconApperance != TKestIconApperance::IconInvisible) {
        const int W = Icon->width(), H = Icon->height();
        // In an R 100 wide, with an icon 16 wide and a Spacing of 4, a left icon takes 0 to 16 and
        // the text 20 to 100; a right icon takes 84 to 100 and the text 0 to 80.
        if (IconApperance == TKestIconApperance::IconAlignLeft) {
            IconRect.SetWidth(W);
            TextRect.Left += W + Spacing;
        } else if (IconApperance == TKestIconApperance::IconAlignRight) {
            IconRect.Left += IconRect.Width() - W;
            TextRect.SetWidth(TextRect.Width() - (W + Spacing));
        }
        // The icon is drawn at its own size, centred in its strip; one higher than R overhangs it
        // at the top and bottom.
        Painter.DrawBitmap(AlignSizeInRect(taCenter, taVerticalCenter, TSize(W, H), IconRect).TopLeft(), *Icon,
                           true);
        if (IconApperance == TKestIconApperance::IconOnly)
            TextRect = TRect();
    }

    if (!TextRect.IsEmpty()) {
        // Measuring lays the text out once more: only when the caller asks.
        if (Fits)
            *Fits = Painter.BoundedText(Text, false, nullptr).cx + 1 <= TextRect.Width();
        if (!Text.isEmpty())
            Painter.DrawElidedText(TextRect, Text, Alignment, VerticalAlignment, ElideMode);
    }
    return TextRect;
}

// ---------------------------------------------------------------------------------
// Bitmaps in variants

bool BitmapToVariant(const QImage &Bitmap, QVariant &Data)
{
    // A null bitmap writes no bytes, so Data holds an empty array, which VariantToBitmap turns
    // back into an empty bitmap.
    Data.clear();
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Bitmap.save(&Buffer, "PNG");
    Data = QVariant(Bytes);
    return true;
}

bool VariantToBitmap(const QVariant &Data, QImage &Bitmap)
{
    // Emptied before the type check, so a refused variant leaves no earlier picture behind.
    Bitmap = QImage();
    if (Data.typeId() != QMetaType::QByteArray)
        return false;
    QImage Decoded;
    if (Decoded.loadFromData(Data.toByteArray()))
        Bitmap = Decoded;
    return true;
}

// ---------------------------------------------------------------------------------

// All eleven exponent bits set means NaN or an infinity.
bool IsFiniteFloat(double Value)
{
    // The sign and the fraction bits play no part: 1.0 has the exponent bits 0x3FF and passes,
    // while both infinities and every NaN have 0x7FF.
    constexpr uint64_t ExponentMask = 0x7FF0000000000000ULL;
    return (std::bit_cast<uint64_t>(Value) & ExponentMask) != ExponentMask;
}
