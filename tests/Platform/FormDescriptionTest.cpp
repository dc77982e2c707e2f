/*
 * Loads short form descriptions through CreateForm, LoadForm and LoadFormFromResource and checks
 * the object tree, or the error, that comes back. The test classes count their live instances in
 * one global, and a static initializer registers them under the names the descriptions use before
 * a test runs. Two tests load texts that must succeed, one from a string and one from a file into
 * a root the caller owns. The other two offer texts and roots that must be refused. The counter
 * then shows whether the described objects were freed.
 */
#include "KestFormDescription.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace {

// Every test object counts itself, so a failed load can be shown to leave nothing.
int LiveObjects = 0;

// Counting happens in a base class, so each part counts by itself: a TFdPanel owns options and the
// options hold a brush, which makes three. Copying is deleted because a default copy would lower
// the count on destruction without ever having raised it.
struct TCounted
{
    TCounted() { ++LiveObjects; }
    TCounted(const TCounted &) = delete;
    ~TCounted() { --LiveObjects; }
};

enum class TFdShape { Round, Flat };
enum class TFdBorder { Left, Top, Right, Bottom };

struct TFdBrush : TCounted
{
    virtual ~TFdBrush() = default;
    TAlphaColor Color = 0;
};

// Options as seen through a base pointer; the panel's dynamic type adds Margin.
struct TFdOptions : TCounted
{
    // TFdPanel deletes a TFdWideOptions through a TFdOptions pointer, which is defined only with
    // this virtual destructor. It also makes the type polymorphic, so a dynamic_cast to
    // TFdWideOptions compiles.
    virtual ~TFdOptions() = default;
    double Opacity = 1;
    TFdBrush Brush;
};

struct TFdWideOptions : TFdOptions
{
    int Margin = 0;
};

// A plain (non-QObject) component that may point at another.
struct TFdSource : TCounted
{
    QString Caption;
    // Not owned, so two sources may point at each other, as Data and Spare do, without being freed
    // twice.
    TFdSource *Next = nullptr;
};

class TFdPanel : public QWidget, public TCounted
{
public:
    TFdPanel() : FOptions(std::make_unique<TFdOptions>()) {}
    int Count = 0;
    double Ratio = 0;
    QString Caption;
    bool Active = false;
    TAlphaColor Color = 0;
    TFdShape Shape = TFdShape::Round;
    TSet<TFdBorder> Borders;
    // Buddy and Source are borrowed pointers that the panel never frees. A Buddy may therefore
    // point back up the tree, as Inner's does to MainForm.
    TFdPanel *Buddy = nullptr;
    TFdSource *Source = nullptr;
    TFdOptions *Options() const { return FOptions.get(); }

protected:
    std::unique_ptr<TFdOptions> FOptions;
};

class TFdForm : public TFdPanel
{
public:
    // The base constructor has already made a plain TFdOptions; this assignment frees it and puts
    // the wider one in its place. A form thus still adds three to LiveObjects.
    TFdForm() { FOptions = std::make_unique<TFdWideOptions>(); }
    QString Title;
};

// A plain class whose factory fails.
struct TFdBroken
{
};

// Not registered: a widget of an unknown class.
class TFdStranger : public QWidget
{
};

// Gives each class its name, a factory and a setter for each property, using the exact spellings
// that descriptions write. A new property on a test class can be described only after it is added
// here too.
void RegisterFormTestClasses()
{
    RegisterClass<TFdBrush>("TFdBrush", [] { return std::make_unique<TFdBrush>(); })
        .Color("Color", [](TFdBrush &B, TAlphaColor C) { B.Color = C; });
    // Brush is a member, so the accessor hands out its address and the loader gets an existing
    // object to set values in, not one to create or free.
    RegisterClass<TFdOptions>("TFdOptions", [] { return std::make_unique<TFdOptions>(); })
        .Float("Opacity", [](TFdOptions &O, double V) { O.Opacity = V; })
        .Object("Brush", [](TFdOptions &O) { return &O.Brush; });
    // Only Margin is listed here; Opacity and Brush come from the named base, so Options.Opacity
    // must work on a TFdWideOptions as well.
    RegisterClass<TFdWideOptions>("TFdWideOptions", [] { return std::make_unique<TFdWideOptions>(); })
        .Base<TFdOptions>("TFdOptions")
        .Integer("Margin", [](TFdWideOptions &O, int V) { O.Margin = V; });
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void. The text "no device" must turn up in the loader's own error, as the "factory fails"
    // case checks.
    RegisterClass<TFdBroken>("TFdBroken", []() -> std::unique_ptr<TFdBroken> { throw std::runtime_error("no device"); });
    RegisterClass<TFdSource>("TFdSource", [] { return std::make_unique<TFdSource>(); })
        .String("Caption", [](TFdSource &S, const QString &V) { S.Caption = V; })
        .Reference<TFdSource>("Next", [](TFdSource &S, TFdSource *V) { S.Next = V; });
    const std::vector<std::pair<QString, TFdBorder>> Borders = {
        {"Left", TFdBorder::Left}, {"Top", TFdBorder::Top}, {"Right", TFdBorder::Right}, {"Bottom", TFdBorder::Bottom}};
    // The order of the enum names matters to a test: the refusal of Square lists them as "Round,
    // Flat".
    RegisterClass<TFdPanel>("TFdPanel", [] { return std::make_unique<TFdPanel>(); })
        .Integer("Count", [](TFdPanel &P, int V) { P.Count = V; })
        .Float("Ratio", [](TFdPanel &P, double V) { P.Ratio = V; })
        .String("Caption", [](TFdPanel &P, const QString &V) { P.Caption = V; })
        .Boolean("Active", [](TFdPanel &P, bool V) { P.Active = V; })
        .Color("Color", [](TFdPanel &P, TAlphaColor V) { P.Color = V; })
        .Enum<TFdShape>("Shape", [](TFdPanel &P, TFdShape V) { P.Shape = V; }, {{"Round", TFdShape::Round}, {"Flat", TFdShape::Flat}})
        .Set<TFdBorder>("Borders", [](TFdPanel &P, TSet<TFdBorder> V) { P.Borders = V; }, Borders)
        .Reference<TFdPanel>("Buddy", [](TFdPanel &P, TFdPanel *V) { P.Buddy = V; })
        .Reference<TFdSource>("Source", [](TFdPanel &P, TFdSource *V) { P.Source = V; })
        .Object("Options", &TFdPanel::Options);
    RegisterClass<TFdForm>("TFdForm", [] { return std::make_unique<TFdForm>(); })
        .Base<TFdPanel>("TFdPanel")
        .String("Title", [](TFdForm &F, const QString &V) { F.Title = V; });
}

// The comma expression runs the registration while statics are initialized and then yields true.
// Only the registration happens that early; the factories, which make widgets, run later inside
// the tests.
const bool Registered = (RegisterFormTestClasses(), true);

const char *const FullDescription = R"(// a form with every kind of value
TFdForm MainForm {
    Title = "Main \"form\"\tA\u00e9\\"
    Buddy = Right            // forward reference
    Options.Margin = 4       // reached through the options' own class
    Options.Opacity = 0.3
    Options.Brush.Color = #FF336699
    TFdPanel Left {
        Count = -12
        Ratio = 2.5e-1
        Active = True
        Color = claCornflowerblue
        Shape = Flat
        Borders = [Left, Bottom]
        Source = Data
        TFdPanel Inner { Color = #336699 Buddy = MainForm Borders = [] }
    }
    TFdPanel Right { Color = 0xFFF0F0F0 Caption = "" }
    TFdSource Data { Caption = "rows" Next = Spare }
    TFdSource Spare { Next = Data }
}
)";

TEST(FormDescriptionTest, BuildsTheTreeWithEveryKindOfValueAndForwardReferences)
{
    ASSERT_TRUE(Registered);
    {
        // The inner block ends the form's life before LiveObjects is checked below.
        const std::unique_ptr<QObject> Root = CreateForm(FullDescription, "full.form");
        // TFdForm declares no Q_OBJECT, so qobject_cast cannot be used on it; dynamic_cast proves
        // that the factory of the named class ran.
        auto *Form = dynamic_cast<TFdForm *>(Root.get());
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(Form->objectName(), "MainForm");
        EXPECT_EQ(Form->Title, QString::fromUtf8("Main \"form\"\tA\u00e9\\"));
        // Options() returns the base type, so the cast confirms that the loader kept the form's
        // own options object and did not replace it.
        auto *Options = dynamic_cast<TFdWideOptions *>(Form->Options());
        ASSERT_NE(Options, nullptr);
        EXPECT_EQ(Options->Margin, 4);
        EXPECT_DOUBLE_EQ(Options->Opacity, 0.3);
        EXPECT_EQ(Options->Brush.Color, 0xFF336699u);

        auto *Left = FindFormComponent<TFdPanel>(Form, "Left");
        auto *Inner = FindFormComponent<TFdPanel>(Form, "Inner");
        auto *Right = FindFormComponent<TFdPanel>(Form, "Right");
        auto *Data = FindFormComponent<TFdSource>(Form, "Data");
        auto *Spare = FindFormComponent<TFdSource>(Form, "Spare");
        // A fatal check, since the lines below dereference all five pointers.
        ASSERT_TRUE(Left && Inner && Right && Data && Spare);
        EXPECT_EQ(Left->parentWidget(), Form);
        EXPECT_EQ(Inner->parentWidget(), Left) << "nested objects are children of their enclosing object";
        EXPECT_EQ(Form->Buddy, Right);
        EXPECT_EQ(Inner->Buddy, Form);
        EXPECT_EQ(Left->Count, -12);
        EXPECT_DOUBLE_EQ(Left->Ratio, 0.25);
        EXPECT_TRUE(Left->Active);
        // The named colour has to arrive with full alpha: cornflower blue is 6495ED, stored as
        // FF6495ED.
        EXPECT_EQ(Left->Color, 0xFF6495EDu);
        EXPECT_EQ(Left->Shape, TFdShape::Flat);
        EXPECT_EQ(Left->Borders, (TSet<TFdBorder>{TFdBorder::Left, TFdBorder::Bottom}));
        EXPECT_EQ(Left->Source, Data);
        EXPECT_EQ(Inner->Color, 0xFF336699u) << "six digits are opaque";
        EXPECT_TRUE(Inner->Borders.IsEmpty());
        EXPECT_EQ(Right->Color, 0xFFF0F0F0u);
        EXPECT_EQ(Data->Caption, "rows");
        EXPECT_EQ(Data->Next, Spare);
        EXPECT_EQ(Spare->Next, Data);
        // A name that exists with another class gives null, not a wrongly cast pointer. An unknown
        // name gives an empty result and no exception.
        EXPECT_EQ(FindFormComponent<TFdSource>(Form, "Left"), nullptr) << "a panel is no source";
        EXPECT_EQ(FindFormObject(Form, "Nobody").Pointer, nullptr);
    }
    EXPECT_EQ(LiveObjects, 0) << "the root owns every object it describes";
}

TEST(FormDescriptionTest, LoadsIntoAGivenRootFromAResourcePath)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath("main.form");
    {
        // The block closes the file, which flushes the buffered text, before the loader opens it
        // by path.
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("TFdPanel Panel1 {\n Caption = \"x\"\n TFdSource S { Caption = \"s\" }\n}\n");
    }
    {
        // The text describes a TFdPanel and the root is a TFdForm, so a root of a derived class
        // must be accepted. The form lives on the stack: the loader fills it but must not take
        // ownership.
        TFdForm Form; // a form derived from the described class
        LoadFormFromResource(&Form, Path);
        EXPECT_EQ(Form.objectName(), "Panel1");
        EXPECT_EQ(Form.Caption, "x");
        ASSERT_NE(FindFormComponent<TFdSource>(&Form, "S"), nullptr);
        EXPECT_EQ(FindFormComponent<TFdSource>(&Form, "S")->Caption, "s");
    }
    EXPECT_EQ(LiveObjects, 0);
    try {
        TFdPanel Panel;
        LoadFormFromResource(&Panel, ":/no/such.form");
        ADD_FAILURE() << "a missing resource loaded";
    } catch (const EFormDescriptionError &Error) {
        EXPECT_EQ(Error.Line(), 0);
        EXPECT_EQ(Error.Message(), ":/no/such.form, line 0: Cannot read \":/no/such.form\"");
    }
}

// Each description fails at Line with a message that holds every text of Names; the
// objects built before the failure are gone again, whether the root was created or given.
TEST(FormDescriptionTest, RefusedDescriptionsNameTheOffenceAndItsLineAndLeaveNothing)
{
    struct Case
    {
        const char *Title;
        QString Text;
        int Line;
        std::vector<QString> Names;
    };
    const QString Deep = QString("TFdPanel N {\n").repeated(300) + QString("}").repeated(300);
    const std::vector<Case> Cases = {
        {"unknown class", "TFdPanel Root {\n TFdPanel A { }\n TNoSuchClass B { }\n}", 3, {"Unknown class", "TNoSuchClass", "\"B\""}},
        {"unknown property", "TFdPanel Root {\n TFdPanel A {\n  Colour = #FF000000\n }\n}", 3, {"Colour", "\"A\"", "TFdPanel"}},
        {"unknown nested property", "TFdPanel Root {\n TFdPanel A { }\n Options.Brush.Width = 3\n}", 3, {"Width", "TFdBrush", "Options.Brush.Width"}},
        {"bad colour name", "TFdPanel Root {\n TFdPanel A { }\n TFdPanel B {\n  Color = claTeal_ish }\n}", 4, {"Color", "claTeal_ish", "not a colour"}},
        {"bad colour literal", "TFdPanel Root {\n TFdPanel A { }\n Color = #FF12\n}", 3, {"Bad colour", "#FF12"}},
        {"bad enum", "TFdPanel Root {\n TFdPanel A { Shape = Square }\n}", 2, {"Shape", "Square is not one of Round, Flat"}},
        {"bad set element", "TFdPanel Root {\n TFdPanel A { Borders = [Left, Middle] }\n}", 2, {"Borders", "Middle"}},
        {"unresolved reference", "TFdPanel Root {\n TFdPanel A { }\n TFdPanel B {\n  Buddy = Nobody\n }\n}", 4, {"Buddy", "Unresolved reference", "Nobody"}},
        {"reference of a wrong class", "TFdPanel Root {\n TFdSource S { }\n TFdPanel A {\n  Buddy = S }\n}", 4, {"Buddy", "\"S\"", "TFdSource"}},
        {"duplicate name", "TFdPanel Root {\n TFdPanel A { }\n TFdSource B { }\n TFdPanel B { }\n}", 4, {"Duplicate name", "\"B\"", "line 3"}},
        {"root name reused", "TFdPanel Root {\n TFdPanel A { }\n TFdPanel Root { }\n}", 3, {"Duplicate name", "\"Root\""}},
        {"unterminated string", "TFdPanel Root {\n TFdPanel A { }\n Caption = \"open\n}", 3, {"Unterminated string"}},
        {"bad escape", "TFdPanel Root {\n Caption = \"a\\qb\"\n}", 2, {"Bad escape", "\\q"}},
        {"missing brace", "TFdPanel Root {\n TFdPanel A {\n  Count = 1\n}\n", 5, {"Missing \"}\"", "\"Root\"", "line 1"}},
        {"missing value", "TFdPanel Root {\n Count =\n}", 3, {"Expected a value", "\"}\""}},
        {"integer out of range", "TFdPanel Root {\n TFdPanel A { }\n Count = 3000000000\n}", 3, {"Count", "not an integer in range"}},
        {"number too big to read", "TFdPanel Root {\n Count = 99999999999999999999\n}", 2, {"Bad number \"99999999999999999999\""}},
        {"letters after a number", "TFdPanel Root {\n Count = 12px\n}", 2, {"Bad number \"12px\""}},
        {"float for an integer", "TFdPanel Root {\n Count = 1.5\n}", 2, {"Count", "1.5"}},
        {"string for a Boolean", "TFdPanel Root {\n Active = \"True\"\n}", 2, {"Active", "Boolean"}},
        {"value for an object", "TFdPanel Root {\n Options = 1\n}", 2, {"Options", "takes no value"}},
        {"factory fails", "TFdPanel Root {\n TFdPanel A { }\n TFdPanel B {\n  TFdBroken C { }\n }\n}", 4, {"Cannot create", "\"C\"", "TFdBroken", "no device"}},
        {"widget in a plain object", "TFdPanel Root {\n TFdSource S {\n  TFdPanel P { }\n }\n}", 3, {"\"P\"", "not inside a widget"}},
        {"stray character", "TFdPanel Root {\n TFdPanel A { }\n Count = 1;\n}", 3, {"Unexpected character", ";"}},
        {"text after the root", "TFdPanel Root { }\nTFdPanel Other { }", 2, {"Text after the root object"}},
        {"deep nesting", Deep, 202, {"nested too deeply"}},
        {"empty text", "", 1, {"Expected a class name", "end of text"}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Title);
        for (const bool IntoGivenRoot : {false, true}) {
            TFdPanel Given;
            // Taken after Given is built, so its own three counted objects are part of the
            // baseline and only leftovers of the load can change the number.
            const int Before = LiveObjects;
            try {
                if (IntoGivenRoot)
                    LoadForm(&Given, C.Text, "bad.form");
                else
                    CreateForm(C.Text, "bad.form");
                ADD_FAILURE() << "loaded";
            } catch (const EFormDescriptionError &Error) {
                EXPECT_EQ(Error.Line(), C.Line) << Error.Message().toStdString();
                EXPECT_TRUE(Error.Message().startsWith(QString("bad.form, line %1: ").arg(C.Line))) << Error.Message().toStdString();
                for (const QString &Name : C.Names)
                    EXPECT_TRUE(Error.Message().contains(Name)) << Error.Message().toStdString() << " lacks " << Name.toStdString();
            }
            EXPECT_EQ(LiveObjects, Before);
            // A given root survives the failure, so it must be handed back without children and
            // without the name from the text.
            EXPECT_TRUE(Given.children().isEmpty());
            EXPECT_TRUE(Given.objectName().isEmpty());
        }
    }
}

TEST(FormDescriptionTest, TheGivenRootMustBeOfTheDescribedClass)
{
    TFdPanel Panel;
    TFdStranger Stranger;
    // The casts give both pointers one type, which the braced list needs. TFdPanel is a base of
    // the described TFdForm and so too general, while TFdStranger is not registered at all.
    for (QObject *Root : {static_cast<QObject *>(&Panel), static_cast<QObject *>(&Stranger)}) {
        try {
            // Without a source name the message starts with "Form description", the default
            // checked below.
            LoadForm(Root, "TFdForm F {\n TFdPanel A { }\n}");
            ADD_FAILURE() << "loaded into a root of another class";
        } catch (const EFormDescriptionError &Error) {
            EXPECT_EQ(Error.Message(), "Form description, line 1: The root is not of class \"TFdForm\"");
        }
        EXPECT_TRUE(Root->children().isEmpty());
    }
    try {
        // CreateForm returns a QObject, which TFdSource is not, so a registered class alone does
        // not qualify as a root.
        CreateForm("TFdSource S { }");
        ADD_FAILURE() << "a plain object became a root";
    } catch (const EFormDescriptionError &Error) {
        EXPECT_TRUE(Error.Message().contains("TFdSource")) << Error.Message().toStdString();
    }
}

} // namespace
