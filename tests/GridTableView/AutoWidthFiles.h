#pragma once

// Automatic-width layout round trips shared by the table and the banded view tests: the
// view a round trip runs in (size, zoom, rows, fixed columns and the columns' limits), and
// random layout files as anyone may write them.

#include "TableTestGrid.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <memory>
#include <numeric>
#include <ostream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

// One view of an automatic-width round trip: its size, zoom and fixed columns (the fixed
// kind is the view's, not the file's).
struct TAutoWidthView
{
    int Columns = 8;
    int Width = 600;
    int Height = 300;
    int Rows = 10;
    float Zoom = 1;
    std::vector<int> FixedLeft;
    std::vector<int> FixedRight;
    // The limits of the columns (the rows quick selection widens every column's by 35;
    // -1 keeps a column's own limit) and the cell buttons that widen them too.
    bool QuickSelection = false;
    std::vector<int> MinWidths;
    std::vector<int> MaxWidths;
    std::vector<int> Buttons;
};

inline void PrintTo(const TAutoWidthView &View, std::ostream *Os)
{
    const auto PrintList = [](std::ostream &Out, const char *Name, const std::vector<int> &List) {
        Out << Name << "=[";
        for (const int Item : List)
            Out << Item << " ";
        Out << "] ";
    };
    *Os << View.Columns << " columns, " << View.Rows << " rows, " << View.Width << " x " << View.Height << ", zoom " << View.Zoom;
    PrintList(*Os, " left", View.FixedLeft);
    PrintList(*Os, "right", View.FixedRight);
    *Os << "quick selection " << View.QuickSelection << " ";
    PrintList(*Os, "min", View.MinWidths);
    PrintList(*Os, "max", View.MaxWidths);
    PrintList(*Os, "buttons", View.Buttons);
}

inline std::unique_ptr<TTableTestGrid> AutoWidthGrid(const TAutoWidthView &View,
                                                    TKestCustomDataGrid::TKestGridViewType Type = TKestCustomDataGrid::TableView)
{
    auto Grid = std::make_unique<TTableTestGrid>(View.Columns, View.Rows, View.Width, View.Height, Type);
    Grid->Options().SetZoomFactor(View.Zoom);
    Grid->Options().SetRowsQuickSelection(View.QuickSelection);
    for (size_t Index = 0; Index < View.MinWidths.size(); ++Index) {
        TKestGridTableColumn &Column = Grid->Column(int(Index));
        if (View.MinWidths[Index] >= 0)
            Column.SetMinWidth(View.MinWidths[Index]);
        if (View.MaxWidths[Index] >= 0)
            Column.SetMaxWidth(View.MaxWidths[Index]);
        for (int Button = 0; Button < View.Buttons[Index]; ++Button)
            Column.AddButton(ChoiceButton, RightPosition, FixedPolicy, QImage(), QString(), 14 + 3 * Button);
    }
    Grid->Options().SetColumnAutoWidth(true);
    Grid->Layout();
    return Grid;
}

inline void Fix(TTableTestGrid &Grid, const TAutoWidthView &View)
{
    for (const int Column : View.FixedLeft)
        Grid.Column(Column).SetFixedKind(FixedLeft);
    for (const int Column : View.FixedRight)
        Grid.Column(Column).SetFixedKind(FixedRight);
    Grid.Layout();
}

// A layout file as anyone may write one for View: some columns left out, widths in any
// proportion to the view (below and above the columns' limits, fractional, absent), visual
// positions, visibility, sorting and grouping in any mix, and the options or none.
inline QByteArray RandomLayoutFile(const TAutoWidthView &View, std::mt19937 &Random)
{
    QByteArray File = "<?xml version=\"1.0\"?><Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Type=\"layout\" Version=\"1.0\"><Vorlan:Columns>";
    std::vector<int> IDs(size_t(View.Columns));
    std::iota(IDs.begin(), IDs.end(), 0);
    std::shuffle(IDs.begin(), IDs.end(), Random);
    const auto Attribute = [&File](const char *Name, const QByteArray &Value) { File += QByteArray(" ") + Name + "=\"" + Value + "\""; };
    for (const int ID : IDs) {
        if (Random() % 10 == 0)
            continue;
        File += "<Vorlan:Column";
        Attribute("ID", QByteArray::number(ID));
        if (Random() % 3 == 0)
            Attribute("Visible", Random() % 4 ? "True" : "False");
        File += "><Vorlan:TabularData";
        if (Random() % 5)
            Attribute("VisualIndex", QByteArray::number(int(Random() % unsigned(View.Columns))));
        if (Random() % 6) {
            const double Widths[] = {5.0 + Random() % 40, (Random() % 40000) / 100.0, 20.0 + Random() % 600,
                                     (Random() % 4000) / 7.0, 10 + (Random() % 300) * 1.1, 1.0 + Random() % 3000};
            Attribute("Width", QByteArray::number(Widths[Random() % 6], 'g', 9));
        }
        if (Random() % 4 == 0)
            Attribute("SortOrder", QByteArray::number(int(Random() % 3)));
        if (Random() % 6 == 0)
            Attribute("GroupIndex", QByteArray::number(int(Random() % 2)));
        File += "/></Vorlan:Column>";
    }
    File += "</Vorlan:Columns><Vorlan:Misc><Vorlan:Options";
    if (Random() % 3 == 0)
        Attribute("GroupsHeader", Random() % 2 ? "True" : "False");
    if (Random() % 3 == 0)
        Attribute("FooterSummary", Random() % 2 ? "True" : "False");
    return File + "/></Vorlan:Misc></Vorlan:GridStorage>";
}

// Random files give the state, which is saved, loaded by a fresh view of the same size
// and by the view itself, and saved again: the same bytes. The views have data enough for
// the vertical scroll bar to come or go with the rows a load regroups, limits of fractional
// pixels (the quick selection's 35 at zoom 0.75 or 1.1), maximums below minimums, cell
// buttons and fixed columns. Answers how many round trips differed (each a failure).
inline int AutoWidthFileRoundTrips(TKestCustomDataGrid::TKestGridViewType Type, unsigned Seed, int Rounds)
{
    std::mt19937 Random(Seed);
    const float Zooms[] = {0.75f, 1, 1.1f, 1.25f, 1.5f, 0.9f};
    int Failed = 0;
    for (int Round = 0; Round < Rounds && Failed < 5; ++Round) {
        TAutoWidthView View;
        View.Columns = 2 + int(Random() % 9);
        View.Rows = int(Random() % 60);
        View.Width = 150 + int(Random() % 1000);
        View.Height = 100 + int(Random() % 500);
        View.Zoom = Zooms[Random() % 6];
        View.QuickSelection = Random() % 3 == 0;
        for (int Index = 0; Index < View.Columns; ++Index) {
            View.MinWidths.push_back(Random() % 3 == 0 ? int(Random() % 80) : -1);
            View.MaxWidths.push_back(Random() % 4 == 0 ? 30 + int(Random() % 300) : -1);
            View.Buttons.push_back(Random() % 4 == 0 ? 1 + int(Random() % 2) : 0);
            if (Random() % 4 == 0)
                (Random() % 2 ? View.FixedLeft : View.FixedRight).push_back(Index);
        }
        const std::unique_ptr<TTableTestGrid> Source = AutoWidthGrid(View, Type);
        Fix(*Source, View);
        const QByteArray File = RandomLayoutFile(View, Random);
        if (!LoadLayoutBytes(Source->Grid(), File))
            continue;
        Source->Layout();
        const QByteArray Saved = SaveLayoutBytes(Source->Grid());
        const std::unique_ptr<TTableTestGrid> Target = AutoWidthGrid(View, Type);
        Fix(*Target, View);
        if (!LoadLayoutBytes(Target->Grid(), Saved) || !LoadLayoutBytes(Source->Grid(), Saved)) {
            ADD_FAILURE() << "round " << Round << ": a saved layout was refused: " << Target->Grid().GetLayoutError().toStdString()
                          << Source->Grid().GetLayoutError().toStdString();
            return Failed + 1;
        }
        Target->Layout();
        const QByteArray Again = SaveLayoutBytes(Target->Grid());
        Source->Layout();
        const QByteArray Reloaded = SaveLayoutBytes(Source->Grid());
        if (Again != Saved || Reloaded != Saved) {
            ++Failed;
            ADD_FAILURE() << "round " << Round << ": " << testing::PrintToString(View) << "\nfile:\n" << File.toStdString()
                          << "\nsaved:\n" << Saved.toStdString() << "\nsaved by a fresh view:\n" << Again.toStdString()
                          << "\nsaved by the view itself:\n" << Reloaded.toStdString();
        }
    }
    return Failed;
}

