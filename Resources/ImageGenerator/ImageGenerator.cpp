// Draws the embedded images of the project and writes them as PNG files.
//
//   KestImageGenerator <output folder> <name>...   writes one file per name (no extension)
//   KestImageGenerator --sheet <file> <name>...    writes a contact sheet of the named images
//
// Icons are glyphs in pure black whose edges are antialiased through alpha, so the theme
// manager can recolour them; colour appears only where it carries meaning (a valid check,
// a modified mark, a close button under the mouse).

#include "Painters.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

namespace {

QImage DrawNamed(const TImageRecipe &Recipe)
{
    QImage Image(Recipe.Width, Recipe.Height, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Recipe.Draw(Painter, Recipe.Width, Recipe.Height);
    Painter.end();
    return Image;
}

QImage ContactSheet(const std::vector<std::pair<QString, QImage>> &Images)
{
    const int Cell = 120;
    const int Columns = 6;
    const int Rows = int((Images.size() + Columns - 1) / Columns);
    QImage Sheet(Columns * Cell, Rows * Cell, QImage::Format_ARGB32);
    Sheet.fill(0xFFFFFFFF);
    QPainter Painter(&Sheet);
    QFont Font = Painter.font();
    Font.setPixelSize(9);
    Painter.setFont(Font);
    for (size_t I = 0; I < Images.size(); ++I) {
        const int X = int(I % Columns) * Cell;
        const int Y = int(I / Columns) * Cell;
        const QImage &Image = Images[I].second;
        // Native size at the top left, a 3x magnification (capped) beside it on a checkerboard.
        Painter.fillRect(X + 4, Y + 4, 112, 90, QColor(0xE8E8E8));
        const int Zoom = Image.width() <= 24 && Image.height() <= 24 ? 3 : 1;
        const QRect Big(X + 40, Y + 8, qMin(Image.width() * Zoom, 72), qMin(Image.height() * Zoom, 82));
        Painter.drawImage(QPointF(X + 8, Y + 8), Image);
        Painter.drawImage(Big, Image, QRect(0, 0, Big.width() / Zoom, Big.height() / Zoom));
        Painter.setPen(Qt::black);
        Painter.drawText(QRect(X + 2, Y + 96, Cell - 4, 22), Qt::AlignLeft | Qt::TextWrapAnywhere,
                         Images[I].first);
    }
    return Sheet;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication Application(argc, argv);
    const QStringList Arguments = Application.arguments().mid(1);
    const bool Sheet = !Arguments.isEmpty() && Arguments.first() == QLatin1String("--sheet");
    const QStringList Rest = Sheet ? Arguments.mid(1) : Arguments;
    if (Rest.size() < 2) {
        std::fprintf(stderr, "usage: KestImageGenerator [--sheet] <output> <name>...\n");
        return 2;
    }
    std::vector<std::pair<QString, QImage>> Images;
    for (const QString &Name : Rest.mid(1)) {
        const TImageRecipe *Recipe = FindRecipe(Name);
        if (!Recipe) {
            std::fprintf(stderr, "KestImageGenerator: no drawing for \"%s\"\n", qPrintable(Name));
            return 1;
        }
        Images.emplace_back(Name, DrawNamed(*Recipe));
    }
    if (Sheet)
        return ContactSheet(Images).save(Rest.first(), "PNG") ? 0 : 1;
    QDir().mkpath(Rest.first());
    for (const auto &[Name, Image] : Images)
        if (!Image.save(QDir(Rest.first()).filePath(Name), "PNG")) {
            std::fprintf(stderr, "KestImageGenerator: cannot write \"%s\"\n", qPrintable(Name));
            return 1;
        }
    return 0;
}
