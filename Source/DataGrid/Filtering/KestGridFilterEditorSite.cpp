/*
 * Hosts one column's in-place editor in a plain container widget, apart from the grid's rows.
 * SetColumn frees the old editor, creates a new one from the column's repository, loads its start
 * value and hands its control to the container, which stretches it over its whole area.
 * ValidateEditor and GetEditorValue then work on that same editor. It stays with the site until
 * FreeEditor destroys it, on the next SetColumn or in the destructor.
 */
#include "KestGridFilterEditorSite.h"

#include "KestGridDateTimeEditors.h"

#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableColumn.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QToolTip>

// ---------------------------------------------------------------------------------
// TKestGridFindWhatContainer

TKestGridFindWhatContainer::TKestGridFindWhatContainer(QWidget *Owner) : QWidget(Owner) {}

// Null just clears the pointer: the former control is neither hidden nor reparented here, so
// removing it is up to its owner.
void TKestGridFindWhatContainer::SetEditor(QWidget *Widget)
{
    FEditorWidget = Widget;
    if (!Widget)
        return;
    Widget->setParent(this);
    Widget->setGeometry(rect());
}

QSize TKestGridFindWhatContainer::GetSizeHint() const
{
    return FEditorWidget ? FEditorWidget->sizeHint() : QSize(DefaultWidth, DefaultHeight);
}

void TKestGridFindWhatContainer::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    if (FEditorWidget)
        FEditorWidget->setGeometry(rect());
}

// ---------------------------------------------------------------------------------
// TKestGridEditorSiteImpl

TKestGridEditorSiteImpl::TKestGridEditorSiteImpl(TKestGridFindWhatContainer *ContainerWidget)
    : FContainerWidget(ContainerWidget)
{
}

// The body runs before the members are destroyed, so an editor that calls back while it closes
// still finds the container pointer and the hint.
TKestGridEditorSiteImpl::~TKestGridEditorSiteImpl()
{
    FreeEditor();
}

TKestGridModelDataBinding *TKestGridEditorSiteImpl::GetDataBinding() const
{
    return FColumn ? FColumn->GetDataBinding() : nullptr;
}

QWidget *TKestGridEditorSiteImpl::GetParent() const
{
    return FContainerWidget;
}

TRect TKestGridEditorSiteImpl::GetGeometry() const
{
    if (!FContainerWidget)
        return TRect();
    return TRect(0, 0, FContainerWidget->width(), FContainerWidget->height());
}

void TKestGridEditorSiteImpl::ShowHint(const QString &Text)
{
    FLastHint = Text;
    // showText expects global coordinates. In a field 18 high the point is (0, 20) before mapping.
    if (FContainerWidget && !Text.isEmpty())
        QToolTip::showText(FContainerWidget->mapToGlobal(QPoint(0, FContainerWidget->height() + 2)), Text,
                           FContainerWidget);
}

void TKestGridEditorSiteImpl::FreeEditor()
{
    if (!FEditor)
        return;
    if (FEditor->IsEditMode())
        FEditor->SetEditMode(false);
    FEditor.reset();
    if (FContainerWidget)
        FContainerWidget->SetEditor(nullptr);
}

// A null column, or one without a repository, leaves the field empty. A column with a repository
// must also have a data binding, a view and a model controller, as they are used unchecked.
void TKestGridEditorSiteImpl::SetColumn(TKestGridTableColumn *Column)
{
    FreeEditor();
    // Set before InitEditor, which receives this site and may ask it for the data binding.
    FColumn = Column;
    TKestGridEditorRepositoryAbstract *Repository = Column ? Column->GetEditorRepository() : nullptr;
    if (!Repository)
        return;
    FEditor = Repository->CreateEditor();
    FEditor->InitEditor(Repository, this);
    const auto DefaultValue = [Column](TModelItemDataRole Role) {
        Variant Value;
        const TKestGridModelDataBinding *Binding = Column->GetDataBinding();
        Column->GetView()->GetModelController()->GetDefaultValue(Binding->GetColumn(), Role, Value);
        return Value;
    };
    // A date field starts empty: the kind's default, today, is no date searched for.
    const bool Dated = dynamic_cast<const TKestGridDateTimeEditorRepository *>(Repository);
    const TKestGridModelDataBinding *Binding = Column->GetDataBinding();
    // The value is loaded twice: in the display role before edit mode starts, and in the edit role
    // once it is on.
    FEditor->UpdateContext(Dated ? Variant::Null() : DefaultValue(Binding->GetDisplayRole()));
    FEditor->SetEditMode(true);
    FEditor->UpdateContext(Dated ? Variant::Null() : DefaultValue(Binding->GetEditRole()));
    if (QWidget *Widget = FEditor->GetCellWidget()) {
        Widget->setEnabled(true);
        Widget->setVisible(true);
        if (FContainerWidget)
            FContainerWidget->SetEditor(Widget);
        SelectWholeText(Widget);
    }
}

// What is typed first replaces the field's start value: "14" over the 0 of a number
// field is 14, not 140.
void TKestGridEditorSiteImpl::SelectWholeText(QWidget *Widget)
{
    if (auto *Spin = qobject_cast<QAbstractSpinBox *>(Widget))
        Spin->selectAll();
    else if (auto *Line = qobject_cast<QLineEdit *>(Widget))
        Line->selectAll();
}

bool TKestGridEditorSiteImpl::ValidateEditor()
{
    // Cleared first, so a hint found afterwards comes from this validation and not from an earlier
    // one.
    FLastHint.clear();
    return !FEditor || FEditor->Validate();
}

Variant TKestGridEditorSiteImpl::GetEditorValue()
{
    // Validates again on each call, and unlike ValidateEditor leaves the previous hint in place.
    if (!FEditor || !FEditor->Validate())
        return Variant();
    return FEditor->GetContextValue();
}
