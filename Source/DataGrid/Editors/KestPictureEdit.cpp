/*
 * Holds a picture both as the encoded bytes it arrived with and as the image decoded from them,
 * and shows, loads, saves and pastes it. The bytes are kept for saving and copying without loss,
 * the image for painting and measuring, so SetData and TakeUserPicture set both together. Load and
 * Paste decode first and hand only readable pictures to TakeUserPicture, which raises
 * OnDataChange; SetData stays silent. A change of picture, zoom or view size ends in
 * BitmapChanged, which sets the scroll ranges that paintEvent relies on. File dialogs run through
 * AskFileName, and its callers then check that the control still exists.
 */
#include "KestPictureEdit.h"

#include "KestDialogService.h"
#include "KestMessageHook.h"
#include "KestNestedLoop.h"
#include "KestPictureData.h"
#include "KestPopupBase.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMenu>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>

#include <algorithm>

namespace {

// The two steps are reciprocal, so a Zoom In followed by a Zoom Out returns to the same scale:
// 1.0, 1.25, 1.0.
constexpr float ZoomStep = 1.25f;
constexpr float ZoomOutStep = 0.8f;
// These limits only enable or disable the two zoom commands; SetZoom itself clamps to MinScale and
// MaxScale. Starting from 1.0, the fifth Zoom In reaches about 3.05 and disables the command, and
// the fifth Zoom Out reaches about 0.328 and does the same.
constexpr float ZoomInLimit = 3.0f;
constexpr float ZoomOutLimit = 0.333f;

const QString SaveFailedText = QStringLiteral("Cannot save the picture to \"%s\": %s");
const QString NothingToSaveText = QStringLiteral("There is no picture to save.");

// One name per format: the readers and writers know "jpg" and "jpeg", "tif" and "tiff".
QByteArray CanonicalFormat(QByteArray Format)
{
    // Lowered before the comparisons, so a file suffix such as "JPG" matches too. An empty name
    // stays empty, which SaveImage takes as no format.
    Format = Format.toLower();
    if (Format == "jpg")
        return "jpeg";
    if (Format == "tif")
        return "tiff";
    return Format;
}

// For png and bmp this gives "Images (*.png *.bmp);;All files (*)", where the double semicolon
// separates the entries of a Qt file dialog filter.
QString ImageFilter(const QList<QByteArray> &Formats)
{
    QStringList Patterns;
    for (const QByteArray &Format : Formats)
        Patterns << QStringLiteral("*.") + QString::fromLatin1(Format).toLower();
    // Has to follow the lowering above, which can turn two different names into the same pattern.
    Patterns.removeDuplicates();
    return QStringLiteral("Images (%1);;All files (*)").arg(Patterns.join(u' '));
}

// Switches a popup's auto-hiding off while it lives, so that a modal dialog opened from
// inside the popup does not close it.
class TAutoHidingPause
{
public:
    explicit TAutoHidingPause(QWidget *Inside)
    {
        // Starts at the widget itself and stops at the nearest enclosing popup. Outside a popup
        // FPopup stays null and the whole object does nothing.
        for (QWidget *W = Inside; W && !FPopup; W = W->parentWidget())
            FPopup = qobject_cast<TKestPopupBase *>(W);
        if (FPopup) {
            // The old setting is remembered rather than assumed, so a popup that already had
            // auto-hiding off keeps it off, and nested pauses unwind correctly.
            FWas = FPopup->GetAutoHiding();
            FPopup->SetAutoHiding(false);
        }
    }
    ~TAutoHidingPause()
    {
        // The popup may have been destroyed while the dialog ran; the QPointer is null then.
        if (!FPopup)
            return;
        FPopup->SetAutoHiding(FWas);
        // The dialog took the activation, so an open popup gets it back; one that was closed
        // meanwhile must not be activated.
        if (FPopup->IsOpen())
            FPopup->activateWindow();
    }
    // A copy would restore the setting a second time, possibly too early.
    TAutoHidingPause(const TAutoHidingPause &) = delete;
    TAutoHidingPause &operator=(const TAutoHidingPause &) = delete;

private:
    QPointer<TKestPopupBase> FPopup;
    bool FWas = true;
};

} // namespace

QString PictureOpenFilter()
{
    return ImageFilter(QImageReader::supportedImageFormats());
}

QString PictureSaveFilter()
{
    return ImageFilter(QImageWriter::supportedImageFormats());
}

TKestPictureEdit::TKestPictureEdit(QWidget *Parent) : QAbstractScrollArea(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    FLoadAction = MakeAction(QStringLiteral("Load"), &TKestPictureEdit::LoadEvent);
    FSaveAction = MakeAction(QStringLiteral("Save"), &TKestPictureEdit::SaveEvent);
    FCopyAction = MakeAction(QStringLiteral("Copy"), &TKestPictureEdit::CopyEvent);
    FPasteAction = MakeAction(QStringLiteral("Paste"), &TKestPictureEdit::PasteEvent);
    FZoomInAction = MakeAction(QStringLiteral("Zoom In"), &TKestPictureEdit::ZoomInEvent);
    FZoomOutAction = MakeAction(QStringLiteral("Zoom Out"), &TKestPictureEdit::ZoomOutEvent);
    FAdjustSizeAction = MakeAction(QStringLiteral("Adjust Size"), &TKestPictureEdit::AdjustSizeEvent);
    FActualSizeAction = MakeAction(QStringLiteral("Actual Size"), &TKestPictureEdit::ActualSizeEvent);
    FPrintAction = MakeAction(QStringLiteral("&Print"), &TKestPictureEdit::PrintEvent);
    FPrintAction->setEnabled(false);
}

TKestPictureEdit::~TKestPictureEdit() = default;

std::unique_ptr<TKestAction> TKestPictureEdit::MakeAction(const QString &Text, void (TKestPictureEdit::*Handler)())
{
    // The handler holds a plain pointer to this control. That works because the control owns the
    // action, so nothing may keep the action beyond the control's life.
    return TKestAction::CreateAction(-1, Text, QKeySequence(), [this, Handler](QObject *) { (this->*Handler)(); });
}

// --- the picture -----------------------------------------------------------------------

void TKestPictureEdit::SetData(const QByteArray &Data)
{
    // The zoom is not reset: the new picture appears at the scale of the previous one.
    FData = Data;
    FBitmap = DecodePicture(Data);
    BitmapChanged();
}

// The caller vouches that Data and Bitmap are the same picture and that Bitmap is not null;
// nothing is checked here.
void TKestPictureEdit::TakeUserPicture(const QByteArray &Data, const QImage &Bitmap)
{
    FData = Data;
    FBitmap = Bitmap;
    BitmapChanged();
    // Raised last, so a handler that reads GetData or GetBitmap already gets the new picture.
    if (OnDataChange)
        OnDataChange(this);
}

bool TKestPictureEdit::LoadImage(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Data = File.readAll();
    const QImage Bitmap = DecodePicture(Data);
    // Decoded before anything is replaced, so an unreadable or empty file leaves the current
    // picture in place and raises no event.
    if (Bitmap.isNull())
        return false;
    TakeUserPicture(Data, Bitmap);
    return true;
}

bool TKestPictureEdit::SaveImage(const QString &FileName)
{
    // Reports the reason and returns false, so that each failing step below can leave in one
    // statement.
    const auto Fail = [&FileName](const QString &Reason) {
        ShowMessage(TKestMessageKind::mkError, FormatMessage(SaveFailedText, {FileName, Reason}));
        return false;
    };
    // Tests the decoded image, so bytes that are kept but cannot be decoded are not written
    // either.
    if (IsEmpty()) {
        ShowMessage(TKestMessageKind::mkWarning, NothingToSaveText);
        return false;
    }
    // Bytes already in the format named are written as they are: no loss, and formats that
    // Qt reads but cannot write (GIF) still save.
    const QByteArray Format = CanonicalFormat(QFileInfo(FileName).suffix().toLatin1());
    // Both sides are canonical names: "photo.JPG" gives "jpeg", which equals the format of JPEG
    // bytes, and they are written untouched.
    const bool AsTheyAre = !Format.isEmpty() && CanonicalFormat(PictureFormat(FData)) == Format;
    const QList<QByteArray> Writable = QImageWriter::supportedImageFormats();
    // A suffix is accepted when the bytes already have that format or a writer knows it. GIF bytes
    // can thus go to "a.gif" without a GIF writer, while a PNG picture needs one for the same
    // name.
    if (Format.isEmpty() || (!AsTheyAre && std::none_of(Writable.begin(), Writable.end(), [&](const QByteArray &F) {
                                 return CanonicalFormat(F) == Format;
                             })))
        return Fail(QStringLiteral("the file name names no image format that can be written"));

    // Written beside the old file and then renamed, so a failure leaves that file intact.
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        return Fail(File.errorString());
    if (AsTheyAre) {
        // A short write counts as a failure. Leaving without commit makes QSaveFile discard what
        // it has written.
        if (File.write(FData) != FData.size())
            return Fail(File.errorString());
    } else {
        // The format is passed explicitly, because the writer gets a device here and not a file
        // name to derive it from.
        QImageWriter Writer(&File, Format);
        if (!Writer.write(FBitmap))
            return Fail(Writer.errorString());
    }
    // The target file is replaced only here, so success cannot be reported before commit has
    // returned true.
    if (!File.commit())
        return Fail(File.errorString());
    return true;
}

// --- commands --------------------------------------------------------------------------

QString TKestPictureEdit::AskFileName(bool Save)
{
    // Lives until the dialog has returned its result; the popup then gets its old setting back.
    TAutoHidingPause Pause(this);
    TKestDialogService &Service = DialogService();
    return Save ? Service.GetSaveFileName(this, QStringLiteral("Save As"), PictureSaveFilter())
                : Service.GetOpenFileName(this, QStringLiteral("Open File"), PictureOpenFilter());
}

void TKestPictureEdit::LoadEvent()
{
    // The file dialog is modal: the editor may close meanwhile (its row went).
    const QPointer<TKestPictureEdit> Alive(this);
    const QString FileName = AskFileName(false);
    if (Alive && !FileName.isEmpty())
        LoadImage(FileName);
}

void TKestPictureEdit::SaveEvent()
{
    // Checked before the dialog, so the user is not asked for a name in vain. SaveImage checks
    // again for those who call it directly.
    if (IsEmpty()) {
        ShowMessage(TKestMessageKind::mkWarning, NothingToSaveText);
        return;
    }
    const QPointer<TKestPictureEdit> Alive(this);
    QString FileName = AskFileName(true);
    if (!Alive || FileName.isEmpty())
        return;
    // SaveImage refuses a name without a suffix, so "scan" becomes "scan.png" and a picture held
    // in another format is encoded as PNG.
    if (QFileInfo(FileName).suffix().isEmpty())
        FileName += QStringLiteral(".png");
    SaveImage(FileName);
}

void TKestPictureEdit::CopyEvent()
{
    TKestDialogService &Service = DialogService();
    if (!Service.HasClipboard() || IsEmpty())
        return;
    auto Data = std::make_unique<QMimeData>();
    // Offered in two forms: the image for other programs, and the encoded bytes for PasteEvent,
    // which prefers them.
    Data->setImageData(FBitmap);
    Data->setData(PictureMimeType, FData);
    Service.SetClipboardData(std::move(Data));
}

void TKestPictureEdit::PasteEvent()
{
    TKestDialogService &Service = DialogService();
    const QMimeData *Data = Service.HasClipboard() ? Service.GetClipboardData() : nullptr;
    if (!Data)
        return;
    // The private type comes first because its bytes need no re-encoding. If they do not decode,
    // the plain image below is tried instead.
    if (Data->hasFormat(PictureMimeType)) {
        const QByteArray Bytes = Data->data(PictureMimeType);
        const QImage Bitmap = DecodePicture(Bytes);
        if (!Bitmap.isNull())
            return TakeUserPicture(Bytes, Bitmap);
    }
    if (!Data->hasImage())
        return; // text or anything else is no picture
    const QImage Bitmap = qvariant_cast<QImage>(Data->imageData());
    // A plain clipboard image has no encoded bytes, so they are made here. A null image encodes to
    // nothing and leaves the current picture alone.
    const QByteArray Bytes = EncodePicture(Bitmap);
    if (!Bytes.isEmpty())
        TakeUserPicture(Bytes, Bitmap);
}

void TKestPictureEdit::ZoomInEvent()
{
    SetZoom(FBitmapScale * ZoomStep);
}

void TKestPictureEdit::ZoomOutEvent()
{
    SetZoom(FBitmapScale * ZoomOutStep);
}

void TKestPictureEdit::ActualSizeEvent()
{
    SetZoom(1.0f);
}

void TKestPictureEdit::AdjustSizeEvent()
{
    // Also guards the divisions below against a width or height of zero.
    if (IsEmpty())
        return;
    const QSize Visible = viewport()->size();
    // The smaller ratio makes both sides fit: an 800 x 400 picture in a 400 x 300 view gives
    // min(0.5, 0.75) = 0.5 and shows as 400 x 200. A small picture is enlarged in the same way.
    SetZoom(std::min(float(Visible.width()) / float(FBitmap.width()), float(Visible.height()) / float(FBitmap.height())));
}

void TKestPictureEdit::SetZoom(float Scale)
{
    FBitmapScale = std::clamp(Scale, MinScale, MaxScale);
    // Set on each zoom change, so Actual Size or Adjust Size can enable a command again that a
    // limit had disabled.
    FZoomInAction->setEnabled(FBitmapScale < ZoomInLimit);
    FZoomOutAction->setEnabled(FBitmapScale > ZoomOutLimit);
    BitmapChanged();
}

std::unique_ptr<QMenu> TKestPictureEdit::BuildContextMenu()
{
    auto Menu = std::make_unique<QMenu>(this);
    // The menu only refers to the actions; they stay owned by the control and outlive each menu
    // built.
    Menu->addAction(FLoadAction.get());
    Menu->addAction(FSaveAction.get());
    Menu->addSeparator();
    for (TKestAction *Action : {FCopyAction.get(), FPasteAction.get(), FZoomInAction.get(), FZoomOutAction.get()})
        Menu->addAction(Action);
    Menu->addSeparator();
    Menu->addAction(FAdjustSizeAction.get());
    Menu->addAction(FActualSizeAction.get());
    Menu->addSeparator();
    Menu->addAction(FPrintAction.get());
    return Menu;
}

void TKestPictureEdit::keyPressEvent(QKeyEvent *Event)
{
    if (Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Copy)) {
        Event->matches(QKeySequence::Paste) ? PasteEvent() : CopyEvent();
        // Accepted even when there was nothing to copy or paste, so the key does not travel on to
        // a parent widget.
        Event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(Event);
}

void TKestPictureEdit::contextMenuEvent(QContextMenuEvent *Event)
{
    Event->accept();
    ExecMenu(BuildContextMenu(), Event->globalPos());
}

// --- showing ---------------------------------------------------------------------------

QSize TKestPictureEdit::ScaledSize() const
{
    if (IsEmpty())
        return QSize(0, 0);
    // The conversion cuts off fractions, so a thin picture could vanish: 3 x 100 at scale 0.25
    // would be 0 x 25 and is kept at 1 x 25.
    return QSize(std::max(1, int(float(FBitmap.width()) * FBitmapScale)),
                 std::max(1, int(float(FBitmap.height()) * FBitmapScale)));
}

void TKestPictureEdit::BitmapChanged()
{
    const QSize Content = ScaledSize(), Visible = viewport()->size();
    // The range is the part that does not fit: 800 pixels in a view of 300 give 0 to 500. A scroll
    // bar that appears or goes resizes the viewport, and resizeEvent then brings control back here
    // with the new size.
    horizontalScrollBar()->setRange(0, std::max(0, Content.width() - Visible.width()));
    verticalScrollBar()->setRange(0, std::max(0, Content.height() - Visible.height()));
    horizontalScrollBar()->setPageStep(Visible.width());
    verticalScrollBar()->setPageStep(Visible.height());
    viewport()->update();
}

void TKestPictureEdit::resizeEvent(QResizeEvent *Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    BitmapChanged();
}

void TKestPictureEdit::paintEvent(QPaintEvent *)
{
    QPainter Painter(viewport());
    Painter.fillRect(viewport()->rect(), palette().base());
    if (IsEmpty())
        return;
    const QSize Content = ScaledSize(), Visible = viewport()->size();
    // A picture smaller than the view is centred; a larger one scrolls.
    const int X = Content.width() < Visible.width() ? (Visible.width() - Content.width()) / 2
                                                     : -horizontalScrollBar()->value();
    // Each axis is decided on its own: an 800 x 100 picture in a 400 x 300 view scrolls sideways
    // and is centred at Y = 100.
    const int Y = Content.height() < Visible.height() ? (Visible.height() - Content.height()) / 2
                                                       : -verticalScrollBar()->value();
    // At scale 1.0 pixels map one to one, and smoothing would gain nothing.
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, FBitmapScale != 1.0f);
    Painter.drawImage(QRect(QPoint(X, Y), Content), FBitmap);
}
