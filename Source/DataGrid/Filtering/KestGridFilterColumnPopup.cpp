#include "KestGridFilterColumnPopup.h"

#include "KestDataGrid.h"
#include "KestDeleteManager.h"
#include "KestGridAction.h"
#include "KestGridCheckBoxEditor.h"
#include "KestGridFilterValueModel.h"
#include "KestGridModel.h"
#include "KestGridModelController.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridTableViewOptions.h"
#include "KestStyledPrimitive.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int LinkTopMargin = 2;
constexpr double LinkFontScale = 0.8;
constexpr int CheckColumnWidth = 30;
constexpr TAlphaColor ValuesBorderColor = 0xFF808080;

// Values of different texts can still be one value (0 and -0): it is added once.
void DisableViewCommands(TKestGridTableView &View)
{
    for (const std::unique_ptr<TKestAction> &Action : View.GetActionList())
        if (Action)
            Action->setEnabled(false);
}

void AddValueOnce(TKestGridFilterValueCondition &Condition, const Variant &Value)
{
    try {
        Condition.AddValue(Value);
    } catch (const std::invalid_argument &) {
    }
}

} // namespace

// ---------------------------------------------------------------------------------
// TKestGridFilterColumnPopup

TKestGridFilterColumnPopup::TKestGridFilterColumnPopup(QWidget *Owner, TKestGridTableColumn *Column)
    : TKestPopupBase(Owner, true, true, false), FView(Column->GetTableView()), FColumn(Column)
{
    SetStyleLookup(QStringLiteral("menuviewstyle"));
    auto *Widget = new TKestGridFilterPopupWidget(this, Column);
    Widget->setContentsMargins(TKestGridFilterPopupWidget::ContentMargin, TKestGridFilterPopupWidget::ContentMargin,
                               TKestGridFilterPopupWidget::ContentMargin, TKestGridFilterPopupWidget::ContentMargin);
    SetCentralWidget(Widget);
    Widget->GridView()->OnEditorModify = [this](TKestGridViewBase *, TKestGridEditorAbstract *) {
        ValuesEditorModify();
    };
    GetOkButton()->setEnabled(false);
}

TKestGridFilterColumnPopup::~TKestGridFilterColumnPopup()
{
    // The content goes while the popup is still whole: closing an open value editor puts
    // its widget back into the values grid, which must not happen inside a half-freed window.
    SetCentralWidget(nullptr);
}

TKestGridFilterPopupWidget *TKestGridFilterColumnPopup::PopupWidget() const
{
    return static_cast<TKestGridFilterPopupWidget *>(GetCentralWidget());
}

void TKestGridFilterColumnPopup::Popup(const TPoint &ScreenPosition, int Width)
{
    if (IsOpen()) {
        ClosePopup();
        return;
    }
    // The press on the filter button that closed the popup must not open it again.
    if (ClosedByThisPress())
        return;
    PopupWidget()->InitializeGridSettings();
    const TKestGridFilterValueModel &Values = *PopupWidget()->ValueModel();
    FOpenedChecks.assign(Values.Count(), false);
    for (size_t Row = 0; Row < Values.Count(); ++Row)
        FOpenedChecks[Row] = Values.IsActive(Row);
    GetOkButton()->setEnabled(false);
    resize(Width, HeightHint());
    TKestPopupBase::Popup(QPoint(ScreenPosition.X, ScreenPosition.Y));
    PopupWidget()->ValuesGrid()->setFocus();
    PopupWidget()->FocusFirstValue();
}

bool TKestGridFilterColumnPopup::eventFilter(QObject *Watched, QEvent *Event)
{
    const bool Key = Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease;
    if (Key && IsOpen() && PopupWidget()->IsInValuesList(Watched) && ValuesListKey(*static_cast<QKeyEvent *>(Event)))
        return true;
    return TKestPopupBase::eventFilter(Watched, Event);
}

bool TKestGridFilterColumnPopup::ValuesListKey(const QKeyEvent &Event)
{
    if (Event.modifiers() & ~Qt::KeypadModifier)
        return false;
    // The release of a key taken here must not reach a check box either (it toggles on release).
    const bool Press = Event.type() == QEvent::KeyPress;
    TKestGridFilterPopupWidget &Widget = *PopupWidget();
    switch (Event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (Press)
            Widget.MoveFocusedValue(Event.key() == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_Space:
        if (Press && !Event.isAutoRepeat() && Widget.ToggleFocusedValue())
            ValuesEditorModify();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As the Ok button: nothing until a check changed.
        if (Press && GetOkButton()->isEnabled())
            OkClick();
        return true;
    case Qt::Key_Escape:
        if (Press)
            CancelClick();
        return true;
    default:
        return false;
    }
}

void TKestGridFilterColumnPopup::ValuesEditorModify()
{
    GetOkButton()->setEnabled(true);
}

int TKestGridFilterColumnPopup::HeightHint() const
{
    const TKestGridFilterPopupWidget *Widget = PopupWidget();
    const QMargins Margins = Widget->contentsMargins();
    return Widget->Header()->height() + Widget->ValuesGrid()->GetDefaultSize().Height()
           + 3 * GetOkButton()->sizeHint().height() + Margins.top() + Margins.bottom();
}

void TKestGridFilterColumnPopup::OkClick()
{
    // A click queued before the popup closed (a second click on Ok) does nothing.
    if (!IsOpen())
        return;
    PopupWidget()->GridView()->CloseEditor();
    SetCustomFilter(); // may discard the popup: freed on the next idle turn, not now
    TKestPopupBase::OkClick();
}

void TKestGridFilterColumnPopup::CancelClick()
{
    TKestGridFilterPopupWidget &Widget = *PopupWidget();
    Widget.GridView()->HideEditor();
    TKestGridFilterValueModel &Values = *Widget.ValueModel();
    for (size_t Row = 0; Row < Values.Count() && Row < FOpenedChecks.size(); ++Row)
        if (Values.IsActive(Row) != FOpenedChecks[Row])
            Values.SetActive(Row, FOpenedChecks[Row]);
    Widget.GridView()->GetModelController()->Refresh();
    GetOkButton()->setEnabled(false);
    TKestPopupBase::CancelClick();
}

TKestGridFilterValueCondition &TKestGridFilterColumnPopup::ResetColumnCondition(TKestGridFilterValueOperator Op)
{
    FView->GetFilter()->Clear();
    if (!FColumn->GetFilterCondition())
        FColumn->SetFilterCondition(std::make_unique<TKestGridFilterValueCondition>(FView->GetFilter()));
    TKestGridFilterValueCondition &Condition = *FColumn->GetFilterCondition();
    Condition.ClearValues();
    TKestGridModelDataBinding *Binding = FColumn->GetDataBinding();
    // The stored values, as the list shows them: a column of numbers with a text editor
    // compares numbers with numbers.
    Condition.SetDataBinding(&Binding->StoredValues());
    Condition.SetModelRole(Binding->GetDisplayRole());
    Condition.SetValueOperator(Op);
    return Condition;
}

void TKestGridFilterColumnPopup::SetCustomFilter()
{
    InViewUpdate(*FView, [this] {
        TKestGridFilterValueCondition *Condition = nullptr;
        const TKestGridFilterValueModel &Values = *PopupWidget()->ValueModel();
        for (size_t Row = 0; Row < Values.Count(); ++Row) {
            if (!Values.IsActive(Row))
                continue;
            if (!Condition)
                Condition = &ResetColumnCondition(FilterEqual);
            AddValueOnce(*Condition, Values.Value(Row));
        }
        if (!Condition) {
            FColumn->SetFilterCondition(nullptr);
            Discard();
        }
        if (FView->UpdateFilterFromColumns()) {
            FView->ShowFilterPanel();
            // An active filter took a new root: the rows follow it at the end of the update.
            FView->FilterChanged();
        } else {
            FView->HideFilterPanel();
        }
    });
}

void TKestGridFilterColumnPopup::SetBlankValueFilter(TKestGridFilterValueOperator Op)
{
    InViewUpdate(*FView, [this, Op] {
        ResetColumnCondition(Op).AddValue(Variant());
        FView->ShowFilterPanel();
        FView->UpdateFilterFromColumns();
        FView->GetFilter()->SetActive(true);
        FView->FilterChanged();
    });
}

void TKestGridFilterColumnPopup::SetBlanksFilter()
{
    SetBlankValueFilter(FilterEqual);
}

void TKestGridFilterColumnPopup::SetNoBlanksFilter()
{
    SetBlankValueFilter(FilterNotEqual);
}

void TKestGridFilterColumnPopup::Discard()
{
    if (FColumn->GetFilterPopup() != this)
        return;
    std::unique_ptr<TKestGridColumnFilterPopupAbstract> Self = FColumn->TakeFilterPopup();
    hide();
    DeleteLater(std::move(Self));
}

// ---------------------------------------------------------------------------------
// TKestGridFilterPopupWidget

TKestGridFilterPopupWidget::TKestGridFilterPopupWidget(TKestGridFilterColumnPopup *Popup, TKestGridTableColumn *Column)
    : QWidget(Popup), FPopup(Popup), FColumn(Column)
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0); // the widget's own margins of 3 are the room
    Layout->setSpacing(0);

    FHeader = new QWidget(this);
    FHeader->setFixedHeight(HeaderHeight);
    auto *HeaderLayout = new QVBoxLayout(FHeader);
    HeaderLayout->setContentsMargins(ContentMargin, ContentMargin, 0, 0);
    HeaderLayout->setSpacing(0);
    HeaderLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Layout->addWidget(FHeader);

    FValuesGrid = new TKestCustomDataGrid(this);
    FValuesGrid->SetViewType(TKestCustomDataGrid::TableView);
    Layout->addWidget(FValuesGrid, 1);
    InitializeGridSettings();

    TKestGridTableView &View = *GridView();
    // The list is no grid to arrange: none of a grid's view commands (grouping, zoom, the
    // filter dialog, sorting) reaches it by its keys.
    DisableViewCommands(View);
    InViewUpdate(View, [&] {
        FValueModel = CreateValueModel();
        View.SetModel(FValueModel.get(), TModelIndex::Null());
        TKestGridTableColumn *Check = View.GetTableColumn(TKestGridFilterValueModel::CheckColumn);
        Check->SetHorSizingEnabled(false);
        Check->SetMinWidth(CheckColumnWidth);
        Check->SetMaxWidth(CheckColumnWidth);
        Check->SetEditorType(CheckBoxEditorType);
        if (auto *Box = dynamic_cast<TKestGridCheckBoxEditorRepository *>(Check->GetEditorRepository())) {
            Box->SetNativeStyle(true);
            Box->SetAlignment(taCenter);
        }
        View.GetTableColumn(TKestGridFilterValueModel::TextColumn)->SetCaption(QStringLiteral("Set Filter by Value"));
    });

    CreateToolButton(QStringLiteral("Blanks"), &TKestGridFilterPopupWidget::BlanksClick);
    CreateToolButton(QStringLiteral("No blanks"), &TKestGridFilterPopupWidget::NoBlanksClick);
    CreateToolButton(QStringLiteral("Select All"), &TKestGridFilterPopupWidget::SelectAllClick);
    CreateToolButton(QStringLiteral("Unselect All"), &TKestGridFilterPopupWidget::UnselectAllClick);
    FValuesGrid->setFocus();
}

TKestGridFilterPopupWidget::~TKestGridFilterPopupWidget()
{
    // An open value editor is cancelled first, while every widget around it still lives;
    // then the grid, whose view holds the model until the grid goes.
    GridView()->HideEditor();
    delete FValuesGrid;
    FValuesGrid = nullptr;
}

TKestGridTableView *TKestGridFilterPopupWidget::GridView() const
{
    return static_cast<TKestGridTableView *>(FValuesGrid->GetRootView());
}

TKestSpeedButton *TKestGridFilterPopupWidget::LinkButton(int Index) const
{
    return FLinks.at(size_t(Index));
}

std::unique_ptr<TKestGridFilterValueModel> TKestGridFilterPopupWidget::CreateValueModel() const
{
    return CreateColumnValueModel(*FColumn);
}

void TKestGridFilterPopupWidget::InitializeGridSettings()
{
    TKestGridTableViewOptions &Options = *GridView()->TableOptions();
    Options.SetTransparentBackground(true);
    Options.SetColumnAutoWidth(true);
    Options.SetColumnsQuickCustomization(false);
    Options.SetGroupingEnabled(false);
    Options.SetGroupsHeader(false);
    Options.SetColumnsHeader(false);
    Options.SetFocusFollowsMouse(true);
    Options.SetColumnHidingEnabled(false);
    Options.SetGridLines(LinesNone);
    Options.SetScrollBars(ScrollBoth);
    Options.SetFilterEnabled(false);
    Options.SetBorderWidth(0);
    Options.SetBorderColor(ValuesBorderColor);
    Options.SetAlternatingRowColors(false);
    Options.SetFastScrollEffect(true);
    Options.SetMainMenuEnabled(false);
    Options.SetZoomEnabled(false); // the list keeps the size it opens with
}

TKestSpeedButton *TKestGridFilterPopupWidget::CreateToolButton(const QString &Caption,
                                                              void (TKestGridFilterPopupWidget::*OnClick)())
{
    auto *Button = new TKestSpeedButton(FHeader);
    QFont Font = Button->font();
    Font.setPointSizeF(Font.pointSizeF() * LinkFontScale);
    Font.setUnderline(true);
    Button->setFont(Font);
    Button->setCursor(Qt::PointingHandCursor);
    Button->setFixedSize(LinkWidth, LinkHeight - LinkTopMargin);
    Button->setText(Caption);
    Button->setFocusPolicy(Qt::TabFocus);
    auto *HeaderLayout = static_cast<QVBoxLayout *>(FHeader->layout());
    HeaderLayout->addSpacing(LinkTopMargin);
    HeaderLayout->addWidget(Button);
    // Queued: Blanks and No blanks may free the popup this button belongs to.
    connect(Button, &QAbstractButton::clicked, this, [this, OnClick] { (this->*OnClick)(); }, Qt::QueuedConnection);
    FLinks.push_back(Button);
    return Button;
}

void TKestGridFilterPopupWidget::BlanksClick()
{
    FPopup->SetBlanksFilter();
    FPopup->ClosePopup();
}

void TKestGridFilterPopupWidget::NoBlanksClick()
{
    FPopup->SetNoBlanksFilter();
    FPopup->ClosePopup();
}

void TKestGridFilterPopupWidget::FocusFirstValue()
{
    TKestGridTableView &View = *GridView();
    if (!View.GetFocusedRow() && View.GetRowCount() > 0)
        View.SetFocusedRowIndex(0, {}, {});
}

bool TKestGridFilterPopupWidget::IsInValuesList(const QObject *Object) const
{
    return Object == FValuesGrid
           || (Object && Object->isWidgetType() && FValuesGrid->isAncestorOf(static_cast<const QWidget *>(Object)));
}

void TKestGridFilterPopupWidget::MoveFocusedValue(int Step)
{
    TKestGridTableView &View = *GridView();
    View.CloseEditor();
    const int Count = View.GetRowCount();
    if (Count == 0)
        return;
    const int Row = View.GetFocusedRow() ? View.GetFocusedRowIndex() + Step : 0;
    View.SetFocusedRowIndex(std::clamp(Row, 0, Count - 1), {}, {});
}

bool TKestGridFilterPopupWidget::ToggleFocusedValue()
{
    TKestGridTableView &View = *GridView();
    // A check changed in the open editor is posted first, so that the toggle starts from it.
    View.CloseEditor();
    const PKestGridRow Row = View.GetFocusedRow();
    const int ModelRow = Row ? Row->GetModelRowIndex() : -1;
    if (ModelRow < 0 || size_t(ModelRow) >= FValueModel->Count())
        return false;
    FValueModel->SetActive(size_t(ModelRow), !FValueModel->IsActive(size_t(ModelRow)));
    View.GetModelController()->Refresh();
    return true;
}

void TKestGridFilterPopupWidget::SelectAllClick()
{
    SetAllActive(true);
}

void TKestGridFilterPopupWidget::UnselectAllClick()
{
    SetAllActive(false);
}

void TKestGridFilterPopupWidget::SetAllActive(bool Active)
{
    // A check changed in the open editor is posted first, so that it does not overwrite
    // the change made here when the editor closes later.
    GridView()->CloseEditor();
    FValueModel->SetAllActive(Active);
    GridView()->GetModelController()->Refresh();
}
