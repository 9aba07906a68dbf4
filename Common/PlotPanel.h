#pragma once
// A double-buffered plotting panel: an off-screen bitmap with a linear
// world-to-pixel transform, a pen-plotter vocabulary, aligned text and
// markers. The paint handler only copies the buffer to the screen.
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/pen.h>

#include "TextLayouts.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>
#include <wx/hashmap.h>
#include <wx/string.h>

typedef struct _cairo_surface cairo_surface_t;
class wxGraphicsContext;

// Marker shapes; every value outside 1 to 6 draws a square.
namespace MarkerShape {
enum : int
{
    Square = 0,
    Cross = 1,
    Circle = 2,
    Triangle = 3,
    Dot = 4,
    Diamond = 5,
    Plus = 6
};
}

// Picture file dialog texts.
extern const wxString PictureSaveWildcard;
extern const wxString PictureExtension;
extern const wxString PictureSaveTitle;
extern const wxString PictureOpenWildcard;

// The picture type the path's extension names (letter case ignored);
// wxBITMAP_TYPE_INVALID for any other extension or none.
wxBitmapType BitmapTypeFromExt(const wxString& path);

// Pure pieces of the panel's arithmetic, usable without a window.
namespace PlotMath {
// Nearest integer with halves toward plus infinity: R(2.5) = 3, R(-2.5) = -2.
inline int Round(double v)
{
    // Far-off points stay far off without overflowing an int.
    constexpr double limit = 1 << 30;
    if (!(v > -limit))
        return -(1 << 30);
    if (v > limit)
        return 1 << 30;
    // floor(v) without the library's call; v - f is exact.
    int f = static_cast<int>(v);
    if (f > v)
        --f;
    return f + (v - f >= 0.5 ? 1 : 0);
}
// Whether Round gave the pixel itself, not its limit for a far-off point.
inline bool Unclamped(int v) { return v > -(1 << 30) && v < (1 << 30); }
// Round for pixels of any size (doubles within 2^52), halves toward plus infinity.
inline int64_t RoundWide(double v)
{
    const double f = std::floor(v);
    return static_cast<int64_t>(f) + (v - f >= 0.5 ? 1 : 0);
}
// Cuts the line from (ends[0], ends[1]) to (ends[2], ends[3]) to the box
// grown by margin on every side, in double precision: an end within it stays
// as it is. False when no part of the line lies in it or an end is not a number.
bool CutToBox(double ends[4], const wxRect& box, double margin);
// Pixels per world unit over a span; a zero or unusable span counts as one unit.
double Scale(int pixels, double lo, double hi);
// The buffer size for a client size: each side at least 20 pixels.
wxSize BufferSize(const wxSize& client);
// Marker half size for a buffer width less one.
int MarkerHalfSize(int bufferWidthLess1);
// Font pixel height for a buffer height less one and a scale.
int FontPixels(int bufferHeightLess1, double scale);
// Offset of a text's top-left corner from the current pixel for an alignment.
wxPoint TextOffset(int alignH, int alignV, int textWidth, int textHeight);
// Where SaveImage writes and in which type: an unknown extension gets ".png".
struct SaveTarget
{
    wxString path;
    wxBitmapType type;
    bool appended; // ".png" was added to the given path
};
SaveTarget ImageSaveTarget(const wxString& path);
} // namespace PlotMath

// The name SaveImage writes for a chosen name (ImageSaveTarget's path); the
// export commands give it to the file chooser, so that the overwrite
// question is about that name.
wxString PictureSavePath(const wxString& path);

class PlotPanel : public wxPanel
{
public:
    explicit PlotPanel(wxWindow* parent);
    ~PlotPanel() override;
    PlotPanel(const PlotPanel&) = delete;
    PlotPanel& operator=(const PlotPanel&) = delete;

    // A new buffer at the current client size (each side at least 20), plot reset.
    virtual void InitBuffer();
    // Whether there is a buffer of the size InitBuffer would make now: what
    // was last drawn matches the panel as it is on the screen.
    bool BufferFitsClient() const;
    void ResetPlot();

    void SetRange(double xMinimum, double xMaximum, double yMinimum, double yMaximum);
    void WorldToPixel(double x, double y, int& px, int& py) const
    {
        px = PlotMath::Round((x - xMin) * pixPerX);
        py = PlotMath::Round(plotBottom - (y - yMin) * pixPerY);
    }
    // True when every world point within ex, ey of (x, y) has the same
    // pixel, which it gives.
    bool PixelAround(double x, double y, double ex, double ey, int& px, int& py) const
    {
        // The transform is monotonic in each coordinate, rounding included.
        int px2 = 0, py2 = 0;
        WorldToPixel(x - ex, y - ey, px, py);
        WorldToPixel(x + ex, y + ey, px2, py2);
        return px == px2 && py == py2;
    }
    void PixelToWorld(int px, int py, double& x, double& y) const;

    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void MoveToPx(int px, int py);
    void LineToPx(int px, int py);
    // A line from pixel (fromPx, fromPy) to (px, py), the pixel of world
    // point (x, y); the pen ends there.
    void LineBetween(int fromPx, int fromPy, double x, double y, int px, int py);
    // A pixel set again in the draw colour stays as it is: the colour is
    // opaque, or translucent and drawn in a line batch into the run's layer,
    // which blends each of its pixels once.
    bool RedrawKeepsPixels() { return drawOpaque || (DirectColour() && BeginDirect()); }
    // True when nothing drawn in the pixels from (left, top) to (right,
    // bottom), both included, can show: they lie outside the clip.
    bool HiddenPixels(int left, int top, int right, int bottom) const
    {
        return right < clipBox.x || left > clipBox.GetRight() || bottom < clipBox.y ||
               top > clipBox.GetBottom();
    }
    // True when every pixel from (left, top) to (right, bottom), both
    // included, lies inside the clip and already shows the draw colour, an
    // opaque one written straight into the buffer (or lies in the layer of a
    // translucent one's run): lines among those pixels in that colour change
    // nothing.
    bool ShowsDrawColour(int left, int top, int right, int bottom);
    void ClipToPlotBox();
    void SetDrawColour(const wxColour& colour)
    {
        // Records of one line usually share their colour's data.
        if (!(directPixels && lineBatchDepth > 0 && colour.GetRefData() == drawColour.GetRefData()))
            ChangeDrawColour(colour);
    }

    // While a batch is open, the pen colour reaches the toolkit only when
    // something is drawn through it, and the buffer is handed back to it only
    // then or when the batch closes. Lines the toolkit draws are stroked
    // straight on the graphics context, and the end pixel that each line adds
    // is collected and filled in one go when the colour changes, text or a
    // picture is drawn, or the batch closes: the same pixels as drawn one by
    // one, in fewer calls.
    void BeginLineBatch();
    void EndLineBatch();

    // One pixel in the draw colour, as the toolkit's point drawing sets it.
    void DrawPixel(int px, int py);

    // Lines and pixels in an opaque colour are written straight into the
    // buffer, pixel for pixel as the toolkit draws them (see LinePixels.h),
    // those inside the clip only; lines and text wholly outside it are
    // passed over; a colour whose data is the draw colour's is not set again,
    // and fonts of a size already made are reused. In a line batch a
    // translucent colour's run (what is drawn in it until another colour,
    // text, a picture or the batch's end) is drawn as the opaque one into a
    // layer, whose pixels are then blended once with what lies under them,
    // as a translucent pen draws one path.
    // Off: everything goes through the toolkit (the reference in tests).
    bool directPixels = true;

    void InitFont();
    void SetFontScale(double scale);
    void DrawText(const wxString& text);
    // While set, a text that would overlap one drawn while it was set since
    // the buffer was made is passed over, and one wholly outside the clip is
    // never laid out: a list's labels at this zoom, each where there is room.
    bool skipCrowdedText = false;
    // Called now and then while a long drawing runs (every few thousand
    // records of a point list), so that its owner can tell the user.
    std::function<void()> drawingPulse;

    void DrawCircleMarker(double x, double y);
    void DrawCross(double x, double y);
    void DrawPlus(double x, double y);
    void DrawSquare(double x, double y);
    void DrawTriangle(double x, double y);
    void DrawDiamond(double x, double y);

    // A drawing that depends only on what the buffer showed before it, the
    // panel's transform, clip and font, and the caller's key: the first call
    // runs draw and keeps what it left (the buffer's pixels, the pen and the
    // labels' boxes); a later call with the same key over the same pixels
    // and setting gives that back without drawing. With directPixels off,
    // or where the buffer's pixels cannot be read, it always draws.
    void KeptDrawing(const std::vector<unsigned long long>& key, const std::function<void()>& draw);

    void DrawBitmap(const wxBitmap& bitmap, const wxRect& destination, const wxRect* source);
    // Writes the buffer as a picture; true when written. A failure is told in
    // one message that names the file written (ImageSaveTarget's path) and
    // gives the reason where there is one.
    bool SaveImage(const wxString& path);
    // A copy of the buffer's pixels (invalid without a buffer).
    wxImage GetBufferImage() const;

    int bufferWidthLess1 = 0;
    int bufferHeightLess1 = 0;
    double xMax = 0, xMin = 0, yMax = 0, yMin = 0;
    int plotRight = 0, plotBottom = 0;
    wxMemoryDC* memDC = nullptr;
    wxBitmap* bufferBitmap = nullptr;
    wxBrush* backgroundBrush = nullptr;
    wxFont font;
    wxPen pen;
    wxBrush brush;
    double curX = 0, curY = 0;
    int curPx = 0, curPy = 0;
    int alignH = 0; // 0 left, 1 centred, 2 right
    int alignV = 0; // 0 text above the point, 1 centred, 2 below
    int markerHalf = 2;
    double pixPerX = 0, pixPerY = 0;
    double aspect = 0;

protected:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    // Hands the buffer back to the toolkit and gives it the draw colour;
    // called before anything is drawn through the memory DC.
    void PrepareToolkitDrawing();

private:
    // The font of a pixel height: made from "Arial" (from null) or resized.
    wxFont SizedFont(const wxFont* from, int pixels);
    void SelectPen();
    void ApplyDrawColour();
    // Draws a line from the current pixel to (px, py), end pixel included.
    void StrokeTo(int px, int py);
    // The direct buffer's pixels of that line in a translucent colour inside
    // the clip, or in any colour across its edge (walked whole when short).
    void StrokeDirect(int px, int py, bool inside, bool shortLine);
    // The same for ends of any size: the pixels the line sets inside the
    // clip, worked out in wide integers, whatever its length.
    void StrokeWide(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    // Sets a pixel of the direct buffer in the draw colour (marks it in the
    // layer for a translucent one).
    void ChangeDrawColour(const wxColour& colour);
    // A translucent run ends before another colour's drawing.
    void EndRunBefore(const wxColour& colour);
    // The layer made for the draw colour's run, and the colour it blends.
    void StartTranslucentRun();
    // The layer as big as the direct buffer.
    void SizeLayer();
    void SetDirectPixel(size_t offset)
    {
        if (drawOpaque) {
            direct.pixels[offset] = drawPixel;
        } else if (!layer.marks[offset]) {
            layer.marks[offset] = 1;
            layer.pixels.push_back(static_cast<uint32_t>(offset));
        }
        direct.written = true;
    }
    // Fills the pixels in the pen's colour through the toolkit, in one fill.
    void FillPixels(wxGraphicsContext& gc, const std::vector<wxPoint>& pixels);
    // Blends the layer's pixels once with the buffer and empties it.
    void FlushLayer();
    void FlushLineBatch();

    // The buffer's pixels while they are written directly.
    struct DirectBuffer
    {
        cairo_surface_t* surface = nullptr;
        uint32_t* pixels = nullptr;
        int stride = 0;                                               // in pixels
        int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0; // right and bottom excluded
        size_t cells = 0;                                             // stride times height
        bool written = false;
    };
    bool BeginDirect();
    void EndDirect();
    bool DirectColour() const
    {
        return directPixels && (drawOpaque || (lineBatchDepth > 0 && drawColour.IsOk()));
    }
    // The pixels of a translucent colour's run, and its colour as the
    // blend takes it (premultiplied, as the toolkit's library holds it).
    struct Layer
    {
        std::vector<uint8_t> marks; // one per pixel of the direct buffer
        std::vector<uint32_t> pixels;
        uint32_t source = 0;
    } layer;

    // The buffer's pixels, row by row; false where they cannot be reached.
    bool ReadPixels(std::vector<uint32_t>& out);
    bool WritePixels(const std::vector<uint32_t>& pixels);
    // The buffer's image surface, its pending drawing done.
    bool PixelSurface(cairo_surface_t*& surface, uint32_t*& data, int& stride, int& width,
                      int& height);
    // What KeptDrawing compares besides the pixels and gives back besides them.
    struct Setting
    {
        std::vector<unsigned long long> key;
        double xMin, xMax, yMin, yMax;
        int plotRight, plotBottom, markerHalf, textHeight;
        wxRect clip;
        wxString font;
        bool skipCrowdedText;
        bool operator==(const Setting& o) const;
    };
    Setting CurrentSetting(const std::vector<unsigned long long>& key) const;
    struct Kept
    {
        bool valid = false;
        Setting setting{};
        std::vector<uint32_t> before, after;
        double curX = 0, curY = 0;
        int curPx = 0, curPy = 0, alignH = 0, alignV = 0, textHeight = 0;
        wxColour colour;
        LabelSpace text;
    } kept;
    std::vector<uint32_t> keptScratch;

    std::vector<wxPoint> batchPixels; // end pixels of the open batch
    // Text extents in the current font (texts the toolkit lays out).
    std::unordered_map<wxString, wxSize, wxStringHash, wxStringEqual> textExtents;
    TextLayouts layouts;  // kept from one buffer to the next
    LabelSpace drawnText; // the boxes of the texts drawn with skipCrowdedText
    int textHeight = 0;   // the least of the one-line texts measured in the current font
    // The widths of printable ASCII characters in the current font, 0 until measured.
    int charWidths[95] = {};
    void ForgetTextMetrics();
    // At most the width of a one-line text in the current font.
    int LeastTextWidth(const wxString& text);
    std::map<std::pair<wxString, int>, wxFont> sizedFonts;
    int lineBatchDepth = 0;
    DirectBuffer direct;
    wxRect clipBox;             // the buffer, or the plot box within it while clipped
    wxColour drawColour;        // the colour of SetDrawColour
    uint32_t drawPixel = 0;     // the same as a buffer pixel
    bool drawOpaque = false;    // drawColour is valid and without transparency
    bool colourPending = false; // drawColour not yet given to the toolkit

    wxDECLARE_ABSTRACT_CLASS(PlotPanel);
    wxDECLARE_EVENT_TABLE();
};
