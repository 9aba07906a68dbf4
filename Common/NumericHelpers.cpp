/*
 * Math and number-text helpers: degree arcsine, an atan2 that runs from 0 to 2π, longitude
 * wrapping, three-point circles, medians and unit vectors from latitude and longitude. Numbers are
 * written with to_chars and read with strtod_l or wcstod_l in one shared C locale, so a '.' is the
 * decimal point whatever the user's locale. The Pop functions take a number off the front of a
 * string along with the one separator after it, so repeated calls walk a list such as "12,34,56".
 */
#include "NumericHelpers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <string>

double AsinDeg(double x)
{
    // Arguments at or beyond ±1, such as 1.0000000001 from rounding, give ±90 instead of NaN;
    // inside that range asin comes from the identity asin x = atan(x/√(1−x²)).
    if (x >= 1.0)
        return 90.0;
    if (x <= -1.0)
        return -90.0;
    return std::atan(x / std::sqrt(1.0 - x * x)) * ASIN_RAD_TO_DEG;
}

// The result lies in [0, 2π). For y=-1, x=-1, atan(1)=π/4 plus π gives 5π/4; for y=-1, x=1, -π/4
// plus 2π gives 7π/4. At the origin the result is 0.
double Atan2TwoPi(double y, double x)
{
    if (x == 0.0) {
        if (y > 0.0)
            return PROGRAM_HALF_PI;
        if (y < 0.0)
            return PROGRAM_PI + PROGRAM_HALF_PI;
        return 0.0;
    }
    double angle = std::atan(y / x);
    if (x < 0.0)
        angle += PROGRAM_PI;
    else if (y < 0.0)
        angle += PROGRAM_TWO_PI;
    return angle;
}

namespace {
// printf-style "%.*f" / "%.*e" text, independent of the C locale.
std::string PrintDouble(double value, int precision, std::chars_format form)
{
    // A fixed-notation double has at most 309 integer digits, plus a sign and a point, so 400 more
    // than the precision always fits; on failure the result is empty.
    std::string text(static_cast<size_t>(precision) + 400, '\0');
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, form, precision);
    if (result.ec != std::errc())
        return std::string();
    text.resize(static_cast<size_t>(result.ptr - text.data()));
    return text;
}

// The C locale, so that numbers read the same whatever the user's locale.
locale_t CLocale()
{
    // Created once, on the first call, and kept for the life of the program.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}
} // namespace

// out must hold FormatNumberBufferSize chars; the result is not NUL-terminated. Zero, including
// -0, gives "0". Magnitudes below 0.001 or above 1e7 are scientific and keep their zeros
// ("5.000e-04" for 0.0005 at precision 3). Others are fixed with trailing zeros and point cut:
// 12.5 at precision 3 gives "12.500", then "12.5". A failed conversion gives length 0.
size_t FormatNumberChars(double value, int precision, char* out)
{
    if (value == 0.0) {
        out[0] = '0';
        return 1;
    }
    precision = std::clamp(precision, 1, 100);
    const double magnitude = std::fabs(value);
    char* const last = out + FormatNumberBufferSize;
    if (magnitude < 0.001 || magnitude > 10000000.0) {
        const auto result = std::to_chars(out, last, value, std::chars_format::scientific, precision);
        return result.ec == std::errc() ? static_cast<size_t>(result.ptr - out) : 0;
    }
    const auto result = std::to_chars(out, last, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return 0;
    size_t length = static_cast<size_t>(result.ptr - out);
    while (length > 0 && out[length - 1] == '0')
        --length;
    if (length > 0 && out[length - 1] == '.')
        --length;
    return length;
}

void AppendFormattedNumber(std::string& out, double value, int precision)
{
    char text[FormatNumberBufferSize];
    out.append(text, FormatNumberChars(value, precision, text));
}

wxString FormatNumber(double value, int precision)
{
    char text[FormatNumberBufferSize];
    return wxString::FromAscii(text, FormatNumberChars(value, precision, text));
}

void AppendExactNumber(std::string& out, double value)
{
    char text[FormatNumberBufferSize];
    // Without a precision to_chars gives the shortest text that reads back
    // as the same double.
    const auto result = std::to_chars(text, text + sizeof text, value);
    if (result.ec == std::errc())
        out.append(text, static_cast<size_t>(result.ptr - text));
}

wxString FormatExact(double value)
{
    std::string text;
    AppendExactNumber(text, value);
    return wxString::FromAscii(text.c_str());
}

// The result lies in [-180, 180); NaN and infinities pass through. 540 folds to 180, then -180;
// -190 stays -190 after fmod, then becomes 170.
double WrapLongitude(double lon)
{
    if (!std::isfinite(lon) || (lon >= -180 && lon < 180))
        return lon;
    // fmod is exact, and so is a turn taken from a remainder beyond a half turn.
    double folded = std::fmod(lon, 360.0);
    if (folded >= 180)
        folded -= 360;
    else if (folded < -180)
        folded += 360;
    return folded;
}

wxString FormatFixed(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 100);
    return wxString::FromAscii(PrintDouble(value, decimals, std::chars_format::fixed).c_str());
}

wxString FormatTrimmed(double value, int decimals)
{
    wxString text = FormatFixed(value, decimals);
    // Zeros are cut only after a point, so "100" keeps its zeros.
    if (text.find('.') != wxString::npos) {
        while (text.EndsWith("0"))
            text.RemoveLast();
        if (text.EndsWith("."))
            text.RemoveLast();
    }
    // Rounding can leave a bare minus: -0.0004 at 3 decimals is "-0.000", then "-0".
    if (text == "-0")
        text = "0";
    return text;
}

namespace {
// The rule of the point-list readers: a token that begins with a letter (after
// white space and an optional sign) is text, whatever strtod makes of it
// ("nan", "Inf", "Nanjing"); a numeral is read as strtod reads it, an
// overflowing one as an infinity. So NaN never comes out.
size_t ParseLeading(const wxString& text, double& value, bool overflow)
{
    // On any refusal the result is 0 and value stays 0. A returned length counts from the start of
    // text, leading blanks included.
    value = 0;
    // Copy the leading token (white space, then up to a separator) as ASCII.
    char small[128];
    std::string large;
    char* buf = small;
    size_t n = 0;
    bool inToken = false;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        // A non-ASCII character ends the copy even before the token begins, so such a text reads
        // as no number.
        if (!c.IsAscii() || c == 0)
            break;
        const char ch = static_cast<char>(c.GetValue());
        const bool blank =
            ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
        if (inToken && (blank || ch == ',' || ch == ';' || ch == '"'))
            break;
        inToken = inToken || !blank;
        // The +1 keeps room for the terminator: at 127 characters the copy moves into the string.
        if (buf == small && n + 1 >= sizeof small) {
            large.assign(small, n);
            buf = nullptr;
        }
        if (buf == small)
            small[n] = ch;
        else
            large.push_back(ch);
        ++n;
    }
    if (n == 0)
        return 0;
    const char* start = small;
    if (buf == small)
        small[n] = 0;
    else
        start = large.c_str();
    const char* first = start;
    while (std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    if (*first == '+' || *first == '-')
        ++first;
    if (std::isalpha(static_cast<unsigned char>(*first)))
        return 0;
    char* end = nullptr;
    const double v = strtod_l(start, &end, CLocale());
    // ParseLeadingNumber refuses an overflowing numeral ("1e999") as no number; ReadLeadingNumber
    // takes it as an infinity.
    if (end == start || (!overflow && !std::isfinite(v)))
        return 0;
    value = v;
    return static_cast<size_t>(end - start);
}
} // namespace

size_t ParseLeadingNumber(const wxString& text, double& value)
{
    return ParseLeading(text, value, false);
}

size_t ReadLeadingNumber(const wxString& text, double& value)
{
    return ParseLeading(text, value, true);
}

// The whole text must be used: "2.5" is taken, while "2.5 " and " 2.5," are refused because the
// stop at the blank or comma leaves text over.
bool ParseWholeNumber(const wxString& text, double& value)
{
    double v = 0;
    const size_t used = ParseLeadingNumber(text, v);
    if (used == 0 || used != text.length())
        return false;
    value = v;
    return true;
}

void CircleFrom3Points(const wxRealPoint& a, const wxRealPoint& b, const wxRealPoint& c,
                       wxRealPoint& centre, double& radius)
{
    const double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y, x3 = c.x, y3 = c.y;
    const double x12 = x1 - x2, x13 = x1 - x3;
    const double y12 = y1 - y2, y13 = y1 - y3;
    const double x21 = x2 - x1, x31 = x3 - x1;
    const double y21 = y2 - y1, y31 = y3 - y1;
    const double sx13 = x1 * x1 - x3 * x3, sy13 = y1 * y1 - y3 * y3;
    const double sx21 = x2 * x2 - x1 * x1, sy21 = y2 * y2 - y1 * y1;

    // f and g are the coefficients of x²+y²+2gx+2fy+c=0 through the three points, so the centre is
    // (-g, -f). Collinear points zero both denominators, and centre and radius then come out
    // non-finite.
    const double f =
        (sx13 * x12 + sy13 * x12 + sx21 * x13 + sy21 * x13) / (2.0 * (y31 * x12 - y21 * x13));
    const double g =
        (sx13 * y12 + sy13 * y12 + sx21 * y13 + sy21 * y13) / (2.0 * (x31 * y12 - x21 * y13));
    const double cc = -x1 * x1 - y1 * y1 - 2.0 * g * x1 - 2.0 * f * y1;
    centre = wxRealPoint(-g, -f);
    radius = std::sqrt(g * g + f * f - cc);
}

// values is sorted in place, so the caller's order is lost. Empty gives 0. {3,1,2,4} sorts to
// 1,2,3,4, and the result is (3+2)/2 = 2.5.
double Median(std::vector<double>& values)
{
    const size_t n = values.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return values[0];
    // NaNs sort last so that the ordering stays strict and weak.
    std::sort(values.begin(), values.end(), [](double lhs, double rhs) {
        return lhs < rhs || (!std::isnan(lhs) && std::isnan(rhs));
    });
    if (n % 2 == 1)
        return values[(n - 1) / 2];
    return (values[n / 2] + values[n / 2 - 1]) * 0.5;
}

Vec3d LatLongToUnitVector(double lat, double lon)
{
    const double phi = std::fmod(lat, 360.0) * DEG_TO_RAD;
    const double lambda = std::fmod(lon, 360.0) * DEG_TO_RAD;
    const double cosPhi = std::cos(phi);
    // Longitude 0 points along y and the north pole along z: lat 0, lon 90 gives (1, 0, 0).
    return Vec3d(cosPhi * std::sin(lambda), cosPhi * std::cos(lambda), std::sin(phi));
}

namespace {
// Removes the number and the one character after it; an absent number
// removes nothing.
void ConsumeNumber(wxString& text, const wchar_t* start, const wchar_t* end)
{
    if (end == start)
        return;
    size_t used = size_t(end - start);
    // The character after the number, a separator such as ',', goes too when there is one.
    if (used < text.length())
        ++used;
    text.erase(0, used);
}
} // namespace

double PopDouble(wxString& text, bool* found)
{
    const wxWCharBuffer buffer = text.wc_str();
    const wchar_t* start = buffer.data();
    wchar_t* end = nullptr;
    const double value = wcstod_l(start, &end, CLocale());
    ConsumeNumber(text, start, end);
    if (found)
        *found = end != start;
    // With no number the text is left as it was, the result is 0 and *found is false; leading
    // white space is skipped by wcstod_l.
    return end == start ? 0 : value;
}

bool PopWholeInt(wxString& text, int& value)
{
    const wxWCharBuffer buffer = text.wc_str();
    const wchar_t* start = buffer.data();
    wchar_t* end = nullptr;
    errno = 0;
    const long long read = std::wcstoll(start, &end, 10);
    const bool overflow = errno == ERANGE;
    ConsumeNumber(text, start, end);
    // A text with no number counts as success with value 0.
    if (end == start) {
        value = 0;
        return true;
    }
    // An out-of-range value is clamped and reported as false: "99999999999,5" gives INT_MAX and
    // false, and leaves "5".
    value = read > INT_MAX ? INT_MAX : read < INT_MIN ? INT_MIN : int(read);
    return !overflow && read >= INT_MIN && read <= INT_MAX;
}
