/*
 * Keeps the settings that tie a picture's pixels to latitude and longitude for flat, globe,
 * Mercator and polynomial Mercator-like maps, and for two older overlay types. CalcSync checks the
 * sync points and calls FitTransform, which projects each point, fits a centre and a scale for
 * each axis, and for Mercator-like maps also fits a row-to-latitude polynomial and its inverse.
 * The members valid, unsaved, minLat/maxLat, world and fit are shared by every conversion and are
 * refreshed after each fit, rescale, load or save. LatLongToImage and ImageToLatLong convert in
 * both directions using either the fitted centres and scales or, for the old types, the values
 * DeriveParams computes. LoadFile and Parse read a two-line text file, and SaveFile writes the
 * newer types back in the same field order.
 */
#include "SyncoraSettings.h"

#include "SyncoraMisfit.h"

#include "NumericHelpers.h"
#include "LeftoverNotes.h"
#include "OutOfMemory.h"
#include "SafeFileWriter.h"
#include "TextDecoding.h"
#include "FileIdentity.h"
#include "FileMessages.h"
#include "FileReading.h"
#include "pwxFileCommon.h"

#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cwchar>
#include <string>
#include <utility>

namespace {

// Characters stripped before each field, so a run of tabs, spaces and commas works as one
// separator between numbers.
const char* const trimSet = "\t ,";

// Integral value of v as an int, or false when v is not finite or out of range.
bool ToInt(double v, int& out)
{
    // The negated test also rejects NaN, because every comparison with NaN is false; infinities
    // fail the range check.
    if (!(v >= double(INT_MIN) && v <= double(INT_MAX)))
        return false;
    // The conversion truncates toward zero, so 2.7 gives 2 and -2.7 gives -2.
    out = int(v);
    return true;
}

// Half-up rounding: 2.5 gives 3, -2.5 gives -2.
double HalfUp(double v)
{
    const double f = std::floor(v);
    // A NaN input comes back as NaN: floor passes NaN through and the comparison fails, so f is
    // returned.
    return v - f >= 0.5 ? f + 1 : f;
}

// Mercator ordinate of a latitude in natural units.
double MercatorOrdinate(double lat)
{
    // This is log(tan(45 + lat/2)) in degrees. For latitude 0, a is 45 degrees, sin/cos is 1 and
    // the ordinate is 0; latitude -90 gives log(0).
    const double a = std::fmod(lat * 0.5 + 45, 360) * DEG_TO_RAD;
    return std::log(std::sin(a) / std::cos(a));
}

// Polynomial value, accumulated term by term from the constant upward.
double Evaluate(const PolyFit& fit, const double* coef, double t)
{
    // A degree above maxDegree gives 0 without reading any coefficients; a negative degree skips
    // the loop and also gives 0.
    if (fit.degree > PolyFit::maxDegree)
        return 0;
    double sum = 0, p = 1;
    // Example: degree 2, coefficients {1, 2, 3} and t = 2 give 1 + 2*2 + 3*4 = 17.
    for (int i = 0; i <= fit.degree; ++i) {
        sum += coef[i] * p;
        p *= t;
    }
    return sum;
}

bool PolynomialUsable(const PolyFit& fit)
{
    // Only a fit marked valid, with degree 1 to maxDegree, is used to place rows or latitudes.
    return fit.valid && fit.degree >= 1 && fit.degree <= PolyFit::maxDegree;
}

bool CoefficientsFinite(const PolyFit& fit)
{
    // Both the forward and inverse coefficients are checked up to the degree, capped at maxDegree.
    for (int i = 0; i <= fit.degree && i <= PolyFit::maxDegree; ++i)
        if (!std::isfinite(fit.forward[i]) || !std::isfinite(fit.inverse[i]))
            return false;
    return true;
}

// The vector is taken by value, so sorting it leaves the caller's order alone; {3, 1, 3} gives 2.
size_t DistinctCount(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return size_t(std::unique(values.begin(), values.end()) - values.begin());
}

// The value that has at most half the weight below it and at most half
// above it, midway between the two values that split the weight evenly;
// with equal weights the median. Weights are positive whole numbers.
double WeightedMedian(std::vector<std::pair<double, double>>& values)
{
    // An empty list gives 0. The vector is sorted in place, so the caller sees it reordered.
    if (values.empty())
        return 0.0;
    // NaNs sort last so that the ordering stays strict and weak.
    std::sort(values.begin(), values.end(), [](const auto& lhs, const auto& rhs) {
        return lhs.first < rhs.first || (!std::isnan(lhs.first) && std::isnan(rhs.first));
    });
    double total = 0;
    for (const auto& value : values)
        total += value.second;
    double below = 0;
    // The loop stops before the last entry, so when the weight never reaches half earlier, the
    // last value is returned. Example: weights 1,1,1,1 on values 1,2,3,4 give total 4; after value
    // 2 the weight below is 2, twice that equals 4, and the result is 2.5. With weights 3 and 1 on
    // values 1 and 5, the first weight alone exceeds half and the result is 1.
    for (size_t i = 0; i + 1 < values.size(); ++i) {
        below += values[i].second;
        if (below * 2 > total)
            return values[i].first;
        if (below * 2 == total)
            return (values[i].first + values[i + 1].first) / 2;
    }
    return values.back().first;
}

// The value at the centre pixel and the step per pixel: medians over every
// pair of points at distinct pixels of one axis, each pair weighted by how
// many pixels lie between its points. Two points a pixel or two apart (on
// one row of a grid) tell little of the step, and outnumber the pairs
// across the rows on a grid of two rows of unequal length; unweighted,
// their median would jump between the two when a point moves by a pixel.
void FitAxis(const std::vector<int>& pixels, const std::vector<double>& values, int half,
             double& centre, double& scale)
{
    // Every pair of points gives one estimate of the centre and one of the scale, so n points give
    // n(n-1)/2 estimates of each.
    std::vector<std::pair<double, double>> centres, scales;
    for (size_t j = 0; j + 1 < pixels.size(); ++j)
        for (size_t k = j + 1; k < pixels.size(); ++k) {
            // The difference is taken in double so that subtracting two ints cannot overflow.
            const double d = double(pixels[k]) - double(pixels[j]);
            // Pairs on the same pixel give no slope. If every point shares one pixel, both lists
            // stay empty and centre and scale come out 0.
            if (d == 0)
                continue;
            // The line through the two points, evaluated at the centre pixel. Example: pixels 0
            // and 10 with values 0 and 20, half 5, give centre 10, scale 2 and weight 10.
            centres.emplace_back((double(half) - pixels[j]) * (values[k] - values[j]) / d + values[j],
                                 std::fabs(d));
            scales.emplace_back((values[k] - values[j]) / d, std::fabs(d));
        }
    centre = WeightedMedian(centres);
    scale = WeightedMedian(scales);
}

// How far the points lie from the fitted axis, summed.
double AxisMisfit(const std::vector<int>& pixels, const std::vector<double>& values, int half,
                  double centre, double scale)
{
    double sum = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        sum += std::fabs(double(pixels[i] - (long long)half) * scale + centre - values[i]);
    return sum;
}

void TrimFront(wxString& text) { psFileCommon::TrimLeftChars(text, trimSet); }

double ReadDouble(wxString& text, bool* found = nullptr) { return PopDouble(text, found); }

// A base-10 integer limited to the 32-bit range.
int ReadInt(wxString& text)
{
    int value = 0;
    PopWholeInt(text, value);
    return value;
}

double ReadTrimmedDouble(wxString& text)
{
    TrimFront(text);
    return ReadDouble(text);
}

int ReadTrimmedInt(wxString& text)
{
    TrimFront(text);
    return ReadInt(text);
}

// Trims as a side effect, so a read right after a true result needs no further trim.
bool HasText(wxString& text)
{
    TrimFront(text);
    return !text.empty();
}

// Six significant digits, as printf's "%g" in the C locale: 1e+308, 0.75.
wxString ShortNumber(double v)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    // to_chars writes no terminator, so the length comes from result.ptr. Six significant digits
    // fit easily in the 64-byte buffer.
    return wxString::FromAscii(text, size_t(result.ptr - text));
}

} // namespace

// A full reset gives every field, including the view and file data, its default before first use.
SyncoraSettings::SyncoraSettings() { Reset(true); }

// With all false, only the fitted transform, derived values, fit and flags are cleared; the file
// names, view, size and map type are kept.
void SyncoraSettings::Reset(bool all)
{
    if (all) {
        imageFile.clear();
        settingsPath.clear();
        settingsIdentity = psFileCommon::FileIdentity();
        imageExt.clear();
        settingsExt.clear();
        viewDist = CWorld::DefaultViewDistance;
        maxLat = 90;
        minLat = -90;
        width = 0;
        height = 0;
        viewLat = 0;
        viewLon = 0;
        mapType = SyncMapType::Flatmap;
    }
    offsetX = 0;
    scaleX = 1;
    scaleY = 1;
    offsetY = 0;
    centreY = 0;
    centreX = 0;
    halfShift = false;
    // Runs after the offsets and scales are set, because it derives from them.
    DeriveParams();
    // Needed because DeriveParams sets the world view only for the non-flat types.
    world.SetView(viewLat, viewLon, viewDist);
    fit.Reset();
    valid = false;
    unsaved = false;
}

void SyncoraSettings::SetImageFile(const wxString& name)
{
    // Setting the same name again does not mark the settings unsaved.
    if (name == imageFile)
        return;
    imageFile = name;
    imageExt = psFileCommon::GetExtension(name);
    unsaved = true;
}

bool SyncoraSettings::TransformUsable() const
{
    // Scales divide in every pixel conversion, so zero or non-finite scales are refused. The
    // viewer must stay outside the globe, and a size of 0 is allowed.
    const auto usableScale = [](double s) { return std::isfinite(s) && s != 0; };
    return usableScale(scaleX) && usableScale(scaleY) && std::isfinite(centreX) &&
           std::isfinite(centreY) && std::isfinite(offsetX) && std::isfinite(offsetY) &&
           std::isfinite(viewLat) && std::isfinite(viewLon) && viewDist > CWorld::EarthRadius &&
           std::isfinite(viewDist) && width >= 0 && height >= 0;
}

wxString SyncoraSettings::FitProblem(const std::vector<SyncPoint>& points) const
{
    // The checks run in order and the first one that fails gives the message. An empty result
    // means a fit can go ahead.
    if (points.size() < 3)
        return "at least 3 Sync Points are needed";
    if (mapType == SyncMapType::OldFlatOverlay || mapType == SyncMapType::OldGlobeOverlay)
        return "the old tovl map types cannot be synced";
    const wxString unshown = UnshownPoint(points);
    if (!unshown.empty())
        return unshown;
    std::vector<double> columns, rows, lats, lons;
    for (const SyncPoint& p : points) {
        columns.push_back(p.x);
        rows.push_back(p.y);
        lats.push_back(p.lat);
        lons.push_back(WrapLongitude(p.lon));
    }
    if (DistinctCount(columns) < 2)
        return "all Sync Points lie in one image column";
    if (DistinctCount(rows) < 2)
        return "all Sync Points lie in one image row";
    // A Globemap's axes are view coordinates from world.LatLongToView rather than longitude and
    // latitude, so points on one meridian or parallel are not refused here.
    if (mapType != SyncMapType::Globemap) {
        if (DistinctCount(lons) < 2)
            return "all Sync Points lie on one meridian";
        if (DistinctCount(lats) < 2)
            return "all Sync Points lie on one parallel";
    }
    // Seven matches the degree-6 polynomial that FitTransform fits for this type.
    if (mapType == SyncMapType::MercatorLike &&
        (DistinctCount(rows) < 7 || DistinctCount(lats) < 7))
        return "a Mercator-like Sync needs at least 7 Sync Points on distinct image rows and "
               "distinct latitudes";
    return wxEmptyString;
}

wxString SyncoraSettings::UnshownPoint(const std::vector<SyncPoint>& points) const
{
    // Only the Mercator types are limited; other types never report a point here.
    if (mapType != SyncMapType::Mercator && mapType != SyncMapType::MercatorLike)
        return wxEmptyString;
    // No row of a Mercator type lies beyond the ordinate of the latitude
    // limit (7.04); this also refuses an ordinate the runtime cannot give.
    static const double ordinateLimit = MercatorOrdinate(mercatorLatitudeLimit);
    for (size_t i = 0; i < points.size(); ++i) {
        const double lat = points[i].lat;
        const double m = MercatorOrdinate(lat);
        // A NaN latitude fails both tests and is reported. Points are numbered from 1 in the
        // message.
        if (std::fabs(lat) < mercatorLatitudeLimit && std::fabs(m) < ordinateLimit)
            continue;
        return "Sync point " + std::to_string(i + 1) + " is at latitude " +
               FormatTrimmed(lat, 9) + ": a " +
               (mapType == SyncMapType::Mercator ? "Mercator" : "Mercator-like") +
               " map cannot show the poles";
    }
    return wxEmptyString;
}

wxString SyncoraSettings::ExtentProblem() const
{
    // Sizes below 1 count as 1, so an unknown size of 0 does not make every span look small.
    const int W = std::max(width, 1), H = std::max(height, 1);
    const auto perPixel = [](double scale, const char* unit, int pixels) {
        return ShortNumber(std::fabs(scale)) + " " + unit + " per pixel over " +
               std::to_string(pixels) + (pixels == 1 ? " pixel" : " pixels");
    };
    const char* const twoGlobes = " span more than two globes";
    const char* const halfSky = " span more than the whole half-sky (180 degrees of view angle)";
    switch (mapType) {
    // The negated <= tests also reject NaN scales. Example: with W = 2H and scaleX 200, the width
    // term is exactly 200 and passes.
    case SyncMapType::OldFlatOverlay:
        // 100 percent shows the whole world's height, and its width over a
        // picture twice as wide as high.
        if (!(std::fabs(scaleX) * W / (2.0 * H) <= 200) || !(std::fabs(scaleY) <= 200))
            return "a zoom of " + ShortNumber(std::fabs(scaleX)) + " by " +
                   ShortNumber(std::fabs(scaleY)) + " percent makes the overlay" + twoGlobes;
        return wxEmptyString;
    case SyncMapType::OldGlobeOverlay:
        // 100 percent gives the picture's height 9 degrees of view angle.
        if (!(std::fabs(scaleX) * 9 / 100 * W / H <= 180) || !(std::fabs(scaleY) * 9 / 100 <= 180))
            return "a zoom of " + ShortNumber(std::fabs(scaleX)) + " by " +
                   ShortNumber(std::fabs(scaleY)) + " percent makes the overlay" + halfSky;
        return wxEmptyString;
    // A Globemap's scales are degrees of view angle per pixel, limited to 180 degrees across each
    // side of the picture.
    case SyncMapType::Globemap:
        if (!(std::fabs(scaleX) * W <= 180))
            return perPixel(scaleX, "degrees of view angle", W) + halfSky;
        if (!(std::fabs(scaleY) * H <= 180))
            return perPixel(scaleY, "degrees of view angle", H) + halfSky;
        return wxEmptyString;
    default:
        break;
    }
    // Flat and Mercator types may span at most two turns of longitude across the width.
    if (!(std::fabs(scaleX) * W <= 720))
        return perPixel(scaleX, "degrees of longitude", W) + twoGlobes + " (720 degrees)";
    if (mapType == SyncMapType::Mercator) {
        // Twice the ordinates between the latitude limits.
        static const double ordinates = 4 * MercatorOrdinate(mercatorLatitudeLimit);
        if (!(std::fabs(scaleY) * H <= ordinates))
            return perPixel(scaleY, "units of the Mercator ordinate", H) +
                   " span more than twice a Mercator map to latitude 89.9 (" +
                   ShortNumber(ordinates) + " units)";
    } else if (mapType != SyncMapType::MercatorLike && !(std::fabs(scaleY) * H <= 360)) {
        return perPixel(scaleY, "degrees of latitude", H) + twoGlobes + " (360 degrees)";
    }
    return wxEmptyString;
}

bool SyncoraSettings::FittedPixel(const SyncPoint& point, double& x, double& y) const
{
    // Gives the pixel where the fitted transform places a sync point. For non-globe types, u is
    // the longitude as typed; the turn adjustment below handles the wrap.
    double u = point.lon, v = point.lat;
    switch (mapType) {
    case SyncMapType::OldFlatOverlay:
    case SyncMapType::OldGlobeOverlay:
        return false;
    case SyncMapType::Globemap:
        // The output order is v then u: the vertical view coordinate comes first.
        world.LatLongToView(point.lat, point.lon, v, u);
        break;
    case SyncMapType::Mercator:
        v = MercatorOrdinate(point.lat);
        break;
    case SyncMapType::MercatorLike:
        if (!PolynomialUsable(fit))
            return false;
        // The inverse polynomial gives the row directly, so y skips the centre and scale step at
        // the end.
        y = Evaluate(fit, fit.inverse, point.lat);
        break;
    default:
        break;
    }
    // width / 2 is integer division, so a width of 5 puts the centre at 2.
    x = (u - centreX) / scaleX + double(width / 2);
    if (mapType != SyncMapType::Globemap) {
        const double turn = 360 / std::fabs(scaleX);
        // One turn is 360 degrees in pixels; x moves by whole turns toward the point's own column.
        // Example: scaleX 0.5 makes a turn 720 pixels, so x 100 against point.x 800 becomes 820.
        x += turn * std::round((point.x - x) / turn);
    }
    if (mapType != SyncMapType::MercatorLike)
        y = (v - centreY) / scaleY + double(height / 2);
    return std::isfinite(x) && std::isfinite(y);
}

void SyncoraSettings::CalcSync(const std::vector<SyncPoint>& points)
{
    valid = false;
    // With fewer than 3 points, the settings stay invalid and the latitude range goes back to ±90.
    if (points.size() < 3) {
        UpdateLatRange();
        return;
    }
    // The old types fail without refreshing the latitude range.
    if (mapType == SyncMapType::OldFlatOverlay || mapType == SyncMapType::OldGlobeOverlay) {
        wxLogError("Old tovl file formats not supported for new Sync.");
        return;
    }
    // FitTransform sets valid; the orientation check below can still clear it.
    FitTransform(points);
    // Scales that turn their sign or collapse trace nothing useful.
    if (valid && !SyncoraMisfit::PictureTurn(*this, points).NorthUp()) {
        valid = false;
        UpdateLatRange();
    }
}

void SyncoraSettings::Project(const SyncPoint& p, double& u, double& v) const
{
    // A Globemap gives view coordinates. The Mercator types give the Mercator ordinate, even
    // though FitTransform replaces a Mercator-like map's vertical fit. Other types give longitude
    // and latitude directly.
    switch (mapType) {
    case SyncMapType::Globemap:
        world.LatLongToView(p.lat, p.lon, v, u);
        break;
    case SyncMapType::Mercator:
    case SyncMapType::MercatorLike:
        u = WrapLongitude(p.lon);
        v = MercatorOrdinate(p.lat);
        break;
    default:
        u = WrapLongitude(p.lon);
        v = p.lat;
    }
}

void SyncoraSettings::FitTransform(const std::vector<SyncPoint>& points)
{
    // Keeps the file, view and size, and clears the old transform. Zero scales make
    // TransformUsable fail if the method returns early.
    Reset(false);
    world.SetView(viewLat, viewLon, viewDist);
    scaleX = 0;
    scaleY = 0;
    // A point that lies beyond the Mercator limit leaves the settings invalid but marks them
    // unsaved, since the old transform is gone.
    if (!UnshownPoint(points).empty()) {
        unsaved = true;
        UpdateLatRange();
        return;
    }

    std::vector<int> columns, rows;
    std::vector<double> us, vs;
    for (const SyncPoint& p : points) {
        double u = 0, v = 0;
        Project(p, u, v);
        columns.push_back(p.x);
        rows.push_back(p.y);
        us.push_back(u);
        vs.push_back(v);
    }
    // Both axes are fitted around the integer centre pixel, the same one that the conversions use.
    const int halfW = width / 2, halfH = height / 2;
    FitAxis(columns, us, halfW, centreX, scaleX);
    FitAxis(rows, vs, halfH, centreY, scaleY);
    if (mapType != SyncMapType::Globemap) {
        // A map across 180 degrees: its western points taken past 180 may fit
        // better than the longitudes as typed.
        const bool west = std::any_of(us.begin(), us.end(), [](double u) { return u < 0; });
        const bool east = std::any_of(us.begin(), us.end(), [](double u) { return u >= 0; });
        // The refit is only tried when the longitudes fall on both sides of 0. Example: points at
        // 170 and -170 are refitted as 170 and 190.
        if (west && east) {
            std::vector<double> past = us;
            for (double& u : past)
                if (u < 0)
                    u += 360;
            double centre = 0, scale = 0;
            FitAxis(columns, past, halfW, centre, scale);
            // Points that both ways fit exactly (two of them) keep their
            // longitudes; so do points whose longitudes taken past 180 would
            // run westwards across the picture when as typed they run east.
            const double exact = 1e-9;
            // The shifted fit is taken only if its misfit is lower by more than the tolerance, and
            // only if it does not turn a positive scale negative.
            if ((scale > 0 || !(scaleX > 0)) &&
                AxisMisfit(columns, past, halfW, centre, scale) + exact <
                    AxisMisfit(columns, us, halfW, centreX, scaleX)) {
                centreX = centre;
                scaleX = scale;
            }
        }
    }
    unsaved = true;

    if (mapType == SyncMapType::MercatorLike) {
        // Rows map to latitude through the polynomial, so the vertical centre and scale are set to
        // an identity that the conversions bypass.
        centreY = 0;
        scaleY = 1;
        fit.Reset();
        for (const SyncPoint& p : points) {
            // The forward fit takes rows to latitudes, and the inverse fit takes latitudes back to
            // rows, as Evaluate uses them below.
            fit.xs.push_back(double(p.y));
            fit.ys.push_back(p.lat);
        }
        fit.degree = 6;
        // A degree-6 polynomial needs seven distinct rows and seven distinct latitudes.
        const size_t needed = size_t(fit.degree) + 1;
        if (fit.xs.size() == fit.ys.size() && DistinctCount(fit.xs) >= needed &&
            DistinctCount(fit.ys) >= needed) {
            fit.FitForward();
            fit.FitInverse();
            if (CoefficientsFinite(fit)) {
                fit.valid = true;
                fit.count = fit.xs.size();
            }
        }
    }
    // For Mercator-like maps, a fit with too few distinct values or non-finite coefficients leaves
    // valid false.
    valid = TransformUsable() && ExtentProblem().empty() &&
            (mapType != SyncMapType::MercatorLike || fit.valid);
    UpdateLatRange();
}

void SyncoraSettings::UpdateLatRange()
{
    maxLat = 90;
    minLat = -90;
    // The globe types have no single latitude per row, so they keep the full ±90 range, as do
    // invalid settings and pictures with no height.
    if (!valid || mapType == SyncMapType::OldGlobeOverlay || mapType == SyncMapType::Globemap ||
        height <= 0)
        return;
    double lat = 0, lon = 0;
    // The top row gives maxLat and the bottom row gives minLat. A failed conversion returns -999,
    // which fails the > -900 test and keeps ±90.
    ImageToLatLong(wxPoint(0, 0), lat, lon);
    if (lat > -900)
        maxLat = lat;
    ImageToLatLong(wxPoint(0, height - 1), lat, lon);
    if (lat > -900)
        minLat = lat;
    if (maxLat > 90)
        maxLat = 90;
    if (minLat < -90)
        minLat = -90;
}

void SyncoraSettings::DeriveParams()
{
    const int W = width, H = height;
    if (mapType == SyncMapType::OldFlatOverlay || mapType == SyncMapType::Flatmap) {
        // Zoom percent becomes a fraction scale. Example: scaleX 100 on a picture with W = 2H
        // gives 2 * 1 * H/W = 1.
        derivedScaleX = 2 * (100 / scaleX);
        if (W > 0 && H > 0)
            derivedScaleX = derivedScaleX * H / W;
        derivedScaleY = 100 / scaleY;
        if (W > 0 && H > 0) {
            // The fractions are computed in float, so they carry float rounding into the derived
            // offsets.
            const float a = float(offsetX / W + 0.5);
            // t is the fraction of the turn from -180 to the view longitude. The half shift moves
            // it by half a turn, and the two tests wrap it into [0, 1).
            float t = float(viewLon / 360 + 0.5);
            if (halfShift)
                t -= 0.5f;
            if (t < 0)
                t += 1.0f;
            if (t >= 1)
                t -= 1.0f;
            const float b = float((90 - viewLat) / 180);
            const float c = float(offsetY / H + 0.5);
            // Example: viewLon 0 and offsetX 0 give t = a = 0.5, so with derivedScaleX 1 the
            // derived offset is 0.
            derivedOffsetX = double(t) - double(a) / derivedScaleX;
            derivedOffsetY = double(b) - double(c) / derivedScaleY;
        } else {
            derivedOffsetX = 0;
            derivedOffsetY = 0;
        }
        pixelsPerDegreeH = 1;
        pixelsPerDegreeV = 1;
        hAngleMin = hAngleMax = vAngleMin = vAngleMax = 0;
        return;
    }
    derivedScaleX = scaleX;
    derivedScaleY = scaleY;
    derivedOffsetX = offsetX;
    derivedOffsetY = offsetY;
    world.SetView(viewLat, viewLon, viewDist);
    const double w = double(float(W) / 2), h = double(float(H) / 2);
    // scaleX percent of 9 degrees per picture height. Example: W = H = 900, no offset and scale
    // 100 give -4.5 to 4.5 degrees and 100 pixels per degree.
    hAngleMin = (-w - offsetX) * scaleX / 100 * 9 / H;
    hAngleMax = (w - offsetX) * scaleX / 100 * 9 / H;
    vAngleMin = (-h - offsetY) * scaleY / 100 * 9 / H;
    vAngleMax = (h - offsetY) * scaleY / 100 * 9 / H;
    pixelsPerDegreeH = W / (hAngleMax - hAngleMin);
    pixelsPerDegreeV = H / (vAngleMax - vAngleMin);
}

bool SyncoraSettings::ScaleToSize(int newWidth, int newHeight)
{
    const int oldWidth = width, oldHeight = height;
    const bool oldFlat = mapType == SyncMapType::OldFlatOverlay;
    // The old flat overlay places pixels by their fraction of (size - 1).
    const int least = oldFlat ? 2 : 1;
    // The transform is rescaled only for valid settings with both sizes at least least; otherwise
    // only the size changes. The return value says which happened.
    const bool scaled = valid && oldWidth >= least && oldHeight >= least && newWidth >= least &&
                        newHeight >= least;
    // Old pixels per new pixel.
    const double rx = double(oldWidth) / newWidth, ry = double(oldHeight) / newHeight;
    if (scaled && oldFlat) {
        // Column c = (W - 1) * derivedScaleX * (fraction - derivedOffsetX),
        // and rows alike: both taken through ScaledPixel.
        DeriveParams();
        const double sx = derivedScaleX * (oldWidth - 1) / ((newWidth - 1) * rx);
        const double ox = derivedOffsetX + 0.5 * (rx - 1) / ((oldWidth - 1) * derivedScaleX);
        const double sy = derivedScaleY * (oldHeight - 1) / ((newHeight - 1) * ry);
        const double oy = derivedOffsetY + 0.5 * (ry - 1) / ((oldHeight - 1) * derivedScaleY);
        width = newWidth;
        height = newHeight;
        scaleX = 200.0 * newHeight / (double(newWidth) * sx);
        scaleY = 100 / sy;
        // The offsets that give those derived offsets, from the ones that none gives.
        offsetX = offsetY = 0;
        DeriveParams();
        offsetX = (derivedOffsetX - ox) * derivedScaleX * newWidth;
        offsetY = (derivedOffsetY - oy) * derivedScaleY * newHeight;
    } else if (scaled && mapType == SyncMapType::OldGlobeOverlay) {
        // The zoom percents count in picture heights, the offsets in pixels
        // (the rows upwards).
        scaleX *= rx / ry;
        // The offsets are in pixels, so they are rescaled like pixel positions. The vertical
        // offset counts rows upward, so it is negated before and after.
        offsetX = ScaledPixel(offsetX, 1 / rx);
        offsetY = -ScaledPixel(-offsetY, 1 / ry);
    } else if (scaled) {
        // The abscissa of the new centre column is the old picture's at that place.
        centreX += (ScaledPixel(newWidth / 2, rx) - oldWidth / 2) * scaleX;
        scaleX *= rx;
        if (mapType == SyncMapType::MercatorLike) {
            // forward(row) becomes forward(ScaledPixel(row, ry)) = forward(ry * row + b),
            // inverse(lat) becomes ScaledPixel(inverse(lat), 1 / ry).
            const int n = std::min(fit.degree, PolyFit::maxDegree);
            const double b = ScaledPixel(0, ry);
            double composed[PolyFit::rows] = {};
            // Horner's rule applied to polynomials builds forward(ry * r + b) from the highest
            // coefficient down. Example, degree 1: the result is f0 + f1*b + f1*ry*r.
            for (int k = n; k >= 0; --k) {
                for (int i = n; i > 0; --i)
                    composed[i] = composed[i] * b + composed[i - 1] * ry;
                composed[0] = composed[0] * b + fit.forward[k];
            }
            for (int i = 0; i <= n; ++i) {
                fit.forward[i] = composed[i];
                fit.inverse[i] /= ry;
            }
            if (n >= 0)
                fit.inverse[0] += ScaledPixel(0, 1 / ry);
        } else {
            centreY += (ScaledPixel(newHeight / 2, ry) - oldHeight / 2) * scaleY;
            scaleY *= ry;
        }
    }
    // The size is set even when nothing was rescaled, and the derived values are recomputed for
    // it.
    width = newWidth;
    height = newHeight;
    unsaved = true;
    DeriveParams();
    if (scaled)
        UpdateLatRange();
    return scaled;
}

wxPoint SyncoraSettings::LatLongToImage(double lat, double lon) const
{
    // (-1, -1) means the coordinate has no pixel in the picture.
    const wxPoint none(-1, -1);
    if (std::isnan(lat) || std::isnan(lon))
        return none;
    // Latitudes outside [minLat, maxLat] are pulled to the nearer limit. If minLat exceeds maxLat,
    // the result is minLat, which fails the next test.
    const double clamped = std::max(minLat, std::min(maxLat, lat));
    if (!(clamped >= minLat && clamped <= maxLat))
        return none;
    const int W = width, H = height;

    if (mapType == SyncMapType::OldFlatOverlay) {
        if (lon < -180 || lon > 180)
            lon = WrapLongitude(lon);
        // The reverse of ImageToLatLong's old flat branch. Example: lon 0, offset 0, scale 1 and W
        // = 1001 give fx 0.5 and column 500.
        double fx = (lon + 180) / 360 - derivedOffsetX;
        double fy = (90 - clamped) / 180 - derivedOffsetY;
        if (halfShift) {
            fx -= 0.5;
            if (fx < 0)
                fx += 1;
        }
        if (!(fx >= 0) || !(fy >= 0))
            return none;
        fx *= derivedScaleX;
        if (!(fx <= 1))
            return none;
        fy *= derivedScaleY;
        if (!(fy <= 1))
            return none;
        int x = 0, y = 0;
        if (!ToInt(HalfUp((double(float(W)) - 1) * fx), x) ||
            !ToInt(HalfUp((double(float(H)) - 1) * fy), y))
            return none;
        return wxPoint(x, y);
    }
    if (mapType == SyncMapType::OldGlobeOverlay)
        return OldGlobeToImage(clamped, lon);

    double u = lon, v = clamped;
    double row = 0; // Mercator-like
    switch (mapType) {
    case SyncMapType::Globemap:
        if (!world.LatLongToView(clamped, lon, v, u))
            return none;
        break;
    case SyncMapType::Mercator:
        v = MercatorOrdinate(clamped);
        break;
    case SyncMapType::MercatorLike:
        // Without a usable fit, row stays 0. A row from the polynomial is rounded and limited to 0
        // through H - 1.
        if (PolynomialUsable(fit)) {
            const double s = Evaluate(fit, fit.inverse, clamped);
            if (!std::isfinite(s))
                return none;
            row = HalfUp(s);
            if (row < 0)
                row = 0;
        }
        if (row >= H)
            row = H - 1;
        break;
    default:
        break;
    }
    const auto column = [&](double abscissa, int& x) {
        // Columns are truncated while rows are rounded half-up.
        return ToInt(std::trunc((abscissa - centreX) / scaleX + double(W / 2)), x);
    };
    int x = 0, y = 0;
    bool placed = column(u, x);
    if (!(placed && x >= 0 && x < W) && mapType != SyncMapType::Globemap) {
        // Off the map: the turn of the longitude nearest the map's centre.
        int other = 0;
        // Example: with centreX 170, u = -175 differs by -345; wrapped, that becomes 15, giving
        // abscissa 185. A Globemap gets no such retry.
        if (column(centreX + WrapLongitude(u - centreX), other)) {
            x = other;
            placed = true;
        }
    }
    if (!placed)
        return none;
    if (mapType == SyncMapType::MercatorLike) {
        if (!ToInt(row, y))
            return none;
    } else if (!ToInt(HalfUp((v - centreY) / scaleY) + double(H / 2), y)) {
        return none;
    }
    return wxPoint(x, y);
}

void SyncoraSettings::ImageToLatLong(const wxPoint& pixel, double& lat, double& lon) const
{
    const int W = width, H = height;
    bool ok = true;
    // The old types work in fractions of (size - 1), which is why ScaleToSize needs at least 2
    // pixels for the old flat overlay.
    if (mapType == SyncMapType::OldFlatOverlay || mapType == SyncMapType::OldGlobeOverlay) {
        double fx = double(float(pixel.x) / float(W - 1));
        double fy = double(float(pixel.y) / float(H - 1));
        if (mapType == SyncMapType::OldFlatOverlay) {
            ok = fy >= 0;
            if (ok) {
                fy /= derivedScaleY;
                ok = fy <= 1 && fx >= 0;
            }
            if (ok) {
                fx /= derivedScaleX;
                ok = fx <= 1;
            }
            if (ok) {
                if (halfShift) {
                    fx += 0.5;
                    if (fx > 1)
                        fx -= 1;
                }
                fx += derivedOffsetX;
                fy += derivedOffsetY;
                if (fx > 1)
                    fx -= 1;
            }
        }
        // For the old globe overlay, the fractions map straight onto the whole longitude and
        // latitude range.
        ok = ok && fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1;
        if (ok) {
            lon = fx * 360 - 180;
            lat = 90 - fy * 180;
        }
    } else {
        // The pixel offsets from the centre are taken in long long so the subtraction cannot
        // overflow.
        const double u = double(pixel.x - (long long)(W / 2)) * scaleX + centreX;
        const double v = double(pixel.y - (long long)(H / 2)) * scaleY + centreY;
        switch (mapType) {
        case SyncMapType::Globemap:
            world.ViewToLatLong(v, u, lat, lon);
            break;
        case SyncMapType::Mercator:
            lon = u;
            // The inverse of MercatorOrdinate: lat = 2 atan(e^v) - 90 degrees, so v = 0 gives 0.
            lat = (std::atan(std::exp(v)) * 2 - PROGRAM_HALF_PI) * 180 / PROGRAM_PI;
            break;
        case SyncMapType::MercatorLike:
            // Only rows inside the picture are converted, and the resulting latitude must lie
            // within ±90.
            ok = PolynomialUsable(fit) && pixel.y >= 0 && pixel.y <= H - 1;
            if (ok) {
                lon = u;
                lat = Evaluate(fit, fit.forward, double(pixel.y));
                ok = lat >= -90 && lat <= 90;
            }
            break;
        default:
            lat = v;
            lon = u;
        }
    }
    if (!ok || !std::isfinite(lat) || !std::isfinite(lon)) {
        // Both outputs get the -999 marker that UpdateLatRange tests for.
        lat = -999;
        lon = -999;
        return;
    }
    lon = WrapLongitude(lon);
}

wxPoint SyncoraSettings::OldGlobeToImage(double lat, double lon) const
{
    const wxPoint none(-1, -1);
    const CWorldVector P = CWorld::EllipsoidPoint(lat, lon);
    const CWorldVector& c = world.viewer;
    const auto component = [&](const CWorldVector& a) {
        // The dot product of the axis a with the vector from the viewer to the point.
        return a.x * P.x + a.y * P.y + a.z * P.z - (a.x * c.x + a.y * c.y + a.z * c.z);
    };
    const double p = component(world.nadir);
    const double n = component(world.north);
    const double e = component(world.east);
    // A point farther along the nadir than the default view distance has no pixel; a NaN distance
    // fails here too.
    if (!(p <= CWorld::DefaultViewDistance))
        return none;
    double vA = 0, hA = 0;
    CWorld::FrameToViewAngles(n, e, p, vA, hA);
    const double px = HalfUp((hA - hAngleMin) * pixelsPerDegreeH);
    // The vertical angle grows upward while rows grow downward, so the row is counted back from
    // the height.
    const double py = HalfUp(height - (vA - vAngleMin) * pixelsPerDegreeV);
    if (!(px >= 0 && px < width && py >= 0 && py < height))
        return none;
    return wxPoint(int(px), int(py));
}

bool SyncoraSettings::LoadFile(const wxString& path)
{
    // The settings are emptied before opening, so a failed open leaves defaults.
    Reset(true);
    bool parsed = false;
    wxString reason;
    psFileCommon::NoteLeftovers(path);
    // Taken before the read: a change made meanwhile counts as a change.
    const psFileCommon::FileIdentity identity = psFileCommon::ReadFileIdentity(path);
    FILE* file = psFileCommon::OpenForReading(path, reason);
    if (!file) {
        psFileCommon::OpenFailedMessage(path, reason);
        return false;
    }
    {
        psFileCommon::FileTask task(psFileCommon::FileTask::Load, path);
        // Every code unit or byte sequence that is no character is U+FFFD.
        TextDecoding::LineReader lines(file);
        try {
            // A NUL anywhere, also after the lines read, is a damaged file.
            do {
                // Each pass starts from defaults, so a repeated read does not keep values from the
                // pass before.
                Reset(true);
                parsed = Parse(lines, &reason);
                lines.SkipRest();
            } while (lines.ReadAgain());
            // A refusal from the reader overrides a successful parse.
            if (!lines.Refusal().empty()) {
                parsed = false;
                reason = lines.Refusal();
            }
        } catch (...) {
            // An exception leaves defaults behind, then propagates.
            Reset(true); // as after any failed load; the command fails with its message
            throw;
        }
    }
    if (parsed) {
        settingsPath = path;
        settingsIdentity = identity;
        settingsExt = psFileCommon::GetExtension(path);
        // A file that parses counts as valid and saved, and its latitude range is computed right
        // away.
        valid = true;
        unsaved = false;
        UpdateLatRange();
        return true;
    }
    psFileCommon::FileReadErrorMessage(path, reason);
    // Values that were parsed only partly are discarded after the message.
    Reset(true);
    return false;
}

bool SyncoraSettings::Parse(TextDecoding::LineReader& lines, wxString* problem)
{
    wxString unused;
    wxString& why = problem ? *problem : unused;
    // why is overwritten as parsing goes further, so a failure reports the stage that was last
    // reached.
    why = psFileCommon::EmptyFileReason();
    wxString line;
    if (!lines.Next(line))
        return false;
    psFileCommon::TrimLeftChars(line, trimSet);
    psFileCommon::TrimRightChars(line, trimSet);
    wxString rest;
    const bool more = lines.Next(rest);
    if (line.empty()) {
        if (more)
            why = "Line 1 names no picture file.";
        return false;
    }
    imageFile = psFileCommon::GetFileName(line);
    imageExt = psFileCommon::GetExtension(imageFile).Lower();

    why = "Line 2 holds no sync settings.";
    if (!more)
        return false;
    psFileCommon::TrimLeftChars(rest, trimSet);
    psFileCommon::TrimRightChars(rest, trimSet);
    if (rest.empty())
        return false;
    why = "The settings on line 2 give no usable map transform.";

    mapType = ReadInt(rest);
    if (mapType < SyncMapType::OldFlatOverlay || mapType > SyncMapType::MercatorLike) {
        why = "Line 2 gives map type " + std::to_string(mapType) +
              ", which is none of the map types 0 to 5.";
        return false;
    }
    const auto givesMap = [this, &why](bool usable) {
        // The extent is only checked when the transform is usable, and its message replaces the
        // general one.
        const wxString extent = usable ? ExtentProblem() : wxString();
        if (!extent.empty())
            why = "The settings on line 2 give no map: " + extent + ".";
        return usable && extent.empty();
    };
    if (mapType == SyncMapType::OldFlatOverlay || mapType == SyncMapType::OldGlobeOverlay)
        return givesMap(ParseOldFormat(rest));

    scaleX = ReadTrimmedDouble(rest);
    scaleY = ReadTrimmedDouble(rest);
    centreY = ReadTrimmedDouble(rest);
    centreX = ReadTrimmedDouble(rest);
    if (mapType == SyncMapType::Globemap && HasText(rest)) {
        // HasText has already trimmed, so an untrimmed read is enough here.
        viewDist = ReadDouble(rest);
        if (HasText(rest)) {
            viewLat = ReadDouble(rest);
            viewLon = ReadTrimmedDouble(rest);
        }
    }
    if (HasText(rest)) {
        width = ReadTrimmedInt(rest);
        height = ReadTrimmedInt(rest);
    } else {
        // Missing sizes become 0, which TransformUsable accepts.
        width = height = 0;
    }
    if (mapType == SyncMapType::MercatorLike && HasText(rest)) {
        fit.Reset();
        const int n = ReadTrimmedInt(rest);
        double forward[PolyFit::rows] = {}, inverse[PolyFit::rows] = {};
        bool complete = false;
        // The degree must be 1 to maxDegree, and every one of the 2(n + 1) coefficients must be
        // found and finite. Otherwise the fit keeps degree n but stays invalid.
        if (n > 0 && n <= PolyFit::maxDegree && !rest.empty()) {
            // Every coefficient must be present; a short list is not a usable fit.
            complete = true;
            for (double* coef : {forward, inverse})
                for (int i = 0; i <= n; ++i) {
                    bool found = false;
                    coef[i] = ReadDouble(rest, &found);
                    complete = complete && found;
                }
        }
        for (int i = 0; complete && i <= n; ++i)
            complete = std::isfinite(forward[i]) && std::isfinite(inverse[i]);
        fit.Reset();
        fit.degree = n;
        if (complete) {
            for (int i = 0; i <= n; ++i) {
                fit.forward[i] = forward[i];
                fit.inverse[i] = inverse[i];
            }
            fit.valid = true;
        }
    }
    // Conversions need the view from the file, and it is also set when no view fields were given.
    world.SetView(viewLat, viewLon, viewDist);
    return givesMap(TransformUsable());
}

bool SyncoraSettings::ParseOldFormat(wxString rest)
{
    // Only the two old types, which come first in the enum order, use this layout.
    if (mapType > SyncMapType::OldGlobeOverlay)
        return false;
    // The old layout is offsetX, offsetY, scaleX, scaleY, viewLat, viewLon, then the view distance
    // for the old globe overlay, then width and height.
    offsetX = ReadTrimmedDouble(rest);
    offsetY = ReadTrimmedDouble(rest);
    scaleX = ReadTrimmedDouble(rest);
    scaleY = ReadTrimmedDouble(rest);
    viewLat = ReadTrimmedDouble(rest);
    viewLon = ReadTrimmedDouble(rest);
    if (mapType == SyncMapType::OldGlobeOverlay && HasText(rest))
        viewDist = ReadDouble(rest);
    if (HasText(rest)) {
        width = psFileCommon::PopInt(rest);
        TrimFront(rest);
        height = psFileCommon::PopInt(rest);
    } else {
        width = height = 0;
    }
    if (mapType == SyncMapType::OldFlatOverlay)
        halfShift = viewLon > 90 || viewLon < -90;
    DeriveParams();
    return TransformUsable();
}

bool SyncoraSettings::SaveFile(const wxString& path)
{
    psFileCommon::FileTask task(psFileCommon::FileTask::Save, path);
    // Line 1 as written: the picture's name without control characters.
    wxString name = psFileCommon::WritableText(psFileCommon::GetFileName(imageFile));
    psFileCommon::TrimLeftChars(name, trimSet);
    psFileCommon::TrimRightChars(name, trimSet);
    // Settings that could not be loaded back are refused, as is a name that is empty or that would
    // break the first line.
    if (!valid || !TransformUsable() || !ExtentProblem().empty() || name.empty() ||
        name.find_first_of("\r\n") != wxString::npos) {
        wxLogError("Error: Attempt to save invalid sync settings to file.");
        return false;
    }
    if (mapType == SyncMapType::OldFlatOverlay || mapType == SyncMapType::OldGlobeOverlay) {
        wxLogError("Old tovl sync formats not supported for Save.");
        return false;
    }
    const bool mercatorLike = mapType == SyncMapType::MercatorLike;
    // A Mercator-like map needs a usable fit with finite coefficients, since they are written out.
    if (mercatorLike && (!PolynomialUsable(fit) || !CoefficientsFinite(fit))) {
        wxLogError("Error saving coefficients.");
        return false;
    }

    std::string text = "\xEF\xBB\xBF";
    psFileCommon::AppendWritableUTF8(text, psFileCommon::GetFileName(imageFile));
    text += "\n";
    // Every number reads back exactly.
    const auto number = [&text](double v) {
        text += ",";
        AppendExactNumber(text, v);
    };
    // The settings line uses the field order that Parse reads.
    text += std::to_string(mapType);
    for (double v : {scaleX, scaleY, centreY, centreX})
        number(v);
    if (mapType == SyncMapType::Globemap)
        for (double v : {viewDist, viewLat, viewLon})
            number(v);
    text += "," + std::to_string(width) + "," + std::to_string(height);
    if (mercatorLike) {
        text += "," + std::to_string(fit.degree);
        for (const double* coef : {fit.forward, fit.inverse})
            for (int i = 0; i <= fit.degree; ++i)
                number(coef[i]);
        UpdateLatRange();
    }
    text += "\n\n";

    psFileCommon::NoteLeftovers(path);
    SafeFileWriter writer(path);
    // Any failure while opening, writing or committing is reported, and the settings keep their
    // old path and stay unsaved.
    if (!writer.Open() || !writer.Write(text) || !writer.Commit()) {
        psFileCommon::SaveFailedMessage(writer);
        return false;
    }
    psFileCommon::NoteSaveLeftover(writer);
    settingsPath = path;
    // The identity is recorded after the write, so a later outside change can be told apart from
    // this save.
    settingsIdentity = psFileCommon::ReadFileIdentity(path, psFileCommon::FileIdentity::Saved);
    settingsExt = psFileCommon::GetExtension(path);
    unsaved = false;
    return true;
}
