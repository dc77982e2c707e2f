/*
 * Checks how a styled primitive finds its element in the active style book, paints it and reacts
 * to style changes and the mouse, and how related styled widgets treat the same elements. MakeBook
 * supplies the elements, and TStyledFixture makes its book active before it creates the primitive
 * over a green root. Tests render between changing a name or book and reading the element, so that
 * the lookup has happened by then. In the fixture's book the pixels tell the state: red is normal,
 * blue is pressed and green is the background.
 */
#include <gtest/gtest.h>

#include "TestColors.h"
#include "KestStyledPrimitive.h"
#include "RecordingPrimitive.h"
#include "TestSupport.h"

namespace {


// A book with "flat": a red rectangle (blue while pressed) holding a "text" element, and
// a fixed-height "speedbuttonstyle".
std::shared_ptr<TStyleBook> MakeBook(TAlphaColor Fill)
{
    auto Book = std::make_shared<TStyleBook>();
    auto Flat = std::make_unique<TStyleElement>(QStringLiteral("flat"), TStyleElementClass::Rectangle);
    Flat->Fill = TBrush(TBrushKind::Solid, Fill);
    Flat->TriggerColors.IsPressed = Blue;
    // Unlike the heights the tests set themselves, so a hint or height of 50 points to the style.
    Flat->FixedHeight = 50;
    Flat->AddChild(std::make_unique<TStyleElement>(QStringLiteral("text"), TStyleElementClass::Text));
    Book->AddElement(std::move(Flat));
    auto Button = std::make_unique<TStyleElement>(QStringLiteral("speedbuttonstyle"), TStyleElementClass::Rectangle);
    Button->FixedHeight = 50;
    Book->AddElement(std::move(Button));
    return Book;
}

class TCountingStyledPrimitive : public TKestStyledGraphicPrimitive
{
public:
    using TKestStyledGraphicPrimitive::TKestStyledGraphicPrimitive;
    int Loaded = 0;
    const TStyleElement *LoadedText = nullptr;

    // Looks up a part during the call, which shows that the element's parts can already be reached
    // from inside StyleLoaded.
    void StyleLoaded(TStyledControl *Sender) override
    {
        ++Loaded;
        LoadedText = FindStyleResource(QStringLiteral("text"));
    }
};

struct TStyledFixture
{
    // Held here so that raw element pointers taken from it, such as LoadedText, stay valid after
    // another book becomes active.
    std::shared_ptr<TStyleBook> Book = MakeBook(Red);
    TRecordingHost Host{100, 60};
    TCountingStyledPrimitive *P;

    TStyledFixture()
    {
        SetActiveStyleBook(Book);
        Host.Root->FillColor = Green;
        P = new TCountingStyledPrimitive(Host.Control.get(), Host.Root);
        P->SetRect(TRect(10, 10, 50, 30));
    }
    // The active book is global and would leak into the next test. This body runs while Host and
    // Book still exist, since members are destroyed after it.
    ~TStyledFixture() { SetActiveStyleBook(nullptr); }

    QImage Render() { return Host.Control->RenderToImage(1.0f); }
};

} // namespace

TEST(StyledPrimitiveTest, LooksTheElementUpByNameAndPaintsIt)
{
    TStyledFixture F;
    F.P->SetStyleName(QStringLiteral("flat"));
    EXPECT_EQ(F.P->GetStyleName(), QStringLiteral("flat"));
    EXPECT_EQ(F.P->StyledControl()->objectName(), F.P->GetClassName());
    const QImage Image = F.Render();
    EXPECT_EQ(F.P->StyledControl()->StyleElement(), F.Book->Element(QStringLiteral("flat")));
    EXPECT_NE(F.P->FindStyleResource(QStringLiteral("text")), nullptr);
    EXPECT_EQ(Image.pixel(11, 11), Red);
    EXPECT_EQ(Image.pixel(48, 28), Red);
    // The right and bottom edges of TRect(10, 10, 50, 30) are exclusive: (48, 28) is still inside,
    // while (50, 30) already shows the root.
    EXPECT_EQ(Image.pixel(50, 30), Green);
    EXPECT_TRUE(F.P->StyledControl()->isHidden()); // windowless: painted by the primitive
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "StyledPrimitive");

    // A dotted name reaches a part of an element; an unknown name finds nothing.
    F.P->SetStyleName(QStringLiteral("flat.text"));
    F.Render();
    EXPECT_EQ(F.P->StyledControl()->StyleElement(), F.Book->FindStyleResource(QStringLiteral("flat.text")));
    F.P->SetStyleName(QStringLiteral("nosuchstyle"));
    F.Render();
    EXPECT_EQ(F.P->StyledControl()->StyleElement(), nullptr);
}

TEST(StyledPrimitiveTest, StyleLoadedFollowsSetStyleNameAndStyleChanges)
{
    TStyledFixture F;
    F.P->SetStyleName(QStringLiteral("flat"));
    F.Render();
    // This second render finds the style loaded, so the count stays at 1: loading is tied to a
    // change and not to painting.
    F.Render();
    EXPECT_EQ(F.P->Loaded, 1);
    EXPECT_NE(F.P->LoadedText, nullptr);

    auto Other = MakeBook(Blue);
    SetActiveStyleBook(Other); // the style-changed message reaches the host and its tree
    const QImage Image = F.Render();
    EXPECT_EQ(F.P->Loaded, 2);
    EXPECT_EQ(F.P->StyledControl()->StyleElement(), Other->Element(QStringLiteral("flat")));
    EXPECT_EQ(Image.pixel(11, 11), Blue);
}

TEST(StyledPrimitiveTest, TriggersRepaintOnlyOnAChangeAndOnlyTheLeftButtonPresses)
{
    TStyledFixture F;
    F.P->SetStyleName(QStringLiteral("flat"));
    F.Render();
    TGraphicPrimitiveStyledControl *C = F.P->StyledControl();
    C->SetIsPressed(false);
    C->SetIsChecked(false);
    EXPECT_TRUE(F.P->IsPainted()); // the same value asked for no repaint

    TKestGraphicControl &Host = *F.Host.Control;
    // The mouse is over the primitive before the presses, so only a press may repaint.
    Host.MouseMove({}, 20, 20);
    F.Render();
    Host.MouseDown(TMouseButton::mbRight, {}, 20, 20);
    Host.MouseUp(TMouseButton::mbRight, {}, 20, 20);
    EXPECT_FALSE(C->IsPressed());
    EXPECT_TRUE(F.P->IsPainted());

    // A left press sets the flag and drops the painted state; the next render then takes
    // TriggerColors.IsPressed, blue, in place of the red fill.
    Host.MouseDown(TMouseButton::mbLeft, TShiftState{TShiftStateItem::ssLeft}, 20, 20);
    EXPECT_TRUE(C->IsPressed());
    EXPECT_FALSE(F.P->IsPainted());
    EXPECT_EQ(F.Render().pixel(20, 20), Blue);
    Host.MouseUp(TMouseButton::mbLeft, {}, 20, 20);
    EXPECT_FALSE(C->IsPressed());
    EXPECT_EQ(F.Render().pixel(20, 20), Red);

    // While disabled, the same left press must not set the flag.
    C->setEnabled(false);
    Host.MouseDown(TMouseButton::mbLeft, TShiftState{TShiftStateItem::ssLeft}, 20, 20);
    EXPECT_FALSE(C->IsPressed());
}

TEST(StyledPrimitiveTest, ControlsLaidOutByCodeIgnoreTheStylesFixedSize)
{
    TStyledFixture F;
    TStyledControl Plain;
    Plain.SetStyleLookup(QStringLiteral("flat"));
    Plain.ApplyStyleLookup();
    EXPECT_EQ(Plain.sizeHint().height(), 50); // the toolkit behaviour the subclasses turn off

    TKestCustomStyledControl Custom;
    Custom.SetStyleLookup(QStringLiteral("flat"));
    Custom.ApplyStyleLookup();
    // Shows that the lookup did find "flat"; without an element, a hint other than 50 would prove
    // nothing.
    EXPECT_NE(Custom.StyleElement(), nullptr);
    EXPECT_NE(Custom.sizeHint().height(), 50);

    TKestSpeedButton Button;
    Button.setText(QStringLiteral("Ok"));
    Button.setGeometry(0, 0, 80, 20);
    // grab() paints the button, so styling done on the way to painting has run before the height
    // is read.
    Button.grab();
    EXPECT_EQ(Button.height(), 20);
    EXPECT_NE(Button.sizeHint().height(), 50);
}

TEST(StyledPrimitiveTest, ReapplyStyleLookupMarksEveryStyledDescendant)
{
    TStyledFixture F;
    QWidget Root;
    auto *Direct = new TKestCustomStyledControl(&Root);
    auto *Plain = new QWidget(&Root);
    auto *Nested = new TKestCustomStyledControl(Plain);
    // Applying clears the pending state, so a pending flag seen later comes from
    // ReapplyStyleLookup. Nested sits below a plain QWidget, which the walk has to pass through.
    for (TStyledControl *C : {static_cast<TStyledControl *>(Direct), static_cast<TStyledControl *>(Nested)})
        C->ApplyStyleLookup();
    ReapplyStyleLookup(&Root);
    EXPECT_TRUE(Direct->IsStyleLookupPending());
    EXPECT_TRUE(Nested->IsStyleLookupPending());

    Nested->ApplyStyleLookup();
    ReapplyStyleLookup(Nested); // no children: nothing, not even the control itself
    EXPECT_FALSE(Nested->IsStyleLookupPending());
}

TEST(StyledPrimitiveTest, AStyledButtonPaintsItsLookupAndTheLabelColourOfItsState)
{
    TStyledFixture F; // "flat": red, blue while pressed
    TKestStyledButton Button(QStringLiteral("flat"));
    Button.setText(QStringLiteral("GO"));
    Button.setGeometry(0, 0, 60, 30);
    EXPECT_EQ(Button.grab().toImage().pixel(3, 3), Red);
    // Sets the down state without a mouse; the element's pressed colour must follow it.
    Button.setDown(true);
    EXPECT_EQ(Button.grab().toImage().pixel(3, 3), Blue);
    Button.setDown(false);
    // Without its element it is Qt's own tool button.
    Button.SetStyleLookup(QStringLiteral("nosuchstyle"));
    EXPECT_NE(Button.grab().toImage().pixel(3, 3), Red);

    // LabelColor is static and needs only an element and the triggers, so no book or button takes
    // part from here on. Without a "text" child it has no colour to return.
    TStyleElement Style(QStringLiteral("button"), TStyleElementClass::Layout);
    EXPECT_FALSE(TKestStyledButton::LabelColor(Style, {}).has_value());
    TStyleElement *Text = Style.AddChild(std::make_unique<TStyleElement>(QStringLiteral("text"),
                                                                          TStyleElementClass::ButtonStyleTextObject));
    // Each colour is given a different value, so a result tells which member it was read from.
    Text->NormalColor = 0xFF000001;
    Text->HotColor = 0xFF000002;
    Text->PressedColor = 0xFF000003;
    struct Case
    {
        TStyleTriggers Triggers;
        TAlphaColor Color;
    };
    // The last row fixes the precedence: with both triggers set, pressed wins over hover.
    const Case Cases[] = {
        {{}, 0xFF000001},
        {{TStyleTrigger::IsMouseOver}, 0xFF000002},
        {{TStyleTrigger::IsPressed}, 0xFF000003},
        {{TStyleTrigger::IsPressed, TStyleTrigger::IsMouseOver}, 0xFF000003},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(TKestStyledButton::LabelColor(Style, C.Triggers), C.Color);
    // With the plain Text class the state colours no longer count: even while pressed the answer
    // is FontColor.
    Text->Class = TStyleElementClass::Text;
    Text->FontColor = 0xFF000004;
    EXPECT_EQ(TKestStyledButton::LabelColor(Style, {TStyleTrigger::IsPressed}), 0xFF000004u);
}
