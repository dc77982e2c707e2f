/*
 * Stacks child widgets against the edges of their container by cutting bands off a shrinking free
 * rectangle. SetAlign and SetMargins store their values on the child first, then have the layout
 * copy them into its entry through ChildChanged, and finally invalidate and activate it.
 * setGeometry places the entries in phase order, while RequiredSize walks the same order backwards
 * to find the space they need. A size set by code is told from one the layout gave by comparing it
 * with Arranged, both in eventFilter and just before each arrangement.
 */
#include "KestAlignLayout.h"

#include "KestAssert.h"

#include <QEvent>
#include <QVariant>

#include <algorithm>

namespace {

// Both values live on the widget as dynamic properties, so they can be set and read before any
// layout holds it.
const char *const AlignProperty = "kestAlign";
const char *const MarginsProperty = "kestMargins";

// Sort key for arranging: lower phases take their space first. Top and Bottom share a phase, as do
// Left and Right, so insertion order decides between them.
int Phase(TAlignLayout Align)
{
    switch (Align) {
    case TAlignLayout::Top:
    case TAlignLayout::Bottom:
        return 0;
    case TAlignLayout::Left:
    case TAlignLayout::Right:
        return 1;
    case TAlignLayout::Client:
        return 2;
    case TAlignLayout::None:
        break;
    }
    return 3;
}

// Makes sure Widget's parent is arranged by an align layout holding Widget.
void AttachToParentLayout(QWidget *Widget)
{
    QWidget *Parent = Widget->parentWidget();
    if (!Parent)
        return;
    TKestAlignLayout *Layout = TKestAlignLayout::Of(Parent);
    if (!Layout) {
        // Of also answers nullptr for a layout of another class. A widget keeps one layout, so a
        // second one would not be installed.
        KEST_ASSERT(Parent->layout() == nullptr); // another kind of layout arranges this parent
        Layout = new TKestAlignLayout(Parent);
    }
    // A repeated SetAlign must not add a second entry. addWidget ends in addItem, which reads the
    // properties itself, so only a child already held needs ChildChanged.
    if (Layout->indexOf(Widget) < 0)
        Layout->addWidget(Widget);
    else
        Layout->ChildChanged(Widget);
    // activate does nothing while the layout counts as up to date, so invalidate has to come
    // first.
    Layout->invalidate();
    Layout->activate();
}

} // namespace

void SetAlign(QWidget *Widget, TAlignLayout Align)
{
    KEST_ASSERT(Widget);
    // Stored before attaching, because the layout reads the value back from the widget. Without a
    // parent, storing it is all that happens.
    Widget->setProperty(AlignProperty, int(Align));
    AttachToParentLayout(Widget);
}

TAlignLayout GetAlign(const QWidget *Widget)
{
    const QVariant Value = Widget->property(AlignProperty);
    // An unset property would convert to 0, which is Top, hence the validity test.
    return Value.isValid() ? TAlignLayout(Value.toInt()) : TAlignLayout::None;
}

void SetMargins(QWidget *Widget, const QMargins &Margins)
{
    KEST_ASSERT(Widget);
    Widget->setProperty(MarginsProperty, QVariant::fromValue(Margins));
    // Only a child the layout holds moves; one aligned later is arranged then.
    TKestAlignLayout *Layout = Widget->parentWidget() ? TKestAlignLayout::Of(Widget->parentWidget()) : nullptr;
    if (Layout && Layout->indexOf(Widget) >= 0) {
        Layout->ChildChanged(Widget);
        Layout->invalidate();
        Layout->activate();
    }
}

QMargins GetMargins(const QWidget *Widget)
{
    // A property never set converts to zero margins.
    return Widget->property(MarginsProperty).value<QMargins>();
}

void SetPadding(QWidget *Container, const QMargins &Padding)
{
    KEST_ASSERT(Container);
    TKestAlignLayout *Layout = TKestAlignLayout::Of(Container);
    if (!Layout) {
        KEST_ASSERT(Container->layout() == nullptr);
        // The padding is stored nowhere but in the layout, so one is created even for a container
        // without aligned children.
        Layout = new TKestAlignLayout(Container);
    }
    Layout->setContentsMargins(Padding);
    Layout->activate();
}

QMargins GetPadding(const QWidget *Container)
{
    const TKestAlignLayout *Layout = TKestAlignLayout::Of(Container);
    return Layout ? Layout->contentsMargins() : QMargins();
}

TKestAlignLayout::TKestAlignLayout(QWidget *Container) : QLayout(Container)
{
    // Replaces the margins QLayout would take from the style, so that the padding is zero until
    // SetPadding is called.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TKestAlignLayout::~TKestAlignLayout()
{
    // Deleting a widget's item leaves the widget itself alive; that belongs to its parent.
    for (TEntry &Entry : FEntries)
        delete Entry.Item;
}

TKestAlignLayout *TKestAlignLayout::Of(const QWidget *Container)
{
    return Container ? dynamic_cast<TKestAlignLayout *>(Container->layout()) : nullptr;
}

void TKestAlignLayout::addItem(QLayoutItem *Item)
{
    QWidget *Widget = Item->widget();
    const QSize Size = Widget ? Widget->size() : Item->sizeHint();
    // The current size serves as both Requested and Arranged, so the first arrangement does not
    // mistake it for a new size set by code. An item without a widget stays at None and is never
    // placed.
    FEntries.push_back({Item, Size, Size, TAlignLayout::None, QMargins()});
    if (Widget) {
        ChildChanged(Widget);
        Widget->installEventFilter(this);
    }
    invalidate();
}

// Only refreshes the copies; the caller has to invalidate and activate for the child to move.
void TKestAlignLayout::ChildChanged(const QWidget *Widget)
{
    for (TEntry &Entry : FEntries) {
        if (Entry.Item->widget() != Widget)
            continue;
        Entry.Align = GetAlign(Widget);
        Entry.Margins = GetMargins(Widget);
    }
}

QLayoutItem *TKestAlignLayout::itemAt(int Index) const
{
    // QLayout's own searches count up until they get nullptr, so an index past the end must answer
    // that.
    return Index >= 0 && Index < int(FEntries.size()) ? FEntries[Index].Item : nullptr;
}

// Ownership of the item passes to the caller, since the destructor no longer sees it.
QLayoutItem *TKestAlignLayout::takeAt(int Index)
{
    if (Index < 0 || Index >= int(FEntries.size()))
        return nullptr;
    QLayoutItem *Item = FEntries[Index].Item;
    FEntries.erase(FEntries.begin() + Index);
    if (QWidget *Widget = Item->widget())
        Widget->removeEventFilter(this);
    invalidate();
    return Item;
}

int TKestAlignLayout::count() const
{
    return int(FEntries.size());
}

Qt::Orientations TKestAlignLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

// The pointers lead into FEntries and hold only until an entry is added or removed. Hidden widgets
// count as empty and so give up their space.
std::vector<TKestAlignLayout::TEntry *> TKestAlignLayout::EntriesInArrangeOrder()
{
    std::vector<TEntry *> Entries;
    for (TEntry &Entry : FEntries)
        if (!Entry.Item->isEmpty() && Entry.Align != TAlignLayout::None)
            Entries.push_back(&Entry);
    // The sort must be stable to keep insertion order within a phase: Client, Top A, Left, Bottom
    // B becomes Top A, Bottom B, Left, Client.
    std::stable_sort(Entries.begin(), Entries.end(),
                     [](const TEntry *A, const TEntry *B) { return Phase(A->Align) < Phase(B->Align); });
    return Entries;
}

std::vector<const TKestAlignLayout::TEntry *> TKestAlignLayout::EntriesInArrangeOrder() const
{
    const std::vector<TEntry *> Entries = const_cast<TKestAlignLayout *>(this)->EntriesInArrangeOrder();
    return {Entries.begin(), Entries.end()};
}

// Example without padding in 200 x 100: a Top child of height 30 with margins of 5 gets (5, 5,
// 190, 30) and moves Top to 40. A Bottom child of height 20 without margins gets (0, 80, 200, 20),
// a Left child of width 50 gets (0, 40, 50, 40), and Client the remaining (50, 40, 150, 40).
void TKestAlignLayout::setGeometry(const QRect &Rect)
{
    QLayout::setGeometry(Rect);
    // Free space as left/top/right/bottom edges (exclusive right and bottom).
    const QRect Inner = Rect.marginsRemoved(contentsMargins());
    int Left = Inner.left();
    int Top = Inner.top();
    int Right = Inner.left() + std::max(0, Inner.width());
    int Bottom = Inner.top() + std::max(0, Inner.height());

    // Placing a visible child sends its resize event at once; the flag keeps eventFilter from
    // taking that for a request by code and arranging recursively.
    FArranging = true;
    // Has to run before the loop, which reads Requested and overwrites Arranged.
    TakeSizesSetByCode();
    for (TEntry *Entry : EntriesInArrangeOrder()) {
        QLayoutItem *Item = Entry->Item;
        const QMargins M = Entry->Margins;
        // Taken from Requested, not from the last cell, so a child cut from 50 to 20 gets its 50
        // back when the container grows.
        const QSize Kept = Entry->Requested;
        // Never negative, as std::clamp below needs an upper bound of at least 0.
        const int FreeWidth = std::max(0, Right - Left - M.left() - M.right());
        const int FreeHeight = std::max(0, Bottom - Top - M.top() - M.bottom());
        QRect Cell;
        switch (Entry->Align) {
        case TAlignLayout::Top: {
            const int H = std::clamp(Kept.height(), 0, FreeHeight);
            Cell = QRect(Left + M.left(), Top + M.top(), FreeWidth, H);
            // Margins alone can exceed the space left: with 10 free and margins of 8 and 8, Top
            // stops at Bottom instead of passing it.
            Top = std::min(Bottom, Top + M.top() + H + M.bottom());
            break;
        }
        case TAlignLayout::Bottom: {
            const int H = std::clamp(Kept.height(), 0, FreeHeight);
            Cell = QRect(Left + M.left(), Bottom - M.bottom() - H, FreeWidth, H);
            Bottom = std::max(Top, Bottom - M.top() - H - M.bottom());
            break;
        }
        case TAlignLayout::Left: {
            const int W = std::clamp(Kept.width(), 0, FreeWidth);
            Cell = QRect(Left + M.left(), Top + M.top(), W, FreeHeight);
            Left = std::min(Right, Left + M.left() + W + M.right());
            break;
        }
        case TAlignLayout::Right: {
            const int W = std::clamp(Kept.width(), 0, FreeWidth);
            Cell = QRect(Right - M.right() - W, Top + M.top(), W, FreeHeight);
            Right = std::max(Left, Right - M.left() - W - M.right());
            break;
        }
        case TAlignLayout::Client:
            // The free space is not reduced, so several Client children lie on top of each other.
            Cell = QRect(Left + M.left(), Top + M.top(), FreeWidth, FreeHeight);
            break;
        case TAlignLayout::None:
            continue;
        }
        Entry->Arranged = Cell.size();
        // QWidgetItem::setGeometry would apply size hints and alignment; the cell is exact.
        if (QWidget *Widget = Item->widget())
            Widget->setGeometry(Cell);
        else
            Item->setGeometry(Cell);
    }
    FArranging = false;
}

// A widget that was never shown gets no resize events, so a size set by code before the
// first show is found here: a size other than the one this layout gave it (within the
// widget's own limits) is a new kept extent.
void TKestAlignLayout::TakeSizesSetByCode()
{
    for (TEntry &Entry : FEntries) {
        const QWidget *Widget = Entry.Item->widget();
        if (!Widget)
            continue;
        // The widget's limits may override the cell: a 200 x 30 cell with a minimum height of 40
        // gives 200 x 40, which must not pass for a size set by code.
        const QSize Given = Entry.Arranged.expandedTo(Widget->minimumSize()).boundedTo(Widget->maximumSize());
        if (Widget->size() != Given) {
            Entry.Requested = Widget->size();
            Entry.Arranged = Widget->size();
        }
    }
}

// Kept extents add up and stretched ones take the maximum. A Client of 100 x 50, a Left child 40
// wide and a Top child 30 high, with smaller minimums across, give 100 x 50, then 140 x 50, then
// 140 x 80, before padding.
QSize TKestAlignLayout::RequiredSize(TSizeKind Kind) const
{
    // Built from the innermost (Client) outwards, the reverse of the arrange order.
    const std::vector<const TEntry *> Entries = EntriesInArrangeOrder();
    int W = 0;
    int H = 0;
    for (auto It = Entries.rbegin(); It != Entries.rend(); ++It) {
        const QLayoutItem *Item = (*It)->Item;
        const QMargins M = (*It)->Margins;
        const QSize Kept = (*It)->Requested;
        const QSize Stretched = Item->minimumSize();
        switch ((*It)->Align) {
        case TAlignLayout::Top:
        case TAlignLayout::Bottom:
            H += Kept.height() + M.top() + M.bottom();
            W = std::max(W, Stretched.width() + M.left() + M.right());
            break;
        case TAlignLayout::Left:
        case TAlignLayout::Right:
            W += Kept.width() + M.left() + M.right();
            H = std::max(H, Stretched.height() + M.top() + M.bottom());
            break;
        case TAlignLayout::Client: {
            // The hint and the minimum differ only here; edge children ask for their full kept
            // extent in both.
            const QSize S = Kind == TSizeKind::Hint ? Item->sizeHint() : Item->minimumSize();
            W = std::max(W, S.width() + M.left() + M.right());
            H = std::max(H, S.height() + M.top() + M.bottom());
            break;
        }
        case TAlignLayout::None:
            break;
        }
    }
    const QMargins P = contentsMargins();
    return {W + P.left() + P.right(), H + P.top() + P.bottom()};
}

QSize TKestAlignLayout::sizeHint() const
{
    return RequiredSize(TSizeKind::Hint);
}

QSize TKestAlignLayout::minimumSize() const
{
    return RequiredSize(TSizeKind::Minimum);
}

bool TKestAlignLayout::eventFilter(QObject *Watched, QEvent *Event)
{
    // A child resized by code (to another size than we gave it) asks for new kept
    // extents: remember them and arrange again.
    if (Event->type() == QEvent::Resize && !FArranging) {
        const QSize Size = static_cast<QWidget *>(Watched)->size();
        for (TEntry &Entry : FEntries) {
            if (Entry.Item->widget() != Watched || Size == Entry.Arranged)
                continue;
            // Updated before setGeometry, which places the child from Requested.
            Entry.Requested = Size;
            Entry.Arranged = Size;
            invalidate();
            if (parentWidget())
                setGeometry(parentWidget()->rect());
        }
    }
    // The base class does not consume the event, so the child still receives it.
    return QLayout::eventFilter(Watched, Event);
}
