/*
 * Checks, with GoogleTest, how SyncoraSettings fits a picture to the globe from sync points,
 * converts between pixels and latitude/longitude, rescales, resets, and saves and loads its
 * settings file, and how SyncoraMisfit judges a fit. Each test fills the public fields (map type,
 * size, scales) and then calls CalcSync, DeriveParams or LoadFile before converting, since the
 * conversions read what those calls set. Expected values come either from pictures worked out
 * inside the tests or from reference tables loaded from test data. Log recorders are opened inside
 * loops so each case sees only its own logged errors.
 */
#include "SyncoraMisfit.h"
#include "SyncoraSettings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>

namespace {

// Quiet NaN and infinity are inputs that a fit, a conversion or a read must turn into its failure
// value rather than pass on.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The whole-world Flatmap: 1000 x 500 pixels, 0.36 degrees per pixel.
const std::vector<SyncPoint> worldPoints = {
    {45, -90, 250, 125}, {-45, 90, 750, 375}, {0, 0, 500, 250}};

// Settings of a 1000 x 500 whole-world picture fitted from worldPoints, which put lon = (x - 500)
// * 0.36 and lat = (250 - y) * 0.36, so pixel (250, 125) gives (45, -90). Size and picture name
// are set before CalcSync; rows 0 and 499 then span 90 down to -89.64.
SyncoraSettings WorldFlatmap()
{
    SyncoraSettings s;
    s.width = 1000;
    s.height = 500;
    s.SetImageFile("world.png");
    s.CalcSync(worldPoints);
    return s;
}

// A reference table made by tests/data/sync/make_reference.py with PROJ.
struct Reference
{
    // Numbers read from '#params key=value' lines; Picture and the tests look up keys such as
    // type, width, height, scaleX and centreX.
    std::map<std::string, double> params;
    // One data line of the table: the set it belongs to (fit, place or pixel), a pixel, and the
    // position PROJ gave that pixel.
    struct Row
    {
        std::string set;
        int x, y;
        double lat, lon;
    };
    std::vector<Row> rows;

    // Copies the rows of one set in file order; a set name with no rows gives an empty vector,
    // which ReferencePixelsGiveTheirPositions asserts against.
    std::vector<Row> Set(const std::string& name) const
    {
        std::vector<Row> out;
        for (const Row& r : rows)
            if (r.set == name)
                out.push_back(r);
        return out;
    }
    // Turns the 'fit' rows into sync points; SyncPoint takes latitude and longitude before the
    // pixel, the reverse of the table's field order.
    std::vector<SyncPoint> SyncPoints() const
    {
        std::vector<SyncPoint> out;
        for (const Row& r : Set("fit"))
            out.push_back({r.lat, r.lon, r.x, r.y});
        return out;
    }
    // Settings of the table's picture with type and size, not yet fitted.
    SyncoraSettings Picture() const
    {
        SyncoraSettings s;
        // params.at throws std::out_of_range when the table gives no type, width or height, so
        // every table needs all three.
        s.mapType = int(params.at("type"));
        s.width = int(params.at("width"));
        s.height = int(params.at("height"));
        // The view fields are set only when the table gives viewDist, and then all three are read;
        // otherwise the defaults stay.
        if (params.count("viewDist")) {
            s.viewLat = params.at("viewLat");
            s.viewLon = params.at("viewLon");
            s.viewDist = params.at("viewDist");
        }
        // A picture name is given because saving refuses settings without one, as SaveRefusals
        // checks.
        s.SetImageFile("picture.png");
        return s;
    }
};

// Reads a table in which '#params' lines give numbers and every other non-comment line is
// set,x,y,lat,lon.
Reference LoadReference(const std::string& name)
{
    Reference ref;
    std::ifstream in(TestDataPath("sync/" + name).utf8_string());
    // EXPECT rather than ASSERT: GoogleTest's ASSERT macros return from the enclosing function and
    // work only in functions returning void. A file that cannot be opened gives an empty table
    // plus this failure.
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    while (std::getline(in, line)) {
        // rfind from position 0 can only match at the start, so this is a prefix test.
        if (line.rfind("#params ", 0) == 0) {
            // Skips the eight characters of '#params '.
            std::istringstream words(line.substr(8));
            // The classic locale keeps '.' as the decimal point whatever the global locale is, so
            // each stream is imbued before reading numbers.
            words.imbue(std::locale::classic());
            std::string word;
            while (words >> word) {
                const size_t eq = word.find('=');
                std::istringstream value(word.substr(eq + 1));
                value.imbue(std::locale::classic());
                // A value that does not read as a number leaves 0, since stream extraction stores
                // 0 when it fails.
                double v = 0;
                value >> v;
                ref.params[word.substr(0, eq)] = v;
            }
            continue;
        }
        // Checked after the '#params' prefix, so only the other '#' lines and blank lines are
        // skipped.
        if (line.empty() || line[0] == '#')
            continue;
        // Commas become blanks so that >> splits the fields: 'fit,250,125,45,-90' gives set fit,
        // pixel (250, 125), latitude 45, longitude -90.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        Reference::Row r;
        fields >> r.set >> r.x >> r.y >> r.lat >> r.lon;
        ref.rows.push_back(r);
    }
    return ref;
}

// Unfitted settings of a 2048 x 1024 picture of a map type.
SyncoraSettings Picture2048(int type)
{
    SyncoraSettings s;
    s.mapType = type;
    s.width = 2048;
    s.height = 1024;
    return s;
}

// Prefixes the three-byte UTF-8 byte order mark that saved settings files begin with.
std::string Bom(const std::string& text) { return "\xEF\xBB\xBF" + text; }

void WriteBytes(const wxString& path, const std::string& bytes)
{
    // An ASSERT failing here returns only from this helper; the calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}

} // namespace

// ---- Fitting

TEST(SyncFit, WholeWorldFlatmapExample)
{
    // centreX and centreY are the position at the middle pixel (500, 250), which worldPoints put
    // at (0, 0).
    const SyncoraSettings s = WorldFlatmap();
    EXPECT_TRUE(s.valid);
    // A fresh fit marks the settings unsaved.
    EXPECT_TRUE(s.unsaved);
    EXPECT_DOUBLE_EQ(s.scaleX, 0.36);
    EXPECT_DOUBLE_EQ(s.scaleY, -0.36);
    EXPECT_DOUBLE_EQ(s.centreX, 0);
    EXPECT_DOUBLE_EQ(s.centreY, 0);
    EXPECT_DOUBLE_EQ(s.maxLat, 90);
    // Row 499 lies at (250 - 499) * 0.36 = -89.64, so the range ends one row short of -90.
    EXPECT_NEAR(s.minLat, -89.64, 1e-12);
}

TEST(SyncFit, MedianOutvotesOneWrongPoint)
{
    SyncoraSettings s;
    s.width = 1000;
    s.height = 500;
    // Each of these five is exact under lon = (x - 500) * 0.36 and lat = (250 - y) * 0.36; for
    // example, (600, 200) gives 18, 36.
    std::vector<SyncPoint> points = {{45, -90, 250, 125},
                                     {-45, 90, 750, 375},
                                     {0, 0, 500, 250},
                                     {18, 36, 600, 200},
                                     {-72, -144, 100, 450}};
    points.push_back({10, 100, 20, 480}); // far from where pixel (20, 480) lies
    // Pixel (20, 480) truly shows (-82.8, -172.8). The sixth point claims (10, 100), yet the
    // fitted scales stay exactly 0.36, so the one wrong point is outvoted.
    s.CalcSync(points);
    EXPECT_TRUE(s.valid);
    EXPECT_DOUBLE_EQ(s.scaleX, 0.36);
    EXPECT_DOUBLE_EQ(s.scaleY, -0.36);
    EXPECT_NEAR(s.centreX, 0, 1e-12);
    EXPECT_NEAR(s.centreY, 0, 1e-12);
}

TEST(SyncFit, PairsCountByThePixelsBetweenThem)
{
    // Grid crossings on two rows of unequal length, each row one latitude,
    // clicked a pixel above or below it: the pairs along a row (no step of
    // latitude over a pixel or two) outnumber the pairs across the rows.
    struct Case
    {
        const char* name;
        int upper, lower; // crossings on each row
    };
    const Case cases[] = {{"2 and 6", 2, 6}, {"3 and 8", 3, 8}, {"2 and 9", 2, 9}, {"4 and 4", 4, 4}};
    // Offsets cycle over each point's index across both rows, so clicks fall on the true row or on
    // a pixel above or below it.
    const int offsets[] = {0, 1, -1, 1, 0, -1, 1, -1, 0};
    for (const Case& c : cases) {
        SyncoraSettings s;
        s.width = 1000;
        s.height = 700;
        std::vector<SyncPoint> points;
        for (int row = 0; row < 2; ++row) {
            const int count = row ? c.lower : c.upper;
            // Row 150 lies at latitude 60 - 15 = 45 and row 395 at 20.5; latitude falls 0.1 degree
            // per row.
            const int y = row ? 395 : 150;
            for (int i = 0; i < count; ++i) {
                // Crossings spread evenly from column 60 to column 940, e.g. three crossings at
                // 60, 500 and 940; longitude is -50 + x * 0.1.
                const int x = 60 + i * 880 / (count - 1);
                // Positions come from the true row while the pixel carries the offset, so only
                // rows are off and the column scale must still come out exact.
                points.push_back({60 - y * 0.1, -50 + x * 0.1, x,
                                  y + offsets[points.size() % std::size(offsets)]});
            }
        }
        s.CalcSync(points);
        EXPECT_TRUE(s.valid) << c.name;
        EXPECT_NEAR(s.scaleY, -0.1, 0.001) << c.name;
        // Row 350, the middle of 700, lies at 60 - 35 = 25; the slack of 0.3 degrees allows for
        // the clicks a pixel away.
        EXPECT_NEAR(s.centreY, 60 - 350 * 0.1, 0.3) << c.name;
        EXPECT_NEAR(s.scaleX, 0.1, 1e-12) << c.name;
    }
}

TEST(SyncFit, TwoPointsLeaveTheOldFieldsButResetTheRange)
{
    SyncoraSettings s = WorldFlatmap();
    s.unsaved = false;
    // Two points are too few, so the fit is refused.
    s.CalcSync({worldPoints[0], worldPoints[1]});
    EXPECT_FALSE(s.valid);
    // A refused fit leaves unsaved as it was and keeps the scale of the earlier fit.
    EXPECT_FALSE(s.unsaved);
    EXPECT_DOUBLE_EQ(s.scaleX, 0.36);
    EXPECT_DOUBLE_EQ(s.maxLat, 90);
    // Only the latitude range is put back to -90..90; before, its lower end was -89.64.
    EXPECT_DOUBLE_EQ(s.minLat, -90);
}

TEST(SyncFit, OldOverlayTypesAreNotFitted)
{
    for (int type : {SyncMapType::OldFlatOverlay, SyncMapType::OldGlobeOverlay}) {
        // Created inside the loop, so each type's errors are recorded on their own.
        ScopedLogRecorder log;
        SyncoraSettings s;
        s.width = 1000;
        s.height = 500;
        s.mapType = type;
        // A range that a fit would reset, showing that these types are refused before the range is
        // touched.
        s.maxLat = 50;
        s.CalcSync(worldPoints);
        EXPECT_FALSE(s.valid);
        EXPECT_DOUBLE_EQ(s.maxLat, 50) << "range unchanged";
        EXPECT_EQ(log.Errors(),
                  std::vector<wxString>{"Old tovl file formats not supported for new Sync."});
    }
}

TEST(SyncFit, UndeterminedTransformsAreNeverValid)
{
    struct Case
    {
        const char* what;
        int type;
        std::vector<SyncPoint> points;
    };
    // Points that leave the transform undetermined. Pixels in one column or row give no pixel
    // step, and positions on one meridian or parallel give no step in degrees. The Mercator-like
    // cases fall short of seven points on distinct rows and latitudes, and NaN positions give no
    // scale at all.
    const Case cases[] = {
        {"one column",
         SyncMapType::Flatmap,
         {{45, -90, 250, 125}, {-45, -90, 250, 375}, {0, -90, 250, 250}}},
        {"one row",
         SyncMapType::Mercator,
         {{10, -90, 250, 125}, {10, 90, 750, 125}, {10, 0, 500, 125}}},
        {"one longitude",
         SyncMapType::Flatmap,
         {{45, 0, 250, 125}, {-45, 0, 750, 375}, {0, 0, 500, 250}}},
        {"Mercator-like, four points",
         SyncMapType::MercatorLike,
         {{60, -90, 250, 100}, {30, 90, 750, 200}, {0, 0, 500, 300}, {-30, 10, 520, 400}}},
        {"Mercator-like, six points",
         SyncMapType::MercatorLike,
         {{60, -90, 250, 100},
          {45, 90, 750, 150},
          {30, 0, 500, 200},
          {0, 10, 520, 300},
          {-30, 20, 540, 400},
          {-45, 30, 560, 450}}},
        {"Mercator-like, seven points on three rows",
         SyncMapType::MercatorLike,
         {{60, -90, 250, 100},
          {60, 90, 750, 100},
          {30, 0, 500, 200},
          {30, 10, 520, 200},
          {0, 20, 540, 300},
          {0, 30, 560, 300},
          {0, 40, 580, 300}}},
        {"not a number",
         SyncMapType::Flatmap,
         {{NaN, -90, 250, 125}, {NaN, 90, 750, 375}, {NaN, 0, 500, 250}}},
    };
    for (const Case& c : cases) {
        ScopedLogRecorder log;
        SyncoraSettings s;
        s.width = 1000;
        s.height = 500;
        s.mapType = c.type;
        s.CalcSync(c.points);
        EXPECT_FALSE(s.valid) << c.what;
        // These refusals log no error, unlike the refusal of the old overlay types.
        EXPECT_TRUE(log.Errors().empty()) << c.what;
        // A zero scale is never divided by.
        if (c.type != SyncMapType::MercatorLike) {
            EXPECT_EQ(s.LatLongToImage(10, 10), wxPoint(-1, -1)) << c.what;
        }
    }
}

TEST(SyncFit, OtherTypeCodesFitLikeFlatmap)
{
    SyncoraSettings s;
    s.width = 1000;
    s.height = 500;
    // 7 is none of the map types 0 to 5 that a settings file may give, yet CalcSync fits it like a
    // Flatmap.
    s.mapType = 7;
    s.CalcSync(worldPoints);
    EXPECT_TRUE(s.valid);
    EXPECT_DOUBLE_EQ(s.scaleX, 0.36);
    EXPECT_EQ(s.LatLongToImage(45, -90), wxPoint(250, 125));
}

// Each map type fitted from sync points that PROJ placed on a picture made
// with known scales gives those scales back.
TEST(SyncFit, ReferencePicturesGiveBackTheirScales)
{
    struct Case
    {
        const char* file;
        double scaleTolerance, centreTolerance;
    };
    const Case cases[] = {
        {"flatmap.csv", 1e-12, 1e-9},
        {"mercator.csv", 1e-12, 1e-9},
        {"globemap.csv", 1e-9, 1e-7},
        {"mercatorlike.csv", 1e-12, 1e-9},
    };
    for (const Case& c : cases) {
        const Reference ref = LoadReference(c.file);
        SyncoraSettings s = ref.Picture();
        s.CalcSync(ref.SyncPoints());
        // ASSERT ends the whole test at the first table that does not fit, since every later check
        // reads fitted fields.
        ASSERT_TRUE(s.valid) << c.file;
        EXPECT_NEAR(s.scaleX, ref.params.at("scaleX"), c.scaleTolerance) << c.file;
        EXPECT_NEAR(s.centreX, ref.params.at("centreX"), c.centreTolerance) << c.file;
        // For Mercator-like maps the rows go through the polynomial in fit, so scaleY and centreY
        // stay at 1 and 0. The fit is of degree 6 and counts every sync point.
        if (s.mapType == SyncMapType::MercatorLike) {
            EXPECT_EQ(s.scaleY, 1);
            EXPECT_EQ(s.centreY, 0);
            EXPECT_TRUE(s.fit.valid);
            EXPECT_EQ(s.fit.degree, 6);
            EXPECT_EQ(s.fit.count, ref.SyncPoints().size());
        } else {
            EXPECT_NEAR(s.scaleY, ref.params.at("scaleY"), c.scaleTolerance) << c.file;
            EXPECT_NEAR(s.centreY, ref.params.at("centreY"), c.centreTolerance) << c.file;
        }
        // A Globemap keeps the full latitude range of -90 to 90.
        if (s.mapType == SyncMapType::Globemap) {
            EXPECT_EQ(s.maxLat, 90);
            EXPECT_EQ(s.minLat, -90);
        }
    }
}

// Pictures of 2048 x 1024 pixels at 0.17578125 degrees of longitude per
// column: one with its left edge at longitude 0, across 180 degrees (the
// points east of it typed west of 180, as atlases write them), and a world
// map from -180 with points near both edges. Every traced position lies in
// [-180, 180) on the map's own position, and goes back to its pixel from any
// turn of its longitude.
TEST(SyncFit, MapsAcrossTheAntimeridianAndBesideIt)
{
    // 360 / 2048 degrees, exact in binary, so positions on whole columns are exact and can be
    // compared with EXPECT_EQ.
    const double step = 0.17578125;
    // The longitude as typed: west of 180 beyond it.
    const auto typed = [](double lon) { return lon >= 180 ? lon - 360 : lon; };
    // Row 512 is the equator; for example, row 256 gives 256 * 0.17578125 = 45.
    const auto flatLat = [step](int y) { return (512 - y) * step; };
    // Mercator at 1/256 of the ordinate per row.
    const auto mercatorLat = [](int y) {
        // The Gudermannian function takes the Mercator ordinate (512 - y) / 256 to latitude, so
        // row 0, at ordinate 2, lies near 74.6 degrees.
        return (std::atan(std::exp((512 - y) / 256.0)) * 2 - M_PI / 2) * 180 / M_PI;
    };
    // Columns 896 to 1184 lie 157.5 to 208.125 degrees east of a left edge at 0. The points
    // straddle 180 at column 1024, and those beyond it are typed as west longitudes, so 208.125
    // becomes -151.875.
    const std::vector<wxPoint> acrossSync = {{896, 256},  {960, 384},  {992, 512},  {1056, 640},
                                             {1088, 128}, {1152, 768}, {1184, 896}, {928, 64}};
    // Probes on both sides of column 1024 and at the corners; (2047, 1023) lies at 359.82421875,
    // typed as -0.17578125.
    const std::vector<wxPoint> acrossProbes = {{1123, 511}, {1500, 511}, {600, 511},  {1023, 300},
                                               {1025, 700}, {0, 0},      {2047, 1023}};
    // Columns 32 and 2016 lie at -174.375 and 174.375, near both edges of a map that starts at
    // -180.
    const std::vector<wxPoint> worldSync = {{32, 256},   {2016, 384}, {1024, 512}, {64, 640},
                                            {1984, 128}, {96, 768},   {1952, 896}, {1000, 64}};
    const std::vector<wxPoint> worldProbes = {
        {10, 300}, {2040, 700}, {1024, 512}, {0, 0}, {2047, 1023}};
    struct Case
    {
        const char* name;
        int type;
        double leftLon;
        std::function<double(int)> latOf;
        const std::vector<wxPoint>& sync;
        const std::vector<wxPoint>& probes;
        double latTolerance;
    };
    const Case cases[] = {
        {"Flatmap across", SyncMapType::Flatmap, 0, flatLat, acrossSync, acrossProbes, 1e-12},
        {"Flatmap world", SyncMapType::Flatmap, -180, flatLat, worldSync, worldProbes, 1e-12},
        {"Mercator across", SyncMapType::Mercator, 0, mercatorLat, acrossSync, acrossProbes, 1e-9},
        {"Mercator world", SyncMapType::Mercator, -180, mercatorLat, worldSync, worldProbes, 1e-9},
        {"Mercator-like across", SyncMapType::MercatorLike, 0, flatLat, acrossSync, acrossProbes,
         1e-6},
        {"Mercator-like world", SyncMapType::MercatorLike, -180, flatLat, worldSync, worldProbes,
         1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncoraSettings s = Picture2048(c.type);
        s.SetImageFile("map.png");
        std::vector<SyncPoint> points;
        for (const wxPoint& p : c.sync)
            points.push_back({c.latOf(p.y), typed(c.leftLon + p.x * step), p.x, p.y});
        s.CalcSync(points);
        ASSERT_TRUE(s.valid);
        for (const wxPoint& p : c.probes) {
            double lat = 0, lon = 0;
            s.ImageToLatLong(p, lat, lon);
            // The longitude must come back exactly, typed the same way, in [-180, 180).
            EXPECT_EQ(lon, typed(c.leftLon + p.x * step)) << p.x << "," << p.y;
            EXPECT_NEAR(lat, c.latOf(p.y), c.latTolerance) << p.x << "," << p.y;
            // Longitudes one or two whole turns off must land on the same pixel.
            for (double turn : {-720.0, -360.0, 0.0, 360.0})
                EXPECT_EQ(s.LatLongToImage(lat, lon + turn), p) << lat << "," << lon + turn;
        }
    }
}

// The misfit of every fit at its own sync points, each predicted from the
// others, the point that stands out, the poles of Mercator maps and
// longitudes written from 0 to 360. A 2048 x 1024 world picture at
// 0.17578125 degrees per pixel.
TEST(SyncFit, MisfitBlamedPointsPolesAndTurnedLongitudes)
{
    const double step = 0.17578125;
    const auto flat = [step](int x, int y) {
        // A whole-world position: column x lies at -180 + x * step, and row 512 lies on the
        // equator.
        return SyncPoint{(512 - y) * step, -180 + x * step, x, y};
    };
    const auto mercator = [](int x, int y) {
        const double lat = (std::atan(std::exp((512 - y) / 256.0)) * 2 - M_PI / 2) * 180 / M_PI;
        // Rows as in the Mercator cases of the antimeridian test, with columns from -180.
        return SyncPoint{lat, -180 + x * 0.17578125, x, y};
    };
    // Shifts a point's position but not its pixel, which makes a wrong sync point.
    const auto off = [](SyncPoint p, double dLat, double dLon) {
        p.lat += dLat;
        p.lon += dLon;
        return p;
    };
    // Adds whole turns of longitude, which gives western longitudes in their 0 to 360 form.
    const auto turned = [](SyncPoint p, double turns) {
        p.lon += 360 * turns;
        return p;
    };
    // A scan turned by 5 degrees about its centre.
    const auto rotated = [&flat](int x, int y) {
        // Each pixel takes the position of the unrotated pixel found 5 degrees round the centre
        // (1024, 512), rounded to a whole pixel. No single point is wrong; all are off together.
        const double a = 5 * M_PI / 180, dx = x - 1024, dy = y - 512;
        const SyncPoint truth = flat(int(std::lround(1024 + dx * std::cos(a) - dy * std::sin(a))),
                                     int(std::lround(512 + dx * std::sin(a) + dy * std::cos(a))));
        return SyncPoint{truth.lat, truth.lon, x, y};
    };
    // Four exact points; with only four, a wrong one cannot be outvoted.
    const std::vector<SyncPoint> four = {flat(300, 200), flat(1700, 300), flat(900, 800),
                                         flat(1400, 700)};
    // A map whose left edge is at longitude 0: 180 degrees lies at column 1024.
    const auto across = [step](int x, int y) {
        // Longitude x * step, so columns from 1024 on give 180 and more.
        return SyncPoint{(512 - y) * step, x * step, x, y};
    };
    struct Case
    {
        const char* name;
        int type;
        std::vector<SyncPoint> points;
        int worst;     // -1: the points fit; -2: some point, not checked which
        double pixels; // the worst misfit, when known (0: not checked)
        int standsOut; // the point named; -1: none
        bool othersExact; // without it the others predict each other exactly
        const char* problem = ""; // a refused fit
        std::vector<SyncPoint> same = {}; // the fit these points must give
    };
    // worst counts points from 0, while the problem texts count them from 1, so the fourth point
    // is 'Sync point 4'. The outvoted case's worst misfit is 5 / 0.17578125, about 28.44 pixels:
    // its 5 degrees of latitude expressed in rows.
    const std::vector<Case> cases = {
        {"4 exact", SyncMapType::Flatmap, four, -1, 0, -1, false},
        {"4, one latitude 5 degrees off", SyncMapType::Flatmap,
         {four[0], four[1], four[2], off(four[3], 5, 0)}, -2, 0, 3, true},
        {"4, one longitude 5 degrees off", SyncMapType::Flatmap,
         {four[0], off(four[1], 0, 5), four[2], four[3]}, 1, 0, 1, true},
        {"5, one off: outvoted", SyncMapType::Flatmap,
         {four[0], four[1], off(four[2], 5, 0), four[3], flat(1000, 100)}, 2, 5 / step, 2, true},
        {"rotated 5 degrees", SyncMapType::Flatmap,
         {rotated(300, 200), rotated(1700, 300), rotated(900, 800), rotated(1400, 700),
          rotated(1000, 100)},
         -2, 0, -1, false},
        {"0-360 across Greenwich", SyncMapType::Flatmap,
         {turned(flat(300, 200), 1), turned(flat(900, 300), 1), flat(1280, 800), flat(1700, 700)},
         -1, 0, -1, false, "", {flat(300, 200), flat(900, 300), flat(1280, 800), flat(1700, 700)}},
        {"0-360 across Greenwich, Mercator", SyncMapType::Mercator,
         {turned(mercator(300, 200), 1), turned(mercator(900, 300), 1), mercator(1280, 800),
          mercator(1700, 700)},
         -1, 0, -1, false, "",
         {mercator(300, 200), mercator(900, 300), mercator(1280, 800), mercator(1700, 700)}},
        {"0-360 across 180", SyncMapType::Flatmap,
         {across(896, 200), across(1152, 300), across(1800, 800), across(300, 700)}, -1, 0, -1,
         false, "",
         {across(896, 200), turned(across(1152, 300), -1), turned(across(1800, 800), -1),
          across(300, 700)}},
        {"Mercator point at 90", SyncMapType::Mercator,
         {mercator(300, 200), mercator(1700, 300), mercator(900, 800), {90, -50, 640, 0}}, -1, 0,
         -1, false, "Sync point 4 is at latitude 90: a Mercator map cannot show the poles"},
        {"Mercator point at -90", SyncMapType::Mercator,
         {mercator(300, 200), {-90, -50, 640, 1023}, mercator(900, 800)}, -1, 0, -1, false,
         "Sync point 2 is at latitude -90: a Mercator map cannot show the poles"},
        {"Mercator point at 89.9", SyncMapType::Mercator,
         {{89.9, -50, 640, 0}, mercator(1700, 300), mercator(900, 800)}, -1, 0, -1, false,
         "Sync point 1 is at latitude 89.9: a Mercator map cannot show the poles"},
        {"Mercator-like point at 90", SyncMapType::MercatorLike,
         {flat(10, 100), flat(20, 200), flat(30, 300), flat(40, 400), flat(50, 500),
          flat(60, 600), flat(70, 700), {90, 0, 1024, 0}}, -1, 0, -1, false,
         "Sync point 8 is at latitude 90: a Mercator-like map cannot show the poles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncoraSettings s = Picture2048(c.type);
        // FitProblem is asked first, on the unfitted settings; an empty string means a fit can
        // come out.
        EXPECT_EQ(s.FitProblem(c.points), c.problem);
        s.CalcSync(c.points);
        // A named problem means CalcSync refuses too, and Judge then gives no per-point misfits.
        if (*c.problem) {
            EXPECT_FALSE(s.valid);
            EXPECT_TRUE(SyncoraMisfit::Judge(s, c.points).pixels.empty());
            continue;
        }
        ASSERT_TRUE(s.valid);
        // Judge gives, for each sync point, one misfit in pixels and one in metres.
        const SyncMisfit misfit = SyncoraMisfit::Judge(s, c.points);
        ASSERT_EQ(misfit.pixels.size(), c.points.size());
        ASSERT_EQ(misfit.metres.size(), c.points.size());
        // The points fit: there is no warning and no point standing out, and every pixel gives
        // back its own position.
        if (c.worst == -1) {
            EXPECT_LT(misfit.WorstPixels(), 1e-6);
            EXPECT_LT(misfit.meanMetres, 1e-3);
            EXPECT_TRUE(misfit.Exact());
            EXPECT_FALSE(misfit.Warns());
            EXPECT_EQ(misfit.standsOut, -1);
            // Every pixel gives back its own position: the fit is the true one.
            for (const SyncPoint& p : c.points) {
                double lat = 0, lon = 0;
                s.ImageToLatLong(wxPoint(p.x, p.y), lat, lon);
                EXPECT_NEAR(lat, p.lat, 1e-9) << p.x << "," << p.y;
                // std::remainder brings the difference into [-180, 180], so longitudes written
                // from 0 to 360 compare with the values the fit gives. For example, 232.734375
                // against -127.265625 leaves 0.
                EXPECT_NEAR(std::remainder(lon - p.lon, 360), 0, 1e-9) << p.x << "," << p.y;
            }
        } else {
            EXPECT_TRUE(misfit.Warns());
            // A worst of -2 leaves unchecked which point is worst.
            if (c.worst >= 0) {
                EXPECT_EQ(misfit.worst, size_t(c.worst));
            }
            if (c.pixels > 0) {
                EXPECT_NEAR(misfit.WorstPixels(), c.pixels, 1e-6);
            }
            EXPECT_EQ(misfit.standsOut, c.standsOut);
            // A point is named only when the fit without it holds. othersExact says whether the
            // other points then predict each other to within 1e-6 pixels.
            if (c.standsOut >= 0) {
                EXPECT_TRUE(misfit.othersFix);
                EXPECT_EQ(misfit.othersPixels < 1e-6, c.othersExact) << misfit.othersPixels;
            } else {
                // In the rotated scan no single point explains the misfit, so the misfit is
                // flagged as large instead.
                EXPECT_TRUE(misfit.large) << "no one point";
            }
            EXPECT_GT(misfit.meanPixels, 0);
        }
        // Points written with other turns of longitude must give a fit equal, bit for bit, to the
        // fit of the points in c.same.
        if (!c.same.empty()) {
            SyncoraSettings other = Picture2048(c.type);
            other.CalcSync(c.same);
            EXPECT_EQ(s.scaleX, other.scaleX);
            EXPECT_EQ(s.centreX, other.centreX);
            EXPECT_EQ(s.scaleY, other.scaleY);
            EXPECT_EQ(s.centreY, other.centreY);
            // Both fits have the whole-world scale of 360 / 2048 degrees per column.
            EXPECT_DOUBLE_EQ(s.scaleX, step);
        }
    }

    // The ground distance at the outvoted point: its 5 degrees of latitude.
    // The others, each predicted from a fit that holds it, lie off too.
    SyncoraSettings s = Picture2048(SyncMapType::Flatmap);
    // cases[3] is the outvoted case. Its point 2, flat(900, 800), lies at row 800 and is given 5
    // degrees too far north.
    const std::vector<SyncPoint> five = cases[3].points;
    s.CalcSync(five);
    const SyncMisfit misfit = SyncoraMisfit::Judge(s, five);
    // The meridian arc from -50.625 to -45.625 degrees on WGS84.
    EXPECT_NEAR(misfit.metres[2] / 1000, 556.0, 0.5);
    EXPECT_GT(misfit.metres[0], 0);
    // A mean above a fifth of the outvoted point's distance shows that the other four points add
    // ground distance too.
    EXPECT_GT(misfit.meanMetres, misfit.metres[2] / 5);
}

// ---- Conversions

TEST(SyncConvert, ReferencePositionsLandOnTheirPixels)
{
    // The 'place' rows are positions paired with the pixels they must land on; the Mercator-like
    // table is left out of this check.
    for (const char* file : {"flatmap.csv", "mercator.csv", "globemap.csv"}) {
        const Reference ref = LoadReference(file);
        SyncoraSettings s = ref.Picture();
        s.CalcSync(ref.SyncPoints());
        for (const auto& r : ref.Set("place"))
            EXPECT_EQ(s.LatLongToImage(r.lat, r.lon), wxPoint(r.x, r.y))
                << file << " " << r.lat << "," << r.lon;
    }
}

TEST(SyncConvert, ReferencePixelsGiveTheirPositions)
{
    struct Case
    {
        const char* file;
        const char* set;
        double tolerance; // degrees
    };
    const Case cases[] = {
        {"flatmap.csv", "fit", 1e-9},
        {"mercator.csv", "pixel", 1e-9},
        {"globemap.csv", "pixel", 1e-7},
        {"globemap.csv", "fit", 1e-7},
        // a degree-6 polynomial through twelve points of a Miller picture
        {"mercatorlike.csv", "pixel", 0.03},
    };
    for (const Case& c : cases) {
        const Reference ref = LoadReference(c.file);
        SyncoraSettings s = ref.Picture();
        s.CalcSync(ref.SyncPoints());
        // Each case names the set of rows to read back; the flatmap case and one globe case read
        // the fit set itself.
        const auto rows = ref.Set(c.set);
        ASSERT_FALSE(rows.empty()) << c.file;
        for (const auto& r : rows) {
            double lat = 0, lon = 0;
            s.ImageToLatLong(wxPoint(r.x, r.y), lat, lon);
            EXPECT_NEAR(lat, r.lat, c.tolerance) << c.file << " " << r.x << "," << r.y;
            EXPECT_NEAR(lon, r.lon, c.tolerance) << c.file << " " << r.x << "," << r.y;
        }
    }
}

// pixel -> latitude/longitude -> pixel gives the row back on every row.
TEST(SyncConvert, RoundTripOnEveryRow)
{
    for (const char* file : {"flatmap.csv", "mercator.csv", "globemap.csv", "mercatorlike.csv"}) {
        const Reference ref = LoadReference(file);
        SyncoraSettings s = ref.Picture();
        s.CalcSync(ref.SyncPoints());
        const bool globe = s.mapType == SyncMapType::Globemap;
        for (int y = 0; y < s.height; ++y) {
            // The column wanders from 3 left to 3 right of the middle as y changes, so every row
            // is tried at a few columns.
            const int x = s.width / 2 + (y % 7) - 3;
            // The scales turn the offsets into degrees of view angle. Pixels within 0.05 of the
            // disk's half angle are skipped along with those beyond it, so the round trip is
            // checked on the disk only.
            if (globe && std::hypot((x - s.width / 2) * s.scaleX, (y - s.height / 2) * s.scaleY) >=
                             s.world.halfAngleDeg - 0.05)
                continue; // off the disk: the limb point
            double lat = 0, lon = 0;
            s.ImageToLatLong(wxPoint(x, y), lat, lon);
            // -999 is the failure value, so anything above -900 is a real latitude.
            ASSERT_GT(lat, -900) << file << " row " << y;
            const wxPoint back = s.LatLongToImage(lat, lon);
            EXPECT_EQ(back.y, y) << file << " row " << y;
            // Columns truncate, so a column may come back one less.
            EXPECT_TRUE(back.x == x || back.x == x - 1)
                << file << " row " << y << " column " << back.x;
        }
    }
}

// Rounding (columns truncate, rows round half up) and clamping.
TEST(SyncConvert, WholeWorldRoundingAndClampingTable)
{
    const SyncoraSettings s = WorldFlatmap();
    struct Case
    {
        double lat, lon;
        wxPoint pixel;
    };
    // For this picture, column = 500 + lon / 0.36 truncated toward zero, and row = 250 - lat /
    // 0.36 rounded half up. Latitude is first clamped to the range 90..-89.64, and a longitude
    // that falls off the map is moved by whole turns onto it.
    const Case cases[] = {
        {0, 0, {500, 250}},      {45, -90, {250, 125}}, {100, 0, {500, 0}}, // clamped to 90
        {-90, 0, {500, 499}},                                               // clamped to -89.64
        {0, -180.1, {0, 250}},                                              // -0.28 truncates to 0
        {0, -180.5, {998, 250}}, // -1.39 is off the map; 179.5 lies on it
        {0.18, 0, {500, 250}},   // -0.5 rounds up to 0
        {-0.18, 0, {500, 251}},  // 0.5 rounds up to 1
        {0, 719.8, {499, 250}},  // the turn that lies on the map: -0.2
        {NaN, 0, {-1, -1}},      {0, NaN, {-1, -1}},    {0, Inf, {-1, -1}},
        {0, 1e300, {500, 250}}, // a whole number of turns, though beyond any int
        {Inf, 0, {500, 0}},     // clamped like any latitude
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.LatLongToImage(c.lat, c.lon), c.pixel) << c.lat << "," << c.lon;

    // Exact binary scales for the halves: rows round half up, columns truncate.
    SyncoraSettings q;
    // q is never fitted: only its scales are set, in quarter degrees, so that the halves below are
    // exact in binary.
    q.width = 1000;
    q.height = 500;
    q.scaleX = 0.25;
    q.scaleY = -0.25;
    const Case halves[] = {
        {0.375, 0, {500, 249}},  // -1.5 gives -1
        {-0.375, 0, {500, 252}}, // 1.5 gives 2
        {0.625, 0, {500, 248}},  // -2.5 gives -2
        {-0.625, 0, {500, 253}}, // 2.5 gives 3
        {0, 0.2, {500, 250}},    // 500.8 truncates to 500
        {0, -0.2, {499, 250}},   // 499.2 truncates to 499
        {0, -125.1, {0, 250}},   // -0.4 truncates to 0
        {0, -125.3, {-1, 250}},  // -1.2 truncates to -1
    };
    for (const Case& c : halves)
        EXPECT_EQ(q.LatLongToImage(c.lat, c.lon), c.pixel) << c.lat << "," << c.lon;
    // 100 / 1e-300 columns overflow an int, so the failure pixel comes out.
    q.scaleX = 1e-300;
    EXPECT_EQ(q.LatLongToImage(0, 100), wxPoint(-1, -1)) << "a column beyond any int";

    double lat = 1, lon = 1;
    s.ImageToLatLong(wxPoint(500, 250), lat, lon);
    EXPECT_DOUBLE_EQ(lat, 0);
    EXPECT_DOUBLE_EQ(lon, 0);
    s.ImageToLatLong(wxPoint(0, 0), lat, lon);
    EXPECT_DOUBLE_EQ(lat, 90);
    EXPECT_DOUBLE_EQ(lon, -180);
    // Even pixels at the int limits give finite positions.
    s.ImageToLatLong(wxPoint(INT_MIN, INT_MAX), lat, lon);
    EXPECT_TRUE(std::isfinite(lat) && std::isfinite(lon)) << "no integer overflow";
}

TEST(SyncConvert, UnusableFieldsGiveFailureValues)
{
    struct Case
    {
        const char* what;
        int type;
        double scaleX, scaleY;
    };
    // Each case sets a scale that is zero or NaN, or so small that any column lies beyond an int.
    const Case cases[] = {
        {"zero scales", SyncMapType::Flatmap, 0, 0},
        {"zero column scale", SyncMapType::Mercator, 0, -0.01},
        {"NaN scales", SyncMapType::Flatmap, NaN, NaN},
        {"tiny scales", SyncMapType::Flatmap, 1e-300, -1e-300},
    };
    for (const Case& c : cases) {
        SyncoraSettings s = WorldFlatmap();
        s.mapType = c.type;
        s.scaleX = c.scaleX;
        s.scaleY = c.scaleY;
        EXPECT_EQ(s.LatLongToImage(10, 20), wxPoint(-1, -1)) << c.what;
    }
    SyncoraSettings s = WorldFlatmap();
    // The other way round, a NaN scale gives the failure position (-999, -999).
    s.scaleX = NaN;
    double lat = 0, lon = 0;
    s.ImageToLatLong(wxPoint(10, 10), lat, lon);
    EXPECT_EQ(lat, -999);
    EXPECT_EQ(lon, -999);

    // A latitude range turned upside down places nothing.
    s = WorldFlatmap();
    s.maxLat = -10;
    s.minLat = 10;
    EXPECT_EQ(s.LatLongToImage(0, 0), wxPoint(-1, -1));
}

TEST(SyncConvert, GlobemapFarSideAndBeyondTheRim)
{
    const Reference ref = LoadReference("globemap.csv");
    SyncoraSettings s = ref.Picture();
    s.CalcSync(ref.SyncPoints());
    ASSERT_TRUE(s.valid);
    // A point half a turn of longitude from the view's 135 degrees lies on the far side of the
    // globe, so it gets no pixel.
    EXPECT_EQ(s.LatLongToImage(25, -45), wxPoint(-1, -1)) << "the far side";
    EXPECT_EQ(s.LatLongToImage(NaN, 135), wxPoint(-1, -1));
    EXPECT_EQ(s.LatLongToImage(-25, NaN), wxPoint(-1, -1));

    // A pixel at the right edge of the picture, beyond the rim, gives the limb point east.
    double lat = 0, lon = 0;
    // A pixel off the disk, on the horizontal line through the picture's middle.
    s.ImageToLatLong(wxPoint(s.width - 1, s.height / 2), lat, lon);
    EXPECT_GT(lat, -900);
    // remainder puts the longitude, measured from 135, in [-180, 180]; more than 70 degrees east
    // means the limb on the east side.
    EXPECT_GT(std::remainder(lon - 135, 360), 70) << "east of the viewpoint";
    double lat2 = 0, lon2 = 0;
    // A pixel 500 pixels further out must still give the same limb point.
    s.ImageToLatLong(wxPoint(s.width + 500, s.height / 2), lat2, lon2);
    EXPECT_NEAR(lat2, lat, 1e-9)
        << "every pixel beyond the rim in one direction: the same limb point";
    EXPECT_NEAR(lon2, lon, 1e-9);
}

TEST(SyncConvert, MercatorLikeRowLimits)
{
    const Reference ref = LoadReference("mercatorlike.csv");
    SyncoraSettings s = ref.Picture();
    s.CalcSync(ref.SyncPoints());
    ASSERT_TRUE(s.valid);
    // The latitude range the fit gives, within 0.02 of 75 and -60.
    EXPECT_NEAR(s.maxLat, 75, 0.02);
    EXPECT_NEAR(s.minLat, -60, 0.02);
    double lat = 0, lon = 0;
    // Rows outside 0 to height - 1, including the int limits, give the failure position.
    for (int y : {-1, s.height, INT_MIN, INT_MAX}) {
        s.ImageToLatLong(wxPoint(10, y), lat, lon);
        EXPECT_EQ(lat, -999) << y;
        EXPECT_EQ(lon, -999) << y;
    }
    // Latitudes are clamped to the picture's range, and rows beyond it to the picture.
    EXPECT_EQ(s.LatLongToImage(89, 20).y, 0);
    EXPECT_EQ(s.LatLongToImage(-89, 20).y, s.height - 1);
    // Widened to the poles, the range still puts 89 and -89 on the picture's first and last rows.
    s.maxLat = 90;
    s.minLat = -90;
    EXPECT_EQ(s.LatLongToImage(89, 20).y, 0);
    EXPECT_EQ(s.LatLongToImage(-89, 20).y, s.height - 1);

    // A fit that is not usable puts every latitude on row 0 and no pixel anywhere.
    s.fit.valid = false;
    EXPECT_EQ(s.LatLongToImage(10, 20).y, 0);
    s.ImageToLatLong(wxPoint(10, 10), lat, lon);
    EXPECT_EQ(lat, -999);
    s.fit.valid = true;
    // A degree of 11 counts as unusable, with the same results as a fit marked not valid.
    s.fit.degree = 11;
    EXPECT_EQ(s.LatLongToImage(10, 20).y, 0);
    s.ImageToLatLong(wxPoint(10, 10), lat, lon);
    EXPECT_EQ(lat, -999);
    // Coefficients that overflow give the failure pixel, never an undefined row.
    s.fit.degree = 6;
    // inverse feeds LatLongToImage, so an infinite or NaN coefficient gives the failure pixel.
    s.fit.inverse[6] = Inf;
    EXPECT_EQ(s.LatLongToImage(10, 20), wxPoint(-1, -1));
    s.fit.inverse[6] = NaN;
    EXPECT_EQ(s.LatLongToImage(10, 20), wxPoint(-1, -1));
}

// The older overlay layouts: a whole-world flat overlay at 100 percent.
TEST(SyncConvert, OldFlatOverlay)
{
    SyncoraSettings s;
    s.mapType = SyncMapType::OldFlatOverlay;
    // Old flat overlays keep zoom percentages in the scale fields. DeriveParams turns 100 percent
    // into a derived scale of 1 with no offset.
    s.scaleX = s.scaleY = 100;
    s.width = 1000;
    s.height = 500;
    s.DeriveParams();
    EXPECT_DOUBLE_EQ(s.derivedScaleX, 1);
    EXPECT_DOUBLE_EQ(s.derivedScaleY, 1);
    EXPECT_DOUBLE_EQ(s.derivedOffsetX, 0);
    EXPECT_DOUBLE_EQ(s.derivedOffsetY, 0);
    EXPECT_EQ(s.LatLongToImage(0, 0), wxPoint(500, 250));
    EXPECT_EQ(s.LatLongToImage(90, -180), wxPoint(0, 0));
    double lat = 0, lon = 0;
    // Pixel 999, the last of 1000 columns, reads as 180, which comes back as -180; row 499 reads
    // as -90.
    s.ImageToLatLong(wxPoint(999, 499), lat, lon);
    EXPECT_NEAR(lat, -90, 1e-9);
    EXPECT_NEAR(lon, -180, 1e-9) << "the right edge, 180 degrees, folded";
    // Columns just outside the picture, on either side, give the failure value.
    s.ImageToLatLong(wxPoint(-1, 10), lat, lon);
    EXPECT_EQ(lat, -999);
    s.ImageToLatLong(wxPoint(1000, 10), lat, lon);
    EXPECT_EQ(lat, -999);

    // Counted from longitude 0 eastwards.
    s.viewLon = 180;
    // With viewLon 180 and halfShift set, column 0 holds longitude 0.
    s.halfShift = true;
    s.DeriveParams();
    EXPECT_EQ(s.LatLongToImage(0, 0), wxPoint(0, 250));
    s.ImageToLatLong(wxPoint(0, 250), lat, lon);
    EXPECT_NEAR(lon, 0, 1e-9);

    // A picture one pixel wide has no fractions: no position, no pixel.
    s.width = 1;
    s.DeriveParams();
    s.ImageToLatLong(wxPoint(0, 0), lat, lon);
    EXPECT_EQ(lat, -999);
    EXPECT_EQ(s.LatLongToImage(NaN, 0), wxPoint(-1, -1));
}

TEST(SyncConvert, OldGlobeOverlay)
{
    SyncoraSettings s;
    s.mapType = SyncMapType::OldGlobeOverlay;
    // At 100 percent an old globe overlay shows 9 degrees of view, -4.5 to 4.5, at 800 / 9 pixels
    // per degree.
    s.scaleX = s.scaleY = 100;
    s.width = s.height = 800;
    s.DeriveParams();
    EXPECT_DOUBLE_EQ(s.hAngleMin, -4.5);
    EXPECT_DOUBLE_EQ(s.vAngleMax, 4.5);
    EXPECT_DOUBLE_EQ(s.pixelsPerDegreeH, 800 / 9.0);
    EXPECT_EQ(s.LatLongToImage(0, 0), wxPoint(400, 400));
    const wxPoint north = s.LatLongToImage(5, 0);
    EXPECT_EQ(north.x, 400);
    EXPECT_LT(north.y, 400);
    EXPECT_GT(north.y, 0);
    EXPECT_EQ(s.LatLongToImage(0, 180), wxPoint(-1, -1)) << "behind the globe";
    EXPECT_EQ(s.LatLongToImage(0, 60), wxPoint(-1, -1)) << "outside the picture";
    // Read back as a whole-world equirectangular picture.
    double lat = 0, lon = 0;
    s.ImageToLatLong(wxPoint(0, 0), lat, lon);
    EXPECT_NEAR(lat, 90, 1e-9);
    EXPECT_NEAR(lon, -180, 1e-9);
    // No size: the derived values are not numbers and nothing is placed.
    s.width = s.height = 0;
    s.DeriveParams();
    EXPECT_EQ(s.LatLongToImage(0, 0), wxPoint(-1, -1));
}

// ---- State

TEST(SyncState, ResetAndImageName)
{
    SyncoraSettings s = WorldFlatmap();
    // imageExt is the part after the dot, in the case the name was given in.
    EXPECT_EQ(s.imageFile, "world.png");
    EXPECT_EQ(s.imageExt, "png");
    s.unsaved = false;
    // The same name leaves unsaved clear. Names are compared with their case, so World.PNG counts
    // as a new name.
    s.SetImageFile("world.png");
    EXPECT_FALSE(s.unsaved) << "an equal name changes nothing";
    s.SetImageFile("World.PNG");
    EXPECT_TRUE(s.unsaved);
    EXPECT_EQ(s.imageExt, "PNG");

    s.viewLat = 10;
    // Reset(false) drops the fit but keeps the size, the picture name, the view and the latitude
    // range.
    s.Reset(false);
    EXPECT_FALSE(s.valid);
    EXPECT_FALSE(s.unsaved);
    EXPECT_EQ(s.scaleX, 1);
    EXPECT_EQ(s.centreX, 0);
    EXPECT_EQ(s.width, 1000) << "size kept";
    EXPECT_EQ(s.imageFile, "World.PNG");
    EXPECT_EQ(s.viewLat, 10);
    EXPECT_NEAR(s.minLat, -89.64, 1e-12) << "range kept";

    s.mapType = SyncMapType::Globemap;
    // Reset(true) returns every field to its default, including the view distance and the viewer
    // position built from it.
    s.Reset(true);
    EXPECT_EQ(s.mapType, SyncMapType::Flatmap);
    EXPECT_EQ(s.width, 0);
    EXPECT_TRUE(s.imageFile.empty());
    EXPECT_EQ(s.viewLat, 0);
    EXPECT_EQ(s.viewDist, 42164570);
    EXPECT_EQ(s.minLat, -90);
    EXPECT_EQ(s.world.viewer.x, 42164570);
}

// Settings of every kind taken to a resized copy of their picture show the
// same map on it, with pixel centres in place: new pixel i shows what the
// old picture had at (i + 0.5) * old size / new size - 0.5. Each picture
// below has a known position at every pixel centre (fraction (x + 0.5) / W
// of its width, as GDAL counts); it is synced at 2000 x 1000 pixels and the
// settings scaled to half, twice and a tenth of that.
TEST(SyncState, SettingsScaledToAPictureOfAnotherSize)
{
    CWorld view;
    // The viewpoint the Globemap kind is synced at; before.viewLat and before.viewLon below give
    // the same 30 and 20.
    view.SetView(30, 20, 42164570);
    struct Kind
    {
        const char* name;
        int type;
        std::function<double(double fy)> latOf; // longitudes from -180 to 180
        double tolerance;                       // degrees
    };
    const Kind kinds[] = {
        {"Flatmap", SyncMapType::Flatmap, [](double fy) { return 90 - 180 * fy; }, 1e-9},
        {"Mercator", SyncMapType::Mercator,
         [](double fy) { return (std::atan(std::exp(2.5 - 5 * fy)) * 2 - M_PI / 2) * 180 / M_PI; },
         1e-9},
        {"Mercator-like", SyncMapType::MercatorLike, [](double fy) { return 80 - 160 * fy; }, 1e-6},
        {"Globemap", SyncMapType::Globemap, nullptr, 1e-7},
    };
    // The position at fractions fx, fy of the picture's width and height.
    const auto at = [&view](const Kind& kind, double fx, double fy, double& lat, double& lon) {
        // The Globemap kind has no latOf. Its fractions become view angles, from 4.5 down to -4.5
        // vertically and from -9 to 9 horizontally, read through view.
        if (!kind.latOf) {
            view.ViewToLatLong(4.5 - 9 * fy, -9 + 18 * fx, lat, lon);
            return;
        }
        lon = -180 + 360 * fx;
        lat = kind.latOf(fy);
    };
    const wxSize sizes[] = {{1000, 500}, {4000, 2000}, {200, 100}};
    for (const Kind& kind : kinds) {
        SyncoraSettings before;
        before.mapType = kind.type;
        before.width = 2000;
        before.height = 1000;
        before.viewLat = 30;
        before.viewLon = 20;
        std::vector<SyncPoint> points;
        // Nine points on a diagonal from (600, 100) to (1400, 900), each given the position of its
        // pixel centre.
        for (int k = 0; k < 9; ++k) {
            SyncPoint p{0, 0, 600 + 100 * k, 100 + 100 * k};
            at(kind, (p.x + 0.5) / 2000, (p.y + 0.5) / 1000, p.lat, p.lon);
            points.push_back(p);
        }
        before.CalcSync(points);
        ASSERT_TRUE(before.valid) << kind.name;
        for (const wxSize size : sizes) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(size.x) + "x" +
                         std::to_string(size.y));
            // Each size starts from a copy of the fitted settings, with unsaved cleared so the
            // test can see ScaleToSize set it.
            SyncoraSettings after = before;
            after.unsaved = false;
            ASSERT_TRUE(after.ScaleToSize(size.x, size.y));
            EXPECT_EQ(after.width, size.x);
            EXPECT_EQ(after.height, size.y);
            EXPECT_TRUE(after.unsaved);
            for (double fx : {0.3, 0.45, 0.5, 0.62, 0.7})
                for (double fy : {0.3, 0.5, 0.7}) {
                    // A pixel of the new picture: fx 0.45 at width 200 gives column 90, whose
                    // centre lies at fraction 90.5 / 200.
                    const wxPoint pixel(int(fx * size.x), int(fy * size.y));
                    double lat = 0, lon = 0, trueLat = 0, trueLon = 0;
                    at(kind, (pixel.x + 0.5) / size.x, (pixel.y + 0.5) / size.y, trueLat,
                       trueLon);
                    after.ImageToLatLong(pixel, lat, lon);
                    EXPECT_NEAR(lat, trueLat, kind.tolerance) << pixel.x << "," << pixel.y;
                    EXPECT_NEAR(std::remainder(lon - trueLon, 360), 0, kind.tolerance)
                        << pixel.x << "," << pixel.y;
                    // Columns truncate and rows round: within a pixel.
                    const wxPoint back = after.LatLongToImage(trueLat, trueLon);
                    // Truncated columns and rounded rows can land one pixel away.
                    EXPECT_LE(std::abs(back.x - pixel.x), 1) << pixel.x << "," << pixel.y;
                    EXPECT_LE(std::abs(back.y - pixel.y), 1) << pixel.x << "," << pixel.y;
                }
        }
    }

    // An old flat overlay, zoomed and shifted by a tenth of the picture: its
    // pixels give positions along straight lines, so the old picture's
    // position between two pixels is theirs interpolated.
    SyncoraSettings overlay;
    overlay.mapType = SyncMapType::OldFlatOverlay;
    overlay.width = 2048;
    overlay.height = 1024;
    // A zoom of 80 percent, shifted by a tenth of 2048 and a tenth of 1024.
    overlay.scaleX = overlay.scaleY = 80;
    overlay.offsetX = -204.8;
    overlay.offsetY = -102.4;
    overlay.DeriveParams();
    overlay.valid = true;
    for (const wxSize size : {wxSize(1024, 512), wxSize(4096, 2048), wxSize(204, 102)}) {
        SCOPED_TRACE("old flat overlay at " + std::to_string(size.x) + "x" +
                     std::to_string(size.y));
        SyncoraSettings after = overlay;
        ASSERT_TRUE(after.ScaleToSize(size.x, size.y));
        for (double fx : {0.2, 0.5, 0.8})
            for (double fy : {0.2, 0.5, 0.8}) {
                const wxPoint pixel(int(fx * size.x), int(fy * size.y));
                // The old picture's position under the new pixel's centre. At 1024 x 512, pixel
                // 204 gives 204.5 * 2 - 0.5 = 408.5.
                const double x = (pixel.x + 0.5) * 2048 / size.x - 0.5;
                const double y = (pixel.y + 0.5) * 1024 / size.y - 0.5;
                double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0, lat = 0, lon = 0;
                // Old pixels at the integer part and one step down and right. Longitude varies by
                // column only and latitude by row only, so each fraction interpolates one of them.
                overlay.ImageToLatLong(wxPoint(int(x), int(y)), lat0, lon0);
                overlay.ImageToLatLong(wxPoint(int(x) + 1, int(y) + 1), lat1, lon1);
                ASSERT_GT(lat0, -900);
                after.ImageToLatLong(pixel, lat, lon);
                // The overlay's offsets are kept in single precision.
                EXPECT_NEAR(lon, lon0 + (lon1 - lon0) * (x - int(x)), 1e-4) << pixel.x;
                EXPECT_NEAR(lat, lat0 + (lat1 - lat0) * (y - int(y)), 1e-4) << pixel.y;
            }
    }

    // An old globe overlay, shifted: its view angles stay, so that a position
    // lands at the same place of the new picture (its pixels read back as a
    // whole-world picture, which the loop above compares alike).
    SyncoraSettings globe;
    globe.mapType = SyncMapType::OldGlobeOverlay;
    // An old globe overlay at 100 percent, with offsets of 40 and -20.
    globe.scaleX = globe.scaleY = 100;
    globe.width = globe.height = 800;
    globe.offsetX = 40;
    globe.offsetY = -20;
    globe.DeriveParams();
    globe.valid = true;
    for (const wxSize size : {wxSize(400, 400), wxSize(1600, 400), wxSize(80, 80)}) {
        SCOPED_TRACE("old globe overlay at " + std::to_string(size.x) + "x" +
                     std::to_string(size.y));
        SyncoraSettings after = globe;
        ASSERT_TRUE(after.ScaleToSize(size.x, size.y));
        // Both pixels are rounded: the old one's rounding, scaled, and the new one's.
        const double rx = size.x / 800.0, ry = size.y / 800.0;
        for (double lat = -3; lat <= 3; lat += 0.25)
            for (double lon = -3; lon <= 3; lon += 0.25) {
                const wxPoint old = globe.LatLongToImage(lat, lon);
                ASSERT_NE(old, wxPoint(-1, -1)) << lat << "," << lon;
                const wxPoint now = after.LatLongToImage(lat, lon);
                EXPECT_NEAR(now.x, (old.x + 0.5) * rx - 0.5, 0.5 + 0.5 * rx + 1e-9)
                    << lat << "," << lon;
                EXPECT_NEAR(now.y, (old.y + 0.5) * ry - 0.5, 0.5 + 0.5 * ry + 1e-9)
                    << lat << "," << lon;
            }
    }

    // Without a transform, or without a recorded size, only the size is stored.
    SyncoraSettings unfitted;
    unfitted.width = 1000;
    unfitted.height = 500;
    // Without a fit, ScaleToSize returns false but still stores the new size and marks the
    // settings unsaved.
    EXPECT_FALSE(unfitted.ScaleToSize(500, 250));
    SyncoraSettings sizeless = WorldFlatmap();
    sizeless.width = sizeless.height = 0;
    // With no old size to scale from, the fit is kept as it was and not rescaled.
    EXPECT_FALSE(sizeless.ScaleToSize(500, 250));
    for (const SyncoraSettings* s : {&unfitted, &sizeless}) {
        EXPECT_EQ(s->width, 500);
        EXPECT_EQ(s->height, 250);
        EXPECT_TRUE(s->unsaved);
    }
    // The unfitted scale stays at its default of 1, and the sizeless one stays at 0.36.
    EXPECT_EQ(unfitted.scaleX, 1);
    EXPECT_DOUBLE_EQ(sizeless.scaleX, 0.36);
}

// ---- The settings file

namespace {
struct SavedFile
{
    bool ok;
    std::string bytes;
};

// Saves to a file in dir and returns SaveFile's result with the bytes written, or an empty string
// when no file exists afterwards.
SavedFile Save(SyncoraSettings& s, const TempDir& dir, const char* name = "out.syncora")
{
    const wxString path = dir.Path(name);
    const bool ok = s.SaveFile(path);
    return {ok, wxFileExists(path) ? ReadFileBytes(path) : std::string()};
}
} // namespace

TEST(SyncFile, FlatmapBytesAndRoundTrip)
{
    TempDir dir;
    SyncoraSettings s = WorldFlatmap();
    const SavedFile saved = Save(s, dir);
    ASSERT_TRUE(saved.ok);
    // The first line holds the picture name. The second holds the map type (2 here), scaleX,
    // scaleY, centreY, centreX, width and height. An empty line ends the file.
    EXPECT_EQ(saved.bytes,
              Bom("world.png\n2,0.36,-0.36,0,0,1000,500\n\n"));
    // A successful save clears unsaved and records the path and its extension.
    EXPECT_FALSE(s.unsaved);
    EXPECT_EQ(s.settingsPath, dir.Path("out.syncora"));
    EXPECT_EQ(s.settingsExt, "syncora");

    SyncoraSettings back;
    ASSERT_TRUE(back.LoadFile(dir.Path("out.syncora")));
    // The file holds no latitude range, so the range of 90 down to -89.64 is rebuilt from the
    // loaded fields.
    EXPECT_TRUE(back.valid);
    EXPECT_FALSE(back.unsaved);
    EXPECT_EQ(back.imageFile, "world.png");
    EXPECT_EQ(back.mapType, SyncMapType::Flatmap);
    EXPECT_DOUBLE_EQ(back.scaleX, 0.36);
    EXPECT_DOUBLE_EQ(back.scaleY, -0.36);
    EXPECT_EQ(back.width, 1000);
    EXPECT_EQ(back.height, 500);
    EXPECT_DOUBLE_EQ(back.maxLat, 90);
    EXPECT_NEAR(back.minLat, -89.64, 1e-12);
}

TEST(SyncFile, PictureNameWithoutControlCharacters)
{
    // Line 1 holds no control character (a NUL would end it at the next load).
    TempDir dir;
    SyncoraSettings s = WorldFlatmap();
    // The NUL, the 0x1F and the folder part are all dropped from the name that is saved.
    s.SetImageFile(wxString("/maps/wor") + wxUniChar(0) + "ld\x1F.png");
    const SavedFile saved = Save(s, dir);
    ASSERT_TRUE(saved.ok);
    // Thirteen bytes: three for the byte order mark and ten for 'world.png\n'.
    EXPECT_EQ(saved.bytes.substr(0, 13), Bom("world.png\n"));
    SyncoraSettings back;
    ASSERT_TRUE(back.LoadFile(dir.Path("out.syncora")));
    EXPECT_EQ(back.imageFile, "world.png");
}

TEST(SyncFile, GlobemapBytes)
{
    TempDir dir;
    SyncoraSettings s;
    s.mapType = SyncMapType::Globemap;
    s.scaleX = 0.0125;
    s.scaleY = -0.0125;
    s.viewLon = 140;
    s.width = s.height = 1400;
    s.SetImageFile("/maps/globe.jpg");
    s.valid = true;
    const SavedFile saved = Save(s, dir);
    ASSERT_TRUE(saved.ok);
    // A Globemap's second line also holds the view distance, view latitude and view longitude,
    // between centreX and the size.
    EXPECT_EQ(saved.bytes, Bom("globe.jpg\n3,0.0125,-0.0125,0,0,42164570,0,140,1400,1400\n\n"));
    SyncoraSettings back;
    ASSERT_TRUE(back.LoadFile(dir.Path("out.syncora")));
    EXPECT_EQ(back.viewLon, 140);
    EXPECT_EQ(back.viewDist, 42164570);
    // Loading rebuilds world from the view: the viewer's y is the view distance times sin(140
    // degrees).
    EXPECT_NEAR(back.world.viewer.y, 42164570 * std::sin(140 * M_PI / 180), 1e-3) << "view rebuilt";
    EXPECT_EQ(back.maxLat, 90);
}

TEST(SyncFile, MercatorLikeBytesAndRoundTrip)
{
    TempDir dir;
    SyncoraSettings s;
    s.mapType = SyncMapType::MercatorLike;
    s.scaleX = 0.25;
    s.centreX = 20;
    s.width = 1000;
    s.height = 800;
    s.SetImageFile("miller.png");
    s.fit.degree = 6;
    // Coefficients 0 to 6 of the degree-6 polynomials, forward and inverse.
    const double forward[] = {89.5, -0.0012345, 1e-7, -2e-10, 3e-13, -4e-16, 5e-19};
    const double inverse[] = {300, -6.5, 0.01, -1e-4, 2e-6, -3e-8, 4e-10};
    for (int i = 0; i <= 6; ++i) {
        s.fit.forward[i] = forward[i];
        s.fit.inverse[i] = inverse[i];
    }
    s.fit.valid = true;
    s.valid = true;
    const SavedFile saved = Save(s, dir, "m.txt");
    ASSERT_TRUE(saved.ok);
    // After the size come the degree, then degree + 1 forward and degree + 1 inverse coefficients.
    // Small numbers are written with two-digit exponents such as 1e-07.
    EXPECT_EQ(saved.bytes,
              Bom("miller.png\n5,0.25,1,0,20,1000,800,6,"
                  "89.5,-0.0012345,1e-07,-2e-10,3e-13,-4e-16,5e-19,"
                  "300,-6.5,0.01,-1e-04,2e-06,-3e-08,4e-10\n\n"));
    EXPECT_EQ(s.settingsExt, "txt");

    SyncoraSettings back;
    ASSERT_TRUE(back.LoadFile(dir.Path("m.txt")));
    EXPECT_TRUE(back.fit.valid);
    EXPECT_EQ(back.fit.degree, 6);
    for (int i = 0; i <= 6; ++i) {
        EXPECT_DOUBLE_EQ(back.fit.forward[i], forward[i]);
        EXPECT_DOUBLE_EQ(back.fit.inverse[i], inverse[i]);
    }
    // Coefficients above the degree are zero after a load.
    EXPECT_EQ(back.fit.forward[7], 0);
    // maxLat is read as 89.5, the forward polynomial's constant term, which is its value at row 0.
    EXPECT_DOUBLE_EQ(back.maxLat, 89.5);

    // A fitted Mercator-like sync survives the file.
    const Reference ref = LoadReference("mercatorlike.csv");
    SyncoraSettings fitted = ref.Picture();
    fitted.CalcSync(ref.SyncPoints());
    ASSERT_TRUE(Save(fitted, dir, "fitted.syncora").ok);
    ASSERT_TRUE(back.LoadFile(dir.Path("fitted.syncora")));
    // On rows every 37 pixels, the saved and the loaded settings must agree in both latitude and
    // longitude.
    for (int y = 0; y < fitted.height; y += 37) {
        double a = 0, b = 0, c = 0, d = 0;
        fitted.ImageToLatLong(wxPoint(300, y), a, b);
        back.ImageToLatLong(wxPoint(300, y), c, d);
        EXPECT_NEAR(a, c, 1e-6) << y;
        EXPECT_NEAR(b, d, 1e-9) << y;
    }
}

namespace {
// The bit pattern of a double, so that -0.0 and 0.0, or numbers that differ only in the last bit,
// compare unequal.
uint64_t Bits(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Every number a settings file holds, as bit patterns.
std::vector<uint64_t> FileNumbers(const SyncoraSettings& s)
{
    std::vector<uint64_t> numbers;
    // The file's numbers in the order of its second line, followed by both coefficient arrays in
    // full.
    for (double v : {double(s.mapType), s.scaleX, s.scaleY, s.centreY, s.centreX, s.viewDist,
                     s.viewLat, s.viewLon, double(s.width), double(s.height), double(s.fit.degree)})
        numbers.push_back(Bits(v));
    for (int i = 0; i < PolyFit::rows; ++i) {
        numbers.push_back(Bits(s.fit.forward[i]));
        numbers.push_back(Bits(s.fit.inverse[i]));
    }
    return numbers;
}
} // namespace

// Saved settings of every kind read back bit for bit, numbers that need all
// seventeen digits included.
TEST(SyncFile, SavedNumbersReadBackExactly)
{
    std::vector<SyncoraSettings> saved;
    SyncoraSettings flat;
    flat.width = 2048;
    flat.height = 1024;
    // 0.1 + 0.2 is 0.30000000000000004 as a double, one of the numbers that need seventeen
    // significant digits.
    flat.scaleX = 0.1 + 0.2;
    flat.scaleY = -1.0 / 3;
    flat.centreX = 180 - 1e-13;
    // Negative zero must keep its sign through the file.
    flat.centreY = -0.0;
    flat.valid = true;
    saved.push_back(flat);
    SyncoraSettings globe = flat;
    globe.mapType = SyncMapType::Globemap;
    globe.scaleX = 0.0125;
    globe.scaleY = -0.0125 / 3;
    globe.viewDist = 42164570.000000007;
    globe.viewLat = -25.123456789012345;
    globe.viewLon = 135.0 / 7;
    saved.push_back(globe);
    SyncoraSettings mercator = flat;
    mercator.mapType = SyncMapType::Mercator;
    mercator.scaleY = -0.0015 / 7;
    mercator.centreY = std::log(std::tan(M_PI / 3));
    saved.push_back(mercator);
    const Reference ref = LoadReference("mercatorlike.csv");
    SyncoraSettings poly = ref.Picture();
    poly.CalcSync(ref.SyncPoints());
    ASSERT_TRUE(poly.valid);
    saved.push_back(poly);

    TempDir dir;
    for (SyncoraSettings& s : saved) {
        SCOPED_TRACE(s.mapType);
        s.SetImageFile("map.png");
        ASSERT_TRUE(Save(s, dir).ok);
        SyncoraSettings back;
        ASSERT_TRUE(back.LoadFile(dir.Path("out.syncora")));
        // Every number must round-trip bit for bit.
        EXPECT_EQ(FileNumbers(back), FileNumbers(s));
    }
}

TEST(SyncFile, ReaderTolerance)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int width, height;
    };
    // Forms the reader accepts: with or without a byte order mark, any of the three line ends, no
    // final line end, blanks, tabs and extra commas, a folder path in the first line, and text
    // after the second line. A second line that stops after centreX loads with width and height 0.
    const Case cases[] = {
        {"LF with BOM", Bom("world.png\n2,3.6e-01,-3.6e-01,0,0,1000,500\n\n"), 1000, 500},
        {"no BOM", "world.png\n2,3.6e-01,-3.6e-01,0,0,1000,500\n\n", 1000, 500},
        {"CR LF", Bom("world.png\r\n2,3.6e-01,-3.6e-01,0,0,1000,500\r\n\r\n"), 1000, 500},
        {"CR", Bom("world.png\r2,3.6e-01,-3.6e-01,0,0,1000,500\r\r"), 1000, 500},
        {"no final line end", "world.png\n2,0.36,-0.36,0,0,1000,500", 1000, 500},
        {"blanks after commas", "world.png\n2, 0.36, -0.36, 0, 0, 1000, 500\n", 1000, 500},
        {"blanks, tabs and commas around", " \tworld.png ,\n ,2,0.36,-0.36,0,0,1000,500, \t\n",
         1000, 500},
        {"ends after centreX", "world.png\n2,0.36,-0.36,0,0\n", 0, 0},
        {"Windows path in line 1", "C:\\Users\\me\\maps\\world.png\n2,0.36,-0.36,0,0,1000,500\n",
         1000, 500},
        {"a later line is ignored", "world.png\n2,0.36,-0.36,0,0,1000,500\nrubbish\n", 1000, 500},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const wxString path = dir.Path("t.syncora");
        WriteBytes(path, c.bytes);
        ScopedLogRecorder log;
        SyncoraSettings s;
        // Each case must load without logging any error.
        ASSERT_TRUE(s.LoadFile(path)) << c.what;
        EXPECT_TRUE(log.Errors().empty()) << c.what;
        EXPECT_EQ(s.imageFile, "world.png") << c.what;
        EXPECT_EQ(s.imageExt, "png") << c.what;
        EXPECT_DOUBLE_EQ(s.scaleX, 0.36) << c.what;
        EXPECT_DOUBLE_EQ(s.scaleY, -0.36) << c.what;
        EXPECT_EQ(s.width, c.width) << c.what;
        EXPECT_EQ(s.height, c.height) << c.what;
    }
}

TEST(SyncFile, PatternFileWithFullPathAndCapitalExtension)
{
    TempDir dir;
    const wxString path = dir.Path("old.tspat");
    WriteBytes(path, "D:\\Scans\\Old Map.JPG\n4,0.1,-0.0015,-0.45,135,1600,1200\n");
    SyncoraSettings s;
    ASSERT_TRUE(s.LoadFile(path));
    EXPECT_EQ(s.imageFile, "Old Map.JPG");
    // A picture extension loaded from a file is stored in lower case while the name keeps its
    // case. Any settings file extension is taken, .tspat here.
    EXPECT_EQ(s.imageExt, "jpg");
    EXPECT_EQ(s.settingsExt, "tspat");
    // Type 4 is Mercator, and the fifth number, 135, is centreX.
    EXPECT_EQ(s.mapType, SyncMapType::Mercator);
    EXPECT_DOUBLE_EQ(s.centreX, 135);
}

TEST(SyncFile, OlderOverlayLayouts)
{
    TempDir dir;
    const wxString flat = dir.Path("flat.tovl");
    // An old flat overlay's second line gives type 0, the two zoom percentages as its fourth and
    // fifth numbers, and viewLon as its seventh. halfShift comes out set with viewLon 180 and
    // clear for the globe overlay below.
    WriteBytes(flat, "world.bmp\n0,0,0,100,100,0,180,1000,500\n");
    SyncoraSettings s;
    ASSERT_TRUE(s.LoadFile(flat));
    EXPECT_EQ(s.mapType, SyncMapType::OldFlatOverlay);
    EXPECT_DOUBLE_EQ(s.scaleX, 100);
    EXPECT_DOUBLE_EQ(s.viewLon, 180);
    EXPECT_TRUE(s.halfShift);
    EXPECT_EQ(s.width, 1000);
    EXPECT_EQ(s.height, 500);
    EXPECT_EQ(s.LatLongToImage(0, 0), wxPoint(0, 250));

    const wxString globe = dir.Path("globe.tovl");
    // Type 1 gives an old globe overlay, with the view distance before the size.
    WriteBytes(globe, "sat.png\n1,0,0,100,100,0,0,42164570,800,800\n");
    ASSERT_TRUE(s.LoadFile(globe));
    EXPECT_EQ(s.mapType, SyncMapType::OldGlobeOverlay);
    EXPECT_FALSE(s.halfShift);
    EXPECT_EQ(s.viewDist, 42164570);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.LatLongToImage(0, 0), wxPoint(400, 400));
    EXPECT_EQ(s.maxLat, 90) << "no range for the globe overlay";

    // Old layouts are used, never saved.
    ScopedLogRecorder log;
    // An old layout loads, but SaveFile refuses it with one logged error and writes no file.
    EXPECT_FALSE(s.SaveFile(dir.Path("again.syncora")));
    EXPECT_EQ(log.Errors(), std::vector<wxString>{"Old tovl sync formats not supported for Save."});
    EXPECT_FALSE(wxFileExists(dir.Path("again.syncora")));
}

TEST(SyncFile, DegreesBeyondTheArraysLoadWithoutAFit)
{
    struct Case
    {
        const char* what;
        std::string line2;
    };
    // Each second line asks for a Mercator-like polynomial that cannot be held: a degree out of
    // range (11, beyond int, negative or 0), too few coefficients, or a coefficient that is not a
    // finite number.
    const Case cases[] = {
        {"degree 11",
         "5,0.25,1,0,20,1000,800,11,1,2,3,4,5,6,7,8,9,10,11,12,1,2,3,4,5,6,7,8,9,10,11,12"},
        {"degree beyond int", "5,0.25,1,0,20,1000,800,99999999999999,1,2,3"},
        {"negative degree", "5,0.25,1,0,20,1000,800,-3,1,2,3"},
        {"degree 0", "5,0.25,1,0,20,1000,800,0"},
        {"coefficients missing", "5,0.25,1,0,20,1000,800,6,1,2,3"},
        {"coefficient not a number", "5,0.25,1,0,20,1000,800,1,1,x,3,4"},
        {"infinite coefficient", "5,0.25,1,0,20,1000,800,1,1,1e999,3,4"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const wxString path = dir.Path("m.syncora");
        WriteBytes(path, "m.png\n" + c.line2 + "\n");
        SyncoraSettings s;
        ASSERT_TRUE(s.LoadFile(path)) << c.what;
        // The rest of the line still loads, so the settings are valid while the fit is not, and
        // its forward coefficients are all zero.
        EXPECT_TRUE(s.valid) << c.what;
        EXPECT_FALSE(s.fit.valid) << c.what;
        for (int i = 0; i < PolyFit::rows; ++i)
            EXPECT_EQ(s.fit.forward[i], 0) << c.what;
        double lat = 0, lon = 0;
        s.ImageToLatLong(wxPoint(10, 10), lat, lon);
        EXPECT_EQ(lat, -999) << c.what;
        // Such settings are not written back: the file would not describe a transform.
        ScopedLogRecorder log;
        EXPECT_FALSE(s.SaveFile(dir.Path("back.syncora"))) << c.what;
        EXPECT_EQ(log.Errors(), std::vector<wxString>{"Error saving coefficients."}) << c.what;
        EXPECT_FALSE(wxFileExists(dir.Path("back.syncora"))) << c.what;
    }
}

TEST(SyncFile, ReadFailures)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason = "The settings on line 2 give no usable map transform.";
    };
    // Each case logs 'Error Reading from File:', the path and a reason; cases that name no reason
    // expect the default one, about no usable transform.
    const Case cases[] = {
        {"empty file", "", "The file is empty."},
        {"only a BOM", Bom(""), "The file is empty."},
        {"only line 1", "world.png\n", "Line 2 holds no sync settings."},
        {"line 1 without line end", "world.png", "Line 2 holds no sync settings."},
        {"empty line 1", "\n2,0.36,-0.36,0,0,1000,500\n", "Line 1 names no picture file."},
        {"line 1 of blanks and commas", " , \t\n2,0.36,-0.36,0,0,1000,500\n",
         "Line 1 names no picture file."},
        {"empty line 2", "world.png\n , \n", "Line 2 holds no sync settings."},
        {"scale of 0", "world.png\n2,0,-0.36,0,0,1000,500\n"},
        {"row scale of 0", "world.png\n4,0.36,0,0,0,1000,500\n"},
        {"scale not a number", "world.png\n2,NaN,-0.36,0,0,1000,500\n"},
        {"infinite centre", "world.png\n2,0.36,-0.36,Inf,0,1000,500\n"},
        {"view distance inside the Earth",
         "globe.png\n3,0.0125,-0.0125,0,0,6000000,0,140,1400,1400\n"},
        {"view distance on the surface",
         "globe.png\n3,0.0125,-0.0125,0,0,6378137,0,140,1400,1400\n"},
        {"negative width", "world.png\n2,0.36,-0.36,0,0,-1000,500\n"},
        {"negative height", "world.png\n2,0.36,-0.36,0,0,1000,-500\n"},
        {"old overlay with zoom 0", "world.bmp\n0,0,0,0,100,0,0,1000,500\n"},
        {"old globe inside the Earth", "sat.png\n1,0,0,100,100,0,0,1000,800,800\n"},
        {"map type 99", "world.png\n99,0.36,-0.36,0,0,1000,500\n",
         "Line 2 gives map type 99, which is none of the map types 0 to 5."},
        {"map type -1", "world.png\n-1,0.36,-0.36,0,0,1000,500\n",
         "Line 2 gives map type -1, which is none of the map types 0 to 5."},
        {"scale of 1e308", "world.png\n2,1e308,-0.36,0,0,1000,500\n",
         "The settings on line 2 give no map: 1e+308 degrees of longitude per pixel over 1000 "
         "pixels span more than two globes (720 degrees)."},
        {"Flatmap more than two globes high", "world.png\n2,0.36,-0.75,0,0,1000,500\n",
         "The settings on line 2 give no map: 0.75 degrees of latitude per pixel over 500 pixels "
         "span more than two globes (360 degrees)."},
        {"Mercator row scale of 1e308", "world.png\n4,0.36,-1e308,0,0,1000,500\n",
         "The settings on line 2 give no map: 1e+308 units of the Mercator ordinate per pixel "
         "over 500 pixels span more than twice a Mercator map to latitude 89.9 (28.1758 units)."},
        {"Mercator-like of 1e308 without a size", "m.png\n5,1e308,1,0,0\n",
         "The settings on line 2 give no map: 1e+308 degrees of longitude per pixel over 1 pixel "
         "span more than two globes (720 degrees)."},
        {"globe view wider than the half-sky",
         "globe.png\n3,0.2,-0.0125,0,0,42164570,0,140,1400,1400\n",
         "The settings on line 2 give no map: 0.2 degrees of view angle per pixel over 1400 "
         "pixels span more than the whole half-sky (180 degrees of view angle)."},
        {"old flat overlay of 1e308 percent", "world.bmp\n0,0,0,1e308,100,0,0,1000,500\n",
         "The settings on line 2 give no map: a zoom of 1e+308 by 100 percent makes the overlay "
         "span more than two globes."},
        {"old globe overlay of 1e308 percent", "sat.png\n1,0,0,100,1e308,0,0,42164570,800,800\n",
         "The settings on line 2 give no map: a zoom of 100 by 1e+308 percent makes the overlay "
         "span more than the whole half-sky (180 degrees of view angle)."},
    };
    // The span limits in the reasons: a Flatmap's 0.75 degrees over 500 rows is 375, beyond 360,
    // and a globe's 0.2 over 1400 pixels is 280, beyond 180. A Mercator-like file with no size
    // counts as 1 pixel.
    TempDir dir;
    for (const Case& c : cases) {
        const wxString path = dir.Path("bad.syncora");
        WriteBytes(path, c.bytes);
        ScopedLogRecorder log;
        // Starting from fitted settings shows that a failed load resets every field, not only the
        // fields it reads.
        SyncoraSettings s = WorldFlatmap();
        EXPECT_FALSE(s.LoadFile(path)) << c.what;
        EXPECT_EQ(log.Errors(),
                  std::vector<wxString>{"Error Reading from File:\n" + path + "\n" + c.reason})
            << c.what << ": " << (log.Errors().empty() ? wxString() : log.Errors().front());
        EXPECT_FALSE(s.valid) << c.what;
        EXPECT_TRUE(s.imageFile.empty()) << c.what << ": settings reset";
        EXPECT_EQ(s.scaleX, 1) << c.what;
        EXPECT_EQ(s.width, 0) << c.what;
        EXPECT_EQ(s.mapType, SyncMapType::Flatmap) << c.what;
        EXPECT_TRUE(s.settingsPath.empty()) << c.what;
    }

    // The widest maps there are: two globes, the whole half-sky.
    for (const std::string line2 : {"2,0.72,-0.72,0,0,1000,500", "3,0.125,-0.125,0,0,42164570,0,0,1440,1440",
                                    "0,0,0,400,200,0,0,1000,1000"}) {
        const wxString path = dir.Path("wide.syncora");
        WriteBytes(path, "world.png\n" + line2 + "\n");
        SyncoraSettings s;
        // Spans exactly at the limits load: 0.72 * 1000 = 720 degrees, and 0.125 * 1440 = 180
        // degrees of view angle.
        EXPECT_TRUE(s.LoadFile(path)) << line2;
    }

    ScopedLogRecorder log;
    SyncoraSettings s = WorldFlatmap();
    const wxString missing = dir.Path("missing.syncora");
    // A missing file fails to open with ENOENT, logged through the same message builder as save
    // failures, and the settings are reset as well.
    EXPECT_FALSE(s.LoadFile(missing));
    EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                "Error - Failed to open file:", missing, ENOENT)});
    EXPECT_FALSE(s.valid);
    EXPECT_TRUE(s.imageFile.empty());
}

TEST(SyncFile, SaveRefusals)
{
    struct Case
    {
        const char* what;
        void (*change)(SyncoraSettings&);
        const char* error;
    };
    // Each change makes otherwise savable settings refused. Captureless lambdas convert to the
    // function pointer that Case holds.
    const Case cases[] = {
        {"not valid", [](SyncoraSettings& s) { s.valid = false; },
         "Error: Attempt to save invalid sync settings to file."},
        {"no picture name", [](SyncoraSettings& s) { s.imageFile.clear(); },
         "Error: Attempt to save invalid sync settings to file."},
        {"picture name of a folder", [](SyncoraSettings& s) { s.imageFile = "/maps/"; },
         "Error: Attempt to save invalid sync settings to file."},
        {"picture name of control characters",
         [](SyncoraSettings& s) { s.imageFile = "/maps/\x01\x02"; },
         "Error: Attempt to save invalid sync settings to file."},
        {"zero scale", [](SyncoraSettings& s) { s.scaleY = 0; },
         "Error: Attempt to save invalid sync settings to file."},
        {"old flat overlay", [](SyncoraSettings& s) { s.mapType = SyncMapType::OldFlatOverlay; },
         "Old tovl sync formats not supported for Save."},
        {"Mercator-like without a fit",
         [](SyncoraSettings& s) { s.mapType = SyncMapType::MercatorLike; },
         "Error saving coefficients."},
    };
    TempDir dir;
    const wxString path = dir.Path("keep.syncora");
    WriteBytes(path, "old contents");
    for (const Case& c : cases) {
        SyncoraSettings s = WorldFlatmap();
        c.change(s);
        // unsaved is set before each save, so the test can check that a refusal leaves it set.
        s.unsaved = true;
        ScopedLogRecorder log;
        EXPECT_FALSE(s.SaveFile(path)) << c.what;
        EXPECT_EQ(log.Errors(), std::vector<wxString>{c.error}) << c.what;
        EXPECT_TRUE(s.unsaved) << c.what;
        EXPECT_TRUE(s.settingsPath.empty()) << c.what;
        // A refused save never touches the file already at the path.
        EXPECT_EQ(ReadFileBytes(path), "old contents") << c.what;
    }
}

TEST(SyncFile, OpenAndWriteFailuresKeepTheOldFile)
{
    TempDir dir;
    SyncoraSettings s = WorldFlatmap();
    {
        ScopedLogRecorder log;
        // A folder that does not exist makes the open fail with ENOENT.
        const wxString path = dir.Path("no such folder/out.syncora");
        EXPECT_FALSE(s.SaveFile(path));
        EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                    "Error - Failed to open file:", path, ENOENT)});
        EXPECT_TRUE(s.unsaved);
    }
    const wxString path = dir.Path("keep.syncora");
    WriteBytes(path, "old contents");
    // ScopedSaveFailure is given 0 or 20 as its first argument, and the full-disk reason is
    // expected. With failCommit it gets -1 and the rename reason is expected; that case runs once,
    // since it is skipped when after is 20.
    for (long long after : {0LL, 20LL}) {
        for (bool failCommit : {false, true}) {
            if (failCommit && after > 0)
                continue;
            ScopedSaveFailure failure(failCommit ? -1 : after, failCommit);
            ScopedLogRecorder log;
            EXPECT_FALSE(s.SaveFile(path));
            EXPECT_EQ(log.Errors(),
                      std::vector<wxString>{SaveFailureMessage(
                          "Error Writing to File:", path,
                          failCommit ? FailedRenameReason() : FullDiskReason())});
            // Each failure keeps the old file's bytes, leaves unsaved set and leaves settingsPath
            // empty.
            EXPECT_TRUE(s.unsaved);
            EXPECT_TRUE(s.settingsPath.empty());
            EXPECT_EQ(ReadFileBytes(path), "old contents");
        }
    }
    // Once the failure scopes have closed, the same save succeeds and clears unsaved.
    EXPECT_TRUE(s.SaveFile(path));
    EXPECT_FALSE(s.unsaved);
}

TEST(SyncFit, FitProblemNamesWhyNoSyncCanComeOut)
{
    // Three points that the whole-world flatmap fits; (500, 100) lies at latitude (250 - 100) *
    // 0.36 = 54.
    const std::vector<SyncPoint> good = {
        {45, -90, 250, 125}, {-45, 90, 750, 375}, {54, 0, 500, 100}};
    struct Case
    {
        std::vector<SyncPoint> points;
        int type;
        const char* problem;
    } cases[] = {
        {{good[0], good[1]}, SyncMapType::Flatmap, "at least 3 Sync Points are needed"},
        {good, SyncMapType::OldFlatOverlay, "the old tovl map types cannot be synced"},
        {{{1, 1, 5, 1}, {2, 2, 5, 2}, {3, 3, 5, 3}},
         SyncMapType::Flatmap,
         "all Sync Points lie in one image column"},
        {{{1, 1, 1, 5}, {2, 2, 2, 5}, {3, 3, 3, 5}},
         SyncMapType::Globemap,
         "all Sync Points lie in one image row"},
        {{{1, 7, 1, 1}, {2, 7, 2, 2}, {3, 7, 3, 3}},
         SyncMapType::Mercator,
         "all Sync Points lie on one meridian"},
        {{{7, 1, 1, 1}, {7, 2, 2, 2}, {7, 3, 3, 3}},
         SyncMapType::Flatmap,
         "all Sync Points lie on one parallel"},
        {good, SyncMapType::MercatorLike,
         "a Mercator-like Sync needs at least 7 Sync Points on distinct image rows and distinct "
         "latitudes"},
        {good, SyncMapType::Flatmap, ""},
    };
    for (const Case& c : cases) {
        SyncoraSettings settings;
        settings.mapType = c.type;
        settings.width = 1000;
        settings.height = 500;
        EXPECT_EQ(settings.FitProblem(c.points), c.problem);
        // Every named problem is one the fit itself refuses.
        if (*c.problem && c.type != SyncMapType::OldFlatOverlay) {
            settings.CalcSync(c.points);
            EXPECT_FALSE(settings.valid) << c.problem;
        }
    }
}
