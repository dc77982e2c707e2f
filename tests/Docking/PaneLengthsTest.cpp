#include <gtest/gtest.h>

#include <vector>

#include "KestDockingPaneLengths.h"

namespace {

struct PaneCase
{
    const char *Name;
    std::vector<TKestDockPaneInput> Panes;
    float Available;
    bool CentralVisible;
    std::vector<float> Expected; // placed lengths
};

void PrintTo(const PaneCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

TKestDockPaneInput Pane(float Dock, float Min = 0, float Max = 100000)
{
    return {Dock, Min, Max, false, Dock == 0};
}

TKestDockPaneInput CentralPane(float Dock, float Min = 0)
{
    return {Dock, Min, 100000, true, Dock == 0};
}

class PaneLengths : public ::testing::TestWithParam<PaneCase>
{
};

} // namespace

TEST_P(PaneLengths, Distribution)
{
    const PaneCase &C = GetParam();
    const TKestDockPaneDistribution D = DistributePaneLengths(C.Panes, C.Available, C.CentralVisible, 5);
    const std::vector<float> Lengths = PlacePaneLengths(D, C.Available, 5);
    ASSERT_EQ(Lengths.size(), C.Expected.size());
    float Sum = 0;
    for (size_t I = 0; I < Lengths.size(); ++I) {
        EXPECT_NEAR(Lengths[I], C.Expected[I], 0.01) << "pane " << I;
        Sum += Lengths[I];
    }
    // The last pane always ends at the far edge.
    EXPECT_NEAR(Sum + 5 * float(Lengths.size() - 1), C.Available, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Split, PaneLengths,
    ::testing::Values(
        PaneCase{"Proportional", {Pane(100), Pane(300)}, 505, true, {125, 375}},
        PaneCase{"MinimumFreezes", {Pane(100, 200), Pane(300)}, 505, true, {200, 300}},
        PaneCase{"MaximumFreezes", {Pane(100, 0, 50), Pane(300)}, 505, true, {50, 450}},
        PaneCase{"CentralFiller", {CentralPane(150), Pane(150)}, 1005, true, {850, 150}},
        PaneCase{"HiddenCentralIsNoFiller", {CentralPane(150), Pane(150)}, 1005, false, {500, 500}},
        PaneCase{"HiddenCentralWithoutSizeFills", {CentralPane(0), Pane(150)}, 1005, false, {850, 150}},
        // 495 to share, minima of 600: each pane gets the same part of its minimum.
        PaneCase{"MinimaOvershoot", {Pane(150, 200), Pane(150, 200), Pane(150, 200)}, 505, true, {165, 165, 165}},
        PaneCase{"MinimaOvershootByTheirSizes", {Pane(150, 100), Pane(150, 300), Pane(50, 200)}, 310, true, {50, 150, 100}},
        // The central pane too: no pane is left with nothing.
        PaneCase{"MinimaOvershootWithCentral", {Pane(80, 40), CentralPane(0, 60), Pane(80, 100)}, 110, true, {20, 30, 50}},
        PaneCase{"ZeroWeights", {Pane(0), Pane(0), Pane(0)}, 310, true, {0, 0, 300}},
        PaneCase{"LastTakesRounding", {Pane(1), Pane(1), Pane(1)}, 110, true, {33.3333f, 33.3333f, 33.3333f}},
        // Clamped to the minimum first, then frozen at the maximum when shared.
        PaneCase{"MinAboveMax", {Pane(100, 300, 200), Pane(100)}, 505, true, {200, 300}}),
    [](const ::testing::TestParamInfo<PaneCase> &Info) { return std::string(Info.param.Name); });

TEST(PaneLengthsDetail, FillerSurplusAndOvershootingFreeze)
{
    TKestDockPaneDistribution D = DistributePaneLengths({CentralPane(150, 60), Pane(100)}, 1005, true, 5);
    EXPECT_EQ(D.Filler, 0);
    EXPECT_FLOAT_EQ(D.FillerLength, 900);
    EXPECT_FLOAT_EQ(D.Lengths[0], 900);
    EXPECT_FLOAT_EQ(D.Lengths[1], 100);

    // A minimum beyond the whole length: both panes give way in proportion to their
    // minima (60 + 1200 in 1000), the central pane takes no surplus.
    D = DistributePaneLengths({CentralPane(150, 60), Pane(100, 1200)}, 1005, true, 5);
    EXPECT_FLOAT_EQ(D.FillerLength, 0);
    EXPECT_FLOAT_EQ(D.Lengths[0], -60 * 1000 / 1260.0f);
    EXPECT_FLOAT_EQ(D.Lengths[1], -1200 * 1000 / 1260.0f);
    EXPECT_FLOAT_EQ(D.LengthAvail, 0);
    const std::vector<float> Lengths = PlacePaneLengths(D, 1005, 5);
    EXPECT_NEAR(Lengths[0], 47.62f, 0.01f);
    EXPECT_NEAR(Lengths[1], 952.38f, 0.01f);
}

TEST(PaneLengthsPlacing, ALastPaneLeftWithLessThanNothingIsEmpty)
{
    // The first pane's share rounds past the far edge (1000.0001 + 5 > 1005): it ends
    // at the edge, the empty pane after it stays empty.
    TKestDockPaneDistribution D;
    D.Lengths = {3, -0.0f};
    D.TotalLength = 3;
    D.LengthAvail = 1000.0001f;
    const std::vector<float> Lengths = PlacePaneLengths(D, 1005, 5);
    EXPECT_EQ(Lengths[0], 1000);
    EXPECT_EQ(Lengths[1], 0);
}

TEST(PaneLengthsPlacing, SplittersLongerThanTheSplitLeaveEveryPaneEmpty)
{
    // 3 pixels for two panes and a 5-pixel splitter; the minima yield.
    const TKestDockPaneDistribution D = DistributePaneLengths({Pane(21, 21), Pane(30, 21)}, 3, true, 5);
    EXPECT_EQ(PlacePaneLengths(D, 3, 5), (std::vector<float>{0, 0}));
}

// A pane of no length after the others never takes their rounding: it stays exactly 0
// and the last pane with a length ends at the far edge, for any weights sharing any
// length (a sliver would be a size the pane shows at).
TEST(PaneLengthsPlacing, APaneOfNoLengthAfterTheOthersStaysEmpty)
{
    for (float Available = 300; Available < 1300; Available += 0.731f)
        for (const float Weight : {59.0f, 59.7f, 3.3f}) {
            TKestDockPaneDistribution D;
            D.Lengths = {Weight, 760.288f, 0, -0.0f};
            D.TotalLength = Weight + 760.288f;
            D.LengthAvail = Available - 15;
            const std::vector<float> Lengths = PlacePaneLengths(D, Available, 5);
            ASSERT_EQ(Lengths.size(), 4u);
            EXPECT_EQ(Lengths[2], 0.0f) << Available;
            EXPECT_EQ(Lengths[3], 0.0f) << Available;
            EXPECT_FLOAT_EQ(Lengths[0] + Lengths[1] + 15, Available);
        }
}

// With the central panel hidden, a pane of no dock size fills once and keeps the
// surplus as its (whole) dock length. The next pass finds it with that length and no
// longer as a filler; it must place every pane exactly as the pass that filled did,
// or a layout saved after the first pass would load back at other sizes.
TEST(PaneLengthsPlacing, AFillerOfNoDockSizeIsPlacedAsThePassAfterItPlacesIt)
{
    for (float Available = 300; Available < 2400; Available += 0.3f)
        for (const float Other : {150.0f, 262.0f, 59.0f}) {
            SCOPED_TRACE(testing::Message() << Available << " beside " << Other);
            std::vector<TKestDockPaneInput> Panes{Pane(Other, 30), CentralPane(0, 20), Pane(Other / 2)};
            const TKestDockPaneDistribution First = DistributePaneLengths(Panes, Available, false, 5);
            ASSERT_EQ(First.Filler, 1);
            const float Kept = WholeDockLength(First.FillerLength);
            Panes[1] = CentralPane(Kept, 20);
            const TKestDockPaneDistribution Next = DistributePaneLengths(Panes, Available, false, 5);
            EXPECT_EQ(Kept == 0 ? 1 : -1, Next.Filler);
            EXPECT_EQ(PlacePaneLengths(First, Available, 5), PlacePaneLengths(Next, Available, 5));
        }
}
