#include "FilterTestSupport.h"

#include "KestGridFilter.h"
#include "KestGridFilterHistoryPopup.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace FilterHistoryCases {

class FilterHistoryPopup : public ::testing::Test
{
protected:
    // A history entry filtering column 0 for each value.
    void AddEntry(std::initializer_list<Variant> Values)
    {
        auto Group = std::make_unique<TKestGridFilterGroupCondition>(&Filter());
        TKestGridFilterValueCondition *Item = Group->AddValue(0, DisplayRole, *Values.begin(), FilterEqual, FilterAnd);
        for (auto It = Values.begin() + 1; It != Values.end(); ++It)
            Item->AddValue(*It);
        Filter().SetCondition(std::move(Group), true);
    }
    TKestGridFilter &Filter() { return *Grid.View().GetFilter(); }
    TKestGridFilterHistory &History() { return Filter().GetHistory(); }

    TFilterTestGrid Grid{2, {{"Oslo", 1}, {"Rome", 2}, {"Paris", 3}}};
    TKestGridFilterHistoryPopup Popup{&Grid.Grid()};
};

TEST_F(FilterHistoryPopup, AnEmptyHistoryShowsOnlyTheTitle)
{
    Popup.ShowAt(300, 400, 200, &History());
    EXPECT_TRUE(Popup.IsOpen());
    EXPECT_TRUE(Popup.Items().empty());
    EXPECT_EQ(Popup.size(), QSize(40, 41));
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
    ASSERT_EQ(Popup.Items().size(), 2u);
    EXPECT_EQ(Popup.Items()[0]->GetText(), "'c0' = 'Oslo'");
    EXPECT_EQ(Popup.Items()[1]->GetText(), "'c0' = 'Rome' OR 'c0' = 'Paris'");
    int Widest = 0, Heights = 0;
    for (const TKestGridFilterTextWidget *Item : Popup.Items()) {
        EXPECT_EQ(Item->size(), Item->SizeHint());
        EXPECT_EQ(Item->SizeHint(), Item->fontMetrics().size(Qt::TextSingleLine, Item->GetText()) + QSize(10, 10));
        EXPECT_EQ(Item->mapTo(&Popup, QPoint()).x(), 20);
        Widest = std::max(Widest, Item->width());
        Heights += Item->height();
    }
    EXPECT_LT(Popup.Items()[0]->mapTo(&Popup, QPoint()).y(), Popup.Items()[1]->mapTo(&Popup, QPoint()).y());
    EXPECT_EQ(Popup.size(), QSize(40 + Widest, Heights + 20 + 21));
    EXPECT_EQ(Popup.pos(), QPoint(321, 400 - Popup.height()));
}

TEST_F(FilterHistoryPopup, AnItemWiderThanTheRoomIsCut)
{
    AddEntry({"Oslo", "Rome", "Paris", "Bergen", "Tromso", "Stavanger"});
    Popup.ShowAt(0, 500, 150, &History());
    ASSERT_EQ(Popup.Items().size(), 1u);
    EXPECT_EQ(Popup.Items()[0]->width(), 150 - 10 - 40);
    EXPECT_EQ(Popup.width(), 150 - 10);
}

TEST_F(FilterHistoryPopup, AClickMakesItsEntryCurrentAndHidesThePopup)
{
    AddEntry({"Oslo"});
    AddEntry({"Rome"});
    AddEntry({"Paris"});
    Filter().SetActive(true);
    ASSERT_EQ(History().GetCurrentIndex(), 2);
    Popup.ShowAt(100, 400, 300, &History());
    QApplication::processEvents();
    QTest::mouseClick(Popup.Items()[1], Qt::LeftButton);
    EXPECT_EQ(History().GetCurrentIndex(), 1);
    EXPECT_FALSE(Popup.IsOpen());
    EXPECT_EQ(Grid.ShownRows(), (std::vector<int>{1}));
    EXPECT_EQ(Popup.GetHistory(), nullptr) << "a closed popup holds no history";
    Popup.ItemClick(Popup.Items()[0]); // a late click on the closed popup changes nothing
    EXPECT_EQ(History().GetCurrentIndex(), 1);
}

TEST_F(FilterHistoryPopup, RebuildingReplacesTheItems)
{
    AddEntry({"Oslo"});
    AddEntry({"Rome"});
    Popup.ShowAt(100, 400, 300, &History());
    const QPointer<QWidget> Old = Popup.Items()[0];
    Popup.ClosePopup();
    AddEntry({"Paris"});
    Popup.ShowAt(100, 400, 300, &History());
    EXPECT_TRUE(Old.isNull());
    EXPECT_EQ(int(Popup.Items().size()), History().GetCount());
}

TEST_F(FilterHistoryPopup, AnItemLightensUnderThePointerAndDarkensWhilePressed)
{
    AddEntry({"Oslo"});
    Popup.ShowAt(100, 400, 300, &History());
    QApplication::processEvents();
    TKestGridFilterTextWidget &Item = *Popup.Items()[0];
    const auto Face = [&Item] {
        QImage Image(Item.size(), QImage::Format_ARGB32);
        Image.fill(0xFF404040);
        Item.render(&Image, QPoint(), QRegion(), QWidget::DrawChildren);
        return qGray(Image.pixel(Item.width() / 2, 4));
    };
    const int Normal = Face();
    QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&Item, &Enter);
    EXPECT_TRUE(Item.IsMouseOver());
    const int Over = Face();
    Item.setDown(true);
    const int Pressed = Face();
    EXPECT_GT(Over, Normal);
    EXPECT_LT(Pressed, Normal);
    EXPECT_EQ(Item.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Item.GetPalette().GetWindowText(), 0xFFFFFFFFu);
}

} // namespace FilterHistoryCases
