#pragma once

// The picture kind: a cell value holding the encoded bytes of an image, shown scaled into
// the cell and edited in a picture edit. Outside edit mode the cell paints a display
// bitmap taken from the shared picture cache; a value that is no picture paints the
// repository's EmptyText.
//
// Painting: with Scaled the picture fits the cell in both directions keeping its
// proportions (a small picture is enlarged), else it keeps its own size; it is placed by
// the alignments and drawn fast or smooth as TransformMode says. The height hint is the
// picture's height at the cell's width (halves to even), -1 without a picture.

#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"
#include "KestPictureEdit.h"

#include <QImage>
#include <QSize>

enum class TKestTransformationMode : uint8_t { FastTransformation, SmoothTransformation };
// How an image viewer places its picture; kept for the application only.
enum class TKestImageWrapMode : uint8_t { Original, Fit, Stretch, Tile, Center, Place };

class TKestGridPictureEditorRepository : public TKestGridEditorRepository
{
public:
    TKestGridPictureEditorRepository();

    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override;
    // "[Picture <width>x<height>]"; 0 x 0 for a value that is no picture.
    QString ValueToText(const Variant &Value) const override;
    int HeightHint(int Width, const Variant &Value) override;

    TKestTransformationMode GetTransformMode() const { return FTransformMode; }
    void SetTransformMode(TKestTransformationMode Mode);
    TKestImageWrapMode GetWrapMode() const { return FWrapMode; }
    void SetWrapMode(TKestImageWrapMode Mode);
    bool isScaled() const { return FScaled; }
    void SetScaled(bool Scaled);
    QString GetEmptyText() const { return FEmptyText; }
    void SetEmptyText(const QString &Text);

private:
    TKestTransformationMode FTransformMode = TKestTransformationMode::FastTransformation;
    TKestImageWrapMode FWrapMode = TKestImageWrapMode::Original;
    bool FScaled = true;
    QString FEmptyText;
};

class TKestGridPictureEditor : public TKestGridControlEditor<TKestPictureEdit>
{
public:
    void UpdateContext(const Variant &Value) override;
    void RepositoryUpdated() override;
    void PaintEvent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option) override;

    // What the cell paints outside edit mode (possibly reduced) and the picture's own size.
    const QImage &GetDisplayBitmap() const { return FDisplayBitmap; }
    QSize GetDisplaySize() const { return FDisplaySize; }

protected:
    TKestPictureEdit *MakeControl(QWidget *Parent) override;
    void SetValueToControl(const Variant &Value) override;
    Variant ControlValue() const override;
    void FreeControl(TKestPictureEdit *Ended) override;

private:
    const TKestGridPictureEditorRepository *PictureRepository() const;

    QImage FDisplayBitmap;
    QSize FDisplaySize{0, 0};
};

// The rectangle a picture of Size takes in R: scaled to fit R keeping its proportions
// when Scaled, else its own size; placed by the alignments.
TRect PictureRect(QSize Size, const TRect &R, bool Scaled, TAlignment Alignment, TVerticalAlignment VerticalAlignment);
