#pragma once

// Style books: a named look for the application. A book holds a QPalette, a Qt style
// sheet and a tree of named style elements that styled primitives and the theme
// managers look up by name ("gridstyle.background").
//
// Element classes and what they mean:
//   Layout                 a container; draws only its children
//   Text                   a text's look: FontColor and Font; draws its Text, when it has
//                          one, left-aligned and centred vertically
//   Rectangle              Fill, Stroke, StrokeThickness, CornerRadius, trigger fills
//   BrushObject            a named brush (Fill is the brush); draws nothing itself
//   StyleObject            a bitmap drawn as a nine-part image (source rect, cap insets)
//   ButtonStyleTextObject  text colours per button state; draws nothing itself
//
// Style names compare without regard to case.
// Children are placed in their parent's rectangle less the parent's Padding and their
// own Margins; a FixedWidth/FixedHeight keeps that extent (anchored at the top left).

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPalette>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "KestSet.h"
#include "KestTypes.h"

class QPainter;

enum class TStyleElementClass { Layout, Text, Rectangle, BrushObject, StyleObject, ButtonStyleTextObject };

// The trigger properties a style reacts to.
enum class TStyleTrigger { IsPressed, IsMouseOver, IsChecked, IsExpanded };
using TStyleTriggers = TSet<TStyleTrigger>;

enum class TStyleCapMode { Tile, Stretch };

// Fill colours a Rectangle uses while a trigger is on. When several triggers are on,
// the first set colour in the order IsPressed, IsChecked, IsExpanded, IsMouseOver wins.
struct TStyleTriggerColors
{
    std::optional<TAlphaColor> IsPressed;
    std::optional<TAlphaColor> IsMouseOver;
    std::optional<TAlphaColor> IsChecked;
    std::optional<TAlphaColor> IsExpanded;

    // The fill for the given triggers, or nothing when none of them has a colour.
    std::optional<TAlphaColor> ColorFor(TStyleTriggers Triggers) const;
};

// The bitmap of a StyleObject: the part SourceRect of Bitmap (when empty, the whole
// image) is drawn as nine parts; CapInsets (left, top, right, bottom) are the fixed
// corners and edges, the centre and edges are tiled or stretched by CapMode.
struct TStyleBitmap
{
    QImage Bitmap;
    QRectF SourceRect;
    QMarginsF CapInsets;
    TStyleCapMode CapMode = TStyleCapMode::Stretch;
};

// Which sides a Rectangle strokes and which corners it rounds. The defaults are the
// element's own look; a control that shares an element narrows them for one paint.
enum class TStyleSide { Left, Top, Right, Bottom };
enum class TStyleCorner { TopLeft, TopRight, BottomRight, BottomLeft };
struct TStyleRectShape
{
    TSet<TStyleSide> Sides{TStyleSide::Left, TStyleSide::Top, TStyleSide::Right, TStyleSide::Bottom};
    TSet<TStyleCorner> Corners{TStyleCorner::TopLeft, TStyleCorner::TopRight, TStyleCorner::BottomRight,
                               TStyleCorner::BottomLeft};
    bool IsFull() const;
};

class TStyleElement;

// The shape one Rectangle of a painted tree takes instead of its own.
struct TStyleShapeOverride
{
    const TStyleElement *Target = nullptr; // not owned
    TStyleRectShape Shape;
};

// The text one Text element of a painted tree shows instead of its own.
struct TStyleTextOverride
{
    const TStyleElement *Target = nullptr; // not owned
    QString Text;
};

class TStyleElement
{
public:
    TStyleElement(const QString &AStyleName, TStyleElementClass AClass);
    ~TStyleElement();

    TStyleElement(const TStyleElement &) = delete;
    TStyleElement &operator=(const TStyleElement &) = delete;

    QString StyleName;
    TStyleElementClass Class;

    TBrush Fill{TBrushKind::Solid, 0xFFFFFFFF};  // BrushObject: the brush
    TBrush Stroke{TBrushKind::None, 0xFF000000};
    float StrokeThickness = 1;
    float CornerRadius = 0;
    TAlphaColor FontColor = 0xFF000000;            // Text
    QString Text;                                  // Text: its caption
    std::optional<QFont> Font;                     // Text, ButtonStyleTextObject
    TAlphaColor NormalColor = 0xFF000000;          // ButtonStyleTextObject
    TAlphaColor HotColor = 0xFF000000;
    TAlphaColor PressedColor = 0xFF000000;
    TAlphaColor FocusedColor = 0xFF000000;
    TStyleBitmap Bitmap;                           // StyleObject
    std::optional<float> FixedWidth;
    std::optional<float> FixedHeight;
    QMarginsF Margins;
    QMarginsF Padding;
    TStyleTriggerColors TriggerColors;             // Rectangle

    // Takes ownership; answers the added child.
    TStyleElement *AddChild(std::unique_ptr<TStyleElement> Child);
    const std::vector<std::unique_ptr<TStyleElement>> &Children() const { return FChildren; }
    const TStyleElement *Parent() const { return FParent; }

    // A dotted name, each part found depth-first among the descendants of the node
    // found for the previous part (the first part among this node's descendants).
    // nullptr when a part is not found or the name is empty.
    const TStyleElement *FindStyleResource(const QString &Name) const;
    // Depth-first, the node itself first.
    const TStyleElement *FindChildOfClass(TStyleElementClass AClass) const;
    // Depth-first among the descendants (not the node itself), by style name.
    const TStyleElement *FindDescendant(const QString &Name) const;

    // Draws this element and its children into Rect (logical pixels).
    // Override, when given, reshapes the Rectangle it targets; TextOverride replaces the
    // caption of the Text it targets.
    void Paint(QPainter &Painter, const QRectF &Rect, TStyleTriggers Triggers = {},
               const TStyleShapeOverride *Override = nullptr, const TStyleTextOverride *TextOverride = nullptr) const;

    // A deep copy (children included).
    std::unique_ptr<TStyleElement> Clone() const;

private:
    void PaintSelf(QPainter &Painter, const QRectF &Rect, TStyleTriggers Triggers, const TStyleRectShape *Shape,
                   const QString &Caption) const;
    QRectF ChildRect(const TStyleElement &Child, const QRectF &Rect) const;

    std::vector<std::unique_ptr<TStyleElement>> FChildren;
    TStyleElement *FParent = nullptr; // not owned
};

// A malformed style book; the message names its source and what is wrong.
class EStyleBookError : public std::runtime_error
{
public:
    explicit EStyleBookError(const QString &Message);
    QString Message() const { return QString::fromStdString(what()); }
};

class TStyleBook
{
public:
    TStyleBook() = default;
    TStyleBook(const TStyleBook &) = delete;
    TStyleBook &operator=(const TStyleBook &) = delete;

    QString Name;
    QPalette Palette;
    QString StyleSheet;

    // Takes ownership; a second element with the same style name replaces the first.
    TStyleElement *AddElement(std::unique_ptr<TStyleElement> Element);
    const TStyleElement *Element(const QString &StyleName) const;
    const std::vector<std::unique_ptr<TStyleElement>> &Elements() const { return FElements; }

    // The first part of a dotted name is a top-level element, each further part is
    // found depth-first below the node found so far. nullptr when not found.
    const TStyleElement *FindStyleResource(const QString &Name) const;

    // Parses a JSON style book. SourceName names the data in error messages.
    // Throws EStyleBookError for malformed input.
    static std::unique_ptr<TStyleBook> LoadFromData(const QByteArray &Data, const QString &SourceName);
    // Reads the resource through the resource loader (":/kest/<ResourceName>").
    // Throws EStyleBookError when it is missing or malformed.
    static std::unique_ptr<TStyleBook> LoadFromResource(const QString &ResourceName);

    // The platform's default style made from an application palette.
    static std::unique_ptr<TStyleBook> CreateDefault(const QPalette &Palette);

private:
    std::vector<std::unique_ptr<TStyleElement>> FElements;
};
