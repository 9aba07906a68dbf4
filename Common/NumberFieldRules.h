#pragma once
// Every number field of the program and the rules it reads its text by: how
// many decimals, what range, what a comma means. NumberFieldValidator
// (DialogCommon.h) moves a field's value with these rules; ReadFieldNumber
// judges a text by them, the same way for typed, pasted and set text.
//
// A field takes one plain number: an optional sign, digits and one decimal
// point ('.', or a comma as the table says), with every decimal written
// (a field's decimals are only how it shows a value and how many a key may
// add). Format characters (direction marks, zero-width spaces) are left
// out wherever they stand, white space (line ends and tabs too) around the
// number, and every script's decimal digits are the digits they stand for.
// The commit of a field (OK, Enter, Add Trace Point, Add Sync Point, a press
// that traces with the Contour) refuses every other text with a box that
// names the field, says what is wrong and what to type, and puts the focus
// back into the field; while the text is refused a note under the field
// says the same. Refused are:
// - letters and other signs; an exponent ("3e1": type 30); degrees, minutes
//   and seconds or a compass letter in a Latitude or Longitude field
//   (34°15'30" or 34.5S: type 34.258333 or -34.5);
// - a sign anywhere but at the start;
// - thousands separators: a text with both a full stop and a comma, two
//   commas or two full stops, blanks or apostrophes between digits
//   ("1.234,56", "1,234.56", "1 234,56": type 1234.56);
// - in a whole-number field, any decimals but zeros ("35786.0" is 35786);
// - in the fields whose "comma" column says so, a comma or a full stop
//   followed by exactly three digits and nothing after them, after one to
//   three digits that do not start with 0 ("1,500" and "1.500" are 1500 or
//   1.5: type one);
// - a number outside the field's range.
// A field that holds no number yet, or only a sign or a decimal point, shows
// no note; its commit refuses it as empty or as no number.
#include "CWorld.h"

#include <wx/string.h>

#include <limits>

// What a comma in a field's text means.
enum class CommaRule
{
    // The decimal point: no number of the field reaches 1000, so "48,137"
    // can only be 48.137.
    DecimalPoint,
    // The decimal point, except after one to three digits when exactly three
    // digits follow it and nothing else: "1,500" may be 1500 or 1.5 and is
    // refused, as is "1.500"; "1,5", "34,25" and "0,500" are decimals.
    DecimalUnlessThousands,
    // No decimals in a whole number but zeros ("15.0" is 15); "35,786" is
    // refused as holding a thousands separator, "15,5" as no whole number.
    WholeNumber,
};

struct NumberFieldRule
{
    const char* name; // names the field in its notes and boxes
    int decimals;     // digits after the point shown and typed; 0: a whole number
    double minimum;   // -kNoBound: none
    double maximum;   // kNoBound: none
    CommaRule comma;
    bool degrees;          // degrees-minutes-seconds and compass letters get their own advice
    const char* rangeNote; // said after the range of a refused number, or nullptr
};

constexpr double kNoBound = std::numeric_limits<double>::infinity();

// Latitude and longitude bounds of every coordinate field (the bounds the
// own point-list reader accepts).
constexpr double kMaxFieldLatitude = 90.0;
constexpr double kMaxFieldLongitude = 360.0;

// The circle's radius: half a meridian, to the metre (20003.931 km).
constexpr double kMaxCircleRadiusKm =
    static_cast<double>(static_cast<long long>(CWorld::HalfMeridianKm() * 1000)) / 1000;

// clang-format off
namespace NumberFields {
// Main window, circle, label and globe view dialogs.
constexpr NumberFieldRule Latitude      {"Latitude",    6, -kMaxFieldLatitude,  kMaxFieldLatitude,  CommaRule::DecimalPoint,           true,  nullptr};
constexpr NumberFieldRule Longitude     {"Longitude",   6, -kMaxFieldLongitude, kMaxFieldLongitude, CommaRule::DecimalPoint,           true,  nullptr};
// Main window: the image pixel, shown only.
constexpr NumberFieldRule PixelX        {"X Position",  0, -kNoBound,           kNoBound,           CommaRule::WholeNumber,            false, nullptr};
constexpr NumberFieldRule PixelY        {"Y Position",  0, -kNoBound,           kNoBound,           CommaRule::WholeNumber,            false, nullptr};
// Toolbar: the altitude of traced points in metres; empty is no altitude.
constexpr NumberFieldRule Contour       {"Contour",     6, -kNoBound,           kNoBound,           CommaRule::DecimalUnlessThousands, false, nullptr};
// Distance circle: radius in km (OK stays off for 0 or less), radial spacing in degrees.
constexpr NumberFieldRule Distance      {"Distance",    3, 0.001,               kMaxCircleRadiusKm, CommaRule::DecimalUnlessThousands, false,
                                         "half the way round the Earth: no place is farther from the centre"};
constexpr NumberFieldRule Spacing       {"Spacing",     0, 1,                   kNoBound,           CommaRule::WholeNumber,            false, nullptr};
// AMG entry: zone, and easting and northing in metres.
constexpr NumberFieldRule Zone          {"Zone",        0, 1,                   60,                 CommaRule::WholeNumber,            false, nullptr};
constexpr NumberFieldRule Easting       {"Easting",     1, -kNoBound,           kNoBound,           CommaRule::DecimalUnlessThousands, false, nullptr};
constexpr NumberFieldRule Northing      {"Northing",    1, -kNoBound,           kNoBound,           CommaRule::DecimalUnlessThousands, false, nullptr};
// Globe view: the viewer's height in whole km, at least 1 (the viewpoint stays outside the Earth).
constexpr NumberFieldRule GlobeAltitude {"Altitude",    0, 1,                   kNoBound,           CommaRule::WholeNumber,            false, nullptr};
} // namespace NumberFields
// clang-format on

// A field's text judged by its rules.
struct FieldReading
{
    enum Verdict
    {
        Number,     // taken: value
        Begun,      // empty, or only a sign or a decimal point: no number yet
        Refused,    // no number of the field: why
        OutOfRange, // a number outside the range: value
    };
    Verdict verdict = Begun;
    double value = 0;
    // What is wrong, to follow "<field>: <text> " ("holds a thousands
    // separator: type 1234.56"); empty for Number and Begun.
    wxString why;
};

FieldReading ReadFieldNumber(const wxString& text, const NumberFieldRule& rule);

// "a number from -90 to 90", "a whole number of at least 1".
wxString FieldRangeText(const NumberFieldRule& rule);

// The box a commit shows for the text: the field, the text, what is wrong and
// what the field takes ("Latitude: 1.234,56 holds a thousands separator: type
// 1234.56.\nPlease enter a number from -90 to 90."); empty when the text is a
// number of the field.
wxString FieldRefusal(const wxString& text, const NumberFieldRule& rule);

// The note shown while the field holds the text: the box's first line; empty
// for a number of the field and for a text with no number yet.
wxString FieldNote(const wxString& text, const NumberFieldRule& rule);

// The note for a key typed into the field, which made the text after from
// the text before: why the key is not taken, or empty when it is. A key
// that adds a decimal beyond those the field shows is not taken (a pasted or
// set text keeps every decimal written).
wxString TypedKeyRefusal(const wxString& before, const wxString& after, const NumberFieldRule& rule);
