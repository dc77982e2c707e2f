#include "KestGridFilterColumnPopup.h"

#include "KestDataGrid.h"
#include "KestDeleteManager.h"
#include "KestGridAction.h"
#include "KestGridCheckBoxEditor.h"
#include "KestGridFilterValueModel.h"
#include "KestGridHashTable.h"
#include "KestGridModel.h"
#include "KestGridModelController.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridTableViewOptions.h"
#include "KestGridWaitCursor.h"
#include "KestStyledPrimitive.h"

#include <QHash>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int LinkTopMargin = 2;
constexpr double LinkFontScale = 0.8;
constexpr int CheckColumnWidth = 30;
constexpr TAlphaColor ValuesBorderColor = 0xFF808080;

// Texts in natural order: digit runs by their number, other characters without case;
// texts that differ only in case or leading zeros are then told apart by their code points.
int NaturalCompare(const QString &A, const QString &B)
{
    qsizetype I = 0, J = 0;
    while (I < A.size() && J < B.size()) {
        if (A[I].isDigit() && B[J].isDigit()) {
            const auto Run = [](const QString &S, qsizetype &At) {
                while (At < S.size() && S[At] == QLatin1Char('0') && At + 1 < S.size() && S[At + 1].isDigit())
                    ++At;
                const qsizetype Start = At;
                while (At < S.size() && S[At].isDigit())
                    ++At;
                return QStringView(S).mid(Start, At - Start);
            };
            const QStringView RunA = Run(A, I), RunB = Run(B, J);
            if (RunA.size() != RunB.size())
                return RunA.size() < RunB.size() ? -1 : 1;
            if (const int Order = RunA.compare(RunB))
                return Order;
            continue;
        }
        const char32_t CharA = A[I].toCaseFolded().unicode(), CharB = B[J].toCaseFolded().unicode();
        if (CharA != CharB)
            return CharA < CharB ? -1 : 1;
        ++I;
        ++J;
    }
    if (I < A.size() || J < B.size())
        return I < A.size() ? 1 : -1;
    return A.compare(B);
}

// The listed order (see the header): blanks, numbers by value, then texts naturally.
bool ListsBefore(const TKestGridFilterValueModel::DataItem &A, const TKestGridFilterValueModel::DataItem &B)
{
    enum { BlankRank, NumberRank, TextRank };
    const auto Rank = [](const TKestGridFilterValueModel::DataItem &Item) {
        if (Item.title.isEmpty())
            return BlankRank;
        return Item.value.IsNumeric() && !std::isnan(Item.value.ToDouble()) ? NumberRank : TextRank;
    };
    const int RankA = Rank(A), RankB = Rank(B);
    if (RankA != RankB)
        return RankA < RankB;
    if (RankA == NumberRank) {
        const double NumberA = A.value.ToDouble(), NumberB = B.value.ToDouble();
        if (NumberA != NumberB)
            return NumberA < NumberB;
    }
    return NaturalCompare(A.title, B.title) < 0;
}

// Values of different texts can still be one value (0 and -0): it is added once.
void AddValueOnce(TKestGridFilterValueCondition &Condition, const Variant &Value)
{
    try {
        Condition.AddValue(Value);
    } catch (const std::invalid_argument &) {
    }
}

struct TLastRecord
{
    Variant Value;
    size_t Record = 0;
};

} // namespace

QString FilterValueTitle(const Variant &Value)
{
    if (IsBlankValue(Value) || Value.IsBytes())
        return QString();
    try {
        return ModelValueToText(Value);
    } catch (const std::exception &) {
        return QString();
    }
}

std::unique_ptr<TKestGridFilterValueModel> CreateColumnValueModel(TKestGridTableColumn &Column)
{
    auto Model = std::make_unique<TKestGridFilterValueModel>();
    TKestGridModelDataBinding *ColumnBinding = Column.GetDataBinding();
    TKestGridModelController *Controller = Column.GetView()->GetModelController();
    if (!ColumnBinding || !Controller || !Controller->HasModel())
        return Model;
    // The values as stored, whatever kind the column's editor shows them in: the filter
    // compares the same (see ResetColumnCondition).
    TKestGridValueBinding *Binding = &ColumnBinding->StoredValues();
    const TModelItemDataRole Role = ColumnBinding->GetDisplayRole();
    const TKestGridWaitCursor Wait(Controller->ShowWaitCursor());

    // One hash pass over the shown records: each distinct value with its last record.
    // Equal values may differ in kind (5 and 5.0): the value of the last record is read
    // again afterwards, which is cheaper than a copy per record.
    TKestGridHashTable<Variant, TLastRecord> ByValue;
    const TKestGridRecordsMap &Records = Controller->GetRecordsMap();
    ReadBindingValues(*Binding, std::span<const int>(Records), Role,
                      [&](size_t Position, bool Read, const Variant &Value) {
                          if (!Read)
                              return;
                          ByValue.Insert(Value, Value.Hash(), TLastRecord()).first->Record = Position;
                      });
    std::vector<int> LastRows;
    std::vector<TLastRecord *> Entries;
    LastRows.reserve(ByValue.Size());
    Entries.reserve(ByValue.Size());
    ByValue.ForEach([&](const Variant &First, TLastRecord &Last) {
        Last.Value = First;
        LastRows.push_back(Records[Last.Record]);
        Entries.push_back(&Last);
    });
    ReadBindingValues(*Binding, LastRows, Role, [&](size_t I, bool Read, const Variant &Value) {
        if (Read)
            Entries[I]->Value = Value;
    });
    // Then one item per text, keeping the value of the latest record among the values
    // that read the same.
    QHash<QString, TLastRecord> ByText;
    ByText.reserve(qsizetype(Entries.size()));
    for (const TLastRecord *Entry : Entries) {
        const QString Title = FilterValueTitle(Entry->Value);
        const auto Found = ByText.find(Title);
        if (Found == ByText.end())
            ByText.insert(Title, *Entry);
        else if (Found->Record < Entry->Record)
            *Found = *Entry;
    }
    std::vector<TKestGridFilterValueModel::DataItem> &Items = Model->Items();
    Items.reserve(size_t(ByText.size()));
    for (auto It = ByText.cbegin(); It != ByText.cend(); ++It)
        Items.push_back({false, It.key(), It->Value});
    std::sort(Items.begin(), Items.end(), ListsBefore);
    return Model;
}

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
        for (const TKestGridFilterValueModel::DataItem &Item : PopupWidget()->ValueModel()->Items()) {
            if (!Item.active)
                continue;
            if (!Condition)
                Condition = &ResetColumnCondition(FilterEqual);
            AddValueOnce(*Condition, Item.value);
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
    // The list filters the grid it belongs to; it has no filter dialog of its own (Ctrl+F).
    if (TKestAction *Filter = TKestGridViewBase::FindActionByID(View.GetActionList(), FilterAction))
        Filter->setEnabled(false);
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
    std::vector<TKestGridFilterValueModel::DataItem> &Items = FValueModel->Items();
    if (ModelRow < 0 || ModelRow >= int(Items.size()))
        return false;
    Items[size_t(ModelRow)].active = !Items[size_t(ModelRow)].active;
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
    for (TKestGridFilterValueModel::DataItem &Item : FValueModel->Items())
        Item.active = Active;
    GridView()->GetModelController()->Refresh();
}
