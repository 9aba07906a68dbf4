#include "PointryXML.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {
// The value std::from_chars gives for the whole text (after a leading '+').
double Reference(const std::string& text)
{
    const char* first = text.c_str() + (text[0] == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(first, text.c_str() + text.size(), value);
    EXPECT_EQ(result.ptr, text.c_str() + text.size()) << text;
    return value;
}

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

TEST(PointryXMLReadNumber, TableOfTexts)
{
    struct Case
    {
        const char* text;
        double value;
        size_t used; // characters read by the position form
    };
    const Case cases[] = {
        {"-33.5000000", -33.5, 11},
        {"150.2500021", 150.2500021, 11},
        {"+12.5", 12.5, 5},
        {"  7", 7, 3},
        {"-0", -0.0, 2},
        {"-0.000", -0.0, 6},
        {"0.1", 0.1, 3},
        {"5.", 5, 2},
        {".5", 0.5, 2},
        {"12.5 m", 12.5, 4},
        {"1e3", 1000, 3},
        {"2.5E-2", 0.025, 6},
        {"4e", 4, 1},         // an exponent without digits is not read
        {"9007199254740993", 9007199254740992.0, 16}, // past 2^53: rounds to even
        {"0.30000000000000004", 0.30000000000000004, 19},
        {"123456789012345678901234", 1.2345678901234568e23, 24},
        {"1.7976931348623157e308", 1.7976931348623157e308, 22},
        {"0.0000000000000000000000001", 1e-25, 27}, // more than 22 fraction digits
        {"1e-400", 0, 6},
        {"abc", 0, 0},
        {"-", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const std::string narrow = c.text;
        EXPECT_TRUE(SameDouble(PointryXML::ReadNumber(c.text), c.value)) << c.text;
        const std::wstring wide(narrow.begin(), narrow.end());
        size_t pos = 0;
        bool finite = false;
        EXPECT_TRUE(SameDouble(PointryXML::ReadNumber(wide, pos, &finite), c.value)) << c.text;
        EXPECT_EQ(pos, c.used) << c.text;
        EXPECT_TRUE(finite) << c.text;
    }

    size_t pos = 0;
    bool finite = true;
    EXPECT_EQ(PointryXML::ReadNumber(std::wstring(L"1e400"), pos, &finite), 0);
    EXPECT_FALSE(finite);
    EXPECT_EQ(pos, 5u);
    EXPECT_EQ(PointryXML::ReadNumber("1e400"), 0);
}

// Random decimals of every length and position of the point, the kind GPS
// and GIS tools write, each equal bit for bit to what from_chars reads.
TEST(PointryXMLReadNumber, RandomDecimalsAsFromChars)
{
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 300000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 20);
        std::string text;
        if (random() % 2)
            text += '-';
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += '.';
            // Leading zeros now and then, as in 0.0000012.
            text += static_cast<char>('0' + (d < 3 && random() % 4 == 0 ? 0 : random() % 10));
        }
        const double expected = Reference(text);
        ASSERT_TRUE(SameDouble(PointryXML::ReadNumber(text.c_str()), expected)) << text;
    }
}
