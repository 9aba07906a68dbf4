// Point lists made by other GIS tools (GDAL, gpsbabel) opened through the
// File menu, drawn, and saved again as KML and GeoJSON: GDAL's ogr2ogr reads
// every vertex of the source file back from both, to the writer's precision.
#include "MainFrameTraceSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Vertex
{
    double lon = 0, lat = 0;
    bool hasZ = false;
    double z = 0;
};

// One point or one line (a ring, a part of a multi-geometry) of a feature.
struct Part
{
    std::vector<Vertex> vertices;
    // A KML feature clamped to the ground: its altitudes mean nothing, the
    // program drops them.
    bool clamped = false;
};

std::string Describe(const Part& part)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(15);
    out << "(";
    for (size_t i = 0; i < part.vertices.size(); ++i) {
        const Vertex& v = part.vertices[i];
        out << (i ? ", " : "") << v.lon << " " << v.lat;
        if (v.hasZ)
            out << " " << v.z;
    }
    out << ")" << (part.clamped ? " clamped" : "");
    return out.str();
}

// The records of a CSV text (quoted fields may hold commas, quotes and line ends).
std::vector<std::vector<std::string>> CsvRecords(const std::string& text)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\n') {
            record.push_back(field);
            field.clear();
            records.push_back(record);
            record.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!field.empty() || !record.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

// The parts of a WKT geometry: each innermost bracket holds one part's
// coordinate tuples ("POINT Z (1 2 3)", "POLYGON ((...),(...))",
// "GEOMETRYCOLLECTION (POINT (5 6),LINESTRING (7 8,9 10))").
void AddWktParts(const std::string& wkt, bool clamped, std::vector<Part>& parts)
{
    size_t open = std::string::npos;
    for (size_t i = 0; i < wkt.size(); ++i) {
        if (wkt[i] == '(') {
            open = i;
        } else if (wkt[i] == ')' && open != std::string::npos) {
            Part part;
            part.clamped = clamped;
            std::stringstream tuples(wkt.substr(open + 1, i - open - 1));
            for (std::string tuple; std::getline(tuples, tuple, ',');) {
                std::istringstream numbers(tuple);
                numbers.imbue(std::locale::classic());
                Vertex v;
                numbers >> v.lon >> v.lat;
                v.hasZ = static_cast<bool>(numbers >> v.z);
                part.vertices.push_back(v);
            }
            parts.push_back(part);
            open = std::string::npos;
        }
    }
}

// Every part of every feature of the file, as ogr2ogr reads it: the chosen
// layers (all when none are named), GPX elevations as altitudes.
std::vector<Part> ReadWithOgr(const wxString& file, const std::string& layers = "")
{
    // OSM files from gpsbabel number their elements from -1 down.
    const std::string command =
        "cd / && ogr2ogr -q --config GPX_ELE_AS_25D YES --config OSM_USE_CUSTOM_INDEXING NO "
        "-f CSV /vsistdout/ -lco GEOMETRY=AS_WKT '" +
        file.utf8_string() + "' " + layers + " 2>&1";
    int status = -1;
    const std::string csv = RunCommand(command, &status);
    EXPECT_EQ(status, 0) << command << "\n" << csv;
    std::vector<Part> parts;
    int modeColumn = -1; // KML layers have an altitudeMode field
    for (const std::vector<std::string>& record : CsvRecords(csv)) {
        if (record.empty())
            continue;
        if (record[0] == "WKT") { // the field names of the next layer
            const auto mode = std::find(record.begin(), record.end(), "altitudeMode");
            modeColumn = mode == record.end() ? -1 : static_cast<int>(mode - record.begin());
            continue;
        }
        const bool clamped = modeColumn >= 0 && modeColumn < static_cast<int>(record.size()) &&
                             (record[modeColumn].empty() || record[modeColumn] == "clampToGround");
        AddWktParts(record[0], clamped, parts);
    }
    return parts;
}

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// The altitude came through: a source altitude is written (a missing one in a
// line with altitudes is 0 to GDAL), a source without one gets none or 0 (KML
// writes 0 for a point without altitude).
bool SameAltitude(const Part& source, const Vertex& want, bool hasZ, double z, double tolerance)
{
    if (source.clamped)
        return true;
    if (want.hasZ)
        return Near(hasZ ? z : 0, want.z, tolerance);
    return !hasZ || z == 0;
}

bool SameVertex(const Part& source, const Vertex& want, const Vertex& got, double tolerance)
{
    return Near(got.lon, want.lon, tolerance) && Near(got.lat, want.lat, tolerance) &&
           SameAltitude(source, want, got.hasZ, got.z, tolerance);
}

// A writer read back: its precision and whether it adds great-circle
// vertices between a line's vertices.
struct Writer
{
    const char* extension;
    double tolerance;
    bool densifies;
};
// KML: six decimals; GeoJSON: the JSON library's full double precision.
const Writer writers[] = {{"kml", 0.5e-6 + 1e-9, false}, {"geojson", 1e-9, true}};

// Whether the written part holds the source part: the same vertices, or for a
// densifying writer the same ends with the source vertices in order between.
bool Holds(const Writer& writer, const Part& written, const Part& source)
{
    const std::vector<Vertex>& want = source.vertices;
    const std::vector<Vertex>& got = written.vertices;
    if (!writer.densifies || want.size() < 2) {
        if (got.size() != want.size())
            return false;
        for (size_t i = 0; i < want.size(); ++i)
            if (!SameVertex(source, want[i], got[i], writer.tolerance))
                return false;
        return true;
    }
    if (got.size() < want.size() || !SameVertex(source, want.back(), got.back(), writer.tolerance))
        return false;
    size_t next = 0;
    for (const Vertex& v : got)
        if (next < want.size() && SameVertex(source, want[next], v, writer.tolerance))
            ++next;
    return next == want.size() && SameVertex(source, want.front(), got.front(), writer.tolerance);
}

bool IsVertexOf(const std::vector<Part>& parts, const Vertex& v, double tolerance)
{
    for (const Part& part : parts)
        for (const Vertex& w : part.vertices)
            if (Near(v.lon, w.lon, tolerance) && Near(v.lat, w.lat, tolerance))
                return true;
    return false;
}

// The trace list's lines: the runs of records between breaks.
std::vector<std::vector<MapPoint>> Runs(const Pointry& list)
{
    std::vector<std::vector<MapPoint>> runs(1);
    for (const MapPoint& p : list) {
        if (p.type == MapPointType::Break) {
            if (!runs.back().empty())
                runs.emplace_back();
        } else {
            runs.back().push_back(p);
        }
    }
    if (runs.back().empty())
        runs.pop_back();
    return runs;
}

struct ToolMadeFile
{
    const char* name;   // test name
    const char* file;   // under tests/data
    const char* layers; // the layers ogr2ogr reads of the source ("" all)
    // The list holds altitudes relative to the ground, which GeoJSON cannot
    // tell: its save warns.
    bool relativeAltitudes;
};

// GPX layers beside these repeat the route and track points one by one.
const char* const gpxLayers = "waypoints routes tracks";

const ToolMadeFile toolMadeFiles[] = {
    {"GdalGpx", "gpx/gdal.gpx", gpxLayers, false},
    {"GpsbabelGpx10", "gpx/gpsbabel_10.gpx", gpxLayers, false},
    {"GpsbabelGpx11", "gpx/gpsbabel_11.gpx", gpxLayers, false},
    {"GpsbabelOsm", "gpx/gpsbabel.osm", "", false},
    {"GdalKml", "kml/gdal_geometries.kml", "", false},
    {"LibkmlKml", "kml/libkml_geometries.kml", "", false},
    {"LibkmlAltitudes", "kml/libkml_altitude.kml", "", true},
    {"GpsbabelKml", "kml/gpsbabel_trip.kml", "", false},
    {"GdalGeoJSON", "geojson/gdal_geometries.geojson", "", false},
    {"GdalGeoJSONNulls", "geojson/gdal_nulls.geojson", "", false},
};

// Names the case in test failures.
void PrintTo(const ToolMadeFile& c, std::ostream* out) { *out << c.file; }

} // namespace

struct ToolMadeFileRoundTrip : FrameFixture, ::testing::WithParamInterface<ToolMadeFile>
{
    const wxString GeoJSONRelativeWarning = "Warning: GeoJSON cannot differentiate altitude";

    // The file opened through "Load Trace Point List..." into the empty trace
    // list (no question comes).
    void Open(const wxString& path)
    {
        ScopedFileChooserAnswers chooser;
        chooser.Choose(path);
        ScopedLogRecorder log;
        Command(ID_MENU_LOAD_POINTS);
        EXPECT_EQ(chooser.pending(), 0u);
        EXPECT_EQ(log.Errors(), std::vector<wxString>{});
        EXPECT_EQ(log.Warnings(), std::vector<wxString>{});
        ASSERT_FALSE(log.Statuses().empty());
        EXPECT_EQ(log.Statuses().back(), "Loaded Trace Point List");
    }

    // The trace list saved through "Save Trace Point List..." to the path.
    void Save(const wxString& path, bool warnRelative)
    {
        ScopedFileChooserAnswers chooser;
        chooser.Choose(path);
        ScopedLogRecorder log;
        Command(ID_MENU_SAVE_POINTS);
        EXPECT_EQ(chooser.pending(), 0u);
        const std::vector<wxString> errors = log.Errors();
        if (warnRelative) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors[0].StartsWith(GeoJSONRelativeWarning)) << errors[0];
        } else {
            EXPECT_EQ(errors, std::vector<wxString>{});
        }
        ASSERT_FALSE(log.Statuses().empty());
        EXPECT_EQ(log.Statuses().back(), "Saved Trace Point List");
        EXPECT_FALSE(frame->traceModified());
    }

    // Every source part is read back from the written file, and the file holds
    // nothing else (but the points a GeoJSON file adds for labelled vertices).
    void ExpectReadBack(const Writer& writer, const wxString& path, const std::vector<Part>& source)
    {
        const std::vector<Part> written = ReadWithOgr(path);
        std::vector<bool> used(written.size(), false);
        for (const Part& want : source) {
            bool found = false;
            for (size_t i = 0; i < written.size() && !found; ++i)
                if (!used[i] && Holds(writer, written[i], want))
                    used[i] = found = true;
            EXPECT_TRUE(found) << Describe(want) << " not read back";
        }
        for (size_t i = 0; i < written.size(); ++i) {
            const bool labelPoint = writer.densifies && written[i].vertices.size() == 1 &&
                                    IsVertexOf(source, written[i].vertices[0], writer.tolerance);
            EXPECT_TRUE(used[i] || labelPoint) << "written in addition: " << Describe(written[i]);
        }
    }
};

TEST_P(ToolMadeFileRoundTrip, OpensDrawsAndSavesAsKMLAndGeoJSON)
{
    const ToolMadeFile& c = GetParam();
    ASSERT_TRUE(HaveTool("ogr2ogr"))
        << "ogr2ogr is missing: install gdal-bin (scripts/install-deps.sh)";
    const wxString source = TestDataPath(c.file);
    const std::vector<Part> parts = ReadWithOgr(source, c.layers);
    ASSERT_FALSE(parts.empty());

    const wxImage emptyMap = frame->mapPanel->GetBufferImage();
    Open(source);

    // The trace list holds the file's features one after the other, each
    // point or line between breaks, every vertex as GDAL reads it.
    const std::vector<std::vector<MapPoint>> runs = Runs(frame->traceList);
    ASSERT_EQ(runs.size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i) + " " + Describe(parts[i]));
        ASSERT_EQ(runs[i].size(), parts[i].vertices.size());
        for (size_t j = 0; j < runs[i].size(); ++j) {
            const MapPoint& got = runs[i][j];
            Vertex v{got.lon, got.lat, got.HasAltitude(), got.alt};
            EXPECT_TRUE(SameVertex(parts[i], parts[i].vertices[j], v, 1e-9))
                << "vertex " << j << ": " << got.lon << " " << got.lat << " " << got.alt;
        }
    }

    // Drawn: the world map changed around every point that has a visible
    // colour (a KML polygon whose fill is transparent gives its rings alpha 0).
    PumpEvents();
    const wxImage drawn = frame->mapPanel->GetBufferImage();
    ASSERT_EQ(drawn.GetSize(), emptyMap.GetSize());
    for (const MapPoint& p : frame->traceList) {
        if (p.type == MapPointType::Break || p.colour.Alpha() == 0)
            continue;
        int x = 0, y = 0;
        frame->mapPanel->WorldToPixel(p.lon, p.lat, x, y);
        bool changed = false;
        for (int py = std::max(0, y - 1); py <= std::min(drawn.GetHeight() - 1, y + 1); ++py)
            for (int px = std::max(0, x - 1); px <= std::min(drawn.GetWidth() - 1, x + 1); ++px)
                changed = changed || drawn.GetRed(px, py) != emptyMap.GetRed(px, py) ||
                          drawn.GetGreen(px, py) != emptyMap.GetGreen(px, py) ||
                          drawn.GetBlue(px, py) != emptyMap.GetBlue(px, py);
        EXPECT_TRUE(changed) << "nothing drawn at " << p.lon << " " << p.lat;
    }
    EXPECT_TRUE(SaveWindowPng(frame, ScreenshotPath(wxString("MainFrameOpened") + c.name)));

    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.extension);
        const wxString path = folder.Path(wxString("again.") + writer.extension);
        Save(path, c.relativeAltitudes && !std::strcmp(writer.extension, "geojson"));
        ExpectReadBack(writer, path, parts);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, ToolMadeFileRoundTrip, ::testing::ValuesIn(toolMadeFiles),
                         [](const ::testing::TestParamInfo<ToolMadeFile>& info) {
                             return std::string(info.param.name);
                         });
