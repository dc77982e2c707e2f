/*
 * Registers two small classes with a registry shared by the whole process, then creates an object
 * by class name, sets properties through dotted paths, and converts property values to C++ types.
 * The derived class is registered before its base, so the link between them has to be made later,
 * by name. A failed request is reported as an EPropertyError whose text is compared word for word,
 * while a clash of registrations is an assertion failure. The fixture repeats the registration
 * before each of its tests, so repeating it must be harmless.
 */
#include "KestClassRegistry.h"

#include "KestAssert.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace {

// A base that is not first in the derived class, so the base pointer differs from the
// derived one: properties of the base must reach the base part.
struct TRegUnrelated
{
    virtual ~TRegUnrelated() = default;
    // Takes up room ahead of TRegBase in the derived object, so that using a derived pointer as a
    // base pointer without adjusting it would write into these numbers.
    int Padding[4] = {};
};

struct TRegBase
{
    virtual ~TRegBase() = default;
    int Width = 0;
};

enum class TRegShape { Circle, Square };

// Has one member for each kind of property: an enumeration, a set, an object held by value and a
// reference to an object elsewhere. Width comes from the second base.
struct TRegDerived : TRegUnrelated, TRegBase
{
    TRegShape Shape = TRegShape::Circle;
    TSet<TRegShape> Shapes;
    TRegBase Inner;
    TRegBase *Partner = nullptr;
};

// Lets a test see that an object came from the registered factory.
int FactoryCalls = 0;

// Names TRegBase as the base before that class is known to the registry. Lookups made after both
// registrations must still find the inherited Width.
void RegisterDerivedBeforeItsBase()
{
    RegisterClass<TRegDerived>("TRegDerived", [] { ++FactoryCalls; return std::make_unique<TRegDerived>(); })
        .Base<TRegBase>("TRegBase")
        .Enum<TRegShape>("Shape", [](TRegDerived &D, TRegShape S) { D.Shape = S; },
                         {{"Circle", TRegShape::Circle}, {"Square", TRegShape::Square}})
        .Set<TRegShape>("Shapes", [](TRegDerived &D, TSet<TRegShape> S) { D.Shapes = S; },
                        {{"Circle", TRegShape::Circle}, {"Square", TRegShape::Square}})
        .Object("Inner", [](TRegDerived &D) { return &D.Inner; })
        .Reference<TRegBase>("Partner", [](TRegDerived &D, TRegBase *P) { D.Partner = P; });
    RegisterClass<TRegBase>("TRegBase", [] { return std::make_unique<TRegBase>(); })
        .Integer("Width", [](TRegBase &B, int W) { B.Width = W; });
}

class ClassRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDerivedBeforeItsBase(); }
    TKestClassRegistry &Registry = TKestClassRegistry::Instance();
};

TEST_F(ClassRegistryTest, RegistrationIsOrderIndependentAndSafeToRepeat)
{
    RegisterDerivedBeforeItsBase(); // a second initialisation changes nothing
    const TKestClassInfo *Derived = Registry.FindClass("TRegDerived");
    ASSERT_NE(Derived, nullptr);
    EXPECT_EQ(Derived->Base(), Registry.FindClass("TRegBase"));
    // Looking the class up by C++ type must give the same entry as looking it up by name.
    EXPECT_EQ(Registry.FindClass(std::type_index(typeid(TRegDerived))), Derived);
    EXPECT_NE(Derived->FindProperty("Width"), nullptr) << "inherited from the base registered later";
    EXPECT_EQ(Registry.FindClass("TRegMissing"), nullptr);
    EXPECT_THROW(RegisterClass<TRegBase>("TRegDerived", [] { return std::make_unique<TRegBase>(); }), EAssertionFailure)
        << "a name stands for one C++ class";

    // The count is compared with its earlier value because it is never reset between tests.
    const int Before = FactoryCalls;
    const TKestObjectRef Object = Registry.CreateObject("TRegDerived");
    EXPECT_EQ(FactoryCalls, Before + 1);
    ASSERT_NE(Object.As<TRegDerived>(), nullptr);
    EXPECT_EQ(Object.AsQObject(), nullptr);
    // The created object belongs to the caller and is destroyed through its class, since the
    // reference holds an untyped pointer.
    Object.Class->Destroy(Object.Pointer);

    try {
        Registry.CreateObject("TRegMissing");
        ADD_FAILURE() << "an unknown class was created";
    } catch (const EPropertyError &Error) {
        EXPECT_EQ(Error.Message(), "Class \"TRegMissing\" is not registered");
    }
}

TEST_F(ClassRegistryTest, PathsReachBasePartsNestedObjectsAndReferences)
{
    TRegDerived Object;
    TRegBase Other;
    const TKestObjectRef Ref = Registry.RefOf(&Object);
    ASSERT_EQ(Ref.Class, Registry.FindClass("TRegDerived"));
    // The base part does not lie at the start of the object, so the address has to be shifted by
    // the registered cast and not just reinterpreted.
    EXPECT_EQ(Ref.As<TRegBase>(), static_cast<TRegBase *>(&Object)) << "cast through the registered base";

    Registry.SetProperty(Ref, "Width", TKestPropertyValue::FromInteger(7));
    // The path is followed step by step: Inner leads to the nested object, and Width is then
    // looked up in that object's own class.
    Registry.SetProperty(Ref, "Inner.Width", TKestPropertyValue::FromInteger(9));
    Registry.SetProperty(Ref, "Shape", TKestPropertyValue::FromIdentifier("Square"));
    Registry.SetProperty(Ref, "Shapes", TKestPropertyValue::FromSet({"Square", "Circle"}));
    // A reference is given by name, and the function passed along turns the name into an object.
    // It returns an empty reference for names it does not know.
    Registry.SetProperty(Ref, "Partner", TKestPropertyValue::FromIdentifier("Other"), [&](const QString &Name) {
        return Name == "Other" ? Registry.RefOf(&Other) : TKestObjectRef();
    });
    EXPECT_EQ(Object.Width, 7);
    EXPECT_EQ(Object.Inner.Width, 9);
    EXPECT_EQ(Object.Shape, TRegShape::Square);
    EXPECT_EQ(Object.Shapes, (TSet<TRegShape>{TRegShape::Circle, TRegShape::Square}));
    EXPECT_EQ(Object.Partner, &Other);
    EXPECT_TRUE(Registry.FindClass("TRegDerived")->FindProperty("Partner")->IsReference);

    struct Case
    {
        const char *Path;
        TKestPropertyValue Value;
        const char *Message;
    };
    // An error names the class in which the search failed: for "Inner.Height" that is TRegBase,
    // the class of the nested object, not TRegDerived where the path began.
    const std::vector<Case> Cases = {
        {"Height", TKestPropertyValue::FromInteger(1), "Unknown property \"Height\" of class \"TRegDerived\""},
        {"Inner.Height", TKestPropertyValue::FromInteger(1), "Unknown property \"Height\" of class \"TRegBase\""},
        {"Width.Inner", TKestPropertyValue::FromInteger(1), "Property \"Width\" of class \"TRegDerived\" holds no object"},
        {"Inner", TKestPropertyValue::FromInteger(1), "Property \"Inner\" of class \"TRegDerived\" is an object and takes no value"},
        {"Shape", TKestPropertyValue::FromIdentifier("Triangle"), "Triangle is not one of Circle, Square"},
        {"Shapes", TKestPropertyValue::FromSet({"Circle", "Cube"}), "Cube is not one of Circle, Square"},
        {"Shapes", TKestPropertyValue::FromIdentifier("Circle"), "Circle is not a set"},
        {"Partner", TKestPropertyValue::FromIdentifier("Nobody"), "Unresolved reference \"Nobody\""},
        {"Partner", TKestPropertyValue::FromString("Other"), "\"Other\" is not the name of an object"},
    };
    for (const Case &C : Cases) {
        try {
            // This function resolves no name at all, so "Nobody" is refused as unresolved, while
            // the quoted string is refused earlier for not being a name.
            Registry.SetProperty(Ref, C.Path, C.Value, [](const QString &) { return TKestObjectRef(); });
            ADD_FAILURE() << C.Path << " accepted " << C.Value.ToText().toStdString();
        } catch (const EPropertyError &Error) {
            EXPECT_EQ(Error.Message(), C.Message) << C.Path;
        }
    }
    // The refused set began with a valid Circle. Had the values been stored one by one, the old
    // set would be gone by now.
    EXPECT_EQ(Object.Shapes, (TSet<TRegShape>{TRegShape::Circle, TRegShape::Square})) << "a refused set leaves the old one";
}

TEST(PropertyValueTest, ConversionsAcceptTheirFormsAndNameWhatTheyRefuse)
{
    using V = TKestPropertyValue;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
    // minus sign is applied.
    EXPECT_EQ(PropertyValueToInt(V::FromInteger(-2147483648LL)), -2147483647 - 1);
    EXPECT_DOUBLE_EQ(PropertyValueToFloat(V::FromInteger(3)), 3.0);
    EXPECT_DOUBLE_EQ(PropertyValueToFloat(V::FromFloat(0.3)), 0.3);
    EXPECT_TRUE(PropertyValueToBool(V::FromIdentifier("True")));
    EXPECT_FALSE(PropertyValueToBool(V::FromIdentifier("False")));
    EXPECT_EQ(PropertyValueToString(V::FromString("a \"b\"")), "a \"b\"");

    // A colour may come as a colour value, an integer or a name with or without the cla prefix.
    // The integer 0xFFF0F0F0 is 4293980400, above the int range, so colours must not pass through
    // the integer conversion.
    const std::vector<std::pair<V, TAlphaColor>> Colors = {
        {V::FromColor(0xFF336699), 0xFF336699},
        {V::FromInteger(0xFFF0F0F0LL), 0xFFF0F0F0},
        {V::FromIdentifier("claBlack"), 0xFF000000},
        {V::FromIdentifier("claCornflowerblue"), 0xFF6495ED},
        {V::FromIdentifier("ghostwhite"), 0xFFF8F8FF},
        {V::FromIdentifier("transparent"), 0x00000000},
    };
    for (const auto &[Value, Expected] : Colors)
        EXPECT_EQ(PropertyValueToColor(Value), Expected) << Value.ToText().toStdString();

    struct Refusal
    {
        std::function<void()> Convert;
        const char *Message;
    };
    // Each entry lies just outside an accepted form: 2147483648 is one above the highest int, and
    // "true" differs from "True" only in its first letter. A string is not read as a number or a
    // colour, even when its text looks like one.
    const std::vector<Refusal> Refusals = {
        {[] { PropertyValueToInt(V::FromInteger(2147483648LL)); }, "2147483648 is not an integer in range"},
        {[] { PropertyValueToInt(V::FromFloat(1.5)); }, "1.5 is not an integer"},
        {[] { PropertyValueToFloat(V::FromString("1")); }, "\"1\" is not a number"},
        {[] { PropertyValueToBool(V::FromIdentifier("true")); }, "true is not a Boolean (True or False)"},
        {[] { PropertyValueToString(V::FromIdentifier("Text")); }, "Text is not a string"},
        {[] { PropertyValueToColor(V::FromIdentifier("claNoSuchColour")); }, "claNoSuchColour is not a colour"},
        {[] { PropertyValueToColor(V::FromInteger(-1)); }, "-1 is not a colour"},
        {[] { PropertyValueToColor(V::FromString("#FF000000")); }, "\"#FF000000\" is not a colour"},
    };
    for (const Refusal &R : Refusals) {
        try {
            R.Convert();
            ADD_FAILURE() << "accepted: " << R.Message;
        } catch (const EPropertyError &Error) {
            EXPECT_EQ(Error.Message(), R.Message);
        }
    }
}

} // namespace
