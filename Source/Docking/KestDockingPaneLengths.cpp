#include "KestDockingPaneLengths.h"

#include <algorithm>

namespace {

// One freezing pass. Answers true when a panel froze and another pass is due.
bool FreezePass(const std::vector<TKestDockPaneInput> &Panes, TKestDockPaneDistribution &D)
{
    for (size_t I = 0; I < Panes.size(); ++I) {
        float &Length = D.Lengths[I];
        if (Length < 0 || D.TotalLength == 0)
            continue;
        const long double Share = (long double)D.LengthAvail * Length / D.TotalLength;
        float Fixed;
        if (Panes[I].MinLength > Share)
            Fixed = Panes[I].MinLength;
        else if (Share > Panes[I].MaxLength)
            Fixed = Panes[I].MaxLength;
        else
            continue;
        const float Weight = Length;
        Length = -Fixed;
        D.LengthAvail -= Fixed;
        D.TotalLength -= Weight;
        if (D.LengthAvail >= 0)
            return true;
        // The freeze overshot: this pane gives the overshoot back and sharing ends.
        Length -= D.LengthAvail;
        D.LengthAvail = 0;
        return false;
    }
    return false;
}

// Minima longer than the length to share: every pane is fixed at the same part of
// its minimum, so all give way alike and none is left with nothing while another
// keeps its minimum. Answers false when the minima fit.
bool ShareBelowMinima(const std::vector<TKestDockPaneInput> &Panes, TKestDockPaneDistribution &D)
{
    long double Minima = 0;
    for (const TKestDockPaneInput &P : Panes)
        Minima += P.MinLength;
    if (Minima <= D.LengthAvail)
        return false;
    const long double Part = D.LengthAvail / Minima;
    for (size_t I = 0; I < Panes.size(); ++I)
        D.Lengths[I] = -float(Panes[I].MinLength * Part);
    D.TotalLength = 0;
    D.LengthAvail = 0;
    return true;
}

} // namespace

TKestDockPaneDistribution DistributePaneLengths(const std::vector<TKestDockPaneInput> &Panes, float Available,
                                                bool CentralPanelVisible, float Gap)
{
    TKestDockPaneDistribution D;
    D.Lengths.resize(Panes.size());
    for (size_t I = 0; I < Panes.size(); ++I) {
        const TKestDockPaneInput &P = Panes[I];
        float Length = std::max(std::min(P.DockLength, P.MaxLength), P.MinLength);
        if (D.Filler < 0 && P.ContainsCentral && (CentralPanelVisible || P.DockSizeZero)) {
            D.Filler = int(I);
            Length = 0;
        }
        D.Lengths[I] = Length;
        D.TotalLength += Length;
    }
    D.LengthAvail = Available - float(int(Panes.size()) - 1) * Gap;
    if (D.LengthAvail > 0 && ShareBelowMinima(Panes, D))
        return D;
    if (D.Filler >= 0) {
        const TKestDockPaneInput &P = Panes[size_t(D.Filler)];
        const float Natural = std::max(std::min(P.NaturalLength, P.MaxLength), P.MinLength);
        if (D.LengthAvail - D.TotalLength >= Natural) {
            D.FillerLength = D.LengthAvail - D.TotalLength;
            const float Kept = WholeDockLength(D.FillerLength);
            if (CentralPanelVisible || Kept == 0) {
                D.Lengths[size_t(D.Filler)] = D.FillerLength;
                D.TotalLength = D.LengthAvail;
            } else {
                // Filling once: the pane shares by the whole length it keeps, as the
                // next pass, which finds it with that dock length, has it share.
                D.Lengths[size_t(D.Filler)] = std::max(std::min(Kept, P.MaxLength), P.MinLength);
                D.TotalLength = 0;
                for (const float Length : D.Lengths)
                    D.TotalLength += Length;
            }
        } else {
            // Short of room: the filler shares the shortage as its own panes would.
            D.Lengths[size_t(D.Filler)] = Natural;
            D.TotalLength += Natural;
        }
    }
    if (D.LengthAvail > 0)
        while (FreezePass(Panes, D)) {
        }
    return D;
}

std::vector<float> PlacePaneLengths(TKestDockPaneDistribution D, float Available, float Gap)
{
    std::vector<float> Result(D.Lengths.size());
    if (Result.empty())
        return Result;
    for (size_t I = 0; I < D.Lengths.size(); ++I) {
        const float Length = D.Lengths[I];
        float Len = -Length;
        if (Length > 0) {
            // Splitters longer than the split leave less than nothing to share: nothing.
            Len = D.TotalLength == 0 ? 0 : std::max(0.0f, Length * D.LengthAvail / D.TotalLength);
            D.TotalLength -= Length;
            D.LengthAvail = std::max(0.0f, D.LengthAvail - Len);
        }
        Result[I] = Len;
    }
    // The last pane that has a length ends at the far edge (what follows it has none);
    // when rounding has already passed that edge, it is empty rather than of negative
    // length. A pane of no length never takes the rounding: it stays 0 instead of a
    // sliver that changes with the others' lengths.
    size_t Taker = Result.size() - 1;
    while (Taker > 0 && Result[Taker] == 0)
        --Taker;
    if (Result[Taker] == 0)
        Taker = Result.size() - 1;
    float Near = 0;
    for (size_t I = 0; I < Taker; ++I)
        Near += Result[I] + Gap;
    float Far = Available;
    for (size_t I = Result.size() - 1; I > Taker; --I)
        Far -= Result[I] + Gap;
    Result[Taker] = std::max(0.0f, Far - Near);
    return Result;
}
