// How well the sync points of a fit check each other: each point predicted
// from the others, how far a pixel of hand error moves the picture, and the
// rows of a Mercator-like fit.
#include "SyncoraSettings.h"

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

// How much more a value that a least-squares polynomial of the samples ts
// predicts at t varies than one sample does: 1/N + (t - mean)^2 / sum of
// squares for a straight line. Infinite when the samples fix no polynomial
// of that degree.
double Leverage(const std::vector<double>& ts, double t, int degree)
{
    constexpr int maxTerms = 8;
    const int n = degree + 1;
    if (n > maxTerms || ts.size() < size_t(n))
        return HUGE_VAL;
    const auto range = std::minmax_element(ts.begin(), ts.end());
    const double centre = (*range.first + *range.second) / 2;
    const double half = (*range.second - *range.first) / 2;
    if (!(half > 0))
        return HUGE_VAL;
    const auto terms = [&](double v, double* phi) {
        const double s = (v - centre) / half;
        phi[0] = 1;
        for (int j = 1; j < n; ++j)
            phi[j] = phi[j - 1] * s;
    };
    // Normal equations of the samples, solved for the terms at t.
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
            return HUGE_VAL;
        std::swap(a[k], a[pivot]);
        for (int r = k + 1; r < n; ++r) {
            const double f = a[r][k] / a[k][k];
            for (int c = k; c <= n; ++c)
                a[r][c] -= f * a[k][c];
        }
    }
    double w[maxTerms];
    for (int k = n - 1; k >= 0; --k) {
        double sum = a[k][n];
        for (int c = k + 1; c < n; ++c)
            sum -= a[k][c] * w[c];
        w[k] = sum / a[k][k];
    }
    double h = 0;
    for (int j = 0; j < n; ++j)
        h += at[j] * w[j];
    return h;
}

std::vector<SyncPoint> Without(const std::vector<SyncPoint>& points, size_t i)
{
    std::vector<SyncPoint> others = points;
    others.erase(others.begin() + std::ptrdiff_t(i));
    return others;
}

// Beyond this many points one point moves the medians of the fit little.
constexpr size_t manyPoints = 24;

// The points whose hand error is tried: all of a few; of many, those at the
// ends of each axis and others spread over the list.
std::vector<size_t> MovedPoints(const std::vector<SyncPoint>& points)
{
    constexpr size_t most = manyPoints;
    std::vector<size_t> moved;
    if (points.size() <= most) {
        for (size_t k = 0; k < points.size(); ++k)
            moved.push_back(k);
        return moved;
    }
    const auto byX = [](const SyncPoint& a, const SyncPoint& b) { return a.x < b.x; };
    const auto byY = [](const SyncPoint& a, const SyncPoint& b) { return a.y < b.y; };
    for (const auto& ends : {std::minmax_element(points.begin(), points.end(), byX),
                             std::minmax_element(points.begin(), points.end(), byY)}) {
        moved.push_back(size_t(ends.first - points.begin()));
        moved.push_back(size_t(ends.second - points.begin()));
    }
    for (size_t i = 0; moved.size() < most + 4 && i < most; ++i)
        moved.push_back(i * points.size() / most);
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    return moved;
}

} // namespace

bool SyncoraSettings::Predict(const std::vector<SyncPoint>& points, size_t i, double& pixels,
                              double& metres, double& z) const
{
    const std::vector<SyncPoint> others = Without(points, i);
    SyncoraSettings rest = *this;
    rest.FitTransform(others);
    const SyncPoint& p = points[i];
    double x = 0, y = 0;
    if (!rest.valid || !rest.FittedPixel(p, x, y))
        return false;
    pixels = std::hypot(x - p.x, y - p.y);
    double lat = 0, lon = 0;
    rest.ImageToLatLong(wxPoint(p.x, p.y), lat, lon);
    metres = lat > -900 ? GroundMetres(p.lat, p.lon, lat, lon) : std::nan("");

    // The rows of a Mercator-like fit follow a degree-6 polynomial of latitude.
    const bool polynomial = mapType == SyncMapType::MercatorLike;
    std::vector<double> columns, ordinates;
    for (const SyncPoint& o : others) {
        columns.push_back(o.x);
        ordinates.push_back(polynomial ? o.lat : o.y);
    }
    const double hx = Leverage(columns, p.x, 1);
    const double hy = Leverage(ordinates, polynomial ? p.lat : p.y, polynomial ? 6 : 1);
    z = std::hypot((x - p.x) / std::sqrt(1 + hx), (y - p.y) / std::sqrt(1 + hy));
    return std::isfinite(pixels);
}

SyncMisfit::Shift SyncoraSettings::HandErrorShift(const std::vector<SyncPoint>& points) const
{
    SyncMisfit::Shift worst;
    const int lastColumn = std::max(width, 1) - 1, lastRow = std::max(height, 1) - 1;
    const int halfW = width / 2, halfH = height / 2;
    const bool polynomial = mapType == SyncMapType::MercatorLike;
    std::vector<int> rows = {0, lastRow};
    if (polynomial) {
        // A polynomial may swing anywhere between its points.
        const int steps = 64;
        for (int s = 1; s < steps; ++s)
            rows.push_back(int((long long)lastRow * s / steps));
    }
    const auto consider = [&](const SyncoraSettings& moved, double pixels, size_t point, int axis,
                              const wxPoint& at) {
        if (!(pixels > worst.pixels))
            return;
        worst.pixels = pixels;
        worst.point = int(point);
        worst.axis = axis;
        worst.at = at;
        double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
        ImageToLatLong(at, lat0, lon0);
        moved.ImageToLatLong(at, lat1, lon1);
        worst.metres =
            lat0 > -900 && lat1 > -900 ? GroundMetres(lat0, lon0, lat1, lon1) : std::nan("");
    };
    const int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const size_t k : MovedPoints(points))
        for (const auto& move : moves) {
            std::vector<SyncPoint> moved = points;
            if (moved[k].x == (move[0] > 0 ? INT_MAX : INT_MIN) ||
                moved[k].y == (move[1] > 0 ? INT_MAX : INT_MIN))
                continue;
            moved[k].x += move[0];
            moved[k].y += move[1];
            SyncoraSettings other = *this;
            other.FitTransform(moved);
            if (!other.valid)
                continue;
            // Every map type is linear in columns.
            for (const int column : {0, lastColumn}) {
                double du = ((column - halfW) * other.scaleX + other.centreX) -
                            ((column - halfW) * scaleX + centreX);
                if (mapType != SyncMapType::Globemap)
                    du = std::remainder(du, 360);
                consider(other, std::fabs(du / scaleX), k, 0, wxPoint(column, halfH));
            }
            for (const int row : rows) {
                double pixels = 0;
                if (polynomial) {
                    // Where this fit puts the latitude the moved fit gives the row.
                    double lat0 = 0, lat1 = 0, lon = 0;
                    ImageToLatLong(wxPoint(halfW, row), lat0, lon);
                    other.ImageToLatLong(wxPoint(halfW, row), lat1, lon);
                    double x = 0, y0 = 0, y1 = 0;
                    if (lat0 < -900 || lat1 < -900 || !FittedPixel({lat0, 0, halfW, row}, x, y0) ||
                        !FittedPixel({lat1, 0, halfW, row}, x, y1))
                        continue;
                    pixels = std::fabs(y1 - y0);
                } else {
                    const double dv = ((row - halfH) * other.scaleY + other.centreY) -
                                      ((row - halfH) * scaleY + centreY);
                    pixels = std::fabs(dv / scaleY);
                }
                consider(other, pixels, k, 1, wxPoint(halfW, row));
            }
        }
    return worst;
}

void SyncoraSettings::CheckRows(SyncMisfit& misfit) const
{
    if (mapType != SyncMapType::MercatorLike || !valid || height < 2)
        return;
    // Row to latitude: one way down the picture, every row with a latitude.
    const int halfW = width / 2;
    double last = std::nan("");
    int direction = 0;
    for (int row = 0; row < height; ++row) {
        double lat = 0, lon = 0;
        ImageToLatLong(wxPoint(halfW, row), lat, lon);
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
    for (int s = 0; s <= steps; ++s) {
        const double lat = maxLat + (minLat - maxLat) * s / steps;
        double x = 0, y = 0;
        if (!FittedPixel({lat, 0, halfW, 0}, x, y))
            continue;
        if (!std::isnan(lastY) && y != lastY) {
            const int d = y < lastY ? -1 : 1;
            if (direction == 0) {
                direction = d;
            } else if (d != direction) {
                misfit.turnRow = int(std::lround(std::max(0.0, std::min(height - 1.0, lastY))));
                return;
            }
        }
        lastY = y;
    }
}

SyncMisfit SyncoraSettings::Misfit(const std::vector<SyncPoint>& points) const
{
    SyncMisfit misfit;
    if (!valid || points.empty())
        return misfit;
    const size_t n = points.size();
    // Two points on distinct columns and rows fix a straight map; a
    // degree-6 polynomial of the rows takes seven.
    misfit.fewest = mapType == SyncMapType::MercatorLike ? 7 : 2;
    misfit.check = n <= misfit.fewest       ? SyncMisfit::Check::None
                   : n == misfit.fewest + 1 ? SyncMisfit::Check::Together
                                            : SyncMisfit::Check::Each;
    misfit.shift = HandErrorShift(points);
    CheckRows(misfit);
    if (misfit.check == SyncMisfit::Check::None)
        return misfit;

    std::vector<double> zs(n, 0);
    double pixelSum = 0, metreSum = 0;
    size_t pixelCount = 0, groundCount = 0;
    for (size_t i = 0; i < n; ++i) {
        double pixels = HUGE_VAL, metres = std::nan(""), z = 0;
        if (!Predict(points, i, pixels, metres, z)) {
            pixels = HUGE_VAL;
            metres = std::nan("");
            z = 0;
        }
        misfit.pixels.push_back(pixels);
        misfit.metres.push_back(metres);
        zs[i] = z;
        // The worst of the points that are predicted at all.
        if (!std::isfinite(misfit.pixels[misfit.worst]) ||
            (std::isfinite(pixels) && pixels > misfit.pixels[misfit.worst]))
            misfit.worst = i;
        if (std::isfinite(pixels)) {
            pixelSum += pixels;
            ++pixelCount;
        }
        if (std::isfinite(metres)) {
            metreSum += metres;
            ++groundCount;
        }
    }
    misfit.meanPixels = pixelCount ? pixelSum / pixelCount : HUGE_VAL;
    misfit.meanMetres = groundCount ? metreSum / groundCount : std::nan("");

    if (misfit.check == SyncMisfit::Check::Each) {
        // The points far enough off, the farthest first; a few are enough.
        std::vector<size_t> candidates;
        for (size_t i = 0; i < n; ++i)
            if (std::isfinite(misfit.pixels[i]) && misfit.pixels[i] >= SyncMisfit::standOutPixels &&
                zs[i] >= SyncMisfit::standOutPixels)
                candidates.push_back(i);
        std::sort(candidates.begin(), candidates.end(),
                  [&zs](size_t a, size_t b) { return zs[a] > zs[b]; });
        if (candidates.size() > 4)
            candidates.resize(4);
        double bestRatio = 0, nextRatio = 0;
        for (const size_t c : candidates) {
            const std::vector<SyncPoint> others = Without(points, c);
            SyncoraSettings rest = *this;
            rest.FitTransform(others);
            if (!rest.valid)
                continue;
            // How well the others predict each other without it. One point
            // moves the medians of many little: there the predictions of
            // all points serve.
            double reference = 0, referencePixels = 0;
            bool predicted = true;
            for (size_t j = 0; j < others.size() && predicted; ++j) {
                double pixels = 0, metres = 0, z = 0;
                if (n > manyPoints) {
                    const size_t i = j < c ? j : j + 1;
                    pixels = misfit.pixels[i];
                    z = zs[i];
                    predicted = std::isfinite(pixels);
                } else {
                    predicted = rest.Predict(others, j, pixels, metres, z);
                }
                reference = std::max(reference, z);
                referencePixels = std::max(referencePixels, pixels);
            }
            if (!predicted || zs[c] < SyncMisfit::standOutRatio * reference)
                continue;
            const double ratio = reference > 0 ? zs[c] / reference : HUGE_VAL;
            if (misfit.standsOut >= 0 && ratio <= bestRatio) {
                nextRatio = std::max(nextRatio, ratio);
            } else {
                nextRatio = bestRatio;
                misfit.standsOut = int(c);
                misfit.othersPixels = referencePixels;
                bestRatio = ratio;
            }
        }
        // Two points that each stand out from the others, neither by far:
        // neither is the one.
        if (misfit.standsOut >= 0 && bestRatio < SyncMisfit::standOutRatio * nextRatio) {
            misfit.standsOut = -1;
            misfit.large = true;
        }
        if (misfit.standsOut >= 0) {
            // Never advised left out when the others cannot fix the map.
            const std::vector<SyncPoint> others = Without(points, size_t(misfit.standsOut));
            SyncoraSettings rest = *this;
            rest.FitTransform(others);
            misfit.othersFix = rest.HandErrorShift(others).pixels <= SyncMisfit::shiftLimit;
        }
    }
    if (misfit.standsOut < 0 && !misfit.large) {
        const double worstZ = *std::max_element(zs.begin(), zs.end());
        const double diagonal = std::hypot(double(width), double(height));
        // Points that check each other only together have no one point to
        // blame: beyond hand error, they disagree.
        const double share =
            misfit.check == SyncMisfit::Check::Each ? SyncMisfit::largeShare * diagonal : 0;
        misfit.large = worstZ >= std::max(share, SyncMisfit::largePixels);
    }
    return misfit;
}
