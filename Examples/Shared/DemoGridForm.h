#pragma once

// TKestGridDemoForm: the demo shell of the grid programs. It carries the grid's product
// title, a grid (KestDataGrid1) filling Contents and a 250-pixel SettingsLayout; a
// program sets its grid up and then calls CreateSettingsFrame, which binds a settings
// frame to the grid and puts it into SettingsLayout.
//
// What feeds the grid is kept by the form for its whole run: a model the program
// generates (KeepModel) or the sample database's data components (KeepDatabase). The
// grid's view goes before them when the form closes.
//
// A table that stops arriving (the file damaged, the table dropped by another program)
// says so in the grid's error message.
//
// A database that another program holds locked when the form is made does not hold the
// form up: the form shows at once with a note above the empty grid and tries again every
// little while; the rows come, and the program sets its grid up, as soon as the lock goes.
// Only a lock that outlasts LockPatienceMilliseconds asks the user, who may go on
// waiting (Try Again) or close the window. Any other failure to open ends the form as it
// would at its start: the message, then the window closes.
//
// A database that opens read-only (a file nobody may write) shows its rows with a note
// above the grid that edits are off.
//
// Closing the window first stores what the user typed: an open editor's value and the
// edits not yet written to the model's store. Where the store refuses (a database that
// another program holds locked, a read-only or deleted file, a row another program
// deleted), the user is told why and chooses: discard the edits and close, or keep the
// window open with them. Nothing is lost without being asked.

#include "DemoMainForm.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>

class QLabel;
class QString;
class QTimer;
class TKestDataGrid;
class TKestDemoDatabase;
class TKestGridTableColumn;
class TKestGridTableView;
class TKestGridViewOptions;
class TKestModelAbstract;
class TKestDataGridSettingsFrame;

class TKestGridDemoForm : public TKestDemoForm
{
    Q_OBJECT

public:
    static constexpr int SettingsWidth = 250;

    explicit TKestGridDemoForm(QWidget *Owner = nullptr, QSize ClientSize = QSize(1143, 618));
    ~TKestGridDemoForm() override;

    TKestDataGrid *GetGrid() const { return FGrid; }
    // The grid's table view (a banded view is one too); nullptr for another view.
    TKestGridTableView *GetView() const;
    // nullptr until CreateSettingsFrame.
    TKestDataGridSettingsFrame *GetSettingsFrame() const { return FSettingsFrame; }
    // nullptr unless the program keeps a database.
    TKestDemoDatabase *GetDatabase() const { return FDatabase.get(); }

    // Closes an open editor and writes pending edits to the store; False (with the
    // error shown) when either is refused.
    bool PostEdits();

    // How long the form waits for a locked database before it asks; 30 s by default.
    static constexpr int LockPatienceMilliseconds = 30000;
    void SetLockPatience(int Milliseconds) { FLockPatience = Milliseconds; }
    // True while the form waits for its database to open (another program holds it locked).
    bool IsWaitingForDatabase() const { return FOpenTimer != nullptr; }
    // The note shown above the grid while it waits; nullptr when it does not.
    QLabel *GetDatabaseWaitNote() const { return FWaitNote; }
    // The note shown above the grid when the database opened read-only; nullptr otherwise.
    QLabel *GetDatabaseReadOnlyNote() const { return FReadOnlyNote; }

protected:
    void CreateSettingsFrame();
    // Keeps Model and answers it (not owned by the caller any more).
    TKestModelAbstract *KeepModel(std::unique_ptr<TKestModelAbstract> Model);
    TKestModelAbstract *GetKeptModel() const { return FModel.get(); }
    TKestDemoDatabase &KeepDatabase(std::unique_ptr<TKestDemoDatabase> Database);
    // Opens the kept database, then runs FormCreate as RunFormCreate does. While another
    // program holds the database locked, FormCreate waits for the lock to go (see above);
    // a failure to open throws, as does FormCreate.
    void RunFormCreateWithDatabase(std::function<void()> FormCreate);

    void closeEvent(QCloseEvent *Event) override;
    // The first time the form shows at the geometry it was made with, it grows (as far as
    // the desktop allows) until its settings column shows whole, Load and Save Layout too.
    void showEvent(QShowEvent *Event) override;

    // Runs FormCreate with the form laid out at its designed client size, as a form's
    // description lays it out before its creation handler runs (so that columns fitted
    // to the view there fit the designed grid); then the form takes the geometry it
    // opens with again.
    template <typename TFormCreate>
    void RunFormCreate(TFormCreate FormCreate)
    {
        const QRect Opening = geometry();
        LayOutAt(GetDesignedClientSize());
        FormCreate();
        setGeometry(Opening);
    }

    // The grid lines and group panel of the database programs' grids.
    static void SetDatabaseGridLook(TKestGridViewOptions &Options, int GroupsHeaderHeight);
    // The column of View bound to the model column Name; throws EDatabaseError naming
    // the column when the table has none of that name.
    static TKestGridTableColumn &DataColumn(TKestGridTableView &View, const QString &Name);

private:
    void LayOutAt(QSize ClientSize);
    void FitSettingsColumn();
    void ShowDataError(const QString &Message);
    // The retry timer's tick while the database is locked.
    void TryOpenDatabase();
    void StopWaitingForDatabase();
    // A note of Text above the grid, as tall as its lines.
    QLabel *AddNote(const QString &Name, const QString &Text);
    // Where the opened database is read-only (a file nobody may write), says once, above
    // the grid, that edits are off: the rows show but no editor opens.
    void NoteReadOnlyDatabase();
    // The lock outlasted the patience: go on waiting, or close.
    void AskToGoOnWaiting();
    // A failure after the form was made: as at its start, the message, then the end.
    void FailToStart(const QString &Message);
    // PostEdits without showing the error; Error stays empty where an editor refused
    // (it says why itself).
    bool StoreEdits(QString &Error);
    // Asks whether to discard the edits that could not be stored; True when they are gone.
    bool DiscardEditsToClose(const QString &Error);

    std::unique_ptr<TKestDemoDatabase> FDatabase;
    std::unique_ptr<TKestModelAbstract> FModel;
    // Child widgets, owned through the QObject tree.
    TKestDataGrid *FGrid = nullptr;
    TKestDataGridSettingsFrame *FSettingsFrame = nullptr;
    QRect FOpeningGeometry; // as the shell placed the form
    bool FShown = false;

    // While waiting for a locked database.
    std::function<void()> FPendingFormCreate;
    QTimer *FOpenTimer = nullptr; // a child; set only while waiting
    QLabel *FWaitNote = nullptr;  // a child of Contents; set only while waiting
    QLabel *FReadOnlyNote = nullptr; // a child of Contents
    QElapsedTimer FLockWaited;
    int FOpenRetryMilliseconds = 0;
    int FLockPatience = LockPatienceMilliseconds;
};
