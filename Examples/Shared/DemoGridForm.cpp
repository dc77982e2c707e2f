/*
 * Hosts a data grid beside a settings column and carries it from start-up, through a possibly
 * locked database, to a close that must not lose edits. RunFormCreateWithDatabase needs
 * KeepDatabase first; it runs the program's set-up at once or parks it in FPendingFormCreate, and
 * a single-shot timer then drives TryOpenDatabase. A non-null FOpenTimer is the state "still
 * waiting", and StopWaitingForDatabase ends it from every exit. StoreEdits is the common path of
 * PostEdits and closeEvent. Questions and messages run an event loop in which the form may be
 * closed or deleted, so the code checks for that before it touches members again.
 */
#include "DemoGridForm.h"

#include "DemoDatabase.h"
#include "DemoProgram.h"
#include "DemoSettingsFrame.h"
#include "KestAlignLayout.h"
#include "KestDataGrid.h"
#include "KestGridModel.h"
#include "KestField.h"
#include "KestGridModelController.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestGridViewOptions.h"
#include "KestMessageHook.h"
#include "KestAssert.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>

TKestGridDemoForm::TKestGridDemoForm(QWidget *Owner, QSize ClientSize) : TKestDemoForm(Owner, ClientSize)
{
    SetProductTitle(GridProductTitle());
    QWidget *Settings = GetSettingsLayout();
    Settings->resize(SettingsWidth, Settings->height());
    FGrid = new TKestDataGrid(GetContents());
    FGrid->setObjectName(QStringLiteral("KestDataGrid1"));
    FGrid->setFocusPolicy(Qt::StrongFocus);
    SetAlign(FGrid, TAlignLayout::Client);
    // Taken last, this is the geometry that showEvent compares with to tell whether anyone has
    // moved or resized the form since.
    FOpeningGeometry = geometry();
}

// FModel and FDatabase are destroyed right after this body, but the child widgets go only later,
// in the QWidget base destructor. Without this step the grid would outlive what its view reads.
TKestGridDemoForm::~TKestGridDemoForm()
{
    // The view reads the model until it ends.
    FGrid->SetView(nullptr);
}

TKestGridTableView *TKestGridDemoForm::GetView() const
{
    return dynamic_cast<TKestGridTableView *>(FGrid->GetRootView());
}

void TKestGridDemoForm::SetDatabaseGridLook(TKestGridViewOptions &Options, int GroupsHeaderHeight)
{
    Options.SetGridLineColor(0xFFF0F0F0);
    Options.SetGroupsHeaderTextColor(0xFF000000);
    Options.SetGroupsHeaderHeight(GroupsHeaderHeight);
}

TKestModelAbstract *TKestGridDemoForm::KeepModel(std::unique_ptr<TKestModelAbstract> Model)
{
    // The assignment destroys a model kept earlier, so no view may still be reading that one.
    FModel = std::move(Model);
    return FModel.get();
}

TKestDemoDatabase &TKestGridDemoForm::KeepDatabase(std::unique_ptr<TKestDemoDatabase> Database)
{
    // Replaces, and so destroys, a database kept earlier. The error handler is attached before the
    // form opens the table, so it is in place from the first fetch.
    FDatabase = std::move(Database);
    // The form owns the table, so the handler never outlives the form.
    FDatabase->GetTable().OnFetchError = [this](TDataSet *, const QString &Message) { ShowDataError(Message); };
    return *FDatabase;
}

namespace {

// The waits between tries to open a locked database, as the idle fetch waits.
constexpr int FirstOpenRetryMilliseconds = 10;
// The wait doubles after each failed try up to this limit: 10, 20, 40, 80, 160, then 250 ms from
// there on.
constexpr int LastOpenRetryMilliseconds = 250;

QString DatabaseFilePath()
{
    // Resolved against the working folder at the time of the call, so that the notes show the user
    // a full path.
    return QFileInfo(TKestDemoDatabase::DatabasePath).absoluteFilePath();
}

} // namespace

void TKestGridDemoForm::RunFormCreateWithDatabase(std::function<void()> FormCreate)
{
    KEST_ASSERT(FDatabase != nullptr);
    // Any failure other than a lock leaves as an exception to the caller; FailToStart serves only
    // the later tries, which have no caller to catch it.
    if (FDatabase->TryOpen()) {
        // The note goes in before the set-up, so the grid has already given up that height when
        // the program fits its columns.
        NoteReadOnlyDatabase();
        RunFormCreate(FormCreate);
        return;
    }
    FPendingFormCreate = std::move(FormCreate);
    FWaitNote = AddNote(QStringLiteral("DatabaseWaitNote"),
                        QStringLiteral("The sample database is locked by another program. Its rows appear as soon "
                                       "as that program lets it go.\n%1")
                            .arg(DatabaseFilePath()));
    FOpenTimer = new QTimer(this);
    // Each tick decides itself whether another follows. With a repeating timer, tries would go on
    // behind the open question of AskToGoOnWaiting.
    FOpenTimer->setSingleShot(true);
    connect(FOpenTimer, &QTimer::timeout, this, [this] { TryOpenDatabase(); });
    FLockWaited.start();
    FOpenRetryMilliseconds = FirstOpenRetryMilliseconds;
    FOpenTimer->start(FOpenRetryMilliseconds);
}

void TKestGridDemoForm::TryOpenDatabase()
{
    bool Opened = false;
    try {
        Opened = FDatabase->TryOpen();
    } catch (const std::exception &Error) {
        FailToStart(QString::fromUtf8(Error.what()));
        return;
    }
    if (!Opened) {
        // Patience is looked at only after a failed try, so a lock that has just gone opens the
        // table however long it took. With a patience of 0 the first failed tick already asks.
        if (FLockWaited.elapsed() >= FLockPatience) {
            AskToGoOnWaiting();
            return;
        }
        FOpenRetryMilliseconds = std::min(FOpenRetryMilliseconds * 2, LastOpenRetryMilliseconds);
        FOpenTimer->start(FOpenRetryMilliseconds);
        return;
    }
    // Moved out first, because StopWaitingForDatabase clears FPendingFormCreate.
    const std::function<void()> FormCreate = std::move(FPendingFormCreate);
    StopWaitingForDatabase();
    NoteReadOnlyDatabase();
    try {
        // A shown form sets its grid up at the size it has.
        if (isVisible())
            FormCreate();
        else
            RunFormCreate(FormCreate);
    } catch (const std::exception &Error) {
        // The tick comes from the event loop, so a failing set-up has to end here instead of
        // travelling up through Qt.
        FailToStart(QString::fromUtf8(Error.what()));
    }
}

// Harmless when nothing is being waited for: each part is skipped or already empty. closeEvent and
// FailToStart rely on that and call it unconditionally.
void TKestGridDemoForm::StopWaitingForDatabase()
{
    // Called from the timer's own tick: it goes once the tick has returned.
    if (FOpenTimer) {
        FOpenTimer->stop();
        FOpenTimer->deleteLater();
        // Makes IsWaitingForDatabase False at once, though the timer object itself lives on until
        // the event loop deletes it.
        FOpenTimer = nullptr;
    }
    if (FWaitNote) {
        delete FWaitNote;
        FWaitNote = nullptr;
        // The grid takes the note's place now: the program fits its columns to it next.
        if (QLayout *Layout = GetContents()->layout())
            Layout->activate();
    }
    FPendingFormCreate = nullptr;
}

QLabel *TKestGridDemoForm::AddNote(const QString &Name, const QString &Text)
{
    auto *Note = new QLabel(GetContents());
    Note->setObjectName(Name);
    Note->setMargin(8);
    Note->setText(Text);
    // A top-aligned child keeps the height it has: that of its lines.
    Note->resize(Note->width(), Note->sizeHint().height());
    SetAlign(Note, TAlignLayout::Top);
    return Note;
}

void TKestGridDemoForm::NoteReadOnlyDatabase()
{
    // FReadOnlyNote doubles as the "already said" flag, so repeated calls add no second note.
    if (FReadOnlyNote || !FDatabase || !FDatabase->GetConnection().ReadOnly())
        return;
    FReadOnlyNote = AddNote(QStringLiteral("DatabaseReadOnlyNote"),
                            QStringLiteral("The sample database is read-only: its rows show, but edits are off "
                                           "until the file may be written again.\n%1")
                                .arg(DatabaseFilePath()));
    if (QLayout *Layout = GetContents()->layout())
        Layout->activate();
}

void TKestGridDemoForm::AskToGoOnWaiting()
{
    // The seconds are whole ones, rounded down: 30,450 ms reads as 30.
    const QString Question =
        FormatMessage(QStringLiteral("The sample database \"%s\" is still locked by another program, after %s "
                                     "seconds.\n\nClose that program or let it finish its work, then try again; or "
                                     "close this window."),
                      {DatabaseFilePath(), QString::number(FLockWaited.elapsed() / 1000)});
    const QPointer<TKestGridDemoForm> Alive(this);
    const bool Again = AskQuestion(Question, QStringLiteral("Try Again"), QStringLiteral("Close"));
    // While the question was open the form may have been deleted, or closed, which clears
    // FOpenTimer. In either case the answer no longer matters.
    if (!Alive || !FOpenTimer)
        return;
    if (!Again) {
        StopWaitingForDatabase();
        close();
        return;
    }
    // Try Again grants the full patience anew. The next try comes as soon as the event loop is
    // reached, and if it fails the wait after it is 20 ms, the doubled first one.
    FLockWaited.restart();
    FOpenRetryMilliseconds = FirstOpenRetryMilliseconds;
    FOpenTimer->start(0);
}

void TKestGridDemoForm::FailToStart(const QString &Message)
{
    // Ends the wait before the message opens, so that no tick can try the database again behind
    // it.
    StopWaitingForDatabase();
    const QPointer<TKestGridDemoForm> Alive(this);
    ShowMessage(TKestMessageKind::mkError, Message);
    if (!Alive)
        return;
    close();
    // The program ends as it does when its form cannot be made. Only a running event
    // loop is ended: exit() without one would end every loop started after it.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(1);
}

void TKestGridDemoForm::ShowDataError(const QString &Message)
{
    // Without a root view there is nowhere to show the message, and it is dropped.
    if (TKestGridViewBase *View = FGrid->GetRootView())
        View->ShowError(QStringLiteral("Data Error."), Message);
}

void TKestGridDemoForm::CreateSettingsFrame()
{
    FSettingsFrame = new TKestDataGridSettingsFrame(GetSettingsLayout());
    FSettingsFrame->Initialize(FGrid);
}

bool TKestGridDemoForm::PostEdits()
{
    QString Error;
    if (StoreEdits(Error))
        return true;
    if (!Error.isEmpty())
        ShowDataError(Error);
    return false;
}

// The order matters: a cell editor and then the new-row editor must close before SubmitData, or
// what was typed there would not be part of what is submitted. True also covers a grid without
// view or model, which has nothing to store.
bool TKestGridDemoForm::StoreEdits(QString &Error)
{
    TKestGridViewBase *View = FGrid->GetRootView();
    if (!View || !View->GetModel())
        return true;
    // An editor that refuses to close has told the user why.
    if (View->IsEditing() && !View->CloseEditor())
        return false;
    if (View->IsNewRowEditing() && !View->CloseNewRowEditor())
        return false;
    if (View->GetModelController()->SubmitData())
        return true;
    Error = FormatMessage(QStringLiteral("Can't submit data to the data model. Error: %s"),
                          {View->GetModel()->GetLastError()});
    return false;
}

// True lets the window close. Editors are hidden, not closed as in StoreEdits, because closing is
// the step that may be refused.
bool TKestGridDemoForm::DiscardEditsToClose(const QString &Error)
{
    const QString Question =
        FormatMessage(QStringLiteral("The changes cannot be saved.\n\n%s\n\nDiscard them and close the window, or "
                                     "keep the window open?"),
                      {Error});
    const QPointer<TKestGridDemoForm> Alive(this);
    if (!AskQuestion(Question, QStringLiteral("Discard"), QStringLiteral("Keep Open")) || !Alive)
        return false;
    // The question ran an event loop: the view may have changed meanwhile.
    if (TKestGridViewBase *View = FGrid->GetRootView()) {
        if (View->IsEditing())
            View->HideEditor();
        if (View->IsNewRowEditing())
            View->HideNewRowEditor();
        if (TKestModelAbstract *Model = View->GetModel())
            Model->Revert(); // the pending edits, and the record being edited
        // Submitting after the revert checks that nothing is left to write; if it is refused, the
        // window stays open.
        return View->GetModelController()->SubmitData();
    }
    return true;
}

namespace {

// A hidden form lays its children out only when shown; this does it now, top down.
void ActivateLayouts(QWidget &Widget)
{
    if (QLayout *Layout = Widget.layout())
        Layout->activate();
    // The parent's layout has to run first, since it gives the children the sizes their own
    // layouts then divide.
    for (QWidget *Child : Widget.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        ActivateLayouts(*Child);
}

} // namespace

void TKestGridDemoForm::LayOutAt(QSize ClientSize)
{
    resize(ClientSize);
    ActivateLayouts(*this);
    FGrid->FitRootPrimitive();
}

void TKestGridDemoForm::showEvent(QShowEvent *Event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and do not count as the first showing.
    if (!FShown && !Event->spontaneous()) {
        FShown = true;
        // A size the program or its user gave the form stays.
        if (geometry() == FOpeningGeometry)
            FitSettingsColumn();
    }
    TKestDemoForm::showEvent(Event);
}

void TKestGridDemoForm::FitSettingsColumn()
{
    const QScreen *Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!FSettingsFrame || !Screen)
        return;
    ActivateLayouts(*this);
    // The form's height less the column's is what surrounds the column; adding the content's
    // height gives the form height needed. With a form of 618, a column of 580 and content of 640
    // that is 38 + 640 = 678. The form is only ever made taller here.
    const int Needed = height() - GetSettingsLayout()->height() + FSettingsFrame->ContentHeight();
    if (Needed > height())
        setGeometry(InitialGeometry(Screen->size(), Screen->availableGeometry(), QSize(width(), Needed)));
}

void TKestGridDemoForm::closeEvent(QCloseEvent *Event)
{
    QString Error;
    // Three outcomes: edits stored, go on closing; refused with an empty Error, stay open without
    // a question, as the editor has spoken; refused with an Error, let the user decide.
    if (!StoreEdits(Error) && (Error.isEmpty() || !DiscardEditsToClose(Error))) {
        Event->ignore();
        return;
    }
    // Comes after the edits are settled, so a close that was turned down leaves a running wait for
    // the database untouched.
    StopWaitingForDatabase();
    TKestDemoForm::closeEvent(Event);
}

TKestGridTableColumn &TKestGridDemoForm::DataColumn(TKestGridTableView &View, const QString &Name)
{
    // The cast gives null both for a missing column and for one of another class, so either ends
    // in the exception.
    if (auto *Column = dynamic_cast<TKestGridTableColumn *>(View.GetColumnByModelColumnName(Name)))
        return *Column;
    throw EDatabaseError(QStringLiteral("The sample table has no column \"%1\".").arg(Name));
}
