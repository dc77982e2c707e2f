/*
 * Makes the sample's records one at a time from fixed tables of invented names and a single
 * pseudo-random stream. Each call of TSampleRecordGenerator::Next draws an airline, an aircraft
 * type, a place, a date and a photo description, then hands the partly filled record to the text
 * methods, which draw from the same stream. The order and number of draws is therefore part of the
 * data: adding, dropping or moving one, or changing a table's length, changes the records that
 * follow. The generator also remembers the registrations it has given out and the pictures it has
 * drawn.
 */
#include "SampleRecords.h"

#include "AircraftPhoto.h"

#include <QStringList>

#include <iterator>

namespace {

// Home is a position in Locations, so reordering that table moves airlines to other airports, and
// its value must stay within 0 to 9.
struct TAirline
{
    const char *Name;
    char Letter; // the registration's second letter
    TLivery Livery;
    int Home;    // index into Locations
};

// The letters differ from row to row, which keeps the registrations of two airlines from ever
// colliding. Rows are drawn with equal chance.
const TAirline Airlines[] = {
    {"Veyra Air", 'V', {0xFFFFFFFF, 0xFF1F3A68, 0xFF5FA8D3, TLogoKind::Chevron}, 0},
    {"Ostrel Airways", 'O', {0xFFF4F4F0, 0xFF1565C0, 0xFFFFC107, TLogoKind::Circle}, 1},
    {"Saffron Coast Airlines", 'S', {0xFFFFFBF2, 0xFFE07B00, 0xFF7A1F1F, TLogoKind::Circle}, 2},
    {"Tern Isle Air", 'T', {0xFFFFFFFF, 0xFF00897B, 0xFFFFD54F, TLogoKind::Stripes}, 3},
    {"Meridel Regional", 'M', {0xFFEEF0F3, 0xFF6A1B9A, 0xFFB0BEC5, TLogoKind::Stripes}, 4},
    {"Karsk Air", 'K', {0xFFE8ECEF, 0xFFB71C1C, 0xFF212121, TLogoKind::Diamond}, 5},
    {"Fjellby Aviation", 'F', {0xFFFFFFFF, 0xFF37474F, 0xFF4FC3F7, TLogoKind::Stripes}, 6},
    {"Amberwyn", 'A', {0xFFFDF6E3, 0xFFFF8F00, 0xFF3E2723, TLogoKind::Circle}, 7},
    {"Greenholt Express", 'G', {0xFFFFFFFF, 0xFF2E7D32, 0xFFC5E1A5, TLogoKind::Diamond}, 8},
    {"Polmere Sky", 'P', {0xFFF5F9FF, 0xFF0D47A1, 0xFFE3F2FD, TLogoKind::Chevron}, 9},
    {"Coral Reach Airlines", 'C', {0xFFFFFFFF, 0xFFE5536B, 0xFF26C6DA, TLogoKind::Circle}, 2},
    {"Highmoor Air Cargo", 'H', {0xFFD9DEE3, 0xFF455A64, 0xFFFFD54F, TLogoKind::Stripes}, 5},
};

// Airframe goes into the photo and Weight into the draw of the type; the other fields end up as
// text in the record.
struct TAircraftType
{
    const char *Name;
    const char *Maker;
    TAirframeKind Airframe;
    int Seats;
    int RangeKm;
    int CruiseKmh;
    const char *Engines;
    int Crew;
    int Weight; // how often the type appears
};

// The weights add up to 46, so the CV-14 Heron with its 10 is drawn for about 22 records in 100.
const TAircraftType AircraftTypes[] = {
    {"Ostwind OW-1 Wren", "Ostwind Works", TAirframeKind::LightSingle, 4, 1200, 230, "one piston engine", 1, 3},
    {"Merle MX-2 Swallow", "Merle Aero", TAirframeKind::BusinessJet, 9, 5600, 830, "two small turbofans", 2, 4},
    {"Halden H-7 Plover", "Halden", TAirframeKind::Turboprop, 68, 1500, 510, "two turboprops", 2, 8},
    {"Halden RJ-5 Linnet", "Halden", TAirframeKind::RegionalJet, 88, 2900, 780, "two rear-mounted turbofans", 2, 7},
    {"Corvane CV-14 Heron", "Corvane", TAirframeKind::NarrowBody, 162, 5400, 830, "two turbofans", 2, 10},
    {"Corvane CV-18 Heron", "Corvane", TAirframeKind::Stretched, 204, 5100, 830, "two turbofans", 2, 6},
    {"Tarrow T-61 Gannet", "Tarrow", TAirframeKind::WideBodyTwin, 290, 11800, 880, "two high-bypass turbofans", 2, 5},
    {"Tarrow T-94 Albatross", "Tarrow", TAirframeKind::WideBodyQuad, 410, 13500, 900, "four turbofans", 3, 3},
};

const char *const Locations[] = {
    "Aldermoor", "Port Keswin", "Brackenford", "Calloway Sound", "Dunmarrow",
    "Eastwick Field", "Fennhaven", "Greyhollow", "Larkspur Bay", "Northmere",
};
constexpr int LocationCount = int(std::size(Locations));

const char *const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

const char *const Nicknames[] = {"Morning Star", "Old Faithful", "Silver Gull", "The Lantern", "Northern Light",
                                 "Blue Heron",   "Tailwind",     "Harbour Belle", "Copper Kettle", "Night Owl"};

const char *const Remarks[] = {"Photographed on a clear day.", "Seen from the viewing terrace.", "Freshly washed.",
                               "Special colours for the summer season.", "Last flight before retirement.",
                               "Spare aircraft."};

// Taking the array by reference lets the compiler supply N, so the index always fits the table.
// Costs one draw when the table has more than one entry.
template <typename T, size_t N>
const T &Pick(TSampleRandom &Random, const T (&Items)[N])
{
    return Items[size_t(Random.Below(int(N)))];
}

// The tables must stay within Latin-1: UTF-8 text in them would come out as wrong characters.
QString L1(const char *Text)
{
    return QString::fromLatin1(Text);
}

// Weighted choice of an aircraft type.
int PickAircraft(TSampleRandom &Random)
{
    int Total = 0;
    for (const TAircraftType &Type : AircraftTypes)
        Total += Type.Weight;
    // Roll is 0 to 45 and each type takes as many values as its weight. A roll of 10 becomes 7
    // after the Wren (3), 3 after the Swallow (4) and -5 after the Plover (8), so the Plover is
    // chosen.
    int Roll = Random.Below(Total);
    for (int I = 0; I < int(std::size(AircraftTypes)); ++I) {
        Roll -= AircraftTypes[I].Weight;
        if (Roll < 0)
            return I;
    }
    // Not reached while the weights are positive: Roll starts below Total, so it turns negative by
    // the last type.
    return 0;
}

// Draws a location other than Not without a retry. It draws from one place fewer and moves results
// from Not upwards by one: with Not = 4, draws 0 to 3 stay and 4 to 8 become 5 to 9.
int OtherLocation(TSampleRandom &Random, int Not)
{
    const int Other = Random.Below(LocationCount - 1);
    return Other >= Not ? Other + 1 : Other;
}

// Builds the key of the picture cache. Whatever changes the drawing has to be in it, or two
// different photos would share one picture. The commas keep the hexadecimal colours apart, and
// each remaining property takes one letter.
QByteArray PhotoKey(const TAircraftPhoto &Photo)
{
    QByteArray Key;
    for (const QRgb Color : {Photo.Livery.Body, Photo.Livery.Primary, Photo.Livery.Secondary})
        Key += QByteArray::number(Color, 16) + ',';
    Key += char('a' + int(Photo.Livery.Logo));
    Key += char('a' + int(Photo.Airframe));
    Key += char('a' + int(Photo.Scene));
    Key += char('a' + int(Photo.Sky));
    Key += char('a' + Photo.Variant);
    Key += Photo.FacingLeft ? 'l' : 'r';
    return Key;
}

} // namespace

// The state advances by a constant and the result is mixed from a copy, so the mixing never feeds
// back into the state. The arithmetic is unsigned and wraps at 64 bits, which the language
// defines.
uint64_t TSampleRandom::Next()
{
    // splitmix64
    uint64_t Z = (FState += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
}

// A bound of 1 or less gives 0 without advancing the stream, which also keeps the remainder from
// dividing by zero.
int TSampleRandom::Below(int Bound)
{
    return Bound <= 1 ? 0 : int(Next() % uint64_t(Bound));
}

// The seed decides the whole table; another one gives entirely different records.
TSampleRecordGenerator::TSampleRecordGenerator() : FRandom(0x4B657374ull)
{
}

TSampleRecordGenerator::~TSampleRecordGenerator() = default;

// Registration, Location and Date must be set before the text methods run, because History reads
// the date and Info reads all three.
TSampleRecord TSampleRecordGenerator::Next()
{
    TSampleRecord Record;
    Record.Id = FIndex + 1;
    const int Airline = FRandom.Below(int(std::size(Airlines)));
    const int Aircraft = PickAircraft(FRandom);
    const TAirline &Line = Airlines[Airline];
    Record.Airline = L1(Line.Name);
    Record.Registration = NewRegistration(Airline);
    Record.Aircraft = L1(AircraftTypes[Aircraft].Name);
    // Most pictures are taken at the airline's home airport.
    Record.Location = L1(Locations[FRandom.Chance(45) ? Line.Home : FRandom.Below(LocationCount)]);
    // The offset is at most 10584 days, so the dates run from 1996-01-01 to 2024-12-23.
    Record.Date = QDate(1996, 1, 1).addDays(FRandom.Below(29 * 365));

    // The casts below rely on scenes and skies being numbered from 0 to 3. Sky 0 comes up both by
    // the 55 percent chance and by a quarter of the other draws, about 66 times in 100.
    TAircraftPhoto Photo;
    Photo.Airframe = AircraftTypes[Aircraft].Airframe;
    Photo.Livery = Line.Livery;
    Photo.Scene = TSceneKind(FRandom.Below(4));
    Photo.Sky = TSkyKind(FRandom.Chance(55) ? 0 : FRandom.Below(4));
    Photo.FacingLeft = FRandom.Chance(30);
    Photo.Variant = FRandom.Below(4);
    // After the sample, a photo in one row of ten, of fewer kinds, keeps a long table's
    // file small and quick to make.
    const bool HasPhoto = FIndex < SampleRowCount ? FRandom.Chance(84) : FIndex % 10 == 0;
    // Past the sample the drawn sky, direction and variant are replaced, which leaves at most 12
    // airlines x 8 types x 4 scenes = 384 different pictures. The photos fall on Ids 201, 211, 221
    // and so on.
    if (FIndex >= SampleRowCount) {
        Photo.Sky = TSkyKind::Day;
        Photo.FacingLeft = false;
        Photo.Variant = 0;
    }
    if (HasPhoto)
        Record.Photo = this->Photo(Photo);

    if (!FRandom.Chance(4))
        Record.History = History(Record, Airline, Aircraft);
    if (!FRandom.Chance(22))
        Record.Info = Info(Record, Aircraft);
    ++FIndex;
    return Record;
}

// Three letters give 26 x 26 x 26 = 17576 registrations per airline; the extra digit makes that
// ten times as many.
QString TSampleRecordGenerator::NewRegistration(int Airline)
{
    // "Q" is no nation's registration prefix.
    for (;;) {
        QString Registration = QStringLiteral("Q%1-").arg(QLatin1Char(Airlines[Airline].Letter));
        for (int I = 0; I < 3; ++I)
            Registration += QLatin1Char(char('A' + FRandom.Below(26)));
        // A long table runs out of three letters: a digit follows.
        if (FRegistrations.size() > 8000)
            Registration += QString::number(FRandom.Below(10));
        // insert reports false for a registration already in use, and the loop then draws another,
        // so no two records share one.
        if (FRegistrations.insert(Registration).second)
            return Registration;
    }
}

// Builds all twelve sentences, then chooses from them. The draws inside the list are thus made
// whether or not a sentence is used, and a braced list is evaluated from left to right, which
// fixes their order.
QString TSampleRecordGenerator::History(const TSampleRecord &Record, int Airline, int Aircraft)
{
    const TAircraftType &Type = AircraftTypes[Aircraft];
    // The aircraft is built 1 to 12 years before the photo, so its delivery in Built + 1 is never
    // later than the photo's year: for 2010, Built lies in 1998 to 2009.
    const int Built = Record.Date.year() - 1 - FRandom.Below(12);
    const int Home = Airlines[Airline].Home;
    const int Away = OtherLocation(FRandom, Home);
    const QString Owner = L1(Airlines[Airline].Name);
    const QString Other = L1(Pick(FRandom, Airlines).Name);
    const QStringList Sentences = {
        QStringLiteral("Built by %1 in %2 as line number %3.").arg(L1(Type.Maker)).arg(Built).arg(40 + FRandom.Below(900)),
        QStringLiteral("Delivered new to %1 in %2 %3 and based at %4 ever since.")
            .arg(Owner, L1(Pick(FRandom, MonthNames)))
            .arg(Built + 1)
            .arg(L1(Locations[Home])),
        QStringLiteral("It flew the %1 to %2 route for %3 years, often twice a day.")
            .arg(L1(Locations[Home]), L1(Locations[Away]))
            .arg(2 + FRandom.Below(9)),
        QStringLiteral("Leased to %1 for %2 summers and returned in its original colours.")
            .arg(Other)
            .arg(2 + FRandom.Below(3)),
        QStringLiteral("Repainted in the current livery during a heavy check at %1.").arg(L1(Locations[Away])),
        QStringLiteral("Its cabin was refitted in %1 with %2 seats and new overhead bins.")
            .arg(Built + 5 + FRandom.Below(6))
            .arg(Type.Seats),
        QStringLiteral("Stored at %1 for %2 months while its engines were overhauled.")
            .arg(L1(Locations[Away]))
            .arg(3 + FRandom.Below(15)),
        QStringLiteral("The crews who flew it most called it \"%1\", and the name was painted under the cockpit.")
            .arg(L1(Pick(FRandom, Nicknames))),
        QStringLiteral("In a winter storm it was the last aircraft to leave %1 before the runway closed for two days.")
            .arg(L1(Locations[Away])),
        QStringLiteral("It carried relief supplies to %1 after the floods and was thanked by the harbour council.")
            .arg(L1(Locations[OtherLocation(FRandom, Away)])),
        QStringLiteral("A bird strike on approach cost it one engine for a month; nobody on board was hurt."),
        QStringLiteral("It took the airline's first passengers on the new night service, with a cake in the galley."),
    };
    // Short, medium and long histories.
    const int Roll = FRandom.Below(100);
    // 40 in 100 histories have 1 or 2 sentences, 35 have 3 or 4, and 25 have 5 to 7.
    const int Count = Roll < 40 ? 1 + FRandom.Below(2) : Roll < 75 ? 3 + FRandom.Below(2) : 5 + FRandom.Below(3);
    QStringList Chosen;
    // The first two sentences tell the beginning; the rest follow in a mixed order.
    Chosen << Sentences[0];
    if (Count > 1)
        Chosen << Sentences[1];
    // Holds the indexes of the sentences not yet used; erasing each one drawn keeps a sentence
    // from appearing twice.
    std::vector<int> Rest;
    for (int I = 2; I < Sentences.size(); ++I)
        Rest.push_back(I);
    while (Chosen.size() < Count && !Rest.empty()) {
        const int At = FRandom.Below(int(Rest.size()));
        Chosen << Sentences[Rest[size_t(At)]];
        Rest.erase(Rest.begin() + At);
    }
    return Chosen.join(QLatin1Char(' '));
}

// Kind sets the length, and the steps add up: 0 to 2 give one remark, 3 to 5 three lines, 6 and 7
// five lines, 8 and 9 seven.
QString TSampleRecordGenerator::Info(const TSampleRecord &Record, int Aircraft)
{
    const TAircraftType &Type = AircraftTypes[Aircraft];
    const int Kind = FRandom.Below(10);
    if (Kind < 3) // one short remark
        return L1(Pick(FRandom, Remarks));
    QStringList Lines;
    Lines << QStringLiteral("Type: %1, made by %2.").arg(L1(Type.Name), L1(Type.Maker))
          << QStringLiteral("Seats: %1. Crew: %2.").arg(Type.Seats).arg(Type.Crew)
          << QStringLiteral("Engines: %1.").arg(L1(Type.Engines));
    if (Kind >= 6)
        Lines << QStringLiteral("Range: about %1 km at %2 km/h.").arg(Type.RangeKm).arg(Type.CruiseKmh)
              << QStringLiteral("Photographed at %1 on %2.").arg(Record.Location, Record.Date.toString(Qt::ISODate));
    if (Kind >= 8)
        Lines << QStringLiteral("Remarks: the registration %1 was issued again after the aircraft that held it "
                                "left the register; older records may show another type under the same letters.")
                     .arg(Record.Registration)
              << QStringLiteral("The photographer notes that the %1 was parked with its doors open and a catering "
                                "truck at the front, so the cabin lights shine through the windows.")
                     .arg(L1(Type.Name));
    // Lists as lines, or the same facts as one paragraph.
    return Lines.join(FRandom.Chance(50) ? QStringLiteral("\n") : QStringLiteral(" "));
}

QByteArray TSampleRecordGenerator::Photo(const TAircraftPhoto &Photo)
{
    // The reference points into the map, so assigning to Png fills the cache. A new key starts
    // with an empty entry, which is what triggers the drawing.
    QByteArray &Png = FPhotos[PhotoKey(Photo)];
    if (Png.isEmpty())
        Png = AircraftPhotoPng(Photo);
    return Png;
}
