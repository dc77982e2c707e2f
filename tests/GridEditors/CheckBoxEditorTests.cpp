/*
 * Exercises the check box cell editor: the texts of its repository, the widget that stays in the
 * cell, which clicks reach the model, and how the box is painted. The fixture binds the editor to
 * one cell whose model value is True and keeps a pointer to the box. To show a new value, a test
 * writes it to the model, marks the cell dirty and updates it, in that order. Painting is judged
 * by rendering the box to an image and comparing pixels or whole images.
 */
#include "EditorTestSupport.h"

#include "KestGridCheckBoxEditor.h"
#include "KestStyleManager.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class CheckBoxEditorTest : public ::testing::Test
{
protected:
    // The model value goes in before the cell first updates, so each test starts with a checked
    // box. Modifies is hooked up before that load too, so a load that wrongly reported an edit
    // would show in its count.
    void SetUp() override
    {
        Grid.Model().SetCell(0, 0, Variant(true));
        Grid.View().OnEditorModify = [this](TKestGridViewBase *, TKestGridEditorAbstract *) { ++Modifies; };
        // The cell asks for the widget right after making the editor, then loads the value.
        Box = dynamic_cast<TKestGridCheckEdit *>(Cell.GetEditor()->GetCellWidget());
        Cell.SetDataDirty();
        Cell.UpdateCell();
    }
    // The downcast holds because the cell was bound with a check box repository below.
    TKestGridCheckBoxEditor &Editor() { return *static_cast<TKestGridCheckBoxEditor *>(Cell.GetEditor()); }
    // Aims at the indicator itself, since the widget can be much wider than its box.
    void Click() { QTest::mouseClick(Box, Qt::LeftButton, {}, Box->IndicatorRect().center()); }

    TEditorGrid Grid;
    // Bound through Grid in its initializer, so it has to stay declared after Grid.
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridCheckBoxEditorRepository>());
    TKestGridCheckEdit *Box = nullptr;
    // Counts the view's editor modifications: user edits raise it, reloads from the model must
    // not.
    int Modifies = 0;
};

TEST(CheckBoxRepositoryTest, SettingsAndTexts)
{
    TKestGridCheckBoxEditorRepository Repository;
    EXPECT_EQ(Repository.GetAlignment(), taCenter);
    EXPECT_EQ(Repository.GetEditorActivationPolicy(),
              (TKestGridEditorActivationPolicy{eaEatingKeyEvents, eaEatingMouseEvents, eaActivateByAnyEvents}));
    EXPECT_EQ(Repository.ValueToText(Variant(0)), QStringLiteral("False"));
    EXPECT_EQ(Repository.ValueToText(Variant(1)), QStringLiteral("True"));
    EXPECT_EQ(Repository.ValueToText(Variant(true)), QStringLiteral("True"));
    // No value is neither True nor False: it reads as any other blank.
    EXPECT_EQ(Repository.ValueToText(Variant::Null()), ModelValueToText(Variant::Null()));
    EXPECT_EQ(Repository.ValueToText(Variant()), ModelValueToText(Variant()));
    // Text that is no boolean reads as False, unlike a missing value, which stays blank.
    EXPECT_EQ(Repository.ValueToText(Variant("maybe")), QStringLiteral("False"));
}

TEST_F(CheckBoxEditorTest, TheBoxLivesInTheCellFromTheStart)
{
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->parentWidget(), &Grid.Widget());
    EXPECT_TRUE(Box->isChecked());
    EXPECT_EQ(Box->GetAlignment(), Qt::AlignCenter);
    ASSERT_NE(Grid.Open(), nullptr);
    // Opening the editor must not swap in a second widget, or the box would lose its state and the
    // pointer held here would be stale.
    EXPECT_EQ(Cell.Hosted, Box); // the same box in edit mode
    Grid.View().HideEditor();
    EXPECT_EQ(Cell.Hosted, Box); // and after it
}

TEST_F(CheckBoxEditorTest, AClickOutsideEditModeIsTakenBack)
{
    Click();
    // The click would have unchecked the box; outside edit mode it ends up checked again, with
    // nothing reported or written.
    EXPECT_TRUE(Box->isChecked());
    EXPECT_EQ(Modifies, 0);
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant(true));

    // A reload outside edit mode updates the box silently.
    Grid.Model().SetCell(0, 0, Variant(false));
    Cell.SetDataDirty();
    Cell.UpdateCell();
    EXPECT_FALSE(Box->isChecked());
    EXPECT_EQ(Modifies, 0);
}

TEST_F(CheckBoxEditorTest, AClickInEditModeChangesAndPostsTheValue)
{
    // With immediate posting the model has the new value right after the click, with no need to
    // close the editor first.
    Grid.Repository(0).SetImmediatePost(true);
    ASSERT_NE(Grid.Open(), nullptr);
    Click();
    EXPECT_FALSE(Box->isChecked());
    EXPECT_EQ(Modifies, 1);
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant(false));
}

// Paints on white and leaves out the widget's own window background, so whatever is not white in
// the result belongs to the box.
QImage RenderBox(TKestGridCheckEdit *Box)
{
    QImage Image(Box->size(), QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::white);
    Box->render(&Image, QPoint(), QRegion(), QWidget::DrawChildren);
    return Image;
}

TEST_F(CheckBoxEditorTest, WithoutNativeStyleTheBoxIsTheStyleBooks)
{
    // Fixes the cell's centre at 20, 10, which the checks below expect within 2 pixels.
    Box->resize(40, 20);
    const QImage Native = RenderBox(Box);
    const QRect Ink = InkBounds(Native);
    ASSERT_FALSE(Ink.isEmpty());
    // The indicator is centred in the cell.
    EXPECT_NEAR(Ink.center().x(), 20, 2);
    EXPECT_NEAR(Ink.center().y(), 10, 2);

    static_cast<TKestGridCheckBoxEditorRepository &>(Grid.Repository(0)).SetNativeStyle(false);
    // Passes the repository's changed setting on to the box that already exists.
    Editor().RepositoryUpdated();
    EXPECT_FALSE(Box->GetNativeStyle());
    const QImage Checked = RenderBox(Box);
    const QRect Styled = InkBounds(Checked);
    ASSERT_FALSE(Styled.isEmpty());
    EXPECT_NEAR(Styled.center().x(), 20, 2);
    EXPECT_NEAR(Styled.center().y(), 10, 2);

    // Inside the box, away from the mark: the style's checked fill, then its plain fill.
    const TStyleElement *Element = SceneStyle(Box)->Element(QStringLiteral("checkboxstyle"));
    ASSERT_NE(Element, nullptr);
    // A point just inside the top left corner, clear of the frame and the mark. For a box 13
    // pixels wide and high it lies 2 to the right (13 * 15 / 100 + 1) and 3 down (13 / 5 + 1). The
    // colours are compared exactly, so a blended edge pixel would fail.
    const QPoint Inside(Styled.left() + Styled.width() * 15 / 100 + 1, Styled.top() + Styled.height() / 5 + 1);
    const TStyleElement *Background = Element->FindChildOfClass(TStyleElementClass::Rectangle);
    ASSERT_NE(Background, nullptr);
    EXPECT_EQ(Checked.pixel(Inside), *Background->TriggerColors.IsChecked);
    Grid.Model().SetCell(0, 0, Variant(false));
    Cell.SetDataDirty();
    Cell.UpdateCell();
    ASSERT_FALSE(Box->isChecked());
    const QImage Unchecked = RenderBox(Box);
    EXPECT_EQ(Unchecked.pixel(Inside), Background->Fill.Color);
    KEST_SAVE_IMAGE_ON_FAILURE(Checked, "check-box-styled");
}

// A cell without a value shows the box's third state, drawn unlike False in both styles;
// a click in edit mode gives True, and the clicks after it never come back to no value.
TEST_F(CheckBoxEditorTest, ANullCellShowsTheThirdStateAndClicksGiveTrueAndFalse)
{
    Box->resize(40, 20);
    // Loads a value the way a model change does and returns the picture, so that states can be
    // compared as whole images.
    const auto Show = [&](const Variant &Value) {
        Grid.Model().SetCell(0, 0, Value);
        Cell.SetDataDirty();
        Cell.UpdateCell();
        return RenderBox(Box);
    };
    for (const bool Native : {true, false}) {
        SCOPED_TRACE(Native ? "native" : "styled");
        static_cast<TKestGridCheckBoxEditorRepository &>(Grid.Repository(0)).SetNativeStyle(Native);
        Editor().RepositoryUpdated();
        const QImage False = Show(Variant(false));
        const QImage True = Show(Variant(true));
        const QImage None = Show(Variant::Null());
        EXPECT_EQ(Box->checkState(), Qt::PartiallyChecked);
        EXPECT_NE(None, False);
        EXPECT_NE(None, True);
        // An empty variant must look exactly like a null one.
        EXPECT_EQ(Show(Variant()), None);
        EXPECT_EQ(Modifies, 0);
    }

    Grid.Repository(0).SetImmediatePost(true);
    ASSERT_NE(Grid.Open(), nullptr);
    // The cell still holds no value from the last load, so the first click goes from the third
    // state to True. A plain three-state cycle would return to the partial state later; here it
    // alternates between False and True.
    for (const bool Expected : {true, false, true}) {
        Click();
        EXPECT_EQ(Box->checkState(), Expected ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(Grid.ModelValue(0, 0), Variant(Expected));
    }
}

} // namespace
