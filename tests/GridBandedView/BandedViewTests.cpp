// The banded view's class and options: the view type and the form description that make
// it, its field-chooser providers, the option defaults and notifications, permissions of
// bands and columns, and a model cleared and set again.

#include "BandedTestGrid.h"

#include "KestClassRegistry.h"
#include "KestFormDescription.h"
#include "KestGridFieldChooser.h"
#include "KestGridTableQuickButton.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <functional>

// Reaches the banded view by two routes, the grid's view type and a form description, and checks
// that each yields the banded classes rather than the plain table ones.
TEST(BandedView, TheViewTypeAndAFormDescriptionMakeIt)
{
    TBandedTestGrid Grid(3);
    TKestGridBandedTableView &View = Grid.View();
    EXPECT_EQ(View.GetViewTypeName(), QStringLiteral("BandedTableView"));
    EXPECT_NE(dynamic_cast<TKestGridBandedTableViewGraphic *>(View.GetLayout()), nullptr);
    EXPECT_NE(dynamic_cast<TKestGridBandedTableHeaderGraphic *>(View.TableHeader()), nullptr);
    // Stops the test here if the count is off, since both providers are indexed below.
    ASSERT_EQ(View.GetFieldProviders().size(), 2u);
    EXPECT_EQ(View.GetFieldProviders()[0]->GetTitle(), QStringLiteral("Columns"));
    TKestGridFieldChooserProviderAbstract *Bands = View.GetFieldProviders()[1].get();
    EXPECT_EQ(Bands->GetTitle(), QStringLiteral("Bands"));
    EXPECT_EQ(Bands->GetDescription(), QStringLiteral("Drag and drop bands here to customize layout"));
    // The new band is hidden on purpose: the provider must list it all the same, after "Band 1".
    View.AddBand(QStringLiteral("B"))->SetVisible(false);
    EXPECT_EQ(Captions(Bands->GetFields()), (QStringList{"Band 1", "B"}));
    EXPECT_EQ(Bands->GetView(), &View);
    // The grid makes the member-less subclass the header holds its view by.
    static_assert(std::is_same_v<decltype(Grid.Header().GetBandedView()), TKestGridBandedTableViewEx *>);
    static_assert(sizeof(TKestGridBandedTableViewEx) == sizeof(TKestGridBandedTableView));
    EXPECT_NE(dynamic_cast<TKestGridBandedTableViewEx *>(&View), nullptr);
    EXPECT_EQ(Grid.Header().GetBandedView(), &View);
    EXPECT_TRUE(TKestClassRegistry::Instance().FindClass(QStringLiteral("TKestGridBandedTableView")) != nullptr);

    // Another view type replaces it; the banded type again makes a fresh one.
    Grid.Grid().SetViewType(TKestCustomDataGrid::TableView);
    // Asks the grid for its root view again, because the View reference belongs to the view that
    // was just replaced.
    EXPECT_EQ(Grid.Grid().GetRootView()->GetViewTypeName(), QStringLiteral("TableView"));
    Grid.Grid().SetViewType(TKestCustomDataGrid::BandedTableView);
    EXPECT_EQ(Grid.Grid().GetRootView()->GetViewTypeName(), QStringLiteral("BandedTableView"));

    // BandTextColor is an option of the banded view, so finding its value below shows that the
    // description's options reached a view of that type. The colour is written alpha first:
    // #FF112233 reads back as 0xFF112233.
    const QString Text = QStringLiteral(R"(TControl Form1 {
    TKestDataGrid Grid1 {
        ViewType = BandedTableView
        View.Options.BandTextColor = #FF112233
        View.Options.ColumnAutoWidth = True
    }
})");
    // Form has to outlive FormGrid and FormView, which are plain pointers into what it created.
    std::unique_ptr<QObject> Form = CreateForm(Text, QStringLiteral("banded.form"));
    auto *FormGrid = FindFormComponent<TKestDataGrid>(Form.get(), QStringLiteral("Grid1"));
    ASSERT_NE(FormGrid, nullptr);
    auto *FormView = dynamic_cast<TKestGridBandedTableView *>(FormGrid->GetRootView());
    ASSERT_NE(FormView, nullptr);
    EXPECT_EQ(FormView->BandedOptions()->GetBandTextColor(), 0xFF112233u);
    EXPECT_TRUE(FormView->BandedOptions()->GetColumnAutoWidth());
}

// Checks the defaults on untouched options first, then the independence of the two fonts, and last
// how often each setter notifies. The setters change the options, so the default checks have to
// stay ahead of them.
TEST(BandedViewOptions, DefaultsAndNotifications)
{
    TBandedTestGrid Grid(1);
    TKestGridBandedTableViewOptions &O = Grid.Options();
    EXPECT_TRUE(O.GetBandsHeader());
    EXPECT_TRUE(O.GetBandsQuickMenuVisible());
    EXPECT_TRUE(O.GetBandsQuickCustomization());
    EXPECT_TRUE(O.GetBandHeaderHints());
    EXPECT_EQ(O.GetBandsQuickCustomizationMaxDropDownCount(), 0);
    EXPECT_TRUE(O.IsBandHidingEnabled());
    EXPECT_TRUE(O.IsBandMovingEnabled());
    EXPECT_TRUE(O.GetChangeNestedBandOnMoving());
    EXPECT_TRUE(O.GetChangeColumnRowOnMoving());
    EXPECT_TRUE(O.IsColumnVerSizingEnabled());
    EXPECT_TRUE(O.IsBandHorSizingEnabled());
    EXPECT_EQ(O.GetBandTextColor(), 0u);
    // With -1 left in place the band header's height follows the band font, as
    // ABandHeaderTakesItsCaptionAndTheBandFont measures.
    EXPECT_EQ(O.GetBandHeight(), -1);
    EXPECT_FALSE(O.GetIgnoreRowSpanForCells());
    EXPECT_TRUE(O.GetBandFont().bold());
    EXPECT_EQ(O.GetBandFont().family(), O.GetColumnFont().family());

    // A later column font does not reach the band font.
    QFont Column = O.GetColumnFont();
    // The added 5 points make the new size differ from the old one, so a band font that followed
    // the column font would be caught by the comparison below.
    Column.setPointSizeF(Column.pointSizeF() + 5);
    O.SetColumnFont(Column);
    EXPECT_NE(O.GetBandFont().pointSizeF(), Column.pointSizeF());

    struct TSetter
    {
        const char *Name;
        std::function<void()> Set;
        int Notified;
    };
    int Changes = 0;
    O.OnChange = [&](TKestGridViewOptions *) { ++Changes; };
    // The rows run in order on the same options, so an "unchanged" row must come before any row
    // that changes its option. Expecting 0 means the setter ignores an equal value; expecting 1 in
    // an "unchanged" row means it notifies regardless, as SetBandHeight does when given -1 again.
    const TSetter Setters[] = {
        {"BandsHeader unchanged", [&] { O.SetBandsHeader(true); }, 0},
        {"BandsHeader", [&] { O.SetBandsHeader(false); }, 1},
        {"BandsQuickCustomization unchanged", [&] { O.SetBandsQuickCustomization(true); }, 0},
        {"BandHeight unchanged", [&] { O.SetBandHeight(-1); }, 1},
        {"IgnoreRowSpanForCells unchanged", [&] { O.SetIgnoreRowSpanForCells(false); }, 1},
        {"BandTextColor unchanged", [&] { O.SetBandTextColor(0); }, 0},
        {"BandTextColor", [&] { O.SetBandTextColor(0xFFFF0000); }, 1},
        {"BandHidingEnabled unchanged", [&] { O.SetBandHidingEnabled(true); }, 1},
        {"BandsQuickCustomizationMaxDropDownCount", [&] { O.SetBandsQuickCustomizationMaxDropDownCount(3); }, 1},
    };
    for (const TSetter &Setter : Setters) {
        // Reset for each row, so that a row counts only its own notifications.
        Changes = 0;
        Setter.Set();
        EXPECT_EQ(Changes, Setter.Notified) << Setter.Name;
    }
    // The handler refers to the local Changes, which is destroyed before Grid; clearing it keeps a
    // late notification from writing to a dead variable.
    O.OnChange = nullptr;
    // The 3 was set by the last row of the table and must have reached the popup; the brush below
    // likewise takes the colour set by the BandTextColor row.
    EXPECT_EQ(Grid.Header().GetQuickBandButton()->Popup()->GetDropDownCount(), 3);
    EXPECT_EQ(Grid.View().GetColumnBrush(&Grid.Band(0)).Color, 0xFFFF0000u);
}

// Each step builds on the options and bands left by the one before, so moving or removing a line
// changes what the later expectations test.
TEST(BandedView, PermissionsOfBandsAndColumns)
{
    TBandedTestGrid Grid(2);
    TKestGridBandedTableView &View = Grid.View();
    TKestGridTableBand &Band = Grid.Band(0);
    // With MoveLastColumn off the only shown root band cannot move, its columns can.
    EXPECT_FALSE(View.CanMoveColumn(&Band));
    EXPECT_TRUE(View.CanMoveColumn(&Grid.Column(0)));
    TKestGridTableBand *Other = View.AddBand(QStringLiteral("B"));
    // With two shown root bands, moving one no longer takes the last. Hiding the other brings the
    // refusal back, so only shown bands count.
    EXPECT_TRUE(View.CanMoveColumn(&Band));
    Other->SetVisible(false);
    EXPECT_FALSE(View.CanMoveColumn(&Band));
    Grid.Options().SetMoveLastColumn(true);
    EXPECT_TRUE(View.CanMoveColumn(&Band));
    // MoveLastColumn is still on here, so the refusal comes from the band moving option alone.
    Grid.Options().SetBandMovingEnabled(false);
    EXPECT_FALSE(View.CanMoveColumn(&Band));

    EXPECT_TRUE(View.CanHideColumn(&Band));
    Grid.Options().SetBandHidingEnabled(false);
    EXPECT_FALSE(View.CanHideColumn(&Band));
    // Band hiding is separate from column hiding: the option just switched off leaves columns
    // alone.
    EXPECT_TRUE(View.CanHideColumn(&Grid.Column(0)));
    EXPECT_TRUE(View.CanSizeColumn(&Band));
    Grid.Options().SetBandHorSizingEnabled(false);
    EXPECT_FALSE(View.CanSizeColumn(&Band));
    EXPECT_FALSE(View.CanUserSizeColumn(&Band));

    // Vertical sizing: columns only.
    EXPECT_TRUE(View.CanSizeColumnVertically(&Grid.Column(0)));
    EXPECT_FALSE(View.CanSizeColumnVertically(&Band));
    // Denies one column by its own flag; the view-wide option is then tested on column 1, whose
    // own flag was not touched.
    Grid.Column(0).SetVerSizingEnabled(false);
    EXPECT_FALSE(View.CanSizeColumnVertically(&Grid.Column(0)));
    Grid.Options().SetColumnVerSizingEnabled(false);
    EXPECT_FALSE(View.CanSizeColumnVertically(&Grid.Column(1)));

    // A band's header hint and click.
    EXPECT_TRUE(Band.NeedHeaderHints());
    Grid.Options().SetBandHeaderHints(false);
    EXPECT_FALSE(Band.NeedHeaderHints());
    // Bands and columns are indexed in separate lists, so the second band and the second column
    // both have index 1. Being hidden does not cost the band its index.
    EXPECT_EQ(View.GetColumnListIndex(Other), 1);
    EXPECT_EQ(Other->GetIndex(), 1);
    EXPECT_EQ(View.GetColumnListIndex(&Grid.Column(1)), 1);
}

TEST(BandedView, ABandHeaderTakesItsCaptionAndTheBandFont)
{
    TBandedTestGrid Grid(2);
    TKestGridTableBand &Band = Grid.Band(0);
    // Gives the band an alignment of its own so the check below can show that InitStyleOption
    // leaves the option's default in place.
    Band.SetTextVerticalAlignment(taAlignTop);
    TKestStyleOptionHeader Option;
    Band.InitStyleOption(Option);
    EXPECT_EQ(Option.Text, QStringLiteral("Band 1"));
    EXPECT_EQ(Option.SortIndicator, TKestStyleSortIndicator::None);
    EXPECT_EQ(Option.TextVerticalAlignment, TKestStyleOptionHeader().TextVerticalAlignment);
    EXPECT_TRUE(Option.Font.bold());
    EXPECT_EQ(Option.Palette.GetText(), Grid.Grid().GetPalette().GetText());
    // The expected height is measured from "Hg" in the band font at scale 1.0, not from the
    // caption, so it does not depend on the band's text.
    EXPECT_EQ(Grid.View().GetCellHeight(&Band), TKestGridTableView::MeasureCellText(*Grid.Grid().GetMetrics(), nullptr,
                                                                                   Grid.Options().GetBandFont(),
                                                                                   QStringLiteral("Hg"), 1.0)
                                                    .cy);
}

// Drives the popup through its check boxes and reads the result from the bands and columns, so
// both the list's contents and the effect of a toggle are covered.
TEST(BandedView, TheQuickBandButtonListsTheBandsAndTogglesThem)
{
    TBandedTestGrid Grid(4);
    TKestGridTableBand *B = Grid.View().AddBand(QStringLiteral("B"));
    TKestGridTableBand *C = Grid.View().AddBand(QStringLiteral("C"));
    // A band that may not be hidden gets no check box, which leaves "Band 1" and "B" of the three
    // bands and puts B at position 1.
    C->SetHidingEnabled(false);
    Grid.Column(3).SetBandIndex(1);
    // A drop-down count of 1 does not shorten the list: two check boxes are still expected below.
    Grid.Options().SetBandsQuickCustomizationMaxDropDownCount(1);
    Grid.Layout();
    TKestGridTableColumnQuickButtonGraphic *Button = Grid.Header().GetQuickBandButton();
    ASSERT_TRUE(Button->GetVisibility());
    TKestGridQuickCustomizationPopup *Popup = Button->Popup();
    EXPECT_EQ(Popup->GetDropDownCount(), 1);
    // Brings the check boxes in line with the current bands before they are read.
    Popup->UpdateCheckBoxes();
    // Bands only, those that may be hidden.
    ASSERT_EQ(Popup->CheckBoxes().size(), 2u);
    EXPECT_EQ(Popup->CheckBoxes()[1]->text(), QStringLiteral("B"));
    Popup->CheckBoxes()[1]->setChecked(false);
    EXPECT_FALSE(B->IsVisible());
    // Column 3 lies in B, so it disappears with the band while its own visible flag stays set.
    // That is why checking B again is enough to bring it back.
    EXPECT_FALSE(Grid.View().IsColumnVisible(&Grid.Column(3)));
    EXPECT_TRUE(Grid.Column(3).IsVisible());
    Popup->CheckBoxes()[1]->setChecked(true);
    EXPECT_TRUE(Grid.View().IsColumnVisible(&Grid.Column(3)));
    // The column button lists the columns.
    TKestGridQuickCustomizationPopup *Columns = Grid.Header().QuickColumnButton()->Popup();
    Columns->UpdateCheckBoxes();
    EXPECT_EQ(Columns->CheckBoxes().size(), 4u);
    // Without the band header there is no band button.
    Grid.Options().SetBandsHeader(false);
    // Lays out again before reading the button's visibility, as was done for the first check.
    Grid.Layout();
    EXPECT_FALSE(Button->GetVisibility());
}

TEST(BandedView, TeardownWithAColumnDragAndUnusualOrders)
{
    // Freed without its grid's teardown, with a nested tree and columns in bands.
    TBandedTestGrid Grid(3);
    TKestGridTableBand *B = Grid.View().AddBand(QStringLiteral("B"));
    // Band 1 holds the three columns when B is put into it. A band may not hold both bands and
    // columns, and the TreeFault call at the end would report one that does.
    B->SetBandIndex(0);
    Grid.Column(2).SetRowIndex(1);
    // This second view is owned by the test through the unique_ptr and is not the grid's root
    // view, though it is given the same model below.
    std::unique_ptr<TKestGridViewBase> Loose = TKestGridBandedTableView::CreateInstance(Grid.Grid());
    Loose->CreateViewGraphics();
    auto &LooseView = static_cast<TKestGridBandedTableView &>(*Loose);
    LooseView.SetModel(&Grid.Model());
    LooseView.AddBand(QStringLiteral("X"))->SetBandIndex(0);
    // Frees the second view while the grid and the shared model are still alive; the check below
    // confirms that the grid's own band tree is intact afterwards.
    Loose.reset();
    // The grid's own view goes with the grid.
    EXPECT_EQ(Grid.TreeFault(), QString());
}
