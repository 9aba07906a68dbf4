// The plot panel's arithmetic without a window: rounding, scales, buffer
// floor, marker and font sizes, text offsets and picture types.
#include "PlotPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Halves go up, not away from zero: -2.5 gives -2 and 0.5 gives 1, while -0.51 gives -1.
TEST(PlotMath, RoundsHalvesTowardPlusInfinity)
{
    const struct
    {
        double v;
        int expected;
    } cases[] = {{2.5, 3},    {-2.5, -2},   {-2.6, -3}, {2.4999, 2}, {0, 0},     {-0.5, 0},
                 {-0.51, -1}, {499.5, 500}, {1e-12, 0}, {7.0, 7},    {-7.0, -7}, {0.5, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PlotMath::Round(c.v), c.expected) << c.v;
}

TEST(PlotMath, RoundIsTheFloorOfTheValueThenUpFromTheHalf)
{
    // Around integers and halves, one step of the last digit each way, over
    // the whole range of pixels.
    for (double base : {0.0, 1.0, 2.0, 499.0, 1e6, 1073741822.0})
        for (double sign : {1.0, -1.0})
            for (double part : {0.0, 0.5, 0.25, 0.9999}) {
                // 1073741822 plus 0.9999 and its neighbours stay below 1 << 30, the clamp tested
                // further on.
                const double v = sign * (base + part);
                // nextafter toward huge values of either sign gives the neighbouring double on
                // each side, so each value is probed at the exact tie and one step either side of
                // it.
                for (double w : {std::nextafter(v, -1e300), v, std::nextafter(v, 1e300)}) {
                    const double f = std::floor(w);
                    // Floor plus one when the remainder is at least 0.5: for w = -2.5 the floor is
                    // -3 and the remainder 0.5, which gives -2.
                    const int expected = static_cast<int>(f) + (w - f >= 0.5 ? 1 : 0);
                    EXPECT_EQ(PlotMath::Round(w), expected) << std::hexfloat << w;
                }
            }
}

TEST(PlotMath, RoundKeepsFarPointsFarWithoutOverflow)
{
    // Values beyond the int range clamp to plus or minus 1 << 30 rather than overflowing. Infinity
    // goes to the top and NaN to the bottom.
    EXPECT_EQ(PlotMath::Round(1e300), 1 << 30);
    EXPECT_EQ(PlotMath::Round(-1e300), -(1 << 30));
    EXPECT_EQ(PlotMath::Round(std::numeric_limits<double>::infinity()), 1 << 30);
    EXPECT_EQ(PlotMath::Round(std::nan("")), -(1 << 30));
}

TEST(PlotMath, ScaleIsPixelsPerUnitAndNeverInfinite)
{
    // The scale is pixels over the span, so 999 / 360 here. A reversed range gives a negative
    // scale.
    EXPECT_DOUBLE_EQ(PlotMath::Scale(999, -180, 180), 999 / 360.0);
    EXPECT_DOUBLE_EQ(PlotMath::Scale(500, 399, 0), -500 / 399.0) << "a backwards range";
    // A one-pixel picture gives a range of zero width: one unit instead.
    EXPECT_DOUBLE_EQ(PlotMath::Scale(19, 0, 0), 19.0);
    // Even an infinite span must give a finite scale.
    EXPECT_TRUE(std::isfinite(PlotMath::Scale(19, 0, std::numeric_limits<double>::infinity())));
}

TEST(PlotMath, BufferFloorMarkerAndFontSizes)
{
    // Each side is raised to at least 20 pixels. Zero and negative sides become 20, and larger
    // sides stay as given.
    EXPECT_EQ(PlotMath::BufferSize(wxSize(10, 500)), wxSize(20, 500));
    EXPECT_EQ(PlotMath::BufferSize(wxSize(0, 0)), wxSize(20, 20));
    EXPECT_EQ(PlotMath::BufferSize(wxSize(-5, 21)), wxSize(20, 21));
    // As the messages say, the argument is one less than the width, so 799 gives 2 and 800 gives
    // 3.
    EXPECT_EQ(PlotMath::MarkerHalfSize(799), 2) << "800 pixels wide";
    EXPECT_EQ(PlotMath::MarkerHalfSize(800), 3) << "801 pixels wide";
    // The value divided by 50, times the factor, with 4 as the least. So 500 gives 10, then 7 with
    // 0.7 and 20 with 2.0, while 19 gives 0 and is raised to 4.
    EXPECT_EQ(PlotMath::FontPixels(149, 1.0), 4) << "149 / 50 is 2, raised to 4";
    EXPECT_EQ(PlotMath::FontPixels(500, 1.0), 10);
    EXPECT_EQ(PlotMath::FontPixels(500, 0.7), 7);
    EXPECT_EQ(PlotMath::FontPixels(500, 2.0), 20);
    EXPECT_EQ(PlotMath::FontPixels(19, 0.1), 4);
}

TEST(PlotMath, TextOffsetForEachAlignment)
{
    // With text 7 wide and 11 high, horizontal 0, 1 and 2 give x of 0, 3 and 7. Vertical 0, 1 and
    // 2 give y of 11, 5 and 0. Codes outside 0 to 2, such as 5 and 7, give 0.
    const struct
    {
        int h, v;
        wxPoint expected;
    } cases[] = {{0, 0, {0, 11}}, {1, 0, {3, 11}}, {2, 0, {7, 11}}, {0, 1, {0, 5}},
                 {1, 1, {3, 5}},  {2, 2, {7, 0}},  {5, 7, {0, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(PlotMath::TextOffset(c.h, c.v, 7, 11), c.expected) << c.h << "," << c.v;
}

TEST(PlotMath, PictureTypeAndSaveTargetFromExtension)
{
    const struct
    {
        const char* path;
        wxBitmapType type;
        const char* target;
    } cases[] = {
        {"/maps/world.png", wxBITMAP_TYPE_PNG, "/maps/world.png"},
        {"/maps/world.JPG", wxBITMAP_TYPE_JPEG, "/maps/world.JPG"},
        {"/maps/world.jpeg", wxBITMAP_TYPE_JPEG, "/maps/world.jpeg"},
        {"/maps/world.Bmp", wxBITMAP_TYPE_BMP, "/maps/world.Bmp"},
        {"/maps/world.tif", wxBITMAP_TYPE_TIFF, "/maps/world.tif"},
        {"/maps/world.tga", wxBITMAP_TYPE_TGA, "/maps/world.tga"},
        {"/maps/map.gif", wxBITMAP_TYPE_INVALID, "/maps/map.gif.png"},
        {"/maps/scan.TIFF", wxBITMAP_TYPE_TIFF, "/maps/scan.TIFF"},
        {"/maps/map", wxBITMAP_TYPE_INVALID, "/maps/map.png"},
        {"/my.maps/map", wxBITMAP_TYPE_INVALID, "/my.maps/map.png"},
    };
    // Known extensions in any letter case keep both path and type. Anything else is saved as PNG,
    // with .png appended and appended set. That includes gif, no extension at all, and a dot that
    // appears only in a folder name.
    for (const auto& c : cases) {
        EXPECT_EQ(BitmapTypeFromExt(c.path), c.type) << c.path;
        const PlotMath::SaveTarget target = PlotMath::ImageSaveTarget(c.path);
        EXPECT_EQ(target.path, c.target);
        EXPECT_EQ(target.type, c.type == wxBITMAP_TYPE_INVALID ? wxBITMAP_TYPE_PNG : c.type);
        EXPECT_EQ(target.appended, c.type == wxBITMAP_TYPE_INVALID) << c.path;
    }
}
