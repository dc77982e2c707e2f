// The fixed root band blocks under every way of changing the band tree: drops, fixed
// kinds, visual indexes, new, nested and removed bands, and layout files. Left-fixed root
// bands stay first and right-fixed ones last, every shown column is painted in its root
// band's block, a band dropped beside one of its own nested bands lifts them into its place
// and block, a band is never dropped above or below its own subtree, and the layout the
// view saves loads back to the same bytes.

#include "BandedTestGrid.h"
#include "GridTableView/FixedBlockCheck.h"

#include "KestGridBandedDragObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Empty when every root band (hidden ones too) stands in its block and the shown ones are
// painted there.
QString Fault(TBandedTestGrid &Grid)
{
    TKestGridBandedTableView &View = Grid.View();
    int Previous = 0;
    std::vector<TKestGridTableColumnBase *> Roots;
    for (TKestGridTableBand *Root : View.GetRootBands()) {
        const int Rank = FixedBlockOrder(Root->GetFixedKind());
        if (Rank < Previous)
            return QStringLiteral("root band %1 (kind %2) out of its block").arg(Root->GetCaption()).arg(Root->GetFixedKind());
        Previous = Rank;
        if (Root->HeaderCell() && Root->HeaderCell()->GetVisibility())
            Roots.push_back(Root);
    }
    std::vector<TKestGridTableColumnBase *> Columns;
    for (TKestGridColumnBase *Column : View.ShownColumns())
        Columns.push_back(static_cast<TKestGridTableColumnBase *>(Column));
    if (const QString Tree = Grid.TreeFault(); !Tree.isEmpty())
        return Tree;
    return FixedBlockFault(View, Roots, Columns);
}

// The columns below Band, at any depth.
int ColumnsBelow(const TKestGridBandedTableView &View, const TKestGridTableBand *Band)
{
    std::vector<TKestGridColumnBase *> Items;
    View.CollectNestedColumns(Band, Items, true);
    int Count = 0;
    for (const TKestGridColumnBase *Item : Items)
        Count += View.AsBandedColumn(Item) != nullptr;
    return Count;
}

// The columns that lie in a band.
int ColumnsInBands(const TKestGridBandedTableView &View)
{
    int Count = 0;
    for (int Index = 0; Index < View.GetColumnCount(); ++Index)
        Count += View.ParentBandOf(View.GetColumn(Index)) != nullptr;
    return Count;
}

std::string RootKinds(TBandedTestGrid &Grid)
{
    std::string Text;
    for (const TKestGridTableBand *Root : Grid.View().GetRootBands())
        Text += Root->GetCaption().toStdString() + ":" + "LNR"[FixedBlockOrder(Root->GetFixedKind())] + " ";
    return Text;
}

// Roots L(X(C0 C1) Y(C2 C3)) M(C4 C5), L fixed at the left.
void FixedWithNestedBands(TBandedTestGrid &Grid)
{
    TKestGridBandedTableView &View = Grid.View();
    TKestGridTableBand &L = Grid.Band(0);
    L.SetCaption(QStringLiteral("L"));
    View.AddBand(QStringLiteral("X"))->SetBandIndex(0);
    TKestGridTableBand *Y = View.AddBand(QStringLiteral("Y"));
    Y->SetBandIndex(0);
    View.AddBand(QStringLiteral("M"));
    for (const int Column : {2, 3})
        Grid.Column(Column).SetBandIndex(View.IndexOfBand(Y));
    for (const int Column : {4, 5})
        Grid.Column(Column).SetBandIndex(3);
    L.SetFixedKind(FixedLeft);
}

} // namespace

// A band dropped beside one of its own nested bands: those move up into its place, in its
// fixed block, and the band, without them, goes next to the target; a deeper target takes
// the band in, with the nested bands on the way to it lifted. Every kind of the moved root
// band, both zones, and with or without the vertical zones; then the same with the mouse.
TEST(FixedBands, ABandBesideItsOwnNestedBandLiftsThemIntoItsBlock)
{
    struct TCase
    {
        bool Deep; // Y holds P(C2) Q(C3) in place of C2 C3
        const char *Target;
        TKestGridLayoutZone Zone;
        const char *Lifted; // the root bands that stand where L stood
    };
    const TCase Cases[] = {
        {false, "X", ZoneLeft, "L() X(C0 C1) Y(C2 C3)"},
        {false, "X", ZoneRight, "X(C0 C1) L() Y(C2 C3)"},
        {false, "Y", ZoneLeft, "X(C0 C1) L() Y(C2 C3)"},
        {false, "Y", ZoneRight, "X(C0 C1) Y(C2 C3) L()"},
        {true, "Y", ZoneRight, "X(C0 C1) Y(P(C2) Q(C3)) L()"},
        {true, "P", ZoneRight, "X(C0 C1) Y(P(C2) L() Q(C3))"},
        {true, "Q", ZoneLeft, "X(C0 C1) Y(P(C2) L() Q(C3))"},
        {true, "Q", ZoneRight, "X(C0 C1) Y(P(C2) Q(C3) L())"},
    };
    for (const TKestGridColumnFixedKind Kind : {FixedLeft, FixedNone, FixedRight}) {
        for (const TCase &Case : Cases) {
            for (const bool Vertical : {false, true}) {
                TBandedTestGrid Grid(6, 5, 900);
                FixedWithNestedBands(Grid);
                TKestGridBandedTableView &View = Grid.View();
                if (Case.Deep) {
                    View.AddBand(QStringLiteral("P"))->SetBandIndex(2);
                    View.AddBand(QStringLiteral("Q"))->SetBandIndex(2);
                    Grid.Column(3).SetBandIndex(5);
                }
                Grid.Band(0).SetFixedKind(Kind);
                Grid.Options().SetChangeNestedBandOnMoving(Vertical);
                Grid.Options().SetChangeColumnRowOnMoving(Vertical);
                Grid.Layout();
                const std::string Name = std::string(Case.Target) + (Case.Zone == ZoneLeft ? " left" : " right") +
                                         ", kind " + std::to_string(Kind) + (Vertical ? ", vertical zones" : "");
                TKestGridTableColumnBase *L = Item(Grid, QStringLiteral("L"));
                TKestGridTableColumnBase *On = Item(Grid, QString::fromLatin1(Case.Target));
                TKestGridTableColumnGraphic &Cell = Grid.Cell(*On);
                TKestGridBandedTableDragColumnObject Drag(&View, TPoint(5, 5), L, &Grid.Cell(*L));
                ASSERT_TRUE(Drag.CheckDropColumnTarget(ZonePoint(Cell, Case.Zone), On, &Cell)) << Name;
                Drag.SetTarget(&Cell);
                Drag.AcceptEvent();
                Grid.Layout();
                const std::string Lifted = Case.Lifted;
                EXPECT_EQ(Grid.Tree().toStdString(), Kind == FixedRight ? "M(C4 C5) " + Lifted : Lifted + " M(C4 C5)") << Name;
                for (const TKestGridTableBand *Root : View.GetRootBands())
                    EXPECT_EQ(Root->GetFixedKind(), Root->GetCaption() == QStringLiteral("M") ? FixedNone : Kind)
                        << Name << ": " << RootKinds(Grid);
                for (const int Column : {0, 1, 2, 3})
                    EXPECT_EQ(Grid.Column(Column).GetFixedKind(), Kind) << Name << ", C" << Column;
                EXPECT_EQ(View.ShownColumns().size(), size_t(6)) << Name;
                EXPECT_EQ(Fault(Grid).toStdString(), "") << Name << ": " << RootKinds(Grid);
                const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
                ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Bytes)) << Name;
                Grid.Layout();
                EXPECT_EQ(SaveLayoutBytes(Grid.Grid()).toStdString(), Bytes.toStdString()) << Name;
                EXPECT_EQ(Fault(Grid).toStdString(), "") << Name << " after the load";
            }
        }
    }
    // With the mouse: the left-fixed L onto the right edge of Y, then C0 dragged beside C3,
    // which the lifted bands now take.
    TBandedTestGrid Grid(6, 5, 900);
    FixedWithNestedBands(Grid);
    Grid.Layout();
    TKestGridTableColumnBase &L = *Item(Grid, QStringLiteral("L"));
    TKestGridTableColumnBase &Y = *Item(Grid, QStringLiteral("Y"));
    DragAndDrop(Grid.Grid(), Grid.CellPoint(L, 10, 5), Grid.CellPoint(Y, Grid.Cell(Y).GetWidth() - 2, Grid.Cell(Y).GetHeight() / 2));
    Grid.Layout();
    EXPECT_EQ(Grid.Tree(), QStringLiteral("X(C0 C1) Y(C2 C3) L() M(C4 C5)"));
    EXPECT_EQ(RootKinds(Grid), "X:L Y:L L:L M:N ");
    EXPECT_EQ(Fault(Grid).toStdString(), "");
    TKestGridTableColumnBase &C0 = *Item(Grid, QStringLiteral("C0"));
    TKestGridTableColumnBase &C3 = *Item(Grid, QStringLiteral("C3"));
    DragAndDrop(Grid.Grid(), Grid.CellPoint(C0, 10, Grid.Cell(C0).GetHeight() / 2),
                Grid.CellPoint(C3, Grid.Cell(C3).GetWidth() - 2, Grid.Cell(C3).GetHeight() / 2));
    Grid.Layout();
    EXPECT_EQ(Grid.Tree(), QStringLiteral("X(C1) Y(C2 C3 C0) L() M(C4 C5)"));
    EXPECT_EQ(Fault(Grid).toStdString(), "");
}

// A band dropped above or below anything in its own subtree is refused: it would be nested
// under itself. So is any drop on its own columns' cells.
TEST(FixedBands, ABandIsNotDroppedAboveOrBelowItsOwnSubtree)
{
    for (const char *Target : {"L", "X", "Y", "C0", "C1", "C2", "C3"}) {
        for (const TKestGridLayoutZone Zone : {ZoneLeft, ZoneRight, ZoneUp, ZoneDown}) {
            const bool Side = Zone == ZoneLeft || Zone == ZoneRight;
            const bool Band = Target[0] != 'C';
            // Beside its nested bands the band is taken (above); on its own cell and on a
            // column's side it never is.
            if (Side && Band && Target[0] != 'L')
                continue;
            TBandedTestGrid Grid(6, 5, 900);
            FixedWithNestedBands(Grid);
            Grid.Options().SetChangeNestedBandOnMoving(true);
            Grid.Options().SetChangeColumnRowOnMoving(true);
            Grid.Layout();
            const QString Before = Grid.Tree();
            TKestGridTableColumnBase *L = Item(Grid, QStringLiteral("L"));
            TKestGridTableColumnBase *On = Item(Grid, QString::fromLatin1(Target));
            TKestGridTableColumnGraphic &Cell = Grid.Cell(*On);
            TKestGridBandedTableDragColumnObject Drag(&Grid.View(), TPoint(5, 5), L, &Grid.Cell(*L));
            EXPECT_FALSE(Drag.CheckDropColumnTarget(ZonePoint(Cell, Zone), On, &Cell)) << Target << " zone " << Zone;
            EXPECT_EQ(Grid.Tree(), Before);
        }
    }
    // The same below Y's cell with the mouse.
    TBandedTestGrid Grid(6, 5, 900);
    FixedWithNestedBands(Grid);
    Grid.Options().SetChangeNestedBandOnMoving(true);
    Grid.Layout();
    TKestGridTableColumnBase &L = *Item(Grid, QStringLiteral("L"));
    TKestGridTableColumnBase &Y = *Item(Grid, QStringLiteral("Y"));
    DragAndDrop(Grid.Grid(), Grid.CellPoint(L, 10, 5), Grid.CellPoint(Y, Grid.Cell(Y).GetWidth() / 2, Grid.Cell(Y).GetHeight() - 1));
    Grid.Layout();
    EXPECT_EQ(Grid.Tree(), QStringLiteral("L(X(C0 C1) Y(C2 C3)) M(C4 C5)"));
    EXPECT_EQ(Fault(Grid).toStdString(), "");
}

// New bands, bands lifted to the root list and bands made roots come into the block they
// belong to: a new band scrolls, so it goes before the right-fixed bands; a band that
// leaves a fixed root band for the root list stays in that block.
TEST(FixedBands, BandsThatBecomeRootBandsComeIntoTheirBlock)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TBandedTestGrid &)> Change;
        const char *Tree;
    };
    const TCase Cases[] = {
        {"a band added after a right-fixed band",
         [](TBandedTestGrid &G) {
             G.Band(0).SetFixedKind(FixedRight);
             G.View().AddBand(QStringLiteral("N"));
         },
         "M(C4 C5) N() L(X(C0 C1) Y(C2 C3))"},
        {"a band nested into the band added after a right-fixed band",
         [](TBandedTestGrid &G) {
             G.Band(3).SetFixedKind(FixedRight);
             TKestGridTableBand *N = G.View().AddBand(QStringLiteral("N"));
             G.View().AddBand(QStringLiteral("K"))->SetBandIndex(G.View().IndexOfBand(N));
             G.Column(4).SetBandIndex(G.View().GetBandCount() - 1);
         },
         "L(X(C0 C1) Y(C2 C3)) N(K(C4)) M(C5)"},
        {"the nested bands of a removed left-fixed band",
         [](TBandedTestGrid &G) {
             G.View().AddBand(QStringLiteral("F"))->SetFixedKind(FixedLeft);
             G.View().RemoveBand(0);
         },
         "F() X(C0 C1) Y(C2 C3) M(C4 C5)"},
        {"a band of a left-fixed band made a root band",
         [](TBandedTestGrid &G) { G.Band(2).SetBandIndex(-1); },
         "L(X(C0 C1)) Y(C2 C3) M(C4 C5)"},
        {"a left-fixed band nested under itself",
         [](TBandedTestGrid &G) { G.Band(0).SetBandIndex(0); },
         "X(C0 C1) Y(C2 C3) L() M(C4 C5)"},
        {"a left-fixed band nested under its own nested band",
         [](TBandedTestGrid &G) { G.Band(0).SetBandIndex(2); },
         "X(C0 C1) Y(L(C2 C3)) M(C4 C5)"},
    };
    for (const TCase &Case : Cases) {
        TBandedTestGrid Grid(6, 5, 900);
        FixedWithNestedBands(Grid);
        Grid.Layout();
        Case.Change(Grid);
        Grid.Layout();
        EXPECT_EQ(Grid.Tree().toStdString(), Case.Tree) << Case.Name;
        EXPECT_EQ(Fault(Grid).toStdString(), "") << Case.Name << ": " << RootKinds(Grid);
        const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
        ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Bytes)) << Case.Name;
        Grid.Layout();
        EXPECT_EQ(SaveLayoutBytes(Grid.Grid()).toStdString(), Bytes.toStdString()) << Case.Name;
    }
}

// Random drops of bands and columns in every zone, fixed kinds, visual indexes, bands
// added, nested, made roots and removed, columns moved between bands, visibility,
// scrolling and layouts saved with another tree. After every step the root blocks hold
// where they are painted, no drop takes a column out of the bands, a band dropped beside a
// band ends next to it, no band that was dropped lost a column (one dropped below a band
// takes that band's content) unless it was dropped beside one of its own nested bands, and
// the view's layout loads back to the same bytes.
TEST(FixedBands, RandomChangesKeepTheBlocksAndTheLayoutRoundTrips)
{
    const TKestGridLayoutZone Zones[] = {ZoneUp, ZoneDown, ZoneLeft, ZoneRight};
    const TKestGridColumnFixedKind Kinds[] = {FixedNone, FixedLeft, FixedRight};
    int Lifting = 0; // drops beside a band's own nested band
    for (unsigned Seed = 1; Seed <= 100; ++Seed) {
        std::mt19937 Random(Seed);
        const auto Pick = [&](int Count) { return int(Random() % unsigned(std::max(1, Count))); };
        TBandedTestGrid Grid(3 + Pick(6), 5, 600 + Pick(500));
        TKestGridBandedTableView &View = Grid.View();
        Grid.Options().SetColumnAutoWidth(Seed % 4 == 0);
        for (int Band = 1 + Pick(4); Band > 0; --Band)
            View.AddBand(QStringLiteral("B%1").arg(View.GetBandCount()));
        for (int Index = 0; Index < View.GetColumnCount(); ++Index)
            Grid.Column(Index).SetBandIndex(Pick(View.GetBandCount()));
        Grid.Layout();
        for (int Step = 0; Step < 30; ++Step) {
            std::vector<TKestGridTableColumnBase *> Items;
            for (int Index = 0; Index < View.GetBandCount(); ++Index)
                Items.push_back(&Grid.Band(Index));
            for (int Index = 0; Index < View.GetColumnCount(); ++Index)
                Items.push_back(&Grid.Column(Index));
            TKestGridTableColumnBase *Subject = Items[size_t(Pick(int(Items.size())))];
            TKestGridTableBand *Band = View.AsBand(Subject);
            const int Op = Pick(11);
            std::string What;
            if (Op <= 3) {
                std::vector<TKestGridTableColumnBase *> Targets;
                for (TKestGridTableColumnBase *Target : Items)
                    if (Target->HeaderCell() && Target->HeaderCell()->GetVisibility())
                        Targets.push_back(Target);
                if (Targets.empty())
                    continue;
                // A band is dropped onto its own subtree often enough for the drops that
                // lift its nested bands (or are refused above and below them).
                std::vector<TKestGridTableColumnBase *> Below;
                for (TKestGridTableColumnBase *Target : Targets)
                    if (Band && Target != Band && View.AsBand(Target) && View.AsBand(Target)->IsDescendant(Band))
                        Below.push_back(Target);
                const std::vector<TKestGridTableColumnBase *> &From = !Below.empty() && Pick(3) != 0 ? Below : Targets;
                TKestGridTableColumnBase *Target = From[size_t(Pick(int(From.size())))];
                const TKestGridLayoutZone Zone = Zones[Pick(4)];
                Grid.Options().SetChangeNestedBandOnMoving(Pick(4) != 0);
                Grid.Options().SetChangeColumnRowOnMoving(Pick(4) != 0);
                What = "drop " + Subject->GetCaption().toStdString() + " on " + Target->GetCaption().toStdString() +
                       " zone " + std::to_string(Zone);
                const int Before = Band ? ColumnsBelow(View, Band) : 0;
                const int Placed = ColumnsInBands(View);
                TKestGridTableBand *TargetBand = View.AsBand(Target);
                // Beside one of its own nested bands the band gives up the bands on the way.
                const bool Lifts = Band && TargetBand && TargetBand != Band && TargetBand->IsDescendant(Band);
                TKestGridTableColumnGraphic &Cell = Grid.Cell(*Target);
                TKestGridBandedTableDragColumnObject Drag(&View, TPoint(5, 5), Subject, &Grid.Cell(*Subject));
                if (Drag.CheckDropColumnTarget(ZonePoint(Cell, Zone), Target, &Cell)) {
                    EXPECT_EQ(Subject->GetFixedKind(), Target->GetFixedKind()) << What;
                    const bool Side = Drag.GetBandZone() == ZoneUndefined;
                    EXPECT_TRUE(!Lifts || Side) << What << ": a band above or below its own subtree";
                    Lifting += Lifts;
                    Drag.SetTarget(&Cell);
                    Drag.AcceptEvent();
                    const std::string After = What + ": " + Grid.Tree().toStdString();
                    EXPECT_EQ(ColumnsInBands(View), Placed) << After;
                    if (Band && !Lifts) {
                        EXPECT_GE(ColumnsBelow(View, Band), Before) << After;
                    }
                    if (Band && TargetBand && Side) {
                        // Next to the target, among its siblings.
                        const std::vector<TKestGridTableBand *> &Siblings =
                            Band->GetParentBand() ? Band->GetParentBand()->GetNestedBands() : View.GetRootBands();
                        const auto Own = std::find(Siblings.begin(), Siblings.end(), Band) - Siblings.begin();
                        const auto Next = std::find(Siblings.begin(), Siblings.end(), TargetBand) - Siblings.begin();
                        EXPECT_EQ(std::abs(Own - Next), 1) << After;
                    }
                }
            } else if (Op <= 5) {
                const TKestGridColumnFixedKind Kind = Kinds[Pick(3)];
                What = "fixed kind " + Subject->GetCaption().toStdString() + " -> " + std::to_string(Kind);
                Subject->SetFixedKind(Kind);
            } else if (Op == 6) {
                if (Band || View.ParentBandOf(Subject)) {
                    const int Index = Pick(View.GetMaxVisualIndex(Subject) + 1);
                    What = "visual index " + Subject->GetCaption().toStdString() + " -> " + std::to_string(Index);
                    Subject->SetVisualIndex(Index);
                }
            } else if (Op == 7) {
                const int Parent = Pick(View.GetBandCount() + 1) - 1;
                What = "band index " + Subject->GetCaption().toStdString() + " -> " + std::to_string(Parent);
                if (Band)
                    Band->SetBandIndex(Parent);
                else
                    View.AsBandedColumn(Subject)->SetBandIndex(std::max(Parent, 0));
            } else if (Op == 8) {
                What = "add band";
                TKestGridTableBand *Added = View.AddBand(QStringLiteral("B%1").arg(View.GetBandCount()));
                if (Pick(2))
                    Added->SetBandIndex(Pick(View.GetBandCount() - 1));
                if (View.GetBandCount() > 7) {
                    What += ", remove band";
                    View.RemoveBand(Pick(View.GetBandCount()));
                }
            } else if (Op == 9) {
                What = "visible " + Subject->GetCaption().toStdString();
                Subject->SetVisible(!Subject->IsVisible());
            } else {
                // A layout saved by a view with another tree and other fixed root bands.
                TBandedTestGrid Other(View.GetColumnCount(), 5, 900);
                TKestGridBandedTableView &OtherView = Other.View();
                while (OtherView.GetBandCount() < View.GetBandCount())
                    OtherView.AddBand(QStringLiteral("O%1").arg(OtherView.GetBandCount()));
                for (int Index = 0; Index < OtherView.GetBandCount(); ++Index) {
                    Other.Band(Index).SetBandIndex(Pick(OtherView.GetBandCount() + 1) - 1);
                    Other.Band(Index).SetFixedKind(Kinds[Pick(3)]);
                }
                for (int Index = 0; Index < OtherView.GetColumnCount(); ++Index)
                    Other.Column(Index).SetBandIndex(Pick(OtherView.GetBandCount()));
                Other.Layout();
                What = "foreign layout";
                ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), SaveLayoutBytes(Other.Grid())))
                    << What << ": " << Grid.Grid().GetLayoutError().toStdString();
            }
            // Columns left without band are given one again, so that the layout has them.
            for (int Index = 0; Index < View.GetColumnCount(); ++Index)
                if (!Grid.Column(Index).GetParentBand() && View.GetBandCount() > 0)
                    Grid.Column(Index).SetBandIndex(Pick(View.GetBandCount()));
            if (TKestGraphicScrollBar *Bar = View.GetLayout()->ScrollHor(); Bar && Pick(3) == 0) {
                Grid.Layout();
                Bar->SetValue(Bar->Min() + Pick(Bar->Max() - Bar->Min() + 1));
            }
            const std::string Case = "seed " + std::to_string(Seed) + ", step " + std::to_string(Step) + " (" + What + ")";
            Grid.Layout();
            ASSERT_EQ(Fault(Grid).toStdString(), "") << Case << ": " << Grid.Tree().toStdString() << " " << RootKinds(Grid);
            const QString Tree = Grid.Tree();
            const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
            ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Bytes)) << Case << ": " << Grid.Grid().GetLayoutError().toStdString();
            Grid.Layout();
            ASSERT_EQ(Grid.Tree(), Tree) << Case;
            ASSERT_EQ(SaveLayoutBytes(Grid.Grid()).toStdString(), Bytes.toStdString()) << Case;
            ASSERT_EQ(Fault(Grid).toStdString(), "") << Case << " after the load: " << Grid.Tree().toStdString();
        }
    }
    // The sweep met the drops that lift nested bands out of the dragged band.
    EXPECT_GT(Lifting, 30);
}
