// What every point-list writer does with records other readers can give:
// coordinates far off the globe and records without a colour.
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
void SaveWithEachWriter(const std::function<void(Pointry&)>& fill, const SaveCheck& check)
{
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.ext);
        TempDir dir;
        const wxString path = dir.Path(wxString("out.") + writer.ext);
        Pointry list;
        fill(list);
        ScopedLogRecorder log;
        const bool saved = list.SaveData(path, "");
        check(writer, path, saved, log);
    }
}

// Positions of every line of the GeoJSON file's MultiLineString features.
std::vector<size_t> GeoJSONLineSizes(const wxString& path)
{
    const std::string text = ReadFileBytes(path);
    std::vector<size_t> sizes;
    const nlohmann::json root = nlohmann::json::parse(text.substr(3));
    for (const auto& feature : root["features"])
        if (feature["geometry"]["type"] == "MultiLineString")
            for (const auto& line : feature["geometry"]["coordinates"])
                sizes.push_back(line.size());
    return sizes;
}
} // namespace

TEST(PointryWriters, CoordinatesOffTheGlobe)
{
    // Each writer writes only what its reader reads back.
    struct Case
    {
        double lat, lon;
        bool geojson; // written as GeoJSON (its reader takes positions on the globe)
    };
    const Case cases[] = {
        {1e308, 10, false}, {-1e308, 10, false}, {1e6, 10, false}, {90.5, 10, false},
        {10, 1e308, false}, {10, -1e308, false}, {10, 1e6, false}, {10, 360.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Num(c.lat) + "," + Num(c.lon));
        const auto fill = [&](Pointry& list) {
            list.push_back(MapPoint(0, 0, NoAltitude, MapPointType::Vertex, "", Red));
            list.push_back(MapPoint(c.lat, c.lon, NoAltitude, MapPointType::Vertex, "", Red));
            list.AddBreak();
        };
        SaveWithEachWriter(fill, [&](const Writer& writer, const wxString& path, bool saved,
                                     const ScopedLogRecorder& log) {
            const std::string ext = writer.ext;
            const bool written = ext == "kml" || (ext == "geojson" && c.geojson);
            EXPECT_EQ(saved, written);
            EXPECT_EQ(wxFileExists(path), written);
            if (!written) {
                ASSERT_EQ(log.Errors().size(), 1u);
                EXPECT_EQ(log.Errors()[0],
                          "Error: Attempt to save invalid point data to file.\n\nLatitude, "
                          "Longitude or Altitude value out of range in point 2:\n" +
                              FormatNumber(c.lat, 6) + "," + FormatNumber(c.lon, 6) +
                              "\nNothing was saved to:\n" + path);
                return;
            }
            EXPECT_TRUE(log.Errors().empty());
            EXPECT_LT(ReadFileBytes(path).size(), 4096u) << "the segment is written as its ends";
            if (ext == "geojson") {
                EXPECT_EQ(GeoJSONLineSizes(path), std::vector<size_t>{2});
            }
            Pointry back;
            ASSERT_TRUE(ReadBack(back, writer, path));
            Strings expected = {"V:0,0,-", "V:" + Num(c.lat) + "," + Num(c.lon) + ",-"};
            if (c.lat > RealPointMinLat) // no break follows a record below the break latitude
                expected.push_back("B");
            EXPECT_EQ(Records(back), expected);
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
        size_t positions; // 0: nothing written, the reader would refuse the end
    };
    const Case cases[] = {
        {"pole to pole across the wrap", -90, -360, 90, 360, 181},
        {"half the equator", 0, -90, 0, 90, 181},
        {"latitude just off the globe", 0, 0, 90.5, 10, 0},
        {"longitude beyond a turn", 0, 0, 10, 360.5, 0},
        {"far off the globe", 0, 0, 1e300, 1e300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Pointry list;
        list.push_back(MapPoint(c.lat1, c.lon1, NoAltitude, MapPointType::Vertex, "", Red));
        list.push_back(MapPoint(c.lat2, c.lon2, NoAltitude, MapPointType::Vertex, "", Red));
        ScopedLogRecorder log;
        ASSERT_EQ(list.SaveGeoJSON(dir.Path("out.geojson"), ""), c.positions > 0);
        if (c.positions > 0) {
            EXPECT_EQ(GeoJSONLineSizes(dir.Path("out.geojson")), std::vector<size_t>{c.positions});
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
