#pragma once

// The check box kind: a Boolean shown by a QCheckBox that stays in the cell for the
// editor's whole life, not only in edit mode. A click changes the value only while the
// view has the editor in edit mode; outside it the box lets the mouse through to the grid
// (which opens the editor and, by the kind's eating policy, hands the press on to the box),
// and a change made otherwise is put back to the cell's value at once.

#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"

#include <QCheckBox>

class TKestGridCheckBoxEditorRepository : public TKestGridEditorRepository
{
public:
    TKestGridCheckBoxEditorRepository();

    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override;
    // "True" when the value is a true Boolean (or converts to one), else "False".
    QString ValueToText(const Variant &Value) const override;

    // Kept for the application: the box always gets a plain Boolean.
    bool IsTristate() const { return FTristate; }
    void SetTristate(bool Tristate);
    bool GetNativeStyle() const { return FNativeStyle; }
    void SetNativeStyle(bool NativeStyle);

private:
    bool FTristate = false;
    bool FNativeStyle = true;
};

// The box of a cell: it covers the cell and draws its indicator, without a caption, where
// the alignment puts it; only that indicator takes clicks. Without native style it draws
// the box of the style book instead of the platform's. The indicator follows the view's
// zoom through SetScale, kept inside the widget.
class TKestGridCheckEdit : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

    bool GetNativeStyle() const { return FNativeStyle; }
    void SetNativeStyle(bool NativeStyle);
    Qt::Alignment GetAlignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment Alignment);
    float GetScale() const { return FScale; }
    void SetScale(float Scale);
    // The indicator's place in the widget.
    QRect IndicatorRect() const;

protected:
    void paintEvent(QPaintEvent *Event) override;
    bool hitButton(const QPoint &Pos) const override;
    // The arrow keys go on to the grid: a button would move Qt's focus among its siblings.
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void PaintStyledIndicator(QPainter &Painter, const QRect &Rect) const;

    bool FNativeStyle = true;
    Qt::Alignment FAlignment = Qt::AlignCenter;
    float FScale = 1.0f;
};

class TKestGridCheckBoxEditor : public TKestGridEditor
{
public:
    ~TKestGridCheckBoxEditor() override;

    // Only the flag: the box lives in every mode.
    void SetEditMode(bool Mode) override;
    void UpdateContext(const Variant &Value) override;
    // Creates the box on first demand.
    QWidget *GetCellWidget() override;
    void RepositoryUpdated() override;

    TKestGridCheckEdit *CheckEdit() const { return FCheckEdit.get(); }

protected:
    void CreateEditModeContext() override;
    void DestroyEditModeContext() override;
    void SetValueToControl(const Variant &Value) override;

private:
    void CheckChanged();
    void UpdateInputTransparency();

    TKestOwnedControl<TKestGridCheckEdit> FCheckEdit;
};

// A value as a Boolean for a check box: False for what has none (Null, texts that are no
// Boolean or number).
bool VariantToCheckState(const Variant &Value);
