// The plot panel's buffer under a real display: transform, pen, markers,
// text, clipping, stretched pictures, saved pictures and the refresh command.
#include "PlotPanel.h"
#include "PanelTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/sizer.h>

#include <functional>

namespace {

// The host frame is 1000x800 and the default panel matches it, with its buffer built. Panels made
// by Make are children of the same host and are destroyed with it.
struct PlotFixture : ::testing::Test
{
    HostPtr host{new PanelHost(wxSize(1000, 800))};
    PlotPanel* panel = nullptr;
    void SetUp() override { panel = Make(wxSize(1000, 800)); }
    PlotPanel* Make(const wxSize& size)
    {
        auto* p = new PlotPanel(host.get());
        p->SetSize(size);
        // InitBuffer comes after SetSize so that the buffer takes the new size; the tests read the
        // buffer-size fields only after this.
        p->InitBuffer();
        return p;
    }
    // Pure black pixels of the current buffer, which is the ink colour the line and marker tests
    // draw in.
    PixelSet Black() const { return PixelsOf(panel->GetBufferImage(), 0, 0, 0); }
};

// Moves every pixel by (dx, dy). It places a pattern built around the origin at a marker's pixel,
// or brings a drawn marker back to the origin.
PixelSet Shifted(const PixelSet& pixels, int dx, int dy)
{
    PixelSet out;
    for (const auto& p : pixels)
        out.insert({p.first + dx, p.second + dy});
    return out;
}

} // namespace

// The size fields hold last indices, so 1000x800 gives 999 and 799. A panel 10 wide gets a 20-wide
// buffer, which is a floor on the width only; the height of 500 is kept. markerHalf is 2 at width
// 800 and 3 at width 801.
TEST_F(PlotFixture, BufferHasClientSizeWithFloorAndWhiteBackground)
{
    EXPECT_EQ(panel->bufferWidthLess1, 999);
    EXPECT_EQ(panel->bufferHeightLess1, 799);
    EXPECT_EQ(panel->plotRight, 999);
    EXPECT_EQ(panel->plotBottom, 799);
    EXPECT_EQ(panel->markerHalf, 3);
    const wxImage image = panel->GetBufferImage();
    ASSERT_EQ(image.GetSize(), wxSize(1000, 800));
    EXPECT_TRUE(PixelsNot(image, 255, 255, 255).empty());

    PlotPanel* small = Make(wxSize(10, 500));
    EXPECT_EQ(small->GetBufferImage().GetSize(), wxSize(20, 500));
    EXPECT_EQ(small->bufferWidthLess1, 19);
    EXPECT_EQ(Make(wxSize(800, 100))->markerHalf, 2);
    EXPECT_EQ(Make(wxSize(801, 100))->markerHalf, 3);
}

TEST_F(PlotFixture, TransformAndItsInverse)
{
    // Defaults: x 0 to 133.33333730697632, y 0 to 100, y upward.
    EXPECT_DOUBLE_EQ(panel->xMax, 133.33333730697632);
    int px = 0, py = 0;
    // y runs upward, so world (0, 0) is the bottom row, 799.
    panel->WorldToPixel(0, 0, px, py);
    EXPECT_EQ(wxPoint(px, py), wxPoint(0, 799));
    panel->WorldToPixel(panel->xMax, 100, px, py);
    EXPECT_EQ(wxPoint(px, py), wxPoint(999, 0));
    EXPECT_EQ(wxPoint(panel->curPx, panel->curPy), wxPoint(0, 799)) << "pen at the minimum";

    // With this range there are 999/360 pixels per unit in x. So 180 × 999/360 = 499.5 rounds to
    // 500, and 799 − 90 × 799/180 = 399.5 rounds to 400.
    panel->SetRange(-180, 180, -90, 90);
    panel->WorldToPixel(0, 0, px, py);
    EXPECT_EQ(wxPoint(px, py), wxPoint(500, 400)) << "499.5 and 399.5 round up";
    double x = 0, y = 0;
    // The inverse divides without rounding: 500 / 2.775 − 180 ≈ 0.18, not 0. The round trip is
    // therefore off by the half pixel that was rounded away.
    panel->PixelToWorld(500, 400, x, y);
    EXPECT_DOUBLE_EQ(x, 500 / (999 / 360.0) - 180);
    EXPECT_DOUBLE_EQ(y, (799 - 400) / (799 / 180.0) - 90) << "the inverse is not rounded";

    // A backwards range, as for image rows: row 0 at the top.
    panel->SetRange(0, 2999, 1999, 0);
    // ymin 1999 and ymax 0 give a negative y scale, so world y 0 maps to row 0 and 1999 maps to
    // row 799.
    panel->WorldToPixel(0, 0, px, py);
    EXPECT_EQ(wxPoint(px, py), wxPoint(0, 0));
    panel->WorldToPixel(2999, 1999, px, py);
    EXPECT_EQ(wxPoint(px, py), wxPoint(999, 799));
    panel->PixelToWorld(999, 799, x, y);
    EXPECT_NEAR(x, 2999, 1e-9);
    EXPECT_NEAR(y, 1999, 1e-9);

    // A range of zero width (a one-pixel picture) keeps finite scales.
    panel->SetRange(0, 0, 0, 0);
    EXPECT_TRUE(std::isfinite(panel->pixPerX));
    EXPECT_TRUE(std::isfinite(panel->pixPerY));
    // With plotRight at 0, the x range 0 to 1 spans no pixels, and the inverse must still give a
    // finite x.
    panel->plotRight = 0;
    panel->SetRange(0, 1, 0, 1);
    panel->PixelToWorld(0, 0, x, y);
    EXPECT_TRUE(std::isfinite(x));
}

// Lines are closed at both ends: 10 to 20 colours 11 pixels, and the pen stops on the last one.
TEST_F(PlotFixture, LinesIncludeTheirEndPixel)
{
    panel->MoveToPx(10, 10);
    panel->LineToPx(20, 10);
    PixelSet expected;
    for (int x = 10; x <= 20; ++x)
        expected.insert({x, 10});
    EXPECT_EQ(Black(), expected);
    EXPECT_EQ(wxPoint(panel->curPx, panel->curPy), wxPoint(20, 10));

    // InitBuffer clears the buffer to white between sub-cases.
    panel->InitBuffer();
    panel->MoveTo(50, 50);
    const wxPoint at(panel->curPx, panel->curPy);
    panel->LineTo(50, 50);
    EXPECT_EQ(Black(), (PixelSet{{at.x, at.y}})) << "a line to the current position is one pixel";

    panel->InitBuffer();
    panel->MoveToPx(100, 100);
    panel->LineToPx(110, 110);
    PixelSet diagonal;
    for (int i = 0; i <= 10; ++i)
        diagonal.insert({100 + i, 100 + i});
    EXPECT_EQ(Black(), diagonal) << "no antialiasing: a diagonal is crisp";
}

// The expected outlines are built as offsets from the marker's centre and then shifted onto it.
// SetRange(0, 999, 0, 799) makes one world unit one pixel with y upward, so world (400, 300) lands
// on pixel (400, 799 − 300 = 499).
TEST_F(PlotFixture, MarkersDrawTheirPathsAndLeaveThePenAtThePoint)
{
    const int c = panel->markerHalf; // 3 at this width
    // Steps along the longer axis and gives n + 1 pixels. This is exact for the axis-aligned and
    // 45-degree segments used here, which is all the markers need.
    auto line = [](PixelSet& set, int x0, int y0, int x1, int y1) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i)
            set.insert({x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n});
    };
    PixelSet square, plus, cross, diamond;
    line(square, -c, c, -c, -c);
    line(square, -c, -c, c, -c);
    line(square, c, -c, c, c);
    line(square, c, c, -c, c);
    // The plus arms run twice markerHalf each way, which is 6 pixels at c = 3.
    line(plus, 0, -2 * c, 0, 2 * c);
    line(plus, -2 * c, 0, 2 * c, 0);
    line(cross, -c, c, c, -c);
    line(cross, -c, -c, c, c);
    line(diamond, -c, 0, 0, -c);
    line(diamond, 0, -c, c, 0);
    line(diamond, c, 0, 0, c);
    line(diamond, 0, c, -c, 0);
    const struct
    {
        const char* name;
        std::function<void(double, double)> draw;
        PixelSet expected;
    } cases[] = {
        {"square", [&](double x, double y) { panel->DrawSquare(x, y); }, square},
        {"plus", [&](double x, double y) { panel->DrawPlus(x, y); }, plus},
        {"cross", [&](double x, double y) { panel->DrawCross(x, y); }, cross},
        {"diamond", [&](double x, double y) { panel->DrawDiamond(x, y); }, diamond},
    };
    for (const auto& m : cases) {
        panel->InitBuffer();
        panel->SetRange(0, 999, 0, 799);
        m.draw(400, 300);
        // Every marker must leave the pen at its centre, in pixel and in world coordinates.
        EXPECT_EQ(wxPoint(panel->curPx, panel->curPy), wxPoint(400, 499)) << m.name;
        EXPECT_DOUBLE_EQ(panel->curX, 400) << m.name;
        EXPECT_EQ(Black(), Shifted(m.expected, 400, 499)) << m.name;
    }

    // Triangle: flat top edge from (-c, -c) to (c, -c), apex at (0, c).
    panel->InitBuffer();
    panel->SetRange(0, 999, 0, 799);
    panel->DrawTriangle(400, 300);
    // The sloped sides of the triangle are not checked pixel by pixel; only its top edge, apex,
    // bounding box and empty centre are.
    const PixelSet triangle = Shifted(Black(), -400, -499);
    for (int x = -c; x <= c; ++x)
        EXPECT_TRUE(triangle.count({x, -c})) << "top edge " << x;
    EXPECT_TRUE(triangle.count({0, c})) << "apex below";
    EXPECT_EQ(BoundsOf(triangle), wxRect(wxPoint(-c, -c), wxPoint(c, c)));
    EXPECT_FALSE(triangle.count({0, 0})) << "hollow";

    // Circle: inside its box, hollow, touching all four sides.
    panel->InitBuffer();
    panel->SetRange(0, 999, 0, 799);
    panel->DrawCircleMarker(400, 300);
    const PixelSet circle = Shifted(Black(), -400, -499);
    ASSERT_FALSE(circle.empty());
    const wxRect box = BoundsOf(circle);
    EXPECT_GE(box.x, -c);
    EXPECT_LE(box.GetRight(), c);
    EXPECT_GE(box.y, -c);
    EXPECT_LE(box.GetBottom(), c);
    EXPECT_FALSE(circle.count({0, 0}));
    EXPECT_EQ(wxPoint(panel->curPx, panel->curPy), wxPoint(400, 499));
}

// From the table: alignH 0, 1 and 2 put the left edge, the centre or the right edge of the text
// cell on the current pixel. alignV 0, 1 and 2 put the cell's bottom, middle or top there.
TEST_F(PlotFixture, TextIsAlignedOnTheCurrentPixel)
{
    panel->SetFontScale(2.0);
    wxCoord w = 0, h = 0;
    // Measured after SetFontScale(2.0) so that w and h belong to the font DrawText uses. The loop
    // sets the scale again after each InitBuffer for the same reason.
    panel->memDC->GetTextExtent("Sydney", &w, &h);
    ASSERT_GT(w, 10);
    const struct
    {
        int h, v;
        wxPoint topLeft; // relative to the current pixel
    } cases[] = {{0, 0, {0, -h}}, {1, 1, {-w / 2, -h / 2}}, {2, 2, {-w, 0}}, {0, 1, {0, -h / 2}}};
    for (const auto& c : cases) {
        panel->InitBuffer();
        panel->SetFontScale(2.0);
        panel->alignH = c.h;
        panel->alignV = c.v;
        panel->MoveToPx(500, 400);
        panel->DrawText("Sydney");
        const wxRect cell(wxPoint(500, 400) + c.topLeft, wxSize(w, h));
        const wxRect ink = BoundsOf(PixelsNot(panel->GetBufferImage(), 255, 255, 255));
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_TRUE(cell.Contains(ink)) << c.h << "," << c.v << " ink outside the text cell";
        EXPECT_LT(ink.x - cell.x, 4) << "text starts at the cell's left";
        // Whatever the alignment, the pen ends at the right edge of the cell and keeps its row.
        EXPECT_EQ(panel->curPx, cell.x + w) << "the pen moves to the end of the text";
        EXPECT_EQ(panel->curPy, 400);
    }
    // A text 7 pixels wide, centred: the pen ends 4 pixels right of the start.
    panel->alignH = 1;
    // w is measured rather than assumed, and w / 2 truncates. So for an odd width the pen ends w −
    // w/2 pixels right of the start.
    panel->MoveToPx(100, 100);
    panel->memDC->GetTextExtent("i", &w, &h);
    panel->DrawText("i");
    EXPECT_EQ(panel->curPx, 100 - w / 2 + w);
}

// Grey levels strictly between the black ink and the white background.
size_t GreyPixels(const wxImage& image, const wxRect& area)
{
    size_t count = 0;
    // Only the red channel is tested, which is enough for black on white. The bounds are
    // inclusive, since GetRight and GetBottom are the last column and row.
    for (int y = area.y; y <= area.GetBottom(); ++y)
        for (int x = area.x; x <= area.GetRight(); ++x) {
            const int r = image.GetRed(x, y);
            if (r > 0 && r < 255)
                ++count;
        }
    return count;
}

TEST_F(PlotFixture, SmallLabelsAreAntialiasedAndLinesStayExact)
{
    // The world map's label size: font scale 0.7 of a 501-pixel buffer, 7 pixels.
    panel = Make(wxSize(1000, 501));
    panel->SetFontScale(0.7);
    panel->alignV = 1;
    panel->MoveToPx(100, 100);
    panel->DrawText("Melbourne, VIC");
    const int textRight = panel->curPx;
    // A shallow diagonal line after the label: the crisp mode is back.
    panel->MoveToPx(100, 200);
    panel->LineToPx(400, 260);
    panel->DrawCross(50, 50);
    const wxImage image = panel->GetBufferImage();
    // Rows 90 to 109 around the vertically centred text at row 100, from the start of the label to
    // 2 pixels past where the pen stopped.
    const wxRect label(100, 90, textRight - 100 + 2, 20);
    EXPECT_GT(GreyPixels(image, label), 20u) << "a label has grey edges";
    EXPECT_EQ(GreyPixels(image, wxRect(90, 190, 320, 80)), 0u) << "a line has none";
    // The line spans columns 100 to 400, which is 301 columns, each of which must hold at least
    // one black pixel.
    EXPECT_GE(PixelsOf(image, 0, 0, 0, wxRect(90, 190, 320, 80)).size(), 301u)
        << "every column of the line is black";
    // MoveTo only locates the cross's pixel; the image was captured earlier, so nothing is drawn
    // into it.
    panel->MoveTo(50, 50);
    EXPECT_EQ(GreyPixels(image, wxRect(panel->curPx - 5, panel->curPy - 5, 11, 11)), 0u)
        << "a marker has none";
    EXPECT_TRUE(SaveBitmapPng(wxBitmap(image), ScreenshotPath("plotpanel-small-label")));
}

// The clip covers columns 0 to 998 and rows 0 to 798. Lines that run past the buffer leave column
// 999 and row 799 white, while column 0 is still drawn.
TEST_F(PlotFixture, ClipLeavesTheLastColumnAndRowOut)
{
    panel->ClipToPlotBox();
    panel->MoveToPx(-5, 10);
    panel->LineToPx(1005, 10);
    panel->MoveToPx(10, -5);
    panel->LineToPx(10, 805);
    const PixelSet black = Black();
    EXPECT_TRUE(black.count({998, 10}));
    EXPECT_FALSE(black.count({999, 10}));
    EXPECT_TRUE(black.count({10, 798}));
    EXPECT_FALSE(black.count({10, 799}));
    EXPECT_TRUE(black.count({0, 10}));
    // A reset removes the clip.
    panel->ResetPlot();
    panel->MoveToPx(999, 10);
    panel->LineToPx(999, 10);
    panel->MoveToPx(0, 799);
    panel->LineToPx(5, 799);
    panel->MoveToPx(999, 799);
    panel->LineToPx(999, 799);
    EXPECT_TRUE(Black().count({999, 10}));
    EXPECT_TRUE(Black().count({5, 799}));
    EXPECT_TRUE(Black().count({999, 799}));
}

// A 4x2 picture stretched to 40x20 gives each source column 10 destination columns: x 5 is the
// first colour, 15 the second and 35 the fourth, while x 45 lies outside and stays white.
TEST_F(PlotFixture, BitmapIsStretchedFromItsSourceRectangle)
{
    wxImage picture(4, 2);
    const unsigned char colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            picture.SetRGB(x, y, colours[x][0], colours[x][1], colours[x][2]);
    const wxBitmap bitmap(picture);

    panel->DrawBitmap(bitmap, wxRect(0, 0, 40, 20), nullptr);
    wxImage image = panel->GetBufferImage();
    EXPECT_TRUE(IsColour(image, 5, 10, 255, 0, 0));
    EXPECT_TRUE(IsColour(image, 15, 10, 0, 255, 0));
    EXPECT_TRUE(IsColour(image, 35, 10, 255, 255, 0));
    EXPECT_TRUE(IsColour(image, 45, 10, 255, 255, 255)) << "outside the destination";

    // A source reaching left of the picture copies only what exists.
    panel->InitBuffer();
    // The source starts two columns left of the picture, still at 10 destination pixels per
    // column. Destination x 0 to 19 has nothing to copy and stays white, and x 20 to 39 gets
    // source columns 0 and 1.
    const wxRect source(-2, 0, 4, 2);
    panel->DrawBitmap(bitmap, wxRect(0, 0, 40, 20), &source);
    image = panel->GetBufferImage();
    EXPECT_TRUE(IsColour(image, 5, 10, 255, 255, 255));
    EXPECT_TRUE(IsColour(image, 25, 10, 255, 0, 0));
    EXPECT_TRUE(IsColour(image, 35, 10, 0, 255, 0));
}

// Each name is saved and the file actually written is read back; its leading bytes must match the
// case's prefix. The extension decides the format whatever its case. A name with an unknown
// extension, or none, gets ".png" added and is written as PNG.
TEST_F(PlotFixture, SavedPicturesHaveTheirFormatsMagicBytes)
{
    panel->MoveToPx(0, 0);
    panel->LineToPx(999, 799);
    TempDir dir;
    const struct
    {
        const char* name;
        const char* written;
        std::string magic;
    } cases[] = {
        {"a.png", "a.png", "\x89PNG"},
        {"b.JPG", "b.JPG", "\xFF\xD8\xFF"},
        {"c.jpeg", "c.jpeg", "\xFF\xD8\xFF"},
        {"d.bmp", "d.bmp", "BM"},
        {"e.tif", "e.tif", "II*"},
        {"map.gif", "map.gif.png", "\x89PNG"},
        {"plain", "plain.png", "\x89PNG"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(panel->SaveImage(dir.Path(c.name))) << c.name;
        const std::string bytes = ReadFileBytes(dir.Path(c.written));
        EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
    }
    // TGA has no magic: an uncompressed or run-length true-colour header.
    ASSERT_TRUE(panel->SaveImage(dir.Path("f.tga")));
    const std::string tga = ReadFileBytes(dir.Path("f.tga"));
    ASSERT_GT(tga.size(), 18u);
    // In a TGA header, byte 2 is the image type and bytes 12 and 13 hold the width, low byte
    // first, so the width must read back as the panel's 1000.
    EXPECT_TRUE(tga[2] == 2 || tga[2] == 10);
    EXPECT_EQ(static_cast<unsigned char>(tga[12]) + 256 * static_cast<unsigned char>(tga[13]),
              1000);
    const wxImage back(dir.Path("a.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(back.IsOk());
    EXPECT_EQ(back.GetSize(), wxSize(1000, 800));
    // The diagonal from (0, 0) to (999, 799) passes x 500 at y = 500 × 799/999 ≈ 399.9, which is
    // row 400.
    EXPECT_TRUE(IsColour(back, 500, 400, 0, 0, 0));
}

// When SaveImage itself adds the extension, an existing file of that name is never overwritten.
// The save fails, one error names map.gif.png, the old content stays, and nothing appears under
// the given name either.
TEST_F(PlotFixture, SaveNeverReplacesAFileWithTheAddedExtension)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("map.gif.png"), "keep me"));
    ScopedLogRecorder log;
    EXPECT_FALSE(panel->SaveImage(dir.Path("map.gif")));
    EXPECT_EQ(ReadFileBytes(dir.Path("map.gif.png")), "keep me");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Errors()[0].Contains("map.gif.png")) << log.Errors()[0];
    EXPECT_FALSE(wxFileExists(dir.Path("map.gif")));
    // A named type replaces the file the user chose (the chooser asked).
    ASSERT_TRUE(WriteFileBytes(dir.Path("map.png"), "old"));
    // With an extension the caller named, the old file is replaced.
    EXPECT_TRUE(panel->SaveImage(dir.Path("map.png")));
    EXPECT_EQ(ReadFileBytes(dir.Path("map.png")).substr(0, 4), "\x89PNG");
    log.Clear();
    // A missing folder fails with exactly one error, built by SaveFailureMessage from the path
    // with ".png" added and ENOENT.
    EXPECT_FALSE(panel->SaveImage(dir.Path("missing-folder/map")));
    // One message, naming the file it would have written, with the reason.
    EXPECT_EQ(log.Errors(),
              std::vector<wxString>{SaveFailureMessage(
                  "Error - Failed to open file:", dir.Path("missing-folder/map.png"), ENOENT)});
}

// While the buffer's size differs from the panel's client size, each paint sends wxID_REFRESH to
// the host frame, and only an explicit InitBuffer rebuilds the buffer.
TEST(PlotPanelPaint, SizeChangeQueuesRefreshUntilRebuilt)
{
    HostPtr host(new PanelHost(wxSize(500, 400)));
    auto* panel = new PlotPanel(host.get()); // the frame's one child fills it
    host->Show();
    ASSERT_TRUE(WaitUntil([&] { return panel->GetClientSize() == host->GetClientSize(); }));
    ASSERT_TRUE(WaitUntil([&] {
        PaintNow(panel);
        return host->refreshes >= 1;
    })) << "the buffer was made at the panel's first tiny size";

    panel->InitBuffer();
    host->refreshes = 0;
    for (int i = 0; i < 3; ++i)
        PaintNow(panel);
    // A condition that never holds turns WaitUntil into 100 ms of event pumping, giving any late
    // command time to arrive.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(host->refreshes, 0) << "a buffer of the panel's size needs no rebuild";

    const int before = panel->bufferWidthLess1;
    host->SetSize(640, 480);
    ASSERT_TRUE(WaitUntil([&] { return panel->GetClientSize() == wxSize(640, 480); }));
    host->refreshes = 0;
    // Two paints must give two commands, so the request repeats on every paint rather than being
    // sent once.
    for (int paints = 1; paints <= 2; ++paints) {
        EXPECT_TRUE(WaitUntil([&] {
            PaintNow(panel);
            return host->refreshes >= paints;
        })) << "every paint before the rebuild queues a command";
    }
    EXPECT_EQ(panel->bufferWidthLess1, before) << "painting never rebuilds the buffer";

    panel->InitBuffer();
    EXPECT_EQ(panel->bufferWidthLess1, 639);
    host->refreshes = 0;
    PaintNow(panel);
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(host->refreshes, 0);
}

// A 10x10 panel gets the 20-wide floor buffer, so its sizes never match. That mismatch alone must
// not queue refreshes on every paint. The wxPanel in between shows that the command still reaches
// the frame when the panel is not its direct child.
TEST(PlotPanelPaint, PanelBelowTheFloorDoesNotAskForEndlessRebuilds)
{
    HostPtr host(new PanelHost(wxSize(300, 300)));
    auto* container = new wxPanel(host.get());
    auto* panel = new PlotPanel(container);
    panel->SetSize(10, 10);
    host->Show();
    ASSERT_TRUE(WaitUntil([&] { return panel->IsShownOnScreen(); }));
    panel->InitBuffer();
    EXPECT_EQ(panel->bufferWidthLess1, 19);
    host->refreshes = 0;
    for (int i = 0; i < 3; ++i)
        PaintNow(panel);
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(host->refreshes, 0);
    // A real size change still reaches the frame through the container.
    panel->SetSize(120, 90);
    EXPECT_TRUE(WaitUntil([&] {
        PaintNow(panel);
        return host->refreshes >= 1;
    }));
}

TEST(PlotPanelPaint, ScreenshotOfMarkersAndText)
{
    HostPtr host(new PanelHost(wxSize(420, 200)));
    auto* panel = new PlotPanel(host.get());
    host->Show();
    ASSERT_TRUE(WaitUntil([&] { return panel->GetClientSize() == host->GetClientSize(); }));
    panel->InitBuffer();
    // With x from 0 to 7, marker i sits at x = i + 0.5, centred in its own column, and all markers
    // share y = 1.
    panel->SetRange(0, 7, 0, 2);
    panel->SetFontScale(2.5);
    panel->alignH = 1;
    panel->alignV = 2;
    const char* names[] = {"square", "cross", "circle", "triangle", "dot", "diamond", "plus"};
    for (int i = 0; i < 7; ++i) {
        const double x = 0.5 + i;
        panel->SetDrawColour(wxColour(200 * (i % 2), 0, 40 * i));
        switch (i) {
        case 0:
            panel->DrawSquare(x, 1);
            break;
        case 1:
            panel->DrawCross(x, 1);
            break;
        case 2:
            panel->DrawCircleMarker(x, 1);
            break;
        case 3:
            panel->DrawTriangle(x, 1);
            break;
        case 4:
            panel->MoveTo(x, 1);
            // The dot has no marker method, so MoveTo finds its pixel and DrawPoint sets that
            // single pixel on memDC.
            panel->memDC->DrawPoint(panel->curPx, panel->curPy);
            break;
        case 5:
            panel->DrawDiamond(x, 1);
            break;
        default:
            panel->DrawPlus(x, 1);
            break;
        }
        // The name goes 10 pixels below the marker's centre. With alignV 2 the top of the text
        // starts on that row, and with alignH 1 it is centred under the marker.
        panel->MoveToPx(panel->curPx, panel->curPy + 10);
        panel->DrawText(names[i]);
    }
    PaintNow(panel);
    EXPECT_TRUE(SaveWindowPng(host.get(), ScreenshotPath("plotpanel-markers")));
    // The buffer is also saved under a name with no extension, so SaveImage adds ".png" to it.
    EXPECT_TRUE(panel->SaveImage(ScreenshotPath("plotpanel-markers-buffer")));
}
