#include "FlatMap.h"

#include "CWorld.h"
#include "NumericHelpers.h"
#include "Resources.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace FlatMapMath {

int CropStart(int centre, int spanLess1, int size)
{
    const int start = centre - (spanLess1 + 1) / 2;
    if (start < 0)
        return 0;
    if (start + spanLess1 >= size)
        return size - spanLess1 - 1;
    return start;
}

wxRect LetterboxToPicture(const wxRect& rect, int pictureWidth, int pictureHeight)
{
    wxRect out = rect;
    if (pictureWidth <= 0 || pictureHeight <= 0 || rect.width <= 0 || rect.height <= 0)
        return out;
    const float g = static_cast<float>(pictureWidth) / static_cast<float>(pictureHeight);
    const float r = static_cast<float>(rect.width) / static_cast<float>(rect.height);
    if (g > r)
        out.height = PlotMath::Round(static_cast<float>(rect.x + rect.width - 1) / g) - rect.y + 1;
    else if (r > g)
        out.width = PlotMath::Round(static_cast<float>(rect.y + rect.height - 1) * g) - rect.x + 1;
    return out;
}

wxRect LetterboxToCrop(const wxRect& rect, int cropWidth, int cropHeight)
{
    wxRect out = rect;
    if (cropWidth <= 1 || cropHeight <= 1 || rect.width <= 0 || rect.height <= 0)
        return out;
    const float cw = static_cast<float>(cropWidth), ch = static_cast<float>(cropHeight);
    const float r = static_cast<float>(rect.width) / static_cast<float>(rect.height);
    if ((cw - 1) / ch > r)
        out.height =
            PlotMath::Round(static_cast<float>(rect.x + rect.width - 1) / cw * ch) - rect.y + 1;
    else if (r > cw / (ch - 1))
        out.width =
            PlotMath::Round(static_cast<float>(rect.y + rect.height - 1) / ch * cw) - rect.x + 1;
    return out;
}

Graticule GraticuleFor(int rectWidth, bool zoomed)
{
    Graticule g{10, 1};
    if (!zoomed && rectWidth <= 1000) {
        g.dotStep = 2;
        if (rectWidth < 500)
            g.lineStep = 20;
    }
    return g;
}

int SplitAtDateLine(double lat1, double lon1, double lat2, double lon2, LinePiece pieces[2])
{
    lon1 = WrapLongitudeOnce(lon1);
    lon2 = WrapLongitudeOnce(lon2);
    if (std::fabs(lon1 - lon2) < 180) {
        pieces[0] = {lon1, lat1, lon2, lat2};
        return 1;
    }
    const bool firstEast = lon1 >= 0;
    const double latE = firstEast ? lat1 : lat2, lonE = firstEast ? lon1 : lon2;
    const double latW = firstEast ? lat2 : lat1, lonW = firstEast ? lon2 : lon1;
    const double across = lonW + 360 - lonE;
    // Linear in longitude across the line.
    const double phi =
        lonW == -180 || across == 0 ? latE : latE + (180 - lonE) / across * (latW - latE);
    if (firstEast) {
        pieces[0] = {lon1, lat1, 180, phi};
        pieces[1] = {-180, phi, lon2, lat2};
    } else {
        pieces[0] = {lon1, lat1, -180, phi};
        pieces[1] = {180, phi, lon2, lat2};
    }
    return 2;
}

int GeodesicPieces(double dLat, double dLon)
{
    dLat = std::fabs(dLat);
    dLon = std::fabs(dLon);
    if (dLat < 2 && dLon < 2)
        return 5;
    if (dLat < 10 && dLon < 10)
        return 20;
    return 100;
}

namespace {
// Bounds of the cosine and sine on [0, pi/2] without the library's calls:
// Taylor polynomials, each next term of which has the opposite sign.
double CosAbove(double x)
{
    const double x2 = x * x;
    return 1 - x2 * 0.5 + x2 * x2 * (1.0 / 24);
}
double CosBelow(double x)
{
    const double x2 = x * x;
    return 1 - x2 * 0.5 + x2 * x2 * (1.0 / 24) - x2 * x2 * x2 * (1.0 / 720);
}
double SinAbove(double x)
{
    const double x2 = x * x;
    return x * (1 - x2 * (1.0 / 6) + x2 * x2 * (1.0 / 120));
}
} // namespace

bool StraightCurveBound(double lat1, double lon1, double lat2, double lon2, CurveBound& bound)
{
    if (!(std::fabs(lat1) <= 90 && std::fabs(lat2) <= 90 && std::fabs(lon1) <= 180 &&
          std::fabs(lon2) <= 180))
        return false; // also every value that is not a number
    double dLon = lon2 - lon1;
    if (dLon > 180)
        dLon -= 360;
    else if (dLon < -180)
        dLon += 360;
    const double dLat = lat2 - lat1;
    // Radii of curvature in km: WGS84 has 6335.44 to 6399.59, the sphere 6371.
    constexpr double rMin = 6335.0, rMax = 6400.0;
    // At least the curve's length: along a meridian, then along a parallel.
    const double cosMin = CosAbove(std::max(std::fabs(lat1), std::fabs(lat2)) * DEG_TO_RAD);
    const double reach = rMax * (std::fabs(dLat) + std::fabs(dLon) * cosMin) * DEG_TO_RAD;
    if (!(reach <= 1000))
        return false;
    // No point of the curve is further than half its length from both ends.
    const double top =
        std::max(std::fabs(lat1), std::fabs(lat2)) * DEG_TO_RAD + reach * (0.5 / rMin);
    if (!(top <= 88 * DEG_TO_RAD))
        return false;
    // Reciprocals of constants and one division: each differs by a rounding
    // step at most, far within the radii's room.
    const double sinTop = SinAbove(top), cosTop = CosBelow(top); // cosTop > 0.034
    const double inverseCos = 1 / cosTop;
    const double k = reach * reach * (0.5 / (rMin * rMin) * RAD_TO_DEG);
    bound.dLat = dLat;
    bound.dLon = dLon;
    bound.lat = k * (sinTop * inverseCos + 0.0102);
    bound.lon = k * sinTop * inverseCos * inverseCos;
    const double slack = 0.25 * bound.lon + CurveMargin;
    return std::min(lon1, lon1 + dLon) - slack > -180 && std::max(lon1, lon1 + dLon) + slack < 180;
}

WorldBox CurveBox(double lat1, double lon1, const CurveBound& bound)
{
    const double ex = 0.25 * bound.lon + CurveMargin, ey = 0.25 * bound.lat + CurveMargin;
    return {std::min(lon1, lon1 + bound.dLon) - ex, std::min(lat1, lat1 + bound.dLat) - ey,
            std::max(lon1, lon1 + bound.dLon) + ex, std::max(lat1, lat1 + bound.dLat) + ey};
}

ZoomState WorldZoom(bool& zoom, double& lat, double& lon, int bufferWidthLess1,
                    int bufferHeightLess1, const wxSize& picture)
{
    lat = std::clamp(lat, -90.0, 90.0);
    ZoomState state;
    const bool havePicture = picture.x > 0 && picture.y > 0;
    if (zoom && havePicture) {
        const int bw = bufferWidthLess1, bh = bufferHeightLess1;
        const int W = picture.x, H = picture.y;
        // A one-pixel picture has no span between its first and last pixel.
        const double spanX = std::max(1, W - 1), spanY = std::max(1, H - 1);
        const int c = PlotMath::Round(std::fabs(lon + 180) * spanX / 360);
        const int r = H - PlotMath::Round(std::fabs(lat + 90) * spanY / 180) - 1;
        const int left = CropStart(c, bw, W), top = CropStart(r, bh, H);
        state.zoomed = true;
        state.crop = wxRect(left, top, bw + 1, bh + 1);
        state.xMin = left * 360 / spanX - 180;
        state.xMax = (left + bw) * 360 / spanX - 180;
        state.yMin = (H - top - bh - 2) * 180 / spanY - 90;
        state.yMax = (H - top - 1) * 180 / spanY - 90;
        zoom = true;
        lat = (state.yMin + state.yMax) / 2;
        lon = (state.xMin + state.xMax) / 2;
        return state;
    }
    state.zoomed = false;
    state.crop = havePicture ? wxRect(0, 0, picture.x, picture.y) : wxRect(0, 0, 1, 1);
    state.xMin = -180;
    state.xMax = 180;
    state.yMin = -90;
    state.yMax = 90;
    zoom = false;
    lat = 0;
    lon = 0;
    return state;
}

} // namespace FlatMapMath

namespace {
// The float nearest below or above a double.
float FloatBelow(double v)
{
    float f = static_cast<float>(v);
    return f > v ? std::nextafter(f, -HUGE_VALF) : f;
}
float FloatAbove(double v)
{
    float f = static_cast<float>(v);
    return f < v ? std::nextafter(f, HUGE_VALF) : f;
}
void Widen(FlatMapMath::WorldBox& box, const FlatMapMath::WorldBox& by)
{
    box.x0 = std::min(box.x0, by.x0);
    box.y0 = std::min(box.y0, by.y0);
    box.x1 = std::max(box.x1, by.x1);
    box.y1 = std::max(box.y1, by.y1);
}
void Widen(RecordBlocks::Node& node, const FlatMapMath::WorldBox& by)
{
    node.x0 = std::min(node.x0, FloatBelow(by.x0));
    node.y0 = std::min(node.y0, FloatBelow(by.y0));
    node.x1 = std::max(node.x1, FloatAbove(by.x1));
    node.y1 = std::max(node.y1, FloatAbove(by.y1));
}
} // namespace

void RecordBlocks::Build(const Pointry& list, Lines lines, const PointFn& point)
{
    records = 0;
    starts.clear();
    lasts.clear();
    levels.clear();
    Update(list, 0, lines, point);
}

void RecordBlocks::Update(const Pointry& list, size_t unchanged, Lines lines, const PointFn& point)
{
    constexpr size_t leafSpan = size_t(1) << LeafBits, span = size_t(1) << Bits;
    unchanged = std::min({unchanged, records, list.size()});
    // The leaves from the one that holds the first changed record on are made again.
    const size_t firstLeaf = unchanged >> LeafBits;
    if (levels.empty())
        levels.emplace_back();
    records = list.size();
    const size_t leaves = (records + leafSpan - 1) / leafSpan;
    starts.resize(firstLeaf);
    lasts.resize(firstLeaf);
    levels[0].resize(firstLeaf);
    starts.reserve(leaves);
    lasts.reserve(leaves);
    levels[0].reserve(leaves);
    // The one colour of each leaf made here; a leaf kept has its first record's.
    std::vector<uint32_t> colours;
    colours.reserve(leaves - std::min(leaves, firstLeaf));
    const auto leafColour = [&](size_t leaf) {
        return leaf >= firstLeaf ? colours[leaf - firstLeaf] : starts[leaf]->colour.GetRGBA();
    };
    std::vector<Node>& leafBlocks = levels[0];
    double prevX = 0, prevY = 0, prevLat = 0, prevLon = 0;
    bool prevPlain = false;
    uint32_t prevColour = 0;
    size_t i = firstLeaf * leafSpan;
    auto it = list.begin();
    const auto take = [&](const MapPoint& r, double x, double y, bool plain, uint32_t colour) {
        prevX = x;
        prevY = y;
        prevLat = r.lat;
        prevLon = r.lon;
        prevPlain = plain;
        prevColour = colour;
    };
    const auto plainOf = [](const MapPoint& r, double x, double y) {
        return r.type == MapPointType::Vertex && std::isfinite(x) && std::isfinite(y) &&
               r.colour.IsOk();
    };
    if (firstLeaf > 0) {
        // The last record of the leaf before, which is unchanged, leads into the first one made.
        it = starts[firstLeaf - 1];
        std::advance(it, leafSpan - 1);
        const MapPoint& r = *it;
        double x = 0, y = 0;
        point(r.lat, r.lon, x, y);
        const bool plain = plainOf(r, x, y);
        take(r, x, y, plain, plain ? r.colour.GetRGBA() : 0);
        ++it;
    }
    for (; it != list.end(); ++it, ++i) {
        const MapPoint& r = *it;
        double x = 0, y = 0;
        point(r.lat, r.lon, x, y);
        const bool plain = plainOf(r, x, y);
        const uint32_t colour = plain ? r.colour.GetRGBA() : 0;
        FlatMapMath::WorldBox line{x, y, x, y};
        bool passable = plain && prevPlain && colour == prevColour;
        if (passable) {
            Widen(line, {prevX, prevY, prevX, prevY});
            FlatMapMath::CurveBound bound;
            if (lines == Lines::Curves) {
                passable = FlatMapMath::StraightCurveBound(prevLat, prevLon, r.lat, r.lon, bound);
                if (passable)
                    Widen(line, FlatMapMath::CurveBox(prevLat, prevLon, bound));
            } else if (lines == Lines::DateLineSplit) {
                passable = std::fabs(x - prevX) < 180;
            }
        }
        const uint8_t flags = static_cast<uint8_t>((plain ? Passable : 0) |
                                                   (r.label.empty() ? 0 : Labelled));
        if (i % leafSpan == 0) {
            // The line into the block is in its box where it can be passed over.
            if (!passable)
                line = {x, y, x, y};
            starts.push_back(it);
            lasts.push_back({});
            colours.push_back(colour);
            leafBlocks.push_back({FloatBelow(line.x0), FloatBelow(line.y0), FloatAbove(line.x1),
                                  FloatAbove(line.y1),
                                  static_cast<uint8_t>(flags | (passable ? Joined : 0))});
        } else {
            Node& node = leafBlocks.back();
            Widen(node, line);
            node.flags |= flags & Labelled;
            if (!passable)
                node.flags &= static_cast<uint8_t>(~Passable);
        }
        lasts.back() = {r.lat, r.lon};
        take(r, x, y, plain, colour);
    }
    // Each level above: 16 blocks of the one below and the lines between
    // them, made again from the first that holds a leaf made again.
    size_t leavesPer = 1; // leaves per block of the level below
    size_t first = firstLeaf;
    size_t level = 1;
    for (; levels[level - 1].size() > 1; ++level) {
        first >>= Bits;
        if (levels.size() <= level)
            levels.emplace_back();
        const std::vector<Node>& below = levels[level - 1];
        std::vector<Node>& above = levels[level];
        above.resize(std::min(first, above.size()));
        above.reserve((below.size() + span - 1) / span);
        for (size_t c = above.size() * span; c < below.size(); ++c) {
            const Node& child = below[c];
            if (c % span == 0) {
                above.push_back(child);
                continue;
            }
            Node& node = above.back();
            node.x0 = std::min(node.x0, child.x0);
            node.y0 = std::min(node.y0, child.y0);
            node.x1 = std::max(node.x1, child.x1);
            node.y1 = std::max(node.y1, child.y1);
            node.flags |= child.flags & Labelled;
            if (!(child.flags & Passable) || !(child.flags & Joined) ||
                leafColour(c * leavesPer) != leafColour((c - c % span) * leavesPer))
                node.flags &= static_cast<uint8_t>(~Passable);
        }
        leavesPer <<= Bits;
    }
    levels.resize(level);
}

size_t RecordBlocks::MemoryBytes() const
{
    size_t bytes = starts.capacity() * sizeof(starts[0]) + lasts.capacity() * sizeof(lasts[0]) +
                   key.capacity() * sizeof(key[0]);
    for (const std::vector<Node>& level : levels)
        bytes += level.capacity() * sizeof(Node);
    return bytes;
}

FlatMap::FlatMap(wxWindow* parent) : PlotPanel(parent)
{
    defaultPicture = new wxBitmap(LoadResourceBitmap("defaultmap"));
}

FlatMap::~FlatMap() { delete defaultPicture; }

wxSize FlatMap::MapPictureSize() const
{
    return HasMapPicture() ? mapPicture->GetSize() : wxSize(0, 0);
}

void FlatMap::LetterboxRect(wxRect& rect) const
{
    if (zoomed) {
        if (HasMapPicture())
            rect = FlatMapMath::LetterboxToCrop(rect, cropW, cropH);
        return;
    }
    const wxBitmap* shown = HasMapPicture()                            ? mapPicture
                            : defaultPicture && defaultPicture->IsOk() ? defaultPicture
                                                                       : nullptr;
    if (shown)
        rect = FlatMapMath::LetterboxToPicture(rect, shown->GetWidth(), shown->GetHeight());
}

void FlatMap::DrawMap()
{
    InitBuffer();
    if (!memDC)
        return;
    // The new brush first: a failed allocation leaves the old one in place.
    wxBrush* brush = new wxBrush(*wxBLACK, wxBRUSHSTYLE_SOLID);
    delete backgroundBrush;
    backgroundBrush = brush;
    memDC->SetBackground(*backgroundBrush);
    memDC->Clear();

    wxRect rect(0, 0, bufferWidthLess1 + 1, bufferHeightLess1 + 1);
    LetterboxRect(rect);
    if (HasMapPicture()) {
        const wxRect crop(cropX, cropY, cropW, cropH);
        DrawBitmap(*mapPicture, rect, zoomed ? &crop : nullptr);
    } else if (defaultPicture && defaultPicture->IsOk()) {
        DrawBitmap(*defaultPicture, rect, nullptr);
    }
    SetDrawColour(*wxWHITE);
    plotRight = rect.width - 1;
    plotBottom = rect.height - 1;
    ClipToPlotBox();
    SetRange(viewXMin, viewXMax, viewYMin, viewYMax);
    InitFont();
    SetFontScale(2.0);

    if (showEquator) {
        SetDrawColour(wxColour(0, 0, 255));
        MoveTo(-180.1, 0);
        LineTo(180.1, 0);
    }
    if (showGrid) {
        BeginLineBatch();
        SetDrawColour(wxColour(192, 192, 192));
        const FlatMapMath::Graticule g = FlatMapMath::GraticuleFor(rect.width, zoomed);
        for (int lon = -180; lon <= 180; lon += g.lineStep)
            for (int lat = -90; lat <= 90; lat += g.dotStep) {
                MoveTo(lon, lat);
                DrawPixel(curPx, curPy);
            }
        for (int lat = -90; lat <= 90; lat += g.lineStep)
            for (int lon = -180; lon <= 180; lon += g.dotStep) {
                MoveTo(lon, lat);
                DrawPixel(curPx, curPy);
            }
        EndLineBatch();
    }
    Refresh(true);
}

void FlatMap::ApplyZoom(const ZoomState& state)
{
    zoomed = state.zoomed;
    cropX = state.crop.x;
    cropY = state.crop.y;
    cropW = state.crop.width;
    cropH = state.crop.height;
    viewXMin = state.xMin;
    viewXMax = state.xMax;
    viewYMin = state.yMin;
    viewYMax = state.yMax;
}

void FlatMap::SetZoom(bool& zoom, double& lat, double& lon)
{
    ApplyZoom(FlatMapMath::WorldZoom(zoom, lat, lon, bufferWidthLess1, bufferHeightLess1,
                                     MapPictureSize()));
}

void FlatMap::RecordPoint(double lat, double lon, double& x, double& y) const
{
    x = WrapLongitudeOnce(lon);
    y = lat;
}

void FlatMap::DrawMarkerShape(double x, double y, int shape)
{
    switch (shape) {
    case MarkerShape::Cross:
        DrawCross(x, y);
        break;
    case MarkerShape::Circle:
        DrawCircleMarker(x, y);
        break;
    case MarkerShape::Triangle:
        DrawTriangle(x, y);
        break;
    case MarkerShape::Dot:
        MoveTo(x, y);
        DrawPixel(curPx, curPy);
        break;
    case MarkerShape::Diamond:
        DrawDiamond(x, y);
        break;
    case MarkerShape::Plus:
        DrawPlus(x, y);
        break;
    default:
        DrawSquare(x, y);
        break;
    }
}

void FlatMap::DrawMarker(double lat, double lon, const wxColour& colour, const wxString& label,
                         int shape)
{
    lon = WrapLongitudeOnce(lon);
    SetDrawColour(colour);
    DrawMarkerShape(lon, lat, shape);
    if (!label.empty())
        DrawText(label);
}

void FlatMap::DrawSegment(double lat1, double lon1, double lat2, double lon2)
{
    FlatMapMath::LinePiece pieces[2];
    const int n = FlatMapMath::SplitAtDateLine(lat1, lon1, lat2, lon2, pieces);
    for (int i = 0; i < n; ++i) {
        MoveTo(pieces[i].lon1, pieces[i].lat1);
        LineTo(pieces[i].lon2, pieces[i].lat2);
    }
}

void FlatMap::DrawCurve(InverseFn inverse, DirectFn direct, int pieces, double lat1, double lon1,
                        double lat2, double lon2)
{
    if (pieces <= 0)
        return;
    // Where a piece's end lands on the same pixel wherever it lies within the
    // bound, the straight line's point stands in for the solved one.
    FlatMapMath::CurveBound bound;
    const bool straight =
        !exactCurves && FlatMapMath::StraightCurveBound(lat1, lon1, lat2, lon2, bound);
    // Straight stand-ins lie off the date line, so this panel's own pieces
    // are single lines between their pixels, drawn here without the detour.
    const bool ownPieces = straight && typeid(*this) == typeid(FlatMap);
    bool solved = false;
    double az1 = 0, az2 = 0, dist = 0;
    if (ownPieces) {
        // Every piece's end lies in the box around the straight line that
        // the bound widens, and a line's pixels in its ends' columns and rows.
        const FlatMapMath::WorldBox box = FlatMapMath::CurveBox(lat1, lon1, bound);
        int left = 0, top = 0, right = 0, bottom = 0;
        WorldToPixel(box.x0, box.y0, left, bottom);
        WorldToPixel(box.x1, box.y1, right, top);
        if (left == right && top == bottom && RedrawKeepsPixels()) {
            // Every piece is that one pixel, and an opaque pixel set again
            // stays as it is.
            LineBetween(left, top, lon1 + bound.dLon, lat1 + bound.dLat, left, top);
            return;
        }
        if (HiddenPixels(std::min(left, right), std::min(top, bottom), std::max(left, right),
                         std::max(top, bottom))) {
            // Nothing shows; the pen goes to the end the last piece takes.
            double lat = lat1 + bound.dLat, lon = lon1 + bound.dLon;
            int px = 0, py = 0;
            if (!PixelAround(lon, lat, FlatMapMath::CurveMargin, FlatMapMath::CurveMargin, px,
                             py)) {
                double back = 0;
                inverse(lat1, lon1, lat2, lon2, az1, az2, dist);
                direct(lat1, lon1, az1, pieces * (dist / pieces), lat, lon, back);
            }
            MoveTo(WrapLongitudeOnce(lon), lat);
            return;
        }
    }
    double prevLat = lat1, prevLon = lon1;
    int prevPx = 0, prevPy = 0;
    if (ownPieces)
        WorldToPixel(lon1, lat1, prevPx, prevPy);
    bool prevDrawn = false; // the previous piece ended on the previous pixel
    for (int i = 1; i <= pieces; ++i) {
        double lat = 0, lon = 0;
        const double t = static_cast<double>(i) / pieces, spread = t * (1 - t);
        int px = 0, py = 0;
        bool standIn = false;
        if (straight) {
            lat = lat1 + t * bound.dLat;
            lon = lon1 + t * bound.dLon;
            standIn = PixelAround(lon, lat, spread * bound.lon + FlatMapMath::CurveMargin,
                                  spread * bound.lat + FlatMapMath::CurveMargin, px, py);
        }
        if (!standIn) {
            if (!solved) {
                inverse(lat1, lon1, lat2, lon2, az1, az2, dist);
                solved = true;
            }
            double back = 0;
            direct(lat1, lon1, az1, i * (dist / pieces), lat, lon, back);
        }
        if (ownPieces && standIn) {
            // A piece that stays on the pixel its predecessor ended on adds
            // nothing in an opaque colour.
            if (!(prevDrawn && px == prevPx && py == prevPy && RedrawKeepsPixels()))
                LineBetween(prevPx, prevPy, lon, lat, px, py);
            else
                MoveTo(lon, lat);
        } else {
            DrawSegment(prevLat, prevLon, lat, lon);
        }
        // Either way the pen ends on the piece's end.
        prevPx = curPx;
        prevPy = curPy;
        prevDrawn = true;
        prevLat = lat;
        prevLon = lon;
    }
}

void FlatMap::DrawGeodesic(int pieces, double lat1, double lon1, double lat2, double lon2)
{
    DrawCurve(CWorld::InverseGeodesic, CWorld::DirectGeodesic, pieces, lat1, lon1, lat2, lon2);
}

void FlatMap::DrawGreatCircle(int pieces, double lat1, double lon1, double lat2, double lon2)
{
    DrawCurve(CWorld::SphericalInverse, CWorld::SphericalDirect, pieces, lat1, lon1, lat2, lon2);
}

namespace {
// Asks for the memory of a text that is read soon: a long list's labels lie
// far from its records.
inline void PrefetchText(const wxString& text)
{
#if defined(__GNUC__)
    __builtin_prefetch(text.wx_str());
#endif
}
} // namespace

void FlatMap::DrawPointList(const Pointry* points, bool ellipsoid, bool geodesic, int labelMode,
                            int shape)
{
    if (!points || points->empty())
        return;
    if (!screenPixels) {
        DrawRecords(points, ellipsoid, geodesic, labelMode, shape);
        return;
    }
    // The same list drawn again over the same picture at the same view shows
    // what it showed: its pixels come back without a walk over its records.
    const Pointry::Stamp stamp = points->ChangeStamp();
    const std::vector<unsigned long long> key{stamp.list,
                                              stamp.changes,
                                              points->size(),
                                              ellipsoid,
                                              geodesic,
                                              static_cast<unsigned long long>(labelMode),
                                              static_cast<unsigned long long>(shape),
                                              exactCurves,
                                              blockIndex,
                                              typeid(*this).hash_code()};
    KeptDrawing(key, [&] { DrawRecords(points, ellipsoid, geodesic, labelMode, shape); });
}

const RecordBlocks* FlatMap::BlocksFor(const Pointry* points, bool geodesic)
{
    // Only the lines this class draws itself are known to stay in the boxes.
    RecordBlocks::Lines lines = RecordBlocks::Lines::Straight;
    if (!screenPixels || !OwnSegments())
        return nullptr;
    if (geodesic) {
        if (StraightSegments() || typeid(*this) != typeid(FlatMap))
            return nullptr;
        lines = RecordBlocks::Lines::Curves;
    } else if (!StraightSegments()) {
        lines = RecordBlocks::Lines::DateLineSplit;
    }
    const Pointry::Stamp stamp = points->ChangeStamp();
    const std::vector<unsigned long long> key{stamp.list, stamp.changes, points->size(),
                                              static_cast<unsigned long long>(lines)};
    // The records that stay since a stamp of the same list drawn the same
    // way, where only a few at its end changed (a traced point, an undo); 0
    // after any other change.
    const auto tailChanged = [&](const std::vector<unsigned long long>& was,
                                 const Pointry::Stamp& seen) -> size_t {
        if (was.size() != key.size() || was.back() != key.back())
            return 0;
        const size_t unchanged = points->UnchangedSince(seen);
        const size_t remade = points->size() - std::min(unchanged, points->size());
        return remade <= std::max<size_t>(TailRecords, unchanged / 4) ? unchanged : 0;
    };
    const bool drawnBefore = drawnKey == key || tailChanged(drawnKey, drawnStamp) > 0;
    drawnKey = key;
    drawnStamp = stamp;
    if (!blockIndex)
        return nullptr;
    const RecordBlocks::PointFn point = [this](double lat, double lon, double& x, double& y) {
        RecordPoint(lat, lon, x, y);
    };
    if (blocks && blocks->key != key) {
        // Records appended or taken off the end change only the blocks they fall in.
        if (const size_t unchanged = tailChanged(blocks->key, blocks->stamp)) {
            blocks->Update(*points, unchanged, lines, point);
            blocks->key = key;
            blocks->stamp = stamp;
        }
    }
    if (!blocks || blocks->key != key) {
        blocks.reset(); // its memory given back before the new blocks are made
        // A list changed as a whole since its last redraw (a load, a
        // rebuild) is walked record by record: making its blocks costs a few
        // walks, and pays only at the views that follow while it stays as it is.
        if (!drawnBefore)
            return nullptr;
        auto made = std::make_unique<RecordBlocks>();
        made->Build(*points, lines, point);
        ++blocksMade;
        made->key = key;
        made->stamp = stamp;
        blocks = std::move(made);
    }
    return blocks.get();
}

bool FlatMap::PassesOver(const RecordBlocks::Node& block, bool vertexLabels, bool onePixelToo,
                         bool& onePixel)
{
    onePixel = false;
    if (!(block.flags & RecordBlocks::Passable) ||
        (vertexLabels && (block.flags & RecordBlocks::Labelled)))
        return false;
    // The transform is monotonic in each coordinate.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    WorldToPixel(block.x0, block.y0, x0, y0);
    WorldToPixel(block.x1, block.y1, x1, y1);
    const int left = std::min(x0, x1), right = std::max(x0, x1);
    const int top = std::min(y0, y1), bottom = std::max(y0, y1);
    if (HiddenPixels(left, top, right, bottom))
        return true;
    // (A box across a far zoom spans up to 2^31 pixels a side.)
    constexpr int64_t fewPixels = 256;
    if ((int64_t(right) - left + 1) * (int64_t(bottom) - top + 1) <= fewPixels &&
        ShowsDrawColour(left, top, right, bottom))
        return true;
    onePixel = onePixelToo && left == right && top == bottom && RedrawKeepsPixels();
    return onePixel;
}

void FlatMap::DrawRecords(const Pointry* points, bool ellipsoid, bool geodesic, int labelMode,
                          int shape)
{
    // The pieces of one colour go to the buffer in one stroke.
    // The list's labels where there is room for them.
    struct Batch
    {
        PlotPanel& panel;
        bool skipped;
        explicit Batch(PlotPanel& p) : panel(p), skipped(p.skipCrowdedText)
        {
            panel.BeginLineBatch();
            panel.skipCrowdedText = true;
        }
        ~Batch()
        {
            panel.skipCrowdedText = skipped;
            panel.EndLineBatch();
        }
    } batch(*this);
    alignH = 0;
    alignV = 1;
    bool penUp = true;
    double prevLat = 0, prevLon = 0;
    int prevPx = 0, prevPy = 0; // the previous record's pixel
    int sincePulse = 0;
    // A panel that draws its segments its own way gets every one of them.
    const bool ownSegments = OwnSegments();
    auto it = points->begin();
    const auto end = points->end();
    // The labels drawn are asked for this many records before they are drawn.
    const bool markedLabels = labelMode == LabelMode::MarkersAndLabels ||
                              labelMode == LabelMode::LabelsWithDots ||
                              labelMode == LabelMode::AllLabels;
    const bool vertexLabels = labelMode == LabelMode::AllLabels;
    auto ahead = it;
    const auto lookAhead = [&] {
        ahead = it;
        for (int i = 0; markedLabels && i < 16 && ahead != end; ++i)
            ++ahead;
    };
    lookAhead();
    const RecordBlocks* index = BlocksFor(points, geodesic);
    size_t at = 0; // the index of the record it points to
    // The leaf block last found not to be passed over at this view.
    size_t keptLeaf = static_cast<size_t>(-1);
    while (it != end) {
        if (markedLabels && ahead != end) {
            if ((ahead->type == MapPointType::Marked ||
                 (vertexLabels && ahead->type == MapPointType::Vertex)) &&
                !ahead->label.empty())
                PrefetchText(ahead->label);
            ++ahead;
        }
        const MapPoint& record = *it;
        ++it;
        const size_t current = at++;
        if (drawingPulse && ++sincePulse >= 16384) {
            sincePulse = 0;
            drawingPulse();
        }
        if (record.type == MapPointType::Break) {
            penUp = true;
            continue;
        }
        if (record.type == MapPointType::Circle) {
            // Header, centre (carrying the label), then the ring up to a break.
            SetDrawColour(record.colour);
            if (it != end) {
                const wxString label = it->label;
                ++it;
                ++at;
                if (it != end) {
                    const MapPoint* ring = &*it;
                    ++it;
                    ++at;
                    // On the image panel a ring point off the picture is a
                    // break: a ring cut at its start is not drawn from it.
                    if (ring->type == MapPointType::Break) {
                        penUp = true;
                        continue;
                    }
                    if (labelMode == LabelMode::MarkersAndLabels && !label.empty()) {
                        // Standing on the ring's first point, so the ring and
                        // a spoke to that point never run through the text.
                        MoveTo(ring->lon, ring->lat);
                        alignV = 0;
                        DrawText(label);
                        alignV = 1;
                    }
                    MoveTo(ring->lon, ring->lat);
                    while (it != end && it->type != MapPointType::Break) {
                        const MapPoint* next = &*it;
                        ++it;
                        ++at;
                        DrawSegment(ring->lat, ring->lon, next->lat, next->lon);
                        ring = next;
                    }
                    if (it != end) {
                        ++it; // the closing break
                        ++at;
                    }
                }
            }
            penUp = true;
            continue;
        }
        SetDrawColour(record.colour);
        int px = 0, py = 0;
        double x = 0, y = 0;
        RecordPoint(record.lat, record.lon, x, y);
        WorldToPixel(x, y, px, py);
        if (screenPixels && ownSegments && !penUp && RedrawKeepsPixels() &&
            ((std::abs(px - prevPx) <= 2 && std::abs(py - prevPy) <= 2) ||
             (!geodesic && StraightSegments() && PlotMath::Unclamped(px) &&
              PlotMath::Unclamped(py) && PlotMath::Unclamped(prevPx) &&
              PlotMath::Unclamped(prevPy)))) {
            // What any piece of line between these pixels shows, within a
            // pixel: the straight line, and a run of records on one pixel
            // that pixel. (Pixels too far off for an int are drawn from
            // their world points, in double precision.)
            LineBetween(prevPx, prevPy, x, y, px, py);
        } else if (penUp) {
            DrawMarker(record.lat, record.lon, record.colour, wxEmptyString, MarkerShape::Dot);
        } else if (!geodesic) {
            DrawSegment(prevLat, prevLon, record.lat, record.lon);
        } else {
            const int n = FlatMapMath::GeodesicPieces(record.lat - prevLat, record.lon - prevLon);
            if (ellipsoid)
                DrawGeodesic(n, prevLat, prevLon, record.lat, record.lon);
            else
                DrawGreatCircle(n, prevLat, prevLon, record.lat, record.lon);
        }
        if (record.type == MapPointType::Marked) {
            switch (labelMode) {
            case LabelMode::MarkersAndLabels:
            case LabelMode::AllLabels:
                DrawMarker(record.lat, record.lon, record.colour, record.label, shape);
                break;
            case LabelMode::LabelsWithDots:
                if (record.label.empty())
                    DrawMarker(record.lat, record.lon, record.colour, wxEmptyString, shape);
                else
                    DrawMarker(record.lat, record.lon, record.colour, record.label,
                               MarkerShape::Dot);
                break;
            case LabelMode::LinesOnly:
                break;
            default:
                DrawMarker(record.lat, record.lon, record.colour, wxEmptyString, shape);
                break;
            }
        } else if (record.type == MapPointType::Vertex && labelMode == LabelMode::AllLabels &&
                   !record.label.empty()) {
            DrawMarker(record.lat, record.lon, record.colour, record.label, MarkerShape::Dot);
        }
        prevLat = record.lat;
        prevLon = record.lon;
        prevPx = px;
        prevPy = py;
        penUp = false;
        if (index && (current >> RecordBlocks::LeafBits) != keptLeaf) {
            // The largest block around this record that the view shows within
            // this record's pixel, not at all, or on a few pixels that show
            // its colour already: its records after this one add nothing but
            // that pixel.
            int level = -1;
            bool onePixel = false;
            for (int k = 0; k < index->Levels(); ++k) {
                bool one = false;
                if (!PassesOver(index->Block(k, current), vertexLabels, true, one))
                    break;
                level = k;
                onePixel = one;
            }
            if (level < 0) {
                keptLeaf = current >> RecordBlocks::LeafBits;
                continue;
            }
            size_t blockEnd = index->BlockEnd(level, current);
            if (blockEnd <= current + 1)
                continue;
            if (onePixel) // the pixel that the records' lines set
                LineBetween(px, py, x, y, px, py);
            // Then the blocks after it whose lines change no pixel.
            while (blockEnd < index->Records()) {
                int next = -1;
                for (int k = 0; k < index->Levels() &&
                                blockEnd % (size_t(1) << RecordBlocks::Shift(k)) == 0;
                     ++k) {
                    const RecordBlocks::Node& block = index->Block(k, blockEnd);
                    bool one = false;
                    if (!(block.flags & RecordBlocks::Joined) ||
                        !PassesOver(block, vertexLabels, false, one))
                        break;
                    next = k;
                }
                if (next < 0)
                    break;
                blockEnd = index->BlockEnd(next, blockEnd);
            }
            it = index->At(blockEnd, end);
            const RecordBlocks::Point& last = index->Before(blockEnd);
            sincePulse += static_cast<int>(blockEnd - at);
            at = blockEnd;
            RecordPoint(last.lat, last.lon, x, y);
            WorldToPixel(x, y, px, py);
            MoveTo(x, y);
            prevLat = last.lat;
            prevLon = last.lon;
            prevPx = px;
            prevPy = py;
            // The labels are asked for from here on, without a walk ahead.
            ahead = it;
        }
    }
}
