#include "SyncoraSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

    void Position(double x, double y, double& lat, double& lon) const
    {
        lon = west + x * degreesPerColumn;
        if (type == SyncMapType::Mercator) {
            const double m = topOrdinate - y * degreesPerColumn * M_PI / 180;
            lat = std::atan(std::sinh(m)) * 180 / M_PI;
        } else {
            lat = top - y * degreesPerColumn;
        }
    }
    // The pixel of a position, its longitude taken in the picture's turn.
    void Pixel(double lat, double lon, double& x, double& y) const
    {
        x = std::remainder(lon - west - width * degreesPerColumn / 2, 360) / degreesPerColumn +
            width / 2.0;
        if (type == SyncMapType::Mercator) {
            const double m = std::asinh(std::tan(lat * M_PI / 180));
            y = (topOrdinate - m) / (degreesPerColumn * M_PI / 180);
        } else {
            y = (top - lat) / degreesPerColumn;
        }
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
        return s;
    }
};

// A picture of a random part of the world, 1,000 to 10,000 pixels wide.
TruePicture RandomPicture(std::mt19937& random, int type)
{
    std::uniform_real_distribution<double> unit(0, 1);
    TruePicture picture;
    picture.type = type;
    picture.width = int(1000 * std::pow(10, unit(random)));
    picture.height = int(picture.width * (0.5 + 0.5 * unit(random)));
    // From a whole-world map to one of a few degrees.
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

// n correct points anywhere on the picture, each clicked with a hand error
// of sigma pixels per axis.
std::vector<SyncPoint> NoisyPoints(std::mt19937& random, const TruePicture& picture, int n,
                                   double sigma)
{
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> error(0, sigma);
    std::vector<SyncPoint> points;
    while (int(points.size()) < n) {
        const double x = unit(random) * (picture.width - 1),
                     y = unit(random) * (picture.height - 1);
        SyncPoint p{0, 0, 0, 0};
        picture.Position(x, y, p.lat, p.lon);
        p.x = std::max(0, std::min(picture.width - 1, int(std::lround(x + error(random)))));
        p.y = std::max(0, std::min(picture.height - 1, int(std::lround(y + error(random)))));
        bool clash = false;
        for (const SyncPoint& q : points)
            clash = clash || (q.x == p.x && q.y == p.y);
        if (!clash)
            points.push_back(p);
    }
    return points;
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
    const double latLimit = picture.type == SyncMapType::Mercator ? 89.9 : 90;
    return std::fabs(p.lat) < latLimit && p.x >= 0 && p.y >= 0 && p.x < picture.width &&
           p.y < picture.height &&
           (p.lat != before.lat || p.lon != before.lon || p.x != before.x || p.y != before.y);
}

// How far a point lies from where the truth puts its position, in pixels.
double PixelsOff(const TruePicture& picture, const SyncPoint& p)
{
    double x = 0, y = 0;
    picture.Pixel(p.lat, p.lon, x, y);
    return std::hypot(x - p.x, y - p.y);
}

} // namespace

// What the misfit tells of syncs with exact truth on a 1000 x 700 Flatmap
// and a Mercator picture of 20 pixels per degree of longitude.
TEST(SyncMisfitTable, SlipsNamedBandsWarnedFewPointsTold)
{
    TruePicture flat;
    TruePicture mercator = flat;
    mercator.type = SyncMapType::Mercator;
    mercator.topOrdinate = std::asinh(std::tan(62 * M_PI / 180));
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
    enum Told
    {
        Nothing,    // no box
        Named,      // the point stands out and may be left out
        Disagree,   // the points disagree; they cannot show which is off
        NarrowBand, // the points cannot fix the map
        Unchecked,  // the points cannot check each other
        NoOnePoint, // warned, no one point named
        Together,   // the points check each other only together
        NotLeftOut, // the point is not advised left out
        TurnsBack,  // Mercator-like rows that do not run one way, swinging far
    };
    struct Case
    {
        std::string name;
        int type;
        std::vector<SyncPoint> points;
        Told told;
        int point = -1; // Named: the point; Disagree: the point and its misfit
        double pixels = 0;
    };
    std::vector<Case> cases;
    for (const TruePicture* picture : {&flat, &mercator}) {
        const std::string map = picture == &flat ? "Flatmap " : "Mercator ";
        cases.push_back(
            {map + "10 careful points", picture->type, clicked(*picture, ten), Nothing});
        for (int slip = 0; slip < Slips; ++slip)
            for (const auto* at : {&four, &five}) {
                const size_t k = at->size() == 4 ? 1 : 2;
                cases.push_back({map + std::to_string(at->size()) + " points, " + slipNames[slip],
                                 picture->type, slipped(clicked(*picture, *at), k, Slip(slip)),
                                 Named, int(k)});
            }
        const std::vector<SyncPoint> three =
            slipped(clicked(*picture, {{120, 90}, {860, 300}, {400, 600}}), 2, TwoDegrees);
        // 40 pixels on the Flatmap, 62 where the Mercator map is drawn at latitude 50.
        cases.push_back({map + "3 points, one 2 degrees off", picture->type, three, Disagree, 2,
                         PixelsOff(*picture, three[2])});
        cases.push_back({map + "4 points on rows 300-304", picture->type,
                         clicked(*picture, {{100, 301}, {400, 304}, {650, 303}, {900, 300}}),
                         NarrowBand});
    }
    // Three points in a band and one far from it: the far one is no slip.
    cases.push_back({"3 in a band, 1 far", SyncMapType::Flatmap,
                     clicked(flat, {{100, 300}, {500, 304}, {900, 302}, {480, 650}}), NotLeftOut,
                     3});
    cases.push_back(
        {"Mercator-like, 7 points", SyncMapType::MercatorLike,
         clicked(
             mercator,
             {{100, 20}, {850, 130}, {300, 240}, {700, 350}, {150, 460}, {600, 570}, {900, 680}}),
         Unchecked});
    cases.push_back({"Mercator-like, 8 points", SyncMapType::MercatorLike,
                     clicked(mercator, {{100, 20},
                                        {850, 110},
                                        {300, 200},
                                        {700, 290},
                                        {150, 390},
                                        {600, 480},
                                        {900, 580},
                                        {400, 680}}),
                     Together});
    cases.push_back({"Mercator-like, 8 points on rows 200-500", SyncMapType::MercatorLike,
                     clicked(mercator, {{100, 200},
                                        {850, 240},
                                        {300, 290},
                                        {700, 330},
                                        {150, 380},
                                        {600, 420},
                                        {900, 460},
                                        {400, 500}}),
                     TurnsBack});
    cases.push_back({"rotated 5 degrees", SyncMapType::Flatmap, rotated(five), NoOnePoint});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncoraSettings s = flat.Settings();
        s.mapType = c.type;
        s.CalcSync(c.points);
        ASSERT_TRUE(s.valid);
        const SyncMisfit m = s.Misfit(c.points);
        switch (c.told) {
        case Nothing:
            EXPECT_FALSE(m.Warns());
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
        case NarrowBand:
            EXPECT_TRUE(m.Narrow()) << m.shift.pixels;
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
            EXPECT_TRUE(m.Narrow());
            break;
        case NotLeftOut:
            EXPECT_FALSE(m.standsOut == c.point && m.othersFix);
            break;
        case NoOnePoint:
            EXPECT_TRUE(m.Warns());
            EXPECT_EQ(m.standsOut, -1);
            break;
        }
        // A point that lies pixels off lies metres off.
        for (size_t i = 0; i < m.pixels.size(); ++i)
            if (m.pixels[i] >= 0.5) {
                EXPECT_GT(m.metres[i], 1) << i;
            }
    }
}

// Many syncs of correct points clicked with half a pixel to two pixels of
// hand error, Flatmap and Mercator, 3 to 10 points anywhere on pictures
// 1,000 to 10,000 pixels wide: few are warned. The same syncs with one slip
// of a careful user: warned, the point named when there are four or more,
// hardly ever another point.
// POINTRY_MISFIT_REPEATS sets how many syncs of each kind are counted.
TEST(SyncMisfitCount, FewGoodSyncsWarnedSlipsNamed)
{
    std::mt19937 random(20240611);
    const char* repeatsText = std::getenv("POINTRY_MISFIT_REPEATS");
    const int repeats = repeatsText ? std::max(1, std::atoi(repeatsText)) : 50;
    const int types[] = {SyncMapType::Flatmap, SyncMapType::Mercator};

    int syncs[11] = {}, warned[11] = {}, standOut[11] = {}, narrow[11] = {};
    for (int type : types)
        for (double sigma : {0.5, 1.0, 2.0})
            for (int n = 3; n <= 10; ++n)
                for (int r = 0; r < repeats; ++r) {
                    const TruePicture picture = RandomPicture(random, type);
                    const std::vector<SyncPoint> points = NoisyPoints(random, picture, n, sigma);
                    SyncoraSettings s = picture.Settings();
                    s.CalcSync(points);
                    if (!s.valid)
                        continue;
                    const SyncMisfit m = s.Misfit(points);
                    ++syncs[n];
                    warned[n] += m.Warns();
                    standOut[n] += m.standsOut >= 0;
                    narrow[n] += m.Narrow();
                }
    std::printf("Correct points, hand error 0.5 to 2 pixels:\n");
    for (int n = 3; n <= 10; ++n) {
        std::printf("  %2d points: %5d syncs, %4d warned (%.1f %%; %d named a point, %d narrow)\n",
                    n, syncs[n], warned[n], 100.0 * warned[n] / std::max(syncs[n], 1), standOut[n],
                    narrow[n]);
        EXPECT_LE(warned[n] * 20, syncs[n]) << n << " points";
        EXPECT_GT(syncs[n], repeats * 5) << "most syncs are valid";
    }

    // Slips by how far they put the point off, in pixels.
    const double bounds[] = {10, 20, 50, HUGE_VAL};
    const char* const sizes[] = {"under 10", "10-20", "20-50", "50 and more"};
    struct Told
    {
        int named = 0, wrong = 0, warned = 0, missed = 0;
        int All() const { return named + wrong + warned + missed; }
    };
    Told told[2][Slips][4]; // [four or more points][slip][size]
    for (int type : types)
        for (int n = 3; n <= 10; ++n)
            for (int r = 0; r < repeats * 3; ++r) {
                const TruePicture picture = RandomPicture(random, type);
                std::vector<SyncPoint> points = NoisyPoints(random, picture, n, 1);
                const Slip slip = Slip(r % Slips);
                const size_t k = std::uniform_int_distribution<size_t>(0, n - 1)(random);
                if (!Slipped(random, picture, slip, points[k]))
                    continue;
                SyncoraSettings s = picture.Settings();
                s.CalcSync(points);
                if (!s.valid)
                    continue;
                const SyncMisfit m = s.Misfit(points);
                int size = 0;
                while (PixelsOff(picture, points[k]) >= bounds[size])
                    ++size;
                Told& t = told[n > 3][slip][size];
                if (m.standsOut == int(k))
                    ++t.named;
                else if (m.standsOut >= 0)
                    ++t.wrong;
                else if (m.Warns())
                    ++t.warned;
                else
                    ++t.missed;
            }
    for (int many = 1; many >= 0; --many) {
        std::printf("One slip, hand error 1 pixel, %s points (named / another named / warned "
                    "/ missed):\n",
                    many ? "4 to 10" : "3");
        for (int slip = 0; slip < Slips; ++slip) {
            std::printf("  %-15s", slipNames[slip]);
            for (int size = 0; size < 4; ++size) {
                const Told& t = told[many][slip][size];
                std::printf(" | %s: %d/%d/%d/%d", sizes[size], t.named, t.wrong, t.warned,
                            t.missed);
            }
            std::printf("\n");
            // A slip of 50 pixels or more is nearly always warned, with
            // four points or more the right point named; three points far
            // from each other on one axis hide some of them.
            const Told& far = told[many][slip][3];
            EXPECT_LE(far.missed * (many ? 500 : 10), far.All()) << slipNames[slip];
            if (many) {
                EXPECT_GE(far.named * 100, far.All() * 95) << slipNames[slip];
            }
            int all = 0, wrong = 0;
            for (const Told& t : told[many][slip]) {
                all += t.All();
                wrong += t.wrong;
            }
            EXPECT_LE(wrong * 200, all) << slipNames[slip];
        }
    }
}
