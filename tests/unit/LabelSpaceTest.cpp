// The room taken by a redraw's labels: which new box overlaps one drawn
// before, on the buffer, across its edges and far outside it.
#include "TextLayouts.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(LabelSpace, TellsOverlapsOfBoxesOnAndOffTheArea)
{
    LabelSpace space;
    space.Clear(wxSize(200, 100));
    // Drawn: one inside, one across the right edge, one far left and above,
    // one far right and below.
    for (const wxRect& drawn : {wxRect(10, 10, 30, 12), wxRect(190, 40, 40, 12),
                                wxRect(-5000, -3000, 30, 12), wxRect(90000, 70000, 30, 12)})
        space.Add(drawn);
    const struct
    {
        wxRect box;
        bool overlaps;
    } cases[] = {
        {{20, 15, 5, 5}, true},         // inside the first
        {{39, 21, 1, 1}, true},         // its last pixel
        {{40, 10, 10, 12}, false},      // right next to it
        {{10, 22, 30, 12}, false},      // right below it
        {{0, 0, 10, 10}, false},        // above and left of it
        {{220, 45, 5, 5}, true},        // the second, beyond the area
        {{195, 30, 3, 11}, true},       // the second's top-left pixel, inside the area
        {{195, 30, 3, 10}, false},      // just above it
        {{-4990, -2995, 1, 1}, true},   // the third
        {{-4990, -2983, 1, 1}, false},  // below it
        {{-100, -100, 50, 50}, false},  // off the area, near nothing
        {{90010, 70005, 1, 1}, true},   // the fourth
        {{90010, 69000, 1, 1}, false},  // above it
        {{0, 0, 200, 100}, true},       // the whole area
        {{20, 15, 0, 5}, false},        // an empty box overlaps nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(space.Overlaps(c.box), c.overlaps)
            << c.box.x << "," << c.box.y << " " << c.box.width << "x" << c.box.height;

    space.Clear(wxSize(200, 100));
    EXPECT_FALSE(space.Overlaps(wxRect(20, 15, 5, 5))) << "a redraw starts with room everywhere";
    EXPECT_FALSE(space.Overlaps(wxRect(220, 45, 5, 5)));
}

TEST(LabelSpace, AgreesWithComparingEveryPairOfBoxes)
{
    // Boxes of label sizes strewn over and around buffers of several sizes
    // (the grid of one buffer kept for the next, as redraws do).
    std::mt19937 random(47);
    LabelSpace space;
    for (const wxSize area : {wxSize(640, 480), wxSize(20, 20), wxSize(1000, 520), wxSize()}) {
        SCOPED_TRACE(testing::Message() << area.x << "x" << area.y);
        space.Clear(area);
        std::uniform_int_distribution<int> x(-150, std::max(area.x, 20) + 150);
        std::uniform_int_distribution<int> y(-150, std::max(area.y, 20) + 150);
        std::uniform_int_distribution<int> width(1, 90), height(1, 40);
        std::vector<wxRect> drawn;
        int overlaps = 0;
        for (int i = 0; i < 3000; ++i) {
            const wxRect box(x(random), y(random), width(random), height(random));
            bool expected = false;
            for (const wxRect& d : drawn)
                expected = expected || d.Intersects(box);
            ASSERT_EQ(space.Overlaps(box), expected) << i;
            overlaps += expected;
            if (!expected) {
                space.Add(box);
                drawn.push_back(box);
            }
        }
        EXPECT_GT(overlaps, 100);
        EXPECT_GT(drawn.size(), 10u);
    }
}
