/*
 * Draws plots into an off-screen bitmap held by a memory DC and copies it to the window at each
 * paint. SetRange maps world coordinates to buffer pixels, with y growing upward, and
 * MoveTo/LineTo keep a current point in both world and pixel form. When the buffer is a plain
 * cairo image surface, lines and pixels are written straight into its memory between BeginDirect
 * and EndDirect; translucent pixels collect in a layer and are blended once per colour run.
 * Otherwise drawing goes through the toolkit, and every toolkit call is preceded by
 * PrepareToolkitDrawing so that direct writes are announced and a deferred colour is applied. Text
 * is measured once per string, skipped where it would overlap earlier labels, and KeptDrawing
 * replays a whole drawing from saved pixels when its setting and starting pixels repeat.
 */
#include "PlotPanel.h"

#include "HeldErrors.h"
#include "LinePixels.h"
#include "OutOfMemory.h"
#include "LeftoverNotes.h"
#include "SafeFileWriter.h"
#include "FileMessages.h"
#include "pwxFileCommon.h"

#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

// Save-dialog filter: each label is paired with one extension, and BitmapTypeFromExt recognises
// every one of them.
const wxString PictureSaveWildcard =
    "PNG - Portable Network Graphics|*.png|JPG - JPEG Format|*.jpg|BMP - Windows "
    "Bitmap|*.bmp|TIF - Tagged Image File Format|*.tif|TGA - Truevision Targa|*.tga";
// The default extension, given without its dot.
const wxString PictureExtension = "png";
const wxString PictureSaveTitle = "Save Image As ...";
// Open-dialog filter: the first entry offers all formats at once, and the jpeg/tiff spellings are
// also mapped by BitmapTypeFromExt.
const wxString PictureOpenWildcard =
    "All Image Files|*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.tga|PNG - Portable Network "
    "Graphics|*.png|JPG - JPEG Format|*.jpg;*.jpeg|BMP - Windows Bitmap|*.bmp|TIF - Tagged "
    "Image File Format|*.tif;*.tiff|TGA - Truevision Targa|*.tga";

// The extension is lowercased first, so "Plot.JPG" gives JPEG; a missing or unknown extension
// gives wxBITMAP_TYPE_INVALID, which ImageSaveTarget turns into an appended ".png".
wxBitmapType BitmapTypeFromExt(const wxString& path)
{
    const wxString ext = psFileCommon::GetExtension(path).Lower();
    if (ext == "jpg" || ext == "jpeg")
        return wxBITMAP_TYPE_JPEG;
    if (ext == "png")
        return wxBITMAP_TYPE_PNG;
    if (ext == "tif" || ext == "tiff")
        return wxBITMAP_TYPE_TIFF;
    if (ext == "tga")
        return wxBITMAP_TYPE_TGA;
    if (ext == "bmp")
        return wxBITMAP_TYPE_BMP;
    return wxBITMAP_TYPE_INVALID;
}

namespace PlotMath {

// Pixels per world unit across the span. A zero or non-finite span counts as 1 so the result stays
// finite: 800 pixels over 0..200 give 4, and over 5..5 give 800.
double Scale(int pixels, double lo, double hi)
{
    double span = hi - lo;
    if (span == 0 || !std::isfinite(span))
        span = 1;
    return pixels / span;
}

// Cuts the line ends (x0, y0, x1, y1) to the box widened by margin on every side, moving each end
// that lies outside onto the widened edge. Returns false for non-finite ends or a line wholly
// outside. Example: (-10,5)-(10,5) against box (0,0,20,20) with margin 0 gives t0 = 0.5 on x, so
// the line becomes (0,5)-(10,5).
bool CutToBox(double ends[4], const wxRect& box, double margin)
{
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(ends[i]))
            return false;
    const double lo[2] = {box.x - margin, box.y - margin};
    const double hi[2] = {box.x + box.width + margin, box.y + box.height + margin};
    const double d[2] = {ends[2] - ends[0], ends[3] - ends[1]};
    double t0 = 0, t1 = 1;
    // For each axis, narrows [t0, t1], the part of the line's parameter range that lies between
    // that axis's two edges.
    for (int axis = 0; axis < 2; ++axis) {
        const double start = ends[axis];
        // A line parallel to this axis is either wholly between its edges or wholly outside them.
        if (d[axis] == 0) {
            if (start < lo[axis] || start > hi[axis])
                return false;
            continue;
        }
        double a = (lo[axis] - start) / d[axis], b = (hi[axis] - start) / d[axis];
        // A negative direction meets the high edge first, so the two parameters are put in order.
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (t0 > t1)
        return false;
    // Both new ends are computed from the original start, which is kept before ends[0] and ends[1]
    // are overwritten.
    const double x0 = ends[0], y0 = ends[1];
    if (t1 < 1) {
        ends[2] = x0 + t1 * d[0];
        ends[3] = y0 + t1 * d[1];
    }
    if (t0 > 0) {
        ends[0] = x0 + t0 * d[0];
        ends[1] = y0 + t0 * d[1];
    }
    return true;
}

// Floors the buffer at 20 x 20, so a hidden or collapsed panel still gets a bitmap: a client of
// (0, 300) gives (20, 300).
wxSize BufferSize(const wxSize& client)
{
    return wxSize(std::max(20, client.x), std::max(20, client.y));
}

// A buffer wider than 800 pixels (width less one above 799) gets markers of half size 3, any other
// 2.
int MarkerHalfSize(int bufferWidthLess1) { return bufferWidthLess1 > 799 ? 3 : 2; }

// A fiftieth of the buffer height, times scale, truncated, and at least 4: a height less one of
// 599 with scale 1 gives 11.
int FontPixels(int bufferHeightLess1, double scale)
{
    return std::max(4, static_cast<int>(bufferHeightLess1 * scale / 50));
}

// The amount to subtract from the anchor to reach the text's top-left: alignH 0, 1 and 2 anchor
// the left, centre and right, and alignV 0 the bottom, 1 the middle, any other value the top. A 40
// x 12 text with (1, 0) gives (20, 12).
wxPoint TextOffset(int alignH, int alignV, int textWidth, int textHeight)
{
    const int dx = alignH == 1 ? textWidth / 2 : alignH == 2 ? textWidth : 0;
    const int dy = alignV == 0 ? textHeight : alignV == 1 ? textHeight / 2 : 0;
    return wxPoint(dx, dy);
}

// A recognised extension is kept as given; any other path gets ".png" appended and appended set,
// so "plot" becomes "plot.png" and "plot.gif" becomes "plot.gif.png".
SaveTarget ImageSaveTarget(const wxString& path)
{
    const wxBitmapType type = BitmapTypeFromExt(path);
    if (type != wxBITMAP_TYPE_INVALID)
        return {path, type, false};
    return {path + ".png", wxBITMAP_TYPE_PNG, true};
}

} // namespace PlotMath

// Only the path of the save target, as the dialogs show it.
wxString PictureSavePath(const wxString& path) { return PlotMath::ImageSaveTarget(path).path; }

namespace {
// Coordinates the toolkit's fixed-point numbers hold exactly, with room.
bool Modest(int v) { return v > -(1 << 22) && v < (1 << 22); }
// How far a line's ends may lie from the clip once cut: their pixels stay
// exact in doubles, and the line's arithmetic in wide integers.
constexpr double FarPixels = 1LL << 39;
} // namespace

wxIMPLEMENT_ABSTRACT_CLASS(PlotPanel, wxPanel);

// The erase handler does nothing and OnPaint covers the whole buffer area, so the window is
// painted only from the buffer.
wxBEGIN_EVENT_TABLE(PlotPanel, wxPanel) EVT_ERASE_BACKGROUND(PlotPanel::OnEraseBackground)
    EVT_PAINT(PlotPanel::OnPaint) EVT_MOUSE_EVENTS(PlotPanel::OnMouse) wxEND_EVENT_TABLE()

        PlotPanel::PlotPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel")
{
    // With this style the panel paints every pixel itself, and the toolkit does not clear the
    // window first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Called with its class name: from the constructor, this class's InitBuffer runs, never an
    // override.
    PlotPanel::InitBuffer();
}

// EndDirect runs first so a pending translucent layer is blended and the surface marked dirty
// while it still exists; the bitmap is unselected from the DC before either is deleted.
PlotPanel::~PlotPanel()
{
    EndDirect();
    if (memDC)
        memDC->SelectObject(wxNullBitmap);
    delete backgroundBrush;
    delete bufferBitmap;
    delete memDC;
}

// Rebuilds the buffer at the floored client size. Everything tied to the old DC or its pixels
// (text extents, character widths, placed-label boxes, text layouts, queued end pixels, a deferred
// colour) is dropped before the old bitmap goes, and ResetPlot then restores the plot defaults.
void PlotPanel::InitBuffer()
{
    EndDirect();
    textExtents.clear(); // a new DC
    ForgetTextMetrics();
    drawnText.Clear(PlotMath::BufferSize(GetClientSize()));
    layouts.NewTarget();
    batchPixels.clear(); // pixels meant for the old buffer
    colourPending = false;
    if (memDC)
        memDC->SelectObject(wxNullBitmap);
    delete bufferBitmap;
    bufferBitmap = nullptr;
    delete memDC;
    memDC = nullptr;

    const wxSize size = PlotMath::BufferSize(GetClientSize());
    // A depth of -1 takes the screen's depth.
    bufferBitmap = new wxBitmap(size.x, size.y, -1);
    memDC = new wxMemoryDC();
    memDC->SelectObject(*bufferBitmap);
    // The sizes, pen and plot defaults below all need a working DC.
    if (!memDC->IsOk())
        return;
    // The memory DC antialiases by default; the pixel rules need crisp lines.
    if (wxGraphicsContext* gc = memDC->GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
    memDC->SetBackground(*wxWHITE_BRUSH);
    memDC->Clear();
    memDC->SetMapMode(wxMM_TEXT);

    // The sizes come from the DC itself, which may differ from the requested size.
    const wxSize dcSize = memDC->GetSize();
    bufferWidthLess1 = dcSize.x - 1;
    bufferHeightLess1 = dcSize.y - 1;
    markerHalf = PlotMath::MarkerHalfSize(bufferWidthLess1);

    memDC->SetPen(wxNullPen);
    pen = *wxBLACK_PEN;
    pen.SetJoin(wxJOIN_ROUND);
    pen.SetStyle(wxPENSTYLE_SOLID);
    memDC->SetPen(pen);
    memDC->SetBrush(wxNullBrush);
    brush = *wxWHITE_BRUSH;
    memDC->SetBrush(brush);
    memDC->SetTextForeground(*wxBLACK);
    // Transparent background mode draws text without filling its box.
    memDC->SetBackgroundMode(wxTRANSPARENT);
    ResetPlot();
}

// Restores the defaults: black, alignment (0, 0), a plot box of the whole buffer, an aspect of 4:3
// (taken through float, so 1.3333333730697632), no clip, a world range of 0..100*aspect by 0..100,
// the default font, and the current point at (xMin, yMin), the bottom-left pixel by LineTo's
// mapping.
void PlotPanel::ResetPlot()
{
    SetDrawColour(*wxBLACK);
    alignH = 0;
    alignV = 0;
    plotRight = bufferWidthLess1;
    plotBottom = bufferHeightLess1;
    aspect = static_cast<double>(4.0f / 3.0f);
    // Direct access reads the clip only when it opens, so it is closed before the clip changes.
    EndDirect(); // the clip changes
    if (memDC)
        memDC->DestroyClippingRegion();
    clipBox = wxRect(0, 0, bufferWidthLess1 + 1, bufferHeightLess1 + 1);
    SetRange(0, 100 * aspect, 0, 100);
    InitFont();
    MoveTo(xMin, yMin);
}

// The scales are taken from plotRight and plotBottom as they stand now; after either changes,
// SetRange must be called again. Example: plotRight 799 over 0..133.33 gives about 5.99 pixels per
// unit.
void PlotPanel::SetRange(double xMinimum, double xMaximum, double yMinimum, double yMaximum)
{
    xMin = xMinimum;
    xMax = xMaximum;
    yMin = yMinimum;
    yMax = yMaximum;
    pixPerX = PlotMath::Scale(plotRight, xMin, xMax);
    pixPerY = PlotMath::Scale(plotBottom, yMin, yMax);
}

// The inverse of LineTo's mapping, with rows counted down from plotBottom: for plotBottom 599 and
// y over 0..100, pixPerY is 5.99 and row 0 maps to y = 100.
void PlotPanel::PixelToWorld(int px, int py, double& x, double& y) const
{
    // A plot box of one pixel has no scale; its one pixel is the minimum.
    x = pixPerX != 0 ? px / pixPerX + xMin : xMin;
    y = pixPerY != 0 ? (plotBottom - py) / pixPerY + yMin : yMin;
}

// Sets the current point in world and pixel form alike; nothing is drawn.
void PlotPanel::MoveTo(double x, double y)
{
    curX = x;
    curY = y;
    WorldToPixel(x, y, curPx, curPy);
}

// Opens raw access to the buffer's cairo image surface, only where writing pixels gives what the
// toolkit would draw. Returns true at once when access is already open. The clip is recorded as
// integer bounds, right and bottom exclusive, and EndDirect must run before the toolkit draws
// again.
bool PlotPanel::BeginDirect()
{
    if (direct.pixels)
        return true;
    if (!memDC || !memDC->IsOk())
        return false;
    wxGraphicsContext* gc = memDC->GetGraphicsContext();
    // The toolkit's context here wraps a cairo context; without one there is no surface to write.
    auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (!cr)
        return false;
    cairo_surface_t* surface = cairo_get_target(cr);
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    // Only 32-bit pixels, which the uint32_t writes below assume.
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    // Only the plain case: device pixels, crisp, opaque paint over the buffer.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double offsetX = 0, offsetY = 0, scaleX = 0, scaleY = 0;
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    // Any transform, device offset or scale, antialiasing, or operator other than OVER sends
    // drawing back to the toolkit.
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != 0 || m.y0 != 0 ||
        offsetX != 0 || offsetY != 0 || scaleX != 1 || scaleY != 1 ||
        cairo_get_antialias(cr) != CAIRO_ANTIALIAS_NONE ||
        cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return false;
    int left = 0, top = 0;
    int right = cairo_image_surface_get_width(surface);
    int bottom = cairo_image_surface_get_height(surface);
    // An empty rectangle list means nothing is visible; a single rectangle on whole pixels is
    // intersected with the surface; fractional edges, several rectangles or a failed query fall
    // back to the toolkit. The clamp to plus or minus 1e9 keeps the int casts in range.
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    bool usable = clip && clip->status == CAIRO_STATUS_SUCCESS;
    if (usable && clip->num_rectangles == 0) {
        right = left; // nothing is visible
        bottom = top;
    } else if (usable && clip->num_rectangles == 1) {
        const cairo_rectangle_t& r = clip->rectangles[0];
        const double x2 = r.x + r.width, y2 = r.y + r.height;
        usable = r.x == std::floor(r.x) && r.y == std::floor(r.y) && x2 == std::floor(x2) &&
                 y2 == std::floor(y2);
        if (usable) {
            left = std::max(left, static_cast<int>(std::max(r.x, -1e9)));
            top = std::max(top, static_cast<int>(std::max(r.y, -1e9)));
            right = std::min(right, static_cast<int>(std::min(x2, 1e9)));
            bottom = std::min(bottom, static_cast<int>(std::min(y2, 1e9)));
        }
    } else {
        usable = false;
    }
    if (clip)
        cairo_rectangle_list_destroy(clip);
    if (!usable)
        return false;
    // Pending cairo drawing is finished before its memory is read or written.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data)
        return false;
    direct.surface = surface;
    direct.pixels = reinterpret_cast<uint32_t*>(data);
    // The stride comes in bytes; dividing by 4 gives pixels per row, the unit of every offset
    // below.
    direct.stride = cairo_image_surface_get_stride(surface) / 4;
    direct.cells =
        static_cast<size_t>(direct.stride) * static_cast<size_t>(cairo_image_surface_get_height(surface));
    // The layer needs one mark per cell of the surface.
    if (!drawOpaque)
        SizeLayer(); // the layer is made only for a translucent colour
    direct.clipLeft = left;
    direct.clipTop = top;
    // The max keeps an empty clip empty rather than inverted.
    direct.clipRight = std::max(left, right);
    direct.clipBottom = std::max(top, bottom);
    // EndDirect marks the surface dirty only when something was written.
    direct.written = false;
    return true;
}

// Blends any pending layer while the pixels are still reachable, tells cairo of direct writes so
// its cached copies are dropped, and resets direct, whose null pixels then mean closed. Does
// nothing more when access is not open.
void PlotPanel::EndDirect()
{
    FlushLayer();
    if (direct.surface && direct.written)
        cairo_surface_mark_dirty(direct.surface);
    direct = DirectBuffer();
}

// Must run before any call on memDC: it closes direct access and gives the toolkit a colour
// deferred during a line batch.
void PlotPanel::PrepareToolkitDrawing()
{
    EndDirect();
    if (colourPending)
        ApplyDrawColour();
}

// Sets one pixel in the draw colour. Coordinates the toolkit cannot hold are ignored; direct
// access writes the pixel only inside the clip.
void PlotPanel::DrawPixel(int px, int py)
{
    if (!memDC)
        return;
    if (!Modest(px) || !Modest(py))
        return; // far outside the clip, where the toolkit's numbers overflow
    const bool directColour = DirectColour();
    if (directColour)
        FlushLineBatch(); // end pixels of lines the toolkit drew go first
    if (directColour && BeginDirect()) {
        if (px >= direct.clipLeft && px < direct.clipRight && py >= direct.clipTop &&
            py < direct.clipBottom)
            SetDirectPixel(static_cast<size_t>(py) * direct.stride + px);
        // Inside a line batch, direct access stays open from call to call; otherwise it is closed
        // at once.
        if (lineBatchDepth == 0)
            EndDirect();
        return;
    }
    PrepareToolkitDrawing();
    memDC->DrawPoint(px, py);
}

// Draws from the current pixel to (px, py), end pixel included, without moving the current point.
// Ends too far for the toolkit go to StrokeWide. Directly, a line whose bounding box is wholly
// outside the clip writes nothing, and an opaque line wholly inside writes every pixel unchecked.
void PlotPanel::StrokeTo(int px, int py)
{
    if (!memDC)
        return;
    if (!(Modest(curPx) && Modest(curPy) && Modest(px) && Modest(py))) {
        StrokeWide(curPx, curPy, px, py);
        return;
    }
    const bool directColour = DirectColour();
    if (directColour)
        FlushLineBatch(); // end pixels of lines the toolkit drew go first
    if (directColour && BeginDirect()) {
        // The line's pixels lie within the columns and rows of its ends; the
        // toolkit sets those of them inside the clip.
        const int left = std::min(curPx, px), right = std::max(curPx, px);
        const int top = std::min(curPy, py), bottom = std::max(curPy, py);
        const DirectBuffer& d = direct;
        const bool inside =
            left >= d.clipLeft && right < d.clipRight && top >= d.clipTop && bottom < d.clipBottom;
        const bool outside =
            right < d.clipLeft || left >= d.clipRight || bottom < d.clipTop || top >= d.clipBottom;
        if (inside && drawOpaque) {
            uint32_t* pixels = d.pixels;
            const size_t stride = static_cast<size_t>(d.stride);
            const uint32_t colour = drawPixel;
            LinePixels::ForEach(curPx, curPy, px, py,
                                [&](int x, int y) { pixels[y * stride + x] = colour; });
            direct.written = true;
        } else if (!outside) {
            // A line whose width plus height is at most 4096 is walked whole with a test per
            // pixel; a longer one only within the clip.
            StrokeDirect(px, py, inside, right - left + bottom - top <= 4096);
        }
        if (lineBatchDepth == 0)
            EndDirect();
        return;
    }
    PrepareToolkitDrawing();
    // The graphics context is used only inside a batch; outside one, DrawLine leaves its last
    // pixel unset, so DrawPoint adds it.
    wxGraphicsContext* gc = lineBatchDepth > 0 ? memDC->GetGraphicsContext() : nullptr;
    if (!gc) {
        memDC->DrawLine(curPx, curPy, px, py);
        memDC->DrawPoint(px, py);
        return;
    }
    // The line as DrawLine strokes it; its end pixel joins the batch.
    gc->StrokeLine(curPx, curPy, px, py);
    const wxPoint end(px, py);
    // A polyline's shared end, given twice in a row, is queued once.
    if (batchPixels.empty() || batchPixels.back() != end)
        batchPixels.push_back(end);
}

// Sets a line's pixels through direct access: an opaque colour is written in place, a translucent
// one goes through SetDirectPixel.
void PlotPanel::StrokeDirect(int px, int py, bool inside, bool shortLine)
{
    const DirectBuffer& d = direct;
    const size_t stride = static_cast<size_t>(d.stride);
    const auto stroke = [&](const auto& set) {
        if (inside) {
            LinePixels::ForEach(curPx, curPy, px, py, [&](int x, int y) { set(y * stride + x); });
        } else if (shortLine) {
            // Across the clip's edge: a short line is walked whole, a long
            // one only where it is inside.
            const int cl = d.clipLeft, ct = d.clipTop, cr = d.clipRight, cb = d.clipBottom;
            LinePixels::ForEach(curPx, curPy, px, py, [&](int x, int y) {
                if (x >= cl && x < cr && y >= ct && y < cb)
                    set(y * stride + x);
            });
        } else {
            LinePixels::ForEachIn(curPx, curPy, px, py, d.clipLeft, d.clipTop, d.clipRight,
                                  d.clipBottom, [&](int x, int y) { set(y * stride + x); });
        }
    };
    if (drawOpaque) {
        uint32_t* pixels = d.pixels;
        const uint32_t colour = drawPixel;
        stroke([pixels, colour](size_t offset) { pixels[offset] = colour; });
        direct.written = true;
    } else {
        stroke([this](size_t offset) { SetDirectPixel(offset); });
    }
}

// Draws between ends held in 64 bits, visiting only the pixels inside the clip, so a far line
// costs no more than its visible part.
void PlotPanel::StrokeWide(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    if (!memDC)
        return;
    if (DirectColour())
        FlushLineBatch();
    if (DirectColour() && BeginDirect()) {
        const DirectBuffer& d = direct;
        const size_t stride = static_cast<size_t>(d.stride);
        LinePixels::ForEachIn(x0, y0, x1, y1, d.clipLeft, d.clipTop, d.clipRight, d.clipBottom,
                              [&](int x, int y) { SetDirectPixel(y * stride + x); });
        if (lineBatchDepth == 0)
            EndDirect();
        return;
    }
    // The toolkit's numbers cannot hold the ends: the pixels in the clip,
    // each a square as DrawPoint fills it, in one fill.
    PrepareToolkitDrawing();
    // End pixels queued earlier are filled before this line.
    FlushLineBatch();
    wxGraphicsContext* gc = memDC->GetGraphicsContext();
    wxRect clip = clipBox;
    // An empty clipBox stands for the whole buffer here, as in DrawText.
    if (clip.IsEmpty())
        clip = wxRect(0, 0, bufferWidthLess1 + 1, bufferHeightLess1 + 1);
    std::vector<wxPoint> pixels;
    LinePixels::ForEachIn(x0, y0, x1, y1, clip.x, clip.y, clip.GetRight() + 1,
                          clip.GetBottom() + 1,
                          [&](int x, int y) { pixels.emplace_back(x, y); });
    if (!gc) {
        for (const wxPoint& p : pixels)
            memDC->DrawPoint(p);
        return;
    }
    FillPixels(*gc, pixels);
}

// The fill takes the DC's brush, so the pen's colour is set as the brush with no outline, and the
// DC's pen and brush are restored after, for the next toolkit drawing.
void PlotPanel::FillPixels(wxGraphicsContext& gc, const std::vector<wxPoint>& pixels)
{
    if (pixels.empty())
        return;
    // Each as DrawPoint fills it: a 1 x 1 rectangle in the pen's colour
    // without an outline, all in one fill (a pixel given twice is filled once).
    wxGraphicsPath path = gc.CreatePath();
    for (const wxPoint& p : pixels)
        path.AddRectangle(p.x, p.y, 1, 1);
    const wxPen oldPen = memDC->GetPen();
    const wxBrush oldBrush = memDC->GetBrush();
    memDC->SetBrush(wxBrush(oldPen.GetColour()));
    memDC->SetPen(*wxTRANSPARENT_PEN);
    gc.FillPath(path, wxWINDING_RULE);
    memDC->SetPen(oldPen);
    memDC->SetBrush(oldBrush);
}

namespace {
// The library's product of two 8-bit values, rounded as it rounds it.
inline uint32_t MultiplyUnit(uint32_t x, uint32_t a)
{
    // x times a over 255, rounded: 128 x 128 gives t = 16512, then (16512 + 64) >> 8 = 64, near
    // 64.25; 255 x 255 gives 255.
    const uint32_t t = x * a + 0x80;
    return (t + (t >> 8)) >> 8;
}
} // namespace

// Blends the run's source colour once over each marked pixel, channel by channel and capped at
// 255, and clears the marks for the next run. With red at alpha 128 (source 0x80800000) over
// white, keep is 127 and each of blue and green becomes 127, so the pixel becomes 0xFFFF7F7F.
// Without direct access only the marks are cleared.
void PlotPanel::FlushLayer()
{
    if (layer.pixels.empty())
        return;
    if (direct.pixels) {
        // Source over destination, as the toolkit's library blends a
        // translucent colour over each pixel of a path it fills once.
        const uint32_t s = layer.source, keep = 255 - (s >> 24);
        for (const uint32_t offset : layer.pixels) {
            const uint32_t d = direct.pixels[offset];
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8)
                out |= std::min<uint32_t>(255, ((s >> shift) & 0xFF) +
                                                   MultiplyUnit((d >> shift) & 0xFF, keep))
                       << shift;
            direct.pixels[offset] = out;
            layer.marks[offset] = 0;
        }
        direct.written = true;
    } else {
        for (const uint32_t offset : layer.pixels)
            layer.marks[offset] = 0;
    }
    layer.pixels.clear();
}

// Fills the queued end pixels in one path, after direct access closes so the toolkit's fill is not
// overwritten; the queue is then emptied.
void PlotPanel::FlushLineBatch()
{
    if (batchPixels.empty())
        return;
    wxGraphicsContext* gc = memDC ? memDC->GetGraphicsContext() : nullptr;
    if (gc && !batchPixels.empty()) {
        EndDirect();
        FillPixels(*gc, batchPixels); // the end pixels
    }
    batchPixels.clear();
}

// Batches nest; only the outermost EndLineBatch finishes the batch.
void PlotPanel::BeginLineBatch() { ++lineBatchDepth; }

// An unmatched call does nothing; the outermost one applies a deferred colour and fills the queued
// end pixels.
void PlotPanel::EndLineBatch()
{
    if (lineBatchDepth > 0 && --lineBatchDepth == 0) {
        PrepareToolkitDrawing();
        FlushLineBatch();
    }
}

// Draws from the current point to world (x, y). Far ends are mapped in doubles, cut to the clip
// widened by FarPixels, rounded to 64 bits and drawn by StrokeWide. The current point moves to (x,
// y) whether anything was drawn or not, so the next segment starts there.
void PlotPanel::LineTo(double x, double y)
{
    int px = 0, py = 0;
    WorldToPixel(x, y, px, py);
    if (Modest(curPx) && Modest(curPy) && Modest(px) && Modest(py)) {
        StrokeTo(px, py);
    } else if (memDC) {
        // Far ends: the line between their pixels, taken in double precision
        // (an int would overflow, and the toolkit's numbers far sooner).
        double ends[4] = {(curX - xMin) * pixPerX, plotBottom - (curY - yMin) * pixPerY,
                          (x - xMin) * pixPerX, plotBottom - (y - yMin) * pixPerY};
        if (PlotMath::CutToBox(ends, clipBox, FarPixels)) {
            int64_t e[4];
            for (int i = 0; i < 4; ++i)
                e[i] = PlotMath::RoundWide(ends[i]);
            StrokeWide(e[0], e[1], e[2], e[3]);
        }
    }
    curX = x;
    curY = y;
    curPx = px;
    curPy = py;
}

// The world point follows from the pixel through PixelToWorld.
void PlotPanel::MoveToPx(int px, int py)
{
    curPx = px;
    curPy = py;
    PixelToWorld(px, py, curX, curY);
}

void PlotPanel::LineToPx(int px, int py)
{
    StrokeTo(px, py);
    MoveToPx(px, py);
}

// Draws from a given pixel and leaves the current point at world (x, y) with exactly pixel (px,
// py), with no mapping between them.
void PlotPanel::LineBetween(int fromPx, int fromPy, double x, double y, int px, int py)
{
    curPx = fromPx;
    curPy = fromPy;
    StrokeTo(px, py);
    curX = x;
    curY = y;
    curPx = px;
    curPy = py;
}

// True only where direct access works, the rectangle (bounds inclusive) lies inside the clip, and
// every pixel in it holds the opaque draw colour or, for a translucent run, is marked in the
// layer. The scan stops at the first pixel that differs.
bool PlotPanel::ShowsDrawColour(int left, int top, int right, int bottom)
{
    if (!DirectColour() || !BeginDirect())
        return false;
    const DirectBuffer& d = direct;
    bool shows =
        left >= d.clipLeft && right < d.clipRight && top >= d.clipTop && bottom < d.clipBottom;
    // Each pixel in the colour, or in a translucent run's layer.
    const auto every = [&](const auto* pixels, const auto& drawn) {
        for (int y = top; shows && y <= bottom; ++y) {
            const auto* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(d.stride);
            for (int x = left; shows && x <= right; ++x)
                shows = drawn(row[x]);
        }
    };
    if (drawOpaque)
        every(d.pixels, [this](uint32_t pixel) { return pixel == drawPixel; });
    else
        every(layer.marks.data(), [](uint8_t mark) { return mark != 0; });
    if (lineBatchDepth == 0)
        EndDirect();
    return shows;
}

// Queued toolkit drawing is finished under the old clip first. The DC clip spans plotRight x
// plotBottom pixels from the origin, so column plotRight and row plotBottom lie outside; clipBox
// mirrors it, cut to the buffer.
void PlotPanel::ClipToPlotBox()
{
    PrepareToolkitDrawing();
    FlushLineBatch();
    if (!memDC)
        return;
    memDC->DestroyClippingRegion();
    memDC->SetClippingRegion(0, 0, plotRight, plotBottom);
    clipBox = wxRect(0, 0, plotRight, plotBottom)
                  .Intersect(wxRect(0, 0, bufferWidthLess1 + 1, bufferHeightLess1 + 1));
}

void PlotPanel::SelectPen()
{
    if (memDC)
        memDC->SetPen(pen);
}

// Blends the run only when the colour changes, comparing RGBA, so overlapping shapes in one
// translucent colour have each pixel blended once.
void PlotPanel::EndRunBefore(const wxColour& colour)
{
    // A translucent run ends with its colour.
    if (!(colour.IsOk() && colour.GetRGBA() == drawColour.GetRGBA()))
        FlushLayer();
}

// A run already holding pixels keeps its source. The packed source is alpha then premultiplied
// red, green and blue: red at alpha 128 gives 0x80800000.
void PlotPanel::StartTranslucentRun()
{
    if (direct.pixels)
        SizeLayer();
    if (!drawColour.IsOk() || !layer.pixels.empty())
        return;
    // Premultiplied in 16 bits and cut to 8, as the library makes a colour
    // from the toolkit's.
    const double alpha = drawColour.Alpha() / 255.0;
    const auto part = [alpha](unsigned char c, int shift) {
        return static_cast<uint32_t>(static_cast<uint16_t>(c / 255.0 * alpha * 65535.0 + 0.5) >> 8)
               << shift;
    };
    layer.source = static_cast<uint32_t>(static_cast<uint16_t>(alpha * 65535.0 + 0.5) >> 8) << 24 |
                   part(drawColour.Red(), 16) | part(drawColour.Green(), 8) |
                   part(drawColour.Blue(), 0);
}

// Reallocated, zeroed, only when the surface's cell count changes.
void PlotPanel::SizeLayer()
{
    if (layer.marks.size() != direct.cells)
        layer.marks.assign(direct.cells, 0);
}

// An opaque colour packs as 0xAARRGGBB with alpha 0xFF: (0, 128, 255) gives 0xFF0080FF; a
// translucent one packs as 0 and starts a run. Inside a line batch the pen is left for
// PrepareToolkitDrawing to update.
void PlotPanel::ChangeDrawColour(const wxColour& colour)
{
    if (!layer.pixels.empty())
        EndRunBefore(colour);
    drawColour = colour;
    drawOpaque = colour.IsOk() && colour.Alpha() == wxALPHA_OPAQUE;
    drawPixel = drawOpaque ? 0xFF000000u | static_cast<uint32_t>(colour.Red()) << 16 |
                                 static_cast<uint32_t>(colour.Green()) << 8 | colour.Blue()
                           : 0;
    if (!drawOpaque)
        StartTranslucentRun();
    if (lineBatchDepth > 0) {
        colourPending = true; // given to the toolkit when it draws next
        return;
    }
    ApplyDrawColour();
}

// Returns early when the pen, the DC's pen and the text colour already match. Otherwise queued end
// pixels are filled first, in the colour of their lines.
void PlotPanel::ApplyDrawColour()
{
    colourPending = false;
    if (memDC && pen.IsOk() && drawColour == pen.GetColour() && memDC->GetPen() == pen &&
        memDC->GetTextForeground() == drawColour)
        return; // the pen and the text are in this colour already
    FlushLineBatch();
    if (memDC)
        memDC->SetPen(wxNullPen);
    pen.SetColour(drawColour);
    SelectPen();
    if (memDC)
        memDC->SetTextForeground(drawColour);
}

// A font of the given pixel height, from a copy of from or a default swiss face when from is null.
// With directPixels, results are kept by font description and height, and the whole cache is
// dropped at 256 entries.
wxFont PlotPanel::SizedFont(const wxFont* from, int pixels)
{
    const auto make = [&] {
        if (!from)
            return wxFont(wxSize(0, pixels), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                          wxFONTWEIGHT_NORMAL, false, "Arial");
        wxFont sized = *from;
        sized.SetPixelSize(wxSize(0, pixels));
        return sized;
    };
    if (!directPixels)
        return make();
    // Sizing a font measures text to find its size; each result is kept.
    const auto key = std::make_pair(from ? from->GetNativeFontInfoDesc() : wxString(), pixels);
    auto known = sizedFonts.find(key);
    if (known == sizedFonts.end()) {
        if (sizedFonts.size() >= 256)
            sizedFonts.clear();
        known = sizedFonts.emplace(key, make()).first;
    }
    return known->second;
}

// Cached extents and widths belong to the previous font, so they are dropped first.
void PlotPanel::InitFont()
{
    textExtents.clear();
    ForgetTextMetrics();
    font = SizedFont(nullptr, PlotMath::FontPixels(bufferHeightLess1, 1.0));
    layouts.SetFont(font);
    if (memDC)
        memDC->SetFont(font);
}

// Keeps the current face at normal weight, sized to scale times the default height.
void PlotPanel::SetFontScale(double scale)
{
    textExtents.clear();
    ForgetTextMetrics();
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    font = SizedFont(&font, PlotMath::FontPixels(bufferHeightLess1, scale));
    layouts.SetFont(font);
    if (memDC)
        memDC->SetFont(font);
}

void PlotPanel::ForgetTextMetrics()
{
    textHeight = 0;
    std::fill(std::begin(charWidths), std::end(charWidths), 0);
}

// A lower bound on the text's drawn width, with a minimum of 1. Each printable ASCII character's
// width is measured once and cached; "AB" with widths 8 and 7 counts 7 + 6 = 13.
int PlotPanel::LeastTextWidth(const wxString& text)
{
    // The characters' own widths, less a pixel each that kerning may take;
    // other characters may join their neighbours and count nothing.
    int width = 0;
    for (const wxUniChar c : text) {
        const wxUniChar::value_type code = c.GetValue();
        if (code < 0x20 || code > 0x7e)
            continue;
        int& known = charWidths[code - 0x20];
        if (known == 0) {
            wxCoord w = 0, h = 0;
            memDC->GetTextExtent(wxString(c), &w, &h);
            known = std::max<int>(w, 1);
        }
        width += known - 1;
    }
    return std::max(width, 1);
}

// Draws text at the current pixel by the alignment, then moves the current point to the text's
// right end on the same row, keeping its world y. With skipCrowdedText, a label overlapping one
// drawn before is skipped, though the current point still advances.
void PlotPanel::DrawText(const wxString& text)
{
    if (!memDC) {
        PrepareToolkitDrawing();
        return;
    }
    // Lines and markers stay exact, but on this toolkit the buffer's crisp
    // mode hits text too, and small labels would become blobs. The context
    // skips a change to the mode it believes in force, which after some
    // drawing is not the native one: pass through the crisp mode first.
    if (skipCrowdedText && textHeight > 0 && alignH != 2) {
        // Before the characters are read: whatever its width and number of
        // lines, the text's box holds its anchor's column over the least
        // height of one line.
        const int dy = PlotMath::TextOffset(alignH, alignV, 0, textHeight).y;
        // A one-pixel column at the anchor lies inside any text box: with textHeight 12 and alignV
        // 0, the box is (curPx, curPy - 12, 1, 12).
        if (drawnText.Overlaps(wxRect(curPx, curPy - dy, 1, textHeight)))
            return;
    }
    // Labels are short; the library's search costs more than the loop.
    bool oneLine = true;
    for (const wchar_t* c = text.wx_str(); *c && oneLine; ++c)
        oneLine = *c != L'\n';
    wxRect clip = clipBox; // the DC's clip, kept in step with it
    if (clip.IsEmpty())
        clip = wxRect(0, 0, bufferWidthLess1 + 1, bufferHeightLess1 + 1);
    if (skipCrowdedText && oneLine && textHeight > 0) {
        // Before the text is laid out: a box no wider than its real one, and
        // as high, lies inside it.
        const int width = LeastTextWidth(text);
        const wxPoint least = PlotMath::TextOffset(alignH, alignV, width, textHeight);
        const wxRect box(curPx - least.x, curPy - least.y, width, textHeight);
        // With textHeight 12 the margin is 32 pixels.
        const int room = 2 * textHeight + 8;
        // Only the edges the least box shares with the real one are tested: top and bottom always,
        // the left edge of left-aligned text, the right edge of right-aligned text.
        const bool hidden = box.y + textHeight + room <= clip.y ||
                            box.y - room >= clip.GetBottom() + 1 ||
                            (alignH == 0 && box.x - room >= clip.GetRight() + 1) ||
                            (alignH == 2 && box.GetRight() + 1 + room <= clip.x);
        if (drawnText.Overlaps(box) || (directPixels && hidden))
            return;
    }
    wxGraphicsContext* gc = memDC->GetGraphicsContext();
    const auto smoothText = [gc](bool on) {
        if (!gc)
            return;
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        if (on)
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    };
    // Texts come back at every redraw: each is laid out and measured once.
    auto* cr = directPixels && gc && drawColour.IsOk()
                   ? static_cast<cairo_t*>(gc->GetNativeContext())
                   : nullptr;
    wxCoord w = 0, h = 0;
    const auto measure = [&] {
        memDC->GetTextExtent(text, &w, &h);
        return wxSize(w, h);
    };
    const TextLayouts::Entry* laidOut = cr ? layouts.Find(text) : nullptr;
    if (cr && !laidOut) {
        smoothText(true);
        // Measured with smooth text, as it will be drawn.
        laidOut = layouts.Add(cr, text, measure);
        smoothText(false);
    }
    if (laidOut) {
        w = laidOut->extent.x;
        h = laidOut->extent.y;
    } else if (const auto known = textExtents.find(text); known != textExtents.end()) {
        w = known->second.x;
        h = known->second.y;
    } else {
        smoothText(true);
        measure();
        smoothText(false);
        // The extent cache is dropped whole at 4096 entries.
        if (textExtents.size() >= 4096)
            textExtents.clear();
        textExtents.emplace(text, wxSize(w, h));
    }
    const wxPoint offset = PlotMath::TextOffset(alignH, alignV, w, h);
    const int left = curPx - offset.x, top = curPy - offset.y;
    // The least one-line height seen so far is what the early checks of later calls use.
    if (oneLine && h > 0)
        textHeight =
            textHeight > 0 ? std::min(textHeight, h) : h; // the least, for the checks above
    // Text far enough outside the clip (glyphs may reach past their box, but
    // not by twice its height) shows nothing.
    const int room = 2 * h + 8;
    const bool hidden = left + w + room <= clip.x || left - room >= clip.GetRight() + 1 ||
                        top + h + room <= clip.y || top - room >= clip.GetBottom() + 1;
    if (skipCrowdedText) {
        const wxRect box(left, top, std::max(w, 1), std::max(h, 1));
        // The skipped label still moves the current point, as if drawn.
        if (drawnText.Overlaps(box)) {
            curPx = left + w;
            double y = 0;
            PixelToWorld(curPx, curPy, curX, y);
            return;
        }
        // Only visible labels are recorded, so later labels avoid them alone.
        if (!hidden)
            drawnText.Add(box);
    }
    if (laidOut && !hidden) {
        // In the text colour, over the lines before it; the pen waits.
        EndDirect();
        FlushLineBatch();
        smoothText(true);
        TextLayouts::Draw(cr, *laidOut, left, top, drawColour);
        smoothText(false);
    } else if (!(directPixels && hidden)) {
        PrepareToolkitDrawing();
        FlushLineBatch(); // text is drawn over the lines before it
        smoothText(true);
        memDC->DrawText(text, left, top);
        smoothText(false);
    }
    curPx = left + w;
    double y = 0;
    PixelToWorld(curPx, curPy, curX, y);
}

// Outlines a circle in the 2c x 2c box around the point (6 x 6 for c = 3) with a transparent
// brush, then restores the panel's brush.
void PlotPanel::DrawCircleMarker(double x, double y)
{
    MoveTo(x, y);
    if (!memDC)
        return;
    PrepareToolkitDrawing();
    const int c = markerHalf;
    memDC->SetBrush(*wxTRANSPARENT_BRUSH);
    memDC->DrawEllipse(curPx - c, curPy - c, 2 * c, 2 * c);
    memDC->SetBrush(brush);
}

// Two diagonals from corner to corner of the 2c square; the current point is put back on (x, y)
// afterwards.
void PlotPanel::DrawCross(double x, double y)
{
    MoveTo(x, y);
    const int px = curPx, py = curPy, c = markerHalf;
    MoveToPx(px - c, py + c);
    LineToPx(px + c, py - c);
    MoveToPx(px - c, py - c);
    LineToPx(px + c, py + c);
    MoveTo(x, y);
}

// Arms reach twice the half size: c = 3 draws from py - 6 to py + 6.
void PlotPanel::DrawPlus(double x, double y)
{
    MoveTo(x, y);
    const int px = curPx, py = curPy, c = markerHalf;
    MoveToPx(px, py - 2 * c);
    LineToPx(px, py + 2 * c);
    MoveToPx(px - 2 * c, py);
    LineToPx(px + 2 * c, py);
    MoveTo(x, y);
}

// Four sides from the corner at (px - c, py + c), closing where they start.
void PlotPanel::DrawSquare(double x, double y)
{
    MoveTo(x, y);
    const int px = curPx, py = curPy, c = markerHalf;
    MoveToPx(px - c, py + c);
    LineToPx(px - c, py - c);
    LineToPx(px + c, py - c);
    LineToPx(px + c, py + c);
    LineToPx(px - c, py + c);
    MoveTo(x, y);
}

// The base lies on row py - c and the apex on row py + c, below it in buffer rows.
void PlotPanel::DrawTriangle(double x, double y)
{
    MoveTo(x, y);
    const int px = curPx, py = curPy, c = markerHalf;
    MoveToPx(px - c, py - c);
    LineToPx(px + c, py - c);
    LineToPx(px, py + c);
    LineToPx(px - c, py - c);
    MoveTo(x, y);
}

// Four sides through the points c pixels left, above, right and below.
void PlotPanel::DrawDiamond(double x, double y)
{
    MoveTo(x, y);
    const int px = curPx, py = curPy, c = markerHalf;
    MoveToPx(px - c, py);
    LineToPx(px, py - c);
    LineToPx(px + c, py);
    LineToPx(px, py + c);
    LineToPx(px - c, py);
    MoveTo(x, y);
}

// Finishes pending drawing and exposes the buffer's cairo image surface, with stride in pixels.
// Fails for any other kind of surface or format, or an empty one.
bool PlotPanel::PixelSurface(cairo_surface_t*& surface, uint32_t*& data, int& stride, int& width,
                             int& height)
{
    PrepareToolkitDrawing();
    FlushLineBatch();
    if (!memDC || !memDC->IsOk())
        return false;
    wxGraphicsContext* gc = memDC->GetGraphicsContext();
    auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    surface = cr ? cairo_get_target(cr) : nullptr;
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(surface);
    data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    stride = cairo_image_surface_get_stride(surface) / 4;
    width = cairo_image_surface_get_width(surface);
    height = cairo_image_surface_get_height(surface);
    return data && width > 0 && height > 0;
}

// Copies the rows into a packed width x height vector, dropping stride padding.
bool PlotPanel::ReadPixels(std::vector<uint32_t>& out)
{
    cairo_surface_t* surface = nullptr;
    uint32_t* data = nullptr;
    int stride = 0, width = 0, height = 0;
    if (!PixelSurface(surface, data, stride, width, height))
        return false;
    out.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(data + static_cast<size_t>(y) * stride, width,
                    out.data() + static_cast<size_t>(y) * width);
    return true;
}

// The vector's size must match the surface exactly; the surface is then marked dirty for cairo.
bool PlotPanel::WritePixels(const std::vector<uint32_t>& pixels)
{
    cairo_surface_t* surface = nullptr;
    uint32_t* data = nullptr;
    int stride = 0, width = 0, height = 0;
    if (!PixelSurface(surface, data, stride, width, height) ||
        pixels.size() != static_cast<size_t>(width) * height)
        return false;
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(y) * width, width,
                    data + static_cast<size_t>(y) * stride);
    cairo_surface_mark_dirty(surface);
    return true;
}

// Equal settings produce the same pixels from the same starting pixels; the font compares as
// description plus pixel height.
bool PlotPanel::Setting::operator==(const Setting& o) const
{
    return key == o.key && xMin == o.xMin && xMax == o.xMax && yMin == o.yMin && yMax == o.yMax &&
           plotRight == o.plotRight && plotBottom == o.plotBottom && markerHalf == o.markerHalf &&
           textHeight == o.textHeight && clip == o.clip && font == o.font &&
           skipCrowdedText == o.skipCrowdedText;
}

PlotPanel::Setting PlotPanel::CurrentSetting(const std::vector<unsigned long long>& key) const
{
    return {key,
            xMin,
            xMax,
            yMin,
            yMax,
            plotRight,
            plotBottom,
            markerHalf,
            textHeight,
            clipBox,
            font.IsOk()
                ? font.GetNativeFontInfoDesc() + wxString::Format(" %d", font.GetPixelSize().y)
                : wxString(),
            skipCrowdedText};
}

// Keeps one drawing: the pixels before and after it and the state it leaves. When key, setting and
// starting pixels all repeat, the stored pixels are written and the state restored instead of
// calling draw; otherwise draw runs and its result replaces the kept one.
void PlotPanel::KeptDrawing(const std::vector<unsigned long long>& key,
                            const std::function<void()>& draw)
{
    // Only a drawing that starts from a plain pen: no batch open, no label
    // placed before it.
    std::vector<uint32_t>& before = keptScratch; // its memory reused from one redraw to the next
    const bool keepable =
        directPixels && lineBatchDepth == 0 && drawnText.Empty() && ReadPixels(before);
    if (!keepable) {
        kept.valid = false;
        draw();
        return;
    }
    const Setting setting = CurrentSetting(key);
    // A failed write falls through to drawing anew.
    if (kept.valid && kept.setting == setting && kept.before == before && WritePixels(kept.after)) {
        curX = kept.curX;
        curY = kept.curY;
        curPx = kept.curPx;
        curPy = kept.curPy;
        alignH = kept.alignH;
        alignV = kept.alignV;
        textHeight = kept.textHeight;
        drawnText = kept.text;
        SetDrawColour(kept.colour);
        return;
    }
    kept.valid = false;
    draw();
    // A drawing that leaves a batch open is not kept, because its queued pixels are not yet in the
    // buffer.
    if (lineBatchDepth != 0 || !ReadPixels(kept.after))
        return;
    // The swap gives the old kept pixels to keptScratch, whose memory the next call reuses.
    std::swap(kept.before, before);
    kept.setting = setting;
    kept.curX = curX;
    kept.curY = curY;
    kept.curPx = curPx;
    kept.curPy = curPy;
    kept.alignH = alignH;
    kept.alignV = alignV;
    kept.textHeight = textHeight;
    kept.text = drawnText;
    kept.colour = drawColour;
    kept.valid = true;
}

// Stretches the source rectangle, or the whole bitmap, onto destination. Source parts outside the
// bitmap are dropped and the destination narrowed to match: a 100 x 100 bitmap, source (-50, 0,
// 200, 100) and destination (0, 0, 400, 200) give scale 2 and a copy to (100, 0, 200, 200).
void PlotPanel::DrawBitmap(const wxBitmap& bitmap, const wxRect& destination, const wxRect* source)
{
    PrepareToolkitDrawing();
    FlushLineBatch();
    if (!memDC || !bitmap.IsOk() || destination.width <= 0 || destination.height <= 0)
        return;
    const wxRect whole(0, 0, bitmap.GetWidth(), bitmap.GetHeight());
    const wxRect wanted = source ? *source : whole;
    if (wanted.width <= 0 || wanted.height <= 0)
        return;
    // Only the part of the source inside the picture is copied, to the matching
    // part of the destination; the rest of the destination stays as it is.
    const wxRect inside = wanted.Intersect(whole);
    if (inside.IsEmpty())
        return;
    const double fx = static_cast<double>(destination.width) / wanted.width;
    const double fy = static_cast<double>(destination.height) / wanted.height;
    const int left = destination.x + PlotMath::Round((inside.x - wanted.x) * fx);
    const int top = destination.y + PlotMath::Round((inside.y - wanted.y) * fy);
    const int right = destination.x + PlotMath::Round((inside.GetRight() + 1 - wanted.x) * fx);
    const int bottom = destination.y + PlotMath::Round((inside.GetBottom() + 1 - wanted.y) * fy);
    // Rounding can leave nothing to copy.
    if (right <= left || bottom <= top)
        return;
    wxMemoryDC picture;
    picture.SelectObjectAsSource(bitmap);
    // The copy uses the buffer DC's current logical function.
    memDC->StretchBlit(left, top, right - left, bottom - top, &picture, inside.x, inside.y,
                       inside.width, inside.height, memDC->GetLogicalFunction());
    picture.SelectObject(wxNullBitmap);
}

wxImage PlotPanel::GetBufferImage() const
{
    if (!bufferBitmap || !bufferBitmap->IsOk() || !memDC || !memDC->IsOk())
        return wxImage();
    // Pixels written straight into the buffer are announced to the toolkit.
    const_cast<PlotPanel*>(this)->EndDirect();
    // The toolkit may keep a stale copy of a bitmap that is still selected, so
    // the pixels are copied out through the DC.
    const int width = bufferWidthLess1 + 1, height = bufferHeightLess1 + 1;
    wxBitmap copy(width, height, -1);
    {
        wxMemoryDC target(copy);
        target.Blit(0, 0, width, height, memDC, 0, 0, wxCOPY);
    }
    return copy.ConvertToImage();
}

// Queued drawing is finished first, then the image is encoded in memory and written through
// SafeFileWriter. An appended extension naming an existing file stops the save with an error, and
// an encoding failure reports the encoder's held errors as the reason.
bool PlotPanel::SaveImage(const wxString& path)
{
    PrepareToolkitDrawing();
    FlushLineBatch();
    const PlotMath::SaveTarget target = PlotMath::ImageSaveTarget(path);
    // Nobody was asked about replacing the file with the added extension.
    if (target.appended && wxFileExists(target.path)) {
        wxLogError("Cannot save the picture as \"%s\": that file already exists.", target.path);
        return false;
    }
    psFileCommon::FileTask task(psFileCommon::FileTask::Save, target.path);
    const wxImage image = bufferBitmap ? GetBufferImage() : wxImage();
    if (bufferBitmap && !image.IsOk())
        throw std::bad_alloc(); // no memory for the pixels: the command fails with its message
    wxString reason;
    wxMemoryOutputStream bytes;
    bool encoded = false;
    if (image.IsOk()) {
        // The encoder's own errors become the reason of the one message.
        HeldErrors held;
        encoded = image.SaveFile(bytes, target.type);
        reason = held.Release();
    }
    if (encoded) {
        std::string data(bytes.GetLength(), '\0');
        bytes.CopyTo(data.data(), data.size());
        SafeFileWriter writer(target.path);
        if (writer.Open() && writer.Write(data) && writer.Commit()) {
            psFileCommon::NoteSaveLeftover(writer);
            return true;
        }
        psFileCommon::SaveFailedMessage(writer);
        return false;
    }
    psFileCommon::FileWriteErrorMessage(target.path, reason);
    return false;
}

void PlotPanel::OnEraseBackground(wxEraseEvent&) {}

// Queued drawing is finished first so the blit copies the complete buffer. When the client no
// longer fits the buffer, a wxID_REFRESH command is queued to the parent, which handles it after
// this paint.
void PlotPanel::OnPaint(wxPaintEvent&)
{
    PrepareToolkitDrawing();
    FlushLineBatch();
    wxPaintDC dc(this);
    if (!memDC)
        return;
    dc.Blit(0, 0, bufferWidthLess1 + 1, bufferHeightLess1 + 1, memDC, 0, 0, wxCOPY);
    if (!BufferFitsClient() && GetParent()) {
        auto* event = new wxCommandEvent(wxEVT_MENU, wxID_REFRESH);
        event->SetEventObject(this); // the owner can tell that the size asks for it
        GetParent()->GetEventHandler()->QueueEvent(event);
    }
}

// Both sizes are compared after flooring, so a panel smaller than 20 x 20 still fits.
bool PlotPanel::BufferFitsClient() const
{
    // Compared with the floored size: a panel below the floor would otherwise
    // ask for a rebuild at every paint.
    const wxSize wanted = PlotMath::BufferSize(GetClientSize());
    return memDC && wanted.x == bufferWidthLess1 + 1 && wanted.y == bufferHeightLess1 + 1;
}

// The event is skipped so later handlers and the default processing still receive it.
void PlotPanel::OnMouse(wxMouseEvent& event) { event.Skip(); }
