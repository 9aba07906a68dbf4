/*
 * Exercises the Pointry text format's writer and reader, the way Load picks and runs a reader for
 * a file, and what SaveData reports. Writer tests save a list, compare the bytes, which begin with
 * a UTF-8 byte order mark, and load them back. Reader tests push lines through Feed, which resets
 * the reader state and calls AddFromString until it returns true. They then check the records by
 * type letter, position, label or colour. Load and save tests work on files in a TempDir, capture
 * logged errors with ScopedLogRecorder and force write or commit failures with ScopedSaveFailure.
 */
#include "Pointry.h"
#include "PointryRecords.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
const wxColour Red(255, 0, 0);
const wxColour Blue(0, 0, 255);

// The mode defaults to Absolute, so only tests of relative altitudes pass one.
MapPoint Rec(double lat, double lon, double alt, int type, const wxString& label,
             const wxColour& colour, int mode = AltitudeMode::Absolute)
{
    return MapPoint(lat, lon, alt, type, label, colour, mode);
}

// Feeds lines to the own text reader the way a load does.
void Feed(Pointry& list, const std::vector<wxString>& lines)
{
    // Commands such as C, W or S set state that later lines use, so each feed starts from a reset
    // reader.
    list.ResetReaderState();
    // A true result from AddFromString stops the feed, as after an out-of-range line.
    for (const wxString& line : lines)
        if (list.AddFromString(line))
            break;
}

std::string Kinds(const Pointry& list)
{
    // One letter per record: V vertex, M marked, B break, C circle.
    std::string kinds;
    // Each type value indexes the four-letter string, so it must lie from 0 to 3.
    for (const MapPoint& p : list)
        kinds += "VMBC"[p.type];
    return kinds;
}

// Compares two lists record by record. Lat and lon must agree within the tolerance, the altitude
// to 1e-9, and type, label and colour exactly. The size check is an ASSERT, so lists of unequal
// size stop before the walk.
void ExpectSameRecords(const Pointry& a, const Pointry& b, double tolerance)
{
    ASSERT_EQ(a.size(), b.size());
    auto ib = b.begin();
    int index = 0;
    for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib, ++index) {
        // Names the index of the failing record.
        SCOPED_TRACE("record " + std::to_string(index));
        EXPECT_EQ(ia->type, ib->type);
        EXPECT_NEAR(ia->lat, ib->lat, tolerance);
        EXPECT_NEAR(ia->lon, ib->lon, tolerance);
        EXPECT_NEAR(ia->alt, ib->alt, 1e-9);
        EXPECT_EQ(ia->label, ib->label);
        EXPECT_EQ(ia->colour, ib->colour);
        // The mode is the reference of an altitude; without one it carries nothing.
        if (ia->HasAltitude()) {
            EXPECT_EQ(ia->altMode, ib->altMode);
        }
    }
}

// The same records with zero tolerance, with the mode compared also where no altitude is set.
void ExpectIdentical(const Pointry& a, const Pointry& b)
{
    ExpectSameRecords(a, b, 0);
    auto ib = b.begin();
    for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib)
        EXPECT_EQ(ia->altMode, ib->altMode);
}

// Prepends the UTF-8 byte order mark that every saved text file in these tests starts with.
std::string Bom(const std::string& text) { return "\xEF\xBB\xBF" + text; }

// The list of the worked example: two red points, a blue circle, two blue vertices.
void BuildExample(Pointry& list)
{
    // The list is built with AddBreak and AddCircle as well as push_back, so the save meets a
    // colour change, a relative altitude and a switch from marked points to vertices.
    list.push_back(Rec(-33.5, 151.25, NoAltitude, MapPointType::Marked, "Alpha", Red));
    list.push_back(Rec(-34.25, 150.75, 580, MapPointType::Marked, "Bravo, Inner", Red));
    list.AddBreak();
    list.AddCircle(-37.75, 145, 10, Blue, "Charlie", 120, AltitudeMode::RelativeToGround);
    list.push_back(Rec(-32, 116, NoAltitude, MapPointType::Vertex, "", Blue));
    list.push_back(Rec(-35, 138.5, NoAltitude, MapPointType::Vertex, "", Blue));
    list.AddBreak();
}
} // namespace

TEST(PointryTextWriter, WorkedExampleByteForByte)
{
    TempDir dir;
    Pointry list;
    BuildExample(list);
    const wxString path = dir.Path("example.pointry");
    ScopedLogRecorder log;
    // Only errors are checked here; the return value is tested further down.
    list.SaveData(path, "Example list");
    EXPECT_TRUE(log.Errors().empty());
    // A colour line comes only where the colour changes, and each break is an empty line.
    // AddCircle's radius 10 is written as R 10, and H names the relative altitude before the
    // centre -37.75,145,120. W switches to vertices before -32,116. Points without an altitude
    // write two numbers, and labels are quoted.
    const std::string expected = Bom("//Example list\n"
                                     "\n"
                                     "C,255,0,0\n"
                                     "-33.5,151.25,\"Alpha\"\n"
                                     "-34.25,150.75,580,\"Bravo, Inner\"\n"
                                     "\n"
                                     "C,0,0,255\n"
                                     "\n"
                                     "R 10\n"
                                     "H\n"
                                     "-37.75,145,120,\"Charlie\"\n"
                                     "W\n"
                                     "-32,116\n"
                                     "-35,138.5\n"
                                     "\n"
                                     "\n"
                                     "\n");
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_EQ(list.fileName, path);
    EXPECT_EQ(list.currentAltMode, AltitudeMode::RelativeToGround) << "last written mode";

    // Read back, it is the same list again.
    Pointry back;
    // The reader's default colour differs, so equal colours read back must come from the file's C
    // lines.
    back.defaultColour = wxColour(1, 2, 3);
    ASSERT_TRUE(back.Load(path, false));
    ExpectSameRecords(list, back, 0);
}

TEST(PointryTextWriter, HeaderLinesAndFirstVertex)
{
    TempDir dir;
    Pointry list;
    list.push_back(Rec(1, 2, NoAltitude, MapPointType::Vertex, "", Red));
    const wxString path = dir.Path("h.txt");
    // The header is split into lines. Each line loses its leading space and slashes and any inner
    // //, then is written after //. Blank lines are dropped and one empty line closes the header,
    // so "\tsecond // part" gives "//second  part".
    list.SaveData(path, "  //first line\n\n\tsecond // part\r\n");
    EXPECT_EQ(ReadFileBytes(path), Bom("//first line\n//second  part\n\nC,255,0,0\nW\n1,2\n\n\n"));

    // Nothing is left of "////", so neither a header line nor the closing empty line is written; W
    // still comes before the first vertex.
    list.SaveData(path, "////");
    EXPECT_EQ(ReadFileBytes(path), Bom("C,255,0,0\nW\n1,2\n\n\n"))
        << "an empty header writes nothing";
}

TEST(PointryTextWriter, AltitudeModeIsNamedAtThePieceStart)
{
    TempDir dir;
    Pointry list;
    const wxColour black(0, 0, 0);
    // The first piece is relative, so H follows W. The second starts without an altitude and is
    // named absolute by A.
    list.push_back(Rec(1, 1, 10, MapPointType::Vertex, "", black, AltitudeMode::RelativeToGround));
    list.AddBreak();
    list.push_back(Rec(2, 2, NoAltitude, MapPointType::Vertex, "", black));
    list.push_back(Rec(3, 3, 20, MapPointType::Vertex, "", black));
    list.AddBreak();
    // A piece whose altitudes switch modes cannot be written whole: it splits.
    list.push_back(Rec(4, 4, 30, MapPointType::Vertex, "", black, AltitudeMode::RelativeToGround));
    list.push_back(Rec(5, 5, 40, MapPointType::Vertex, "", black));
    const wxString path = dir.Path("modes.pointry");
    list.SaveData(path, "");
    EXPECT_EQ(ReadFileBytes(path),
              Bom("C,0,0,0\nW\nH\n1,1,10\n\nA\n2,2\n3,3,20\n\nH\n4,4,30\nA\n5,5,40\n\n\n"));
    Pointry back;
    ASSERT_TRUE(back.Load(path, false));
    // The A line between 4,4 and 5,5 reads back as a break, so the split piece comes back as two
    // pieces, with one more B than the list held.
    EXPECT_EQ(Kinds(back), "VBVVBVBVB");
}

TEST(PointryTextWriter, LabelWithLineBreaksIsWrittenOnOneLine)
{
    TempDir dir;
    Pointry list;
    // Each line break, CRLF included, becomes one space in the written label.
    list.push_back(Rec(1, 2, NoAltitude, MapPointType::Marked, "two\nlines", Red));
    list.push_back(Rec(3, 4, NoAltitude, MapPointType::Marked, "crlf\r\nand\rcr", Red));
    const wxString path = dir.Path("labels.pointry");
    list.SaveData(path, "");
    EXPECT_EQ(ReadFileBytes(path), Bom("C,255,0,0\n1,2,\"two lines\"\n3,4,\"crlf and cr\"\n\n\n"));

    Pointry back;
    ASSERT_TRUE(back.Load(path, false));
    // Two marked points plus the break the load ends with.
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back.front().label, "two lines");
    EXPECT_EQ(std::next(back.begin())->label, "crlf and cr");
}

TEST(PointryTextWriter, RoundTripKeepsEveryRecord)
{
    TempDir dir;
    Pointry list;
    // Fed as lines, so that before the save the list holds a star, single points, scientific
    // notation, doubled quotes and three colours.
    Feed(list, {"C,255,0,0",
                "-33.5,151.25,\"Sydney, NSW\"",
                "-34,151,12.5,\"He said \"\"hi\"\"\"",
                "",
                "H",
                "W",
                "-35,150,100",
                "-35.5,150.5,200.25",
                "A",
                "S",
                "C 0,128,0",
                "-20,130,\"hub\"",
                "-21,131",
                "-22,132,-5,\"spoke, two\"",
                "L",
                "1.000001,2.5e-3,\"lone\"",
                "3,4",
                "P",
                "C,10,20,30",
                "-89.999999,-359.5",
                "89.5,359.999999,8848.125"});
    // Longitude 190 and a label with a comma and quotes test the writer's numbers and quoting for
    // circles.
    list.AddCircle(-37.75, 190, 25.5, wxColour(7, 8, 9), "Ring, one \"q\"", 120,
                   AltitudeMode::RelativeToGround);
    list.AddRadials(-33.5, 151.25, 100, 90, wxColour(200, 100, 50), 15);
    list.AddCircle(10, 20, 0.5, Blue, "", NoAltitude, AltitudeMode::Absolute);
    list.push_back(Rec(5, 6, NoAltitude, MapPointType::Marked, "after", Blue));
    list.AddBreak();
    // Only the first eight records are checked here: two marked points, the empty line's break,
    // the H piece's two vertices, the break from A, the star's hub and its break.
    ASSERT_EQ(Kinds(list).substr(0, 8), "MMBVVBMB");

    const wxString path = dir.Path("round.pointry.txt");
    list.SaveData(path, "Round trip");
    Pointry back;
    ASSERT_TRUE(back.Load(path, false));
    // Radial ends are written with six decimals.
    ExpectSameRecords(list, back, 5e-7);

    // Saving what was read gives the same file again.
    const wxString again = dir.Path("again.pointry");
    // Writing what was read must give back the very same bytes.
    back.SaveData(again, "Round trip");
    EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(path));
}

TEST(PointryTextReader, DataLines)
{
    struct Case
    {
        const char* line;
        double lat, lon, alt;
        const char* label;
    };
    // Each line gives one marked point. Two numbers are lat and lon, a third bare number is the
    // altitude, and what follows is the label, quoted or not. Commas, spaces and tabs all separate
    // fields, and empty fields are skipped.
    const Case cases[] = {
        {"-33.5,151.25", -33.5, 151.25, NoAltitude, ""},
        {"-33.5,151.25,2000", -33.5, 151.25, 2000, ""},
        {"-33.5,151.25,\"2000\"", -33.5, 151.25, NoAltitude, "2000"},
        {"-33.5 151.25 12 Sydney Opera House", -33.5, 151.25, 12, "Sydney Opera House"},
        {"-33.5 151.25 Sydney Opera House", -33.5, 151.25, NoAltitude, "Sydney Opera House"},
        {"-33.5,151.25,Sydney, NSW", -33.5, 151.25, NoAltitude, "Sydney, NSW"},
        {"-33.5\t151.25\t7.5\t\"Tab, sep\"", -33.5, 151.25, 7.5, "Tab, sep"},
        {"-33.5,151.25,\"Quoted, label\"", -33.5, 151.25, NoAltitude, "Quoted, label"},
        {"-33.5,151.25,\"He said \"\"hi\"\"\",dropped", -33.5, 151.25, NoAltitude,
         "He said \"hi\""},
        {"-33.5,151.25,+12,label", -33.5, 151.25, 12, "label"},
        {" ,\t-33.5,151.25,, ", -33.5, 151.25, NoAltitude, ""},
        {"1e1,2.5E+1,-1.5e2", 10, 25, -150, ""},
        {"10,-360", 10, -360, NoAltitude, ""},
        {"-90,360", -90, 360, NoAltitude, ""},
        {"X marks the spot", 0, 0, NoAltitude, "marks the spot"},
        {"\xC3\x89"
         "clair",
         0, 0, NoAltitude, "clair"}, // not a command: outside ASCII
        // A line that begins with a word is free text, whatever the word:
        // a point at 0,0 whose label lost the first character.
        {"Nanjing 32 118", 0, 0, NoAltitude, "anjing 32 118"},
        {"Info 32 118", 0, 0, NoAltitude, "nfo 32 118"},
        {"Nan, Thailand", 0, 0, NoAltitude, "an, Thailand"},
        {"Nan Madol ruins", 0, 0, NoAltitude, "an Madol ruins"},
        {"Infinity Pool,1,2", 0, 0, NoAltitude, "nfinity Pool,1,2"},
        {"-Inf", 0, 0, NoAltitude, "Inf"},
        {"-Infinity Pool", 0, 0, NoAltitude, "Infinity Pool"},
        {"+nan", 0, 0, NoAltitude, "nan"},
        {"inf,-inf", 0, 0, NoAltitude, "nf,-inf"},
        {"NaN,NaN", 0, 0, NoAltitude, "aN,NaN"},
        {"nan(1),0", 0, 0, NoAltitude, "an(1),0"},
        {"infinity", 0, 0, NoAltitude, "nfinity"},
        {"Info desk", 0, 0, NoAltitude, "nfo desk"},
        {"Nanjing,1", 0, 0, NoAltitude, "anjing,1"},
        // A word in the longitude's place reads as 0 and stays in the label.
        {"10,inf", 10, 0, NoAltitude, "inf"},
        {"-5 Nan 12", -5, 0, NoAltitude, "Nan 12"},
        // A non-finite altitude is no altitude: the field stays in the label.
        {"10,20,nan", 10, 20, NoAltitude, "nan"},
        {"10,20,inf Peak", 10, 20, NoAltitude, "inf Peak"},
        {"10,20,1e999", 10, 20, NoAltitude, "1e999"},
    };
    // Each line goes alone into a fresh list and must give exactly one marked point with finite
    // numbers and no error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Pointry list;
        ScopedLogRecorder log;
        Feed(list, {wxString::FromUTF8(c.line)});
        EXPECT_TRUE(log.Errors().empty());
        ASSERT_EQ(list.size(), 1u);
        const MapPoint& p = list.front();
        EXPECT_EQ(p.lat, c.lat);
        EXPECT_EQ(p.lon, c.lon);
        EXPECT_EQ(p.alt, c.alt);
        EXPECT_EQ(p.label, wxString::FromUTF8(c.label));
        EXPECT_EQ(p.type, MapPointType::Marked);
        EXPECT_TRUE(std::isfinite(p.lat) && std::isfinite(p.lon) && std::isfinite(p.alt));
    }
}

TEST(PointryTextReader, OutOfRangeStopsWithTheMessage)
{
    // Overflowing numerals are out of range too.
    const char* lines[] = {"-91,10",    "10,360.5",  "90.000001,0", "  1e3,0,\"far\" ,",
                           "1e308,0",   "91,0",      "1e400,1e400", "-1e400",
                           "-1e400,10", "10,-1e999", "5,1e400 Peak"};
    // The message shows the line trimmed: the fourth loses its leading spaces and its trailing "
    // ,".
    const char* shown[] = {"-91,10",    "10,360.5",  "90.000001,0", "1e3,0,\"far\"",
                           "1e308,0",   "91,0",      "1e400,1e400", "-1e400",
                           "-1e400,10", "10,-1e999", "5,1e400 Peak"};
    const char* lat = " is out of range (-90 to 90)";
    const char* lon = " is out of range (-360 to 360)";
    // Each bad number gets its own phrase, and the two are joined by "; " when both fail.
    const wxString words[] = {wxString("latitude -91") + lat,
                              wxString("longitude 360.5") + lon,
                              wxString("latitude 90.000001") + lat,
                              wxString("latitude 1e3") + lat,
                              wxString("latitude 1e308") + lat,
                              wxString("latitude 91") + lat,
                              wxString("latitude 1e400") + lat + "; longitude 1e400" + lon,
                              wxString("latitude -1e400") + lat,
                              wxString("latitude -1e400") + lat,
                              wxString("longitude -1e999") + lon,
                              wxString("longitude 1e400") + lon};
    static_assert(std::size(lines) == std::size(shown));
    static_assert(std::size(lines) == std::size(words));
    for (size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(lines[i]);
        Pointry list;
        list.ResetReaderState();
        ScopedLogRecorder log;
        // AddFromString returns true to end the load, and adds no record.
        EXPECT_TRUE(list.AddFromString(lines[i]));
        EXPECT_TRUE(list.empty());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors()[0],
                  wxString("Invalid file format.\n\nLatitude or Longitude value out "
                           "of range.\n") +
                      shown[i] + "\n" + words[i] + "\nTerminating file load.\n");
    }
}

TEST(PointryTextReader, Commands)
{
    struct Case
    {
        const char* what;
        std::vector<wxString> lines;
        std::string kinds;
    };
    // A star repeats its hub before each spoke, with breaks between. L turns on a break after each
    // point and P turns it off. An empty line, A or H gives one break, never two in a row.
    const Case cases[] = {
        {"marked points join", {"1,1", "2,2"}, "MM"},
        {"W gives vertices, either case", {"w", "1,1", "W", "2,2"}, "VV"},
        {"L breaks after each point", {"L", "1,1", "2,2", "P", "3,3", "4,4"}, "MBMBMM"},
        {"empty line breaks once", {"1,1", "", "", "2,2"}, "MBM"},
        {"comments add nothing", {"// 1,1", "; 2,2", "/x"}, ""},
        {"a word starting with P is the command", {"Paris,48.85,2.35"}, ""},
        {"A and H break", {"1,1", "H", "2,2,5", "A", "3,3", "a", "h"}, "MBMBMB"},
        {"star of four", {"S", "1,1", "2,2", "3,3", "4,4"}, "MBMMBMMBMMB"},
        {"empty line starts a new hub", {"s", "1,1", "2,2", "", "3,3", "4,4"}, "MBMMBMBMMB"},
        {"R 0 alone keeps the type", {"1,1", "R 0", "2,2", "3,3"}, "MBMM"},
        {"R 0 after a circle adds only breaks",
         {"R 1", "1,1", "R 0", "2,2", "3,3", "P", "4,4"},
         std::string(363, 'C') + "BM"},
        {"W after a star", {"S", "1,1", "2,2", "W", "3,3"}, "MBMMBV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pointry list;
        Feed(list, c.lines);
        EXPECT_EQ(Kinds(list), c.kinds);
    }

    // The hub is repeated in front of every spoke.
    Pointry star;
    // The hub's label stays on its first record.
    Feed(star, {"S", "1,1,\"hub\"", "2,2", "3,3"});
    std::vector<double> lats;
    for (const MapPoint& p : star)
        lats.push_back(p.lat);
    // Breaks carry BreakCoord as their latitude.
    EXPECT_EQ(lats, (std::vector<double>{1, BreakCoord, 1, 2, BreakCoord, 1, 3, BreakCoord}));
    EXPECT_EQ(star.front().label, "hub");
}

TEST(PointryTextReader, CircleCommand)
{
    Pointry list;
    // R 5 sets radius 5, so the next point becomes a circle of 364 records, header then centre.
    // "r,,2.5" sets radius 2.5, skipping the empty field, so 3,4 gives the second circle. After R
    // 0 and a bare R, 5,6 and 7,8 add no records of their own, and P then makes 9,9 a marked
    // point.
    Feed(list, {"R 5", "1,2,30,\"Home\"", "r,,2.5", "3,4", "R 0", "5,6", "R", "7,8", "P", "9,9"});
    // Two circles of 364 records each, then the marked point after P.
    ASSERT_EQ(list.size(), 364u * 2 + 1);
    const MapPoint& header = list.front();
    EXPECT_EQ(header.type, MapPointType::Circle);
    // The header keeps the radius as its latitude and 0 as its longitude.
    EXPECT_EQ(header.lat, 5);
    EXPECT_EQ(header.lon, 0);
    const MapPoint& centre = *std::next(list.begin());
    EXPECT_EQ(centre.lat, 1);
    EXPECT_EQ(centre.alt, 30);
    EXPECT_EQ(centre.label, "Home");
    EXPECT_EQ(std::next(list.begin(), 364)->lat, 2.5);
    EXPECT_EQ(list.back().lat, 9);
    EXPECT_EQ(list.back().type, MapPointType::Marked);
    // The radius ends at 0.
    EXPECT_EQ(list.circleRadius, 0);
}

TEST(PointryTextReader, ColourCommand)
{
    Pointry list;
    list.defaultColour = wxColour(1, 2, 3);
    // The first point takes defaultColour. "c,,10,20" gives 10,20,0, with the missing blue read as
    // 0. "C -5,300,7" gives 5,255,7, and "C ,abc" gives black.
    Feed(list, {"1,1", "C 255,0,0", "2,2", "C", "3,3", "c,,10,20", "4,4", "C -5,300,7", "5,5",
                "C ,abc", "6,6"});
    std::vector<wxColour> colours;
    for (const MapPoint& p : list)
        colours.push_back(p.colour);
    const std::vector<wxColour> expected = {wxColour(1, 2, 3),
                                            Red,
                                            Red, // a bare C keeps the colour
                                            wxColour(10, 20, 0),
                                            wxColour(5, 255, 7),
                                            wxColour(0, 0, 0)};
    ASSERT_EQ(colours.size(), expected.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        // Each colour must be a set wxColour, not an invalid one.
        EXPECT_TRUE(colours[i].IsOk()) << i;
        EXPECT_EQ(colours[i], expected[i]) << i;
    }
}

TEST(PointryTextReader, AltitudeModes)
{
    Pointry list;
    // H makes the following altitudes relative and A makes them absolute again. The mode is set on
    // 3,3 too, though it has no altitude.
    Feed(list, {"1,1,10", "H", "2,2,20", "3,3", "A", "4,4,40"});
    std::vector<int> modes;
    for (const MapPoint& p : list)
        if (p.IsRealPoint())
            modes.push_back(p.altMode);
    // 0 for absolute and 1 for relative, one value per real point.
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 1, 0}));
}

TEST(PointryLoad, FilesAndLineEnds)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<wxString> labels;
    };
    // Line ends LF, CRLF and a lone CR are read, with or without a BOM. Bytes that are not UTF-8
    // and have no BOM are read as Windows-1252, so E9 gives é and 80 the euro sign. The UTF-16
    // bytes are given with a length of 12 because they hold NULs. Extensions in capitals, or none
    // at all, are read as own text.
    const Case cases[] = {
        {"lf.txt", Bom("1,2,\"a\"\n3,4,\"b\"\n"), {"a", "b"}},
        {"crlf.csv", Bom("1,2,\"a\"\r\n3,4,\"b\"\r\n"), {"a", "b"}},
        {"cr.pointry", "1,2,\"a\"\r3,4,\"b\"", {"a", "b"}},
        {"nobom.pointry", "1,2,Caf\xC3\xA9\n", {wxString::FromUTF8("Caf\xC3\xA9")}},
        {"cp1252.pointry", "1,2,Caf\xE9 \x80\n", {wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC")}},
        {"utf16.txt",
         std::string("\xFF\xFE"
                     "1\0"
                     ",\0"
                     "2\0"
                     ",\0"
                     "\xE9\0",
                     12),
         {wxString::FromUTF8("\xC3\xA9")}},
        {"upper.TXT", "1,2,x\n", {"x"}},
        {"noext", "1,2,x", {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.Path(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        Pointry list;
        ScopedLogRecorder log;
        ASSERT_TRUE(list.Load(path, false));
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(list.fileName, path);
        std::vector<wxString> labels;
        for (const MapPoint& p : list)
            if (p.IsRealPoint())
                labels.push_back(p.label);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(list.back().type, MapPointType::Break) << "the load ends the last line piece";
    }
}

TEST(PointryLoad, ExtensionChoosesTheReaderWithoutRegardToCase)
{
    TempDir dir;
    // Own text content under an AMG name in capitals is read as an AMG list.
    const wxString amg = dir.Path("grid.AMG");
    // The three numbers are read by the AMG reader and come out near -33.8688, 151.2093.
    ASSERT_TRUE(WriteFileBytes(amg, "56 334368.6336 6250948.3454\n"));
    Pointry list;
    ASSERT_TRUE(list.Load(amg, false));
    EXPECT_NEAR(list.front().lat, -33.8688, 1e-3);
    EXPECT_NEAR(list.front().lon, 151.2093, 1e-3);

    // Own text under a GPX name in capitals is not taken as points at its numbers.
    const wxString gpx = dir.Path("track.GPX");
    ASSERT_TRUE(WriteFileBytes(gpx, "1,2\n"));
    Pointry other;
    ScopedLogRecorder log;
    // The GPX reader fails on the text and logs an error, and no point at 1,2 may remain.
    EXPECT_FALSE(other.Load(gpx, false));
    EXPECT_FALSE(log.Errors().empty());
    for (const MapPoint& p : other)
        EXPECT_FALSE(p.lat == 1 && p.lon == 2);
}

TEST(PointryLoad, MissingAndEmptyFiles)
{
    TempDir dir;
    Pointry list;
    list.push_back(Rec(1, 2, NoAltitude, MapPointType::Marked, "old", Red));
    list.fileName = "old.pointry";
    {
        ScopedLogRecorder log;
        const wxString missing = dir.Path("missing.pointry");
        // A missing file is reported in SaveFailureMessage's form with ENOENT, and both list and
        // name stay as they were.
        EXPECT_FALSE(list.Load(missing, false));
        EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                    "Error - File not found:", missing, ENOENT)});
        EXPECT_EQ(list.size(), 1u) << "nothing changes";
        EXPECT_EQ(list.fileName, "old.pointry");
    }
    // An empty file is refused, saying so; an append leaves the list whole.
    const wxString empty = dir.Path("empty.pointry");
    ASSERT_TRUE(WriteFileBytes(empty, ""));
    const std::vector<wxString> emptyMessage = {"Error Reading from File:\n" + empty +
                                                "\nThe file is empty."};
    {
        ScopedLogRecorder log;
        // The append fails before touching the list.
        EXPECT_FALSE(list.Load(empty, true));
        EXPECT_EQ(Kinds(list), "M") << "old records only";
        EXPECT_EQ(list.fileName, "old.pointry") << "a failed append keeps the list's name";
        EXPECT_EQ(log.Errors(), emptyMessage);
    }
    {
        ScopedLogRecorder log;
        // A replace load empties the list first, so even a failed one leaves it empty and without
        // a name.
        EXPECT_FALSE(list.Load(empty, false));
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.fileName, "") << "an empty list has no name";
        EXPECT_EQ(log.Errors(), emptyMessage);
    }
}

TEST(PointryLoad, FailedAppendRollsBackToTheListAsItWas)
{
    TempDir dir;
    const wxString good = dir.Path("good.pointry");
    // Red colour, a marked point, a star, a circle of radius 2 and a last vertex 9,9.
    ASSERT_TRUE(WriteFileBytes(good, Bom("C,255,0,0\n1,2,\"a\"\nS\n3,4\n5,6\nR 2\n7,8\nW\n9,9")));
    const wxString bad = dir.Path("bad.pointry");
    // Reads an empty line's break, 10,10, a circle and 11,11 before -91 stops the load.
    ASSERT_TRUE(WriteFileBytes(bad, "\n10,10\nR 1\n11,11\n\n-91,0\n12,12\n"));

    Pointry list;
    ASSERT_TRUE(list.Load(good, false));
    Pointry before;
    // A second load of the same file gives a separate copy to compare against.
    ASSERT_TRUE(before.Load(good, false));
    // The list does not end in a break: the failed load's break must go too.
    list.pop_back();
    before.pop_back();
    ASSERT_EQ(list.back().type, MapPointType::Vertex);

    ScopedLogRecorder log;
    EXPECT_FALSE(list.Load(bad, true));
    EXPECT_EQ(log.Errors().size(), 1u);
    ExpectIdentical(before, list);
    EXPECT_EQ(list.fileName, good) << "the list keeps the name of its own file";

    // A replace-load that fails leaves an empty list without a name.
    EXPECT_FALSE(list.Load(bad, false));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.fileName, "");
}

namespace {
// ASCII text as UTF-16 after its byte order mark.
std::string Utf16(const std::string& ascii, bool bigEndian)
{
    // Each ASCII byte becomes two, with the zero byte first in big-endian; "ab" in little-endian
    // gives FF FE 61 00 62 00.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}
} // namespace

// Inputs whose points came out wrong, through Load (the extension chooses the
// reader), each appended to a list holding one point: a refused file leaves
// that list whole, a repaired one adds the right points.
TEST(PointryLoad, ReadersRefuseOrKeepTheRightPoints)
{
    // The head of the range message shared by the own-text cases.
    const std::string range = "Invalid file format.\n\nLatitude or Longitude value out of range.\n";
    const std::string rangeEnd = "\nTerminating file load.";
    // GeoJSON gives longitude first, so this point reads as lat -33.9, lon 151.2.
    const std::string point = "{\"type\":\"Point\",\"coordinates\":[151.2,-33.9]}";
    const std::string invalidJSON = "Invalid JSON file.\n";
    const std::string notUtf8 = invalidJSON +
                                "Parse error at line 1, column 45: syntax error while "
                                "parsing value - invalid string: ill-formed UTF-8 byte; last "
                                "read: '\"caf<0xE9>\"'";
    const std::string osmHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">";
    struct Case
    {
        const char* file; // its extension chooses the reader
        std::string bytes;
        bool ok;
        Strings added; // after the old point
        Strings errors;
    };
    // Each case is appended to the old point; ok and added give the result and the records after
    // that point.
    const Case cases[] = {
        // Own text format: overflowing numerals stop the load like -91 does;
        // words (also "inf" and "NaN") are free text at 0,0.
        {"a.pointry",
         "10,20\n1e400,1e400\n30,40\n",
         false,
         {},
         {range +
          "1e400,1e400\nline 2: latitude 1e400 is out of range (-90 to 90); longitude "
          "1e400 is out of range (-360 to 360)" +
          rangeEnd}},
        {"a.pointry",
         "R 5\n-1e400,10\n",
         false,
         {},
         {range + "-1e400,10\nline 2: latitude -1e400 is out of range (-90 to 90)" + rangeEnd}},
        {"a.txt", "inf,-inf\n-Inf\n", true, {"M:0,0,-:nf,-inf", "M:0,0,-:Inf", "B"}, {}},
        {"a.csv",
         "\xEF\xBB\xBFNan, Thailand\nInfinity Pool,1,2\n",
         true,
         {"M:0,0,-:an, Thailand", "M:0,0,-:nfinity Pool,1,2", "B"},
         {}},
        {"a.pointry",
         "S\n1,2\n3,nan(7)\n",
         true,
         {"B", "M:1,2,-", "B", "M:1,2,-", "M:3,0,-:nan(7)", "B"},
         {}},
        {"a.pointry", "10,20,inf Peak\n", true, {"M:10,20,-:inf Peak", "B"}, {}},
        // GeoJSON: text that is not UTF-8 is refused with the reason.
        {"a.geojson",
         "{\"type\":\"Feature\",\"properties\":{\"name\":\"caf\xE9\"},\"geometry\":" + point + "}",
         false,
         {},
         {notUtf8}},
        {"a.json",
         Utf16(point, false),
         false,
         {},
         {invalidJSON + "The file is UTF-16 text (little-endian), but a JSON file must be UTF-8."}},
        {"a.geojson",
         Utf16(point, true),
         false,
         {},
         {invalidJSON + "The file is UTF-16 text (big-endian), but a JSON file must be UTF-8."}},
        {"a.geojson", "\xEF\xBB\xBF" + point, true, {"M:-33.9,151.2,-", "B"}, {}},
        // GeoJSON: a number that overflows is a JSON error.
        {"a.geojson",
         "{\"type\":\"Point\",\"coordinates\":[1e400,-33.9]}",
         false,
         {},
         {invalidJSON + "Number overflow parsing '1e400'"}},
        // OpenStreetMap: a byte that is no UTF-8 in a name is U+FFFD, the rest stays.
        {"a.osm",
         osmHead + "<node id=\"1\" lat=\"1\" lon=\"2\"><tag k=\"name\" v=\"caf\xE9\"/></node>" +
             "<node id=\"2\" lat=\"3\" lon=\"4\"><tag k=\"name\" v=\"Ok\"/></node>" +
             "<way id=\"9\"><nd ref=\"2\"/><nd ref=\"1\"/><tag k=\"name\" v=\"\xFF\"/></way></osm>",
         true,
         {"M:1,2,-:caf\xEF\xBF\xBD", "B", "M:3,4,-:Ok", "B", "V:3,4,-:\xEF\xBF\xBD",
          "V:1,2,-:caf\xEF\xBF\xBD", "B"},
         {}},
    };
    for (const Case& c : cases) {
        // The case's index comes from its place in the array.
        SCOPED_TRACE("case " + std::to_string(&c - cases) + ", " + c.file);
        Pointry list;
        list.push_back(Rec(50, 60, NoAltitude, MapPointType::Marked, "old", Red));
        // Appending shows whether a refused file leaves the old point whole.
        const Loaded r = LoadFileText(list, c.bytes, c.file, true, false, &Pointry::Load);
        EXPECT_EQ(r.ok, c.ok);
        Strings expected = {"M:50,60,-:old"};
        // The expected records start with the old point.
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(r.records, expected);
        Strings errors; // each without the path, which must be on its second line
        for (const std::string& e : r.errors)
            errors.push_back(WithoutPathLine(wxString::FromUTF8(e), r.path).utf8_string());
        EXPECT_EQ(errors, c.errors);
    }
}

TEST(PointryLoad, UnreadableFileAsUser)
{
    SKIP_UNLESS_PERMISSIONS_HOLD();
    TempDir dir;
    const wxString path = dir.Path("locked.pointry");
    ASSERT_TRUE(WriteFileBytes(path, "1,2\n"));
    // Mode 0 takes away every permission, so the open fails with EACCES.
    ASSERT_EQ(chmod(path.fn_str(), 0), 0);
    Pointry list;
    list.push_back(Rec(1, 2, NoAltitude, MapPointType::Marked, "", Red));
    ScopedLogRecorder log;
    // It is a replace load, so the list is empty after the failed open.
    EXPECT_FALSE(list.Load(path, false));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(log.Errors(), std::vector<wxString>{
                                SaveFailureMessage("Error - Failed to open file:", path, EACCES)});
}

TEST(PointrySave, NothingToSave)
{
    Pointry list;
    ScopedLogRecorder log;
    // An empty list logs this one error, trailing spaces included.
    list.SaveData("", "");
    EXPECT_EQ(log.Errors(), std::vector<wxString>{"Found no data to save!  "});
    log.Clear();
    list.push_back(Rec(1, 2, NoAltitude, MapPointType::Marked, "", Red));
    // With a point but no path nothing is logged at all, though the save still returns false, as a
    // later test checks.
    list.SaveData("", "");
    EXPECT_TRUE(log.entries().empty());
}

TEST(PointrySave, FailedSaveLeavesTheOldFileWhole)
{
    TempDir dir;
    const wxString path = dir.Path("keep.pointry");
    const std::string old = "old contents\n";
    Pointry list;
    BuildExample(list);
    list.fileName = "before";
    struct Case
    {
        const char* what;
        long long afterBytes;
        bool failCommit;
        wxString reason;
    };
    // afterBytes 0 fails the first write and 40 fails after 40 bytes. -1 with failCommit fails
    // only the commit, whose reason is a failed rename.
    const Case cases[] = {{"first write", 0, false, FullDiskReason()},
                          {"part way", 40, false, FullDiskReason()},
                          {"commit", -1, true, FailedRenameReason()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(path, old));
        ScopedLogRecorder log;
        {
            ScopedSaveFailure failure(c.afterBytes, c.failCommit);
            list.SaveData(path, "header");
        }
        EXPECT_EQ(log.Errors(), std::vector<wxString>{
                                    SaveFailureMessage("Error Writing to File:", path, c.reason)});
        // The old file is replaced only at commit, so no failing case alters it, and the list
        // keeps its name.
        EXPECT_EQ(ReadFileBytes(path), old);
        EXPECT_EQ(list.fileName, "before");
    }

    // A folder that does not exist.
    const wxString nowhere = dir.Path("no/such/folder/x.pointry");
    ScopedLogRecorder log;
    // A missing folder fails at open with ENOENT, and no file appears.
    list.SaveData(nowhere, "");
    EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                "Error - Failed to open file:", nowhere, ENOENT)});
    EXPECT_FALSE(wxFileExists(nowhere));
    EXPECT_EQ(list.fileName, "before");
}

// The caller learns whether the file was written, whatever the format. A
// name is written in the format Load reads it as: a name that Load reads with
// a reader that has no writer is refused before anything is written, since
// the file would not load again.
TEST(PointrySave, ResultSaysWhetherTheFileWasWritten)
{
    TempDir dir;
    Pointry list;
    BuildExample(list);
    list.fileName = "before";
    Pointry none;
    struct Case
    {
        const char* name;
        const char* refused; // the format named in the refusal; nullptr: written
    };
    // Extensions compare without regard to case, and an unlisted or missing extension means own
    // text. GPX, OSM and AMG names are refused.
    const Case cases[] = {
        {"out.pointry", nullptr},
        {"out.txt", nullptr},
        {"out.kml", nullptr},
        {"out.json", nullptr},
        {"out.geojson", nullptr},
        {"out.csv", nullptr},
        {"out.pointry.txt", nullptr},
        {"OUT.TXT", nullptr},
        {"out.dat", nullptr}, // any other extension is own text both ways
        {"out", nullptr},
        {"route.gpx", "GPX"},
        {"ROUTE.GPX", "GPX"},
        {"map.osm", "OpenStreetMap XML"},
        {"grid.amg", "AMG list"},
        {"grid.Amg", "AMG list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.Path(c.name);
        // A refused name is checked both as a new path and over an existing file, which must be
        // left alone.
        if (c.refused) {
            list.fileName = "before";
            const wxString existing = dir.Path(wxString("old.") + c.name);
            ASSERT_TRUE(WriteFileBytes(existing, "old contents"));
            for (const wxString& target : {path, existing}) {
                ScopedLogRecorder log;
                EXPECT_FALSE(list.SaveData(target, "header"));
                EXPECT_EQ(log.Errors(),
                          std::vector<wxString>{
                              "Error - " + wxString(c.refused) + " files are read, not written:\n" +
                              target +
                              "\nPoint lists are written as KML (.kml), GeoJSON (.json, "
                              ".geojson) or the Pointry text format (.pointry, .txt, .csv)."});
            }
            EXPECT_FALSE(wxFileExists(path));
            EXPECT_EQ(ReadFileBytes(existing), "old contents");
            EXPECT_EQ(list.fileName, "before");
            continue;
        }
        // CanSaveAs agrees with SaveData for every name that is written.
        EXPECT_TRUE(Pointry::CanSaveAs(path));
        ScopedLogRecorder log; // GeoJSON warns about the relative altitude, and saves
        EXPECT_TRUE(list.SaveData(path, "header"));
        EXPECT_TRUE(wxFileExists(path));
        Pointry back;
        EXPECT_TRUE(back.Load(path, false)) << "Load reads what the save wrote";
        EXPECT_FALSE(back.empty());

        const wxString empty = dir.Path(wxString("none.") + c.name);
        // Each of these failures returns false: an empty list, no path, a missing folder, a write
        // error and a commit error.
        EXPECT_FALSE(none.SaveData(empty, "")) << "empty list";
        EXPECT_FALSE(wxFileExists(empty));
        EXPECT_FALSE(list.SaveData("", "")) << "no path";
        EXPECT_FALSE(list.SaveData(dir.Path(wxString("no/such/") + c.name), "")) << "no folder";
        {
            ScopedSaveFailure failure(0);
            EXPECT_FALSE(list.SaveData(path, "")) << "write error";
        }
        {
            ScopedSaveFailure failure(-1, true);
            EXPECT_FALSE(list.SaveData(path, "")) << "commit error";
        }
    }
}
