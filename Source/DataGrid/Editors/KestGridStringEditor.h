#pragma once

// The string kind: one line of text, edited in a QLineEdit. Its settings add a maximum
// length, password echo, an input mask (kept for the application; nothing applies it)
// and a hyperlink look (a hand cursor over the cell outside edit mode).

#include "KestGridEditor.h"
#include "KestGridEditorRepository.h"

#include <QLineEdit>

class TKestGridStringEditorRepository : public TKestGridEditorRepository
{
public:
    TKestGridStringEditorRepository();

    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override;

    QString GetInputMask() const { return m_inputMask; }
    void SetInputMask(const QString &Mask);
    bool GetPasswordEchoMode() const { return FPasswordEchoMode; }
    void SetPasswordEchoMode(bool Password);
    // 0 or less: no limit.
    int GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int MaxLength);
    bool IsHLink() const { return FHlink; }
    void SetHLink(bool HLink);

private:
    QString m_inputMask;
    bool FPasswordEchoMode = false;
    int m_maxLength = -1;
    bool FHlink = false;
};

class TKestGridStringEditor : public TKestGridControlEditor<QLineEdit>
{
public:
    void RepositoryUpdated() override;
    void PaintEvent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option) override;
    void MouseOverEvent(const TPoint &Pos) override;
    void MouseOutEvent() override;

    // The text a cell shows for Value: cut to the maximum length, masked for passwords.
    QString CellText(const Variant &Value) const;

protected:
    QLineEdit *MakeControl(QWidget *Parent) override;
    void SetValueToControl(const Variant &Value) override;
    Variant ControlValue() const override;

private:
    const TKestGridStringEditorRepository *StringRepository() const;
    // The box's length limit: the setting, but never below the text it holds, so a longer
    // stored value is not cut by opening it.
    void ApplyMaxLength(QLineEdit &Box, int TextLength) const;
};
