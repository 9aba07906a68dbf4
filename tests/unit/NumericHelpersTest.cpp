#include "NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(NumericHelpers, ConstantsAreTheProgramsOwn)
{
    EXPECT_EQ(PROGRAM_PI, 3.14159265358979);
    EXPECT_LT(PROGRAM_PI, M_PI);
    EXPECT_EQ(PROGRAM_HALF_PI, 1.570796326794895);
    EXPECT_EQ(PROGRAM_TWO_PI, 6.28318530717958);
    EXPECT_EQ(DEG_TO_RAD, 0.017453292519943278);
    EXPECT_EQ(RAD_TO_DEG, 57.29577951308238);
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
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.precision), wxString(c.expected))
            << "value " << c.value << " precision " << c.precision;
}

TEST(NumericHelpers, AsinDegClampsAndConverts)
{
    struct Case
    {
        double x;
        double expected;
        double tolerance;
    };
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
    EXPECT_FALSE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(radius));
}

TEST(NumericHelpers, MedianSortsInPlace)
{
    struct Case
    {
        std::vector<double> values;
        double expected;
    };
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
    EXPECT_DOUBLE_EQ(Median(withNaN), 3.0);
    EXPECT_EQ(withNaN[0], 0.0);
    EXPECT_TRUE(std::isnan(withNaN.back()));
}

TEST(NumericHelpers, LatLongToUnitVector)
{
    struct Case
    {
        double lat, lon;
        float x, y, z;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0},
        {0, 90, 1, 0, 0},
        {0, -90, -1, 0, 0},
        {0, 180, 0, -1, 0},
        {90, 0, 0, 0, 1},
        {-90, 45, 0, 0, -1},
        {450, 0, 0, 0, 1},
        {0, 450, 1, 0, 0},
        {30, 60, float(0.75), float(std::sqrt(3.0) / 4.0), 0.5f},
    };
    for (const Case& c : cases) {
        const Vec4f v = LatLongToUnitVector(c.lat, c.lon);
        EXPECT_NEAR(v.x, c.x, 1e-7) << c.lat << "," << c.lon;
        EXPECT_NEAR(v.y, c.y, 1e-7) << c.lat << "," << c.lon;
        EXPECT_NEAR(v.z, c.z, 1e-7) << c.lat << "," << c.lon;
        EXPECT_EQ(v.w, 0.0f);
        EXPECT_NEAR(v.Length(), 1.0f, 1e-6);
    }
    // The cosine of 90 degrees with the program's pi is not exactly zero.
    const Vec4f east = LatLongToUnitVector(0, 90);
    EXPECT_EQ(east.x, 1.0f);
    EXPECT_LT(std::fabs(east.y), 1e-14);
    EXPECT_EQ(LatLongToUnitVector(450, 10), LatLongToUnitVector(90, 10));
}

TEST(NumericHelpers, Vec4fArithmetic)
{
    const Vec4f a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(b - a, Vec4f(3, 3, 3));
    EXPECT_EQ(a + b, Vec4f(5, 7, 9));
    EXPECT_EQ(a * 2.0f, Vec4f(2, 4, 6));
    EXPECT_EQ(a.Dot(b), 32.0f);
    EXPECT_EQ(Vec4f(1, 0, 0).Cross(Vec4f(0, 1, 0)), Vec4f(0, 0, 1));
    EXPECT_EQ(a.Cross(b), Vec4f(-3, 6, -3));
    EXPECT_EQ(a.Cross(a), Vec4f());
    const Vec4f n = Vec4f(3, 0, 4).Normalised();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    EXPECT_EQ(Vec4f().Normalised(), Vec4f()) << "a zero vector stays zero";
    const Vec4f bad(kNaN, 0, 0);
    EXPECT_EQ(bad.Normalised(), Vec4f());
}
