/*
 * Checks the filter history in two forms, a popup widget with one clickable item per stored filter
 * and a window the filter panel draws over the rows, and then a panel slid out over the rows. The
 * popup cases share a fixture: each condition set on the filter becomes a history entry, ShowAt
 * turns entries into items, and a click makes an entry current again. The panel cases build their
 * own grids, compare rendered pixels and inspect widget masks to see what lies on top. Positions
 * are read from laid out primitives, so a layout comes before they are used, and pending events
 * run before paints or live widgets are judged.
 */
#include "FilterTestSupport.h"

#include "KestGridEditorRepository.h"
#include "KestGridFilter.h"
#include "KestGridFilterHistoryPopup.h"
#include "KestResources.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>
#include <QPaintEvent>

#include <gtest/gtest.h>

namespace FilterHistoryCases {

class FilterHistoryPopup : public ::testing::Test
{
protected:
    // A history entry filtering column 0 for each value.
    void AddEntry(std::initializer_list<Variant> Values)
    {
        // Values must hold at least one element, because the first is dereferenced to create the
        // condition item. The rest join that same item, so {"Rome", "Paris"} gives one entry
        // reading 'c0' = 'Rome' OR 'c0' = 'Paris', not two entries.
        auto Group = std::make_unique<TKestGridFilterGroupCondition>(&Filter());
        TKestGridFilterValueCondition *Item = Group->AddValue(0, DisplayRole, *Values.begin(), FilterEqual, FilterAnd);
        for (auto It = Values.begin() + 1; It != Values.end(); ++It)
            Item->AddValue(*It);
        // The filter takes ownership of the group here. Setting a condition is also what records
        // the history entry; the fixture never writes to the history directly.
        Filter().SetCondition(std::move(Group), true);
    }
    TKestGridFilter &Filter() { return *Grid.View().GetFilter(); }
    TKestGridFilterHistory &History() { return Filter().GetHistory(); }

    // Declared before Popup, whose constructor takes a pointer to this grid; members are destroyed
    // in reverse order, so the popup also goes first.
    TFilterTestGrid Grid{2, {{"Oslo", 1}, {"Rome", 2}, {"Paris", 3}}};
    TKestGridFilterHistoryPopup Popup{&Grid.Grid()};
};

TEST_F(FilterHistoryPopup, AnEmptyHistoryShowsOnlyTheTitle)
{
    Popup.ShowAt(300, 400, 200, &History());
    EXPECT_TRUE(Popup.IsOpen());
    EXPECT_TRUE(Popup.Items().empty());
    // With no items only the fixed parts remain: 20 on each side makes 40, and 20 + 21 makes 41.
    // The same constants return in the test with two items.
    EXPECT_EQ(Popup.size(), QSize(40, 41));
    // The y passed to ShowAt is where the popup's bottom ends up, so its top is 400 - 41 = 359 and
    // it grows upwards as items are added.
    EXPECT_EQ(Popup.pos(), QPoint(321, 400 - 41));
    EXPECT_EQ(Popup.TopLabel()->text(), "Filter History");
    EXPECT_FALSE(Popup.IsButtonAreaVisible());
    for (QAbstractButton *Button : {Popup.GetOkButton(), Popup.GetCancelButton(), Popup.GetCloseButton()})
        EXPECT_FALSE(Button->isVisible());
}

TEST_F(FilterHistoryPopup, OneItemPerEntryWithItsPresentationAndTheGeometryOfShowAt)
{
    AddEntry({"Oslo"});
    AddEntry({"Rome", "Paris"});
    Popup.ShowAt(300, 400, 400, &History());
    QApplication::processEvents();
    // An assertion, not an expectation, because the lines below index both items.
    ASSERT_EQ(Popup.Items().size(), 2u);
    EXPECT_EQ(Popup.Items()[0]->GetText(), "'c0' = 'Oslo'");
    EXPECT_EQ(Popup.Items()[1]->GetText(), "'c0' = 'Rome' OR 'c0' = 'Paris'");
    // Gathers the widest item and the sum of the heights, from which the popup's expected size is
    // worked out after the loop.
    int Widest = 0, Heights = 0;
    for (const TKestGridFilterTextWidget *Item : Popup.Items()) {
        EXPECT_EQ(Item->size(), Item->SizeHint());
        // The hint is the single line text size plus 10 in each direction, taken from the item's
        // own font, so the check holds for whatever font the platform supplies.
        EXPECT_EQ(Item->SizeHint(), Item->fontMetrics().size(Qt::TextSingleLine, Item->GetText()) + QSize(10, 10));
        EXPECT_EQ(Item->mapTo(&Popup, QPoint()).x(), 20);
        Widest = std::max(Widest, Item->width());
        Heights += Item->height();
    }
    // Items are stacked in history order, with the oldest entry on top.
    EXPECT_LT(Popup.Items()[0]->mapTo(&Popup, QPoint()).y(), Popup.Items()[1]->mapTo(&Popup, QPoint()).y());
    // The height has no term for gaps, so the items must touch each other.
    EXPECT_EQ(Popup.size(), QSize(40 + Widest, Heights + 20 + 21));
    EXPECT_EQ(Popup.pos(), QPoint(321, 400 - Popup.height()));
}

TEST_F(FilterHistoryPopup, AnItemWiderThanTheRoomIsCut)
{
    // Six values still make a single entry; they only serve to make its text wider than the room
    // given below.
    AddEntry({"Oslo", "Rome", "Paris", "Bergen", "Tromso", "Stavanger"});
    Popup.ShowAt(0, 500, 150, &History());
    ASSERT_EQ(Popup.Items().size(), 1u);
    // Of the 150 given, 10 stays free, which leaves a popup 140 wide; its side margins take 40
    // more, so the item is cut to 100 whatever its text needs.
    EXPECT_EQ(Popup.Items()[0]->width(), 150 - 10 - 40);
    EXPECT_EQ(Popup.width(), 150 - 10);
}

TEST_F(FilterHistoryPopup, AClickMakesItsEntryCurrentAndHidesThePopup)
{
    AddEntry({"Oslo"});
    AddEntry({"Rome"});
    AddEntry({"Paris"});
    // The rows checked after the click follow from the filter, so it has to be active by then.
    Filter().SetActive(true);
    // Indexes start at 0 and the newest entry is current, so the click on item 1 below is a real
    // change.
    ASSERT_EQ(History().GetCurrentIndex(), 2);
    Popup.ShowAt(100, 400, 300, &History());
    QApplication::processEvents();
    QTest::mouseClick(Popup.Items()[1], Qt::LeftButton);
    EXPECT_EQ(History().GetCurrentIndex(), 1);
    EXPECT_FALSE(Popup.IsOpen());
    // Model row 1 holds Rome, so the entry was applied to the view and not merely marked as
    // current.
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{1}));
    EXPECT_EQ(Popup.GetHistory(), nullptr) << "a closed popup holds no history";
    // Closing keeps the item widgets, which is why one can still be indexed here. Item 0 stands
    // for Oslo, so a click that still worked would move the current index to 0.
    Popup.ItemClick(Popup.Items()[0]); // a late click on the closed popup changes nothing
    EXPECT_EQ(History().GetCurrentIndex(), 1);
}

TEST_F(FilterHistoryPopup, RebuildingReplacesTheItems)
{
    AddEntry({"Oslo"});
    AddEntry({"Rome"});
    Popup.ShowAt(100, 400, 300, &History());
    // A QPointer turns null when its widget is destroyed, which tells a deleted item from one that
    // is merely hidden.
    const QPointer<QWidget> Old = Popup.Items()[0];
    Popup.ClosePopup();
    AddEntry({"Paris"});
    Popup.ShowAt(100, 400, 300, &History());
    // The test runs no events between the two calls, so the old items must be gone by the time
    // ShowAt returns.
    EXPECT_TRUE(Old.isNull());
    EXPECT_EQ(int(Popup.Items().size()), History().GetCount());
}

TEST_F(FilterHistoryPopup, AnItemLightensUnderThePointerAndDarkensWhilePressed)
{
    AddEntry({"Oslo"});
    Popup.ShowAt(100, 400, 300, &History());
    QApplication::processEvents();
    TKestGridFilterTextWidget &Item = *Popup.Items()[0];
    // Renders the item over a known dark grey and returns the brightness of one pixel. Leaving out
    // DrawWindowBackground keeps that grey beneath whatever the item paints itself. The pixel is
    // at y 4, within the room the size hint adds around the text, so that glyphs do not disturb
    // the reading.
    const auto Face = [&Item] {
        QImage Image(Item.size(), QImage::Format_ARGB32);
        Image.fill(0xFF404040);
        Item.render(&Image, QPoint(), QRegion(), QWidget::DrawChildren);
        return qGray(Image.pixel(Item.width() / 2, 4));
    };
    const int Normal = Face();
    // Sent straight to the item, so the result does not depend on where the real mouse pointer is.
    QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&Item, &Enter);
    EXPECT_TRUE(Item.IsMouseOver());
    const int Over = Face();
    // The pointer still counts as over the item, so the pressed look has to win over the lighter
    // one.
    Item.setDown(true);
    const int Pressed = Face();
    EXPECT_GT(Over, Normal);
    EXPECT_LT(Pressed, Normal);
    EXPECT_EQ(Item.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Item.GetPalette().GetWindowText(), 0xFFFFFFFFu);
}

} // namespace FilterHistoryCases

namespace FilterPanelHistoryCases {

// The paint events a widget receives, as one region.
class TPaintRecorder : public QObject
{
public:
    // Only paints after construction are recorded, so create it just before the action under test.
    explicit TPaintRecorder(QWidget *Widget) { Widget->installEventFilter(this); }
    QRegion Painted;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent *>(Event)->region();
        // False passes the event on; returning true would swallow it and the widget would not
        // paint at all.
        return false;
    }
};

// The filter panel's history window over the rows: Escape hides it (the view's Escape
// rule), and so does its x; either way the area it and its shadow covered is painted
// again at once, so nothing of it stays on screen.
TEST(FilterPanelHistoryWindow, EscapeAndItsCloseButtonHideItAndRepaintWhereItWas)
{
    for (const bool ByEscape : {true, false}) {
        SCOPED_TRACE(ByEscape ? "Escape" : "its x");
        TFilterTestGrid Grid(2, {{"Oslo", 1}, {"Rome", 2}, {"Paris", 3}, {"Oslo", 4}});
        TKestGridFilter &Filter = *Grid.View().GetFilter();
        auto Group = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
        Group->AddValue(0, DisplayRole, "Oslo", FilterEqual, FilterAnd);
        Filter.SetCondition(std::move(Group), true);
        Grid.View().ShowFilterPanel();
        Grid.Layout();
        // The panel is already shown but its history window is not, so this is exactly the picture
        // that must come back after hiding.
        const QImage Plain = Grid.Render();
        TKestGridFilterPanelPrimitive &Panel = *Grid.View().GetLayout()->FilterPanel();
        Panel.SetHistoryWindowVisible(true);
        Grid.Layout();
        QApplication::processEvents();
        TKestGridFilterHistoryPopupPrimitive &History = *Panel.HistoryPopup();
        ASSERT_TRUE(Panel.IsHistoryWindowVisible());
        ASSERT_EQ(History.ItemCount(), 1);
        const TPoint TopLeft = History.MapToSite(TPoint(0, 0));
        const QRect Area(TopLeft.X, TopLeft.Y, History.GetWidth(), History.GetHeight());
        // Without a visible difference here, the final comparison with Plain would prove nothing.
        ASSERT_NE(Grid.Render().copy(Area), Plain.copy(Area)) << "the window shows";

        TPaintRecorder Paints(&Grid.Grid());
        if (ByEscape) {
            QTest::keyClick(&Grid.Grid(), Qt::Key_Escape);
        } else {
            TKestGraphicPrimitive *Close = History.CloseButton();
            // The close button is a drawn primitive, not a widget, so its centre is mapped to grid
            // coordinates and the click goes to the grid itself.
            const TPoint P = Close->MapToSite(TPoint(Close->GetWidth() / 2, Close->GetHeight() / 2));
            QTest::mouseClick(&Grid.Grid(), Qt::LeftButton, {}, QPoint(P.X, P.Y));
        }
        QApplication::processEvents();
        EXPECT_FALSE(Panel.IsHistoryWindowVisible());
        // Checked before the next Render call, so that painting done for that image cannot count
        // as the repaint. Area covers the window alone; the shadow is covered by comparing the
        // whole image below.
        EXPECT_TRUE(Paints.Painted.contains(Area)) << "painted again: " << Paints.Painted.boundingRect().width();
        EXPECT_EQ(Grid.Render(), Plain) << "neither the window nor its shadow is left";
    }
}

} // namespace FilterPanelHistoryCases

namespace FilterPanelHistoryLookCases {

// The history window over an open check box editor: the editor's live widget is masked
// out where the window lies, and the window's title reads on its face (4.5:1 at least).
TEST(FilterPanelHistoryWindow, ItStaysOpaqueOverLiveWidgetsAndItsTitleReads)
{
    std::vector<TMemoryTestModel::TRow> Rows;
    for (int Row = 0; Row < 12; ++Row)
        Rows.push_back({Variant(Row % 2 == 0), Variant(Row)});
    TFilterTestGrid Grid(2, Rows);
    Grid.Column(0).SetEditorType(CheckBoxEditorType);
    // Wide enough to lie under the window, which points at the filter text mid-panel.
    Grid.Column(0).SetWidth(500);
    TKestGridFilter &Filter = *Grid.View().GetFilter();
    auto Group = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
    // The second column holds 0 to 11, so "less than 99" gives the panel a filter and a history
    // entry while every row passes.
    Group->AddValue(1, DisplayRole, 99, FilterLess, FilterAnd);
    Filter.SetCondition(std::move(Group), true);
    Grid.View().ShowFilterPanel();
    Grid.Layout();
    TKestGridFilterPanelPrimitive &Panel = *Grid.View().GetLayout()->FilterPanel();
    Panel.SetHistoryWindowVisible(true);
    Grid.Layout();
    TKestGridFilterHistoryPopupPrimitive &History = *Panel.HistoryPopup();
    const TPoint TopLeft = History.MapToSite(TPoint(0, 0));
    const QRect Area(TopLeft.X, TopLeft.Y, History.GetWidth(), History.GetHeight());

    // The check box editor of a row the window lies over.
    int Row = -1;
    // Moves the focus down until a cell's centre lies inside the window, then stops. The focus
    // thus stays on the row found, which is the cell ShowEditor opens below.
    for (int R = 0; R < Grid.View().GetRowCount() && Row < 0; ++R) {
        Grid.View().SetCellFocus(R, 0, {}, {});
        Grid.Layout();
        const TKestGridTableVirtualRow *Virtual =
            Grid.View().GetRowsLayout()->FindVirtualRow(Grid.View().GetRow(R), Data);
        const TKestGraphicPrimitive *Cell = Virtual ? Virtual->GetCellGraphic(0) : nullptr;
        if (Cell && Area.contains(QPoint(Cell->MapToSite(TPoint(Cell->GetWidth() / 2, 0)).X,
                                         Cell->MapToSite(TPoint(0, Cell->GetHeight() / 2)).Y)))
            Row = R;
    }
    ASSERT_GE(Row, 0) << "no row under the window";
    ASSERT_TRUE(Grid.View().ShowEditor({eaActivateByEnter}));
    Grid.Grid().repaint();
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget *Live = nullptr;
    for (QWidget *Child : Grid.Grid().findChildren<QWidget *>())
        if (Child->isVisible() && Child->geometry().intersects(Area))
            Live = Child;
    if (Live) {
        // In Qt an empty mask means the widget is not masked, so its whole rectangle counts as
        // shown.
        const QRegion Shown = Live->mask().isEmpty() ? QRegion(Live->rect()) : Live->mask();
        EXPECT_TRUE(Shown.translated(Live->pos()).intersected(Area).isEmpty())
            << "a live widget shows through the window";
    }

    // The title: its darkest or lightest pixel against the face around it.
    const QImage Image = Grid.Render();
    const QRect Title(Area.left() + TKestGridFilterHistoryPopupPrimitive::SideMargin, Area.top() + 5, 60,
                      TKestGridFilterHistoryPopupPrimitive::TitleHeight - 10);
    const TAlphaColor Face = Image.pixel(Title.left() + 1, Title.top() + 1);
    // 1 is the ratio of two equal colours. Taking the maximum finds the core of the glyphs, since
    // antialiased edge pixels lie closer to the face.
    double Best = 1;
    for (int Y = Title.top(); Y <= Title.bottom(); ++Y)
        for (int X = Title.left(); X <= Title.right(); ++X)
            Best = std::max(Best, ContrastRatio(Image.pixel(X, Y), Face));
    EXPECT_GE(Best, 4.5) << "the title on its face";
}

} // namespace FilterPanelHistoryLookCases

namespace FilterPanelSlideCases {

// An auto-hiding filter panel slid out over the rows of a grid whose first column holds
// live check boxes, one of them an open editor under the panel.
class TSlidOutPanel
{
public:
    TSlidOutPanel() : Grid(2, MakeRows())
    {
        Grid.Column(0).SetEditorType(CheckBoxEditorType);
        TKestGridFilter &Filter = *Grid.View().GetFilter();
        auto Group = std::make_unique<TKestGridFilterGroupCondition>(&Filter);
        // Passes all 40 rows, and still does after the test rewrites this column to 500 to 539, so
        // no row drops out beneath the panel.
        Group->AddValue(1, DisplayRole, 999, FilterLess, FilterAnd);
        Filter.SetCondition(std::move(Group), true);
        Grid.View().ShowFilterPanel();
        Grid.View().GetOptions()->SetFilterPanelAutoHide(true);
        Grid.Layout();
        TKestGridViewGraphic &Graphic = *Grid.View().GetLayout();
        // The slide reads its time from Now, so the steps below run without real waiting. The
        // lambda keeps this object's address, so the object must stay where it was built.
        Graphic.SetClock([this] { return Now; });
        // Hides the panel first, then activates it so that it slides out over the rows. Each slide
        // gets the clock moved on by 1000 and a step after that, taking Now from 100000 to 102000.
        Graphic.HideFilterPanel();
        Now += 1000;
        Graphic.FilterSlideStep();
        Graphic.FilterSlideStep();
        Graphic.ActivateFilterPanel();
        Graphic.FilterSlideStep();
        Now += 1000;
        Graphic.FilterSlideStep();
        Grid.Layout();
    }
    static std::vector<TMemoryTestModel::TRow> MakeRows()
    {
        std::vector<TMemoryTestModel::TRow> Rows;
        for (int Row = 0; Row < 40; ++Row)
            Rows.push_back({Variant(Row % 2 == 0), Variant(Row)});
        return Rows;
    }
    TKestGridFilterPanelPrimitive &Panel() const { return *Grid.View().GetLayout()->FilterPanel(); }
    QRect Area() const
    {
        const TPoint TopLeft = Panel().MapToSite(TPoint(0, 0));
        // Cut to the grid's own rectangle, because any part of the panel beyond it cannot be seen.
        return QRect(TopLeft.X, TopLeft.Y, Panel().GetWidth(), Panel().GetHeight())
            .intersected(QRect(QPoint(0, 0), Grid.Grid().size()));
    }
    // The first row whose check box cell lies under the panel; -1 when none does.
    int RowUnderThePanel()
    {
        for (int R = 0; R < Grid.View().GetRowCount(); ++R) {
            // A row that is not laid out has no virtual row and is skipped.
            const TKestGridTableVirtualRow *Virtual =
                Grid.View().GetRowsLayout()->FindVirtualRow(Grid.View().GetRow(R), Data);
            const TKestGraphicPrimitive *Cell = Virtual ? Virtual->GetCellGraphic(0) : nullptr;
            if (Cell && Area().contains(CellCentre(*Cell)))
                return R;
        }
        return -1;
    }
    static QPoint CellCentre(const TKestGraphicPrimitive &Cell)
    {
        const TPoint P = Cell.MapToSite(TPoint(Cell.GetWidth() / 2, Cell.GetHeight() / 2));
        return QPoint(P.X, P.Y);
    }
    void Settle()
    {
        Grid.Grid().repaint();
        QApplication::processEvents();
        // The second pass handles what the first one posted.
        QApplication::processEvents();
    }

    TFilterTestGrid Grid;
    qint64 Now = 100000;
};

// Slid out over the rows, the panel looks the same whatever the rows beneath hold, no
// live widget of theirs shows through it, and a click on it reaches no cell.
TEST(FilterPanelSlidOut, OverTheRowsItIsOpaqueAndCoversTheirWidgets)
{
    TSlidOutPanel P;
    ASSERT_TRUE(P.Panel().GetVisibility());
    ASSERT_TRUE(P.Grid.View().GetLayout()->IsFilterPanelShowing());
    const QRect Area = P.Area();
    // An empty or very thin area would let the image comparison pass without showing anything.
    ASSERT_GT(Area.height(), 10);
    const int Row = P.RowUnderThePanel();
    ASSERT_GE(Row, 0) << "no row under the panel";

    // Other rows beneath: other values, other check states.
    const QImage Before = P.Grid.Render().copy(Area);
    for (int R = 0; R < P.Grid.View().GetRowCount(); ++R)
        P.Grid.Model().SetCell(R, 1, Variant(500 + R));
    // Was true for even rows, now for multiples of three: rows 2 and 4 lose their check and row 3
    // gains one, so the pictures beneath really differ.
    for (int R = 0; R < P.Grid.View().GetRowCount(); ++R)
        P.Grid.Model().SetCell(R, 0, Variant(R % 3 == 0));
    P.Settle();
    const QImage After = P.Grid.Render().copy(Area);
    EXPECT_EQ(Before, After) << "the rows show through the panel";

    // An open check box editor under the panel: its widget is masked out there, and a
    // click there lands on the grid (the panel), not on the editor.
    P.Grid.View().SetCellFocus(Row, 0, {}, {});
    P.Grid.Layout();
    ASSERT_TRUE(P.Grid.View().ShowEditor({eaActivateByEnter}));
    P.Settle();
    const TKestGridTableVirtualRow *Virtual =
        P.Grid.View().GetRowsLayout()->FindVirtualRow(P.Grid.View().GetRow(Row), Data);
    ASSERT_NE(Virtual, nullptr);
    const QPoint Centre = TSlidOutPanel::CellCentre(*Virtual->GetCellGraphic(0));
    for (QWidget *Child : P.Grid.Grid().findChildren<QWidget *>()) {
        // Only direct children of the grid have a geometry in the same coordinates as Area.
        if (!Child->isVisible() || !Child->geometry().intersects(Area) || Child->parentWidget() != &P.Grid.Grid())
            continue;
        // The panel's own check box belongs on top of it, so it is exempt.
        if (P.Panel().ActiveCheckBox()->CheckBox() == Child)
            continue;
        const QRegion Shown = Child->mask().isEmpty() ? QRegion(Child->rect()) : Child->mask();
        EXPECT_TRUE(Shown.translated(Child->pos()).intersected(Area).isEmpty())
            << "a row's live widget shows through the panel at " << Child->x() << "," << Child->y();
    }
    // childAt respects masks, so a masked out editor is not found here; null means the grid itself
    // gets the click.
    QWidget *Target = P.Grid.Grid().childAt(Centre);
    EXPECT_TRUE(Target == nullptr || Target == P.Panel().ActiveCheckBox()->CheckBox()
                || P.Panel().ActiveCheckBox()->CheckBox()->isAncestorOf(Target))
        << "a click on the panel goes to a cell's widget";
}

} // namespace FilterPanelSlideCases
