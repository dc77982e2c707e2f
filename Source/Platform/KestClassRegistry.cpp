/*
 * Finds registered classes by name or C++ type, follows dotted paths through their property tables
 * and assigns converted values. SetProperty hands its path to ResolvePath, which calls
 * FindProperty for each name, and then runs the found Assign on the Holder worked out along the
 * way. Objects travel as untyped pointers, so each must stay paired with the class whose C++ type
 * it points to. Bad values and unknown names throw EPropertyError, while broken registrations fail
 * a KEST_ASSERT.
 */
#include "KestClassRegistry.h"

#include "KestAssert.h"

#include <QColor>

#include <limits>

EPropertyError::EPropertyError(const QString &Message) : std::runtime_error(Message.toStdString()) {}

// ---- values ----

TKestPropertyValue TKestPropertyValue::FromInteger(qint64 Value)
{
    // Like the other factories, fills only the field that Kind names and leaves the rest at their
    // defaults, so readers must check Kind first.
    TKestPropertyValue Result;
    Result.Kind = TKind::Integer;
    Result.Integer = Value;
    return Result;
}

TKestPropertyValue TKestPropertyValue::FromFloat(double Value)
{
    TKestPropertyValue Result;
    Result.Kind = TKind::Float;
    Result.Float = Value;
    return Result;
}

TKestPropertyValue TKestPropertyValue::FromString(const QString &Value)
{
    TKestPropertyValue Result;
    Result.Kind = TKind::String;
    Result.Text = Value;
    return Result;
}

TKestPropertyValue TKestPropertyValue::FromIdentifier(const QString &Value)
{
    TKestPropertyValue Result;
    Result.Kind = TKind::Identifier;
    Result.Text = Value;
    return Result;
}

TKestPropertyValue TKestPropertyValue::FromColor(TAlphaColor Value)
{
    TKestPropertyValue Result;
    Result.Kind = TKind::Color;
    Result.Color = Value;
    return Result;
}

TKestPropertyValue TKestPropertyValue::FromSet(const QStringList &Value)
{
    TKestPropertyValue Result;
    Result.Kind = TKind::Set;
    Result.Items = Value;
    return Result;
}

QString TKestPropertyValue::ToText() const
{
    switch (Kind) {
    case TKind::Integer: return QString::number(Integer);
    // 17 significant digits identify a double exactly, at the price of 0.1 showing as
    // 0.10000000000000001.
    case TKind::Float: return QString::number(Float, 'g', 17);
    case TKind::String: return u'"' + Text + u'"';
    case TKind::Identifier: return Text;
    // Padded to eight digits so that a zero alpha stays visible: 0xFF00 gives #0000FF00.
    case TKind::Color: return u'#' + QStringLiteral("%1").arg(Color, 8, 16, QChar(u'0')).toUpper();
    case TKind::Set: return u'[' + Items.join(QStringLiteral(", ")) + u']';
    }
    return QString();
}

namespace {

// Being noreturn, it lets the conversions below end in a call to it without a return value.
[[noreturn]] void ThrowNot(const TKestPropertyValue &Value, const char *What)
{
    throw EPropertyError(QStringLiteral("%1 is not %2").arg(Value.ToText(), QLatin1String(What)));
}

} // namespace

int PropertyValueToInt(const TKestPropertyValue &Value)
{
    if (Value.Kind != TKestPropertyValue::TKind::Integer)
        ThrowNot(Value, "an integer");
    // Compared in 64 bits before narrowing, so 2147483648 is refused instead of turning negative.
    if (Value.Integer < std::numeric_limits<int>::min() || Value.Integer > std::numeric_limits<int>::max())
        ThrowNot(Value, "an integer in range");
    return int(Value.Integer);
}

double PropertyValueToFloat(const TKestPropertyValue &Value)
{
    // A whole number is accepted where a float is expected, since a description may write 3 for
    // 3.0.
    if (Value.Kind == TKestPropertyValue::TKind::Integer)
        return double(Value.Integer);
    if (Value.Kind != TKestPropertyValue::TKind::Float)
        ThrowNot(Value, "a number");
    return Value.Float;
}

bool PropertyValueToBool(const TKestPropertyValue &Value)
{
    if (Value.Kind == TKestPropertyValue::TKind::Identifier) {
        // The comparison is case-sensitive: "true" is refused.
        if (Value.Text == QLatin1String("True"))
            return true;
        if (Value.Text == QLatin1String("False"))
            return false;
    }
    ThrowNot(Value, "a Boolean (True or False)");
}

QString PropertyValueToString(const TKestPropertyValue &Value)
{
    if (Value.Kind != TKestPropertyValue::TKind::String)
        ThrowNot(Value, "a string");
    return Value.Text;
}

TAlphaColor PropertyValueToColor(const TKestPropertyValue &Value)
{
    switch (Value.Kind) {
    case TKestPropertyValue::TKind::Color:
        return Value.Color;
    case TKestPropertyValue::TKind::Integer:
        // The number is taken as the colour's bits, so 255 is blue with zero alpha. Anything
        // outside 32 bits ends in the throw below.
        if (Value.Integer >= 0 && Value.Integer <= 0xFFFFFFFFLL)
            return TAlphaColor(Value.Integer);
        break;
    case TKestPropertyValue::TKind::Identifier: {
        QString Name = Value.Text;
        // The prefix is matched before lowercasing: "claRed" becomes "red", but "CLARED" keeps its
        // prefix and is refused.
        if (Name.startsWith(QLatin1String("cla")) && Name.size() > 3)
            Name = Name.mid(3);
        Name = Name.toLower();
        // Only plain names: QColor would also read "#..." texts.
        if (!Name.isEmpty() && Name[0].isLetter() && QColor::isValidColor(Name))
            return QColor(Name).rgba();
        break;
    }
    default:
        break;
    }
    ThrowNot(Value, "a colour");
}

// ---- objects and classes ----

QObject *TKestObjectRef::AsQObject() const
{
    return Class ? Class->AsQObject(Pointer) : nullptr;
}

const TKestClassInfo *TKestClassInfo::Base() const
{
    if (FBaseName.isEmpty())
        return nullptr;
    // Looked up on each call, so a base that was never registered fails at the first walk up the
    // chain, not at registration.
    const TKestClassInfo *Result = TKestClassRegistry::Instance().FindClass(FBaseName);
    KEST_ASSERT(Result != nullptr);
    return Result;
}

// Starts at the class itself, so its own property hides one of the same name in a base. Object is
// moved along at every step and stays changed even when nothing is found, so callers pass a copy.
const TKestPropertyInfo *TKestClassInfo::FindProperty(const QString &Name, void *&Object) const
{
    for (const TKestClassInfo *Info = this; Info; Info = Info->Base()) {
        for (const TKestPropertyInfo &Property : Info->FProperties)
            if (Property.Name == Name)
                return &Property;
        // A root class has no FToBase to call, and a base part may lie at another address than the
        // whole object.
        if (Info->Base())
            Object = Info->ToBase(Object);
    }
    return nullptr;
}

const TKestPropertyInfo *TKestClassInfo::FindProperty(const QString &Name) const
{
    // Casting a null pointer to a base leaves it null, so the walk works without an object.
    void *Unused = nullptr;
    return FindProperty(Name, Unused);
}

bool TKestClassInfo::InheritsFrom(const TKestClassInfo *Other) const
{
    // Comparing pointers is enough because the registry keeps a single entry for each name.
    for (const TKestClassInfo *Info = this; Info; Info = Info->Base())
        if (Info == Other)
            return true;
    return false;
}

void TKestClassInfo::AddProperty(TKestPropertyInfo Property)
{
    // The dot separates names in ResolvePath, so a name containing one could never be reached.
    KEST_ASSERT(!Property.Name.isEmpty() && !Property.Name.contains(u'.'));
    // Remembered by name because a replaced property keeps its old position and need not be the
    // last in the vector.
    FLastAdded = Property.Name;
    for (TKestPropertyInfo &Existing : FProperties)
        if (Existing.Name == Property.Name) {
            // The whole entry is replaced, including a late mark, which AssignLate must then set
            // again.
            Existing = std::move(Property);
            return;
        }
    // Growth can move the entries, so pointers from FindProperty do not outlast an added property.
    FProperties.push_back(std::move(Property));
}

void TKestClassInfo::MarkLastPropertyLate()
{
    KEST_ASSERT(!FLastAdded.isEmpty());
    for (TKestPropertyInfo &Property : FProperties)
        if (Property.Name == FLastAdded)
            Property.IsReference = true;
}

TKestClassRegistry &TKestClassRegistry::Instance()
{
    static TKestClassRegistry Registry;
    return Registry;
}

TKestClassInfo &TKestClassRegistry::Add(const QString &Name, std::type_index Type, bool &IsNew)
{
    KEST_ASSERT(!Name.isEmpty());
    if (TKestClassInfo *Existing = FByName.value(Name)) {
        IsNew = false;
        return *Existing;
    }
    IsNew = true;
    // Held by pointer so that entries keep their address as the vector grows; the two indexes and
    // all handles refer to them.
    FClasses.push_back(std::unique_ptr<TKestClassInfo>(new TKestClassInfo(Name, Type)));
    TKestClassInfo *Info = FClasses.back().get();
    FByName.insert(Name, Info);
    // emplace keeps an existing entry, so a type registered under two names is found by type as
    // the first.
    FByType.emplace(Type, Info);
    return *Info;
}

const TKestClassInfo *TKestClassRegistry::FindClass(const QString &Name) const
{
    return FByName.value(Name);
}

const TKestClassInfo *TKestClassRegistry::FindClass(const std::type_index &Type) const
{
    const auto It = FByType.find(Type);
    return It == FByType.end() ? nullptr : It->second;
}

TKestObjectRef TKestClassRegistry::CreateObject(const QString &Name) const
{
    const TKestClassInfo *Info = FindClass(Name);
    if (!Info)
        throw EPropertyError(QStringLiteral("Class \"%1\" is not registered").arg(Name));
    return {Info->Create(), Info};
}

TKestClassRegistry::TResolvedProperty TKestClassRegistry::ResolvePath(TKestObjectRef Object, const QString &Path) const
{
    KEST_ASSERT(!Object.IsNull());
    const QStringList Names = Path.split(u'.');
    // Needs no end condition: split yields at least one name, and the last one either returns or
    // throws. For "View.DataSource" the first pass steps into the View object and the second
    // returns DataSource. An empty path gives one empty name, which no property can have.
    for (qsizetype I = 0;; ++I) {
        // A copy, since FindProperty moves it to the declaring class while Object must keep
        // matching its own Class.
        void *Holder = Object.Pointer;
        const TKestPropertyInfo *Property = Object.Class->FindProperty(Names[I], Holder);
        if (!Property)
            throw EPropertyError(QStringLiteral("Unknown property \"%1\" of class \"%2\"").arg(Names[I], Object.Class->Name()));
        if (I + 1 == Names.size())
            return {Property, Holder, Object.Class};
        if (!Property->GetObject)
            throw EPropertyError(QStringLiteral("Property \"%1\" of class \"%2\" holds no object").arg(Names[I], Object.Class->Name()));
        const TKestObjectRef Nested = Property->GetObject(Holder);
        if (Nested.IsNull())
            throw EPropertyError(QStringLiteral("Property \"%1\" of class \"%2\" is empty").arg(Names[I], Object.Class->Name()));
        Object = Nested;
    }
}

void TKestClassRegistry::SetProperty(TKestObjectRef Object, const QString &Path, const TKestPropertyValue &Value,
                                     const TKestReferenceResolver &Resolve) const
{
    const TResolvedProperty Found = ResolvePath(Object, Path);
    // Properties added through Object have only a getter: a path can pass through them but not end
    // there.
    if (!Found.Property->Assign)
        throw EPropertyError(QStringLiteral("Property \"%1\" of class \"%2\" is an object and takes no value")
                                 .arg(Found.Property->Name, Found.Class->Name()));
    // Assign casts the pointer straight to the declaring class, so it must get Holder, not the
    // pointer of the object the path started from.
    Found.Property->Assign(Found.Holder, Value, Resolve);
}
