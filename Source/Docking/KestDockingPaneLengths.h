#pragma once

// How a split divides its length among its visible panes, as pure arithmetic over
// plain inputs (the split layout panel feeds it and applies the result).
//
// Pipeline:
//   1. every pane asks for its dock length, held inside [Min, Max] (Min wins);
//   2. the first pane that holds the central panel is the filler: it asks for 0 and
//      soaks up whatever the others leave; when they leave nothing, it asks for its
//      natural length (what its own panes ask for), so that the shortage is shared
//      among all the panes, nested ones too, instead of squeezing the filler's own
//      panes down to their minima. With the central panel hidden, only a pane of no
//      dock size fills, and only once: it keeps the surplus as its dock length, in
//      whole pixels, and shares by that length already in this pass, as it will in
//      every pass after it (a pass at rest, or a load of what is saved now, then
//      gives the same lengths);
//   3. the rest is shared in proportion to the weights; a pane whose share leaves
//      its limits is frozen at the limit and the sharing starts over; a freeze that
//      overshoots the length left is shortened by the overshoot and ends it;
//      where the minima alone are longer than the split, no pane shares: each gets
//      the same part of its minimum (a group's minimum holds its title bar and tab
//      strip), so that none is squeezed to nothing while another keeps more;
//   4. placing: fixed panes take their length, weighted panes their share of what is
//      left, in order (none when the splitters take more than the split has); the
//      last pane always ends at the far edge (takes the rounding).
//
// Lengths: a positive value is a weight, a negative one a fixed length (its
// magnitude), as the split keeps them in each pane's FLength. Single precision, the
// shares in extended precision.

#include <cmath>
#include <vector>

// Dock lengths are kept in whole pixels (see TKestDockPanelBase::SetDockSize).
inline float WholeDockLength(float Length)
{
    return float(std::nearbyint(double(Length)));
}

struct TKestDockPaneInput
{
    float DockLength = 0;  // remembered length along the split axis
    float MinLength = 0;
    float MaxLength = 100000;
    bool ContainsCentral = false;
    bool DockSizeZero = false; // both dock extents are 0
    float NaturalLength = 0;   // what a filler's own panes ask for along the axis
};

struct TKestDockPaneDistribution
{
    std::vector<float> Lengths; // per pane: weight (> 0) or -fixed length
    int Filler = -1;            // index of the filler pane, -1 without
    float FillerLength = 0;     // the surplus the filler took (0: none)
    float TotalLength = 0;      // sum of the weights still sharing
    float LengthAvail = 0;      // length still to share
};

// Available is the split's full length; the gaps (Panes - 1 splitters of Gap) are
// taken off first.
TKestDockPaneDistribution DistributePaneLengths(const std::vector<TKestDockPaneInput> &Panes, float Available,
                                                bool CentralPanelVisible, float Gap);

// The pane lengths along the axis, in order, for a distribution (placing step 4).
// The last pane's length is what is left up to Available.
std::vector<float> PlacePaneLengths(TKestDockPaneDistribution Distribution, float Available, float Gap);
