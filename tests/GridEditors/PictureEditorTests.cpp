/*
 * Tests the grid's picture editor, the picture rectangle calculation and the two combo editors
 * that open a memo or a picture in a popup. Each fixture binds one repository to column 0 of a
 * test grid and installs a scripted dialog service, so file dialogs and the clipboard are answered
 * from the test. Display tests pass a value to UpdateContext and paint the cell into an image.
 * Editing tests store a value in the model, open the editor, drive the hosted control, leave
 * through CloseEditor or HideEditor, and then compare what the model holds.
 */
#include "EditorTestSupport.h"
#include "PictureTestSupport.h"

#include "KestComboEdit.h"
#include "KestDeleteManager.h"
#include "KestGridComboEditors.h"
#include "KestGridEventArgs.h"
#include "KestGridPictureEditor.h"
#include "KestPictureData.h"
#include "KestPictureEdit.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One solid colour fills the whole picture, so the painted area in a cell shows exactly where the
// picture was placed.
QByteArray RedPicture(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(Qt::red);
    return EncodePicture(Image);
}

class PictureEditorTest : public ::testing::Test
{
protected:
    TKestGridPictureEditorRepository &Settings()
    {
        // The cast is unchecked: it relies on the Cell initializer below having bound this
        // repository type to column 0.
        return static_cast<TKestGridPictureEditorRepository &>(Grid.Repository(0));
    }
    TKestGridPictureEditor &Editor() { return *static_cast<TKestGridPictureEditor *>(Cell.GetEditor()); }
    // Reads Cell.Hosted on each call, so the tests call it after Grid.Open(). A hosted control of
    // another class gives null.
    TKestPictureEdit *Edit() const { return qobject_cast<TKestPictureEdit *>(Cell.Hosted); }

    // Declared before Grid, so the scripted service is in place before the grid is built and is
    // removed only after the grid is gone.
    TScriptedDialogsInstall Install;
    TEditorGrid Grid;
    // Bind needs a constructed Grid, so this reference has to stay below it.
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridPictureEditorRepository>());
};

TEST_F(PictureEditorTest, TextAndHeightHintComeFromThePicturesSize)
{
    struct Case
    {
        Variant Value;
        const char *Text;
        int Width, Hint;
    };
    // The hint is the width times the picture's height over its width: 20x30 at 40 gives 40 * 30 /
    // 20 = 60. Values that hold no readable picture, including null, text and numbers, give a size
    // of 0x0 and the hint -1 instead of a division by zero.
    const Case Cases[] = {
        {Variant(EncodedPicture(16, 8)), "[Picture 16x8]", 30, 15},
        {Variant(EncodedPicture(100, 50)), "[Picture 100x50]", 30, 15},
        {Variant(EncodedPicture(100, 50)), "[Picture 100x50]", 31, 16},  // 15.5: halves to even
        {Variant(EncodedPicture(100, 50)), "[Picture 100x50]", 33, 16},  // 16.5
        {Variant(EncodedPicture(20, 30, "JPEG")), "[Picture 20x30]", 40, 60},
        {Variant(AnimatedGif()), "[Picture 4x2]", 40, 20},
        {Variant(QByteArray()), "[Picture 0x0]", 30, -1},
        {Variant(QByteArray("no picture here")), "[Picture 0x0]", 30, -1},
        {Variant::Null(), "[Picture 0x0]", 30, -1},
        {Variant("a text"), "[Picture 0x0]", 30, -1},
        {Variant(7), "[Picture 0x0]", 30, -1},
    };
    for (const Case &C : Cases) {
        EXPECT_EQ(Settings().ValueToText(C.Value), QString::fromUtf8(C.Text));
        EXPECT_EQ(Settings().HeightHint(C.Width, C.Value), C.Hint) << C.Text << " at " << C.Width;
    }
    EXPECT_EQ(Settings().GetAlignment(), taCenter);
    // The default is an empty byte array, which is not the same variant as null.
    EXPECT_EQ(Settings().GetDefaultValue(EditRole), Variant(QByteArray()));
}

TEST(PictureRect, FitsKeepingProportionsOrKeepsTheSize)
{
    struct Case
    {
        QSize Picture;
        TRect Cell;
        bool Scaled;
        TRect Drawn;
    };
    // Scaling uses the smaller of the two ratios, and the rest is split evenly. For 3x7 in a 21x21
    // cell the ratio is min(7, 3) = 3, so the picture is 9x21 and starts at 10 + (21 - 9) / 2 =
    // 16. Unscaled, 100x50 in a 40x40 cell starts at (40 - 100) / 2 = -30 and sticks out on all
    // sides.
    const Case Cases[] = {
        {{100, 50}, TRect(0, 0, 40, 40), true, TRect(0, 10, 40, 30)},
        {{100, 50}, TRect(0, 0, 200, 20), true, TRect(80, 0, 120, 20)},
        {{100, 50}, TRect(0, 0, 40, 40), false, TRect(-30, -5, 70, 45)},
        {{10, 5}, TRect(0, 0, 40, 40), true, TRect(0, 10, 40, 30)}, // enlarged
        {{3, 7}, TRect(10, 10, 31, 31), true, TRect(16, 10, 25, 31)},
    };
    for (const Case &C : Cases) {
        const TRect R = PictureRect(C.Picture, C.Cell, C.Scaled, taCenter, taVerticalCenter);
        EXPECT_EQ(R, C.Drawn) << C.Picture.width() << "x" << C.Picture.height();
    }
}

TEST_F(PictureEditorTest, TheCellPaintsThePictureOrTheEmptyText)
{
    Editor().UpdateContext(Variant(RedPicture(100, 50)));
    TKestGridEditorStyleOption Option = CellOption(TRect(0, 0, 40, 40));
    const QImage Painted = PaintCell(Editor(), Option, 40, 40);
    // QRect takes a width and a height where TRect takes the right and bottom edges, so this is
    // the area TRect(0, 10, 40, 30) from the table above.
    EXPECT_EQ(InkBounds(Painted), QRect(0, 10, 40, 20));
    EXPECT_TRUE(HasColour(Painted, 0xFF0000));

    Editor().UpdateContext(Variant(QByteArray("corrupt")));
    EXPECT_TRUE(InkBounds(PaintCell(Editor(), Option, 40, 40)).isEmpty()); // no empty text set
    Settings().SetEmptyText(QStringLiteral("none"));
    // The text gets a colour that the red picture lacks, so finding blue proves that the empty
    // text was drawn in the palette's text colour.
    Option.Palette.SetColor(TKestPalette::Text, 0xFF0000FF);
    const QImage Empty = PaintCell(Editor(), Option, 40, 40);
    EXPECT_FALSE(InkBounds(Empty).isEmpty());
    EXPECT_TRUE(HasColour(Empty, 0x0000FF));
    KEST_SAVE_IMAGE_ON_FAILURE(Painted, "picture-cell");
}

// Bytes in, the same bytes out: a value that is not edited is never encoded again.
TEST_F(PictureEditorTest, APictureThatIsNotEditedKeepsItsBytes)
{
    // The bytes that are no picture must survive too: opening and closing the editor on them must
    // not replace them with an empty value.
    const QByteArray Cases[] = {EncodedPicture(9, 4), EncodedPicture(9, 4, "JPEG"), AnimatedGif(),
                                QByteArray("corrupt, not a picture")};
    for (const QByteArray &Bytes : Cases) {
        Grid.Model().SetCell(0, 0, Variant(Bytes));
        ASSERT_NE(Grid.Open(), nullptr);
        ASSERT_NE(Edit(), nullptr);
        EXPECT_EQ(Edit()->GetData(), Bytes);
        Edit()->ZoomInEvent(); // looking is no edit
        EXPECT_FALSE(Cell.Editor()->IsContextModified());
        EXPECT_TRUE(Grid.View().CloseEditor());
        // Comparing bytes instead of pixels catches a re-encoding that would look the same, which
        // for a JPEG would also lose quality.
        EXPECT_EQ(Grid.ModelValue(0, 0).ToBytes(), Bytes);
    }
}

TEST_F(PictureEditorTest, ALoadedOrPastedPictureIsPostedAndTheDisplayKeepsTheOldOneMeanwhile)
{
    // The two pictures differ in size and format, so the display size tells which one the cell
    // shows, and the final comparison fails if the JPEG was converted on its way to the model.
    const QByteArray Old = RedPicture(20, 10), Loaded = EncodedPicture(6, 6, "JPEG");
    Grid.Model().SetCell(0, 0, Variant(Old));
    Editor().UpdateContext(Variant(Old));
    ASSERT_NE(Grid.Open(), nullptr);
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("new.jpg"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Loaded);
    // Closing flushes the bytes to disk before LoadEvent reads the file by its path.
    File.close();
    // Without a scripted answer the dialog returns an empty name, which stands for a cancelled
    // dialog.
    Install.Dialogs()->OpenAnswers = {Path};
    Edit()->LoadEvent();
    EXPECT_TRUE(Cell.Editor()->IsContextModified());
    // The editor's display still has the size of the old 20x10 picture, because the 6x6 one is so
    // far only in the control.
    EXPECT_EQ(Editor().GetDisplaySize(), QSize(20, 10));
    EXPECT_TRUE(Grid.View().CloseEditor());
    EXPECT_EQ(Grid.ModelValue(0, 0).ToBytes(), Loaded);

    // A clipboard of text pastes nothing and posts nothing.
    ASSERT_NE(Grid.Open(), nullptr);
    Install.Dialogs()->Clipboard = std::make_unique<QMimeData>();
    Install.Dialogs()->Clipboard->setText(QStringLiteral("text"));
    Edit()->PasteEvent();
    EXPECT_FALSE(Cell.Editor()->IsContextModified());
    EXPECT_TRUE(Grid.View().CloseEditor());
    EXPECT_EQ(Grid.ModelValue(0, 0).ToBytes(), Loaded);
}

// --- combo kinds -----------------------------------------------------------------------

template <class TRepository>
class ComboEditorFixture : public ::testing::Test
{
protected:
    // Counts each modification the view reports. The members are initialized before this body
    // runs, so Grid already exists and the handler can refer to Modifies.
    ComboEditorFixture()
    {
        Grid.View().OnEditorModify = [this](TKestGridViewBase *, TKestGridEditorAbstract *) { ++Modifies; };
    }
    TRepository &Settings() { return static_cast<TRepository &>(Grid.Repository(0)); }

    TScriptedDialogsInstall Install;
    TEditorGrid Grid;
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TRepository>());
    int Modifies = 0;
};

using MemoComboEditorTest = ComboEditorFixture<TKestGridComboBoxMemoEditorRepository>;
using PictureComboEditorTest = ComboEditorFixture<TKestGridPictureComboBoxEditorRepository>;

TEST_F(MemoComboEditorTest, TheCellShowsOnlyItsIconWhateverTheValue)
{
    for (const Variant &Value : {Variant("a long text that is not shown"), Variant(), Variant(QString())}) {
        Cell.GetEditor()->UpdateContext(Value);
        const QImage Image = PaintCell(*Cell.GetEditor(), CellOption(TRect(0, 0, 100, 20)), 100, 20);
        const QImage &Icon = Settings().GetIcon();
        ASSERT_FALSE(Icon.isNull());
        const QRect Ink = InkBounds(Image);
        // The icon belongs in the centre of the 100x20 cell. The ink only has to lie inside that
        // rectangle, since transparent margins in the icon leave no ink.
        EXPECT_TRUE(QRect((100 - Icon.width()) / 2, (20 - Icon.height()) / 2, Icon.width(), Icon.height()).contains(Ink));
        EXPECT_FALSE(Ink.isEmpty());
    }
    EXPECT_EQ(Settings().GetAlignment(), taCenter);
    // The hint follows the memo's text and not the icon, so it must equal that of a plain memo
    // repository at the same width.
    EXPECT_EQ(Settings().HeightHint(206, Variant(QStringLiteral("some words"))),
              TKestGridMemoEditorRepository().HeightHint(206, Variant(QStringLiteral("some words"))));
}

// On a dark style the icon is drawn in the cell's text colour, as the text would be.
TEST_F(MemoComboEditorTest, TheIconTakesTheCellsTextColour)
{
    TKestGridEditorStyleOption Option = CellOption(TRect(0, 0, 100, 20));
    EXPECT_TRUE(HasColour(PaintCell(*Cell.GetEditor(), Option, 100, 20), qRgb(0, 0, 0)));
    Option.Palette.SetColor(TKestPalette::Text, 0xFFFF0000);
    // Both text colours are set, so the result does not depend on which of them the painter picks
    // for the cell's state.
    Option.Palette.SetColor(TKestPalette::HighlightedText, 0xFFFF0000);
    const QImage Red = PaintCell(*Cell.GetEditor(), Option, 100, 20);
    EXPECT_TRUE(HasColour(Red, qRgb(255, 0, 0)));
    // No black may remain, which rules out an icon that is drawn in its own colour with the red
    // added.
    EXPECT_FALSE(HasColour(Red, qRgb(0, 0, 0)));
}

TEST_F(MemoComboEditorTest, OkPostsOnceCancelNothingEvenWhenTheEditorIsTornDown)
{
    struct Case
    {
        const char *Name;
        bool Confirm;
        bool ImmediatePost;
        bool TearDownOpen; // the view leaves edit mode with the popup still open
    };
    // Confirming reports a modification, and immediate post decides whether that also reaches the
    // model at once. Of these cases only "Ok, immediate post" ends with "after" in the model.
    const Case Cases[] = {
        {"Ok", true, false, false},
        {"Ok, immediate post", true, true, false},
        {"Cancel", false, false, false},
        {"Cancel, immediate post", false, true, false},
        {"left open", true, false, true},
    };
    for (const Case &C : Cases) {
        // An earlier case may have posted "after", so the cell and the counter are reset for each
        // case.
        Grid.Model().SetCell(0, 0, Variant("before"));
        Settings().SetImmediatePost(C.ImmediatePost);
        Modifies = 0;
        ASSERT_NE(Grid.Open(), nullptr) << C.Name;
        auto *Combo = qobject_cast<TKestMemoComboEdit *>(Cell.Hosted);
        ASSERT_NE(Combo, nullptr) << C.Name;
        // Becomes null when the control is deleted, which lets the end of the loop check when that
        // happens without touching freed memory.
        QPointer<TKestMemoComboEdit> Alive(Combo);
        EXPECT_TRUE(Combo->IsOkButtonVisible() && Combo->IsCancelButtonVisible()) << C.Name;
        EXPECT_FALSE(Combo->IsCrossButtonVisible()) << C.Name;
        EXPECT_EQ(Combo->GetText(), QStringLiteral("before")) << C.Name;
        Combo->DropDown();
        Combo->GetMemo()->selectAll();
        QTest::keyClicks(Combo->GetMemo(), QStringLiteral("after"));
        EXPECT_EQ(Modifies, 0) << C.Name; // nothing reaches the editor before the popup closes
        // Taken just before the popup closes, so that only repaints caused by the closing are
        // counted.
        const int Updates = Cell.Site().Updates;
        if (C.TearDownOpen) {
            // Takes the control away while the popup is open. The typed text must be dropped,
            // although this case has Confirm set.
            Grid.View().HideEditor();
        } else {
            if (C.Confirm)
                Combo->GetPopup()->OkClick();
            else
                Combo->GetPopup()->CancelClick();
            EXPECT_EQ(Cell.Site().Updates, Updates + (C.Confirm ? 1 : 0)) << C.Name;
            EXPECT_EQ(Modifies, C.Confirm ? 1 : 0) << C.Name;
            Grid.View().HideEditor(); // leaves without posting
        }
        EXPECT_EQ(Modifies, C.Confirm && !C.TearDownOpen ? 1 : 0) << C.Name;
        const bool Posted = C.Confirm && C.ImmediatePost && !C.TearDownOpen;
        EXPECT_EQ(Grid.ModelValue(0, 0), Variant(Posted ? "after" : "before")) << C.Name;
        ASSERT_TRUE(Alive) << C.Name; // freed on the next idle turn, not inside the view's call
        EXPECT_FALSE(Alive->GetPopup()->IsOpen()) << C.Name;
        // Runs the pending deletions now instead of waiting for the idle turn. The control must
        // still exist before this call and be gone after it.
        TDeleteManager::DeleteManagerInstance().Flush();
        EXPECT_FALSE(Alive) << C.Name;
    }
}

// The icon tells a cell that holds a picture from an empty one (no bytes, bytes that are
// no picture), which shows nothing.
TEST_F(PictureComboEditorTest, OnlyACellWithAPictureShowsTheIcon)
{
    const struct
    {
        Variant Value;
        bool Icon;
    } Cases[] = {{Variant(EncodedPicture(8, 6)), true}, {Variant(QByteArray()), false}, {Variant(), false},
                 {Variant(QByteArray("no picture")), false}};
    for (const auto &C : Cases) {
        Cell.GetEditor()->UpdateContext(C.Value);
        const QImage Image = PaintCell(*Cell.GetEditor(), CellOption(TRect(0, 0, 100, 20)), 100, 20);
        // The cases have no names, so the message shows the index, computed from the element's
        // address. It needs C to be a reference into the array.
        EXPECT_EQ(!InkBounds(Image).isEmpty(), C.Icon) << (&C - Cases);
    }
}

TEST_F(PictureComboEditorTest, ThePopupsPictureIsPostedOnlyWhenConfirmedAndAnEmptyValueKeepsIt)
{
    // The sizes and formats differ, and the GIF could not be written again by Qt, so finding its
    // exact bytes in the model proves they were passed through unchanged.
    const QByteArray Before = EncodedPicture(8, 8), After = AnimatedGif();
    Grid.Model().SetCell(0, 0, Variant(Before));
    ASSERT_NE(Grid.Open(), nullptr);
    auto *Combo = qobject_cast<TKestPictureComboEdit *>(Cell.Hosted);
    ASSERT_NE(Combo, nullptr);
    EXPECT_EQ(Combo->GetBitmap(), Before);
    Cell.GetEditor()->UpdateContext(Variant(QByteArray())); // an empty value keeps the picture
    EXPECT_EQ(Combo->GetBitmap(), Before);

    Combo->DropDown();
    Install.Dialogs()->Clipboard = std::make_unique<QMimeData>();
    // The bytes are offered under the picture edit's own MIME type, so they arrive as they are and
    // not as a decoded image.
    Install.Dialogs()->Clipboard->setData(TKestPictureEdit::PictureMimeType, After);
    Combo->GetPictureEdit()->PasteEvent();
    const int Updates = Cell.Site().Updates;
    Combo->GetPopup()->OkClick();
    EXPECT_EQ(Modifies, 1);
    EXPECT_EQ(Cell.Site().Updates, Updates); // the picture combo asks for no repaint
    // The popup is opened again and closed without a change, so the count must stay at the one
    // modification from Ok.
    Combo->DropDown();
    Combo->GetPopup()->CloseClick(); // closing again reports nothing
    EXPECT_EQ(Modifies, 1);
    // Immediate post was not set here, so the confirmed picture is expected in the model after the
    // editor closes.
    EXPECT_TRUE(Grid.View().CloseEditor());
    EXPECT_EQ(Grid.ModelValue(0, 0).ToBytes(), After);
}

} // namespace
