#pragma once

// The class registry: class names mapped to factories and to tables of the properties
// that form descriptions set by name.
//
// Property access uses explicit property tables, one mechanism for QObject classes and
// plain classes alike (datasets, data sources and options objects are no QObjects):
// each registered class lists its properties with a typed setter, and a class may name
// a registered base class whose properties it inherits. Object-valued properties (a
// grid's View, a view's Options) are listed with a getter, so a dotted path such as
// "View.DataSource" walks from object to object; the last name is the property set.
//
// Registration belongs in each unit's initialisation, for example
//     const bool Registered = [] {
//         RegisterClass<TMyGrid>("TMyGrid", [] { return std::make_unique<TMyGrid>(); })
//             .Base<TMyControl>("TMyControl")
//             .Enum<TMyGrid::TViewType>("ViewType", &TMyGrid::SetViewType,
//                                        {{"TableView", TMyGrid::TableView}})
//             .Object("View", &TMyGrid::GetRootView);
//         return true;
//     }();
// The registry itself is created on first use, so units may register in any order; a
// base class is looked up by name only when a property is searched. Registering a name
// again (for the same C++ class; another class is a programming error) keeps the first
// factory, and adding a property again replaces it by name, so a repeated
// initialisation changes nothing.
//
// Values arrive as TKestPropertyValue (the parsed text of a form description). A setter
// helper converts the value to the property's type and throws EPropertyError with the
// reason when it cannot.

#include "KestAssert.h"
#include "KestSet.h"
#include "KestTypes.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

// A value that cannot be given to a property, an unknown property or class, or a path
// that cannot be followed. The message says which and why.
class EPropertyError : public std::runtime_error
{
public:
    explicit EPropertyError(const QString &Message);
    QString Message() const { return QString::fromStdString(what()); }
};

// A property value as written in a form description. Identifiers carry enumeration
// values, Booleans (True, False), colour names and the names of referenced objects;
// the property decides which it reads.
struct TKestPropertyValue
{
    enum class TKind { Integer, Float, String, Identifier, Color, Set };

    TKind Kind = TKind::Integer;
    qint64 Integer = 0;
    double Float = 0;
    QString Text;      // String and Identifier
    TAlphaColor Color = 0;
    QStringList Items; // Set: the identifiers between the brackets

    static TKestPropertyValue FromInteger(qint64 Value);
    static TKestPropertyValue FromFloat(double Value);
    static TKestPropertyValue FromString(const QString &Value);
    static TKestPropertyValue FromIdentifier(const QString &Value);
    static TKestPropertyValue FromColor(TAlphaColor Value);
    static TKestPropertyValue FromSet(const QStringList &Value);

    // The value as a form description writes it (for messages).
    QString ToText() const;
};

// The conversions of the setter helpers; each throws EPropertyError naming the value.
int PropertyValueToInt(const TKestPropertyValue &Value);
double PropertyValueToFloat(const TKestPropertyValue &Value);
bool PropertyValueToBool(const TKestPropertyValue &Value);
QString PropertyValueToString(const TKestPropertyValue &Value);
// A "#AARRGGBB" or "#RRGGBB" literal, an integer 0 .. 0xFFFFFFFF, or a colour name
// ("cornflowerblue", also with the prefix "cla": "claCornflowerblue").
TAlphaColor PropertyValueToColor(const TKestPropertyValue &Value);

class TKestClassInfo;

// A weak handle to an object of a registered class: Pointer points at the object as the
// C++ type of Class. A null handle has both null.
struct TKestObjectRef
{
    void *Pointer = nullptr;          // not owned
    const TKestClassInfo *Class = nullptr; // not owned

    bool IsNull() const { return Pointer == nullptr; }
    // The object as QObject, or nullptr for a plain class.
    QObject *AsQObject() const;
    // The object as T when its class is T or derives from it through registered bases
    // (or, for QObjects, through C++ inheritance); nullptr otherwise.
    template <typename T>
    T *As() const;
};

// Finds a referenced object by name; returns a null handle when there is none.
using TKestReferenceResolver = std::function<TKestObjectRef(const QString &Name)>;

struct TKestPropertyInfo
{
    QString Name;
    // Set for value and reference properties.
    std::function<void(void *Object, const TKestPropertyValue &Value, const TKestReferenceResolver &Resolve)> Assign;
    // Set for object-valued properties: the nested object (a null handle when absent).
    std::function<TKestObjectRef(void *Object)> GetObject;
    // A reference names another object, so a loader assigns it once all objects exist;
    // a property marked AssignLate (one that needs its references, such as a table's
    // Active) is put off the same way.
    bool IsReference = false;
};

class TKestClassInfo
{
public:
    const QString &Name() const { return FName; }
    const std::type_index &Type() const { return FType; }
    bool IsQObject() const { return FAsQObject != nullptr; }
    bool IsWidget() const { return FIsWidget; }
    const QString &BaseName() const { return FBaseName; }
    // The registered base class, or nullptr (asserts that a named base is registered).
    const TKestClassInfo *Base() const;

    // A new object of this class, owned by the caller through Destroy.
    void *Create() const { return FCreate(); }
    void Destroy(void *Object) const { FDestroy(Object); }
    QObject *AsQObject(void *Object) const { return FAsQObject ? FAsQObject(Object) : nullptr; }
    // Object as a pointer of the base class's type.
    void *ToBase(void *Object) const { return FToBase(Object); }

    // The property of this class or of a base; Object becomes the object as the type of
    // the class that declares the property. nullptr when there is none.
    const TKestPropertyInfo *FindProperty(const QString &Name, void *&Object) const;
    const TKestPropertyInfo *FindProperty(const QString &Name) const;
    // True when this class is Other or derives from it.
    bool InheritsFrom(const TKestClassInfo *Other) const;

    void AddProperty(TKestPropertyInfo Property);
    void MarkLastPropertyLate();

private:
    friend class TKestClassRegistry;
    template <typename>
    friend class TKestClassBuilder;
    TKestClassInfo(QString Name, std::type_index Type) : FName(std::move(Name)), FType(Type) {}

    QString FName;
    std::type_index FType;
    QString FBaseName;
    bool FIsWidget = false;
    std::function<void *()> FCreate;
    void (*FDestroy)(void *) = nullptr;
    QObject *(*FAsQObject)(void *) = nullptr;
    std::function<void *(void *)> FToBase;
    std::vector<TKestPropertyInfo> FProperties;
    QString FLastAdded;
};

class TKestClassRegistry
{
public:
    static TKestClassRegistry &Instance();

    // Registers Name with its factory; a name already registered keeps its first entry.
    // Returns the class's entry.
    template <typename T, typename F>
    TKestClassInfo &RegisterClass(const QString &Name, F Factory);

    const TKestClassInfo *FindClass(const QString &Name) const;
    // The class registered for the C++ type, or nullptr.
    const TKestClassInfo *FindClass(const std::type_index &Type) const;
    // A new object of the named class, owned by the caller (Class->Destroy frees it).
    // Throws EPropertyError "Class \"<name>\" is not registered" for an unknown name.
    TKestObjectRef CreateObject(const QString &Name) const;

    // Follows Path ("A.B.C") from Object: every name but the last must be an object
    // property holding an object; the last is the property found. Throws EPropertyError
    // naming the property and class.
    struct TResolvedProperty
    {
        const TKestPropertyInfo *Property; // not owned
        void *Holder;                      // the object, as the type of the declaring class
        const TKestClassInfo *Class;       // the class of the object that has the property
    };
    TResolvedProperty ResolvePath(TKestObjectRef Object, const QString &Path) const;
    // ResolvePath, then assigns Value.
    void SetProperty(TKestObjectRef Object, const QString &Path, const TKestPropertyValue &Value,
                     const TKestReferenceResolver &Resolve = {}) const;

    // A handle for an object reached as T *: its dynamic class when that is registered
    // (for polymorphic types), else T's class; a null handle for nullptr or an
    // unregistered type.
    template <typename T>
    TKestObjectRef RefOf(T *Object) const;

private:
    TKestClassRegistry() = default;
    TKestClassInfo &Add(const QString &Name, std::type_index Type, bool &IsNew);

    std::vector<std::unique_ptr<TKestClassInfo>> FClasses;
    QHash<QString, TKestClassInfo *> FByName;              // not owned
    std::unordered_map<std::type_index, TKestClassInfo *> FByType; // not owned
};

// Typed help for filling one class's property table.
template <typename T>
class TKestClassBuilder
{
public:
    explicit TKestClassBuilder(TKestClassInfo &Info) : FInfo(Info) {}

    TKestClassInfo &Info() const { return FInfo; }

    // Names the registered base class (its C++ type TBase) whose properties T inherits.
    template <typename TBase>
    TKestClassBuilder &Base(const QString &BaseName);

    // Setter is called as Setter(T &, value): a member function pointer or a callable.
    template <typename F> TKestClassBuilder &Integer(const QString &Name, F Setter)
    {
        return Value(Name, [Setter](T &Object, const TKestPropertyValue &V) { std::invoke(Setter, Object, PropertyValueToInt(V)); });
    }
    template <typename F> TKestClassBuilder &Float(const QString &Name, F Setter)
    {
        return Value(Name, [Setter](T &Object, const TKestPropertyValue &V) { std::invoke(Setter, Object, PropertyValueToFloat(V)); });
    }
    template <typename F> TKestClassBuilder &Boolean(const QString &Name, F Setter)
    {
        return Value(Name, [Setter](T &Object, const TKestPropertyValue &V) { std::invoke(Setter, Object, PropertyValueToBool(V)); });
    }
    template <typename F> TKestClassBuilder &String(const QString &Name, F Setter)
    {
        return Value(Name, [Setter](T &Object, const TKestPropertyValue &V) { std::invoke(Setter, Object, PropertyValueToString(V)); });
    }
    template <typename F> TKestClassBuilder &Color(const QString &Name, F Setter)
    {
        return Value(Name, [Setter](T &Object, const TKestPropertyValue &V) { std::invoke(Setter, Object, PropertyValueToColor(V)); });
    }
    // An enumeration value given by name.
    template <typename E, typename F>
    TKestClassBuilder &Enum(const QString &Name, F Setter, std::vector<std::pair<QString, E>> Names)
    {
        return Value(Name, [Setter, Names](T &Object, const TKestPropertyValue &V) {
            std::invoke(Setter, Object, EnumValue(V, Names));
        });
    }
    // A set of enumeration values, "[a, b]", given to the setter as TSet<E>.
    template <typename E, typename F>
    TKestClassBuilder &Set(const QString &Name, F Setter, std::vector<std::pair<QString, E>> Names)
    {
        return Value(Name, [Setter, Names](T &Object, const TKestPropertyValue &V) {
            if (V.Kind != TKestPropertyValue::TKind::Set)
                throw EPropertyError(QStringLiteral("%1 is not a set").arg(V.ToText()));
            TSet<E> Result;
            for (const QString &Item : V.Items)
                Result.Include(EnumValue(TKestPropertyValue::FromIdentifier(Item), Names));
            std::invoke(Setter, Object, Result);
        });
    }
    // A reference to another object, of class R or derived from it, by its name.
    template <typename R, typename F>
    TKestClassBuilder &Reference(const QString &Name, F Setter)
    {
        TKestPropertyInfo Property;
        Property.Name = Name;
        Property.IsReference = true;
        Property.Assign = [Setter](void *Object, const TKestPropertyValue &V, const TKestReferenceResolver &Resolve) {
            std::invoke(Setter, *static_cast<T *>(Object), ResolveReference<R>(V, Resolve));
        };
        FInfo.AddProperty(std::move(Property));
        return *this;
    }
    // A nested object; Getter(T &) answers a pointer to it (not owned by the caller) or
    // nullptr. The object's class must be registered; for a polymorphic type its dynamic
    // class is used when registered, so a derived object shows its own properties.
    template <typename F>
    TKestClassBuilder &Object(const QString &Name, F Getter)
    {
        TKestPropertyInfo Property;
        Property.Name = Name;
        Property.GetObject = [Getter](void *Object) {
            return TKestClassRegistry::Instance().RefOf(std::invoke(Getter, *static_cast<T *>(Object)));
        };
        FInfo.AddProperty(std::move(Property));
        return *this;
    }
    // Marks the property added last to be assigned with the references, after the whole
    // tree exists, in document order.
    TKestClassBuilder &AssignLate()
    {
        FInfo.MarkLastPropertyLate();
        return *this;
    }
    // Any other value; Assign(T &, value) converts and stores it.
    template <typename F>
    TKestClassBuilder &Value(const QString &Name, F Assign)
    {
        TKestPropertyInfo Property;
        Property.Name = Name;
        Property.Assign = [Assign](void *Object, const TKestPropertyValue &V, const TKestReferenceResolver &) {
            Assign(*static_cast<T *>(Object), V);
        };
        FInfo.AddProperty(std::move(Property));
        return *this;
    }

private:
    template <typename E>
    static E EnumValue(const TKestPropertyValue &V, const std::vector<std::pair<QString, E>> &Names)
    {
        if (V.Kind == TKestPropertyValue::TKind::Identifier)
            for (const auto &[Text, Item] : Names)
                if (Text == V.Text)
                    return Item;
        QStringList Allowed;
        for (const auto &Entry : Names)
            Allowed << Entry.first;
        throw EPropertyError(QStringLiteral("%1 is not one of %2").arg(V.ToText(), Allowed.join(QStringLiteral(", "))));
    }
    template <typename R>
    static R *ResolveReference(const TKestPropertyValue &V, const TKestReferenceResolver &Resolve)
    {
        if (V.Kind != TKestPropertyValue::TKind::Identifier)
            throw EPropertyError(QStringLiteral("%1 is not the name of an object").arg(V.ToText()));
        const TKestObjectRef Target = Resolve ? Resolve(V.Text) : TKestObjectRef();
        if (Target.IsNull())
            throw EPropertyError(QStringLiteral("Unresolved reference \"%1\"").arg(V.Text));
        R *Result = Target.As<R>();
        if (!Result)
            throw EPropertyError(QStringLiteral("\"%1\" (%2) is not of the referenced class")
                                     .arg(V.Text, Target.Class ? Target.Class->Name() : QString()));
        return Result;
    }

    TKestClassInfo &FInfo;
};

// Registers T under Name with Factory (a callable answering std::unique_ptr<T>) in the
// registry; returns the builder for its properties.
template <typename T, typename F>
TKestClassBuilder<T> RegisterClass(const QString &Name, F Factory)
{
    return TKestClassBuilder<T>(TKestClassRegistry::Instance().RegisterClass<T>(Name, std::move(Factory)));
}

// ---- implementation of the templates ----

template <typename T, typename F>
TKestClassInfo &TKestClassRegistry::RegisterClass(const QString &Name, F Factory)
{
    bool IsNew = false;
    TKestClassInfo &Info = Add(Name, std::type_index(typeid(T)), IsNew);
    if (!IsNew) {
        KEST_ASSERT(Info.Type() == std::type_index(typeid(T))); // one name, one C++ class
        return Info;
    }
    Info.FCreate = [Factory = std::move(Factory)]() -> void * {
        std::unique_ptr<T> Object = Factory();
        return Object.release();
    };
    Info.FDestroy = [](void *Object) { delete static_cast<T *>(Object); };
    if constexpr (std::is_base_of_v<QObject, T>)
        Info.FAsQObject = [](void *Object) -> QObject * { return static_cast<T *>(Object); };
    Info.FIsWidget = std::is_base_of_v<QWidget, T>;
    return Info;
}

template <typename T>
template <typename TBase>
TKestClassBuilder<T> &TKestClassBuilder<T>::Base(const QString &BaseName)
{
    static_assert(std::is_base_of_v<TBase, T>);
    FInfo.FBaseName = BaseName;
    FInfo.FToBase = [](void *Object) -> void * { return static_cast<TBase *>(static_cast<T *>(Object)); };
    return *this;
}

template <typename T>
TKestObjectRef TKestClassRegistry::RefOf(T *Object) const
{
    if (!Object)
        return {};
    if constexpr (std::is_polymorphic_v<T>) {
        if (const TKestClassInfo *Dynamic = FindClass(std::type_index(typeid(*Object))))
            return {const_cast<void *>(dynamic_cast<const void *>(Object)), Dynamic};
    }
    if (const TKestClassInfo *Static = FindClass(std::type_index(typeid(T))))
        return {const_cast<std::remove_const_t<T> *>(Object), Static};
    return {};
}

template <typename T>
T *TKestObjectRef::As() const
{
    void *Current = Pointer;
    for (const TKestClassInfo *Info = Class; Info && Current; Info = Info->Base()) {
        if (Info->Type() == std::type_index(typeid(T)))
            return static_cast<T *>(Current);
        if (!Info->Base())
            break;
        Current = Info->ToBase(Current);
    }
    if constexpr (std::is_base_of_v<QObject, T>)
        return dynamic_cast<T *>(AsQObject());
    return nullptr;
}
