// The "Contour:" field's text as the altitude of traced points: a number by
// the field's rules whatever the user's locale (this suite also runs under
// de_DE), no altitude when empty, nothing (the commit refuses it) otherwise.
#include "MainFrame.h"

#include <gtest/gtest.h>

TEST(ContourAltitude, NumberOfTheFieldOrNone)
{
    const std::optional<double> refused;
    struct Case
    {
        const char* text;
        std::optional<double> alt;
    };
    const Case cases[] = {
        {"250", 250},     {" 12.5", 12.5}, {"\t7", 7},      {"1,5", 1.5},    {",5", 0.5},
        {"-3.25", -3.25}, {"", NoAltitude}, {" ", NoAltitude}, {"40m", refused}, {"40 m", refused},
        {"-3.25e2", refused}, {"abc", refused}, {"m40", refused}, {"1,234.56", refused},
        {"1,500", refused}, {"1e999", refused}, {"nan", refused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContourAltitude(c.text), c.alt) << '"' << c.text << '"';
}
