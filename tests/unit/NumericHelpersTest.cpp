/*
 * Pins the program's numeric helpers to exact results: its own angle constants, the number
 * formatters and readers that fields and file writers share, and small geometry routines for
 * angles, circles, medians, unit vectors and 3D vectors. Each test walks a table of cases through
 * one helper and compares the text or value exactly, or within a stated tolerance where
 * trigonometry is involved. The formatting tests also check that the byte-appending forms give the
 * same text as the wxString forms. The reading tests seed their outputs with 99 or -5, which tells
 * a helper that leaves a value alone apart from one that writes zero.
 */
#include "NumericHelpers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <limits>

namespace {
// Quiet NaN and infinity feed the cases where formatters must still print readable text and
// readers and geometry must still return.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(NumericHelpers, ConstantsAreTheProgramsOwn)
{
    // Exact equality holds these constants to the program's own digits; PROGRAM_PI lies below
    // M_PI, so angles the program computes can differ from the library's in the last places.
    EXPECT_EQ(PROGRAM_PI, 3.14159265358979);
    EXPECT_LT(PROGRAM_PI, M_PI);
    EXPECT_EQ(PROGRAM_HALF_PI, 1.570796326794895);
    EXPECT_EQ(PROGRAM_TWO_PI, 6.28318530717958);
    EXPECT_EQ(DEG_TO_RAD, 0.017453292519943278);
    EXPECT_EQ(RAD_TO_DEG, 57.29577951308238);
    // ASIN_RAD_TO_DEG carries fewer digits than RAD_TO_DEG and is checked on its own, so the two
    // factors are not the same value.
    EXPECT_EQ(ASIN_RAD_TO_DEG, 57.2957795130823);
}

TEST(NumericHelpers, FormatNumber)
{
    struct Case
    {
        double value;
        int precision;
        const char* expected;
    };
    // The cases show where plain form gives way to exponent form. 10000000.0 prints plain because
    // it has no fraction, while 10000000.5 at precision 6 becomes 1.000000e+07, and 0.0001
    // switches while 0.001 does not. Plain form drops trailing zeros and prints -0.0 as 0.
    // Exponent form keeps the precision's zeros, so 1.5e-7 at precision 2 gives 1.50e-07.
    const Case cases[] = {
        {0.0, 6, "0"},
        {-0.0, 6, "0"},
        {0.0, 3, "0"},
        {-0.0, 1, "0"},
        {12.5, 6, "12.5"},
        {100.0, 6, "100"},
        {-33.8688, 6, "-33.8688"},
        {10000000.0, 6, "10000000"},
        {10000000.5, 6, "1.000000e+07"},
        {0.001, 6, "0.001"},
        {0.0001, 6, "1.000000e-04"},
        {-0.0001, 6, "-1.000000e-04"},
        {-2.5, 3, "-2.5"},
        {1234567.0, 6, "1234567"},
        {151.2093, 6, "151.2093"},
        {1.0 / 3.0, 6, "0.333333"},
        {2.0 / 3.0, 3, "0.667"},
        {123.4564, 3, "123.456"},
        {-9999.0, 3, "-9999"},
        {1e300, 6, "1.000000e+300"},
        {1.5e-7, 2, "1.50e-07"},
        {45.0000001, 6, "45"},
        {99.9999999, 6, "100"},
        // Precision below 1 is taken as 1, so no integer digit is stripped.
        {100.0, 0, "100"},
        {12.25, -3, "12.2"},
        // Non-finite values give readable text, never a crash.
        {kInf, 6, "inf"},
        {-kInf, 6, "-inf"},
        {kNaN, 6, "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.precision), wxString(c.expected))
            << "value " << c.value << " precision " << c.precision;
        // The byte form the file writers use gives the same text, appended.
        std::string bytes = "x,";
        AppendFormattedNumber(bytes, c.value, c.precision);
        // Appending after "x," shows that the byte form adds to the string and keeps what was
        // already there.
        EXPECT_EQ(bytes, std::string("x,") + c.expected)
            << "value " << c.value << " precision " << c.precision;
    }
    // The longest texts fit the buffer: 100 decimals in both forms.
    char text[FormatNumberBufferSize];
    // At 100 decimals, -1e300 takes a sign, one digit, a point, 100 decimals and e+300, which is
    // 1+1+1+100+5 = 108 characters. Plain -9999999.25 drops its trailing zeros and comes to 11.
    EXPECT_EQ(FormatNumberChars(-1e300, 100, text), 108u); // -1.000...e+300
    EXPECT_EQ(FormatNumberChars(-9999999.25, 100, text), 11u);
    // A value just above 0.001 stays in plain form, so 100 decimals after "-0." must still fit the
    // buffer.
    EXPECT_LE(FormatNumberChars(-0.0010000000000000002, 100, text), FormatNumberBufferSize);
}

// These number texts never follow the process locale; the unit suite also
// runs under a comma-decimal locale.
TEST(NumericHelpers, FormatFixed)
{
    struct Case
    {
        double value;
        int decimals;
        const char* expected;
    };
    // Rounding follows the stored binary value, and ties go to even: 2.5 gives 2, 3.5 gives 4 and
    // 0.125 gives 0.12. At 20 decimals, 1.0/3.0 shows the digits the double really holds instead
    // of endless 3s. Unlike FormatTrimmed, -0.0000001 keeps its minus sign.
    const Case cases[] = {
        {1.5, 3, "1.500"},
        {10.0, 0, "10"},
        {0.0, 2, "0.00"},
        {-0.0000001, 6, "-0.000000"},
        {-1.25, 1, "-1.2"}, // exact tie: to even
        {0.125, 2, "0.12"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {12.345678901, 6, "12.345679"},
        {1.0 / 3.0, 20, "0.33333333333333331483"},
        {1e22, 1, "10000000000000000000000.0"},
        {-1152921504606846976.0, 0, "-1152921504606846976"},
        // Decimals below 0 are taken as 0.
        {12.7, -3, "13"},
        {kInf, 3, "inf"},
        {-kInf, 3, "-inf"},
        {kNaN, 3, "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), wxString(c.expected))
            << "value " << c.value << " decimals " << c.decimals;

    // Decimals are clamped to 100, and the largest double still fits.
    EXPECT_EQ(FormatFixed(1.5, 150), "1.5" + wxString('0', 99));
    // The most negative double at 100 decimals needs a sign, 309 whole digits, a point and 100
    // decimals, the sum the length check adds up.
    const wxString largest = FormatFixed(-std::numeric_limits<double>::max(), 100);
    EXPECT_EQ(largest.length(), 1u + 309 + 1 + 100);
    EXPECT_TRUE(largest.StartsWith("-17976931348623157")) << largest;
}

TEST(NumericHelpers, FormatExactIsTheShortestTextThatReadsBack)
{
    struct Case
    {
        double value;
        const char* expected;
    };
    // Each value prints with the fewest digits that read back to the same double, and exponent
    // form is chosen where it is shorter. Unlike the other formatters, -0.0 keeps its sign here.
    const Case cases[] = {
        {2.309258348, "2.309258348"},
        {0.36, "0.36"},
        {-0.0125, "-0.0125"},
        {89.123456789, "89.123456789"},
        {132.010745, "132.010745"},
        {0.1 + 0.2, "0.30000000000000004"}, // no rounding to fewer digits than it needs
        {1.0 / 3, "0.3333333333333333"},
        {-1e-9, "-1e-09"},
        {1e-4, "1e-04"}, // shorter than 0.0001
        {42164570, "42164570"},
        {0, "0"},
        {-0.0, "-0"},
        {1e21, "1e+21"},
        {5e-324, "5e-324"},
        {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        const wxString text = FormatExact(c.value);
        EXPECT_EQ(text, wxString(c.expected)) << "value " << c.value;
        // back starts at 1, so a read that fails shows as a mismatch.
        double back = 1;
        const std::string plain = text.ToStdString();
        // from_chars reads without the locale, so the text must read back the same under the
        // comma-decimal locale the suite also runs in.
        std::from_chars(plain.data(), plain.data() + plain.size(), back);
        // The sign check catches -0 reading back as 0, which the equality below would accept
        // because -0.0 == 0.0.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << plain;
        EXPECT_EQ(back, c.value) << plain;
        std::string appended = "x";
        AppendExactNumber(appended, c.value);
        EXPECT_EQ(appended, "x" + plain);
    }
}

TEST(NumericHelpers, FormatTrimmed)
{
    struct Case
    {
        double value;
        int decimals;
        const char* expected;
    };
    // Rounding to the decimals comes first and trailing zeros are dropped after it. A value that
    // rounds to zero prints 0 with no sign: -0.0000004 gives 0, while -0.0000006 rounds to
    // -0.000001. Ties go to even, so -2.5 at no decimals gives -2.
    const Case cases[] = {
        {12.345678901, 6, "12.345679"},
        {10.0, 6, "10"},
        {0.5, 6, "0.5"},
        {0.0, 6, "0"},
        {-0.0, 6, "0"},
        {-0.0000001, 6, "0"},
        {-0.0000004, 6, "0"},
        {-0.0000006, 6, "-0.000001"},
        {-12.5, 6, "-12.5"},
        {-33.8688, 6, "-33.8688"},
        {151.2093, 6, "151.2093"},
        {1.0 / 3.0, 6, "0.333333"},
        {99.9999999, 6, "100"},
        {45.0000001, 6, "45"},
        {1e22, 6, "10000000000000000000000"},
        {-1152921504606846976.0, 6, "-1152921504606846976"},
        {123456789.123, 3, "123456789.123"},
        // No decimals: the zeros of the whole part stay.
        {10.0, 0, "10"},
        {100.4, 0, "100"},
        {-0.4, 0, "0"},
        {-2.5, 0, "-2"},
        {kInf, 6, "inf"},
        {-kInf, 6, "-inf"},
        {kNaN, 6, "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTrimmed(c.value, c.decimals), wxString(c.expected))
            << "value " << c.value << " decimals " << c.decimals;
}

TEST(NumericHelpers, ParseLeadingNumber)
{
    struct Case
    {
        const char* text;
        size_t used;
        double value;
    };
    // used counts characters from the start of the text, leading blanks included, so " 12.5" uses
    // 5. An exponent counts only when digits follow it, so "1e5x" uses 3 and "1e" uses 1. A text
    // with no number, an overflow, NaN or an infinity uses 0 and sets the value to 0.
    const Case cases[] = {
        {"40 m", 2, 40},
        {" 12.5", 5, 12.5},
        {"\t-0.25\"x", 6, -0.25},
        {"12.5,3", 4, 12.5},
        {"-7e2;8", 4, -700},
        {"+3", 2, 3},
        {".5", 2, 0.5},
        {"5.", 2, 5},
        {"1.5abc", 3, 1.5},
        {"1e5x", 3, 100000},
        {"1e", 1, 1},
        {"1e-400", 6, 0}, // underflow reads as 0, still a number
        // A comma is never a decimal point, whatever the locale.
        {"12,5", 2, 12},
        {"abc", 0, 0},
        {"", 0, 0},
        {"   ", 0, 0},
        {"-", 0, 0},
        {",5", 0, 0},
        {"1e999", 0, 0},
        {"-1e999", 0, 0},
        {"nan", 0, 0},
        {"NaN", 0, 0},
        {"inf", 0, 0},
        {"-infinity", 0, 0},
        {"Nanjing", 0, 0},
    };
    for (const Case& c : cases) {
        // Seeded with 99, so each expected 0 shows that the reader writes zero when it reads
        // nothing.
        double value = 99;
        EXPECT_EQ(ParseLeadingNumber(wxString::FromUTF8(c.text), value), c.used) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }

    // Characters outside ASCII end the number.
    double value = 0;
    EXPECT_EQ(ParseLeadingNumber(wxString::FromUTF8("12\xC2\xB0 N"), value), 2u);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(ParseLeadingNumber(wxString::FromUTF8("\xC2\xB0" "12"), value), 0u);

    // A token longer than the reader's small buffer.
    const wxString longNumber = "1" + wxString('0', 199) + " rest";
    // All 200 characters are counted and the value is 1e199, so the token is read in full and not
    // cut short.
    EXPECT_EQ(ParseLeadingNumber(longNumber, value), 200u);
    EXPECT_EQ(value, 1e199);
}

// The rule every text reader shares: a token that begins with a letter after
// its sign is text (never NaN or an infinity, whatever strtod makes of it); a
// numeral that overflows is an infinity, which the range checks refuse.
TEST(NumericHelpers, ReadLeadingNumberTakesWordsAsTextAndOverflowAsInfinity)
{
    const double inf = kInf;
    struct Case
    {
        const char* text;
        size_t used;
        double value;
    };
    // The word cases begin like NaN or infinity spellings, "Nan, Thailand" or "Infinity Pool", and
    // each reads nothing. An overflow keeps its sign and the characters it used, so "-1e400,5"
    // uses 6 and gives -inf.
    const Case cases[] = {
        // Numerals.
        {"12.5,3", 4, 12.5},
        {"1e-400", 6, 0},
        {"-7e2;8", 4, -700},
        {" +3 m", 3, 3},
        {"91,0", 2, 91},
        // Overflowing numerals.
        {"1e999", 5, inf},
        {"1e400,1e400", 5, inf},
        {"-1e400", 6, -inf},
        {"-1e400,5", 6, -inf},
        {"1e400x", 5, inf},
        {"+1E+400 Peak", 7, inf},
        // Words, whatever strtod would read in them.
        {"Nan, Thailand", 0, 0},
        {"Nan Madol ruins", 0, 0},
        {"Infinity Pool,1,2", 0, 0},
        {"-Inf", 0, 0},
        {"-Infinity Pool", 0, 0},
        {"+nan", 0, 0},
        {"inf,-inf", 0, 0},
        {"NaN,NaN", 0, 0},
        {"nan(12),0", 0, 0},
        {"infinity", 0, 0},
        {" \t-nan,5", 0, 0},
        {"Info desk", 0, 0},
        {"Nanjing,1", 0, 0},
        {"e5", 0, 0},
        {"abc", 0, 0},
        // No number at all.
        {"", 0, 0},
        {"-", 0, 0},
        {"+-1", 0, 0},
        {".", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 99;
        EXPECT_EQ(ReadLeadingNumber(wxString::FromUTF8(c.text), value), c.used);
        EXPECT_EQ(value, c.value);
        // The reader of finite numbers agrees but takes no overflow.
        const bool overflow = std::isinf(c.value);
        double finite = 99;
        // ParseLeadingNumber matches every case except an overflow, where it uses nothing and
        // writes 0, so one table checks both readers.
        EXPECT_EQ(ParseLeadingNumber(wxString::FromUTF8(c.text), finite), overflow ? 0 : c.used);
        EXPECT_EQ(finite, overflow ? 0 : c.value);
    }
}

TEST(NumericHelpers, ParseWholeNumber)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value; // 99 (left alone) when not ok
    };
    // The whole text must be one number. Leading blanks are allowed, but a trailing blank, a unit,
    // a comma or a second number fails, and a failure leaves the value at 99.
    const Case cases[] = {
        {"12.5", true, 12.5},   {" 12.5", true, 12.5}, {"-3", true, -3},
        {"1e3", true, 1000},    {"0", true, 0},        {"12.5 ", false, 99},
        {"12.5m", false, 99},   {"12,5", false, 99},   {"", false, 99},
        {"abc", false, 99},     {"1e999", false, 99},  {"nan", false, 99},
        {"inf", false, 99},     {"1 2", false, 99},
    };
    for (const Case& c : cases) {
        double value = 99;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(NumericHelpers, AsinDegClampsAndConverts)
{
    struct Case
    {
        double x;
        double expected;
        double tolerance;
    };
    // Arguments beyond ±1, infinities included, clamp to exactly ±90, and NaN comes out as NaN.
    // Values in range allow 1e-12 for the conversion to degrees.
    const Case cases[] = {
        {1.5, 90.0, 0.0},  {1.0, 90.0, 0.0},    {-1.0, -90.0, 0.0},   {-7.0, -90.0, 0.0},
        {0.0, 0.0, 0.0},   {0.5, 30.0, 1e-12},  {-0.5, -30.0, 1e-12}, {std::sqrt(0.5), 45.0, 1e-12},
        {kInf, 90.0, 0.0}, {-kInf, -90.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AsinDeg(c.x), c.expected, c.tolerance) << "x " << c.x;
    EXPECT_TRUE(std::isnan(AsinDeg(kNaN)));
}

TEST(NumericHelpers, Atan2TwoPiCoversTheFullTurn)
{
    struct Case
    {
        double y, x, expected;
    };
    // Results lie in [0, 2π) using the program's pi. A negative angle is lifted by a full turn, so
    // (-0.5, 1) gives 2π + atan(-0.5), about 5.82, and (-1, 0) gives exactly π + π/2.
    const Case cases[] = {
        {0.0, 0.0, 0.0},
        {1.0, 0.0, PROGRAM_HALF_PI},
        {-1.0, 0.0, PROGRAM_PI + PROGRAM_HALF_PI},
        {0.0, -1.0, PROGRAM_PI},
        {0.0, 1.0, 0.0},
        {1.0, 1.0, std::atan(1.0)},
        {1.0, -1.0, PROGRAM_PI - std::atan(1.0)},
        {-1.0, -1.0, PROGRAM_PI + std::atan(1.0)},
        {-0.5, 1.0, PROGRAM_TWO_PI + std::atan(-0.5)},
    };
    for (const Case& c : cases) {
        const double angle = Atan2TwoPi(c.y, c.x);
        EXPECT_DOUBLE_EQ(angle, c.expected) << "y " << c.y << " x " << c.x;
        EXPECT_GE(angle, 0.0);
        EXPECT_LT(angle, PROGRAM_TWO_PI);
    }
    const double nearlyFull = Atan2TwoPi(-0.5, 1.0);
    EXPECT_GT(nearlyFull, 5.8);
    EXPECT_EQ(Atan2TwoPi(-1.0, 0.0), PROGRAM_PI + PROGRAM_HALF_PI);
}

TEST(NumericHelpers, CircleFrom3Points)
{
    struct Case
    {
        wxRealPoint a, b, c, centre;
        double radius;
    };
    // Each case has a known centre and radius. In the last one the right angle sits at a, so the
    // centre is the midpoint of b and c, (-8.5, 8.75), and the radius is half the hypotenuse of
    // length 5.
    const Case cases[] = {
        {{100, 50}, {150, 100}, {100, 150}, {100, 100}, 50},
        {{1, 0}, {0, 1}, {-1, 0}, {0, 0}, 1},
        {{5, 3}, {2, 6}, {-1, 3}, {2, 3}, 3},
        {{-10.5, 7.25}, {-10.5 + 4, 7.25}, {-10.5, 7.25 + 3}, {-8.5, 8.75}, 2.5},
    };
    for (const Case& c : cases) {
        wxRealPoint centre;
        double radius = 0.0;
        CircleFrom3Points(c.a, c.b, c.c, centre, radius);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-9);
        EXPECT_NEAR(radius, c.radius, 1e-9);
    }
    // Collinear points have no circle: the results are not finite, no crash.
    wxRealPoint centre;
    double radius = 0.0;
    CircleFrom3Points({0, 0}, {1, 1}, {2, 2}, centre, radius);
    // The check asks only that one of the three results is not finite, so it holds whichever
    // results the collinear case spoils.
    EXPECT_FALSE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(radius));
}

TEST(NumericHelpers, MedianSortsInPlace)
{
    struct Case
    {
        std::vector<double> values;
        double expected;
    };
    // An empty list gives 0, and an even count averages its two middle values: {4,1,3,2} sorts to
    // 1,2,3,4 and gives 2.5.
    const Case cases[] = {
        {{}, 0.0},
        {{7.5}, 7.5},
        {{3, 1, 2}, 2.0},
        {{4, 1, 3, 2}, 2.5},
        {{-1, -1, 5, 5, 5}, 5.0},
        {{0.25, -0.75}, -0.25},
    };
    for (const Case& c : cases) {
        std::vector<double> values = c.values;
        EXPECT_DOUBLE_EQ(Median(values), c.expected);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_EQ(values.size(), c.values.size());
    }
    // NaNs sort last and never break the sort.
    std::vector<double> withNaN = {3, kNaN, 1, kNaN, 2, 0, 5};
    // Sorted with NaNs last, the list becomes 0,1,2,3,5,NaN,NaN, and the middle of the seven
    // values is 3.
    EXPECT_DOUBLE_EQ(Median(withNaN), 3.0);
    EXPECT_EQ(withNaN[0], 0.0);
    EXPECT_TRUE(std::isnan(withNaN.back()));
}

TEST(NumericHelpers, LatLongToUnitVector)
{
    struct Case
    {
        double lat, lon;
        double x, y, z;
    };
    // Longitude 0 points along y, 90 east points along x, and latitude rises along z. At 30, 60
    // the equator radius cos 30 splits by sin 60 and cos 60, giving (0.75, √3/4, 0.5). A latitude
    // of 450 gives the same vector as 90.
    const Case cases[] = {
        {0, 0, 0, 1, 0},    {0, 90, 1, 0, 0},  {0, -90, -1, 0, 0},
        {0, 180, 0, -1, 0}, {90, 0, 0, 0, 1},  {-90, 45, 0, 0, -1},
        {450, 0, 0, 0, 1},  {0, 450, 1, 0, 0}, {30, 60, 0.75, std::sqrt(3.0) / 4.0, 0.5},
    };
    for (const Case& c : cases) {
        const Vec3d v = LatLongToUnitVector(c.lat, c.lon);
        // Double precision: a metre on the Earth is 1.6e-7 of its radius.
        EXPECT_NEAR(v.x, c.x, 1e-14) << c.lat << "," << c.lon;
        EXPECT_NEAR(v.y, c.y, 1e-14) << c.lat << "," << c.lon;
        EXPECT_NEAR(v.z, c.z, 1e-14) << c.lat << "," << c.lon;
        EXPECT_NEAR(v.Length(), 1.0, 1e-15);
    }
    // The cosine of 90 degrees with the program's pi is not exactly zero.
    const Vec3d east = LatLongToUnitVector(0, 90);
    // The sine of 90 degrees comes out exactly 1, but the cosine leaves a small y, so only x is
    // compared exactly.
    EXPECT_EQ(east.x, 1.0);
    EXPECT_LT(std::fabs(east.y), 1e-14);
    EXPECT_EQ(LatLongToUnitVector(450, 10), LatLongToUnitVector(90, 10));
}

TEST(NumericHelpers, Vec3dArithmetic)
{
    const Vec3d a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(b - a, Vec3d(3, 3, 3));
    EXPECT_EQ(a + b, Vec3d(5, 7, 9));
    EXPECT_EQ(a * 2.0, Vec3d(2, 4, 6));
    EXPECT_EQ(a.Dot(b), 32.0);
    EXPECT_EQ(Vec3d(1, 0, 0).Cross(Vec3d(0, 1, 0)), Vec3d(0, 0, 1));
    // (1,2,3) × (4,5,6) is (2·6−3·5, 3·4−1·6, 1·5−2·4) = (-3, 6, -3), and the dot product above is
    // 4+10+18 = 32.
    EXPECT_EQ(a.Cross(b), Vec3d(-3, 6, -3));
    EXPECT_EQ(a.Cross(a), Vec3d());
    const Vec3d n = Vec3d(3, 0, 4).Normalised();
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.z, 0.8);
    EXPECT_EQ(Vec3d().Normalised(), Vec3d()) << "a zero vector stays zero";
    // A vector with a NaN component normalises to the zero vector as well.
    const Vec3d bad(kNaN, 0, 0);
    EXPECT_EQ(bad.Normalised(), Vec3d());
}

TEST(NumericHelpers, PopFieldsOffTheFrontOfALine)
{
    struct DoubleCase
    {
        const char* text;
        double value; // NaN: not a number
        bool found;
        const char* rest;
    } doubles[] = {
        {"1.5,2", 1.5, true, "2"},     {" -33.5\t151", -33.5, true, "151"},
        {"7", 7, true, ""},            {"abc,1", 0, false, "abc,1"},
        {"", 0, false, ""},            {"1e999,1", kInf, true, "1"},
        {"nan,1", kNaN, true, "1"},    {"-inf 2", -kInf, true, "2"},
        {"2.5e1x", 25, true, ""},
    };
    for (const DoubleCase& c : doubles) {
        wxString text = c.text;
        // found starts opposite to the expected value, so the check shows that PopDouble set it.
        bool found = !c.found;
        // PopDouble removes the number and the one character after it from the front of the text;
        // "2.5e1x" leaves nothing. Unlike ParseLeadingNumber, it takes nan, inf and overflow as
        // found. When it finds no number it returns 0 and leaves the text alone.
        const double value = PopDouble(text, &found);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(value)) << c.text;
        else
            EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }

    struct IntCase
    {
        const char* text;
        int value;
        bool fits;
        const char* rest;
    } ints[] = {
        {"1024,768", 1024, true, "768"},
        {" -12 5", -12, true, "5"},
        {"2147483647,", 2147483647, true, ""},
        {"-2147483648", INT_MIN, true, ""},
        {"2147483648,1", INT_MAX, false, "1"},
        {"99999999999,4", INT_MAX, false, "4"},
        {"-99999999999", INT_MIN, false, ""},
        {"999999999999999999999999,4", INT_MAX, false, "4"},
        {"x,1", 0, true, "x,1"},
        {"12.7", 12, true, "7"},
    };
    for (const IntCase& c : ints) {
        wxString text = c.text;
        int value = -5;
        // PopWholeInt returns whether the number fits an int. A number that does not fit is
        // clamped to INT_MAX or INT_MIN and is still removed with the character after it, so
        // "2147483648,1" leaves "1". A full stop ends the number, so "12.7" gives 12 and leaves
        // "7". A text with no number gives 0, returns true and stays as it was.
        EXPECT_EQ(PopWholeInt(text, value), c.fits) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}
