// The "Contour:" field's text as the altitude of traced points: the number at
// its start, whatever the user's locale (this suite also runs under de_DE).
#include "MainFrame.h"

#include <gtest/gtest.h>

TEST(ContourAltitude, NumberAtTheStartOfTheText)
{
    struct Case
    {
        const char* text;
        double alt;
    };
    const Case cases[] = {
        {"250", 250},      {" 12.5", 12.5},  {"40m", 40},     {"40 m", 40},  {"-3.25e2", -325},
        {"\t7", 7},        {"abc", 0},       {"m40", 0},      {",5", 0},     {"1,5", 1},
        {"1e999", 0},      {"nan", 0},       {"", NoAltitude}, {" ", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContourAltitude(c.text), c.alt) << '"' << c.text << '"';
}
