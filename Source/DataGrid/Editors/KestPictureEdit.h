#pragma once

// TKestPictureEdit: the control in which a picture is edited, in a cell and in the
// picture combo edit's popup. A scrolling viewer that shows its picture scaled by the
// zoom (BitmapScale, 0.01 .. 10), with nine commands in its context menu:
//
//   Load, Save, -, Copy, Paste, Zoom In, Zoom Out, -, Adjust Size, Actual Size, -, &Print
//
// The picture is kept as the encoded bytes it came with, so a value that is not edited
// goes back exactly as it was (an animated GIF stays animated, a JPEG is not re-encoded).
// Load keeps the file's bytes; Paste takes the bytes that Copy put under the private
// PictureMimeType, else a plain clipboard image encoded as PNG. Only a change by the user
// (Load, Paste) raises OnDataChange; what cannot be read (a file, a clipboard of text)
// changes nothing. A Save that fails is reported to the user. Print is offered but
// disabled: printing is not part of the control.
//
// Files and the clipboard go through DialogService(); inside a TKestPopupBase the popup
// stops auto-hiding while a file dialog is open.

#include "KestGridAction.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>

class QMenu;

class TKestPictureEdit : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr float MinScale = 0.01f;
    static constexpr float MaxScale = 10.0f;
    static inline const QString PictureMimeType = QStringLiteral("application/x-kest-picture");

    explicit TKestPictureEdit(QWidget *Parent = nullptr);
    ~TKestPictureEdit() override;

    // The encoded picture; bytes that are no picture are kept as they are and show nothing.
    const QByteArray &GetData() const { return FData; }
    void SetData(const QByteArray &Data);
    // The decoded picture; null when there is none.
    const QImage &GetBitmap() const { return FBitmap; }
    bool IsEmpty() const { return FBitmap.isNull() || FBitmap.width() == 0 || FBitmap.height() == 0; }

    float GetBitmapScale() const { return FBitmapScale; }
    // Clamps Scale to MinScale .. MaxScale; Zoom In stays enabled below 3, Zoom Out above 0.333.
    void SetZoom(float Scale);

    // True when the file held a picture, which then replaces this one.
    bool LoadImage(const QString &FileName);
    // Writes the picture in the format the file name's suffix names (the bytes as they are
    // when they already have it); False, after telling the user why, when it fails.
    bool SaveImage(const QString &FileName);

    void LoadEvent();
    void SaveEvent();
    void CopyEvent();
    void PasteEvent();
    void ZoomInEvent();
    void ZoomOutEvent();
    void AdjustSizeEvent();
    void ActualSizeEvent();
    void PrintEvent() {}

    TKestAction *GetLoadAction() const { return FLoadAction.get(); }
    TKestAction *GetSaveAction() const { return FSaveAction.get(); }
    TKestAction *GetCopyAction() const { return FCopyAction.get(); }
    TKestAction *GetPasteAction() const { return FPasteAction.get(); }
    TKestAction *GetZoomInAction() const { return FZoomInAction.get(); }
    TKestAction *GetZoomOutAction() const { return FZoomOutAction.get(); }
    TKestAction *GetAdjustSizeAction() const { return FAdjustSizeAction.get(); }
    TKestAction *GetActualSizeAction() const { return FActualSizeAction.get(); }
    TKestAction *GetPrintAction() const { return FPrintAction.get(); }

    // The context menu, parented to the control.
    std::unique_ptr<QMenu> BuildContextMenu();

    // The user changed the picture (sender: the control).
    std::function<void(QObject *Sender)> OnDataChange;

protected:
    void contextMenuEvent(QContextMenuEvent *Event) override;
    // The copy and paste keys do what the menu's Copy and Paste do.
    void keyPressEvent(QKeyEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    std::unique_ptr<TKestAction> MakeAction(const QString &Text, void (TKestPictureEdit::*Handler)());
    // Replaces the picture with one the user brought in.
    void TakeUserPicture(const QByteArray &Data, const QImage &Bitmap);
    void BitmapChanged();
    QSize ScaledSize() const;
    // Runs a modal dialog with the enclosing popup's auto-hiding off.
    QString AskFileName(bool Save);

    std::unique_ptr<TKestAction> FLoadAction;
    std::unique_ptr<TKestAction> FSaveAction;
    std::unique_ptr<TKestAction> FCopyAction;
    std::unique_ptr<TKestAction> FPasteAction;
    std::unique_ptr<TKestAction> FZoomInAction;
    std::unique_ptr<TKestAction> FZoomOutAction;
    std::unique_ptr<TKestAction> FAdjustSizeAction;
    std::unique_ptr<TKestAction> FActualSizeAction;
    std::unique_ptr<TKestAction> FPrintAction;
    QByteArray FData;
    QImage FBitmap;
    float FBitmapScale = 1.0f;
};

// The file dialog filters: every image type the readers (writers) know, then all files.
QString PictureOpenFilter();
QString PictureSaveFilter();
