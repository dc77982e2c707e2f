/*
 * Supplies the inputs of a parameterized test that writes each Content to a temporary file, loads
 * it into a four-column grid and compares the grid's state before and after. The macros wrap one
 * bad attribute in an otherwise complete document, so a row states just its fault and the message
 * expected for it. Rows that need another shape, such as a cut-off file or a wrong root, spell
 * their text out.
 */
#pragma once

// The table of malformed layout files: each is refused with the view exactly as it was and
// a reason that contains Error. The banded view runs it too, with its own rows added.

#include <ostream>
#include <vector>

struct TMalformedCase
{
    // Serves as both the temporary file's name and the test's name, so it must be unique in the
    // table and hold nothing but letters, digits and underscores.
    const char *Name;
    // Written to the file as a C string, so a zero byte would end the content early.
    const char *Content;
    const char *Error; // a part of the reason the grid gives
};

// GoogleTest finds this by argument-dependent lookup, which keeps whole XML documents out of the
// test output.
inline void PrintTo(const TMalformedCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

#define KEST_LAYOUT_HEAD "<?xml version=\"1.0\"?><Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Type=\"layout\" Version=\"1.0\">"
#define KEST_LAYOUT_TAIL "</Vorlan:GridStorage>"
// Column 0 comes first with a valid change, hiding it, so a loader that applied elements as it
// read them would fail the unchanged-view check. It also makes the bad element number 2, as the
// messages say. Attrs must be a string literal, since the pieces join by literal concatenation.
#define KEST_LAYOUT_COLUMN(Attrs) KEST_LAYOUT_HEAD "<Vorlan:Columns><Vorlan:Column ID=\"0\" Visible=\"False\"/><Vorlan:Column " Attrs "/></Vorlan:Columns>" KEST_LAYOUT_TAIL
// The same valid first column, with the fault one level deeper: Width="nan" lands in the data of
// column 1, and the message names that column.
#define KEST_LAYOUT_DATA(Attrs) KEST_LAYOUT_HEAD "<Vorlan:Columns><Vorlan:Column ID=\"0\" Visible=\"False\"/><Vorlan:Column ID=\"1\"><Vorlan:TabularData " Attrs "/></Vorlan:Column></Vorlan:Columns>" KEST_LAYOUT_TAIL

inline const std::vector<TMalformedCase> &MalformedLayoutCases()
{
    // The ranges in the messages depend on the loading grid having four columns: VisualIndex 4 is
    // one past the last position, 3, while GroupIndex also accepts -1, so -2 is the first value
    // below its range.
    static const std::vector<TMalformedCase> Cases = {
        TMalformedCase{"Empty", "", "not well-formed XML"},
        TMalformedCase{"Truncated", KEST_LAYOUT_HEAD "<Vorlan:Columns><Vorlan:Column ID=\"0\" Visible=\"Fal", "not well-formed XML"},
        TMalformedCase{"WrongRoot", "<Vorlan:Storage Type=\"layout\" Version=\"1.0\"/>", "root element"},
        TMalformedCase{"OtherVersion", "<Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Version=\"2.0\"/>", "version"},
        TMalformedCase{"MissingID", KEST_LAYOUT_COLUMN("Visible=\"False\""), "element \"Vorlan:Column\" number 2 has no \"ID\""},
        TMalformedCase{"NonNumericID", KEST_LAYOUT_COLUMN("ID=\"one\""), "\"Vorlan:Column\" number 2 has ID=\"one\": it must be a whole number"},
        TMalformedCase{"DuplicateID", KEST_LAYOUT_COLUMN("ID=\"0\""), "\"Vorlan:Column\" number 2 repeats the \"ID\" 0"},
        TMalformedCase{"UnknownIconName", KEST_LAYOUT_COLUMN("ID=\"1\" IconApperance=\"IconSideways\""),
                       "\"Vorlan:Column\" of column 1 has IconApperance=\"IconSideways\": it must be one of \"IconInvisible\""},
        TMalformedCase{"AlignmentOutOfRange", KEST_LAYOUT_COLUMN("ID=\"1\" TextAlignment=\"7\""),
                       "TextAlignment=\"7\": it must be a whole number from 0 to 2"},
        TMalformedCase{"ElideModeOutOfRange", KEST_LAYOUT_COLUMN("ID=\"1\" TextElideMode=\"-1\""), "TextElideMode=\"-1\""},
        TMalformedCase{"NotABoolean", KEST_LAYOUT_COLUMN("ID=\"1\" Visible=\"maybe\""), "Visible=\"maybe\": it must be \"True\" or \"False\""},
        TMalformedCase{"NaNWidth", KEST_LAYOUT_DATA("Width=\"nan\""), "\"Vorlan:TabularData\" of column 1 has Width=\"nan\": it must be a finite number"},
        TMalformedCase{"InfiniteWidth", KEST_LAYOUT_DATA("Width=\"inf\""), "Width=\"inf\""},
        TMalformedCase{"NonNumericWidth", KEST_LAYOUT_DATA("Width=\"wide\""), "Width=\"wide\""},
        TMalformedCase{"HugeWidth", KEST_LAYOUT_DATA("Width=\"1e400\""), "Width=\"1e400\""},
        TMalformedCase{"VisualIndexOutOfRange", KEST_LAYOUT_DATA("VisualIndex=\"4\""), "VisualIndex=\"4\": it must be a whole number from 0 to 3"},
        TMalformedCase{"NegativeVisualIndex", KEST_LAYOUT_DATA("VisualIndex=\"-1\""), "VisualIndex=\"-1\""},
        TMalformedCase{"GroupIndexBelowMinusOne", KEST_LAYOUT_DATA("GroupIndex=\"-2\""), "GroupIndex=\"-2\": it must be a whole number from -1 to 3"},
        TMalformedCase{"GroupIndexOutOfRange", KEST_LAYOUT_DATA("GroupIndex=\"9\""), "GroupIndex=\"9\""},
        TMalformedCase{"SortOrderOutOfRange", KEST_LAYOUT_DATA("SortOrder=\"3\""), "SortOrder=\"3\""},
        TMalformedCase{"BadOption", KEST_LAYOUT_HEAD "<Vorlan:Misc><Vorlan:Options GroupSummary=\"5\"/></Vorlan:Misc>" KEST_LAYOUT_TAIL,
                       "\"Vorlan:Options\" has GroupSummary=\"5\""},
        TMalformedCase{"ControlCharacterInAnAttributeName", KEST_LAYOUT_COLUMN("ID=\"1\" Vis\x01" "ible=\"False\""), "not well-formed XML"},
        TMalformedCase{"DeepNesting", KEST_LAYOUT_HEAD "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
                                           "</a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a>" KEST_LAYOUT_TAIL,
                       "nested deeper"},
        TMalformedCase{"EntityDeclaration",
                       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"False\">]>"
                       "<Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Version=\"1.0\"><Vorlan:Columns>"
                       "<Vorlan:Column ID=\"0\" Visible=\"&e;\"/></Vorlan:Columns></Vorlan:GridStorage>",
                       "document type declaration"}};
    return Cases;
}
