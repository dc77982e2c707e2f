#pragma once

// A command of a grid view: a QAction with a numeric ID, a menu text, an icon image
// and a checkable flag. The view creates one per command, gives it its shortcuts and
// adds it to the grid widget so the shortcuts work while the grid or one of its
// children has the focus.

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;
class TKestGridColumnBase;
class TKestGridViewBase;

enum TKestGridActionType : int32_t
{
    ExpandAllAction = 0,
    CollapseAllAction = 1,
    SortNoneAction = 2,
    SortAscendingAction = 3,
    SortDescendingAction = 4,
    HideColumnAction = 5,
    GroupByColumnAction = 6,
    GroupByBoxAction = 7,
    FieldChooserAction = 8,
    FooterAction = 9,
    GroupFootersAction = 10,
    AlignmentGroupAction = 11,
    AlignLeftAction = 12,
    AlignRightAction = 13,
    AlignCenterAction = 14,
    FilterAction = 15,
    ZoomInAction = 16,
    ZoomOutAction = 17,
    DeleteRowAction = 18
};

class TKestAction : public QAction
{
    Q_OBJECT

public:
    using TExecuteEvent = std::function<void(QObject *Sender)>;

    explicit TKestAction(QObject *AOwner = nullptr);
    ~TKestAction() override;

    // A new action without owner; an empty ShortCut binds no key. OnExecute runs with the
    // action as sender each time the action triggers.
    static std::unique_ptr<TKestAction> CreateAction(int ID, const QString &Text, const QKeySequence &ShortCut,
                                                     TExecuteEvent OnExecute);

    int ID() const { return FID; }
    void SetID(int Value) { FID = Value; }

    // The menu text; QAction's text follows it, so a menu shows it.
    const QString &GetText() const { return FText; }
    void SetText(const QString &Value);

    using TIconSource = std::function<QImage()>;

    // The icon, made by the icon source first if it is out of date; QAction's icon
    // follows then.
    const QImage &GetIcon();
    // Copies Icon; a null image empties the icon to 0 x 0. QAction's icon follows.
    void SetIcon(const QImage &Icon);
    // The icon is made by Source on its first use (GetIcon, or building the context
    // menu), and again after each SetIconSource: most actions never show their icon.
    void SetIconSource(TIconSource Source);

    bool GetCheckable() const { return FCheckable; }
    void SetCheckable(bool Value);

    TExecuteEvent OnExecute;

private:
    int FID = 0;
    QString FText;
    QImage FIcon;
    TIconSource FIconSource; // empty once the icon is up to date
    bool FCheckable = false;
};

// The view's context menu, built apart from showing it so its contents can be checked.
// Actions are added by ID in groups: [Filter] [Sort Ascending, Sort Descending, Clear
// Sorting] [Expand All, Collapse All, Zoom In, Zoom Out] [Group By This Field, Group By
// Box] [Remove This Column, Field Chooser] [Footer, Group Footers, Remove]. A group that
// added an action is followed by a separator, except the last group. Missing IDs are
// skipped.
std::unique_ptr<QMenu> BuildGridContextMenu(const std::vector<std::unique_ptr<TKestAction>> &Actions,
                                            QWidget *Parent);

// Sets the enabled and visible states of the view's actions for a menu opened over
// Column (nullptr: not over a column header): zoom by the zoom option and limits,
// expand and collapse while grouping, sorting, hiding and grouping by the column's
// abilities. The other actions keep their states.
void UpdateGridContextMenuStates(TKestGridViewBase &View, const TKestGridColumnBase *Column);
