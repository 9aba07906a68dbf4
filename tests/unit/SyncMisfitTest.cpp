#include "SyncoraMisfit.h"
#include "SyncoraSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

namespace {

// A map picture with known truth: the exact position of every pixel.
struct TruePicture
{
    int type = SyncMapType::Flatmap;
    int width = 1000, height = 700;
    double west = -10, degreesPerColumn = 0.05; // longitude of column 0, per column
    double top = 70;                            // Flatmap: latitude of row 0
    double topOrdinate = 0; // Mercator: ordinate of row 0 (radians per column below it)
    // Globemap: the viewpoint and the view angles at the top left corner
    // (degreesPerColumn of view angle per pixel).
    double viewLat = 0, viewLon = 0;
    double left = 0, upper = 0;
    CWorld world;

    // False where the pixel shows no place (off the globe).
    bool Position(double x, double y, double& lat, double& lon) const
    {
        if (type == SyncMapType::Globemap)
            return world.ViewToLatLong(upper - y * degreesPerColumn, left + x * degreesPerColumn,
                                       lat, lon);
        lon = west + x * degreesPerColumn;
        if (type == SyncMapType::Mercator) {
            const double m = topOrdinate - y * degreesPerColumn * M_PI / 180;
            lat = std::atan(std::sinh(m)) * 180 / M_PI;
        } else {
            lat = top - y * degreesPerColumn;
        }
        return true;
    }
    // The pixel of a position, its longitude taken in the picture's turn;
    // false where the picture cannot show it (the globe's far side).
    bool Pixel(double lat, double lon, double& x, double& y) const
    {
        if (type == SyncMapType::Globemap) {
            double v = 0, u = 0;
            const bool seen = world.LatLongToView(lat, lon, v, u);
            x = (u - left) / degreesPerColumn;
            y = (upper - v) / degreesPerColumn;
            return seen;
        }
        x = std::remainder(lon - west - width * degreesPerColumn / 2, 360) / degreesPerColumn +
            width / 2.0;
        if (type == SyncMapType::Mercator) {
            const double m = std::asinh(std::tan(lat * M_PI / 180));
            y = (topOrdinate - m) / (degreesPerColumn * M_PI / 180);
        } else {
            y = (top - lat) / degreesPerColumn;
        }
        return true;
    }
    SyncPoint At(int x, int y) const
    {
        SyncPoint p{0, 0, x, y};
        Position(x, y, p.lat, p.lon);
        return p;
    }
    SyncoraSettings Settings() const
    {
        SyncoraSettings s;
        s.mapType = type;
        s.width = width;
        s.height = height;
        if (type == SyncMapType::Globemap) {
            s.viewLat = viewLat;
            s.viewLon = viewLon;
            s.world.SetView(viewLat, viewLon, s.viewDist);
        }
        return s;
    }
};

// A picture of a random part of the world, 1,000 to 10,000 pixels wide:
// from a whole-world map (a whole globe) to one of a few degrees.
TruePicture RandomPicture(std::mt19937& random, int type)
{
    std::uniform_real_distribution<double> unit(0, 1);
    TruePicture picture;
    picture.type = type;
    picture.width = int(1000 * std::pow(10, unit(random)));
    picture.height = int(picture.width * (0.5 + 0.5 * unit(random)));
    if (type == SyncMapType::Globemap) {
        // The globe seen from the geostationary distance spans 17.4 degrees
        // of view angle; the picture shows all of it or a part.
        picture.viewLat = -60 + 120 * unit(random);
        picture.viewLon = -180 + 360 * unit(random);
        picture.world.SetView(picture.viewLat, picture.viewLon, CWorld::DefaultViewDistance);
        const double span = 18 * std::pow(10, -1.3 * unit(random));
        picture.degreesPerColumn = span / picture.width;
        const double spanV = span * picture.height / picture.width;
        // The picture's centre on the globe's disc.
        const double reach = std::max(0.0, 8.5 - span / 3);
        const double cu = reach * (2 * unit(random) - 1), cv = reach * (2 * unit(random) - 1);
        picture.left = cu - span / 2;
        picture.upper = cv + spanV / 2;
        return picture;
    }
    const double span = 360 * std::pow(10, -1.8 * unit(random));
    picture.degreesPerColumn = span / picture.width;
    picture.west = -180 + (360 - span) * unit(random);
    if (type == SyncMapType::Mercator) {
        const double ordinates = picture.height * picture.degreesPerColumn * M_PI / 180;
        const double limit = std::asinh(std::tan(80 * M_PI / 180));
        const double room = std::max(0.0, 2 * limit - ordinates);
        picture.topOrdinate = std::min(limit, -limit + ordinates + room * unit(random));
    } else {
        const double lats = std::min(170.0, picture.height * picture.degreesPerColumn);
        picture.degreesPerColumn = std::min(picture.degreesPerColumn, 170.0 / picture.height);
        picture.top = -85 + lats + (170 - lats) * unit(random);
    }
    return picture;
}

// A correct point at a pixel, clicked with a hand error of sigma pixels per
// axis; false when the pixel shows no place or the click leaves the picture.
bool Clicked(std::mt19937& random, const TruePicture& picture, double x, double y, double sigma,
             SyncPoint& p)
{
    std::normal_distribution<double> error(0, sigma);
    if (!picture.Position(x, y, p.lat, p.lon))
        return false;
    p.x = int(std::lround(x + error(random)));
    p.y = int(std::lround(y + error(random)));
    return p.x >= 0 && p.y >= 0 && p.x < picture.width && p.y < picture.height;
}

bool Clashes(const std::vector<SyncPoint>& points, const SyncPoint& p)
{
    for (const SyncPoint& q : points)
        if ((q.x == p.x && q.y == p.y) || (q.lat == p.lat && q.lon == p.lon))
            return true;
    return false;
}

// n correct points at pixels drawn by place(), each clicked with a hand
// error of sigma pixels per axis.
template <typename Place>
std::vector<SyncPoint> PointsAt(std::mt19937& random, const TruePicture& picture, int n,
                                double sigma, Place place)
{
    std::vector<SyncPoint> points;
    for (int tries = 0; int(points.size()) < n && tries < 1000 * n; ++tries) {
        double x = 0, y = 0;
        place(x, y);
        SyncPoint p;
        if (Clicked(random, picture, x, y, sigma, p) && !Clashes(points, p))
            points.push_back(p);
    }
    return points;
}

// n correct points anywhere on the picture.
std::vector<SyncPoint> NoisyPoints(std::mt19937& random, const TruePicture& picture, int n,
                                   double sigma)
{
    std::uniform_real_distribution<double> unit(0, 1);
    return PointsAt(random, picture, n, sigma, [&](double& x, double& y) {
        x = unit(random) * (picture.width - 1);
        y = unit(random) * (picture.height - 1);
    });
}

// The slips of typing or clicking a sync point.
enum Slip
{
    LongitudeSign,
    Swapped,
    TwoDegrees,
    OtherPicture,
    Slips
};
const char* const slipNames[Slips] = {"longitude sign", "swapped", "2 degrees", "other picture"};

// One slip of typing or clicking a point: a longitude's sign, latitude and
// longitude swapped, degrees added to the latitude or the longitude, or the
// pixel of the same place on a copy of the picture scaled by factor.
void ApplySlip(Slip slip, SyncPoint& p, bool onLatitude, double degrees, double factor)
{
    switch (slip) {
    case LongitudeSign:
        p.lon = -p.lon;
        break;
    case Swapped:
        std::swap(p.lat, p.lon);
        break;
    case TwoDegrees:
        (onLatitude ? p.lat : p.lon) += degrees;
        break;
    default:
        p.x = int(std::lround((p.x + 0.5) * factor - 0.5));
        p.y = int(std::lround((p.y + 0.5) * factor - 0.5));
    }
}

// The latitude limit of the map type.
double LatitudeLimit(int type) { return type == SyncMapType::Mercator ? 89.9 : 90; }

// The point with one slip at random; false when the slip gives no point the
// program takes (a latitude beyond 90, a pixel off the picture) or changes
// nothing.
bool Slipped(std::mt19937& random, const TruePicture& picture, Slip slip, SyncPoint& p)
{
    std::uniform_int_distribution<int> coin(0, 1);
    const double factors[] = {0.5, 2 / 3.0, 1.5, 2};
    const SyncPoint before = p;
    const bool onLatitude = coin(random);
    const double degrees = coin(random) ? 2 : -2;
    ApplySlip(slip, p, onLatitude, degrees,
              factors[std::uniform_int_distribution<int>(0, 3)(random)]);
    return std::fabs(p.lat) < LatitudeLimit(picture.type) && p.x >= 0 && p.y >= 0 &&
           p.x < picture.width && p.y < picture.height &&
           (p.lat != before.lat || p.lon != before.lon || p.x != before.x || p.y != before.y);
}

// How far a point lies from where the truth puts its position, in pixels.
double PixelsOff(const TruePicture& picture, const SyncPoint& p)
{
    double x = 0, y = 0;
    if (!picture.Pixel(p.lat, p.lon, x, y))
        return HUGE_VAL;
    return std::hypot(x - p.x, y - p.y);
}

// The ways a north-up picture can lie turned: a pixel of the picture as
// scanned from the pixel of the north-up picture, and where north and east
// then lie.
struct Turn
{
    const char* name;
    bool quarter; // the scan is as wide as the picture is high
    SyncTurn::Side north, east;
    wxPoint (*pixel)(int x, int y, int w, int h);
};
const Turn turns[] = {
    {"a quarter clockwise", true, SyncTurn::Right, SyncTurn::Bottom,
     [](int x, int y, int, int h) { return wxPoint(h - 1 - y, x); }},
    {"a half", false, SyncTurn::Bottom, SyncTurn::Left,
     [](int x, int y, int w, int h) { return wxPoint(w - 1 - x, h - 1 - y); }},
    {"a quarter anticlockwise", true, SyncTurn::Left, SyncTurn::Top,
     [](int x, int y, int w, int) { return wxPoint(y, w - 1 - x); }},
    {"mirrored left to right", false, SyncTurn::Top, SyncTurn::Left,
     [](int x, int y, int w, int) { return wxPoint(w - 1 - x, y); }},
    {"mirrored top to bottom", false, SyncTurn::Bottom, SyncTurn::Right,
     [](int x, int y, int, int h) { return wxPoint(x, h - 1 - y); }},
    {"a quarter and mirrored", true, SyncTurn::Left, SyncTurn::Bottom,
     [](int x, int y, int, int) { return wxPoint(y, x); }},
    {"a quarter anticlockwise and mirrored", true, SyncTurn::Right, SyncTurn::Top,
     [](int x, int y, int w, int h) { return wxPoint(h - 1 - y, w - 1 - x); }},
};

// The points and the settings of a scan turned so.
void TurnScan(const Turn& turn, const TruePicture& picture, std::vector<SyncPoint>& points,
              SyncoraSettings& s)
{
    for (SyncPoint& p : points) {
        const wxPoint q = turn.pixel(p.x, p.y, picture.width, picture.height);
        p.x = q.x;
        p.y = q.y;
    }
    if (turn.quarter)
        std::swap(s.width, s.height);
}

// How many syncs of each kind the counts take: POINTRY_MISFIT_REPEATS, or
// few enough for CI.
int Repeats(int fewest)
{
    const char* text = std::getenv("POINTRY_MISFIT_REPEATS");
    return text ? std::max(1, std::atoi(text)) : fewest;
}

double Percent(int part, int all) { return 100.0 * part / std::max(all, 1); }

const int countedTypes[] = {SyncMapType::Flatmap, SyncMapType::Mercator, SyncMapType::Globemap};
const char* TypeName(int type)
{
    return type == SyncMapType::Globemap   ? "Globemap"
           : type == SyncMapType::Mercator ? "Mercator"
                                           : "Flatmap";
}

} // namespace

// What the misfit tells of syncs with exact truth on a 1000 x 700 Flatmap,
// a Mercator picture of 20 pixels per degree of longitude and a 2048 x 1024
// world picture.
TEST(SyncMisfitTable, SlipsNamedBandsWarnedFewPointsTold)
{
    TruePicture flat;
    TruePicture mercator = flat;
    mercator.type = SyncMapType::Mercator;
    mercator.topOrdinate = std::asinh(std::tan(62 * M_PI / 180));
    TruePicture world;
    world.width = 2048;
    world.height = 1024;
    world.west = -180;
    world.top = 90;
    world.degreesPerColumn = 360.0 / 2048;
    // A fixed pattern of hand errors of a pixel.
    const int pattern[][2] = {{1, 0},  {0, -1}, {-1, 1}, {0, 0},   {1, 1},
                              {-1, 0}, {0, 1},  {1, -1}, {-1, -1}, {0, 0}};
    const auto clicked = [&pattern](const TruePicture& picture, std::vector<wxPoint> at) {
        std::vector<SyncPoint> points;
        for (size_t i = 0; i < at.size(); ++i) {
            SyncPoint p = picture.At(at[i].x, at[i].y);
            p.x += pattern[i % 10][0];
            p.y += pattern[i % 10][1];
            points.push_back(p);
        }
        return points;
    };
    const std::vector<wxPoint> ten = {{60, 50},  {500, 40},  {950, 70},  {300, 250}, {700, 300},
                                      {80, 420}, {520, 480}, {930, 400}, {200, 660}, {800, 650}};
    const std::vector<wxPoint> five = {{120, 90}, {860, 140}, {500, 360}, {180, 600}, {830, 620}};
    const std::vector<wxPoint> four = {{120, 90}, {860, 230}, {350, 620}, {700, 420}};
    // 2 degrees on the latitude; the pixel of a copy two thirds the size.
    const auto slipped = [](std::vector<SyncPoint> points, size_t k, Slip slip) {
        ApplySlip(slip, points[k], true, 2, 2 / 3.0);
        return points;
    };
    // A scan turned by 5 degrees about its centre.
    const auto rotated = [&flat](std::vector<wxPoint> at) {
        std::vector<SyncPoint> points;
        const double a = 5 * M_PI / 180;
        for (const wxPoint& q : at) {
            const double dx = q.x - 500, dy = q.y - 350;
            SyncPoint p{0, 0, q.x, q.y};
            flat.Position(500 + dx * std::cos(a) - dy * std::sin(a),
                          350 + dx * std::sin(a) + dy * std::cos(a), p.lat, p.lon);
            points.push_back(p);
        }
        return points;
    };
    // Points at these columns on each of these rows.
    enum Told
    {
        Nothing,    // no box
        Named,      // the point stands out and may be left out
        Disagree,   // the points disagree; they cannot show which is off
        Costly,     // a pixel of click error moves the picture's edge far
        Unchecked,  // the points cannot check each other
        NoOnePoint, // warned, no one point named
        Together,   // the points check each other only together
        NotLeftOut, // the point is not advised left out
        TurnsBack,  // Mercator-like rows that do not run one way, swinging far
        Refused,    // the picture is turned: no sync
    };
    struct Case
    {
        std::string name;
        SyncoraSettings settings;
        std::vector<SyncPoint> points;
        Told told;
        int point = -1; // Named: the point; Disagree: the point and its misfit;
                        // Costly: the row whose edge moves the most
        double pixels = 0;
        SyncTurn turn = {}; // Refused: where north and east lie
    };
    const auto settings = [](const TruePicture& picture, int type) {
        SyncoraSettings s = picture.Settings();
        s.mapType = type;
        return s;
    };
    std::vector<Case> cases;
    for (const TruePicture* picture : {&flat, &mercator}) {
        const std::string map = picture == &flat ? "Flatmap " : "Mercator ";
        const SyncoraSettings s = picture->Settings();
        cases.push_back({map + "10 careful points", s, clicked(*picture, ten), Nothing});
        for (int slip = 0; slip < Slips; ++slip)
            for (const auto* at : {&four, &five}) {
                const size_t k = at->size() == 4 ? 1 : 2;
                cases.push_back({map + std::to_string(at->size()) + " points, " + slipNames[slip],
                                 s, slipped(clicked(*picture, *at), k, Slip(slip)), Named,
                                 int(k)});
            }
        const std::vector<SyncPoint> three =
            slipped(clicked(*picture, {{120, 90}, {860, 300}, {400, 600}}), 2, TwoDegrees);
        // 40 pixels on the Flatmap, 62 where the Mercator map is drawn at latitude 50.
        cases.push_back({map + "3 points, one 2 degrees off", s, three, Disagree, 2,
                         PixelsOff(*picture, three[2])});
        cases.push_back({map + "4 points on rows 300-304", s,
                         clicked(*picture, {{100, 301}, {400, 304}, {650, 303}, {900, 300}}),
                         Costly, 699});
        // Six points in a band of 30 rows, and of 60, low on the picture:
        // a pixel at each moves the top edge 30 to 60 pixels.
        cases.push_back(
            {map + "6 points on rows 606-635", s,
             clicked(*picture, {{80, 606}, {260, 630}, {450, 612}, {620, 635}, {800, 618}, {950, 624}}),
             Costly, 0});
        cases.push_back(
            {map + "6 points on rows 576-635", s,
             clicked(*picture, {{80, 576}, {260, 630}, {450, 588}, {620, 635}, {800, 600}, {950, 612}}),
             Costly, 0});
        // Two rows of a grid, 35 % of the height apart, of three and six
        // crossings (each row one latitude): the least-squares sensitivity,
        // not the jumps of the medians, whose pairs along a row have no slope.
        cases.push_back({map + "a grid of two rows", s,
                         clicked(*picture, {{60, 160}, {500, 160}, {940, 160}, {60, 405},
                                            {236, 405}, {412, 405}, {588, 405}, {764, 405},
                                            {940, 405}}),
                         Nothing});
    }
    // A latitude typed 2 degrees off (11 pixels) among four points on a world picture.
    {
        std::vector<SyncPoint> points =
            clicked(world, {{300, 200}, {1700, 300}, {1000, 500}, {1400, 800}});
        points[2].lat += 2;
        cases.push_back({"world, 4 points, a latitude 2 degrees off",
                         settings(world, SyncMapType::Flatmap), points, Named, 2});
    }
    // A scan turned by a quarter clockwise, and its Mercator twin.
    for (const TruePicture* picture : {&flat, &mercator}) {
        std::vector<SyncPoint> points = clicked(*picture, five);
        SyncoraSettings s = picture->Settings();
        TurnScan(turns[0], *picture, points, s);
        cases.push_back({std::string(TypeName(picture->type)) + " turned a quarter", s, points,
                         Refused, -1, 0, SyncTurn{SyncTurn::Right, SyncTurn::Bottom}});
    }
    // Three points in a band and one far from it: the far one is no slip.
    cases.push_back({"3 in a band, 1 far", flat.Settings(),
                     clicked(flat, {{100, 300}, {500, 304}, {900, 302}, {480, 650}}), NotLeftOut,
                     3});
    cases.push_back(
        {"Mercator-like, 7 points", settings(flat, SyncMapType::MercatorLike),
         clicked(
             mercator,
             {{100, 20}, {850, 130}, {300, 240}, {700, 350}, {150, 460}, {600, 570}, {900, 680}}),
         Unchecked});
    cases.push_back({"Mercator-like, 8 points", settings(flat, SyncMapType::MercatorLike),
                     clicked(mercator, {{100, 20},
                                        {850, 110},
                                        {300, 200},
                                        {700, 290},
                                        {150, 390},
                                        {600, 480},
                                        {900, 580},
                                        {400, 680}}),
                     Together});
    cases.push_back({"Mercator-like, 8 points on rows 200-500",
                     settings(flat, SyncMapType::MercatorLike),
                     clicked(mercator, {{100, 200},
                                        {850, 240},
                                        {300, 290},
                                        {700, 330},
                                        {150, 380},
                                        {600, 420},
                                        {900, 460},
                                        {400, 500}}),
                     TurnsBack});
    cases.push_back({"rotated 5 degrees", flat.Settings(), rotated(five), NoOnePoint});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncoraSettings s = c.settings;
        s.CalcSync(c.points);
        const SyncTurn turn = SyncoraMisfit::PictureTurn(s, c.points);
        if (c.told == Refused) {
            EXPECT_FALSE(s.valid);
            EXPECT_EQ(turn.north, c.turn.north);
            EXPECT_EQ(turn.east, c.turn.east);
            EXPECT_EQ(SyncoraMisfit::Judge(s, c.points).fewest, 0u);
            continue;
        }
        EXPECT_TRUE(turn.NorthUp()) << turn.north << " " << turn.east;
        ASSERT_TRUE(s.valid);
        const SyncMisfit m = SyncoraMisfit::Judge(s, c.points);
        switch (c.told) {
        case Nothing:
            EXPECT_FALSE(m.Warns()) << m.cost.pixels << " " << m.standsOut;
            EXPECT_EQ(m.check, SyncMisfit::Check::Each);
            break;
        case Named:
            EXPECT_EQ(m.standsOut, c.point);
            EXPECT_TRUE(m.othersFix);
            EXPECT_TRUE(m.Warns());
            break;
        case Disagree:
            EXPECT_EQ(m.check, SyncMisfit::Check::Together);
            EXPECT_TRUE(m.large);
            EXPECT_EQ(m.standsOut, -1);
            EXPECT_NEAR(m.pixels[c.point], c.pixels, c.pixels / 4);
            break;
        case Costly:
            EXPECT_TRUE(m.costly) << m.cost.pixels;
            EXPECT_EQ(m.cost.axis, 1);
            EXPECT_EQ(m.cost.at, c.point);
            EXPECT_TRUE(m.standsOut < 0 || !m.othersFix) << m.standsOut;
            break;
        case Unchecked:
            EXPECT_EQ(m.check, SyncMisfit::Check::None);
            EXPECT_TRUE(m.pixels.empty());
            break;
        case Together:
            EXPECT_EQ(m.check, SyncMisfit::Check::Together);
            EXPECT_EQ(m.standsOut, -1);
            break;
        case TurnsBack:
            EXPECT_TRUE(m.RowsTurn());
            EXPECT_TRUE(m.costly);
            break;
        case NotLeftOut:
            EXPECT_FALSE(m.standsOut == c.point && m.othersFix);
            break;
        case NoOnePoint:
            EXPECT_TRUE(m.Warns());
            EXPECT_EQ(m.standsOut, -1);
            break;
        case Refused:
            break;
        }
        // A point that lies pixels off lies metres off.
        for (size_t i = 0; i < m.pixels.size(); ++i)
            if (m.pixels[i] >= 0.5) {
                EXPECT_GT(m.metres[i], 1) << i;
            }
        // What the cost says on the ground: about its pixels at the edge's scale.
        if (m.costly && m.cost.axis == 1 && s.mapType == SyncMapType::Flatmap) {
            const double metresPerPixel = s.scaleY * -111.2e3;
            EXPECT_NEAR(m.cost.metres / m.cost.pixels, metresPerPixel, metresPerPixel / 50);
        }
    }
}

// The slips of a careful user, the syncs counted by what the box tells.
struct Tally
{
    int syncs = 0;
    int named = 0;   // the slipped point named
    int wrong = 0;   // another point named
    int warned = 0;  // warned, no point named
    int missed = 0;  // no box
    int refused = 0; // taken for a turned picture
    void Count(const SyncMisfit& m, int slipped, bool valid)
    {
        ++syncs;
        if (!valid)
            ++refused;
        else if (slipped >= 0 && m.standsOut == slipped)
            ++named;
        else if (m.standsOut >= 0)
            ++wrong;
        else if (m.Warns())
            ++warned;
        else
            ++missed;
    }
};

// Many syncs of correct points clicked with half a pixel to two pixels of
// hand error, Flatmap, Mercator and Globemap, 3 to 10 points anywhere on
// pictures 1,000 to 10,000 pixels wide: few are warned, none refused.
TEST(SyncMisfitCount, FewCarefulSyncsWarned)
{
    std::mt19937 random(20240611);
    const int repeats = Repeats(12);
    const double sigmas[] = {0.5, 1, 2};
    Tally told[11][3];
    int costly[11] = {};
    for (int type : countedTypes)
        for (int si = 0; si < 3; ++si)
            for (int n = 3; n <= 10; ++n)
                for (int r = 0; r < repeats; ++r) {
                    const TruePicture picture = RandomPicture(random, type);
                    const std::vector<SyncPoint> points =
                        NoisyPoints(random, picture, n, sigmas[si]);
                    SyncoraSettings s = picture.Settings();
                    s.CalcSync(points);
                    if (!s.valid && SyncoraMisfit::PictureTurn(s, points).NorthUp())
                        continue; // points that fix no map (one column, one row)
                    const SyncMisfit m = SyncoraMisfit::Judge(s, points);
                    told[n][si].Count(m, -1, s.valid);
                    costly[n] += m.costly;
                }
    std::printf("Careful syncs, Flatmap, Mercator and Globemap (warned: named a point / "
                "no one point / costly; refused as turned):\n");
    for (int n = 3; n <= 10; ++n) {
        std::printf("  %2d points:", n);
        Tally all;
        for (int si = 0; si < 3; ++si) {
            const Tally& t = told[n][si];
            const int warned = t.wrong + t.warned;
            std::printf(" | %.1f px: %d syncs, %.1f %% warned, %d refused", sigmas[si], t.syncs,
                        Percent(warned, t.syncs), t.refused);
            all.syncs += t.syncs;
            all.wrong += t.wrong;
            all.warned += t.warned;
            all.refused += t.refused;
            EXPECT_EQ(t.refused, 0) << n << " points, " << sigmas[si] << " px";
        }
        std::printf(" | all: %d named, %d costly\n", all.wrong, costly[n]);
        EXPECT_LE((all.wrong + all.warned) * 20, all.syncs) << n << " points";
        EXPECT_GT(all.syncs, repeats * 7) << "most syncs are valid";
    }
}

// One point slipped by 10, 20, 30 and 50 pixels (its position that of a
// pixel so far from its own, in any direction), with 4, 5, 6 and 10 points
// and half a pixel to two pixels of hand error: named by the slip's size.
// The slips of typing (a longitude's sign, latitude and longitude swapped,
// 2 degrees, another picture's pixel), counted by how far they put the point
// off: named with four points or more, hardly ever another point.
TEST(SyncMisfitCount, SlipsNamedBySize)
{
    std::mt19937 random(20240612);
    std::uniform_real_distribution<double> unit(0, 1);
    const int repeats = Repeats(12);
    const int sizes[] = {10, 20, 30, 50};
    const int counts[] = {4, 5, 6, 10};
    Tally bySize[4][4];
    for (int type : countedTypes)
        for (double sigma : {0.5, 1.0, 2.0})
            for (int ci = 0; ci < 4; ++ci)
                for (int si = 0; si < 4; ++si)
                    for (int r = 0; r < repeats; ++r) {
                        const TruePicture picture = RandomPicture(random, type);
                        const int n = counts[ci];
                        std::vector<SyncPoint> points = NoisyPoints(random, picture, n, sigma);
                        if (int(points.size()) < n)
                            continue;
                        const size_t k = std::uniform_int_distribution<size_t>(0, n - 1)(random);
                        // The position of a pixel that far off, on the picture.
                        double x = 0, y = 0;
                        picture.Pixel(points[k].lat, points[k].lon, x, y);
                        const double a = 2 * M_PI * unit(random);
                        x += sizes[si] * std::cos(a);
                        y += sizes[si] * std::sin(a);
                        SyncPoint p = points[k];
                        if (x < 0 || y < 0 || x > picture.width - 1 || y > picture.height - 1 ||
                            !picture.Position(x, y, p.lat, p.lon) ||
                            !(std::fabs(p.lat) < LatitudeLimit(type)))
                            continue;
                        points[k] = p;
                        SyncoraSettings s = picture.Settings();
                        s.CalcSync(points);
                        bySize[ci][si].Count(SyncoraMisfit::Judge(s, points), int(k), s.valid);
                    }
    std::printf("A point slipped by a size, hand error 0.5 to 2 pixels, Flatmap, Mercator and "
                "Globemap (named / another named / warned / missed / refused):\n");
    for (int ci = 0; ci < 4; ++ci) {
        std::printf("  %2d points:", counts[ci]);
        for (int si = 0; si < 4; ++si) {
            const Tally& t = bySize[ci][si];
            std::printf(" | %d px: %.0f %% named (%d/%d/%d/%d/%d)", sizes[si],
                        Percent(t.named, t.syncs), t.named, t.wrong, t.warned, t.missed,
                        t.refused);
            EXPECT_EQ(t.refused, 0);
            EXPECT_LE(t.wrong * 25, t.syncs) << counts[ci] << " points, " << sizes[si] << " px";
        }
        std::printf("\n");
        // Fifty pixels are named nearly always, from five points on.
        const Tally& far = bySize[ci][3];
        if (counts[ci] >= 5) {
            EXPECT_GE(far.named * 100, far.syncs * 90) << counts[ci] << " points";
        }
    }

    // Slips by how far they put the point off, in pixels.
    const double bounds[] = {10, 20, 50};
    const char* const sizeNames[] = {"under 10", "10-20", "20-50", "50 and more"};
    Tally told[2][Slips][4]; // [four or more points][slip][size]
    for (int type : countedTypes)
        for (int n = 3; n <= 10; ++n)
            for (int r = 0; r < repeats * 3; ++r) {
                const TruePicture picture = RandomPicture(random, type);
                std::vector<SyncPoint> points = NoisyPoints(random, picture, n, 1);
                if (int(points.size()) < n)
                    continue;
                const Slip slip = Slip(r % Slips);
                const size_t k = std::uniform_int_distribution<size_t>(0, n - 1)(random);
                if (!Slipped(random, picture, slip, points[k]))
                    continue;
                SyncoraSettings s = picture.Settings();
                s.CalcSync(points);
                if (!s.valid && SyncoraMisfit::PictureTurn(s, points).NorthUp())
                    continue; // a slip that leaves no map (a scale beyond two globes)
                int size = 0; // a position off the map counts with the farthest
                while (size < 3 && PixelsOff(picture, points[k]) >= bounds[size])
                    ++size;
                told[n > 3][slip][size].Count(SyncoraMisfit::Judge(s, points), int(k), s.valid);
            }
    for (int many = 1; many >= 0; --many) {
        std::printf("One slip, hand error 1 pixel, %s points (named / another named / warned "
                    "/ missed / refused):\n",
                    many ? "4 to 10" : "3");
        for (int slip = 0; slip < Slips; ++slip) {
            std::printf("  %-15s", slipNames[slip]);
            for (int size = 0; size < 4; ++size) {
                const Tally& t = told[many][slip][size];
                std::printf(" | %s: %d/%d/%d/%d/%d", sizeNames[size], t.named, t.wrong, t.warned,
                            t.missed, t.refused);
            }
            std::printf("\n");
            // A slip of 50 pixels or more is nearly always warned, with
            // four points or more the right point named; three points far
            // from each other on one axis hide some of them.
            const Tally& far = told[many][slip][3];
            EXPECT_LE(far.missed * (many ? 200 : 10), far.syncs) << slipNames[slip];
            if (many) {
                EXPECT_GE(far.named * 100, far.syncs * 95) << slipNames[slip];
            }
            int all = 0, wrong = 0, refused = 0;
            for (const Tally& t : told[many][slip]) {
                all += t.syncs;
                wrong += t.wrong;
                refused += t.refused;
            }
            EXPECT_LE(wrong * 100, all) << slipNames[slip];
            EXPECT_LE(refused * 200, all) << slipNames[slip];
        }
    }
}

// Careful syncs of scans turned by a quarter, a half or mirrored: refused,
// with north and east where they lie, from three points on.
TEST(SyncMisfitCount, TurnedPicturesRefused)
{
    std::mt19937 random(20240613);
    const int repeats = Repeats(4);
    Tally told[std::size(turns)];
    int sidesWrong[std::size(turns)] = {};
    for (int type : countedTypes)
        for (double sigma : {0.5, 1.0, 2.0})
            for (int n = 3; n <= 10; ++n)
                for (size_t t = 0; t < std::size(turns); ++t)
                    for (int r = 0; r < repeats; ++r) {
                        const TruePicture picture = RandomPicture(random, type);
                        std::vector<SyncPoint> points = NoisyPoints(random, picture, n, sigma);
                        SyncoraSettings upright = picture.Settings();
                        upright.CalcSync(points);
                        if (!upright.valid)
                            continue; // points that fix no map even north up
                        SyncoraSettings s = picture.Settings();
                        TurnScan(turns[t], picture, points, s);
                        s.CalcSync(points);
                        const SyncTurn turn = SyncoraMisfit::PictureTurn(s, points);
                        told[t].Count(SyncoraMisfit::Judge(s, points), -1, s.valid);
                        if (!s.valid && (turn.north != turns[t].north || turn.east != turns[t].east))
                            ++sidesWrong[t];
                    }
    std::printf("Careful syncs of turned scans, 3 to 10 points, hand error 0.5 to 2 pixels, "
                "Flatmap, Mercator and Globemap:\n");
    for (size_t t = 0; t < std::size(turns); ++t) {
        const Tally& c = told[t];
        std::printf("  %-38s %d syncs, %.1f %% refused (%d told the sides wrong), %d kept\n",
                    turns[t].name, c.syncs, Percent(c.refused, c.syncs), sidesWrong[t],
                    c.syncs - c.refused);
        EXPECT_GE(c.refused * 100, c.syncs * 97) << turns[t].name;
        EXPECT_LE(sidesWrong[t] * 100, c.syncs) << turns[t].name;
    }
}

// Careful syncs whose points lie in a band of rows (1 % to 20 % of the
// picture's height), and on two rows of a grid 35 % of the height apart
// (rows of unequal length): warned by what a pixel of click error costs at
// the picture's edges, which follows how far the fit really traces the
// edges off; two rows are never warned.
TEST(SyncMisfitCount, BandsWarnedByCost)
{
    std::mt19937 random(20240614);
    std::uniform_real_distribution<double> unit(0, 1);
    const int repeats = Repeats(10);
    const double bands[] = {0.01, 0.02, 0.05, 0.1, 0.2, -0.35}; // negative: two rows
    int syncs[6] = {}, warned[6] = {};
    int twoRowsNamed = 0;
    // By how far the fit traces the picture's edges off, as a share of the
    // picture: under 1 %, 1-2 %, 2-4 %, 4 % and more.
    int byError[4] = {}, warnedByError[4] = {};
    for (int type : countedTypes)
        for (double sigma : {0.5, 1.0, 2.0})
            for (int n = 4; n <= 10; ++n)
                for (int b = 0; b < 6; ++b)
                    for (int r = 0; r < repeats; ++r) {
                        const TruePicture picture = RandomPicture(random, type);
                        const double band = std::fabs(bands[b]) * picture.height;
                        const double first = unit(random) * (picture.height - 1 - band);
                        std::vector<SyncPoint> points;
                        if (bands[b] > 0) {
                            points = PointsAt(random, picture, n, sigma, [&](double& x, double& y) {
                                x = unit(random) * (picture.width - 1);
                                y = first + unit(random) * band;
                            });
                        } else {
                            // A third of the crossings on the upper row, the
                            // rest on the lower, each row one latitude.
                            const int upper = (n + 2) / 3;
                            int i = 0;
                            points = PointsAt(random, picture, n, sigma, [&](double& x, double& y) {
                                const bool low = i >= upper;
                                const int along = low ? i - upper : i;
                                const int count = low ? n - upper : upper;
                                x = (0.1 + 0.8 * along / (count - 1)) * (picture.width - 1);
                                y = first + low * band;
                                ++i;
                            });
                        }
                        if (int(points.size()) < n)
                            continue;
                        SyncoraSettings s = picture.Settings();
                        s.CalcSync(points);
                        if (!s.valid) {
                            EXPECT_GT(bands[b], 0) << "two rows refused";
                            continue;
                        }
                        const SyncMisfit m = SyncoraMisfit::Judge(s, points);
                        ++syncs[b];
                        warned[b] += m.costly;
                        if (bands[b] < 0) {
                            // A grid of two rows can fix the map: neither
                            // its cost nor a misfit that no one point
                            // explains is told; a point is named as rarely
                            // as on other careful syncs.
                            EXPECT_FALSE(m.costly) << "two rows: cost " << m.cost.pixels;
                            EXPECT_FALSE(m.large) << "two rows";
                            twoRowsNamed += m.standsOut >= 0;
                        }
                        // How far the fit traces the edges' true positions off.
                        double worst = 0;
                        for (int edge = 0; edge < 4; ++edge) {
                            const double ex = edge == 0 ? 0 : edge == 1 ? picture.width - 1
                                                                        : picture.width / 2.0;
                            const double ey = edge == 2 ? 0 : edge == 3 ? picture.height - 1
                                                                        : picture.height / 2.0;
                            SyncPoint truth{0, 0, int(ex), int(ey)};
                            double x = 0, y = 0;
                            if (!picture.Position(ex, ey, truth.lat, truth.lon) ||
                                !s.FittedPixel(truth, x, y))
                                continue;
                            worst = std::max({worst, std::fabs(x - ex) / picture.width,
                                              std::fabs(y - ey) / picture.height});
                        }
                        const int e = worst < 0.01 ? 0 : worst < 0.02 ? 1 : worst < 0.04 ? 2 : 3;
                        ++byError[e];
                        warnedByError[e] += m.costly;
                    }
    std::printf("Careful syncs in a band of rows, 4 to 10 points, hand error 0.5 to 2 pixels, "
                "Flatmap, Mercator and Globemap, warned for their cost:\n");
    for (int b = 0; b < 6; ++b)
        std::printf("  %s %2.0f %% of the height: %d syncs, %.1f %% warned\n",
                    bands[b] > 0 ? "band of" : "two rows", 100 * std::fabs(bands[b]), syncs[b],
                    Percent(warned[b], syncs[b]));
    const char* const errors[] = {"under 1 %", "1-2 %", "2-4 %", "4 % and more"};
    std::printf("  two rows: %d named a point\n", twoRowsNamed);
    std::printf("  by how far the fit traces the edges off:");
    for (int e = 0; e < 4; ++e)
        std::printf(" | %s: %d syncs, %.1f %% warned", errors[e], byError[e],
                    Percent(warnedByError[e], byError[e]));
    std::printf("\n");
    // Fits that trace the edges 4 % of the picture off are warned; most
    // that trace them within 1 % are not.
    EXPECT_GE(warnedByError[3] * 100, byError[3] * 95);
    EXPECT_LE(warnedByError[0] * 4, byError[0]);
    EXPECT_EQ(warned[5], 0) << "two rows";
    EXPECT_LE(twoRowsNamed * 50, syncs[5]) << "two rows";
}
