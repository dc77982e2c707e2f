/*
 * Builds small trees of primitives on a recording host and checks how they are ordered, clipped,
 * mapped, invalidated, reparented and freed. Painting is mostly examined without pixels: Collect
 * runs ExecutePaint on a root and returns the names in painting order, with the position, clip and
 * opacity of each entry on request. The border tests render real images instead. Scrolling comes
 * from a primitive whose offsets a test sets directly, and the last test compares painting and hit
 * testing with a plain walk over the children's own rectangles.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "TestColors.h"
#include "KestAssert.h"
#include "KestGraphicControl.h"
#include "KestGraphicPrimitive.h"
#include "KestLine.h"
#include "RecordingPrimitive.h"
#include "TestSupport.h"

namespace {

// A primitive with fixed scroll offsets and optional bar children, standing in for the
// scrollable primitive.
class TScrolledPrimitive : public TRecordingPrimitive
{
public:
    using TRecordingPrimitive::TRecordingPrimitive;

    // Set directly by the tests and read through ScrollState, so a change counts from the next
    // walk on.
    TKestScrollState State;

    bool IsScrollable() const override { return true; }
    TKestScrollState ScrollState() const override { return State; }
};

// Counts the invalidations that reach the rectangle form of Update.
class TCountingPrimitive : public TRecordingPrimitive
{
public:
    using TRecordingPrimitive::TRecordingPrimitive;

    int Invalidations = 0;
    // Counts and then passes the call on, so the primitive still behaves as usual. Calls that are
    // swallowed before they get here do not count.
    void Update(const TRect &R) override
    {
        ++Invalidations;
        TRecordingPrimitive::Update(R);
    }
    using TKestGraphicPrimitive::Update;
};

// Walks from offset (0, 0) with full opacity and joins the names with spaces. The cast needs each
// painted primitive to be a TRecordingPrimitive. When Data is given, the entries are appended to
// it in the same order.
std::string Collect(TKestGraphicPrimitive *Root, const TRect &Clip, std::vector<TKestGraphicPaintData> *Data = nullptr)
{
    TKestPaintOrder Order;
    Root->ExecutePaint(0, 0, 0, 0, 1.0, Clip, Order);
    QStringList Names;
    for (const TKestGraphicPaintData &D : Order.InPaintingOrder()) {
        Names.append(static_cast<TRecordingPrimitive *>(D.GP)->Name);
        if (Data)
            Data->push_back(D);
    }
    return Names.join(QLatin1Char(' ')).toStdString();
}

// Returns null for a primitive that was not painted. The pointer leads into Data and is valid only
// until that vector changes.
const TKestGraphicPaintData *Find(const std::vector<TKestGraphicPaintData> &Data, const TKestGraphicPrimitive *GP)
{
    for (const auto &D : Data)
        if (D.GP == GP)
            return &D;
    return nullptr;
}

} // namespace

TEST(PrimitiveTreeTest, EffectiveZIndexFollowsDepthUntilAnExplicitLayer)
{
    TRecordingHost Host;
    auto *A = Host.Add(Host.Root, "A", {0, 0, 10, 10});
    auto *A1 = Host.Add(A, "A1", {0, 0, 5, 5});
    auto *B = Host.Add(Host.Root, "B", {0, 0, 10, 10});
    // An explicit index starts a new layer, and descendants count on from it: B1 is 10 + 1, and B3
    // is 3 + 1 below B2.
    B->SetZIndex(10);
    auto *B1 = Host.Add(B, "B1", {0, 0, 5, 5});
    auto *B2 = Host.Add(B1, "B2", {0, 0, 5, 5});
    B2->SetZIndex(3); // explicit, lower than the layer it sits in
    auto *B3 = Host.Add(B2, "B3", {0, 0, 5, 5});

    const struct { TKestGraphicPrimitive *GP; int Z; } Cases[] = {
        {Host.Root, 0}, {A, 1}, {A1, 2}, {B, 10}, {B1, 11}, {B2, 3}, {B3, 4},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(C.GP->ZIndex(), C.Z) << static_cast<TRecordingPrimitive *>(C.GP)->Name.toStdString();

    Host.Root->SetZIndex(-3); // a root at or below 0 keeps its own value
    EXPECT_EQ(Host.Root->ZIndex(), -3);
    // Children still count up from a negative root: -3 + 1 = -2.
    EXPECT_EQ(A->ZIndex(), -2);
}

TEST(PrimitiveTreeTest, PaintOrderIsByLayerThenPreOrder)
{
    // Expected lists the names in painting order. Lower layers come first, and within a layer the
    // order of the tree walk decides.
    struct Case
    {
        const char *Name;
        std::function<void(TRecordingHost &)> Build;
        const char *Expected;
    };
    const Case Cases[] = {
        {"depth layers", [](TRecordingHost &H) {
             auto *A = H.Add(H.Root, "A", {0, 0, 50, 50});
             H.Add(A, "A1", {0, 0, 10, 10});
             // B is on layer 1 and A1 on layer 2, so B is painted before A1 although A1 comes
             // first in the tree.
             H.Add(H.Root, "B", {0, 0, 50, 50});
         }, "root A B A1"},
        {"explicit layer with its default children", [](TRecordingHost &H) {
             auto *A = H.Add(H.Root, "A", {0, 0, 50, 50});
             H.Add(A, "A1", {0, 0, 10, 10});
             auto *B = H.Add(H.Root, "B", {0, 0, 50, 50});
             B->SetZIndex(10);
             H.Add(B, "B1", {0, 0, 10, 10});
             // C stays on layer 1 and is painted before B on layer 10 and B1 on layer 11, although
             // it was added last.
             H.Add(H.Root, "C", {0, 0, 50, 50});
         }, "root A C A1 B B1"},
        {"outside the parent's clip, even with a high z", [](TRecordingHost &H) {
             auto *A = H.Add(H.Root, "A", {0, 0, 50, 50});
             auto *Out = H.Add(A, "Out", {60, 0, 80, 10}); // beyond A's right edge
             // The high index does not lift Deep out of the clip: Out is cut away entirely, so its
             // subtree is not walked.
             H.Add(Out, "Deep", {0, 0, 5, 5})->SetZIndex(100);
         }, "root A"},
        {"invisible hides the subtree, transparent does not", [](TRecordingHost &H) {
             auto *A = H.Add(H.Root, "A", {0, 0, 50, 50});
             A->SetVisibility(false);
             H.Add(A, "A1", {0, 0, 10, 10});
             auto *B = H.Add(H.Root, "B", {0, 0, 50, 50});
             B->SetTransparent(true);
             H.Add(B, "B1", {0, 0, 10, 10});
         }, "root B B1"},
        {"children not drawable", [](TRecordingHost &H) {
             auto *A = H.Add(H.Root, "A", {0, 0, 50, 50});
             A->SetChildrenDrawable(false);
             H.Add(A, "A1", {0, 0, 10, 10});
         }, "root A"},
        {"border excludes a child lying on it", [](TRecordingHost &H) {
             auto *A = H.Add(H.Root, "A", {0, 0, 50, 50});
             A->SetBorder(5);
             // Children are placed from the client area, which starts inside the border, so -5 to
             // 0 is the left border itself.
             H.Add(A, "OnBorder", {-5, 0, 0, 10}); // wholly in A's left border
             H.Add(A, "Inside", {0, 0, 10, 10});
         }, "root A Inside"},
    };
    for (const Case &C : Cases) {
        // A new host for each case keeps the trees apart.
        TRecordingHost Host;
        C.Build(Host);
        EXPECT_EQ(Collect(Host.Root, {0, 0, 200, 100}), std::string(C.Expected)) << C.Name;
    }
}

TEST(PrimitiveTreeTest, PaintDataCarriesPositionClipAndOpacity)
{
    TRecordingHost Host;
    auto *A = Host.Add(Host.Root, "A", {10, 20, 110, 70});
    // The order is left, right, top, bottom: the client area starts 2 to the right and 4 down, and
    // ends 3 before the right edge and 5 before the bottom.
    A->SetBorder(2, 3, 4, 5);
    A->SetOpacity(0.5);
    // Starting at 10 + 2 + 90 = 102 it would reach 132, but A's client area ends at 110 - 3 = 107.
    auto *A1 = Host.Add(A, "A1", {90, 0, 120, 10}); // sticks out of A's client area
    A1->SetOpacity(0.5);
    auto *M = Host.Add(A, "M", {0, 0, 40, 40});
    A->GetMaskObject()->setRect({5, 5, 15, 15});
    // The mask narrows only the primitives added to it: M is cut to it while A1 keeps the clip of
    // A's client area.
    A->GetMaskObject()->AddGP(M);

    std::vector<TKestGraphicPaintData> Data;
    Collect(Host.Root, {0, 0, 200, 100}, &Data);
    const auto *DA = Find(Data, A);
    const auto *DA1 = Find(Data, A1);
    const auto *DM = Find(Data, M);
    ASSERT_TRUE(DA && DA1 && DM);
    EXPECT_EQ(DA->Clip, TRect(10, 20, 110, 70));
    EXPECT_EQ(DA1->GX, 10 + 2 + 90);
    EXPECT_EQ(DA1->GY, 20 + 4);
    EXPECT_EQ(DA1->Clip, TRect(102, 24, 110 - 3, 34)); // cut at A's right border
    // Opacities multiply down the tree: 0.5 * 0.5.
    EXPECT_DOUBLE_EQ(DA1->Opacity, 0.25);
    // The mask is in A's client coordinates.
    EXPECT_EQ(DM->Clip, TRect(10 + 2 + 5, 20 + 4 + 5, 10 + 2 + 15, 20 + 4 + 15));

    // An update clip that misses A skips A's whole subtree.
    EXPECT_EQ(Collect(Host.Root, {120, 0, 200, 100}), std::string("root"));
}

TEST(PrimitiveTreeTest, ScrolledParentMovesChildrenExceptOnTheirFixedAxis)
{
    TRecordingHost Host;
    // The parent takes ownership, so the primitive made with new is not deleted here.
    auto *S = new TScrolledPrimitive(Host.Root, "S", {0, 0, 100, 80});
    auto *Content = Host.Add(S, "Content", {0, 0, 300, 300});
    auto *FixedX = Host.Add(S, "FixedX", {0, 0, 20, 300});
    // Fixed on x only: the horizontal offset of 30 is not applied, the vertical offset of 40 still
    // is.
    TKestGraphicPrimitive::SetFixedGPX(FixedX, true);
    auto *Bar = Host.Add(S, "Bar", {90, 0, 100, 70});
    TKestGraphicPrimitive::SetFixedGPX(Bar, true);
    TKestGraphicPrimitive::SetFixedGPY(Bar, true);
    S->State.ScrollX = 30;
    S->State.ScrollY = 40;
    S->State.VerticalBar = Bar;
    // The band for the bar is taken from the right of the 100 wide area, which leaves 0 to 90 for
    // the other children.
    S->State.VerticalBarWidth = 10;

    std::vector<TKestGraphicPaintData> Data;
    Collect(Host.Root, {0, 0, 200, 100}, &Data);
    const auto *DC = Find(Data, Content);
    const auto *DF = Find(Data, FixedX);
    const auto *DB = Find(Data, Bar);
    ASSERT_TRUE(DC && DF && DB);
    EXPECT_EQ(TPoint(DC->GX, DC->GY), TPoint(-30, -40));
    EXPECT_EQ(DC->Clip, TRect(0, 0, 90, 80)); // the bar band is not the content's
    EXPECT_EQ(TPoint(DF->GX, DF->GY), TPoint(0, -40));
    EXPECT_EQ(DB->Clip, TRect(90, 0, 100, 70)); // only the bar paints in the band

    // Mapping sees the same offsets; the viewport form adds the own offsets.
    EXPECT_EQ(Content->MapToSite({35, 45}), TPoint(5, 5));
    // The fixed axis takes no part in mapping either: x stays 5, while y is 45 - 40 = 5.
    EXPECT_EQ(FixedX->MapToSite({5, 45}), TPoint(5, 5));
    // Here the offsets of S itself count, so the point (30, 40) of its scrolled content lies at
    // its top left corner.
    EXPECT_EQ(S->MapViewportToSite({30, 40}), TPoint(0, 0));
    EXPECT_EQ(Host.Control->PrimitiveSiteRect(Content).TopLeft(), TPoint(-30, -40));
}

TEST(PrimitiveTreeTest, MappingRoundTripsThroughBordersScrollingAndFixedFlags)
{
    TRecordingHost Host;
    auto *A = Host.Add(Host.Root, "A", {7, 3, 150, 90});
    A->SetBorder(2, 1, 3, 4);
    auto *S = new TScrolledPrimitive(A, "S", {5, 6, 120, 70});
    S->SetBorder(1);
    S->State.ScrollX = 17;
    S->State.ScrollY = 9;
    auto *C1 = Host.Add(S, "C1", {11, 13, 40, 40});
    auto *C2 = Host.Add(S, "C2", {2, 4, 20, 20});
    TKestGraphicPrimitive::SetFixedGPY(C2, true);
    auto *G = Host.Add(C1, "G", {3, 3, 9, 9});

    // Each level adds its position and its left or top border, and S subtracts its offsets. The
    // sums are 9 and 17.
    EXPECT_EQ(C1->MapToSite({0, 0}), TPoint(7 + 2 + 5 + 1 + 11 - 17, 3 + 3 + 6 + 1 + 13 - 9));
    for (TKestGraphicPrimitive *P : {static_cast<TKestGraphicPrimitive *>(A), static_cast<TKestGraphicPrimitive *>(S),
                                     static_cast<TKestGraphicPrimitive *>(C1), static_cast<TKestGraphicPrimitive *>(C2),
                                     static_cast<TKestGraphicPrimitive *>(G)})
        for (const TPoint Pt : {TPoint(0, 0), TPoint(5, -3), TPoint(-20, 44)}) {
            // Negative points and points beyond the primitive are included, because mapping must
            // not clamp to the rectangle.
            EXPECT_EQ(P->MapFromSite(P->MapToSite(Pt)), Pt);
            EXPECT_EQ(P->MapViewportFromSite(P->MapViewportToSite(Pt)), Pt);
            EXPECT_EQ(P->MapFromGlobal(P->MapToGlobal(Pt)), Pt);
        }
    // Site rectangle of a non-scrollable primitive starts where its origin maps to.
    EXPECT_EQ(Host.Control->PrimitiveSiteRect(G).TopLeft(), G->MapToSite({0, 0}));
    EXPECT_EQ(Host.Control->PrimitiveSiteRect(G).Size(), G->GetRect().Size());
}

TEST(PrimitiveTreeTest, GlobalMappingDividesByTheScaleRoundingHalfToEven)
{
    TRecordingHost Host(100, 50);
    // Rendering leaves the control at this scale, which the mapping below relies on.
    Host.Control->RenderToImage(2.0f); // the tree is now laid out at scale 2
    ASSERT_FLOAT_EQ(Host.Control->GetControlScale(), 2.0f);
    // The place of the window on the screen is not known beforehand, so the expected points are
    // relative to it.
    const QPoint Origin = Host.Control->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(Host.Root->MapToGlobal({6, 8}), TPoint(Origin.x() + 3, Origin.y() + 4));
    // 5 / 2 = 2.5 and 7 / 2 = 3.5 round to the even neighbour.
    const TPoint Half = Host.Root->MapToGlobal({5, 7});
    // The origin is added before rounding. With an even origin 2.5 goes down to 2; with an odd
    // one, such as 1, the sum 3.5 goes up to 4, which is 3 from the origin.
    EXPECT_EQ(Half.X - Origin.x(), 2 + (Origin.x() % 2 != 0));
    // The other way round for 3.5: an even origin gives 4, while an odd one, such as 1, gives 4.5,
    // rounded to 4 and thus 3 from the origin.
    EXPECT_EQ(Half.Y - Origin.y(), 4 - (Origin.y() % 2 != 0));
    EXPECT_EQ(Host.Root->MapFromGlobal(TPoint(Origin.x() + 3, Origin.y() + 4)), TPoint(6, 8));
}

TEST(PrimitiveTreeTest, UpdateInvalidatesOnceUntilPaintedOrMoved)
{
    TRecordingHost Host;
    auto *P = new TCountingPrimitive(Host.Root, "P", {0, 0, 20, 20});
    P->Update();
    // The primitive is already marked as updating, so the second call does not reach the rectangle
    // form again.
    P->Update();
    EXPECT_EQ(P->Invalidations, 1);
    EXPECT_TRUE(P->IsUpdating());

    const int Changes = P->RectChangedCount;
    // Setting an equal rectangle is no change: there is no notification and the updating mark
    // stays, so the next Update is swallowed as well.
    P->SetRect({0, 0, 20, 20}); // the same rectangle
    EXPECT_EQ(P->RectChangedCount, Changes);
    P->Update();
    EXPECT_EQ(P->Invalidations, 1);

    // A real move clears the mark. Otherwise the new place would not be invalidated, as the
    // earlier request covered the old one.
    P->SetRect({1, 0, 21, 20});
    EXPECT_EQ(P->RectChangedCount, Changes + 1);
    P->Update();
    EXPECT_EQ(P->Invalidations, 2);

    Host.Control->RenderToImage(1.0f); // painting clears the flag
    EXPECT_FALSE(P->IsUpdating());
    P->Update();
    EXPECT_EQ(P->Invalidations, 3);

    // Hiding clears the mark too; a hidden primitive is not painted, so painting could not do it.
    P->SetVisibility(false);
    EXPECT_FALSE(P->IsUpdating());
}

TEST(PrimitiveTreeTest, GeometrySettersKeepSizeOrMoveTheFarEdge)
{
    TRecordingHost Host;
    auto *P = Host.Add(Host.Root, "P", {10, 20, 40, 60});
    // Left and top move the whole rectangle: the width of 30 and the height of 40 stay.
    P->SetLeft(15);
    EXPECT_EQ(P->GetRect(), TRect(15, 20, 45, 60));
    P->SetTop(0);
    EXPECT_EQ(P->GetRect(), TRect(15, 0, 45, 40));
    // Width and height keep the top left corner and move the right and bottom edges.
    P->SetWidth(5);
    P->SetHeight(6);
    EXPECT_EQ(P->GetRect(), TRect(15, 0, 20, 6));
    P->SetBorder(1, 2, 3, 4);
    // The client area in own coordinates: left 1, top 3, right 5 - 2 = 3, bottom 6 - 4 = 2.
    // Borders thicker than the height give a bottom above the top, and the result is not clamped.
    EXPECT_EQ(P->BoundedRect(), TRect(1, 3, 3, 2));
}

TEST(PrimitiveTreeTest, BottomBorderOfA100By20PrimitiveIsItsLastRow)
{
    TRecordingHost Host(100, 20);
    Host.Root->SetBorderBottom(1);
    Host.Root->SetBorderColor(0xFFFF0000);
    const QImage Image = Host.Control->RenderToImage(1.0f);
    int Wrong = 0;
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 100; ++X) {
            const bool Red = Image.pixel(X, Y) == 0xFFFF0000;
            // Counts missing and surplus pixels alike: a row other than 19 must not be red, and
            // row 19 must be red throughout.
            Wrong += Red != (Y == 19);
        }
    EXPECT_EQ(Wrong, 0);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "PrimitiveTree_bottom_border");
}

TEST(PrimitiveTreeTest, LeftAndTopBordersCoverTheirWidthInside)
{
    TRecordingHost Host(20, 10);
    // Left 2 and top 1, with right and bottom at 0, so a mix-up of sides or widths shows in the
    // pixels.
    Host.Root->SetBorder(2, 0, 1, 0);
    Host.Root->SetBorderColor(0xFF0000FF);
    const QImage Image = Host.Control->RenderToImage(1.0f);
    int Wrong = 0;
    for (int Y = 0; Y < 10; ++Y)
        for (int X = 0; X < 20; ++X)
            Wrong += (Image.pixel(X, Y) == 0xFF0000FF) != (X < 2 || Y < 1);
    EXPECT_EQ(Wrong, 0);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "PrimitiveTree_left_top_border");
}

TEST(PrimitiveTreeTest, DashedBordersLieWhereSolidOnesDo)
{
    const TRect Outer(10, 10, 40, 30);
    for (int Width : {1, 2, 3, 4}) {
        SCOPED_TRACE(Width);
        TRecordingHost Host(60, 50);
        auto *P = Host.Add(Host.Root, "P", Outer);
        P->SetBorder(Width);
        P->SetBorderBrush(TBrush(TBrushKind::Solid, Red), TStrokeDash::Dash);
        const QImage Image = Host.Control->RenderToImage(1.0f);
        // The band between Outer and Inner is where a solid border of this width would lie.
        const TRect Inner(Outer.Left + Width, Outer.Top + Width, Outer.Right - Width, Outer.Bottom - Width);
        int Outside = 0;
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X)
                if (Image.pixel(X, Y) == Red)
                    Outside += !Outer.Contains({X, Y}) || Inner.Contains({X, Y});
        // Gaps between dashes are allowed; only red pixels outside the band count.
        EXPECT_EQ(Outside, 0);
        // Every side starts with a dash at its first corner.
        EXPECT_EQ(Image.pixel(Outer.Left, Outer.Top), Red);
        // The right side begins below the top one, at Top + Width, so the shared corner belongs to
        // the top side.
        EXPECT_EQ(Image.pixel(Outer.Right - Width, Outer.Top + Width), Red);
        // The bottom side likewise begins after the left one, at Left + Width.
        EXPECT_EQ(Image.pixel(Outer.Left + Width, Outer.Bottom - 1), Red);
        KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("PrimitiveTree_dashed_border_%1").arg(Width));
    }
}

TEST(PrimitiveTreeTest, ClipLineToRect)
{
    // The right and bottom edges are exclusive for deciding visibility, but a clipped end may lie
    // on them: a line to x = 150 ends at 100, while one lying wholly on x = 100 is not visible.
    const TRect R(0, 0, 100, 20);
    struct Case
    {
        const char *Name;
        TKestLine Line;
        bool Visible;
        TKestLine Expected;
    };
    const Case Cases[] = {
        {"both inside", {0, 19, 99, 19}, true, {0, 19, 99, 19}},
        {"right end outside", {0, 5, 150, 5}, true, {0, 5, 100, 5}},
        {"left end outside", {-10, 5, 50, 5}, true, {0, 5, 50, 5}},
        {"bottom end outside", {3, 2, 3, 40}, true, {3, 2, 3, 20}},
        {"diagonal one inside", {50, 10, 150, 60}, true, {50, 10, 70, 20}},
        {"reversed: inside end kept", {50, 5, -50, 5}, true, {50, 5, 0, 5}},
        {"crossing, both ends outside", {-10, 5, 150, 5}, true, {0, 5, 100, 5}},
        {"crossing diagonally", {-10, -10, 30, 30}, true, {0, 0, 20, 20}},
        {"wholly outside", {0, 30, 99, 30}, false, {}},
        {"on the exclusive right edge", {100, 0, 100, 20}, false, {}},
        {"on the exclusive bottom edge", {-5, 20, 120, 20}, false, {}},
    };
    for (const Case &C : Cases) {
        // The function changes its argument, so it works on a copy. A line that is not visible
        // comes back as an empty one.
        TKestLine Line = C.Line;
        EXPECT_EQ(ClipLineToRect(Line, R), C.Visible) << C.Name;
        EXPECT_EQ(Line, C.Expected) << C.Name;
    }
}

TEST(PrimitiveTreeTest, ReparentingAppendsAndRefusesCyclesAndOtherHosts)
{
    TRecordingHost Host;
    auto *A = Host.Add(Host.Root, "A", {0, 0, 10, 10});
    auto *B = Host.Add(Host.Root, "B", {0, 0, 10, 10});
    auto *A1 = Host.Add(A, "A1", {0, 0, 10, 10});

    // A takes A1 along, and the root is left with B as its only child.
    A->SetParentGP(B);
    EXPECT_EQ(A->ParentGP(), B);
    EXPECT_EQ(Host.Root->ChildrenCount(), 1);
    A->SetParentGP(Host.Root); // back, now the last child
    EXPECT_EQ(Host.Root->ChildGP(1), A);

    EXPECT_THROW(A->SetParentGP(A), EAssertionFailure);
    // A1 is a child of A, so this move would close a cycle and cut both off from the root.
    EXPECT_THROW(A->SetParentGP(A1), EAssertionFailure);
    TRecordingHost Other;
    EXPECT_THROW(A->SetParentGP(Other.Root), EAssertionFailure);
    EXPECT_EQ(A->ParentGP(), Host.Root); // a refused move changes nothing
    EXPECT_EQ(Collect(Host.Root, {0, 0, 200, 100}), std::string("root B A A1"));

    // Detaching hands the subtree to the caller; deleting a child removes it from its parent.
    A->SetParentGP(nullptr);
    // A detached primitive has no parent to free it, so the test takes over ownership; A1 goes
    // with it.
    std::unique_ptr<TKestGraphicPrimitive> Owned(A);
    EXPECT_EQ(Host.Root->ChildrenCount(), 1);
    Owned.reset();
    delete B;
    EXPECT_EQ(Host.Root->ChildrenCount(), 0);
    // Without a parent and a host there is nothing for the primitive to belong to.
    EXPECT_THROW(TKestGraphicPrimitive(nullptr, nullptr), EAssertionFailure);
}

TEST(PrimitiveTreeTest, FreeingAPrimitiveClearsEveryHostReference)
{
    TRecordingHost Host;
    Host.Control->show();
    auto *A = Host.Add(Host.Root, "A", {0, 0, 50, 50});
    auto *A1 = Host.Add(A, "A1", {0, 0, 50, 50});
    // Makes the press below create a drag object, one more reference to A1 that has to be cleared.
    A1->DragSource = true;
    Host.Control->MouseMove({}, 5, 5); // A1 is under the mouse
    Host.Control->MouseDown(TMouseButton::mbLeft, {}, 5, 5);
    Host.Control->SetActiveGP(A1);
    // These checks make sure that the references exist; otherwise the test could pass without
    // clearing anything.
    ASSERT_EQ(Host.Control->GetOverGP(), A1);
    ASSERT_EQ(Host.Control->PressedGP(), A1);
    ASSERT_NE(Host.Control->GetDragDropObject(), nullptr);

    delete A; // frees A1 with it
    EXPECT_EQ(Host.Control->GetOverGP(), nullptr);
    EXPECT_EQ(Host.Control->PressedGP(), nullptr);
    EXPECT_EQ(Host.Control->GetActiveGP(), nullptr);
    // The drag object itself outlives its source and lasts until the button is released; only its
    // pointer to A1 is reset.
    EXPECT_EQ(Host.Control->GetDragDropObject()->GetSource(), nullptr);
    Host.Control->MouseUp(TMouseButton::mbLeft, {}, 5, 5);
    EXPECT_EQ(Host.Control->GetDragDropObject(), nullptr);

    delete Host.Root; // the root, freed by someone else
    EXPECT_EQ(Host.Control->RootGP(), nullptr);
}

// A primitive of many children finds those that meet the area walked without reading the
// others: what it paints and what a point hits stay what the children's own places give,
// in list order, across scrolling, fixed children, overlaps, moves, additions and
// removals, for a row of children and a column of them.
TEST(PrimitiveTreeTest, ManyChildrenPaintAndHitAsTheirPlacesGive)
{
    for (const bool Vertical : {false, true}) {
        TRecordingHost Host(400, 400);
        auto *S = new TScrolledPrimitive(Host.Root, "S", {10, 10, 310, 210});
        std::vector<TRecordingPrimitive *> Children;
        // Turns a position along the axis into a rectangle, so the same layout serves as a row and
        // as a column.
        const auto Place = [Vertical](int Start, int Across, int Length, int Thickness) {
            return Vertical ? TRect(Across, Start, Across + Thickness, Start + Length)
                            : TRect(Start, Across, Start + Length, Across + Thickness);
        };
        // A row of cells in list order, then children out of order, overlapping, long,
        // empty and fixed along the axis.
        for (int Index = 0; Index < 300; ++Index)
            Children.push_back(Host.Add(S, QStringLiteral("C%1").arg(Index), Place(Index * 40, 0, 40, 20)));
        // Starts at 1000 although its predecessor in the list ends at 12000, and overlaps the
        // cells 25 to 27.
        Children.push_back(Host.Add(S, "Late", Place(1000, 5, 90, 30)));
        // Runs from 6000 to 9000. Scrolled to 7000 it fills the view although it starts far before
        // it, so a search by starting positions alone would miss it.
        Children.push_back(Host.Add(S, "Long", Place(6000, 10, 3000, 8)));
        // Has no length, so it must be neither painted nor hit.
        Children.push_back(Host.Add(S, "Empty", Place(2000, 0, 0, 20)));
        auto *Fixed = Host.Add(S, "Fixed", Place(0, 0, 25, 200));
        TKestGraphicPrimitive::SetFixedGPX(Fixed, true);
        TKestGraphicPrimitive::SetFixedGPY(Fixed, true);
        Children.push_back(Fixed);

        // What the children's own places give: painted in list order when they meet S's
        // client area, the last one in list order containing a point is hit.
        const TRect Client = Host.Control->PrimitiveSiteRect(S);
        // Reads each child, which is the slow but simple way. The children share one layer, so
        // list order is painting order.
        const auto Expected = [&](const TRect &Area) {
            QStringList Names{QStringLiteral("root"), QStringLiteral("S")};
            for (const auto &Child : S->ChildrenGP()) {
                const TRect R = TRect::Intersect(Host.Control->PrimitiveSiteRect(Child.get()), Client);
                if (!TRect::Intersect(R, Area).IsEmpty())
                    Names.append(static_cast<TRecordingPrimitive *>(Child.get())->Name);
            }
            return Names.join(QLatin1Char(' ')).toStdString();
        };
        const auto ExpectedHit = [&](const TPoint &P) -> TKestGraphicPrimitive * {
            // There is no early exit, so a later child replaces an earlier one and the topmost
            // wins. Outside S the root is hit.
            TKestGraphicPrimitive *Hit = Client.Contains(P) ? S : Host.Root;
            for (const auto &Child : S->ChildrenGP())
                if (Client.Contains(P) && Host.Control->PrimitiveSiteRect(Child.get()).Contains(P))
                    Hit = Child.get();
            return Hit;
        };
        const auto Check = [&](const std::string &Where) {
            // 37 cuts a cell at the edge of the view, 7000 lies within the long child, and 11950
            // leaves only the last two cells and empty space behind them.
            for (const int Scroll : {0, 37, 4000, 7000, 11950}) {
                (Vertical ? S->State.ScrollY : S->State.ScrollX) = Scroll;
                const TRect Whole(0, 0, 400, 400);
                ASSERT_EQ(Collect(Host.Root, Whole), Expected(Whole)) << Where << ", scrolled " << Scroll;
                // A small area inside S must leave out children that are visible but do not meet
                // it.
                const TRect Part(100, 50, 140, 90);
                ASSERT_EQ(Collect(Host.Root, Part), Expected(Part)) << Where << ", scrolled " << Scroll;
                for (int Step = 0; Step < 40; ++Step) {
                    // Spreads the points over S and also touches the strip outside it: the first
                    // one, (5, 5), must hit the root. A failed ASSERT leaves only this lambda, so
                    // the following calls of Check still run.
                    const TPoint P(5 + Step * 7 % 310, 5 + Step * 13 % 210);
                    ASSERT_EQ(Host.Control->PrimitiveAtPoint(P), ExpectedHit(P))
                        << Where << ", scrolled " << Scroll << ", at " << P.X << "," << P.Y;
                }
            }
        };
        Check("laid out");
        // Moved, come and gone in every way a child can.
        Children[3]->SetRect(Place(4050, 40, 60, 20));
        Check("moved");
        // Lands among the first cells but stays at index 200 of the list, so it must be painted
        // over them. This setter has to be noticed by the search just like SetRect.
        Children[200]->SetRectQuietly(Place(30, 0, 40, 20));
        Check("moved quietly");
        // Cell 5 lay at 200 to 240 and now stays there at each scroll position, so it no longer
        // belongs among the scrolled children.
        TKestGraphicPrimitive::SetFixedGPX(Children[5], true);
        TKestGraphicPrimitive::SetFixedGPY(Children[5], true);
        Check("fixed");
        // The pointer stays in Children but is not used again.
        delete Children[10];
        Check("freed");
        // Appended at the end of the list, so it covers the cells that it overlaps.
        Host.Add(S, "Added", Place(100, 0, 40, 20));
        Check("added");
        // Its start at 800 lies outside the 400 x 400 area of the root, so it disappears from the
        // result, just as Expected, which reads only the children of S, leaves it out.
        Children[20]->SetParentGP(Host.Root);
        Check("moved out");
    }
}
