/*
 * Connects the generator with the drawing code through plain function pointers. The generator's
 * main asks FindRecipe for a name, creates a transparent image of the recipe's size and calls Draw
 * with an antialiased painter and that same size. The painter arrives unscaled, so a drawing sets
 * up its own grid. It may leave pen, brush, transform and hints changed, because the painter is
 * used for one image only.
 */
#pragma once

// The drawings of the embedded images, one function per image, and the table that
// names them with their pixel sizes.

#include <QPainter>
#include <QString>

using TDrawImage = void (*)(QPainter &Painter, int Width, int Height);

// A plain aggregate, so that the table can list its rows in braces; the order of the fields is
// therefore part of the table's format.
struct TImageRecipe
{
    // Not owned; the table points it at string literals. It serves as the lookup key and,
    // unchanged, as the name of the written file.
    const char *Name;
    // Width and height in pixels, used for the image and passed on to Draw.
    int Width;
    int Height;
    TDrawImage Draw;
};

// nullptr for a name without a drawing.
const TImageRecipe *FindRecipe(const QString &Name);

// Glyphs: drawn in a 16 x 16 design grid scaled to the image size, pure black.
namespace Glyphs {
void QuickButton(QPainter &P, int W, int H);
void FocusRowSelect(QPainter &P, int W, int H);
void Filter(QPainter &P, int W, int H);
void FilterBold(QPainter &P, int W, int H);
void ColumnMenu(QPainter &P, int W, int H);
void SortAsc(QPainter &P, int W, int H);
void SortDesc(QPainter &P, int W, int H);
void SortMenuAsc(QPainter &P, int W, int H);
void SortMenuDesc(QPainter &P, int W, int H);
void PinOn(QPainter &P, int W, int H);
void PinOff(QPainter &P, int W, int H);
void PlaceTop(QPainter &P, int W, int H);
void PlaceBottom(QPainter &P, int W, int H);
void DragDrop(QPainter &P, int W, int H);
void RowEdit(QPainter &P, int W, int H);
void RowEditModify(QPainter &P, int W, int H);
void RowEditValid(QPainter &P, int W, int H);
void ZoomIn(QPainter &P, int W, int H);
void ZoomOut(QPainter &P, int W, int H);
void NewRow(QPainter &P, int W, int H);
void TextButton(QPainter &P, int W, int H);
void Cross(QPainter &P, int W, int H);
void Choice(QPainter &P, int W, int H);
void Settings(QPainter &P, int W, int H);
void Select(QPainter &P, int W, int H);
void FieldChooser(QPainter &P, int W, int H);
void FieldChooserButton(QPainter &P, int W, int H);
void GroupByBox(QPainter &P, int W, int H);
void GroupByField(QPainter &P, int W, int H);
void AlignLeft(QPainter &P, int W, int H);
void AlignCenter(QPainter &P, int W, int H);
void AlignRight(QPainter &P, int W, int H);
void FixedLeft(QPainter &P, int W, int H);
void FixedRight(QPainter &P, int W, int H);
void ImageItem(QPainter &P, int W, int H);
void TextItem(QPainter &P, int W, int H);
void ArrowDown(QPainter &P, int W, int H);
// Builds on Minus, so a change to the box there shows in both images.
void Plus(QPainter &P, int W, int H);
void Minus(QPainter &P, int W, int H);
void TabClose(QPainter &P, int W, int H);
void TabCloseOver(QPainter &P, int W, int H);
void TabClosePress(QPainter &P, int W, int H);
void TitleClose(QPainter &P, int W, int H);
void TitlePin(QPainter &P, int W, int H);
void TitlePinned(QPainter &P, int W, int H);
void TitleMenu(QPainter &P, int W, int H);
void SummarySum(QPainter &P, int W, int H);
void SummaryAvg(QPainter &P, int W, int H);
void SummaryCount(QPainter &P, int W, int H);
void SummaryMax(QPainter &P, int W, int H);
void SummaryMin(QPainter &P, int W, int H);
} // namespace Glyphs

// Textures, button faces, the header band and the logos.
namespace Decorations {
void AcrylicNoise(QPainter &P, int W, int H);
void GlassRounded(QPainter &P, int W, int H);
void Glass(QPainter &P, int W, int H);
void Selected(QPainter &P, int W, int H);
void SelectedOver(QPainter &P, int W, int H);
void TopHeader(QPainter &P, int W, int H);
// Serves two recipes, 32 x 32 and 64 x 64, told apart by W and H.
void Logo(QPainter &P, int W, int H);
} // namespace Decorations
