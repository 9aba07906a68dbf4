// What every point-list writer does with records other readers can give:
// coordinates off the globe or beyond 180 degrees of longitude, and records
// without a colour.
#include "NumericHelpers.h"
#include "PointryRecords.h"

#include <nlohmann/json.hpp>
#include <wx/dir.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {
const wxColour Red(255, 0, 0);

struct Writer
{
    const char* ext;
    bool (Pointry::*reader)(const wxString&, bool);
};
const Writer Writers[] = {
    {"pointry", nullptr}, // read through Pointry::Load
    {"kml", &Pointry::LoadKML},
    {"geojson", &Pointry::LoadGeoJSON},
};

bool ReadBack(Pointry& list, const Writer& writer, const wxString& path)
{
    return writer.reader ? (list.*writer.reader)(path, false) : list.Load(path, false);
}

// A check of one save: the writer, its file, what the save returned and what
// it logged (the recorder lives until the check is done).
using SaveCheck = std::function<void(const Writer& writer, const wxString& path, bool saved,
                                     const ScopedLogRecorder& log)>;

// The list that fill makes, saved by each writer into a folder of its own.
void SaveWithEachWriter(const std::function<void(Pointry&)>& fill, const SaveCheck& check,
                        const wxString& header = "")
{
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.ext);
        TempDir dir;
        const wxString path = dir.Path(wxString("out.") + writer.ext);
        Pointry list;
        fill(list);
        ScopedLogRecorder log;
        const bool saved = list.SaveData(path, header);
        check(writer, path, saved, log);
    }
}

// Positions of every line of the GeoJSON file's MultiLineString features.
std::vector<size_t> GeoJSONLineSizes(const wxString& path)
{
    const std::string text = ReadFileBytes(path);
    std::vector<size_t> sizes;
    const nlohmann::json root = nlohmann::json::parse(text);
    for (const auto& feature : root["features"])
        if (feature["geometry"]["type"] == "MultiLineString")
            for (const auto& line : feature["geometry"]["coordinates"])
                sizes.push_back(line.size());
    return sizes;
}
} // namespace

TEST(PointryWriters, PositionsOffTheGlobeRefusedAlike)
{
    // No reader takes a latitude beyond 90 or a longitude beyond a turn: every
    // writer refuses the list with one message, and the old file stays whole.
    struct Case
    {
        double lat, lon;
        bool written;
    };
    const Case cases[] = {
        {95, 10, false},     {-90.5, 10, false}, {1e308, 10, false},
        {-1e308, 10, false}, {10, 361, false},   {10, -1e308, false},
        {10, 1e6, false},    {90, 360, true},    {-90, -360, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Num(c.lat) + "," + Num(c.lon));
        for (const Writer& writer : Writers) {
            SCOPED_TRACE(writer.ext);
            TempDir dir;
            const wxString path = dir.Path(wxString("out.") + writer.ext);
            ASSERT_TRUE(WriteFileBytes(path, "old file\n"));
            Pointry list;
            list.push_back(MapPoint(0, 0, NoAltitude, MapPointType::Vertex, "", Red));
            list.push_back(MapPoint(c.lat, c.lon, NoAltitude, MapPointType::Vertex, "", Red));
            list.AddBreak();
            ScopedLogRecorder log;
            list.SaveData(path, "");
            if (c.written) {
                EXPECT_TRUE(log.Errors().empty());
                Pointry back;
                EXPECT_TRUE(ReadBack(back, writer, path));
                continue;
            }
            EXPECT_EQ(ReadFileBytes(path), "old file\n");
            wxArrayString files;
            EXPECT_EQ(wxDir::GetAllFiles(dir.path(), &files, "", wxDIR_FILES | wxDIR_HIDDEN), 1u)
                << "no temporary file is left";
            EXPECT_EQ(log.Errors(),
                      std::vector<wxString>{
                          "Error: Attempt to save invalid point data to file.\n\nLatitude, "
                          "Longitude or Altitude value out of range in point 2:\n" +
                          FormatNumber(c.lat, 6) + "," + FormatNumber(c.lon, 6) +
                          "\nNothing was saved to:\n" + path});
        }
    }
}

TEST(PointryWriters, LongitudesFoldedForKMLAndGeoJSON)
{
    // GeoJSON (RFC 7946) and KML take longitudes in [-180, 180]; the own text
    // format keeps them as they are (its reader takes a turn each way).
    struct Case
    {
        double lon, folded;
    };
    const Case cases[] = {{350, -10}, {-190.5, 169.5}, {180, 180},  {-180, -180},
                          {360, 0},   {-360, 0},       {181, -179}, {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Num(c.lon));
        const auto fill = [&](Pointry& list) {
            list.push_back(MapPoint(20, c.lon, NoAltitude, MapPointType::Marked, "m", Red));
            list.AddBreak();
            list.push_back(MapPoint(21, c.lon, 5, MapPointType::Vertex, "lone", Red));
            list.AddBreak();
        };
        SaveWithEachWriter(fill, [&](const Writer& writer, const wxString& path, bool saved,
                                     const ScopedLogRecorder&) {
            ASSERT_TRUE(saved);
            Pointry back;
            ASSERT_TRUE(ReadBack(back, writer, path));
            const double lon = std::string(writer.ext) == "pointry" ? c.lon : c.folded;
            std::vector<double> lons;
            for (const MapPoint& p : back)
                if (p.type != MapPointType::Break)
                    lons.push_back(p.lon);
            // GeoJSON writes the lone vertex twice: in its MultiPoint and as
            // the labelled vertex's Point.
            EXPECT_GE(lons.size(), 2u);
            for (double l : lons)
                EXPECT_EQ(l, lon);
        });
    }
}

TEST(PointryWriters, NumbersNoReaderTakesBackAreNotWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double lat, lon, alt;
    };
    for (const Case& c : {Case{nan, 10, NoAltitude}, Case{10, -inf, NoAltitude}, Case{10, 20, inf}}) {
        SCOPED_TRACE(Num(c.lat) + "," + Num(c.lon) + "," + Num(c.alt));
        const auto fill = [&](Pointry& list) {
            list.push_back(MapPoint(1, 2, NoAltitude, MapPointType::Marked, "", Red));
            list.push_back(MapPoint(c.lat, c.lon, c.alt, MapPointType::Marked, "x", Red));
        };
        SaveWithEachWriter(fill, [](const Writer&, const wxString& path, bool saved,
                                    const ScopedLogRecorder& log) {
            EXPECT_FALSE(saved);
            EXPECT_FALSE(wxFileExists(path));
            EXPECT_EQ(log.Errors().size(), 1u);
        });
    }
}

TEST(PointryWriters, GeoJSONDensifiesAtMostHalfTheEarthPerSegment)
{
    struct Case
    {
        const char* what;
        double lat1, lon1, lat2, lon2;
        size_t positions;
    };
    const Case cases[] = {
        {"pole to pole across the wrap", -90, -360, 90, 360, 181},
        {"half the equator", 0, -90, 0, 90, 181},
        // The short way across 0 or 180, the longitudes folded as written.
        {"350 to 10", 10, 350, 10, 10, 21},
        {"10 to 350", 10, 10, 10, 350, 21},
        {"170 to 190", 0, 170, 0, 190, 21},
        {"179 to 181", 0, 179, 0, 181, 3},
        {"-350 to -10", -20, -350, -20, -10, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Pointry list;
        list.push_back(MapPoint(c.lat1, c.lon1, NoAltitude, MapPointType::Vertex, "", Red));
        list.push_back(MapPoint(c.lat2, c.lon2, NoAltitude, MapPointType::Vertex, "", Red));
        ScopedLogRecorder log;
        ASSERT_TRUE(list.SaveGeoJSON(dir.Path("out.geojson"), ""));
        EXPECT_EQ(GeoJSONLineSizes(dir.Path("out.geojson")), std::vector<size_t>{c.positions});
        // No stripe across the world: every longitude within [-180, 180], and
        // neighbours about a degree apart (or across 180).
        const nlohmann::json root =
            nlohmann::json::parse(ReadFileBytes(dir.Path("out.geojson")));
        const auto& line = root["features"][0]["geometry"]["coordinates"][0];
        for (size_t i = 0; i < line.size(); ++i) {
            const double lon = line[i][0];
            EXPECT_LE(std::fabs(lon), 180) << i;
            // (Over a pole the longitude turns by half a turn.)
            if (i > 0 && std::fabs(double(line[i][1])) < 89 &&
                std::fabs(double(line[i - 1][1])) < 89) {
                const double step = std::fabs(lon - double(line[i - 1][0]));
                EXPECT_TRUE(step < 1.5 || step > 358.5) << i << ": " << step;
            }
        }
    }
}

TEST(PointryWriters, OwnTextRefusesWhatItsReaderRefuses)
{
    TempDir dir;
    const wxString path = dir.Path("list.pointry");
    ASSERT_TRUE(WriteFileBytes(path, "old list\n"));
    // A point far off the globe, as the AMG reader once gave for zone 56 at
    // easting and northing 0.
    Pointry list;
    list.push_back(MapPoint(-33.5, 151.25, NoAltitude, MapPointType::Marked, "Alpha", Red));
    list.AddBreak();
    const MapPoint far(-1.5e15, 148.5, NoAltitude, MapPointType::Marked, "Far", Red);
    list.push_back(far);
    list.AddBreak();
    list.push_back(MapPoint(95, 10, NoAltitude, MapPointType::Marked, "", Red));

    ScopedLogRecorder log;
    list.SaveData(path, "header");
    EXPECT_EQ(ReadFileBytes(path), "old list\n") << "the old file stays whole";
    wxArrayString files;
    EXPECT_EQ(wxDir::GetAllFiles(dir.path(), &files, "", wxDIR_FILES | wxDIR_HIDDEN), 1u)
        << "no temporary file is left";
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0],
              "Error: Attempt to save invalid point data to file.\n\nLatitude, Longitude or "
              "Altitude value out of range in point 2:\n" +
                  FormatNumber(far.lat, 6) + "," + FormatNumber(far.lon, 6) +
                  ",\"Far\"\nNothing was saved to:\n" + path);
    EXPECT_NE(list.fileName, path);
}

TEST(PointryWriters, OwnTextTakesWhatItsReaderTakes)
{
    struct Case
    {
        double lat, lon, alt;
        bool saved;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {90, 360, NoAltitude, true},       {-90, -360, 5, true},
        {90.0000004, 10, NoAltitude, true}, // written as 90
        {90.000001, 10, NoAltitude, false}, {10, -360.000001, NoAltitude, false},
        {nan, 10, NoAltitude, false},       {10, inf, NoAltitude, false},
        {10, 20, inf, false},               {10, 20, nan, true}, // no altitude
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Num(c.lat) + "," + Num(c.lon) + "," + Num(c.alt));
        TempDir dir;
        const wxString path = dir.Path("one.pointry");
        Pointry list;
        list.push_back(MapPoint(c.lat, c.lon, c.alt, MapPointType::Marked, "", Red));
        ScopedLogRecorder log;
        list.SaveData(path, "");
        EXPECT_EQ(wxFileExists(path), c.saved);
        EXPECT_EQ(log.Errors().empty(), c.saved);
        if (c.saved) {
            Pointry back;
            EXPECT_TRUE(back.Load(path, false));
        }
    }
}

TEST(PointryWriters, UnsetColourIsTheListsDefault)
{
    const auto fill = [](Pointry& list) {
        list.defaultColour = wxColour(1, 2, 3);
        list.push_back(MapPoint(-33.5, 151.25, NoAltitude, MapPointType::Marked, "A", Red));
        list.AddBreak();
        list.push_back(MapPoint(-34, 151, NoAltitude, MapPointType::Marked, "B", wxColour()));
        list.AddBreak();
        list.push_back(MapPoint(-35, 150, NoAltitude, MapPointType::Vertex, "", wxColour()));
        list.push_back(MapPoint(-35.5, 150.5, NoAltitude, MapPointType::Vertex, "", wxColour()));
        list.AddBreak();
    };
    // The save's log recorder also turns a toolkit assert into a failure.
    SaveWithEachWriter(fill, [](const Writer& writer, const wxString& path, bool,
                                const ScopedLogRecorder& log) {
        EXPECT_TRUE(log.Errors().empty());
        Pointry back; // its own default colour is white
        ASSERT_TRUE(ReadBack(back, writer, path));
        std::vector<std::string> colours;
        for (const MapPoint& p : back)
            if (p.type != MapPointType::Break)
                colours.push_back(p.label.utf8_string() + Hex(p.colour));
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        EXPECT_EQ(colours, (Strings{"010203ff", "A" + Hex(Red), "B010203ff"}));
    });
}

TEST(PointryWriters, CircleOffTheGlobeIsNotWritten)
{
    // A circle round a centre far off the globe (an AMG line can give one).
    const auto fill = [](Pointry& list) {
        list.AddCircle(6, -2.7e17, 2, Red, "far", NoAltitude, AltitudeMode::Absolute);
    };
    SaveWithEachWriter(fill, [](const Writer& writer, const wxString& path, bool saved,
                                const ScopedLogRecorder& log) {
        if (saved) {
            Pointry back;
            EXPECT_TRUE(ReadBack(back, writer, path)) << "what is written loads again";
        } else {
            EXPECT_FALSE(wxFileExists(path));
            EXPECT_EQ(log.Errors().size(), 1u);
        }
    });
}

TEST(PointryWriters, ControlCharactersDroppedAlike)
{
    // A NUL in a label (a GeoJSON name "A\u0000B" reads as one) cut an own text
    // file at its next load. No writer writes a control character but tab and
    // line ends, and the labels read back alike through every format.
    const wxString nul(wxUniChar(0));
    struct Case
    {
        wxString label;
        const char* read;
    };
    const Case cases[] = {
        {"A" + nul + "B", "AB"},
        {"x\x01y\x1F z\x1B[0m", "xy z[0m"},
        {"tab\tkept", "tab\tkept"},
        {nul + "\x07", ""},
    };
    const auto fill = [&](Pointry& list) {
        for (const Case& c : cases) {
            list.push_back(MapPoint(-33.5, 151.25, 12, MapPointType::Marked, c.label, Red));
            list.AddBreak();
        }
        list.push_back(MapPoint(-34, 151, NoAltitude, MapPointType::Marked, "last", Red));
        list.AddBreak();
    };
    Strings expected;
    for (const Case& c : cases)
        expected.push_back(c.read);
    expected.push_back("last");
    const auto check = [&](const Writer& writer, const wxString& path, bool saved,
                           const ScopedLogRecorder& log) {
        ASSERT_TRUE(saved);
        EXPECT_TRUE(log.Errors().empty());
        const std::string bytes = ReadFileBytes(path);
        for (unsigned char c : bytes)
            EXPECT_TRUE(c >= 0x20 || c == '\t' || c == '\n') << "byte " << int(c);
        EXPECT_NE(bytes.find("made by test"), std::string::npos) << "the header without them";

        Pointry back;
        ASSERT_TRUE(ReadBack(back, writer, path));
        Strings labels;
        for (const MapPoint& p : back)
            if (p.type == MapPointType::Marked)
                labels.push_back(p.label.utf8_string());
        EXPECT_EQ(labels, expected);
    };
    SaveWithEachWriter(fill, check, "//made" + nul + " by\x01 test");
}
