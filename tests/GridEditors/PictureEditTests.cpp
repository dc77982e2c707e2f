/*
 * Checks how picture bytes are recognised, decoded and cached, and how the picture edit control
 * loads, saves, copies, pastes and zooms them. The data tests call the helper functions and the
 * cache directly, while the control's tests share a fixture that scripts file dialogs and the
 * clipboard and collects messages in a list. A control test typically puts a value in, sets the
 * scripted answer, fires the command, then compares the bytes, the change count and the messages.
 * Captions, messages and the count add up within a test, so loops reset what they compare.
 */
#include "PictureTestSupport.h"
#include "TestSupport.h"

#include "KestMessageHook.h"
#include "KestPictureData.h"
#include "KestPictureEdit.h"
#include "KestPopupBase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenu>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Members are built in the order written and destroyed in reverse. The scripted dialogs are
// therefore installed before Edit exists and outlast it, and Messages outlives the hook whose
// lambda appends to it.
class PictureEditTest : public ::testing::Test
{
protected:
    // Edit gets a fixed size because the fit test derives its scale from the viewport. The handler
    // counts user changes and also checks that the sender is the control itself.
    PictureEditTest()
    {
        Edit.resize(200, 100);
        Edit.OnDataChange = [this](QObject *Sender) {
            EXPECT_EQ(Sender, &Edit);
            ++Changes;
        };
    }
    // Returns the path even when the file could not be opened; the expectation then fails the test
    // without stopping it. Empty Bytes still create a file, of length zero.
    QString WriteFile(const QString &Name, const QByteArray &Bytes) const
    {
        const QString Path = Folder.filePath(Name);
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
        return Path;
    }
    // A missing or unreadable file gives an empty array, which the save test reads as "nothing was
    // written".
    static QByteArray ReadFile(const QString &Path)
    {
        QFile File(Path);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

    TScriptedDialogsInstall Install;
    TScriptedDialogs &Dialogs = *Install.Dialogs();
    std::vector<QString> Messages;
    TKestScopedMessageHook Hook{[this](TKestMessageKind, const QString &Text) { Messages.push_back(Text); }};
    QTemporaryDir Folder;
    TKestPictureEdit Edit;
    int Changes = 0;
};

// Guards the generated pictures the other tests rely on: were the GIF not animated or the JPEG not
// a JPEG, their comparisons of bytes and formats would prove little.
TEST(PictureData, TheTestPicturesAreWhatTheySeem)
{
    QBuffer Buffer;
    const QByteArray Gif = AnimatedGif();
    Buffer.setData(Gif);
    QImageReader Reader(&Buffer);
    EXPECT_EQ(Reader.format(), QByteArray("gif"));
    EXPECT_EQ(Reader.imageCount(), 2);
    EXPECT_EQ(PictureSize(Gif), QSize(4, 2));
    EXPECT_EQ(DecodePicture(Gif).pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(DecodePicture(Gif).pixelColor(1, 0), QColor(0, 0, 255));
    EXPECT_EQ(PictureFormat(EncodedPicture(3, 3, "JPEG")), QByteArray("jpeg"));
}

TEST(PictureData, BytesThatAreNoPictureHaveNoSizeAndDecodeToNothing)
{
    const QByteArray Png = EncodedPicture(16, 8);
    // Png.left(8) keeps just the PNG signature, so a check of the leading bytes alone would take
    // it for a picture.
    const QByteArray Cases[] = {QByteArray(), QByteArray("not a picture at all"), Png.left(8),
                                QByteArray(400, '\xAB'), QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3")};
    for (const QByteArray &Bytes : Cases) {
        EXPECT_EQ(PictureSize(Bytes), QSize(0, 0)) << Bytes.size();
        EXPECT_TRUE(DecodePicture(Bytes).isNull()) << Bytes.size();
        EXPECT_TRUE(TKestPictureCache::Instance().Find(Bytes).Image.isNull());
    }
    // Only a value holding bytes yields picture data; text and Null both come out as an empty
    // array.
    EXPECT_EQ(PictureBytes(Variant("text")), QByteArray());
    EXPECT_EQ(PictureBytes(Variant::Null()), QByteArray());
    EXPECT_EQ(PictureBytes(Variant(Png)), Png);
}

TEST(PictureData, TheCacheStaysWithinItsCapacityAndReducesLargePictures)
{
    // At four bytes a pixel the pictures grow from 60 x 60 x 4 = 14400 to 119 x 60 x 4 = 28560
    // bytes, about 1.29 million in all against a capacity of 204800. The cache has to drop
    // entries, which the count below 60 confirms.
    TKestPictureCache Cache(200 * 1024);
    for (int Index = 0; Index < 60; ++Index) {
        // A different width each time gives different bytes, so no lookup can be answered by an
        // earlier entry.
        const QByteArray Bytes = EncodedPicture(60 + Index, 60); // about 15 KB decoded each
        const TKestDisplayPicture Picture = Cache.Find(Bytes);
        EXPECT_EQ(Picture.Size, QSize(60 + Index, 60));
        EXPECT_LE(Cache.GetUsed(), Cache.GetCapacity());
    }
    EXPECT_LT(Cache.GetCount(), 60);
    // Size reports the original dimensions while Image is the reduced copy, with its 2:1 shape
    // kept. The result is held by value, so it survives the temporary cache.
    const TKestDisplayPicture Large = TKestPictureCache().Find(EncodedPicture(1500, 750, "JPEG"));
    EXPECT_EQ(Large.Size, QSize(1500, 750));
    EXPECT_EQ(Large.Image.size(), QSize(TKestPictureCache::DisplayLimit, TKestPictureCache::DisplayLimit / 2));
}

TEST_F(PictureEditTest, ZoomStepsAreClampedAndEnableTheirActions)
{
    struct Case
    {
        const char *Steps; // i: zoom in, o: zoom out, a: actual size
        float Scale;
        bool ZoomIn, ZoomOut;
    };
    // A step in multiplies the scale by 1.25 and a step out by 0.8: five in give 3.0518, five out
    // 0.32768, and one in after that 0.4096. Fifteen in would reach about 28.4 and stop at 10;
    // twenty-four out would reach about 0.0047 and stop at 0.01. At a limit the action leading
    // further is disabled.
    const Case Cases[] = {
        {"iiiii", 3.0518f, false, true},  {"ooooo", 0.32768f, true, false}, {"ooooo i", 0.4096f, true, true},
        {"iiiii a", 1.0f, true, true},    {"ooooo a", 1.0f, true, true},    {"iiiiiiiiiiiiiii", 10.0f, false, true},
        {"oooooooooooooooooooooooo", 0.01f, true, false},
    };
    for (const Case &C : Cases) {
        // All rows share one Edit, so each starts again from scale 1.
        Edit.ActualSizeEvent();
        // A space in Steps matches no branch and only separates the steps for the reader.
        for (const char *Step = C.Steps; *Step; ++Step) {
            if (*Step == 'i')
                Edit.ZoomInEvent();
            else if (*Step == 'o')
                Edit.ZoomOutEvent();
            else if (*Step == 'a')
                Edit.ActualSizeEvent();
        }
        EXPECT_NEAR(Edit.GetBitmapScale(), C.Scale, 1e-4) << C.Steps;
        EXPECT_EQ(Edit.GetZoomInAction()->isEnabled(), C.ZoomIn) << C.Steps;
        EXPECT_EQ(Edit.GetZoomOutAction()->isEnabled(), C.ZoomOut) << C.Steps;
    }
}

TEST_F(PictureEditTest, AdjustSizeFitsThePictureAndLeavesTheZoomOfAnEmptyOne)
{
    // With no picture there is no size to divide by, so the fit must leave the 1.25 of this one
    // step alone.
    Edit.ZoomInEvent();
    Edit.AdjustSizeEvent();
    EXPECT_FLOAT_EQ(Edit.GetBitmapScale(), 1.25f);
    Edit.SetData(EncodedPicture(100, 50));
    Edit.AdjustSizeEvent();
    // Taken from the viewport, since a frame may make it smaller than the control. The smaller
    // ratio wins so that the whole picture shows: a viewport of 198 by 98 would give min(1.98,
    // 1.96) = 1.96.
    const QSize Visible = Edit.viewport()->size();
    EXPECT_FLOAT_EQ(Edit.GetBitmapScale(), std::min(Visible.width() / 100.0f, Visible.height() / 50.0f));
    EXPECT_EQ(Changes, 0); // putting a value in is no user change
}

TEST_F(PictureEditTest, LoadTakesTheFileBytesAndAnUnreadableFileChangesNothing)
{
    const QByteArray Jpeg = EncodedPicture(30, 20, "JPEG");
    const QByteArray Before = EncodedPicture(5, 5);
    struct Case
    {
        QString File; // empty: the dialog is cancelled
        bool Loads;
    };
    // The files are written while this table is built; missing.png is only a path and is never
    // created.
    const Case Cases[] = {
        {WriteFile(QStringLiteral("photo.jpg"), Jpeg), true},
        {WriteFile(QStringLiteral("notes.png"), QByteArray("plain text, not a picture")), false},
        {WriteFile(QStringLiteral("empty.png"), QByteArray()), false},
        {Folder.filePath(QStringLiteral("missing.png")), false},
        {QString(), false},
    };
    for (const Case &C : Cases) {
        Edit.SetData(Before);
        Changes = 0;
        Dialogs.OpenAnswers = C.File.isEmpty() ? QStringList() : QStringList{C.File};
        Edit.LoadEvent();
        EXPECT_EQ(Changes, C.Loads ? 1 : 0) << C.File.toStdString();
        // A load keeps the file's bytes unchanged, so the JPEG is not encoded anew, and a refused
        // file leaves the earlier picture in place.
        EXPECT_EQ(Edit.GetData(), C.Loads ? Jpeg : Before) << C.File.toStdString();
    }
    EXPECT_EQ(Dialogs.Captions.front(), QStringLiteral("Open File"));
    EXPECT_TRUE(Dialogs.Filters.front().contains(QStringLiteral("*.png")));
    EXPECT_TRUE(Dialogs.Filters.front().contains(QStringLiteral("*.jpg")));
    // Refused files and a cancelled dialog are passed over silently, unlike a failed save.
    EXPECT_TRUE(Messages.empty());
}

TEST_F(PictureEditTest, AFileDialogOpenedInAPopupKeepsItOpen)
{
    QWidget Owner;
    TKestPopupBase Popup(&Owner, true, true, true);
    auto *Inside = new TKestPictureEdit;
    Popup.SetCentralWidget(Inside);
    Popup.Popup(QPoint(0, 0));
    // Starts as true so that the check below fails if the dialog callback never runs.
    bool AutoHidingDuringDialog = true;
    // Runs while the scripted dialog counts as open. Auto-hiding has to be off by then, because
    // the deactivation sent here would otherwise close the popup along with the control inside it.
    Dialogs.WhileOpen = [&](QWidget *Parent) {
        EXPECT_EQ(Parent, Inside);
        AutoHidingDuringDialog = Popup.GetAutoHiding();
        QApplication::setActiveWindow(nullptr); // the dialog has the activation
        QEvent Deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&Popup, &Deactivate);
    };
    Dialogs.OpenAnswers = {WriteFile(QStringLiteral("a.png"), EncodedPicture(4, 4))};
    Inside->LoadEvent();
    EXPECT_FALSE(AutoHidingDuringDialog);
    EXPECT_TRUE(Popup.IsOpen());
    // Auto-hiding is switched off only for the dialog's duration and must be back afterwards.
    EXPECT_TRUE(Popup.GetAutoHiding());
    EXPECT_EQ(PictureSize(Inside->GetData()), QSize(4, 4));
}

TEST_F(PictureEditTest, SaveWritesTheNamedFormatAndTellsTheUserWhenItCannot)
{
    const QByteArray Gif = AnimatedGif();
    struct Case
    {
        QByteArray Picture;
        QString Name; // in the folder, or a path of its own
        bool Saved;
        QByteArray Format; // of the written file
        bool SameBytes;
    };
    // The file name's suffix picks the format, whatever its case. If the picture already has that
    // format its bytes are written as they are, as for pic.PNG; otherwise it is converted, and the
    // animated GIF becomes a PNG of the same size.
    const Case Cases[] = {
        {Gif, QStringLiteral("anim.gif"), true, "gif", true}, // no GIF writer: the bytes as they are
        {Gif, QStringLiteral("anim.png"), true, "png", false},
        {EncodedPicture(8, 8), QStringLiteral("pic.PNG"), true, "png", true},
        {EncodedPicture(8, 8), QStringLiteral("pic.jpeg"), true, "jpeg", false},
        {EncodedPicture(8, 8), QStringLiteral("pic.xyz"), false, "", false},
        {EncodedPicture(8, 8), QStringLiteral("/nonexistent-folder/pic.png"), false, "", false},
    };
    for (const Case &C : Cases) {
        Messages.clear();
        Edit.SetData(C.Picture);
        const QString Path = C.Name.startsWith(u'/') ? C.Name : Folder.filePath(C.Name);
        Dialogs.SaveAnswers = {Path};
        Edit.SaveEvent();
        const QByteArray Written = ReadFile(Path);
        EXPECT_EQ(!Written.isEmpty(), C.Saved) << C.Name.toStdString();
        EXPECT_EQ(Messages.size(), C.Saved ? 0u : 1u) << C.Name.toStdString();
        if (!C.Saved) {
            // The message has to name the path that could not be written.
            EXPECT_TRUE(Messages.back().contains(Path)) << Messages.back().toStdString();
            continue;
        }
        EXPECT_EQ(PictureFormat(Written), C.Format) << C.Name.toStdString();
        EXPECT_EQ(Written == C.Picture, C.SameBytes) << C.Name.toStdString();
        EXPECT_EQ(PictureSize(Written), PictureSize(C.Picture));
    }
    EXPECT_EQ(Dialogs.Captions.front(), QStringLiteral("Save As"));

    // An empty picture has nothing to save: no dialog, a message.
    Dialogs.Captions.clear();
    Messages.clear();
    Edit.SetData(QByteArray());
    Edit.SaveEvent();
    EXPECT_TRUE(Dialogs.Captions.isEmpty());
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Changes, 0);
}

TEST_F(PictureEditTest, CopyThenPasteKeepsTheBytesAndOnlyPicturesPaste)
{
    const QByteArray Gif = AnimatedGif();
    Edit.SetData(Gif);
    Edit.CopyEvent();
    ASSERT_NE(Dialogs.Clipboard, nullptr);
    EXPECT_TRUE(Dialogs.Clipboard->hasImage());

    TKestPictureEdit Other;
    int OtherChanges = 0;
    Other.OnDataChange = [&](QObject *) { ++OtherChanges; };
    Other.PasteEvent();
    // The copy offers the original bytes beside the plain image, so the GIF arrives byte for byte
    // rather than as one re-encoded frame.
    EXPECT_EQ(Other.GetData(), Gif);
    EXPECT_EQ(OtherChanges, 1);

    struct Case
    {
        const char *Name;
        std::function<std::unique_ptr<QMimeData>()> Content;
        bool Pastes;
    };
    // Only the last row pastes. Bytes under the private type count only if they decode, and a
    // clipboard with no data at all is a case of its own.
    const Case Cases[] = {
        {"text", [] { auto D = std::make_unique<QMimeData>(); D->setText(QStringLiteral("hello")); return D; }, false},
        {"nothing", [] { return std::unique_ptr<QMimeData>(); }, false},
        {"undecodable private bytes",
         [] { auto D = std::make_unique<QMimeData>(); D->setData(TKestPictureEdit::PictureMimeType, "junk"); return D; },
         false},
        {"a plain image", [] { auto D = std::make_unique<QMimeData>(); D->setImageData(QImage(7, 3, QImage::Format_RGB32)); return D; },
         true},
    };
    for (const Case &C : Cases) {
        Other.SetData(Gif);
        OtherChanges = 0;
        Dialogs.Clipboard = C.Content();
        Other.PasteEvent();
        EXPECT_EQ(OtherChanges, C.Pastes ? 1 : 0) << C.Name;
        EXPECT_EQ(Other.GetData() == Gif, !C.Pastes) << C.Name;
        if (C.Pastes) {
            EXPECT_EQ(PictureSize(Other.GetData()), QSize(7, 3));
        }
    }

    // Without a picture, or without a clipboard, Copy leaves the clipboard alone.
    Dialogs.Clipboard.reset();
    Other.SetData(QByteArray());
    Other.CopyEvent();
    EXPECT_EQ(Dialogs.Clipboard, nullptr);
    Dialogs.ClipboardOffered = false;
    // Edit still holds the GIF, so only the clipboard not being offered can stop this copy.
    Edit.CopyEvent();
    EXPECT_EQ(Dialogs.Clipboard, nullptr);
    Dialogs.Clipboard = std::make_unique<QMimeData>();
    // This picture would paste if the clipboard were offered; Other was emptied above, so its
    // staying empty shows that the paste did not take it.
    Dialogs.Clipboard->setData(TKestPictureEdit::PictureMimeType, EncodedPicture(2, 2));
    Other.PasteEvent();
    EXPECT_TRUE(Other.GetData().isEmpty());
}

TEST_F(PictureEditTest, TheSystemClipboardCarriesACopyToAPaste)
{
    // The null service replaces the scripted one for this test, so the copy and paste go through
    // the real clipboard. Equal bytes show that the private type survives that route without
    // re-encoding.
    const TKestScopedDialogService QtDialogs(nullptr); // Qt's own clipboard while it lives
    const QByteArray Jpeg = EncodedPicture(12, 6, "JPEG");
    Edit.SetData(Jpeg);
    Edit.CopyEvent();
    TKestPictureEdit Other;
    Other.PasteEvent();
    EXPECT_EQ(Other.GetData(), Jpeg);
}

TEST_F(PictureEditTest, TheContextMenuOffersTheCommandsInOrderWithPrintDisabled)
{
    // The menu is owned both by this pointer and, as a child, by Edit. That works because the
    // pointer goes first, at the end of the test, and a deleted child leaves its parent's list.
    const std::unique_ptr<QMenu> Menu = Edit.BuildContextMenu();
    QStringList Texts;
    for (QAction *Action : Menu->actions())
        Texts << (Action->isSeparator() ? QStringLiteral("-") : Action->text());
    EXPECT_EQ(Texts, (QStringList{"Load", "Save", "-", "Copy", "Paste", "Zoom In", "Zoom Out", "-", "Adjust Size",
                                  "Actual Size", "-", "&Print"}));
    EXPECT_FALSE(Edit.GetPrintAction()->isEnabled());
    EXPECT_EQ(Menu->parent(), &Edit);
}

} // namespace
