#pragma once

// The grid control. It holds one view, chosen by ViewType and made by the replaceable
// view factory, the grid theme manager, the metrics and the tooltip. Everything inside
// it is the view's primitive tree; without a view it paints a placeholder.
//
// Layout files: an XML document (TXmlDocument) whose root "Vorlan:GridStorage" carries
// the layout namespace, "Type" = "layout" and "Version" = "1.0"; the view writes and
// reads the content below it. Loading reads the whole file and checks the frame before
// the view reads anything, so a foreign, broken or newer file, or one deeper or larger
// than any layout (LayoutLimits), is refused with the view unchanged and the reason in
// GetLayoutError. Saving writes through QSaveFile, so a failed save leaves the old file
// as it was, and writes attributes in the order they were set, so save, load and save
// again give identical bytes.

#include <QIODevice>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "KestGraphicControl.h"
#include "KestGridHitInfo.h"

struct TXmlLimits;
class TKestGridDropDownKeys;
class TKestGridViewBase;
class TKestGridTooltip;
class QKeyEvent;
class TKestGridThemeManager;
class TKEstGridMetrics;

class TKestCustomDataGrid : public TKestGraphicControl
{
    Q_OBJECT

public:
    enum TKestGridViewType : uint8_t
    {
        UndefinedView = 0,
        TableView = 1,
        BandedTableView = 2
    };

    // Makes the view of a type for a grid, or nullptr when it knows no such view.
    using TViewFactory = std::function<std::unique_ptr<TKestGridViewBase>(TKestCustomDataGrid &, TKestGridViewType)>;

    // The namespace of the layout file's root element.
    static const QString LayoutNamespace;
    // What a layout file can be: a few levels of elements, some bytes per column.
    static const TXmlLimits LayoutLimits;

    explicit TKestCustomDataGrid(QWidget *AOwner = nullptr);
    ~TKestCustomDataGrid() override;

    // The process-wide view factory; returns the one it replaces. Without a factory, or
    // when it answers nullptr, a view type gives no view.
    static TViewFactory SetViewFactory(TViewFactory Factory);

    TKestGridViewType GetViewType() const { return FViewType; }
    void SetViewType(TKestGridViewType ViewType);
    TKestGridViewBase *GetRootView() const { return FView.get(); }
    // Destroys the current view, then installs View (nullptr: none) and its root primitive.
    void SetView(std::unique_ptr<TKestGridViewBase> View);

    bool SaveLayoutToFile(const QString &FileName);
    bool LoadLayoutFromFile(const QString &FileName);
    bool SaveLayoutToStream(QIODevice &Stream);
    bool LoadLayoutFromStream(QIODevice &Stream);
    // Why the last load was refused before the view read the layout; empty after one
    // it was not.
    const QString &GetLayoutError() const { return FLayoutError; }

    // What lies under Pos (the control's logical coordinates).
    TKestGridHitInfo GetHitInfo(const TPoint &Pos) const;
    // Shows Text in the tooltip at the screen point Pos.
    void ShowTooltip(const TPoint &Pos, const QString &Text);

    TKestGridThemeManager *GetThemeManager() const { return FThemeManager.get(); }
    TKEstGridMetrics *GetMetrics() const { return FMetrics.get(); }
    TKestGridTooltip *GetTooltip() const { return FTooltip.get(); }

    // The view graphic's size hint in logical pixels; 300 x 200 without a view.
    TSize GetDefaultSize() const;
    QSize sizeHint() const override;

    // Update batching: the outermost pair brackets one batch of the view's changes and
    // holds back repainting of the control until it ends.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    void StyleChanged() override;
    std::unique_ptr<TKestDragDropObject> CreateNativeDragObject(const TPoint &Point) override;
    bool IsPaintLocked() const override;

protected:
    virtual std::unique_ptr<TKestGridViewBase> CreateView(TKestGridViewType ViewType);
    void paintEvent(QPaintEvent *Event) override;
    // A key the view's key table gives a meaning is the grid's, not an action shortcut;
    // while an editor is open, the keys that remove rows are the editor's.
    bool event(QEvent *Event) override;
    // The grid's window does not close while the view's open edit cannot be stored.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void WatchWindow();
    void PaintPlaceholder();
    bool IsOpenEditorKey(const QKeyEvent &Key) const;
    void ApplyStyleToOptions();

    std::unique_ptr<TKestGridViewBase> FView;
    TKestGridViewType FViewType = UndefinedView;
    std::unique_ptr<TKestGridTooltip> FTooltip;
    std::unique_ptr<TKestGridThemeManager> FThemeManager;
    std::unique_ptr<TKEstGridMetrics> FMetrics;
    std::unique_ptr<TKestGridDropDownKeys> FDropDownKeys;
    QString FLayoutError;
    int FUpdateCount = 0;
    TKestGridViewBase *FUpdatingView = nullptr; // not owned; the view the open batch began on
    QPointer<QWidget> FWatchedWindow;           // the window whose closing stores the open edit
};

// Registers TKestDataGrid, TKestGridViewBase and TKestGridViewOptions with the class
// registry (once per process; it also runs at start-up).
void KestDataGridInitialization();

// The grid as form descriptions create it (registered by class name with ViewType and View).
class TKestDataGrid : public TKestCustomDataGrid
{
    Q_OBJECT

public:
    using TKestCustomDataGrid::TKestCustomDataGrid;
};
