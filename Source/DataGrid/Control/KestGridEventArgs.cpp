/*
 * Implements the argument methods that need the full column, view or hit-information classes,
 * which the header only declares. The binding and index lookups cache nothing: each call goes
 * afresh through the column's view or the editor's site.
 */
#include "KestGridEventArgs.h"

#include "KestGridColumnBase.h"
#include "KestGridHitInfo.h"
#include "KestGridViewBase.h"

TKestGridModelDataBinding *TKestGridEditorEventArgs::GetDataBinding() const
{
    // A column that is in no view answers null just as a missing column does.
    if (!FColumn || !FColumn->GetView())
        return nullptr;
    return FColumn->GetView()->GetDataBinding(FColumn);
}

QString TKestGridEditorValidationEventArgs::DefaultErrorHint()
{
    return QStringLiteral("Validation Error: Value is not valid.");
}

// Editor may be null. The hint starts as the default text, so GetErrorHint has something to answer
// even when no handler sets one.
TKestGridEditorValidationEventArgs::TKestGridEditorValidationEventArgs(TKestGridEditorAbstract *Editor,
                                                                       const Variant &EditingValue,
                                                                       const Variant &EditValue)
    : FHint(DefaultErrorHint()), FEditingValue(EditingValue), FEditValue(EditValue), FEditor(Editor)
{
}

void TKestGridEditorValidationEventArgs::SetEditingValue(const Variant &Value)
{
    FEditingValue = Value;
    FEditingValueModified = true;
}

TKestGridModelDataBinding *TKestGridEditorValidationEventArgs::GetDataBinding() const
{
    const TKestGridEditorSiteAbstract *Site = FEditor ? FEditor->GetSite() : nullptr;
    return Site ? Site->GetDataBinding() : nullptr;
}

TModelIndex TKestGridEditorValidationEventArgs::GetModelIndex() const
{
    const TKestGridEditorSiteAbstract *Site = FEditor ? FEditor->GetSite() : nullptr;
    return Site ? Site->GetModelIndex() : TModelIndex::Null();
}

TKestGridSummaryTextEventArgs::TKestGridSummaryTextEventArgs(TKestGridModelDataBinding *DataBinding,
                                                             TKestGridSummaryType SummaryType, const Variant &Value,
                                                             const QString &Text, const TKestPalette &Palette)
    : FDataBinding(DataBinding), FText(Text), FType(SummaryType), FValue(Value), FPalette(Palette)
{
}

TKestGridContextMenuEventArgs::TKestGridContextMenuEventArgs(TKestGridViewBase *View, QMenu *ContextMenu,
                                                             std::unique_ptr<TKestGridHitInfo> Info)
    : FView(View), FContextMenu(ContextMenu), FHitInfo(std::move(Info))
{
}

// Defaulted here, where TKestGridHitInfo is complete: unique_ptr needs the full type to delete the
// object it owns.
TKestGridContextMenuEventArgs::~TKestGridContextMenuEventArgs() = default;
