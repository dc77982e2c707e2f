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

} // namespace

TKestDockPaneDistribution DistributePaneLengths(const std::vector<TKestDockPaneInput> &Panes, float Available,
                                                bool CentralPanelVisible, float Gap, bool KeepReference,
                                                float Reference)
{
    TKestDockPaneDistribution D;
    D.Lengths.resize(Panes.size());
    float Minima = 0;
    for (size_t I = 0; I < Panes.size(); ++I) {
        const TKestDockPaneInput &P = Panes[I];
        float Length = std::max(std::min(P.DockLength, P.MaxLength), P.MinLength);
        if (D.Filler < 0 && P.ContainsCentral && (CentralPanelVisible || P.DockSizeZero)) {
            D.Filler = int(I);
            Length = 0;
        }
        D.Lengths[I] = Length;
        D.TotalLength += Length;
        Minima += P.MinLength;
    }
    D.LengthAvail = Available - float(int(Panes.size()) - 1) * Gap;
    if (D.Filler >= 0) {
        const TKestDockPaneInput &P = Panes[size_t(D.Filler)];
        const auto Held = [&P](float Length) { return std::max(std::min(Length, P.MaxLength), P.MinLength); };
        const float Natural = Held(P.NaturalLength);
        const float Ref = Reference < 0 ? P.DockLength : Reference;
        const bool Keeps = KeepReference && Ref > 0;
        const float Weight = Ref > 0 ? std::max(Natural, Held(Ref)) : Natural;
        const float Surplus = D.LengthAvail - D.TotalLength;
        // Half a pixel of slack: the reference is a whole number, the surplus it was
        // taken from need not be.
        if (Surplus >= Natural && (!Keeps || Surplus + 0.5f >= Weight)) {
            D.FillerLength = Surplus;
            D.FillerDockLength = Surplus;
            D.FillerReference = Keeps ? Ref : Surplus;
            D.Lengths[size_t(D.Filler)] = Surplus;
            D.TotalLength = D.LengthAvail;
        } else {
            D.FillerDockLength = std::max(Ref, 0.0f);
            D.FillerReference = D.FillerDockLength;
            const float Share = Minima > D.LengthAvail ? Natural : Weight;
            D.Lengths[size_t(D.Filler)] = Share;
            D.TotalLength += Share;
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
    float Near = 0;
    for (size_t I = 0; I < D.Lengths.size(); ++I) {
        const float Length = D.Lengths[I];
        float Len = -Length;
        if (Length > 0) {
            // Splitters longer than the split leave less than nothing to share: nothing.
            Len = D.TotalLength == 0 ? 0 : std::max(0.0f, Length * D.LengthAvail / D.TotalLength);
            D.TotalLength -= Length;
            D.LengthAvail = std::max(0.0f, D.LengthAvail - Len);
        }
        // The last pane ends at the far edge; when rounding has already passed it, the
        // pane is empty rather than of negative length.
        Result[I] = I + 1 == D.Lengths.size() ? std::max(0.0f, Available - Near) : Len;
        Near += Result[I] + Gap;
    }
    return Result;
}
