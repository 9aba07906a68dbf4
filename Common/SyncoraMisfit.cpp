// The judgement of a sync's fit from its sync points.
#include "SyncoraMisfit.h"

#include "CWorld.h"
#include "NumericHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

double GroundMetres(double lat1, double lon1, double lat2, double lon2)
{
    double az1 = 0, az2 = 0, km = 0;
    CWorld::InverseGeodesic(lat1, WrapLongitude(lon1), lat2, WrapLongitude(lon2), az1, az2, km);
    return km * 1000;
}

// The weights w with which a least-squares polynomial of the given degree
// through the samples at ts gives its value at t (the value is the sum of
// w[i] times sample i). False when the samples fix no polynomial of that
// degree. The sum of the squared weights is the leverage of t: how much
// more the value varies than one sample does.
bool LeastSquaresWeights(const std::vector<double>& ts, double t, int degree,
                         std::vector<double>& w)
{
    constexpr int maxTerms = 8;
    const int n = degree + 1;
    if (n > maxTerms || ts.size() < size_t(n))
        return false;
    const auto range = std::minmax_element(ts.begin(), ts.end());
    const double centre = (*range.first + *range.second) / 2;
    const double half = (*range.second - *range.first) / 2;
    if (!(half > 0))
        return false;
    const auto terms = [&](double v, double* phi) {
        const double s = (v - centre) / half;
        phi[0] = 1;
        for (int j = 1; j < n; ++j)
            phi[j] = phi[j - 1] * s;
    };
    // The normal equations of the samples, solved for the terms at t.
    double a[maxTerms][maxTerms + 1] = {};
    double phi[maxTerms], at[maxTerms];
    for (double v : ts) {
        terms(v, phi);
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < n; ++l)
                a[j][l] += phi[j] * phi[l];
    }
    terms(t, at);
    for (int j = 0; j < n; ++j)
        a[j][n] = at[j];
    const double tiny = 1e-12 * a[0][0];
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int r = k + 1; r < n; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[pivot][k]))
                pivot = r;
        if (!(std::fabs(a[pivot][k]) > tiny))
            return false;
        std::swap(a[k], a[pivot]);
        for (int r = k + 1; r < n; ++r) {
            const double f = a[r][k] / a[k][k];
            for (int c = k; c <= n; ++c)
                a[r][c] -= f * a[k][c];
        }
    }
    double solved[maxTerms];
    for (int k = n - 1; k >= 0; --k) {
        double sum = a[k][n];
        for (int c = k + 1; c < n; ++c)
            sum -= a[k][c] * solved[c];
        solved[k] = sum / a[k][k];
    }
    w.clear();
    for (double v : ts) {
        terms(v, phi);
        double weight = 0;
        for (int j = 0; j < n; ++j)
            weight += phi[j] * solved[j];
        w.push_back(weight);
    }
    return true;
}

// How far a value predicted at t moves when every sample moves by up to one
// in the worst way (the sum of the weights' sizes), or its leverage (the
// sum of their squares); infinite when the samples fix no polynomial.
double WeightSum(const std::vector<double>& ts, double t, int degree, bool squares)
{
    std::vector<double> w;
    if (!LeastSquaresWeights(ts, t, degree, w))
        return HUGE_VAL;
    double sum = 0;
    for (double v : w)
        sum += squares ? v * v : std::fabs(v);
    return sum;
}
double WorstMove(const std::vector<double>& ts, double t, int degree)
{
    return WeightSum(ts, t, degree, false);
}
double Leverage(const std::vector<double>& ts, double t, int degree)
{
    return WeightSum(ts, t, degree, true);
}

std::vector<SyncPoint> Without(const std::vector<SyncPoint>& points, size_t i)
{
    std::vector<SyncPoint> others = points;
    others.erase(others.begin() + std::ptrdiff_t(i));
    return others;
}

// The rows of a Mercator-like fit follow a degree-6 polynomial of latitude.
bool Polynomial(const SyncoraSettings& s) { return s.mapType == SyncMapType::MercatorLike; }
constexpr int polynomialDegree = 6;

// The samples of each axis of the fit: the columns, and the rows (for a
// Mercator-like fit the latitudes, of which the rows are a polynomial).
void AxisSamples(const SyncoraSettings& s, const std::vector<SyncPoint>& points,
                 std::vector<double>& columns, std::vector<double>& ordinates)
{
    columns.clear();
    ordinates.clear();
    for (const SyncPoint& p : points) {
        columns.push_back(p.x);
        ordinates.push_back(Polynomial(s) ? p.lat : p.y);
    }
}

// The ground length of the pixels from a pixel to its neighbour, times count.
double GroundOf(const SyncoraSettings& s, const wxPoint& at, const wxPoint& neighbour,
                double count)
{
    double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
    s.ImageToLatLong(at, lat0, lon0);
    s.ImageToLatLong(neighbour, lat1, lon1);
    if (lat0 < -900 || lat1 < -900)
        return std::nan("");
    const double metres = GroundMetres(lat0, lon0, lat1, lon1);
    return metres > 0 ? metres * count : std::nan("");
}

// The pixels between the points and where the fit puts their positions
// (infinite where it puts none): the median of them, the largest of three.
double TypicalMiss(const SyncoraSettings& fit, const std::vector<SyncPoint>& points)
{
    std::vector<double> misses;
    for (const SyncPoint& p : points) {
        double x = 0, y = 0;
        misses.push_back(fit.FittedPixel(p, x, y) ? std::hypot(x - p.x, y - p.y) : HUGE_VAL);
    }
    if (misses.size() <= 3)
        return *std::max_element(misses.begin(), misses.end());
    return Median(misses);
}

// How surely the values rise with the pixels: +1 when every pair of points
// farther apart than two clicks' hand error rises, -1 when every such pair
// falls; each pair weighs by how far beyond hand error it lies apart.
// Taken without each point in turn, the least and the most of those (0 for
// points of which no pair lies that far apart): one point cannot make the
// least rise, nor the most fall.
struct Rising
{
    double least = 0, most = 0;
};
Rising RisingWithoutEach(const std::vector<double>& pixels, const std::vector<double>& values)
{
    constexpr double noise = 4;
    const size_t n = pixels.size();
    std::vector<double> sums(n, 0), weights(n, 0);
    double sum = 0, weight = 0;
    for (size_t j = 0; j + 1 < n; ++j)
        for (size_t k = j + 1; k < n; ++k) {
            const double d = pixels[k] - pixels[j], dv = values[k] - values[j];
            const double w = std::max(0.0, std::fabs(d) - noise);
            const double signed_ = dv == 0 ? 0 : (d > 0) == (dv > 0) ? w : -w;
            sum += signed_;
            weight += w;
            for (const size_t i : {j, k}) {
                sums[i] += signed_;
                weights[i] += w;
            }
        }
    Rising rising;
    for (size_t i = 0; i < n; ++i) {
        const double w = weight - weights[i];
        const double r = w > 0 ? (sum - sums[i]) / w : 0;
        rising.least = i == 0 ? r : std::min(rising.least, r);
        rising.most = i == 0 ? r : std::max(rising.most, r);
    }
    return rising;
}

// A fit of the points that shows how the picture lies meets them within
// hand error: within this many pixels, or this share of the picture's
// diagonal (a scan's own distortion).
constexpr double meetPixels = 10;
constexpr double meetShare = 0.005;
// A quarter turn: the fit of the rows and columns swapped meets the points,
// and the north-up fit misses them by this many times as far and by this
// share of the picture's diagonal.
constexpr double quarterRatio = 8;
constexpr double quarterShare = 0.02;
// A scale of the wrong sign: so many of the pairs of points say so, also
// without any one point.
constexpr double wrongWayShare = 0.8;

// How many times their own misfit the fit of others must miss a point by:
// more when the others are too few to show their misfit well.
double StandOutRatio(size_t others, bool polynomial)
{
    const size_t spare = others - (polynomial ? polynomialDegree + 1 : 2);
    return spare <= 1 ? SyncMisfit::fewOthersRatio : SyncMisfit::standOutRatio;
}

// The misfit of point i as the fit of the other points predicts it, and how
// well those fit each other.
struct OthersFit
{
    bool predicted = false;
    double pixels = HUGE_VAL;
    double metres = std::nan("");
    // pixels scaled to one pixel of hand error at each point (a point far
    // from the others is predicted less closely)
    double z = 0;
    // The others' own misfit per axis, as hand error (infinite when they
    // cannot show one), and the farthest of them from their fit.
    double level = HUGE_VAL;
    double most = 0;
};

OthersFit FitOthers(const SyncoraSettings& settings, const std::vector<SyncPoint>& points,
                    size_t i, SyncoraSettings& rest)
{
    OthersFit result;
    const std::vector<SyncPoint> others = Without(points, i);
    rest = settings;
    rest.FitTransform(others);
    const SyncPoint& p = points[i];
    double x = 0, y = 0;
    if (!rest.valid || !rest.FittedPixel(p, x, y))
        return result;
    result.pixels = std::hypot(x - p.x, y - p.y);
    if (!std::isfinite(result.pixels))
        return result;
    result.predicted = true;
    double lat = 0, lon = 0;
    rest.ImageToLatLong(wxPoint(p.x, p.y), lat, lon);
    result.metres = lat > -900 ? GroundMetres(p.lat, p.lon, lat, lon) : std::nan("");

    std::vector<double> columns, ordinates;
    AxisSamples(settings, others, columns, ordinates);
    const bool polynomial = Polynomial(settings);
    const double hx = Leverage(columns, p.x, 1);
    const double hy = Leverage(ordinates, polynomial ? p.lat : p.y, polynomial ? polynomialDegree : 1);
    result.z = std::hypot((x - p.x) / std::sqrt(1 + hx), (y - p.y) / std::sqrt(1 + hy));

    // The others' residuals, each scaled by how much of it the fit leaves
    // (a point that steers the fit by itself shows little of its error).
    const auto scaled = [](double residual, double leverage) {
        constexpr double least = 0.05;
        return residual * residual / std::max(least, 1 - leverage);
    };
    double squares = 0;
    for (const SyncPoint& o : others) {
        double ox = 0, oy = 0;
        if (!rest.FittedPixel(o, ox, oy))
            return result;
        squares += scaled(ox - o.x, Leverage(columns, o.x, 1)) +
                   scaled(oy - o.y, Leverage(ordinates, polynomial ? o.lat : o.y,
                                             polynomial ? polynomialDegree : 1));
        result.most = std::max(result.most, std::hypot(ox - o.x, oy - o.y));
    }
    const long long m = (long long)others.size();
    if (m > (polynomial ? polynomialDegree + 1 : 2))
        result.level = std::sqrt(squares / double(2 * m));
    return result;
}

// Mercator-like: where the rows stop running one way, and rows without latitude.
void CheckRows(const SyncoraSettings& s, SyncMisfit& misfit)
{
    if (s.mapType != SyncMapType::MercatorLike || !s.valid || s.height < 2)
        return;
    // Row to latitude: one way down the picture, every row with a latitude.
    const int halfW = s.width / 2;
    double last = std::nan("");
    int direction = 0;
    for (int row = 0; row < s.height; ++row) {
        double lat = 0, lon = 0;
        s.ImageToLatLong(wxPoint(halfW, row), lat, lon);
        if (lat < -900) {
            if (misfit.firstRowWithout < 0)
                misfit.firstRowWithout = row;
            misfit.lastRowWithout = row;
            continue;
        }
        if (!std::isnan(last) && lat != last) {
            const int d = lat < last ? -1 : 1;
            if (direction == 0)
                direction = d;
            else if (d != direction && misfit.turnRow < 0)
                misfit.turnRow = row - 1;
        }
        last = lat;
    }
    if (misfit.turnRow >= 0)
        return;
    // Latitude to row, over the picture's latitudes.
    const int steps = 1024;
    double lastY = std::nan("");
    direction = 0;
    for (int step = 0; step <= steps; ++step) {
        const double lat = s.maxLat + (s.minLat - s.maxLat) * step / steps;
        double x = 0, y = 0;
        if (!s.FittedPixel({lat, 0, halfW, 0}, x, y))
            continue;
        if (!std::isnan(lastY) && y != lastY) {
            const int d = y < lastY ? -1 : 1;
            if (direction == 0) {
                direction = d;
            } else if (d != direction) {
                misfit.turnRow = int(std::lround(std::max(0.0, std::min(s.height - 1.0, lastY))));
                return;
            }
        }
        lastY = y;
    }
}

} // namespace

namespace SyncoraMisfit {

SyncTurn PictureTurn(const SyncoraSettings& settings, const std::vector<SyncPoint>& points)
{
    SyncTurn turn;
    if (points.size() < 3 || settings.mapType == SyncMapType::OldFlatOverlay ||
        settings.mapType == SyncMapType::OldGlobeOverlay)
        return turn;
    // Rows judged as on a Mercator map: their latitude scale only bends.
    SyncoraSettings upright = settings;
    if (Polynomial(upright))
        upright.mapType = SyncMapType::Mercator;
    upright.FitTransform(points);
    // The fit with the picture's rows and columns swapped.
    std::vector<SyncPoint> swapped = points;
    for (SyncPoint& p : swapped)
        std::swap(p.x, p.y);
    SyncoraSettings across = upright;
    std::swap(across.width, across.height);
    across.FitTransform(swapped);

    const double uprightMiss = TypicalMiss(upright, points);
    const double acrossMiss = TypicalMiss(across, swapped);
    const double diagonal = std::hypot(double(settings.width), double(settings.height));
    const double meets = std::max(meetPixels, meetShare * diagonal);
    if (acrossMiss <= meets && uprightMiss >= quarterShare * diagonal &&
        uprightMiss >= quarterRatio * std::max(acrossMiss, SyncMisfit::handPixels)) {
        // Across, the abscissa follows the rows and the ordinate the columns.
        turn.north = across.scaleY > 0 ? SyncTurn::Right : SyncTurn::Left;
        turn.east = across.scaleX > 0 ? SyncTurn::Bottom : SyncTurn::Top;
        return turn;
    }
    // Scales of the wrong sign turn or mirror a picture only when they meet the points.
    if (!(uprightMiss <= meets))
        return turn;
    std::vector<double> columns, rows, us, vs;
    for (const SyncPoint& p : points) {
        double u = 0, v = 0;
        upright.Project(p, u, v);
        // Longitudes in the turn nearest the fit's centre.
        if (upright.mapType != SyncMapType::Globemap && std::isfinite(upright.centreX))
            u = upright.centreX + std::remainder(u - upright.centreX, 360);
        columns.push_back(p.x);
        rows.push_back(p.y);
        us.push_back(u);
        vs.push_back(v);
    }
    if (RisingWithoutEach(columns, us).most <= -wrongWayShare)
        turn.east = SyncTurn::Left;
    if (RisingWithoutEach(rows, vs).least >= wrongWayShare)
        turn.north = SyncTurn::Bottom;
    return turn;
}

SyncMisfit::Cost ClickCost(const SyncoraSettings& s, const std::vector<SyncPoint>& points)
{
    SyncMisfit::Cost worst;
    const int lastColumn = std::max(s.width, 1) - 1, lastRow = std::max(s.height, 1) - 1;
    const int halfW = s.width / 2, halfH = s.height / 2;
    std::vector<double> columns, ordinates;
    AxisSamples(s, points, columns, ordinates);
    // Each axis at its worst place, as a share of the picture across it.
    double worstShare = -1;
    const auto consider = [&](int axis, int at, double pixels) {
        const double share = pixels / (axis == 0 ? lastColumn + 1 : lastRow + 1);
        if (!(share > worstShare))
            return;
        worstShare = share;
        worst.axis = axis;
        worst.at = at;
        worst.pixels = pixels;
    };
    for (const int column : {0, lastColumn})
        consider(0, column, WorstMove(columns, column, 1));
    if (Polynomial(s)) {
        // A polynomial may swing anywhere between its points: rows from the
        // latitude the fit gives them.
        const int steps = 64;
        for (int step = 0; step <= steps; ++step) {
            const int row = int((long long)lastRow * step / steps);
            double lat = 0, lon = 0;
            s.ImageToLatLong(wxPoint(halfW, row), lat, lon);
            if (lat > -900)
                consider(1, row, WorstMove(ordinates, lat, polynomialDegree));
        }
    } else {
        for (const int row : {0, lastRow})
            consider(1, row, WorstMove(ordinates, row, 1));
    }
    // On the ground, from the pixels next to that place.
    if (std::isfinite(worst.pixels)) {
        const wxPoint at = worst.axis == 0 ? wxPoint(worst.at, halfH) : wxPoint(halfW, worst.at);
        const int inward = worst.at == 0 ? 1 : -1;
        const wxPoint next = worst.axis == 0 ? wxPoint(worst.at + inward, halfH)
                                             : wxPoint(halfW, worst.at + inward);
        worst.metres = GroundOf(s, at, next, worst.pixels);
    } else {
        worst.metres = std::nan("");
    }
    return worst;
}

bool Costly(const SyncMisfit::Cost& cost, const SyncoraSettings& s)
{
    const double across = std::max(cost.axis == 0 ? s.width : s.height, 1);
    return !(cost.pixels <= std::max(SyncMisfit::costShare * across, SyncMisfit::costPixels));
}

SyncMisfit Judge(const SyncoraSettings& settings, const std::vector<SyncPoint>& points)
{
    SyncMisfit misfit;
    if (!settings.valid || points.empty())
        return misfit;
    const size_t n = points.size();
    // Two points on distinct columns and rows fix a straight map; a
    // degree-6 polynomial of the rows takes seven.
    misfit.fewest = Polynomial(settings) ? polynomialDegree + 1 : 2;
    misfit.check = n <= misfit.fewest       ? SyncMisfit::Check::None
                   : n == misfit.fewest + 1 ? SyncMisfit::Check::Together
                                            : SyncMisfit::Check::Each;
    misfit.cost = ClickCost(settings, points);
    misfit.costly = Costly(misfit.cost, settings);
    CheckRows(settings, misfit);
    if (misfit.check == SyncMisfit::Check::None)
        return misfit;

    std::vector<OthersFit> fits;
    std::vector<SyncoraSettings> rests(n);
    double pixelSum = 0, metreSum = 0;
    size_t pixelCount = 0, groundCount = 0;
    for (size_t i = 0; i < n; ++i) {
        fits.push_back(FitOthers(settings, points, i, rests[i]));
        const OthersFit& f = fits.back();
        misfit.pixels.push_back(f.pixels);
        misfit.metres.push_back(f.metres);
        // The worst of the points that are predicted at all.
        if (!std::isfinite(misfit.pixels[misfit.worst]) ||
            (std::isfinite(f.pixels) && f.pixels > misfit.pixels[misfit.worst]))
            misfit.worst = i;
        if (std::isfinite(f.pixels)) {
            pixelSum += f.pixels;
            ++pixelCount;
        }
        if (std::isfinite(f.metres)) {
            metreSum += f.metres;
            ++groundCount;
        }
    }
    misfit.meanPixels = pixelCount ? pixelSum / pixelCount : HUGE_VAL;
    misfit.meanMetres = groundCount ? metreSum / groundCount : std::nan("");

    if (misfit.check == SyncMisfit::Check::Each) {
        // A point that the others, which fit each other within hand error,
        // miss by several times that error.
        // The point that stands out most, by its miss against the others'
        // misfit (at least the least hand error).
        double best = 0;
        for (size_t i = 0; i < n; ++i) {
            const OthersFit& f = fits[i];
            if (!f.predicted || !std::isfinite(f.level))
                continue;
            const double ratio = f.z / std::max(f.level, SyncMisfit::handPixels);
            if (ratio > best) {
                best = ratio;
                misfit.standsOut = int(i);
            }
        }
        if (best < StandOutRatio(n - 1, Polynomial(settings)))
            misfit.standsOut = -1;
        if (misfit.standsOut >= 0) {
            // Another point that stands out (or nearly) as far when the
            // others' misfit is counted as at least the most hand error:
            // neither is the one.
            const auto against = [&fits](size_t i) {
                return fits[i].z / std::max(fits[i].level, SyncMisfit::mostHandPixels);
            };
            const size_t k = size_t(misfit.standsOut);
            for (size_t i = 0; i < n; ++i)
                if (i != k && fits[i].predicted && std::isfinite(fits[i].level) &&
                    against(k) < SyncMisfit::clearRatio * against(i)) {
                    misfit.standsOut = -1;
                    break;
                }
        }
        if (misfit.standsOut >= 0) {
            const size_t k = size_t(misfit.standsOut);
            misfit.othersPixels = fits[k].most;
            // Never advised left out when the others cannot fix the map.
            misfit.othersFix = !Costly(ClickCost(rests[k], Without(points, k)), settings);
        }
    }
    if (misfit.standsOut < 0 && !misfit.large) {
        double worstZ = 0;
        for (const OthersFit& f : fits)
            worstZ = std::max(worstZ, f.z);
        const double diagonal = std::hypot(double(settings.width), double(settings.height));
        // Points that check each other only together have no one point to
        // blame: beyond hand error, they disagree.
        const double share =
            misfit.check == SyncMisfit::Check::Each ? SyncMisfit::largeShare * diagonal : 0;
        misfit.large = worstZ >= std::max(share, SyncMisfit::largePixels);
    }
    return misfit;
}

} // namespace SyncoraMisfit
