/*
 * These tests cover KML style records and the list that stores them: Find follows each record's
 * styleUrl to the first record of the named id, and stops with false on loops or missing targets.
 * They check colour text, which is read and written as alpha, blue, green, red hex pairs. The
 * Pointry readers are exercised in turn: a Style element sets the current line, label and polygon
 * colours and stores a record when it has an id; a StyleMap stores records naming its normal
 * pair's style; ApplyKMLStyleUrl resolves a "#id" into the current colours. The last test runs all
 * of these together through LoadKML.
 */
#include "KMLStyle.h"
#include "Pointry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {
// Builds a record with only an id, the id it links to (written without '#', as Find follows it),
// and a line colour; the label and polygon colours keep their defaults.
KMLStyle Style(const char* id, const char* url, wxColour line)
{
    KMLStyle s;
    s.id = id;
    s.styleUrl = url;
    s.lineColour = line;
    return s;
}

// Formats as "r,g,b,a" in decimal, so a failed comparison shows all four channels, alpha included.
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
    // Records are searched in list order, so the first record of a repeated id wins. outer links
    // to map, which links to s1; the rest form loops or point at ids that do not exist.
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
        // The red channel serves as a tag showing which record Find copied into out.
        int outRed; // red of the line colour left in out; 99 = untouched
    };
    // Chains that end at a record with no link resolve to s1's first record (red 1). Loops and
    // dangling links return false but still leave the requested record itself in out, e.g. via
    // gives 9, not dangling's 8. Unknown ids, wrong case and the empty id leave out untouched.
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
    // Find through a map copies the whole target record, so out carries the target's id "t", not
    // "m", along with all three colours.
    ASSERT_TRUE(list.Find("m", out));
    EXPECT_EQ(out.id, "t");
    EXPECT_EQ(Rgba(out.lineColour), "10,20,30,40");
    // The label colour was set without alpha, so it reads back opaque.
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
    // Each pair of hex digits is one channel, taken in the order alpha, blue, green, red:
    // "80030201" gives alpha 128, blue 3, green 2, red 1. Digits may be upper or lower case. A
    // missing or incomplete pair reads as 0, characters after the eighth are ignored, and a
    // leading space is not skipped.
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
    // Output is always eight lower-case digits with alpha first, so opaque red becomes ff0000ff.
    EXPECT_EQ(KMLColorText(wxColour(1, 2, 3, 128)), "80030201");
    EXPECT_EQ(KMLColorText(wxColour(255, 0, 0)), "ff0000ff");
    EXPECT_EQ(KMLColorText(wxColour(0, 0, 255)), "ffff0000");
    EXPECT_EQ(KMLColorText(wxColour(0xab, 0xcd, 0xef, 0x12)), "12efcdab");
    // Reading then writing gives back the same text for these inputs.
    for (const char* text : {"00000000", "ffffffff", "7f10a0c3"})
        EXPECT_EQ(KMLColorText(KMLColourFromText(text)), text);
}

// ---------------------------------------------------------------- reading styles

namespace {
struct Doc
{
    pugi::xml_document document;
    // Parses the text when constructed; a parse failure is reported as a test failure showing the
    // text, and root() is then the element under test.
    explicit Doc(const char* text) { EXPECT_TRUE(document.load_string(text)) << text; }
    pugi::xml_node root() const { return document.first_child(); }
};

std::vector<std::string> Errors(const ScopedLogRecorder& log)
{
    std::vector<std::string> out;
    // Converts to UTF-8 std::string so failure output prints plainly.
    for (const wxString& e : log.Errors())
        out.push_back(e.utf8_string());
    return out;
}

// The three current colours of the list: line / label / polygon.
std::string Current(const Pointry& list)
{
    return Rgba(list.currentColour) + " / " + Rgba(list.pointColour) + " / " +
           Rgba(list.polyColour);
}
} // namespace

TEST(KMLStyleRead, DecodeColorElement)
{
    struct Case
    {
        const char* xml;
        bool ok;
        const char* rgba;
        const char* error;
    };
    // The first <color> child wins. A sub-style without one still succeeds and takes the list's
    // defaultColour (9,8,7). An empty <color/> also gives the default, but returns false and logs
    // the character offset. Element names match case-sensitively, so <Color> is treated as no
    // colour at all.
    const Case cases[] = {
        {"<LineStyle><color>ff0000ff</color></LineStyle>", true, "255,0,0,255", ""},
        {"<LineStyle><width>2</width><color>7f00ff00</color></LineStyle>", true, "0,255,0,127", ""},
        {"<LineStyle><color>FF00FF00</color><color>ff0000ff</color></LineStyle>", true,
         "0,255,0,255", ""},
        {"<LineStyle><color>ff0000</color></LineStyle>", true, "0,0,0,255", ""},
        {"<LineStyle><width>2</width></LineStyle>", true, "9,8,7,255", ""},
        {"<LineStyle><color/></LineStyle>", false, "9,8,7,255",
         "Invalid KML Style Color element. at char #: 12\nthe color element is empty"},
        {"<LineStyle><Color>ff0000ff</Color></LineStyle>", true, "9,8,7,255", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Pointry list;
        list.defaultColour = wxColour(9, 8, 7);
        Doc doc(c.xml);
        // out is preset so that each case shows whether it was overwritten.
        wxColour out(1, 1, 1);
        ScopedLogRecorder log;
        EXPECT_EQ(list.DecodeKMLColorElement(doc.root(), out), c.ok);
        EXPECT_EQ(Rgba(out), c.rgba);
        EXPECT_EQ(Errors(log),
                  *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }
    Pointry list;
    wxColour out;
    // A null node still succeeds and leaves out opaque white.
    EXPECT_TRUE(list.DecodeKMLColorElement(pugi::xml_node(), out));
    EXPECT_EQ(Rgba(out), "255,255,255,255");
}

TEST(KMLStyleRead, StyleSetsCurrentColoursAndStoresThem)
{
    Pointry list;
    list.defaultColour = wxColour(9, 8, 7);
    // Each current colour starts with a distinct value, so the checks below show which ones a
    // style replaced.
    list.currentColour = wxColour(1, 1, 1);
    list.pointColour = wxColour(2, 2, 2);
    list.polyColour = wxColour(3, 3, 3);
    wxString id;
    {
        Doc doc("<Style id=\"s1\"><LineStyle><color>ff0000ff</color></LineStyle></Style>");
        EXPECT_TRUE(list.LoadKMLStyle(doc.root(), id));
    }
    EXPECT_EQ(id, "s1");
    ASSERT_EQ(list.styles.size(), 1u);
    // Only LineStyle was given, so the stored record takes its label and polygon colours from the
    // current colours, 2,2,2 and 3,3,3.
    EXPECT_EQ(Rgba(list.styles.back().lineColour), "255,0,0,255");
    EXPECT_EQ(Rgba(list.styles.back().labelColour), "2,2,2,255");
    EXPECT_EQ(Rgba(list.styles.back().polyColour), "3,3,3,255");
    EXPECT_TRUE(list.styles.back().styleUrl.empty());

    {
        // A sub-style without a colour sets the default; no id stores nothing.
        Doc doc("<Style><PolyStyle><fill>0</fill></PolyStyle><IconStyle/></Style>");
        EXPECT_TRUE(list.LoadKMLStyle(doc.root(), id));
    }
    EXPECT_TRUE(id.empty());
    EXPECT_EQ(list.styles.size(), 1u);
    // The PolyStyle had no colour, so the polygon colour became the default; the IconStyle changed
    // nothing, and the line colour stayed red from the first style.
    EXPECT_EQ(Current(list), "255,0,0,255 / 2,2,2,255 / 9,8,7,255");

    {
        // An empty colour stops the walk: the later LabelStyle is not read.
        Doc doc("<Style id=\"bad\"><LineStyle><color></color></LineStyle>"
                "<LabelStyle><color>ff00ff00</color></LabelStyle></Style>");
        ScopedLogRecorder log;
        // The empty colour makes the call fail: id is cleared, no record is stored, the line
        // colour falls back to the default, and the label colour keeps its earlier value.
        EXPECT_FALSE(list.LoadKMLStyle(doc.root(), id));
        EXPECT_EQ(Errors(log).size(), 1u);
    }
    EXPECT_TRUE(id.empty());
    EXPECT_EQ(list.styles.size(), 1u);
    EXPECT_EQ(Current(list), "9,8,7,255 / 2,2,2,255 / 9,8,7,255");
}

TEST(KMLStyleRead, ApplyStyleUrlForms)
{
    struct Case
    {
        const char* url;
        const char* result;
        bool applied;
    };
    // Whitespace around the text is trimmed, and only a form starting with '#' is looked up. The
    // id after '#' is returned whether or not it resolves; text with no '#' or with a file name
    // before it returns empty. Colours change only when the id matches exactly.
    const Case cases[] = {
        {"#s1", "s1", true},
        {" \t#s1 \n", "s1", true},
        {"s1", "", false},
        {"file.kml#s1", "", false},
        {"#missing", "missing", false},
        {"#", "", false},
        {"#S1", "S1", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Pointry list;
        KMLStyle style;
        style.id = "s1";
        style.lineColour = wxColour(10, 0, 0);
        style.labelColour = wxColour(20, 0, 0);
        style.polyColour = wxColour(30, 0, 0);
        list.styles.push_back(style);
        // The chained assignment gives all three current colours the same marker value, 5,5,5.
        list.currentColour = list.pointColour = list.polyColour = wxColour(5, 5, 5);
        EXPECT_EQ(list.ApplyKMLStyleUrl(c.url), c.result);
        EXPECT_EQ(Current(list), c.applied ? "10,0,0,255 / 20,0,0,255 / 30,0,0,255"
                                           : "5,5,5,255 / 5,5,5,255 / 5,5,5,255");
    }
}

TEST(KMLStyleRead, StyleMapUsesItsNormalPair)
{
    struct Case
    {
        const char* xml;
        bool ok;
        const char* stored; // styleUrl of each stored record, comma-separated
        const char* error;
    };
    // Only a Pair whose key is exactly "normal" counts, and only a styleUrl after the key is used
    // (case 2 stores nothing). Each such styleUrl stores one record, and the target need not exist
    // yet. A styleUrl of just "#" fails at its offset and stops, keeping the records already
    // stored.
    const Case cases[] = {
        {"<StyleMap id=\"m\"><Pair><key>highlight</key><styleUrl>#hi</styleUrl></Pair>"
         "<Pair><key>normal</key><styleUrl>#lo</styleUrl></Pair></StyleMap>",
         true, "lo", ""},
        {"<StyleMap id=\"m\"><Pair><styleUrl>#hi</styleUrl><key>normal</key></Pair></StyleMap>",
         true, "", ""},
        {"<StyleMap id=\"m\"><Pair><key>Normal</key><styleUrl>#lo</styleUrl></Pair></StyleMap>",
         true, "", ""},
        {"<StyleMap id=\"m\"><Pair><key>normal</key><styleUrl>#never</styleUrl></Pair>"
         "</StyleMap>",
         true, "never", ""},
        {"<StyleMap id=\"m\"><Pair><key>normal</key><styleUrl>#lo</styleUrl>"
         "<styleUrl>#hi</styleUrl></Pair></StyleMap>",
         true, "lo,hi", ""},
        {"<StyleMap id=\"m\"><Pair><key>normal</key><styleUrl>#lo</styleUrl></Pair>"
         "<Pair><key>normal</key><styleUrl>#</styleUrl></Pair></StyleMap>",
         false, "lo", "Invalid KML styleUrl, at char #: 72\nthe normal pair's styleUrl names no style"},
        // A pair naming a style of another file stores nothing.
        {"<StyleMap id=\"m\"><Pair><key>normal</key><styleUrl>lo</styleUrl></Pair>"
         "<Pair><key>normal</key><styleUrl>style.kml#lo</styleUrl></Pair></StyleMap>",
         true, "", ""},
        // Without an id (inline in a placemark) nothing is stored either.
        {"<StyleMap><Pair><key>normal</key><styleUrl>#lo</styleUrl></Pair></StyleMap>", true, "",
         ""},
        {"<StyleMap id=\"\"/>", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Pointry list;
        KMLStyle lo, hi;
        lo.id = "lo";
        lo.lineColour = wxColour(1, 0, 0);
        hi.id = "hi";
        hi.lineColour = wxColour(2, 0, 0);
        list.styles.push_back(lo);
        list.styles.push_back(hi);
        Doc doc(c.xml);
        ScopedLogRecorder log;
        EXPECT_EQ(list.LoadKMLStyleMap(doc.root()), c.ok);
        std::string stored;
        // The first two records are the seeded lo and hi; every record after them must belong to
        // the map m, with its styleUrl stored without '#'.
        for (auto it = std::next(list.styles.begin(), 2); it != list.styles.end(); ++it) {
            EXPECT_EQ(it->id, "m");
            stored += (stored.empty() ? "" : ",") + it->styleUrl.utf8_string();
        }
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(Errors(log),
                  *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }
}

TEST(KMLStyleRead, SelfReferringMapsResolveToNothing)
{
    Pointry list;
    // One map names itself, and two others name each other; loading each succeeds, because links
    // are only followed when a style is looked up.
    for (const char* xml :
         {"<StyleMap id=\"m\"><Pair><key>normal</key><styleUrl>#m</styleUrl></Pair></StyleMap>",
          "<StyleMap id=\"a\"><Pair><key>normal</key><styleUrl>#b</styleUrl></Pair></StyleMap>",
          "<StyleMap id=\"b\"><Pair><key>normal</key><styleUrl>#a</styleUrl></Pair></StyleMap>"}) {
        Doc doc(xml);
        EXPECT_TRUE(list.LoadKMLStyleMap(doc.root()));
    }
    KMLStyle out;
    for (const char* id : {"m", "a", "b"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(list.styles.Find(id, out));
    }
    list.currentColour = wxColour(4, 4, 4);
    // The id is still returned, but it resolves to nothing, so the current colour keeps its value.
    EXPECT_EQ(list.ApplyKMLStyleUrl("#a"), "a");
    EXPECT_EQ(Rgba(list.currentColour), "4,4,4,255");
}

TEST(KMLStyleList, LookupsBeforeAndAfterAppendsAgree)
{
    // Lookups made while a chain is incomplete, or after a loop was found,
    // must give what a fresh walk of the list gives.
    KMLStyleList list;
    KMLStyle out;
    list.push_back(Style("c", "b", wxColour(3, 0, 0)));
    list.push_back(Style("d", "c", wxColour(4, 0, 0)));
    // d links to c, which links to the missing b, so the lookup fails, yet out still receives d's
    // own record (red 4).
    EXPECT_FALSE(list.Find("d", out)) << "b is not there yet";
    EXPECT_EQ(out.lineColour.Red(), 4);
    list.push_back(Style("b", "a", wxColour(2, 0, 0)));
    EXPECT_FALSE(list.Find("d", out));
    list.push_back(Style("a", "", wxColour(1, 0, 0)));
    list.push_back(Style("a", "", wxColour(9, 0, 0))); // later records of an id never count
    for (const char* id : {"d", "c", "b", "a"}) {
        SCOPED_TRACE(id);
        // Once a exists, every link in d, c, b, a resolves to a's first record, red 1.
        ASSERT_TRUE(list.Find(id, out));
        EXPECT_EQ(out.lineColour.Red(), 1);
    }
    // A loop closed later: x -> y -> missing z, then z -> x.
    list.push_back(Style("x", "y", wxColour(5, 0, 0)));
    list.push_back(Style("y", "z", wxColour(6, 0, 0)));
    EXPECT_FALSE(list.Find("x", out));
    list.push_back(Style("z", "x", wxColour(7, 0, 0)));
    list.push_back(Style("w", "y", wxColour(8, 0, 0)));
    for (const char* id : {"x", "y", "z", "w", "x"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(list.Find(id, out));
    }
    // The loop among x, y, z and w does not disturb the earlier chain from d to a.
    EXPECT_TRUE(list.Find("d", out));
    list.clear();
    // After clear nothing resolves; a record added afterwards is found with its own colour.
    EXPECT_FALSE(list.Find("a", out));
    list.push_back(Style("a", "", wxColour(10, 0, 0)));
    ASSERT_TRUE(list.Find("a", out));
    EXPECT_EQ(out.lineColour.Red(), 10);
}

TEST(KMLStyleRead, LongStyleMapChainResolvesToItsStyle)
{
    // Every map names the one before it; the placemark names the last map.
    const int maps = 5000;
    // m0's colour text is alpha ff, blue 03, green 02, red 01, which reads as 1,2,3,255.
    std::string kml = "<kml><Document><Style id=\"m0\"><LineStyle><color>ff030201</color>"
                      "</LineStyle></Style>";
    // Each map i names m(i-1), so the placemark's style must be followed through 5000 links to
    // reach m0.
    for (int i = 1; i <= maps; ++i)
        kml += "<StyleMap id=\"m" + std::to_string(i) + "\"><Pair><key>normal</key><styleUrl>#m" +
               std::to_string(i - 1) + "</styleUrl></Pair></StyleMap>";
    kml += "<Placemark><styleUrl>#m" + std::to_string(maps) +
           "</styleUrl><LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark>"
           "</Document></kml>";
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("chain.kml"), kml));
    Pointry list;
    ScopedLogRecorder log;
    ASSERT_TRUE(list.LoadKML(dir.Path("chain.kml"), false));
    EXPECT_TRUE(log.Errors().empty());
    // One record per map plus m0 means every StyleMap stored exactly one record.
    EXPECT_EQ(list.styles.size(), static_cast<size_t>(maps + 1));
    ASSERT_FALSE(list.empty());
    // The placemark's line takes m0's colour, found through the whole chain.
    EXPECT_EQ(Rgba(list.front().colour), "1,2,3,255");
}
