/*
 * Cell values holding encoded image bytes follow separate routes here. ValueToText and HeightHint
 * need only the picture's dimensions, UpdateContext takes a decoded image from the shared cache
 * for PaintEvent to draw, and SetValueToControl hands the bytes to the picture edit. PaintEvent
 * reads no cell value itself, so a new value shows only after UpdateContext has run outside edit
 * mode. Edits travel back through OnDataChange, which reports the control's bytes with
 * ControlValueChanged.
 */
#include "KestGridPictureEditor.h"

#include "KestPainter.h"
#include "KestPictureData.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"

TKestGridPictureEditorRepository::TKestGridPictureEditorRepository()
{
    SetAlignment(taCenter);
    SetVerticalAlignment(taVerticalCenter);
    SetKindDefaultValues(Variant(QByteArray()), Variant(QByteArray()));
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridPictureEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridPictureEditor>();
}

QString TKestGridPictureEditorRepository::ValueToText(const Variant &Value) const
{
    const QSize Size = PictureSize(PictureBytes(Value));
    return QStringLiteral("[Picture %1x%2]").arg(Size.width()).arg(Size.height());
}

// Scales the picture's height by cell width over picture width: a 40x10 picture at width 10 gives
// 2.5, returned as 2. The width test keeps a value without a picture from dividing by zero.
int TKestGridPictureEditorRepository::HeightHint(int Width, const Variant &Value)
{
    const QSize Size = PictureSize(PictureBytes(Value));
    if (Size.width() <= 0)
        return -1;
    return RoundHalfEven(float(Width) / float(Size.width()) * float(Size.height()));
}

void TKestGridPictureEditorRepository::SetTransformMode(TKestTransformationMode Mode)
{
    FTransformMode = Mode;
    Changed();
}

void TKestGridPictureEditorRepository::SetWrapMode(TKestImageWrapMode Mode)
{
    Assign(FWrapMode, Mode);
}

void TKestGridPictureEditorRepository::SetScaled(bool Scaled)
{
    FScaled = Scaled;
    Changed();
}

void TKestGridPictureEditorRepository::SetEmptyText(const QString &Text)
{
    FEmptyText = Text;
    Changed();
}

// --- editor ----------------------------------------------------------------------------

const TKestGridPictureEditorRepository *TKestGridPictureEditor::PictureRepository() const
{
    return static_cast<const TKestGridPictureEditorRepository *>(Repository());
}

void TKestGridPictureEditor::UpdateContext(const Variant &Value)
{
    // In edit mode the display bitmap keeps the picture from before.
    if (!IsEditMode()) {
        // The size is kept beside the image because PaintEvent computes the target rectangle from
        // it, not from the bitmap's own dimensions.
        TKestDisplayPicture Picture = TKestPictureCache::Instance().Find(PictureBytes(Value));
        FDisplayBitmap = std::move(Picture.Image);
        FDisplaySize = Picture.Size;
    }
    TKestGridControlEditor::UpdateContext(Value);
}

TKestPictureEdit *TKestGridPictureEditor::MakeControl(QWidget *Parent)
{
    auto *Edit = new TKestPictureEdit(Parent);
    Edit->OnDataChange = [this](QObject *) { ControlValueChanged(ControlValue(), false); };
    return Edit;
}

void TKestGridPictureEditor::FreeControl(TKestPictureEdit *Ended)
{
    // The callback captures this editor, so it is dropped before the edit is handed over for
    // freeing; a later data change in the ended edit then can't reach the editor.
    Ended->OnDataChange = nullptr;
    FreeControlLater(Ended);
}

void TKestGridPictureEditor::RepositoryUpdated()
{
    TKestPictureEdit *Edit = Control();
    if (!Edit || !Repository())
        return;
    TUpdateBracket Bracket(*this);
    if (Edit->isEnabled() != Repository()->GetEnabled())
        Edit->setEnabled(Repository()->GetEnabled());
}

void TKestGridPictureEditor::SetValueToControl(const Variant &Value)
{
    TKestPictureEdit *Edit = Control();
    if (!Edit)
        return;
    TUpdateBracket Bracket(*this);
    Edit->SetData(PictureBytes(Value));
}

Variant TKestGridPictureEditor::ControlValue() const
{
    return Control() ? Variant(Control()->GetData()) : Variant();
}

void TKestGridPictureEditor::PaintEvent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option)
{
    const TKestGridPictureEditorRepository *Settings = PictureRepository();
    if (!Settings)
        return;
    // Either a null bitmap or a width or height of zero counts as no picture; with no EmptyText
    // set, nothing is painted.
    if (FDisplayBitmap.isNull() || FDisplaySize.isEmpty()) {
        if (Settings->GetEmptyText().isEmpty())
            return;
        SetCellTextPen(Painter, Option);
        DrawTextInRect(Painter, Settings->GetEmptyText(), Option.Rect, Settings->GetAlignment(),
                       Option.VerticalAlignment, false);
        return;
    }
    const TRect Target = PictureRect(FDisplaySize, Option.Rect, Settings->isScaled(), Settings->GetAlignment(),
                                     Settings->GetVerticalAlignment());
    Painter.DrawBitmap(Target, FDisplayBitmap,
                       Settings->GetTransformMode() == TKestTransformationMode::FastTransformation);
}

// Tries the width first and falls back to the height when the result is too tall. A 200x100
// picture in a 100x25 rectangle gets scale 0.5, but 50 exceeds 25, so the scale becomes 0.25 and
// the picture 50x25. An empty size skips the divisions and keeps scale 1.
TRect PictureRect(QSize Size, const TRect &R, bool Scaled, TAlignment Alignment, TVerticalAlignment VerticalAlignment)
{
    float Scale = 1.0f;
    if (Scaled && Size.width() > 0 && Size.height() > 0) {
        Scale = float(R.Width()) / float(Size.width());
        if (float(Size.height()) * Scale > float(R.Height()))
            Scale = float(R.Height()) / float(Size.height());
    }
    // The casts drop fractions: 100x33 at scale 0.5 is placed as 50x16.
    const TSize Drawn(int(float(Size.width()) * Scale), int(float(Size.height()) * Scale));
    return AlignSizeInRect(Alignment, VerticalAlignment, Drawn, R);
}
