/*
 * Serves a fixed in-memory table of airports to a grid, one row per entry of FAirports and three
 * columns. CreateIndex and GetData both rely on HasIndex for the range check.
 */
#include "AirportsModel.h"

#include <QStringList>

TAirportsModel::TAirportsModel()
    : FAirports{{QStringLiteral("LHR"), QStringLiteral("London"), 3902},
                {QStringLiteral("CDG"), QStringLiteral("Paris"), 4215},
                {QStringLiteral("TLS"), QStringLiteral("Toulouse"), 3500},
                {QStringLiteral("BRS"), QStringLiteral("Bristol"), 2011}}
{
}

bool TAirportsModel::HasIndex(int Row, int Column, const TModelIndex &Parent)
{
    // A valid parent is refused because the table is flat; with four airports, rows 0 to 3 pass
    // and row 4 gives a null index in CreateIndex.
    return !Parent.IsValid() && Row >= 0 && Row < GetRowCount(Parent) && Column >= 0 && Column < GetColumnCount(Parent);
}

TModelIndex TAirportsModel::CreateIndex(int Row, int Column, const TModelIndex &Parent)
{
    return HasIndex(Row, Column, Parent) ? TModelIndex(this, Row, Column) : TModelIndex::Null();
}

bool TAirportsModel::GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role)
{
    // Cleared first, so a refused index or a role without a value never leaves the caller's old
    // value behind.
    Value = Variant();
    // An index made by another model is refused even when its row and column would fit here.
    if (Index.M != this || !HasIndex(Index.Row, Index.Column, TModelIndex::Null()))
        return false;
    if (Role != DisplayRole && Role != EditRole)
        return true; // no value in the other roles
    const TAirport &Airport = FAirports[size_t(Index.Row)];
    switch (Index.Column) {
    case 0: Value = Airport.Code; break;
    case 1: Value = Airport.City; break;
    default: Value = Airport.RunwayMetres; break;
    }
    return true;
}

Variant TAirportsModel::GetHeaderData(int Section, int, TModelItemDataRole Role)
{
    if (Section < 0 || Section >= 3)
        return Variant();
    // The column's name, and its field type, which chooses the column's editor and summaries.
    if (Role == DisplayRole)
        return QStringList{QStringLiteral("code"), QStringLiteral("city"), QStringLiteral("runway_m")}[Section];
    if (Role == DataTypeRole)
        return int(Section == 2 ? ftInteger : ftWideString);
    return Variant();
}
