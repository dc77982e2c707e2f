#pragma once

// The "photos" of the sample database: side views of invented aircraft in an airline's
// livery, drawn with QPainter (paths only, no fonts, so the pixels do not depend on the
// fonts installed) and stored as PNG bytes.
//
// The canvas size follows the airframe (a light single is small and short, a four-engine
// wide-body long and tall) and the scene (a picture in flight has more sky), so the
// pictures have different sizes and aspect ratios and rows showing them differ in height.

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>

enum class TAirframeKind : uint8_t {
    LightSingle,  // high wing, nose propeller
    BusinessJet,  // rear engines, T-tail
    Turboprop,    // high wing, two propellers
    RegionalJet,  // rear engines, T-tail, longer
    NarrowBody,   // twin engines under the wings
    Stretched,    // a longer narrow body
    WideBodyTwin, // two large engines
    WideBodyQuad, // four engines
};

enum class TLogoKind : uint8_t { Circle, Chevron, Stripes, Diamond };

struct TLivery
{
    QRgb Body;      // fuselage
    QRgb Primary;   // cheat line and tail
    QRgb Secondary; // belly stripe and logo
    TLogoKind Logo;
};

enum class TSceneKind : uint8_t { Apron, Runway, Climb, Cruise };
enum class TSkyKind : uint8_t { Day, Morning, Overcast, Dusk };

struct TAircraftPhoto
{
    TAirframeKind Airframe = TAirframeKind::NarrowBody;
    TLivery Livery{};
    TSceneKind Scene = TSceneKind::Apron;
    TSkyKind Sky = TSkyKind::Day;
    bool FacingLeft = false;
    int Variant = 0; // small changes of framing and landscape, 0 .. 3
};

// The picture's pixel size.
QSize PhotoSize(const TAircraftPhoto &Photo);
QImage DrawAircraftPhoto(const TAircraftPhoto &Photo);
// DrawAircraftPhoto encoded as PNG.
QByteArray AircraftPhotoPng(const TAircraftPhoto &Photo);
