/*
 * Types into a real string editor bound to a grid cell and checks when the validation handler runs
 * and what then reaches the context value, the box, the hints and the model. Keys go to the hosted
 * line edit and change the editor's context value. CloseEditor posts that value and keeps the
 * editor open when a handler or the model refuses it, while HideEditor drops it. The grid, cell,
 * repository and event counter belong to the fixture, so a test that repeats a scenario has to
 * reset them between rounds.
 */
#include "EditorTestSupport.h"

#include "KestAssert.h"
#include "KestGridEventArgs.h"
#include "KestGridNumericEditor.h"
#include "KestGridStringEditor.h"

#include <QLineEdit>
#include <QTest>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

enum class THandler { None, Ignore, Accept, Reject, Rewrite };

class EditorBaseTest : public ::testing::Test
{
protected:
    // Runs after the members below are built, so the cell is already bound when the model gets its
    // text.
    void SetUp() override { Grid.Model().SetCell(0, 0, Variant("old")); }

    // Null while no control is hosted, which is the normal state outside edit mode, so call it
    // again after each Open.
    QLineEdit *Box() const { return qobject_cast<QLineEdit *>(Cell.Hosted); }
    void Handle(THandler Handler)
    {
        // Leaves an earlier handler in place; a caller that wants none must clear OnEditorValidate
        // first.
        if (Handler == THandler::None)
            return;
        Grid.View().OnEditorValidate = [this, Handler](TKestGridViewBase *, TKestGridEditorValidationEventArgs &Args) {
            // Counted before the Ignore exit, so an event that is seen but left unhandled still
            // counts.
            ++ValidateEvents;
            if (Handler == THandler::Ignore)
                return;
            Args.SetHandled(true);
            if (Handler == THandler::Reject) {
                Args.SetValueValid(false);
                Args.SetErrorHint(QStringLiteral("bad"));
            } else if (Handler == THandler::Rewrite)
                Args.SetEditingValue(Variant(Args.GetEditingValue().ToString() + QStringLiteral("7")));
        };
    }

    // Must be declared before the two references below, which are initialised from it;
    // Repository(0) in turn relies on the Bind call made for Cell.
    TEditorGrid Grid;
    TEditorCell &Cell = Grid.Bind(0, std::make_unique<TKestGridStringEditorRepository>());
    TKestGridEditorRepository &Repository = Grid.Repository(0);
    int ValidateEvents = 0;
};

// Types one x over the selected "old" under each combination of settings. With Rewrite, for
// example, the handler sees "x" and sets "x7", which must show up in both the context value and
// the box. With Reject the box keeps the "x" but the context stays at "old", unmodified, with one
// hint. With validation disabled the Reject handler is not called at all.
TEST_F(EditorBaseTest, TypingFollowsValidationSettings)
{
    struct Case
    {
        bool ValidateOnEnter;
        bool ValidationEnabled;
        THandler Handler;
        bool Modified;
        int Events;
        const char *ContextValue;
        const char *BoxText;
        int Hints;
    };
    const Case Cases[] = {
        {true, true, THandler::Reject, true, 0, "old", "x", 0}, // validated only when posting
        {false, true, THandler::None, true, 0, "x", "x", 0},
        {false, true, THandler::Ignore, true, 1, "x", "x", 0},
        {false, true, THandler::Accept, true, 1, "x", "x", 0},
        {false, true, THandler::Reject, false, 1, "old", "x", 1},
        {false, true, THandler::Rewrite, true, 1, "x7", "x7", 0},
        {false, false, THandler::Reject, true, 0, "x", "x", 0},
    };
    for (const Case &C : Cases) {
        Repository.SetValidateOnEnter(C.ValidateOnEnter);
        Repository.SetValidationEnabled(C.ValidationEnabled);
        Handle(C.Handler);
        // The counter and the hints add up over the fixture's life, so both restart here to make
        // the expected numbers count for one row.
        ValidateEvents = 0;
        Cell.Site().Hints.clear();
        TKestGridEditor *Editor = Grid.Open();
        ASSERT_NE(Editor, nullptr);
        ASSERT_NE(Box(), nullptr);
        EXPECT_EQ(Box()->text(), QStringLiteral("old"));
        // Without the full selection the x would be added to the old text instead of replacing it.
        EXPECT_EQ(Box()->selectedText(), QStringLiteral("old")); // AutoSelect
        QTest::keyClicks(Box(), QStringLiteral("x"));

        const std::string Name = "case " + std::to_string(&C - Cases);
        EXPECT_EQ(Editor->IsContextModified(), C.Modified) << Name;
        EXPECT_EQ(ValidateEvents, C.Events) << Name;
        EXPECT_EQ(Editor->GetContextValue(), Variant(C.ContextValue)) << Name;
        EXPECT_EQ(Box()->text(), QString::fromUtf8(C.BoxText)) << Name;
        EXPECT_EQ(int(Cell.Site().Hints.size()), C.Hints) << Name;
        // Cleared before hiding so that this row's handler cannot act on the way out, and so that
        // a following None row, such as the second one, does not inherit Reject.
        Grid.View().OnEditorValidate = nullptr;
        // Drops the typed text without storing it, which is why the next row opens on "old" again.
        Grid.View().HideEditor();
        EXPECT_FALSE(Editor->IsContextModified()) << Name; // never outside edit mode
        EXPECT_EQ(Cell.Hosted, nullptr) << Name;
    }
}

// A handler that throws refuses the value with its message, as a store that throws does,
// and nothing escapes into the control's signal or the caller of the post.
TEST_F(EditorBaseTest, AThrowingValidateHandlerRefusesTheValueWithItsMessage)
{
    Repository.SetValidateOnEnter(false);
    Grid.View().OnEditorValidate = [](TKestGridViewBase *, TKestGridEditorValidationEventArgs &) {
        throw std::runtime_error("Refused by the application");
    };
    TKestGridEditor *Editor = Grid.Open();
    ASSERT_NE(Box(), nullptr);
    // Key events are delivered synchronously, so an exception leaking out of the text signal would
    // surface in this statement.
    EXPECT_NO_THROW(QTest::keyClicks(Box(), QStringLiteral("x")));
    EXPECT_FALSE(Editor->IsContextModified());
    ASSERT_EQ(Cell.Site().Hints.size(), 1u);
    EXPECT_EQ(Cell.Site().Hints.back(), QStringLiteral("Refused by the application"));

    Repository.SetValidateOnEnter(true); // modified at once, validated when posting
    QTest::keyClicks(Box(), QStringLiteral("y"));
    ASSERT_TRUE(Editor->IsContextModified());
    // Starts as true so that the check below passes only if CloseEditor really returned false; had
    // it thrown, the value would still be true.
    bool Closed = true;
    EXPECT_NO_THROW(Closed = Grid.View().CloseEditor());
    EXPECT_FALSE(Closed);
    EXPECT_TRUE(Grid.View().IsEditing());
    // One hint came from typing the x and the second from the refused post.
    EXPECT_EQ(Cell.Site().Hints.size(), 2u);
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant("old"));
    Grid.View().OnEditorValidate = nullptr;
    Grid.View().HideEditor();
}

TEST_F(EditorBaseTest, AnAcceptedValueIsValidatedOnce)
{
    Repository.SetValidateOnEnter(false);
    Handle(THandler::Accept);
    TKestGridEditor *Editor = Grid.Open();
    QTest::keyClicks(Box(), QStringLiteral("y"));
    ASSERT_EQ(ValidateEvents, 1);
    // Neither this call nor the post below may ask the handler again about a value it has
    // accepted, so the count stays at 1.
    EXPECT_TRUE(Editor->Validate());
    EXPECT_TRUE(Grid.View().CloseEditor());
    EXPECT_EQ(ValidateEvents, 1);
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant("y"));
}

// One typed text goes through three posts: refused by the handler, refused by the model, then
// stored. After both refusals the editor must still hold "new", since the later posts send it
// without retyping.
TEST_F(EditorBaseTest, PostingStoresAndRefusalsKeepTheEditorAndTheOldValue)
{
    int Modifies = 0;
    Grid.View().OnEditorModify = [&](TKestGridViewBase *, TKestGridEditorAbstract *) { ++Modifies; };

    // A validation handler that rejects at posting time.
    Handle(THandler::Reject);
    TKestGridEditor *Editor = Grid.Open();
    QTest::keyClicks(Box(), QStringLiteral("new"));
    // One notification for each of the three keys.
    EXPECT_EQ(Modifies, 3);
    EXPECT_FALSE(Grid.View().CloseEditor());
    EXPECT_TRUE(Grid.View().IsEditing());
    // A single hint after three keys shows that the handler ran at the post and not while typing.
    EXPECT_EQ(Cell.Site().Hints, std::vector<QString>{QStringLiteral("bad")});
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant("old"));
    EXPECT_EQ(Box()->text(), QStringLiteral("new"));

    // A model that refuses the store.
    Grid.View().OnEditorValidate = nullptr;
    // With the handler gone, the refusal can only come from the model.
    Grid.Model().RefuseStore = true;
    EXPECT_FALSE(Grid.View().CloseEditor());
    EXPECT_TRUE(Grid.View().IsEditing());
    EXPECT_EQ(Cell.Site().Hints.back(), QStringLiteral("Can't set value to the model."));
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant("old"));
    EXPECT_TRUE(Editor->IsContextModified());

    Grid.Model().RefuseStore = false;
    EXPECT_TRUE(Grid.View().CloseEditor());
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant("new"));
    EXPECT_EQ(Editor->GetContextValue(), Variant("new"));
}

TEST_F(EditorBaseTest, ImmediatePostStoresEachAcceptedChange)
{
    Repository.SetImmediatePost(true);
    Grid.Open();
    QTest::keyClicks(Box(), QStringLiteral("ab"));
    // Checked before any CloseEditor call, so the text can only have come from the immediate
    // posts.
    EXPECT_EQ(Grid.ModelValue(0, 0), Variant("ab"));
    EXPECT_TRUE(Grid.View().IsEditing());
}

TEST_F(EditorBaseTest, ValuesFedByTheGridAreNotTakenForInput)
{
    TEditorCell &NumberCell = Grid.Bind(1, std::make_unique<TKestGridNumericEditorRepository>());
    int Modifies = 0;
    Grid.View().OnEditorModify = [&](TKestGridViewBase *, TKestGridEditorAbstract *) { ++Modifies; };
    // Open edits the focused cell, and the grid starts with the focus on column 0.
    ASSERT_TRUE(Grid.View().SetCellFocus(0, 1, {}, {}));
    TKestGridEditor *Editor = Grid.Open();
    auto *Box = dynamic_cast<TKestGridNumberBox *>(NumberCell.Hosted);
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->value(), 1.0);
    Editor->UpdateContext(Variant(42)); // the box raises valueChanged inside the bracket
    EXPECT_EQ(Box->value(), 42.0);
    EXPECT_FALSE(Editor->IsContextModified());
    EXPECT_EQ(Modifies, 0);
    // The update bracket must be balanced again, or later typing would be taken for a value fed by
    // the grid.
    EXPECT_FALSE(Editor->IsContextUpdating());
}

TEST_F(EditorBaseTest, UpdateCounterNeverGoesBelowZero)
{
    TKestGridStringEditor Editor;
    // The failed call must leave the count at zero. Were it left at -1, the Begin below would only
    // bring it back to 0 and the next check would fail.
    EXPECT_THROW(Editor.EndUpdateContext(), EAssertionFailure);
    Editor.BeginUpdateContext();
    EXPECT_TRUE(Editor.IsContextUpdating());
    Editor.EndUpdateContext();
    EXPECT_FALSE(Editor.IsContextUpdating());
}

TEST_F(EditorBaseTest, ATextWiderThanItsCellNeedsATooltip)
{
    TKestGridEditor &Editor = *static_cast<TKestGridEditor *>(Cell.GetEditor());
    Editor.UpdateContext(Variant("a rather long text for a small cell"));
    PaintCell(Editor, CellOption(TRect(0, 0, 40, 20)), 40, 20);
    EXPECT_TRUE(Editor.NeedToolTip());
    Editor.UpdateContext(Variant("ok"));
    // Painted again after the text changed, so that the second answer belongs to "ok" and not to
    // the long text.
    PaintCell(Editor, CellOption(TRect(0, 0, 40, 20)), 40, 20);
    EXPECT_FALSE(Editor.NeedToolTip());
}

} // namespace
