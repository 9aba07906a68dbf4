// The 44 palette colours, in definition order, with their exact values.
#include "ColourPalette.h"

#include <gtest/gtest.h>

#include <iterator>

TEST(ColourPalette, ExactValuesInOrder)
{
    struct Entry
    {
        unsigned char r, g, b;
    };
    const Entry expected[] = {
        {0, 0, 0},     {255, 0, 0},     {127, 0, 0},     {180, 0, 0},    {0, 255, 0},
        {0, 127, 0},   {0, 180, 0},     {0, 0, 255},     {80, 80, 255},  {127, 127, 255},
        {0, 0, 127},   {0, 0, 180},     {0, 255, 255},   {255, 0, 255},  {255, 255, 0},
        {128, 128, 0}, {255, 255, 255}, {250, 250, 250}, {121, 86, 57},  {150, 74, 0},
        {95, 67, 46},  {192, 192, 192}, {128, 128, 128}, {64, 64, 64},   {255, 128, 0},
        {140, 0, 255}, {26, 26, 112},   {0, 0, 127},     {0, 127, 255},  {164, 214, 228},
        {0, 255, 127}, {74, 0, 130},    {138, 43, 227},  {255, 64, 0},   {255, 0, 255},
        {128, 0, 128}, {255, 191, 204}, {220, 20, 60},   {127, 255, 0},  {127, 255, 0},
        {34, 139, 34}, {50, 205, 50},   {210, 105, 30},  {218, 165, 32},
    };
    // Both lengths are asserted before the loop indexes them, so a short table stops the test
    // instead of being read past its end.
    ASSERT_EQ(std::size(expected), static_cast<size_t>(Palette::Count));
    ASSERT_EQ(std::size(Palette::All), static_cast<size_t>(Palette::Count));
    for (int i = 0; i < Palette::Count; ++i) {
        // Traces the 1-based position of the entry being checked.
        SCOPED_TRACE(i + 1);
        const wxColour& c = *Palette::All[i];
        // Channels are read only from a valid colour.
        ASSERT_TRUE(c.IsOk());
        EXPECT_EQ(c.Red(), expected[i].r);
        EXPECT_EQ(c.Green(), expected[i].g);
        EXPECT_EQ(c.Blue(), expected[i].b);
        // Every palette entry must be fully opaque.
        EXPECT_EQ(c.Alpha(), wxALPHA_OPAQUE);
    }
    // The entries the program reads.
    EXPECT_EQ(Palette::Black, wxColour(0, 0, 0));
    EXPECT_EQ(Palette::Red, wxColour(255, 0, 0));
    EXPECT_EQ(Palette::Green, wxColour(0, 255, 0));
    EXPECT_EQ(Palette::Blue, wxColour(0, 0, 255));
    EXPECT_EQ(Palette::White, wxColour(255, 255, 255));
    EXPECT_EQ(Palette::Grey, wxColour(128, 128, 128));
}
