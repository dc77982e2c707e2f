#pragma once

// A column's own in-place editor outside the grid, as the filter dialog's "Find what:"
// field: the site creates the editor from the column's repository, opens it with the
// column's default value and puts its control into a container that it always fills.
//
//   TKestGridFindWhatContainer   the field: a plain widget whose editor control covers it
//   TKestGridEditorSiteImpl      the editor site of one field; owns the editor
//
// The editor owns its control, so the container only watches it (a QPointer): after the
// editor is replaced or freed the container holds nothing instead of a freed control.

#include "KestGridContracts.h"
#include "KestVariant.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class TKestGridTableColumn;

class TKestGridFindWhatContainer : public QWidget
{
public:
    static constexpr int DefaultWidth = 50;
    static constexpr int DefaultHeight = 18;

    explicit TKestGridFindWhatContainer(QWidget *Owner = nullptr);

    // Watches Widget (owned by its editor): it becomes a child covering the container.
    void SetEditor(QWidget *Widget);
    QWidget *GetEditor() const { return FEditorWidget; }
    // The editor control's size hint, 50 x 18 without one.
    QSize GetSizeHint() const;
    QSize sizeHint() const override { return GetSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    QPointer<QWidget> FEditorWidget; // not owned
};

class TKestGridEditorSiteImpl : public TKestGridEditorSiteAbstract
{
public:
    explicit TKestGridEditorSiteImpl(TKestGridFindWhatContainer *ContainerWidget);
    ~TKestGridEditorSiteImpl() override;
    TKestGridEditorSiteImpl(const TKestGridEditorSiteImpl &) = delete;
    TKestGridEditorSiteImpl &operator=(const TKestGridEditorSiteImpl &) = delete;

    // --- editor site ---------------------------------------------------------------
    void Update(bool) override {}
    TKestGridModelDataBinding *GetDataBinding() const override;
    // The value edited belongs to no row.
    TModelIndex GetModelIndex() const override { return TModelIndex::Null(); }
    QWidget *GetParent() const override;
    TRect GetGeometry() const override;
    // A tooltip under the field (the application's validation refused the value).
    void ShowHint(const QString &Text) override;

    TKestGridTableColumn *GetColumn() const { return FColumn; }
    // Frees the current editor and, for a column, opens its column's editor in the field.
    void SetColumn(TKestGridTableColumn *Column);
    TKestGridEditorAbstract *GetEditor() const { return FEditor.get(); }
    // False (with the hint shown) when the application's validation refuses the value the
    // user typed; True without an editor.
    bool ValidateEditor();
    // The value typed: unassigned without an editor or when validation refuses it, so
    // that a filter never takes a value the user did not enter.
    Variant GetEditorValue();
    QString GetLastHint() const { return FLastHint; }

private:
    static void SelectWholeText(QWidget *Widget);
    void FreeEditor();

    QPointer<TKestGridFindWhatContainer> FContainerWidget; // not owned: the dialog's form owns it
    TKestGridTableColumn *FColumn = nullptr;               // not owned
    std::unique_ptr<TKestGridEditorAbstract> FEditor;
    QString FLastHint;
};
