#pragma once

// Form descriptions: a small text format that describes a form's object tree, and the
// loader that builds it through the class registry (KestClassRegistry.h).
//
// Grammar ("//" starts a comment that runs to the end of the line):
//     Description := Object
//     Object      := ClassName Name "{" { Assignment | Object } "}"
//     Assignment  := Path "=" Value
//     Path        := Identifier { "." Identifier }     // "View.Options.GridLineColor"
//     Value       := Integer | Float | String | Color | Identifier | Set
//     Integer     := [-] digits | [-] 0x hexdigits
//     Float       := [-] digits "." digits [ (e|E) [+|-] digits ]
//     String      := '"' characters '"'  on one line; escapes \" \\ \n \r \t \uXXXX
//     Color       := "#" AARRGGBB | "#" RRGGBB (opaque)
//     Set         := "[" [ Identifier { "," Identifier } ] "]"
//     Identifier  := letter or "_", then letters, digits or "_"
// An identifier value is read by its property: an enumeration value, True or False, a
// colour name (cornflowerblue, claCornflowerblue) or the name of another object of the
// description (a reference).
//
// Example:
//     TMainForm MainForm {
//         Caption = "Row Auto-Height Demo"
//         TKestDataGrid KestDataGrid1 {
//             ViewType = TableView
//             View.DataSource = DataSource1       // a reference, resolved at the end
//             View.Options.GridLineColor = #FFF0F0F0
//             View.Options.NewRowOpacity = 0.3
//         }
//         TDataSource DataSource1 { }
//     }
//
// Building: an object's values are set in order, then its children are built in order.
// A child object is owned by the nearest enclosing QObject: a QObject child becomes its
// QObject child (a widget must be described directly inside a widget and becomes its child widget), an
// object of a plain class is held by a TKestFormComponent child. Every object's name is
// its objectName (the holder's for a plain class). Names are unique in a description.
// Reference values are assigned after the whole tree exists, in document order, so an
// object may name one that is described later.
//
// Failure: malformed text, an unknown class or property, a bad value, an unresolved
// reference or a duplicate name throws EFormDescriptionError whose message names the
// offending item and its line. Every object created by the failed load is destroyed;
// when loading into a given root, values already set on the root itself stay set.

#include "KestClassRegistry.h"

#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>

class EFormDescriptionError : public std::runtime_error
{
public:
    // The message is "<Source>, line <Line>: <Message>".
    EFormDescriptionError(const QString &Source, int Line, const QString &Message);

    const QString &Source() const { return FSource; }
    int Line() const { return FLine; } // 0 when the text could not be read at all
    QString Message() const { return QString::fromStdString(what()); }

private:
    QString FSource;
    int FLine;
};

// Holds an object of a plain (non-QObject) class in the form's QObject tree.
class TKestFormComponent : public QObject
{
public:
    TKestFormComponent(const QString &Name, QObject *Parent);
    ~TKestFormComponent() override; // destroys the held object

    TKestObjectRef Object() const { return FObject; }
    void SetObject(TKestObjectRef Object); // takes ownership

private:
    TKestObjectRef FObject;
};

// Builds the described tree with a new root of the described class (a QObject class).
// Source names the text in error messages.
std::unique_ptr<QObject> CreateForm(const QString &Text, const QString &Source = QString());
// Builds the described tree into Root, whose class must be the described root class or
// derive from it; Root's objectName becomes the described name when the load succeeds.
void LoadForm(QObject *Root, const QString &Text, const QString &Source = QString());

// The same, reading the text (UTF-8) from a Qt resource or file path such as
// ":/forms/main.form"; an unreadable path throws EFormDescriptionError with line 0.
std::unique_ptr<QObject> CreateFormFromResource(const QString &Path);
void LoadFormFromResource(QObject *Root, const QString &Path);

// The object named Name among Root's descendants (a held plain object or a QObject of a
// registered class); a null handle when there is none.
TKestObjectRef FindFormObject(const QObject *Root, const QString &Name);

// The named descendant as T, or nullptr.
template <typename T>
T *FindFormComponent(const QObject *Root, const QString &Name)
{
    if (T *Result = FindFormObject(Root, Name).As<T>())
        return Result;
    if constexpr (std::is_base_of_v<QObject, T>)
        return dynamic_cast<T *>(Root->findChild<QObject *>(Name));
    return nullptr;
}
