/*
 * Fills the class registry with the classes a form description can name, each with a factory and
 * its settable properties. A property ties a text name to a setter, either a lambda or a member
 * function, that works on the created object. RegisterPlatformClasses runs the two registration
 * functions once, controls first and data access after.
 */
#include "KestPlatformClasses.h"

#include "KestAlignLayout.h"
#include "KestClassRegistry.h"
#include "KestDataLink.h"
#include "KestDataSet.h"
#include "KestSqlite.h"

#include <QWidget>

namespace {

void RegisterControl()
{
    const std::vector<std::pair<QString, TAlignLayout>> Aligns = {
        {"None", TAlignLayout::None},   {"Top", TAlignLayout::Top},     {"Bottom", TAlignLayout::Bottom},
        {"Left", TAlignLayout::Left},   {"Right", TAlignLayout::Right}, {"Client", TAlignLayout::Client}};
    // QWidget moves and resizes in pairs, so each setter passes the current value of the other
    // coordinate, and Left and Top can come in either order.
    RegisterClass<QWidget>("TControl", [] { return std::make_unique<QWidget>(); })
        .Integer("Left", [](QWidget &W, int V) { W.move(V, W.y()); })
        .Integer("Top", [](QWidget &W, int V) { W.move(W.x(), V); })
        .Integer("Width", [](QWidget &W, int V) { W.resize(V, W.height()); })
        .Integer("Height", [](QWidget &W, int V) { W.resize(W.width(), V); })
        .Boolean("Visible", [](QWidget &W, bool V) { W.setVisible(V); })
        .Boolean("Enabled", [](QWidget &W, bool V) { W.setEnabled(V); })
        .String("Hint", [](QWidget &W, const QString &V) { W.setToolTip(V); })
        // Aligning needs the parent, which a child receives before its values are set.
        .Enum<TAlignLayout>("Align", [](QWidget &W, TAlignLayout V) { SetAlign(&W, V); }, Aligns);
}

void RegisterDataAccess()
{
    // Registered so that TSqliteTable can name it as its base; creating one directly ends in the
    // exception.
    RegisterClass<TDataSet>("TDataSet", []() -> std::unique_ptr<TDataSet> {
        throw EPropertyError(QStringLiteral("TDataSet is abstract: describe a TSqliteTable"));
    });
    RegisterClass<TDataSource>("TDataSource", [] { return std::make_unique<TDataSource>(); })
        .Reference<TDataSet>("DataSet", &TDataSource::SetDataSet)
        .Boolean("Enabled", &TDataSource::SetEnabled);
    RegisterClass<TSqliteConnection>("TSqliteConnection", [] { return std::make_unique<TSqliteConnection>(); })
        .String("Database", &TSqliteConnection::SetDatabase)
        .Boolean("Connected", [](TSqliteConnection &C, bool V) { V ? C.Open() : C.Close(); })
        .AssignLate();
    RegisterClass<TSqliteTable>("TSqliteTable", [] { return std::make_unique<TSqliteTable>(); })
        .Base<TDataSet>("TDataSet")
        .Reference<TSqliteConnection>("Connection", &TSqliteTable::SetConnection)
        .String("TableName", &TSqliteTable::SetTableName)
        .String("IndexFieldNames", &TSqliteTable::SetIndexFieldNames)
        .Boolean("Active", &TSqliteTable::SetActive)
        .AssignLate();
}

} // namespace

void RegisterPlatformClasses()
{
    // A local static is initialised once, even with several threads calling; if a registration
    // throws, it stays uninitialised and the next call runs both again.
    static const bool Registered = [] {
        RegisterControl();
        RegisterDataAccess();
        return true;
    }();
    (void)Registered;
}
