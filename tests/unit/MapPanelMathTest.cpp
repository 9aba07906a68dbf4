// The world map's and the image panel's arithmetic without a window:
// letterbox, graticule spacing, the date-line split, geodesic piece counts
// and both zoom crops.
#include "FlatMap.h"
#include "ImageMap.h"
#include "NumericHelpers.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

TEST(MapPanelMath, DefaultMapIsAWholeWorldPlateCarree)
{
    // Loads the bundled default map and samples colours at three known places to confirm it covers
    // the whole globe in equal degree steps.
    const wxImage map = LoadResourceImage("defaultmap");
    ASSERT_TRUE(map.IsOk());
    EXPECT_EQ(map.GetSize(), wxSize(640, 320));
    // Sea in the middle of the Pacific, land in the Sahara, ice at the south pole.
    auto at = [&](double lat, double lon) {
        // Longitude maps linearly to columns and latitude downward to rows, truncated: for example
        // latitude 23, longitude 10 gives column (190 / 360 * 640) = 337 and row (67 / 180 * 320)
        // = 119, and latitude -85 gives row 311, still inside the 320 rows.
        const int x = static_cast<int>((lon + 180) / 360 * 640),
                  y = static_cast<int>((90 - lat) / 180 * 320);
        return wxColour(map.GetRed(x, y), map.GetGreen(x, y), map.GetBlue(x, y));
    };
    const wxColour pacific = at(0, -150), sahara = at(23, 10), antarctica = at(-85, 0);
    EXPECT_GT(pacific.Blue(), pacific.Red() + 20) << "blue sea";
    EXPECT_GT(sahara.Red(), sahara.Blue() + 40) << "sandy land";
    // A channel sum above 600 needs the three channels to average more than 200, which only a
    // near-white pixel reaches.
    EXPECT_GT(antarctica.Red() + antarctica.Green() + antarctica.Blue(), 600) << "white ice";
}

TEST(MapPanelMath, LetterboxKeepsTheTopLeftCorner)
{
    using FlatMapMath::LetterboxToCrop;
    using FlatMapMath::LetterboxToPicture;
    const wxRect buffer(0, 0, 1000, 800);
    // The buffer is relatively taller than the 2:1 picture, so the width is kept and the height is
    // derived: R(499.5) rounds up to 500, and the added one turns that last index back into a row
    // count.
    EXPECT_EQ(LetterboxToPicture(buffer, 640, 320), wxRect(0, 0, 1000, 501)) << "R(999 / 2) + 1";
    EXPECT_EQ(LetterboxToPicture(wxRect(0, 0, 1000, 500), 3000, 2000), wxRect(0, 0, 750, 500))
        << "a taller picture narrows the rectangle: R(499 * 1.5) + 1";
    EXPECT_EQ(LetterboxToPicture(wxRect(0, 0, 400, 200), 640, 320), wxRect(0, 0, 400, 200));
    // With no picture size to keep, the buffer comes back unchanged.
    EXPECT_EQ(LetterboxToPicture(buffer, 0, 0), buffer) << "no picture";
    EXPECT_EQ(LetterboxToPicture(buffer, 1, 300), wxRect(0, 0, 4, 800)) << "R(799 / 300) + 1";
    // A 5000:1 picture leaves R(19 / 5000) = 0, so the height is a single row, never zero.
    EXPECT_EQ(LetterboxToPicture(wxRect(0, 0, 20, 20), 5000, 1), wxRect(0, 0, 20, 1));
    // Zoomed crops as large as the buffer, or half of it, change nothing.
    EXPECT_EQ(LetterboxToCrop(buffer, 1000, 800), buffer);
    EXPECT_EQ(LetterboxToCrop(wxRect(0, 0, 1001, 801), 501, 401), wxRect(0, 0, 1001, 801));
    // A 100 x 50 crop has the same 2:1 shape as the 640 x 320 picture above and gives the same
    // 1000 x 501 rectangle.
    EXPECT_EQ(LetterboxToCrop(buffer, 100, 50), wxRect(0, 0, 1000, 501));
    EXPECT_EQ(LetterboxToCrop(wxRect(0, 0, 1000, 801), 50, 100), wxRect(0, 0, 401, 801))
        << "R(800 / 100 * 50) + 1";
    EXPECT_EQ(LetterboxToCrop(buffer, 1, 1), buffer) << "a crop without span";
}

TEST(MapPanelMath, GraticuleSpacingByWidthAndZoom)
{
    const struct
    {
        int width;
        bool zoomed;
        int line, dot;
    } cases[] = {{499, false, 20, 2},  {500, false, 10, 2}, {1000, false, 10, 2},
                 {1001, false, 10, 1}, {400, true, 10, 1},  {20, false, 20, 2}};
    for (const auto& c : cases) {
        const FlatMapMath::Graticule g = FlatMapMath::GraticuleFor(c.width, c.zoomed);
        EXPECT_EQ(g.lineStep, c.line) << c.width << (c.zoomed ? " zoomed" : "");
        EXPECT_EQ(g.dotStep, c.dot) << c.width << (c.zoomed ? " zoomed" : "");
    }
}

TEST(MapPanelMath, SegmentsSplitAtTheDateLine)
{
    using Piece = FlatMapMath::LinePiece;
    const struct
    {
        double lat1, lon1, lat2, lon2;
        // The expected pieces are written as longitude, latitude, longitude, latitude, matching
        // the field checks below, while the case inputs are latitude first.
        std::vector<Piece> expected;
    } cases[] = {
        {10, 170, 20, -170, {{170, 10, 180, 15}, {-180, 15, -170, 20}}},
        {20, -170, 10, 170, {{-170, 20, -180, 15}, {180, 15, 170, 10}}},
        {0, 0, 30, 180, {{0, 0, 180, 10}, {-180, 10, 180, 30}}}, // exactly 180 apart crosses
        {5,
         179,
         7,
         -180,
         {{179, 5, 180, 5}, {-180, 5, -180, 7}}}, // W on the line: its east latitude
        {0, 10, 5, 20, {{10, 0, 20, 5}}},
        {0, 190, 5, 200, {{-170, 0, -160, 5}}}, // folded once, then near each other
        {0, -200, 5, 170, {{160, 0, 170, 5}}},
        {-40, 179.5, -40, -179.5, {{179.5, -40, 180, -40}, {-180, -40, -179.5, -40}}},
    };
    for (const auto& c : cases) {
        Piece pieces[2];
        // The return value counts the pieces written, so a two-element array is enough: one piece
        // when the segment stays on one side, two when it crosses.
        const int n = FlatMapMath::SplitAtDateLine(c.lat1, c.lon1, c.lat2, c.lon2, pieces);
        ASSERT_EQ(n, static_cast<int>(c.expected.size())) << c.lon1 << " to " << c.lon2;
        for (int i = 0; i < n; ++i) {
            EXPECT_DOUBLE_EQ(pieces[i].lon1, c.expected[i].lon1) << c.lon1 << " piece " << i;
            EXPECT_DOUBLE_EQ(pieces[i].lat1, c.expected[i].lat1) << c.lon1 << " piece " << i;
            EXPECT_DOUBLE_EQ(pieces[i].lon2, c.expected[i].lon2) << c.lon1 << " piece " << i;
            EXPECT_DOUBLE_EQ(pieces[i].lat2, c.expected[i].lat2) << c.lon1 << " piece " << i;
        }
    }
}

TEST(MapPanelMath, GeodesicPieceCountsByDistance)
{
    const struct
    {
        double dLat, dLon;
        int pieces;
    } cases[] = {{1, 1, 5},       {0, 1.999, 5}, {-1.5, -1.5, 5}, {2, 0, 20},     {5, 5, 20},
                 {-9.9, 9.9, 20}, {0, 10, 100},  {0, 15, 100},    {0, -340, 100}, {10, 0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(FlatMapMath::GeodesicPieces(c.dLat, c.dLon), c.pieces) << c.dLat << "," << c.dLon;
}

TEST(MapPanelMath, WorldZoomCropsOnePicturePixelPerScreenPixel)
{
    const wxSize picture(5400, 2700);
    bool zoom = true;
    double lat = 0, lon = 0;
    // The size arguments are last indices, 999 x 799, so the crop is 1000 x 800. It starts half
    // its size before the centre: column 2700 - 500 = 2200 and row 1349 - 400 = 949.
    ZoomState z = FlatMapMath::WorldZoom(zoom, lat, lon, 999, 799, picture);
    ASSERT_TRUE(zoom);
    EXPECT_TRUE(z.zoomed);
    // Column R(180 * 5399 / 360) = 2700, row 2700 - R(1349.5) - 1 = 1349.
    EXPECT_EQ(z.crop, wxRect(2200, 949, 1000, 800));
    // Crop columns map back to longitude at 360 / 5399 degrees per column, and the last column is
    // 2200 + 999 = 3199.
    EXPECT_DOUBLE_EQ(z.xMin, 2200 * 360.0 / 5399 - 180);
    EXPECT_DOUBLE_EQ(z.xMax, 3199 * 360.0 / 5399 - 180);
    // The crop's bottom row 1748 is 951 rows above the picture's last row, and the bound is one
    // row lower still, at 950 rows up, at 180 / 2699 degrees each.
    EXPECT_DOUBLE_EQ(z.yMin, (2700 - 949 - 799 - 2) * 180.0 / 2699 - 90)
        << "one row below the crop";
    EXPECT_DOUBLE_EQ(z.yMax, (2700 - 949 - 1) * 180.0 / 2699 - 90);
    // The centre passed in is rewritten to the middle of the crop's degree range, not left as
    // requested.
    EXPECT_DOUBLE_EQ(lat, (z.yMin + z.yMax) / 2);
    EXPECT_DOUBLE_EQ(lon, (z.xMin + z.xMax) / 2);

    // Latitude -120 acts as -90: the crop sits on the picture's bottom.
    zoom = true;
    // -120 is taken as -90, so the crop's last row is the picture's last row 2699, which puts its
    // top at 1900.
    lat = -120;
    lon = 0;
    z = FlatMapMath::WorldZoom(zoom, lat, lon, 999, 799, picture);
    EXPECT_EQ(z.crop.y, 2700 - 799 - 1);
    // Near the east edge the crop is moved inside; the centre is the crop's.
    zoom = true;
    lat = 10;
    // Longitude 179.9 would put the crop past column 5399, so it is pinned at 4400. The new centre
    // column (4400 + 4400 + 999) / 2 = 4899.5 then gives a longitude below the one requested.
    lon = 179.9;
    z = FlatMapMath::WorldZoom(zoom, lat, lon, 999, 799, picture);
    EXPECT_EQ(z.crop.x, 5400 - 999 - 1);
    EXPECT_NEAR(lon, ((4400 + 4400 + 999) * 180.0 / 5399) - 180, 1e-9);
    EXPECT_LT(lon, 179.9);
    // West edge and north pole.
    zoom = true;
    // Latitude 95 and longitude -180 both clamp, pinning the crop at the top-left corner.
    lat = 95;
    lon = -180;
    z = FlatMapMath::WorldZoom(zoom, lat, lon, 999, 799, picture);
    EXPECT_EQ(z.crop.GetTopLeft(), wxPoint(0, 0));
}

TEST(MapPanelMath, WorldZoomWithoutPictureShowsTheWholeWorld)
{
    bool zoom = true;
    double lat = 40, lon = 100;
    // Without a picture, zooming is switched off, the centre is reset to 0, 0, the crop is a 1 x 1
    // placeholder, and the bounds cover the whole world.
    ZoomState z = FlatMapMath::WorldZoom(zoom, lat, lon, 999, 799, wxSize(0, 0));
    EXPECT_FALSE(zoom);
    EXPECT_FALSE(z.zoomed);
    EXPECT_EQ(lat, 0);
    EXPECT_EQ(lon, 0);
    EXPECT_EQ(z.crop, wxRect(0, 0, 1, 1));
    EXPECT_EQ(z.xMin, -180);
    EXPECT_EQ(z.xMax, 180);
    EXPECT_EQ(z.yMin, -90);
    EXPECT_EQ(z.yMax, 90);
    // Unzoomed with a picture, the crop is the whole picture.
    zoom = false;
    z = FlatMapMath::WorldZoom(zoom, lat, lon, 999, 799, wxSize(5400, 2700));
    EXPECT_EQ(z.crop, wxRect(0, 0, 5400, 2700));
    // A one-pixel picture keeps every value finite.
    zoom = true;
    lat = 10;
    lon = 10;
    // For a one-pixel picture the degrees-per-column formula above would divide by a span of 1 - 1
    // = 0, and this case guards that every output stays finite.
    z = FlatMapMath::WorldZoom(zoom, lat, lon, 999, 799, wxSize(1, 1));
    EXPECT_TRUE(std::isfinite(z.xMin) && std::isfinite(z.xMax) && std::isfinite(lat) &&
                std::isfinite(lon));
}

TEST(MapPanelMath, ImageZoomCropsHalfTheBuffer)
{
    const struct
    {
        bool zoom;
        int x, y;
        wxSize picture;
        wxRect crop;
        double xMin, xMax, yMin, yMax;
        bool zoomOut;
        int xOut, yOut;
    } cases[] = {
        {true, 10, 10, {3000, 2000}, {0, 0, 501, 401}, 0, 500, 400, 0, true, 250, 200},
        {true,
         2990,
         1990,
         {3000, 2000},
         {2499, 1599, 501, 401},
         2499,
         2999,
         1999,
         1599,
         true,
         2749,
         1799},
        {true, 5000, -7, {3000, 2000}, {2499, 0, 501, 401}, 2499, 2999, 400, 0, true, 2749, 200},
        {false, 10, 10, {3000, 2000}, {0, 0, 3000, 2000}, 0, 2999, 1999, 0, false, 1500, 1000},
        {true, 10, 10, {0, 0}, {0, 0, 1, 1}, 0, 0, 0, 0, false, 0, 0},
        {false, 10, 10, {1, 300}, {0, 0, 1, 300}, 0, 0, 299, 0, false, 0, 150},
    };
    for (const auto& c : cases) {
        bool zoom = c.zoom;
        int x = c.x, y = c.y;
        // A 1000 x 800 buffer yields crops of 501 x 401. For example, a centre of 2990, 1990 is
        // pinned at 3000 - 501 = 2499 and 2000 - 401 = 1599, and the centre is moved to 2499 + 250
        // = 2749 and 1599 + 200 = 1799.
        const ZoomState z = ImageMapMath::ImageZoom(zoom, x, y, 1000, 800, c.picture);
        EXPECT_EQ(z.crop, c.crop) << c.x << "," << c.y;
        EXPECT_EQ(z.xMin, c.xMin);
        EXPECT_EQ(z.xMax, c.xMax);
        EXPECT_EQ(z.yMin, c.yMin) << "rows grow downward: the larger row is the minimum";
        EXPECT_EQ(z.yMax, c.yMax);
        EXPECT_EQ(zoom, c.zoomOut);
        EXPECT_EQ(z.zoomed, c.zoomOut);
        EXPECT_EQ(wxPoint(x, y), wxPoint(c.xOut, c.yOut));
    }
}

namespace {
// Used as the point function for straight lines: it puts the second argument in x and the first in
// y, unwrapped.
void ImagePoint(double row, double column, double& x, double& y)
{
    x = column;
    y = row;
}
} // namespace

TEST(MapPanelMath, RecordBlocksHoldTheirRecordsAndTellWhatMustBeVisited)
{
    // 64 records: blocks of 8 at the first level, one of 64 above.
    const struct
    {
        const char* what;
        int at;          // the record changed
        int kind;        // 0 none, 1 marked, 2 break, 3 other colour, 4 label, 5 date line jump
        bool passable;   // its block of 8 (the first line into it aside)
        bool joined;     // its block is joined to the record before it
    } cases[] = {
        {"plain vertices", -1, 0, true, true},
        {"a marked point", 12, 1, false, true},
        {"a break", 12, 2, false, true},
        {"a colour of its own", 12, 3, false, true},
        {"a labelled vertex", 12, 4, true, true},
        {"a jump across the date line", 12, 5, false, true},
        {"a colour of its own at a block's start", 16, 3, false, false},
        {"a jump across the date line into a block", 16, 5, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pointry list;
        for (int i = 0; i < 64; ++i) {
            int type = MapPointType::Vertex;
            wxString label;
            wxColour colour(10, 20, 30);
            // Latitudes run 40 to 40.63 and longitudes 170 to 176.3, so without kind 5 every
            // record stays east of the date line.
            double lat = 40 + 0.01 * i, lon = 170 + 0.1 * i;
            if (i == c.at) {
                type = c.kind == 1 ? MapPointType::Marked : c.kind == 2 ? MapPointType::Break : type;
                colour = c.kind == 3 ? wxColour(10, 20, 31) : colour;
                label = c.kind == 4 ? "P" : "";
            }
            // With kind 5, record 12 and every later one are shifted 20 degrees, so record 12 sits
            // at 191.2 and wraps to -168.8, and the jump falls between records 11 and 12.
            if (c.kind == 5 && i >= c.at && c.at >= 0)
                lon += 20; // beyond 180, drawn from -180 on
            list.push_back(MapPoint(lat, lon, NoAltitude, type, label, colour));
        }
        RecordBlocks blocks;
        blocks.Build(list, RecordBlocks::Lines::DateLineSplit,
                     [](double lat, double lon, double& x, double& y) {
                         x = WrapLongitudeOnce(lon);
                         y = lat;
                     });
        // 64 records make leaves of 8 and one block of 64 above them, so exactly two levels.
        ASSERT_EQ(blocks.Levels(), 2);
        EXPECT_EQ(blocks.Records(), 64u);
        size_t i = 0;
        for (const MapPoint& p : list) {
            const RecordBlocks::Node& leaf = blocks.Block(0, i);
            const double x = WrapLongitudeOnce(p.lon);
            // Breaks are not checked against block bounds; every other record must lie inside its
            // leaf, and its leaf inside the top block.
            if (p.type != MapPointType::Break) {
                EXPECT_TRUE(leaf.x0 <= x && x <= leaf.x1 && leaf.y0 <= p.lat && p.lat <= leaf.y1)
                    << "record " << i;
                const RecordBlocks::Node& top = blocks.Block(1, i);
                EXPECT_TRUE(top.x0 <= leaf.x0 && leaf.x1 <= top.x1 && top.y0 <= leaf.y0 &&
                            leaf.y1 <= top.y1);
            }
            ++i;
        }
        // With nothing changed, the second leaf (records 8 to 15) is examined instead.
        const size_t at = c.at < 0 ? 8 : static_cast<size_t>(c.at);
        // A change at record 16 is the first record of its leaf, so a jump there is the line into
        // the block and leaves it passable, but it does clear Joined; at 12 the jump lies inside
        // the leaf.
        EXPECT_EQ((blocks.Block(0, at).flags & RecordBlocks::Passable) != 0, c.passable);
        EXPECT_EQ((blocks.Block(0, at).flags & RecordBlocks::Joined) != 0, c.joined);
        EXPECT_EQ((blocks.Block(0, at).flags & RecordBlocks::Labelled) != 0, c.kind == 4);
        // The top block stays passable only when nothing changed or the change was a label.
        EXPECT_EQ((blocks.Block(1, 0).flags & RecordBlocks::Passable) != 0, c.at < 0 || c.kind == 4);
        // At returns the iterator for a record index, and index 64, one past the last, gives end.
        EXPECT_EQ(blocks.At(8, list.end())->lat, std::next(list.begin(), 8)->lat);
        EXPECT_TRUE(blocks.At(64, list.end()) == list.end());
        // Each block's last record, as a walk passing over it needs it.
        for (size_t blockEnd : {size_t(8), size_t(16), size_t(40)}) {
            const MapPoint& last = *std::next(list.begin(), static_cast<long>(blockEnd) - 1);
            // Before(end) yields the last record of the block ending at that index, so blocks
            // ending at 8, 16 and 40 give records 7, 15 and 39.
            EXPECT_EQ(blocks.Before(blockEnd).lat, last.lat) << blockEnd;
            EXPECT_EQ(blocks.Before(blockEnd).lon, last.lon) << blockEnd;
        }
    }
    // A few bytes a record (each leaf's last point is two doubles of them).
    Pointry log;
    for (int i = 0; i < 100000; ++i)
        log.push_back(MapPoint(i * 1e-4, 0, NoAltitude, MapPointType::Vertex, "", *wxRED));
    RecordBlocks blocks;
    blocks.Build(log, RecordBlocks::Lines::Straight, ImagePoint);
    // At 8 records a leaf, the last point's two doubles alone cost 2 bytes a record, leaving room
    // for the bounds and flags.
    EXPECT_LE(blocks.MemoryBytes(), 6 * log.size());
}

namespace {
// Every block of every level, and each leaf's last point, the same.
void ExpectSameBlocks(const RecordBlocks& got, const RecordBlocks& want)
{
    ASSERT_EQ(got.Records(), want.Records());
    ASSERT_EQ(got.Levels(), want.Levels());
    // Stepping r to BlockEnd visits each block of a level once, starting from its first record.
    for (int level = 0; level < want.Levels(); ++level)
        for (size_t r = 0; r < want.Records(); r = want.BlockEnd(level, r)) {
            const RecordBlocks::Node& a = got.Block(level, r);
            const RecordBlocks::Node& b = want.Block(level, r);
            EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 &&
                        a.flags == b.flags)
                << "level " << level << " record " << r;
            // Only leaves hold a last point, so it is compared just at level 0.
            if (level == 0) {
                const size_t end = want.BlockEnd(0, r);
                EXPECT_EQ(got.Before(end).lat, want.Before(end).lat) << "leaf at " << r;
                EXPECT_EQ(got.Before(end).lon, want.Before(end).lon) << "leaf at " << r;
            }
        }
}
} // namespace

TEST(MapPanelMath, RecordBlocksFollowRecordsAppendedAndTakenOffTheEnd)
{
    // A walk in runs of three colours with breaks, then each change at its
    // end, the blocks brought up to it against blocks made anew.
    Pointry list;
    // A fixed seed keeps the walk, and with it the block boundaries, the same from run to run.
    std::mt19937 random(63);
    std::uniform_real_distribution<double> step(-0.001, 0.001);
    double lat = 47, lon = 8;
    const wxColour colours[] = {wxColour(200, 0, 0), wxColour(0, 0, 200), wxColour(0, 120, 0, 128)};
    const auto add = [&](int n, int colour) {
        for (int i = 0; i < n; ++i) {
            lat += step(random);
            lon += step(random);
            list.push_back(MapPoint(lat, lon, NoAltitude, MapPointType::Vertex, "",
                                    colours[colour % 3]));
        }
    };
    for (int run = 0; run < 30; ++run) {
        // The runs are 70 to 99 points long, 2535 points in all; runs 0, 7, 14, 21 and 28 take the
        // second colour, and a break follows runs 4, 9, 14, 19, 24 and 29.
        add(70 + run, run % 7 == 0 ? 1 : 0);
        if (run % 5 == 4)
            list.AddBreak();
    }
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"one point traced", [&] { add(1, 0); }},
        {"nine points into the next leaf", [&] { add(9, 0); }},
        {"a point in another colour", [&] { add(1, 1); }},
        {"a break, then a line", [&] {
             list.AddBreak();
             add(20, 2);
         }},
        {"one point undone", [&] { list.pop_back(); }},
        {"undone back to a leaf's start", [&] {
             // Trims until the size is a multiple of 8, the leaf size, so the list ends exactly on
             // a leaf boundary.
             while (list.size() % 8 != 0)
                 list.pop_back();
         }},
        {"the last point's colour through back()", [&] { list.back().colour = colours[1]; }},
        {"undone across a block of 128", [&] {
             for (int i = 0; i < 200; ++i)
                 list.pop_back();
         }},
        {"undone below one block of 2048 (a level fewer)", [&] {
             // The list starts above 2048 records; trimming to 2040 drops below it so the block
             // tree loses a level.
             while (list.size() > 2040)
                 list.pop_back();
         }},
        {"traced beyond it again (a level more)", [&] { add(300, 0); }},
        {"traced and undone in one go", [&] {
             // Five points added, then seven removed, leaves the list two records shorter than
             // before, with the end both extended and cut.
             add(5, 2);
             for (int i = 0; i < 7; ++i)
                 list.pop_back();
         }},
        {"nothing", [] {}},
    };
    const RecordBlocks::PointFn point = [](double la, double lo, double& x, double& y) {
        x = WrapLongitudeOnce(lo);
        y = la;
    };
    // Each change is checked under both line kinds, each starting from a fresh build.
    for (const auto lines : {RecordBlocks::Lines::Curves, RecordBlocks::Lines::Straight}) {
        RecordBlocks kept;
        kept.Build(list, lines, point);
        Pointry::Stamp stamp = list.ChangeStamp();
        for (const auto& c : changes) {
            SCOPED_TRACE(c.what);
            const size_t before = list.size();
            c.change();
            // UnchangedSince counts the leading records untouched since the stamp; it can be no
            // larger than either size and must stay above zero, because every change here touches
            // only the end.
            const size_t unchanged = list.UnchangedSince(stamp);
            EXPECT_LE(unchanged, std::min(before, list.size()));
            EXPECT_GT(unchanged, 0u) << "only the end changed";
            // Update rebuilds from the unchanged count on. Taking a new stamp right after it makes
            // the next change measured from this state, and a full rebuild serves as the
            // reference.
            kept.Update(list, unchanged, lines, point);
            stamp = list.ChangeStamp();
            RecordBlocks made;
            made.Build(list, lines, point);
            ExpectSameBlocks(kept, made);
        }
    }
}
