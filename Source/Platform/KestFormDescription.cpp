/*
 * Turns the text of a form into live objects in two passes. The reader checks the syntax of the
 * whole text and returns a tree of plain nodes, so malformed text is refused before an object is
 * created or a given root is touched. The builder then walks that tree, creates objects through
 * the class registry, records them by name and queues reference values until the whole tree
 * exists. It keeps pointers into the nodes, which must therefore outlive it, and deletes what it
 * added to the root unless Commit follows a successful Build.
 */
#include "KestFormDescription.h"

#include "KestPlatformClasses.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <vector>

// Sections: 1. errors and holders, 2. the reader (text to a tree of nodes; no object
// exists yet), 3. the builder (nodes to objects, references last, teardown on failure),
// 4. the entry points.

// ---- 1. errors and holders ----

namespace {

QString SourceText(const QString &Source)
{
    return Source.isEmpty() ? QStringLiteral("Form description") : Source;
}

} // namespace

// The multi-argument arg() fills its places in one pass, so a "%1" inside the source name or the
// message stays as text. FSource keeps the name as given and can be empty even though the message
// then says "Form description".
EFormDescriptionError::EFormDescriptionError(const QString &Source, int Line, const QString &Message)
    : std::runtime_error(QStringLiteral("%1, line %2: %3").arg(SourceText(Source), QString::number(Line), Message).toStdString()),
      FSource(Source), FLine(Line)
{
}

TKestFormComponent::TKestFormComponent(const QString &Name, QObject *Parent) : QObject(Parent)
{
    setObjectName(Name);
}

TKestFormComponent::~TKestFormComponent()
{
    // Class is null when nothing is held, as after a failed creation of the object meant for this
    // holder.
    if (FObject.Class)
        FObject.Class->Destroy(FObject.Pointer);
}

void TKestFormComponent::SetObject(TKestObjectRef Object)
{
    if (FObject.Class)
        FObject.Class->Destroy(FObject.Pointer);
    FObject = Object;
}

// ---- 2. the reader ----

namespace {

struct TAssignmentNode
{
    // Joined without spaces: "View . Options" in the text becomes "View.Options".
    QString Path;
    TKestPropertyValue Value;
    int Line = 0;
};

// Assignments and Children are separate lists in text order, so their interleaving is lost: a
// value written after a child is still set before that child is built.
struct TObjectNode
{
    QString ClassName;
    QString Name;
    int Line = 0;
    std::vector<TAssignmentNode> Assignments;
    std::vector<TObjectNode> Children;
};

enum class TTokenKind { End, Identifier, Integer, Float, String, Color, Symbol };

struct TToken
{
    TTokenKind Kind = TTokenKind::End;
    QString Text; // identifier, string contents or the symbol
    // Holds numbers, colours and string contents; the functions that read these leave Text empty.
    TKestPropertyValue Value;
    int Line = 1;
};

// Deeper nesting than this is refused rather than risking the stack.
constexpr int MaxFormDepth = 200;

// Recursive descent with one token of lookahead: FToken is the next unconsumed token and FPos
// stands just behind it. The text is kept by reference, so the string passed in must outlive the
// reader.
class TReader
{
public:
    TReader(const QString &Text, const QString &Source) : FText(Text), FSource(Source) { Next(); }

    TObjectNode ReadDescription()
    {
        // Taken first, because ExpectIdentifier moves on to a token that may be on a later line.
        const int Line = FToken.Line;
        TObjectNode Root = ReadObject(ExpectIdentifier("a class name"), Line, 0);
        if (FToken.Kind != TTokenKind::End)
            Fail(FToken.Line, QStringLiteral("Text after the root object: %1").arg(Describe(FToken)));
        return Root;
    }

private:
    [[noreturn]] void Fail(int Line, const QString &Message) const { throw EFormDescriptionError(FSource, Line, Message); }

    static QString Describe(const TToken &Token)
    {
        switch (Token.Kind) {
        case TTokenKind::End: return QStringLiteral("end of text");
        case TTokenKind::Symbol: return u'"' + Token.Text + u'"';
        default: return Token.Kind == TTokenKind::Identifier ? u'"' + Token.Text + u'"' : Token.Value.ToText();
        }
    }

    bool IsSymbol(QChar Symbol) const { return FToken.Kind == TTokenKind::Symbol && FToken.Text == Symbol; }

    void Expect(QChar Symbol)
    {
        if (!IsSymbol(Symbol))
            Fail(FToken.Line, QStringLiteral("Expected \"%1\" but found %2").arg(QString(Symbol), Describe(FToken)));
        Next();
    }

    QString ExpectIdentifier(const char *What)
    {
        if (FToken.Kind != TTokenKind::Identifier)
            Fail(FToken.Line, QStringLiteral("Expected %1 but found %2").arg(QLatin1String(What), Describe(FToken)));
        const QString Text = FToken.Text;
        Next();
        return Text;
    }

    // The rest of an object whose class name was read on Line.
    TObjectNode ReadObject(QString ClassName, int Line, int Depth)
    {
        // The root has depth 0, so depth 200 is accepted and 201 refused. This also bounds the
        // builder, which recurses over the same tree.
        if (Depth > MaxFormDepth)
            Fail(Line, QStringLiteral("Objects nested too deeply"));
        TObjectNode Node;
        Node.Line = Line;
        Node.ClassName = std::move(ClassName);
        Node.Name = ExpectIdentifier("an object name");
        Expect(u'{');
        while (!IsSymbol(u'}')) {
            // Tested before ExpectIdentifier so that the message can name the object left open and
            // the line it began on.
            if (FToken.Kind == TTokenKind::End)
                Fail(FToken.Line, QStringLiteral("Missing \"}\" of object \"%1\" from line %2").arg(Node.Name, QString::number(Node.Line)));
            const int Line = FToken.Line;
            QString First = ExpectIdentifier("a property or class name");
            // The token after the first name decides: in "TDataSource DataSource1 {" a second
            // identifier follows, so this is a child; in "Caption =" or "View.DataSource =" a
            // symbol follows, so it is an assignment. Other tokens also go to ReadAssignment,
            // whose Expect reports them.
            if (FToken.Kind == TTokenKind::Identifier)
                Node.Children.push_back(ReadObject(std::move(First), Line, Depth + 1));
            else
                Node.Assignments.push_back(ReadAssignment(std::move(First), Line));
        }
        Next();
        return Node;
    }

    TAssignmentNode ReadAssignment(QString Path, int Line)
    {
        while (IsSymbol(u'.')) {
            Next();
            Path += u'.' + ExpectIdentifier("a property name");
        }
        Expect(u'=');
        TAssignmentNode Node;
        Node.Path = std::move(Path);
        Node.Line = Line;
        Node.Value = ReadValue();
        return Node;
    }

    TKestPropertyValue ReadValue()
    {
        switch (FToken.Kind) {
        case TTokenKind::Identifier: {
            TKestPropertyValue Value = TKestPropertyValue::FromIdentifier(FToken.Text);
            Next();
            return Value;
        }
        case TTokenKind::Integer:
        case TTokenKind::Float:
        case TTokenKind::String:
        case TTokenKind::Color: {
            TKestPropertyValue Value = FToken.Value;
            Next();
            return Value;
        }
        default:
            break;
        }
        if (!IsSymbol(u'['))
            Fail(FToken.Line, QStringLiteral("Expected a value but found %1").arg(Describe(FToken)));
        Next();
        QStringList Items;
        // "[]" is a valid empty set, but a comma must be followed by an element, so "[a,]" fails
        // at the bracket.
        if (!IsSymbol(u']')) {
            Items << ExpectIdentifier("a set element");
            while (IsSymbol(u',')) {
                Next();
                Items << ExpectIdentifier("a set element");
            }
        }
        Expect(u']');
        return TKestPropertyValue::FromSet(Items);
    }

    // ---- tokens ----

    QChar At(qsizetype I) const { return I < FText.size() ? FText[I] : QChar(); }

    // Replaces FToken with the token at FPos. A fresh token has kind End, so at the end of the
    // text repeated calls keep giving End. No token spans lines, so the line taken after skipping
    // spaces holds for the whole token.
    void Next()
    {
        SkipSpaceAndComments();
        FToken = TToken();
        FToken.Line = FLine;
        if (FPos >= FText.size())
            return;
        const QChar C = FText[FPos];
        if (C.isLetter() || C == u'_')
            ReadIdentifier();
        else if (C.isDigit() || (C == u'-' && At(FPos + 1).isDigit()))
            ReadNumber();
        else if (C == u'"')
            ReadString();
        else if (C == u'#')
            ReadColor();
        else if (QStringLiteral("{}=.[],").contains(C)) {
            FToken.Kind = TTokenKind::Symbol;
            FToken.Text = C;
            ++FPos;
        } else
            Fail(FLine, QStringLiteral("Unexpected character \"%1\"").arg(C));
    }

    void SkipSpaceAndComments()
    {
        while (FPos < FText.size()) {
            const QChar C = FText[FPos];
            if (C == u'\n') {
                ++FLine;
                ++FPos;
            } else if (C.isSpace()) {
                ++FPos;
            } else if (C == u'/' && At(FPos + 1) == u'/') {
                // Stops in front of the newline so that the branch above counts it.
                while (FPos < FText.size() && FText[FPos] != u'\n')
                    ++FPos;
            } else {
                return;
            }
        }
    }

    static bool IsWordChar(QChar C) { return C.isLetterOrNumber() || C == u'_'; }
    static bool IsHexDigit(QChar C)
    {
        return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
    }

    void ReadIdentifier()
    {
        const qsizetype Start = FPos;
        while (FPos < FText.size() && IsWordChar(FText[FPos]))
            ++FPos;
        FToken.Kind = TTokenKind::Identifier;
        FToken.Text = FText.mid(Start, FPos - Start);
    }

    // Next has checked that a digit follows a "-", so the character after the sign can be read
    // directly. "-0x10" gives the integer -16; "0.3" and "1e5" give floats.
    void ReadNumber()
    {
        const qsizetype Start = FPos;
        if (FText[FPos] == u'-')
            ++FPos;
        bool Ok = false;
        if (FText[FPos] == u'0' && (At(FPos + 1) == u'x' || At(FPos + 1) == u'X')) {
            FPos += 2;
            const qsizetype Digits = FPos;
            while (FPos < FText.size() && IsHexDigit(FText[FPos]))
                ++FPos;
            // The sign is applied after the conversion, so the digits alone must fit a signed
            // 64-bit integer: 0x7FFFFFFFFFFFFFFF is the largest accepted. Without digits after
            // "0x" the conversion fails and Ok stays false.
            const qint64 Value = FText.mid(Digits, FPos - Digits).toLongLong(&Ok, 16);
            FToken.Kind = TTokenKind::Integer;
            FToken.Value = TKestPropertyValue::FromInteger(FText[Start] == u'-' ? -Value : Value);
        } else {
            bool IsFloat = false;
            SkipDigits();
            if (At(FPos) == u'.' && At(FPos + 1).isDigit()) {
                IsFloat = true;
                ++FPos;
                SkipDigits();
            }
            // The exponent is taken only if a digit follows, directly or after a sign. The step of
            // 2 passes "e-" in "1e-5" and "e5" in "1e5". In "1e" nothing is taken, and the
            // leftover letter makes the number fail below.
            if ((At(FPos) == u'e' || At(FPos) == u'E')
                && (At(FPos + 1).isDigit() || ((At(FPos + 1) == u'+' || At(FPos + 1) == u'-') && At(FPos + 2).isDigit()))) {
                IsFloat = true;
                FPos += 2;
                SkipDigits();
            }
            const QString Text = FText.mid(Start, FPos - Start);
            if (IsFloat) {
                const double Value = Text.toDouble(&Ok);
                FToken.Kind = TTokenKind::Float;
                FToken.Value = TKestPropertyValue::FromFloat(Value);
                Ok = Ok && std::isfinite(Value);
            } else {
                FToken.Kind = TTokenKind::Integer;
                FToken.Value = TKestPropertyValue::FromInteger(Text.toLongLong(&Ok));
            }
        }
        // A word character right behind the number is an error too. For "12px" the 12 converts,
        // but the loop below takes in "px" so that the message shows the whole word.
        if (Ok && !(FPos < FText.size() && IsWordChar(FText[FPos])))
            return;
        while (FPos < FText.size() && IsWordChar(FText[FPos]))
            ++FPos;
        Fail(FLine, QStringLiteral("Bad number \"%1\"").arg(FText.mid(Start, FPos - Start)));
    }

    void SkipDigits()
    {
        while (FPos < FText.size() && FText[FPos].isDigit())
            ++FPos;
    }

    void ReadColor()
    {
        const qsizetype Start = ++FPos;
        // Takes the whole word rather than stopping at the first wrong character, so the message
        // shows all of it.
        while (FPos < FText.size() && IsWordChar(FText[FPos]))
            ++FPos;
        const QString Digits = FText.mid(Start, FPos - Start);
        bool Ok = Digits.size() == 8 || Digits.size() == 6;
        uint Value = Ok ? Digits.toUInt(&Ok, 16) : 0;
        if (!Ok)
            Fail(FLine, QStringLiteral("Bad colour \"#%1\"").arg(Digits));
        // Six digits carry no alpha, so it is set to opaque: "#F0F0F0" reads as 0x00F0F0F0 and
        // becomes 0xFFF0F0F0. With eight digits the alpha is kept as written.
        if (Digits.size() == 6)
            Value |= 0xFF000000u;
        FToken.Kind = TTokenKind::Color;
        FToken.Value = TKestPropertyValue::FromColor(Value);
    }

    void ReadString()
    {
        const int Line = FLine;
        QString Text;
        ++FPos;
        for (;;) {
            if (FPos >= FText.size() || FText[FPos] == u'\n')
                Fail(Line, QStringLiteral("Unterminated string"));
            const QChar C = FText[FPos++];
            if (C == u'"')
                break;
            if (C != u'\\') {
                Text += C;
                continue;
            }
            // After a backslash at the end of the text this is a null character, which the default
            // case refuses.
            const QChar E = At(FPos++);
            switch (E.unicode()) {
            case '"': Text += u'"'; break;
            case '\\': Text += u'\\'; break;
            case 'n': Text += u'\n'; break;
            case 'r': Text += u'\r'; break;
            case 't': Text += u'\t'; break;
            case 'u': {
                bool Ok = false;
                const ushort Code = FText.mid(FPos, 4).toUShort(&Ok, 16);
                if (!Ok || FText.mid(FPos, 4).size() != 4)
                    Fail(Line, QStringLiteral("Bad escape \"\\u%1\" in a string").arg(FText.mid(FPos, 4)));
                Text += QChar(Code);
                FPos += 4;
                break;
            }
            default:
                Fail(Line, QStringLiteral("Bad escape \"\\%1\" in a string").arg(E));
            }
        }
        FToken.Kind = TTokenKind::String;
        FToken.Value = TKestPropertyValue::FromString(Text);
    }

    const QString &FText;
    QString FSource;
    qsizetype FPos = 0;
    int FLine = 1;
    TToken FToken;
};

// ---- 3. the builder ----

class TBuilder
{
public:
    // Serves one load: ClassOf for the root, then Build, then Commit.
    explicit TBuilder(const QString &Source) : FSource(Source) {}
    // The pointers are QPointers, so an object that is already gone reads as null and its delete
    // does nothing.
    ~TBuilder()
    {
        // Reached with objects still listed only when the build failed: undo it.
        for (auto It = FCreated.rbegin(); It != FCreated.rend(); ++It)
            delete It->data();
    }

    // Builds Node's values and children into the root object RootRef (a QObject).
    void Build(const TObjectNode &Node, TKestObjectRef RootRef)
    {
        // Must be set before BuildContents, because CreateChild compares containers with it to
        // decide what to list in FCreated.
        FRoot = RootRef.AsQObject();
        // The root's name counts as well: a child cannot reuse it, and a reference can name it.
        AddName(Node, RootRef);
        BuildContents(Node, RootRef, RootRef.AsQObject());
        // FObjects is complete now. Assign queues nothing while resolving, so FDeferred does not
        // grow under this loop.
        for (const TDeferred &Deferred : FDeferred)
            Assign(Deferred.Object, *Deferred.Owner, *Deferred.Assignment, true);
    }

    // Called once the build succeeded: the created objects stay.
    void Commit() { FCreated.clear(); }

    const TKestClassInfo &ClassOf(const TObjectNode &Node) const
    {
        const TKestClassInfo *Info = TKestClassRegistry::Instance().FindClass(Node.ClassName);
        if (!Info)
            Fail(Node.Line, QStringLiteral("Unknown class \"%1\" of object \"%2\"").arg(Node.ClassName, Node.Name));
        return *Info;
    }

    [[noreturn]] void Fail(int Line, const QString &Message) const { throw EFormDescriptionError(FSource, Line, Message); }

    // Create() with its failure reported at the node's line.
    template <typename F>
    TKestObjectRef Created(const TObjectNode &Node, F Create)
    {
        try {
            // An EFormDescriptionError is a runtime_error too, so one thrown by a constructor that
            // loads its own form is wrapped, and its source and line end up inside the new
            // message.
            return Create();
        } catch (const std::runtime_error &Error) {
            Fail(Node.Line, QStringLiteral("Cannot create \"%1\" (%2): %3").arg(Node.Name, Node.ClassName, QString::fromStdString(Error.what())));
        }
    }

private:
    // Owner and Assignment point into the node tree, which must stay in place and unchanged until
    // Build is done.
    struct TDeferred
    {
        TKestObjectRef Object;
        const TObjectNode *Owner;
        const TAssignmentNode *Assignment;
    };

    void AddName(const TObjectNode &Node, TKestObjectRef Object)
    {
        if (const auto It = FLines.constFind(Node.Name); It != FLines.constEnd())
            Fail(Node.Line, QStringLiteral("Duplicate name \"%1\" (first used on line %2)").arg(Node.Name, QString::number(*It)));
        FLines.insert(Node.Name, Node.Line);
        FObjects.insert(Node.Name, Object);
    }

    // Container is the nearest QObject that holds Object's children.
    void BuildContents(const TObjectNode &Node, TKestObjectRef Object, QObject *Container)
    {
        for (const TAssignmentNode &Assignment : Node.Assignments)
            Assign(Object, Node, Assignment, false);
        for (const TObjectNode &Child : Node.Children) {
            // If Object is a widget, Container is that same object. If Object is plain, Container
            // is some outer QObject, so null is passed to have a widget child refused even when
            // that outer object is a widget.
            const TKestObjectRef ChildRef = CreateChild(Child, Object.Class->IsWidget() ? Container : nullptr, Container);
            QObject *ChildObject = ChildRef.AsQObject();
            // Children of a plain object have no QObject of their own to hang on, so they become
            // siblings of its holder under Container.
            BuildContents(Child, ChildRef, ChildObject ? ChildObject : Container);
        }
    }

    // ParentWidget is the enclosing object when that is a widget, else nullptr.
    TKestObjectRef CreateChild(const TObjectNode &Node, QObject *ParentWidget, QObject *Container)
    {
        const TKestClassInfo &Info = ClassOf(Node);
        // Refuses a duplicate before the object is created; a new name is entered at the end, once
        // Ref is known.
        if (FLines.contains(Node.Name))
            AddName(Node, {}); // fails with the duplicate's message
        if (Info.IsWidget() && !ParentWidget)
            Fail(Node.Line, QStringLiteral("Widget \"%1\" (%2) is not inside a widget").arg(Node.Name, Node.ClassName));
        TKestObjectRef Ref;
        if (Info.IsQObject()) {
            Ref = Created(Node, [&] { return TKestObjectRef{Info.Create(), &Info}; });
            QObject *Object = Ref.AsQObject();
            Object->setObjectName(Node.Name);
            // Widgets need QWidget's own setParent, as QObject's version is not meant for them.
            // The cast of Container holds because the check above let a widget through only inside
            // another widget.
            if (Info.IsWidget())
                static_cast<QWidget *>(Object)->setParent(static_cast<QWidget *>(Container));
            else
                Object->setParent(Container);
        } else {
            // The holder is made and listed before the plain object exists, so if Create throws,
            // the holder is still cleaned up, with nothing in it.
            auto *Holder = new TKestFormComponent(Node.Name, Container);
            if (Container == FRoot)
                FCreated.emplace_back(Holder);
            Ref = Created(Node, [&] { return TKestObjectRef{Info.Create(), &Info}; });
            Holder->SetObject(Ref);
        }
        // Only direct children of the root are listed, since deeper objects are deleted along with
        // the listed ancestor that holds them.
        if (Container == FRoot && Info.IsQObject())
            FCreated.emplace_back(Ref.AsQObject());
        AddName(Node, Ref);
        return Ref;
    }

    // Sets one value; a reference is put off until the whole tree exists (Resolving then).
    void Assign(TKestObjectRef Object, const TObjectNode &Owner, const TAssignmentNode &Assignment, bool Resolving)
    {
        const TKestClassRegistry &Registry = TKestClassRegistry::Instance();
        try {
            // Resolved here to learn whether the path leads to a reference, so an error in the
            // path itself surfaces on the first visit even if the value would be put off.
            const auto Found = Registry.ResolvePath(Object, Assignment.Path);
            if (Found.Property->IsReference && !Resolving) {
                // The queue follows the walk: an object's own references come before those of its
                // children.
                FDeferred.push_back({Object, &Owner, &Assignment});
                return;
            }
            // The callback finds a referenced object by name; an unknown name gives a default
            // handle.
            Registry.SetProperty(Object, Assignment.Path, Assignment.Value,
                                 [this](const QString &Name) { return FObjects.value(Name); });
        } catch (const EFormDescriptionError &) {
            // Passed on unchanged, because the handler below would add a second source and line to
            // it.
            throw;
        } catch (const std::runtime_error &Error) {
            Fail(Assignment.Line, QStringLiteral("Cannot set \"%1\" of \"%2\" (%3) to %4: %5")
                                      .arg(Assignment.Path, Owner.Name, Owner.ClassName, Assignment.Value.ToText(),
                                           QString::fromStdString(Error.what())));
        }
    }

    QString FSource;
    QObject *FRoot = nullptr;                // not owned
    QHash<QString, TKestObjectRef> FObjects; // by name, not owned
    QHash<QString, int> FLines;              // the line of each name
    std::vector<TDeferred> FDeferred;
    std::vector<QPointer<QObject>> FCreated; // the root's new children, until Commit
};

TObjectNode ReadDescription(const QString &Text, const QString &Source)
{
    return TReader(Text, Source).ReadDescription();
}

QString ReadResource(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        throw EFormDescriptionError(Path, 0, QStringLiteral("Cannot read \"%1\"").arg(Path));
    // Invalid UTF-8 is no error here; it turns into replacement characters.
    return QString::fromUtf8(File.readAll());
}

} // namespace

// ---- 4. entry points ----

std::unique_ptr<QObject> CreateForm(const QString &Text, const QString &Source)
{
    RegisterPlatformClasses();
    const TObjectNode Root = ReadDescription(Text, Source);
    // Declared after Root, whose nodes it points into, and before Result. On failure Result goes
    // first and deletes the root with its children; the builder's QPointers are then null and its
    // destructor has nothing left to delete.
    TBuilder Builder(Source);
    const TKestClassInfo &Info = Builder.ClassOf(Root);
    if (!Info.IsQObject())
        Builder.Fail(Root.Line, QStringLiteral("Class \"%1\" of the root is no QObject class").arg(Root.ClassName));
    const TKestObjectRef RootRef = Builder.Created(Root, [&] { return TKestObjectRef{Info.Create(), &Info}; });
    std::unique_ptr<QObject> Result(RootRef.AsQObject());
    Result->setObjectName(Root.Name);
    Builder.Build(Root, RootRef);
    Builder.Commit();
    return Result;
}

void LoadForm(QObject *Root, const QString &Text, const QString &Source)
{
    RegisterPlatformClasses();
    const TObjectNode RootNode = ReadDescription(Text, Source);
    TBuilder Builder(Source);
    const TKestClassInfo &Described = Builder.ClassOf(RootNode);
    // Uses the dynamic type of *Root. Root must not be null: typeid would throw std::bad_typeid,
    // which is not turned into an EFormDescriptionError.
    const TKestClassInfo *Actual = TKestClassRegistry::Instance().FindClass(std::type_index(typeid(*Root)));
    if (!Actual || !Actual->InheritsFrom(&Described))
        Builder.Fail(RootNode.Line, QStringLiteral("The root is not of class \"%1\"").arg(RootNode.ClassName));
    // The cast to void * gives the address of the complete object, to match the class found
    // through typeid; with multiple inheritance the QObject part may lie elsewhere.
    Builder.Build(RootNode, {dynamic_cast<void *>(Root), Actual});
    Builder.Commit();
    Root->setObjectName(RootNode.Name);
}

std::unique_ptr<QObject> CreateFormFromResource(const QString &Path)
{
    // Path also serves as the source name, so errors in the text name the file.
    return CreateForm(ReadResource(Path), Path);
}

void LoadFormFromResource(QObject *Root, const QString &Path)
{
    LoadForm(Root, ReadResource(Path), Path);
}

TKestObjectRef FindFormObject(const QObject *Root, const QString &Name)
{
    // Searches the levels below Root but not Root itself, so the root's own name is not found this
    // way.
    QObject *Found = Root->findChild<QObject *>(Name);
    if (!Found)
        return {};
    // Tested before the registry lookup so that the caller gets the held object and not its
    // holder.
    if (const auto *Holder = dynamic_cast<const TKestFormComponent *>(Found))
        return Holder->Object();
    if (const TKestClassInfo *Info = TKestClassRegistry::Instance().FindClass(std::type_index(typeid(*Found))))
        return {dynamic_cast<void *>(Found), Info};
    // Reached when the class of the found object is not registered; FindFormComponent can still
    // return such an object through its own cast.
    return {};
}
