// XML documents of layout files: names as written, attribute order, walking missing
// elements, what is refused on reading, and the limits.

#include "KestAssert.h"
#include "KestXmlDocument.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QStringDecoder>
#include <QTemporaryFile>

namespace {

// In order: bytes in the file, depth of nesting, elements in the document, attributes on one
// element. A fifth limit, the length of a single piece, is left at its default here and set in the
// test for long pieces.
const TXmlLimits Limits{4096, 4, 8, 3};

// Returns the saved bytes, so that tests can check the written form itself and not merely what
// reading it again would give.
QByteArray Save(const TXmlDocument &Document)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Document.SaveToStream(Buffer));
    return Buffer.data();
}

// The text in UTF-16 with a byte order mark.
QByteArray Utf16(const char *Text)
{
    const QString String = QString::fromUtf8(Text);
    // FF FE marks little-endian text, while the units are copied in the machine's own order, so
    // mark and data agree on a little-endian machine. The size is in units of two bytes, hence the
    // factor.
    return QByteArray("\xFF\xFE") +
           QByteArray(reinterpret_cast<const char *>(String.utf16()), String.size() * qsizetype(sizeof(char16_t)));
}

} // namespace

TEST(XmlDocumentTest, KeepsNamesAsWrittenAndAttributesInOrder)
{
    TXmlDocument Document;
    ASSERT_TRUE(Document.LoadFromData(R"(<?xml version="1.0"?>
<p:Root xmlns:p="urn:x" Z="1" A="2">
  text is skipped <!-- and comments -->
  <p:Item ID="0"/><Item ID="1"/><p:Item ID="2">&lt;&#65;</p:Item>
</p:Root>)",
                                      Limits));
    const TXmlNode Root = Document.DocumentElement();
    EXPECT_EQ(Root.NodeName(), "p:Root");
    EXPECT_EQ(Root.Attribute("xmlns:p"), "urn:x");
    // Only the elements named exactly "p:Item".
    std::vector<QString> Ids;
    // The name is passed to NextSibling too; without it the walk would step onto the unprefixed
    // Item with ID 1, which must not be taken for "p:Item".
    for (TXmlNode Item = Root.FirstChild("p:Item"); !Item.IsNull(); Item = Item.NextSibling("p:Item"))
        Ids.push_back(Item.Attribute("ID"));
    EXPECT_EQ(Ids, (std::vector<QString>{"0", "2"}));
    EXPECT_EQ(Root.FirstChild().NextSibling().Attribute("ID"), "1") << "an empty name takes any element";

    // Saving writes the attributes in the file's order; a set one keeps its place.
    TXmlNode Writable = Document.DocumentElement();
    // A node refers into its document, so what is set through Writable shows in the saved text. Z
    // exists and keeps its first place after the namespace attribute, whereas B is new and goes to
    // the end.
    Writable.SetAttribute("Z", "3");
    Writable.SetAttribute("B", "4");
    const QByteArray Saved = Save(Document);
    EXPECT_TRUE(Saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << Saved.toStdString();
    EXPECT_TRUE(Saved.contains(R"(<p:Root xmlns:p="urn:x" Z="3" A="2" B="4">)")) << Saved.toStdString();
    // Elements are written on lines of their own, indented by four spaces for each level.
    EXPECT_TRUE(Saved.contains("\n    <Item ID=\"1\"/>\n")) << Saved.toStdString();
}

TEST(XmlDocumentTest, AMissingElementReadsAsEmpty)
{
    TXmlDocument Document;
    EXPECT_TRUE(Document.DocumentElement().IsNull());
    TXmlNode Root = Document.CreateDocumentElement("Root");
    // The second FirstChild is called on a node that is already null. Such chains need no check in
    // between, because a missing element answers as an empty one does.
    const TXmlNode Missing = Root.FirstChild("Columns").FirstChild("Column");
    EXPECT_TRUE(Missing.IsNull());
    EXPECT_FALSE(Missing.HasAttribute("ID"));
    // The fallback is returned for an attribute of a missing element as well, so callers can state
    // their default in the same call.
    EXPECT_EQ(Missing.Attribute("ID", "none"), "none");
    EXPECT_TRUE(Missing.NextSibling().IsNull());
    EXPECT_EQ(Missing.NodeName(), QString());
    TXmlNode Null;
    // Reading from a null node is allowed but writing is not: there is no element to hold the
    // change, and dropping it silently would lose data.
    EXPECT_THROW(Null.SetAttribute("A", "1"), EAssertionFailure);
    EXPECT_THROW(Null.AddChild("A"), EAssertionFailure);

    TXmlNode Child = Root.AddChild("Columns");
    // The lookup that found nothing before AddChild now yields the very node it returned, so nodes
    // compare by the element they stand for.
    EXPECT_EQ(Root.FirstChild("Columns"), Child);
    EXPECT_TRUE(Root.NextSibling().IsNull()) << "the document element has no siblings";
}

TEST(XmlDocumentTest, APieceLongerThanTheLimitIsRefused)
{
    // Each kind of piece at the limit (16) is read, one character more refuses the file.
    const TXmlLimits Short{4096, 4, 8, 3, 16};
    struct TCase
    {
        const char *Name;
        QByteArray Fits, TooLong;
    };
    // Markup counts towards the length, except that text is counted between its tags. The comment
    // is 4 + 9 + 3 = 16 characters with its delimiters, the CDATA section 9 + 4 + 3 = 16, and the
    // tag 6 + 7 + 3 = 16 from bracket to bracket.
    const TCase Cases[] = {
        {"text", "<a>" + QByteArray(16, 't') + "</a>", "<a>" + QByteArray(17, 't') + "</a>"},
        {"comment", "<a><!--" + QByteArray(9, 'c') + "--></a>", "<a><!--" + QByteArray(10, 'c') + "--></a>"},
        {"CDATA section", "<a><![CDATA[" + QByteArray(4, 'c') + "]]></a>", "<a><![CDATA[" + QByteArray(5, 'c') + "]]></a>"},
        {"tag", "<a x=\"" + QByteArray(7, 'v') + "\"/>", "<a x=\"" + QByteArray(8, 'v') + "\"/>"},
        {"text after the last tag", "<a/>" + QByteArray(16, ' '), "<a/>" + QByteArray(17, ' ')},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TXmlDocument Document;
        EXPECT_TRUE(Document.LoadFromData(Case.Fits, Short)) << Document.GetErrorText().toStdString();
        EXPECT_FALSE(Document.LoadFromData(Case.TooLong, Short));
        // The message is checked so that a refusal for another reason, such as a slip in the
        // test's own XML, does not pass for this limit.
        EXPECT_TRUE(Document.GetErrorText().contains("longer than 16 characters")) << Document.GetErrorText().toStdString();
    }
}

TEST(XmlDocumentTest, RefusesWhatIsNoPlainDocumentAndKeepsTheOldOne)
{
    struct TCase
    {
        const char *Name;
        QByteArray Content;
        const char *Error;
    };
    // Five elements inside one another, one more than the depth limit of 4.
    const QByteArray Deep = "<a><a><a><a><a/></a></a></a></a>";
    // The sizes are just past each limit: "<a></a>" takes 7 bytes, so 4096 - 6 blanks make 4097,
    // and eight b elements with their parent make nine. Both entity cases expect the message about
    // the document type declaration, so the file is refused for having one, whatever it declares.
    // The UTF-16 case shows that attributes are counted in decoded characters and not in raw
    // bytes.
    const TCase Cases[] = {
        {"empty", "", "not well-formed XML"},
        {"only a declaration", "<?xml version=\"1.0\"?>", "not well-formed XML"},
        {"truncated", "<a><b></a>", "not well-formed XML"},
        {"internal entity", "<!DOCTYPE a [<!ENTITY x \"xx\">]><a>&x;</a>", "document type declaration"},
        {"external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
         "document type declaration"},
        {"undeclared entity", "<a>&x;</a>", "not well-formed XML"},
        {"one level too deep", Deep, "nested deeper than 4 elements"},
        {"one byte too large", "<a>" + QByteArray(4096 - 6, ' ') + "</a>", "larger than 4096 bytes"},
        {"one element too many", "<a>" + QByteArray("<b/>").repeated(8) + "</a>", "more than 8 elements"},
        {"one attribute too many", R"(<a><b w="1" x='=' y="2" z="3"/></a>)", "element \"b\" has more than 3 attributes"},
        // The first limit in document order refuses the file.
        {"too many elements before too many attributes",
         "<a>" + QByteArray("<b/>").repeated(8) + R"(<c w="1" x="2" y="3" z="4"/></a>)", "more than 8 elements"},
        {"too deep before too many attributes", "<a><a><a><a><a/></a></a></a>" + QByteArray(R"(<c w="1" x="2" y="3" z="4"/>)") + "</a>",
         "nested deeper than 4 elements"},
        {"too many attributes before too many elements",
         R"(<a><c w="1" x="2" y="3" z="4"/>)" + QByteArray("<b/>").repeated(8) + "</a>", "element \"c\" has more than 3"},
        {"a control character in an attribute name", "<a b\x01" "c=\"1\"/>", "not well-formed XML"},
        {"a delete character in an attribute name", "<a b\x7f=\"1\"/>", "not well-formed XML"},
        {"too many attributes in UTF-16", Utf16(R"(<a w="1" x="2" y="3" z="4"/>)"), "more than 3 attributes"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TXmlDocument Document;
        // Gives the document content to lose: after every failed load the root must still be
        // "Old", so a load may replace the tree only once it has succeeded.
        Document.CreateDocumentElement("Old");
        EXPECT_FALSE(Document.LoadFromData(Case.Content, Limits));
        EXPECT_TRUE(Document.GetErrorText().contains(Case.Error)) << Document.GetErrorText().toStdString();
        EXPECT_EQ(Document.DocumentElement().NodeName(), "Old");

        QBuffer Buffer;
        Buffer.setData(Case.Content);
        Buffer.open(QIODevice::ReadOnly);
        // The same content through the stream reader, which has to apply the same limits and keep
        // the old tree as well.
        EXPECT_FALSE(Document.LoadFromStream(Buffer, Limits)) << "from a stream";
        EXPECT_EQ(Document.DocumentElement().NodeName(), "Old");
    }
    // Right at the limits is accepted; markup characters inside values, comments,
    // processing instructions and character data count for nothing.
    TXmlDocument Document;
    // What counts is three attributes on a and six elements, a and the five b behind the last
    // equals sign. Were the b tags in the comment and in the CDATA section counted too, there
    // would be 16 elements, and the processing instruction would have four attributes.
    EXPECT_TRUE(Document.LoadFromData(R"(<?pi a="1" b="2" c="3" d="4"?><a x="a>b=c" y='"=' z="">)"
                                      R"(<!-- <b/><b/><b/><b/><b/> d="" --><![CDATA[<b/><b/><b/><b/><b/>]]>)"
                                      R"(= <b/><b/><b/><b/><b/></a>)",
                                      Limits))
        << Document.GetErrorText().toStdString();
    EXPECT_TRUE(Document.LoadFromData(Utf16(R"(<a x="1" y="2" z="3"><b/></a>)"), Limits))
        << Document.GetErrorText().toStdString();
    EXPECT_TRUE(Document.LoadFromData("<a><a><a><a/></a></a></a>", Limits)) << Document.GetErrorText().toStdString();
    // 7 bytes of tags and 4089 blanks make exactly 4096 bytes, the largest size still read.
    EXPECT_TRUE(Document.LoadFromData("<a>" + QByteArray(4096 - 7, ' ') + "</a>", Limits))
        << Document.GetErrorText().toStdString();
    EXPECT_TRUE(Document.LoadFromData("<a>" + QByteArray("<b/>").repeated(7) + "</a>", Limits))
        << Document.GetErrorText().toStdString();
    EXPECT_TRUE(Document.GetErrorText().isEmpty());
}

namespace {

// The line and column (from 1, the column in characters) of the end of Text, counting a
// line feed, a carriage return or both as one line end.
std::pair<int, int> EndPlace(const QString &Text)
{
    int Line = 1, Column = 1;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'\r' || Text[I] == u'\n') {
            if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
                ++I;
            ++Line;
            Column = 1;
        } else if (!Text[I].isLowSurrogate()) {
            // A character outside the basic plane is two units, and its first one has already been
            // counted here. Leaving out the second keeps the column in characters, as the messages
            // give it.
            ++Column;
        }
    }
    return {Line, Column};
}

} // namespace

TEST(XmlDocumentTest, ABadCharacterIsReportedWhereItStands)
{
    // A document of several lines with characters of two, three and four bytes, with and
    // without a declaration or a byte order mark; bad bytes of each kind go in at every
    // character boundary, and the message names the line and column where they stand.
    const QByteArray Body = "<Root A=\"1\">\n  <Item Name=\"Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\" B='x'/>\r\n"
                            "\t<Item>text \xF0\x9F\x98\x80 \xC3\xBC</Item>\r<!-- c -->\n<Last/>\n</Root>\n";
    const QByteArray Heads[] = {"", "<?xml version=\"1.0\"?>\n", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xEF\xBB\xBF"};
    struct TBad
    {
        QByteArray Bytes;
        const char *What; // the bytes the message names
    };
    // The message names as many bytes as could still begin a character. E2 82 is a proper start
    // that lacks its third byte, so both are named; A0 can never follow ED, nor 90 follow F4, so
    // there the first byte stands alone.
    const TBad Bads[] = {
        {"\xFF", "the byte 0xFF is"},
        {"\x80", "the byte 0x80 is"},                 // a lone continuation byte
        {"\xC0\xAF", "the byte 0xC0 is"},             // an overlong form
        {"\xE2\x82", "the bytes 0xE2 0x82 are"},      // cut short before a whole character
        {"\xED\xA0\x80", "the byte 0xED is"},         // a surrogate
        {"\xF4\x90\x80\x80", "the byte 0xF4 is"},     // past U+10FFFF
        {"\xF0\x9F\x98", "the bytes 0xF0 0x9F 0x98 are"},
    };
    // Wide enough that no limit is reached, so each refusal comes from the bad bytes.
    const TXmlLimits Wide{1 << 20, 8, 64, 8};
    int Checked = 0;
    for (const TBad &Bad : Bads) {
        QStringDecoder Qt(QStringConverter::Utf8);
        // The added x ends a sequence that was cut short. Without it the decoder, which keeps
        // state between calls, would wait for the remaining bytes and report no error yet.
        const QString Decoded = Qt.decode(Bad.Bytes + "x");
        ASSERT_TRUE(Qt.hasError()) << "Qt's own decoder refuses " << Bad.What;
        for (const QByteArray &Head : Heads) {
            const QByteArray Data = Head + Body;
            // Runs up to and including the size, so the bad bytes are also tried behind the last
            // character.
            for (qsizetype At = 0; At <= Data.size(); ++At) {
                // Continuation bytes have the form 10xxxxxx. Inserting before one would split the
                // character it belongs to, and the error would then begin at that character and
                // not at the inserted bytes.
                if (At < Data.size() && (uchar(Data[At]) & 0xC0) == 0x80)
                    continue; // inside a character
                const QByteArray Flipped = Data.left(At) + Bad.Bytes + Data.mid(At);
                const QByteArray Before = Head.startsWith("\xEF") && At >= 3 ? Data.mid(3, At - 3) : Data.left(At);
                const auto [Line, Column] = EndPlace(QString::fromUtf8(Before));
                const QString Expected = QStringLiteral("is not well-formed XML (line %1, column %2): %3 not valid UTF-8.")
                                             .arg(Line)
                                             .arg(Column)
                                             .arg(QString::fromLatin1(Bad.What));
                TXmlDocument Document;
                ASSERT_FALSE(Document.LoadFromData(Flipped, Wide)) << Flipped.toStdString();
                ASSERT_TRUE(Document.GetErrorText().contains(Expected))
                    << Document.GetErrorText().toStdString() << "\nexpected: " << Expected.toStdString() << "\nin: " << Flipped.toStdString();
                ++Checked;
            }
        }
    }
    // Guards against loops that skip nearly everything and so pass without having tested anything.
    EXPECT_GT(Checked, 2000);

    // In UTF-16 a surrogate without its pair, in units.
    const QString Text = QString::fromUtf8(Body);
    for (qsizetype At = 0; At <= Text.size(); ++At) {
        // Between the halves of a pair the inserted unit would complete the first half, and the
        // old second half would be left alone one unit further on.
        if (At < Text.size() && Text[At].isLowSurrogate())
            continue;
        // DC00 is the second half of a pair with no first half before it. Stored low byte first it
        // is 00 DC, the order in which the message lists the bytes.
        const QString Flipped = Text.left(At) + QChar(char16_t(0xDC00)) + Text.mid(At);
        QByteArray Data("\xFF\xFE");
        Data += QByteArray(reinterpret_cast<const char *>(Flipped.utf16()), Flipped.size() * 2);
        const auto [Line, Column] = EndPlace(Text.left(At));
        TXmlDocument Document;
        ASSERT_FALSE(Document.LoadFromData(Data, Wide));
        ASSERT_TRUE(Document.GetErrorText().contains(
            QStringLiteral("(line %1, column %2): the bytes 0x00 0xDC are not valid UTF-16.").arg(Line).arg(Column)))
            << Document.GetErrorText().toStdString() << " at " << At;
    }

    // The first fault in document order is the one named.
    TXmlDocument Document;
    EXPECT_FALSE(Document.LoadFromData("<a>\n<b></c>\n\xFF</a>", Wide));
    EXPECT_TRUE(Document.GetErrorText().contains("line 2")) << Document.GetErrorText().toStdString();
    EXPECT_FALSE(Document.GetErrorText().contains("0xFF")) << Document.GetErrorText().toStdString();
    // Now the bad byte comes before the wrong end tag and wins. "<b>" fills columns 1 to 3, which
    // puts the byte in column 4.
    EXPECT_FALSE(Document.LoadFromData("<a>\n<b>\xFF</c>\n</a>", Wide));
    EXPECT_TRUE(Document.GetErrorText().contains("(line 2, column 4): the byte 0xFF is not valid UTF-8."))
        << Document.GetErrorText().toStdString();
    // Declared in another encoding, the same byte is a character.
    EXPECT_TRUE(Document.LoadFromData("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xFF\"/>", Wide))
        << Document.GetErrorText().toStdString();
    // In ISO-8859-1 each byte is the character of the same number, so FF reads as U+00FF and the
    // check for valid UTF-8 must not be applied.
    EXPECT_EQ(Document.DocumentElement().Attribute("b"), QString(QChar(0xFF)));
}

TEST(XmlDocumentTest, AStreamIsReadFromItsPositionToItsEnd)
{
    // A buffer's bytes are taken as they are and a file's read in one piece: either way from
    // where the stream stands, and the stream is left at its end.
    const QByteArray Prefix = "skipped<x/>";
    const QByteArray Document = R"(<a v="1"><b/></a>)";
    QTemporaryFile File;
    ASSERT_TRUE(File.open());
    File.write(Prefix + Document);
    // Closed so that the loop can open it for reading like the buffers; the temporary file itself
    // remains until File is destroyed.
    File.close();
    QBuffer Buffer;
    Buffer.setData(Prefix + Document);
    QBuffer FromStart;
    FromStart.setData(Document);
    // Stream points to the local devices above and does not own them, so they have to outlive the
    // loop.
    struct TCase
    {
        const char *Name;
        QIODevice *Stream;
        qint64 Start;
    } Cases[] = {{"a buffer", &Buffer, Prefix.size()}, {"a buffer from its start", &FromStart, 0}, {"a file", &File, Prefix.size()}};
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(Case.Stream->open(QIODevice::ReadOnly));
        // Has to follow open, which puts the position at the start.
        ASSERT_TRUE(Case.Stream->seek(Case.Start));
        TXmlDocument Loaded;
        ASSERT_TRUE(Loaded.LoadFromStream(*Case.Stream, Limits)) << Loaded.GetErrorText().toStdString();
        EXPECT_EQ(Loaded.DocumentElement().NodeName(), "a");
        EXPECT_EQ(Loaded.DocumentElement().Attribute("v"), "1");
        EXPECT_EQ(Loaded.DocumentElement().FirstChild().NodeName(), "b");
        // The caller finds the stream used up, also when the bytes were taken straight from a
        // buffer without an ordinary read.
        EXPECT_TRUE(Case.Stream->atEnd());
        Case.Stream->close();
    }
}
