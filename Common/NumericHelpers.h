// Small numeric helpers shared by the whole program: the program's own angle
// constants, angle helpers, locale-free number reading and formatting, plane
// circles, medians and unit vectors on the sphere.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cmath>
#include <string>
#include <vector>

// The program's own value of pi (fourteen decimals). Every angle computation
// of the program uses these constants, not M_PI.
constexpr double PROGRAM_PI = 3.14159265358979;
constexpr double PROGRAM_HALF_PI = 1.570796326794895;
constexpr double PROGRAM_TWO_PI = 6.28318530717958;
constexpr double DEG_TO_RAD = 0.017453292519943278;
constexpr double RAD_TO_DEG = 57.29577951308238;
// Used by AsinDeg only.
constexpr double ASIN_RAD_TO_DEG = 57.2957795130823;

// Arcsine in degrees; x >= 1 gives exactly 90, x <= -1 exactly -90.
double AsinDeg(double x);

// Polar angle of the plane point (x, y) in radians, in [0, 2 pi).
double Atan2TwoPi(double y, double x);

// Shortest readable text of a number with '.' as decimal point whatever the
// locale: "0" for zero, exponent form for |value| < 0.001 or > 10000000,
// otherwise fixed form with trailing zeros and a trailing '.' removed.
// Precision is clamped into [1, 100].
wxString FormatNumber(double value, int precision);
// The same text as bytes: written into out, which holds at least
// FormatNumberBufferSize characters; returns the length (no terminating zero).
constexpr size_t FormatNumberBufferSize = 128;
size_t FormatNumberChars(double value, int precision, char* out);
// Appends FormatNumber's text to a byte string.
void AppendFormattedNumber(std::string& out, double value, int precision);

// The shortest text that reads back as exactly the same double, with '.'
// whatever the locale, in fixed or exponent form, whichever is shorter
// (0.36 is "0.36", 2.309258348 is "2.309258348", 1e-09 is "1e-09").
wxString FormatExact(double value);
// Appends FormatExact's text to a byte string.
void AppendExactNumber(std::string& out, double value);

// Fixed-point text with '.' whatever the locale: FormatFixed(1.5, 3) is
// "1.500". Decimals are clamped into [0, 100]; non-finite values give "inf",
// "-inf" or "nan".
wxString FormatFixed(double value, int decimals);

// FormatFixed with trailing zeros and a trailing '.' removed, and "-0" given
// as "0": FormatTrimmed(12.345678901, 6) is "12.345679", (10.0, 6) is "10".
wxString FormatTrimmed(double value, int decimals);

// Reads a number at the front of the text the way wcstod does (leading white
// space, sign, exponent), always with '.' as the decimal point. Returns how
// many characters it used; 0 when there is no number. A token that begins
// with a letter after its sign is text, not a number ("nan", "-Inf",
// "Nanjing"), and an overflowing numeral ("1e400") counts as no number here.
// The value is 0 whenever no number is read.
size_t ParseLeadingNumber(const wxString& text, double& value);
// ParseLeadingNumber that reads an overflowing numeral as an infinity of its
// sign ("1e400", "-1e999"), so that range checks refuse it; words are text
// as above. Never gives NaN.
size_t ReadLeadingNumber(const wxString& text, double& value);

// True when the whole text is one finite number (leading white space
// allowed); the value is left alone otherwise.
bool ParseWholeNumber(const wxString& text, double& value);

// Field readers of the separated-value text files: each removes the number at
// the front of the text (leading white space allowed, '.' whatever the locale)
// together with the one character after it; with no number at the front
// nothing is removed and the value is 0.
// PopDouble reads infinities, NaN and overflow as such, so that range checks
// can reject them; found tells whether a number was there.
double PopDouble(wxString& text, bool* found = nullptr);
// A base-10 integer; false when it does not fit an int (the value is then
// clamped to the int range).
bool PopWholeInt(wxString& text, int& value);

// Centre and radius of the plane circle through a, b and c. No check: three
// collinear points or two equal ones give infinite or NaN results.
void CircleFrom3Points(const wxRealPoint& a, const wxRealPoint& b, const wxRealPoint& c,
                       wxRealPoint& centre, double& radius);

// Sorts values ascending in place (NaNs last) and returns the median; 0 for an
// empty vector.
double Median(std::vector<double>& values);

// Brings a longitude back by one turn when it lies beyond +-180 degrees
// (one step only: -180 and 180 stay as they are).
inline double WrapLongitudeOnce(double lon)
{
    if (lon > 180)
        lon -= 360;
    if (lon < -180)
        lon += 360;
    return lon;
}

// A longitude brought into [-180, 180) by whole turns (exactly: 197.5 gives
// -162.5, 180 gives -180); one already there, or one that is not finite,
// comes back unchanged.
double WrapLongitude(double lon);

// Double-precision vector in space (x, y, z).
struct Vec3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3d() = default;
    Vec3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    Vec3d operator+(const Vec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3d operator-(const Vec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3d& o) const { return !(*this == o); }

    double Dot(const Vec3d& o) const { return x * o.x + y * o.y + z * o.z; }
    double Length() const { return std::sqrt(Dot(*this)); }
    Vec3d Cross(const Vec3d& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // Vector of length 1 in the same direction; a zero (or non-finite length)
    // vector comes back as the zero vector.
    Vec3d Normalised() const
    {
        const double len = Length();
        if (!(len > 0.0) || !std::isfinite(len))
            return {};
        return {x / len, y / len, z / len};
    }
};

// Unit vector of a latitude/longitude (degrees) on the sphere:
// x = cos(lat) sin(lon), y = cos(lat) cos(lon), z = sin(lat).
Vec3d LatLongToUnitVector(double lat, double lon);
