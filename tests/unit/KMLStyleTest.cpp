#include "KMLStyle.h"

#include <gtest/gtest.h>

namespace {
KMLStyle Style(const char* id, const char* url, wxColour line)
{
    KMLStyle s;
    s.id = id;
    s.styleUrl = url;
    s.lineColour = line;
    return s;
}

std::string Rgba(const wxColour& c)
{
    return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," +
           std::to_string(c.Blue()) + "," + std::to_string(c.Alpha());
}
} // namespace

TEST(KMLStyle, NewRecordHasRedLineAndLabelAndWhitePolygon)
{
    KMLStyle s;
    EXPECT_TRUE(s.id.empty());
    EXPECT_TRUE(s.styleUrl.empty());
    EXPECT_EQ(Rgba(s.lineColour), "255,0,0,255");
    EXPECT_EQ(Rgba(s.labelColour), "255,0,0,255");
    EXPECT_EQ(Rgba(s.polyColour), "255,255,255,255");
}

TEST(KMLStyleList, FindFollowsChainsAndStopsOnLoops)
{
    KMLStyleList list;
    list.push_back(Style("s1", "", wxColour(1, 0, 0)));
    list.push_back(Style("s1", "", wxColour(2, 0, 0))); // same id: the first wins
    list.push_back(Style("map", "s1", wxColour(3, 0, 0)));
    list.push_back(Style("outer", "map", wxColour(4, 0, 0)));
    list.push_back(Style("self", "self", wxColour(5, 0, 0)));
    list.push_back(Style("ping", "pong", wxColour(6, 0, 0)));
    list.push_back(Style("pong", "ping", wxColour(7, 0, 0)));
    list.push_back(Style("dangling", "nowhere", wxColour(8, 0, 0)));
    list.push_back(Style("via", "dangling", wxColour(9, 0, 0)));

    struct Case
    {
        const char* id;
        bool found;
        int outRed; // red of the line colour left in out; 99 = untouched
    };
    const Case cases[] = {
        {"s1", true, 1},    {"map", true, 1},       {"outer", true, 1},     {"self", false, 5},
        {"ping", false, 6}, {"pong", false, 7},     {"dangling", false, 8}, {"via", false, 9},
        {"S1", false, 99},  {"missing", false, 99}, {"", false, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        KMLStyle out = Style("untouched", "", wxColour(99, 0, 0));
        EXPECT_EQ(list.Find(c.id, out), c.found);
        EXPECT_EQ(out.lineColour.Red(), c.outRed);
    }
}

TEST(KMLStyleList, FindOfAMapReturnsTheTargetRecord)
{
    KMLStyleList list;
    KMLStyle target = Style("t", "", wxColour(10, 20, 30, 40));
    target.labelColour = wxColour(50, 60, 70);
    target.polyColour = wxColour(80, 90, 100, 110);
    list.push_back(target);
    list.push_back(Style("m", "t", wxColour(1, 1, 1)));
    KMLStyle out;
    ASSERT_TRUE(list.Find("m", out));
    EXPECT_EQ(out.id, "t");
    EXPECT_EQ(Rgba(out.lineColour), "10,20,30,40");
    EXPECT_EQ(Rgba(out.labelColour), "50,60,70,255");
    EXPECT_EQ(Rgba(out.polyColour), "80,90,100,110");
}

TEST(KMLColour, DecodesTextInAlphaBlueGreenRedOrder)
{
    struct Case
    {
        const char* text;
        const char* rgba;
    };
    const Case cases[] = {
        {"ff0000ff", "255,0,0,255"},
        {"7f00ff00", "0,255,0,127"},
        {"FF00FF00", "0,255,0,255"},
        {"Ff123456", "86,52,18,255"},
        {"ff0000", "0,0,0,255"},
        {"ff00007", "0,0,0,255"},
        {"", "0,0,0,0"},
        {"80030201", "1,2,3,128"},
        {"ff0000ffee", "255,0,0,255"},
        {" ff0000ff", "15,0,240,15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Rgba(KMLColourFromText(c.text)), c.rgba);
    }
}

TEST(KMLColour, WritesLowerCaseAlphaBlueGreenRed)
{
    EXPECT_EQ(KMLColorText(wxColour(1, 2, 3, 128)), "80030201");
    EXPECT_EQ(KMLColorText(wxColour(255, 0, 0)), "ff0000ff");
    EXPECT_EQ(KMLColorText(wxColour(0, 0, 255)), "ffff0000");
    EXPECT_EQ(KMLColorText(wxColour(0xab, 0xcd, 0xef, 0x12)), "12efcdab");
    for (const char* text : {"00000000", "ffffffff", "7f10a0c3"})
        EXPECT_EQ(KMLColorText(KMLColourFromText(text)), text);
}
