#pragma once

// Edge alignment of child widgets inside a container.
//
// Each child carries an alignment and its Margins (space kept around it); the
// container carries its Padding (space kept inside its edges). TKestAlignLayout
// arranges the children of its container, in insertion order:
//   1. Top and Bottom children take the full remaining width at the top or bottom
//      edge and keep their height;
//   2. then Left and Right children take the remaining height at the sides and keep
//      their width;
//   3. Client children fill what is left;
//   None children keep the geometry they have (as do children not in the layout).
// A kept extent that no longer fits is cut to the space left.
//
// Usage: SetAlign(Child, TAlignLayout::Top) puts an align layout on the child's parent
// when it has none, adds the child to it and arranges it; SetMargins and SetPadding
// store the spacing (the padding is the layout's contents margins). Resizing an
// aligned child from code re-arranges its container.

#include <QLayout>
#include <QMargins>
#include <QWidget>

#include <vector>

enum class TAlignLayout { Top, Bottom, Left, Right, Client, None };

void SetAlign(QWidget *Widget, TAlignLayout Align);
TAlignLayout GetAlign(const QWidget *Widget); // None when never set
void SetMargins(QWidget *Widget, const QMargins &Margins);
QMargins GetMargins(const QWidget *Widget);
void SetPadding(QWidget *Container, const QMargins &Padding);
QMargins GetPadding(const QWidget *Container);

class TKestAlignLayout : public QLayout
{
public:
    explicit TKestAlignLayout(QWidget *Container = nullptr);
    ~TKestAlignLayout() override;

    void addItem(QLayoutItem *Item) override;
    QLayoutItem *itemAt(int Index) const override;
    QLayoutItem *takeAt(int Index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &Rect) override;

    // The align layout of Container, or nullptr.
    static TKestAlignLayout *Of(const QWidget *Container);
    // Reads the alignment and margins of Widget, a child it holds, again.
    void ChildChanged(const QWidget *Widget);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Requested is the size the code gave the child (its kept extents); Arranged the
    // geometry size this layout gave it last, so its own resizes are told apart.
    // Align and Margins are the child's, kept here so that arranging reads no widget
    // properties (ChildChanged refreshes them).
    struct TEntry
    {
        QLayoutItem *Item; // owned (QLayout convention: deleted in the destructor)
        QSize Requested;
        QSize Arranged;
        TAlignLayout Align;
        QMargins Margins;
    };
    void TakeSizesSetByCode();
    enum class TSizeKind { Hint, Minimum };
    QSize RequiredSize(TSizeKind Kind) const;
    std::vector<TEntry *> EntriesInArrangeOrder();
    std::vector<const TEntry *> EntriesInArrangeOrder() const;

    std::vector<TEntry> FEntries;
    bool FArranging = false;
};
