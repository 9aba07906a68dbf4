// The picture panel and the see-through text label, drawn on a real screen.
#include "TestSupport.h"
#include "TransparentStaticText.h"
#include "wxImagePanel.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <memory>

namespace {
// Lets GTK draw what was changed: paints come with the frame clock, so
// pumping events once is not always enough.
void Settle()
{
    // Eight rounds of pumping, each followed by a 15 ms sleep, wait roughly 120 ms in all; the
    // last pump handles what arrived during the final sleep.
    for (int i = 0; i < 8; ++i) {
        PumpEvents();
        wxMilliSleep(15);
    }
    PumpEvents();
}

// Destroys at once, so no earlier frame stays on the screen at (0, 0).
struct FrameCloser
{
    void operator()(wxFrame* frame) const
    {
        // Destroy on a top-level frame may only schedule the deletion; ProcessIdle runs it now, so
        // the frame has left the screen before the next test places its own frame at the same
        // corner.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        Settle();
    }
};
using FramePtr = std::unique_ptr<wxFrame, FrameCloser>;

// Four pure colours that differ from each other, so any sampled pixel tells which quarter of the
// picture it came from.
const wxColour kTopLeft(255, 0, 0), kTopRight(0, 255, 0), kBottomLeft(0, 0, 255),
    kBottomRight(255, 255, 0);

// A picture of four coloured quarters, so the scale shows where they meet.
wxBitmap Quarters(int width, int height)
{
    // 24 bits with no alpha, so the colours drawn are exactly the colours compared after capture.
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    // With odd sizes the right and bottom quarters get the extra pixel: width 33 gives hx 16, so
    // the left quarter is 16 wide and the right one 17.
    const int hx = width / 2, hy = height / 2;
    const struct
    {
        wxRect rect;
        wxColour colour;
    } parts[] = {{{0, 0, hx, hy}, kTopLeft},
                 {{hx, 0, width - hx, hy}, kTopRight},
                 {{0, hy, hx, height - hy}, kBottomLeft},
                 {{hx, hy, width - hx, height - hy}, kBottomRight}};
    // Without the transparent pen each rectangle would get an outline in another colour along the
    // seams.
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const auto& part : parts) {
        dc.SetBrush(wxBrush(part.colour));
        dc.DrawRectangle(part.rect);
    }
    // Deselecting ends the drawing into the bitmap before it is handed out of the memory DC.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap Solid(int width, int height, const wxColour& colour)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The window as it appears on the screen.
wxImage Capture(wxWindow* window, const TempDir& dir)
{
    Settle();
    const wxString path = dir.Path("capture.png");
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void; on failure the loaded image is not ok, which the callers check.
    EXPECT_TRUE(SaveWindowPng(window, path));

    wxImage image(path, wxBITMAP_TYPE_PNG);
    EXPECT_TRUE(image.IsOk());
    return image;
}

wxColour At(const wxImage& image, int x, int y)
{
    // Only the red, green and blue channels are read; any alpha is ignored.
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Colours as text, so a failure says which colour was found.
std::string Rgb(const wxColour& c)
{
    return "rgb(" + std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," +
           std::to_string(c.Blue()) + ")";
}
std::string RgbAt(const wxImage& image, int x, int y) { return Rgb(At(image, x, y)); }

// A shown frame whose whole client area is one image panel of the given size.
struct PanelFrame
{
    explicit PanelFrame(const wxSize& size)
        : frame(new wxFrame(nullptr, wxID_ANY, "Image panel", wxPoint(0, 0)))
    {
        // The panel is the frame's only child, so the frame sizes it to fill its whole client
        // area, which is what SetClientSize then sets.
        panel = new wxImagePanel(frame.get(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL, "ImagePanel");
        frame->SetClientSize(size);
        frame->Show();
        Settle();
    }
    // Owns the frame through FrameCloser; the panel is a child window owned by the frame, so it
    // goes with it.
    FramePtr frame;
    wxImagePanel* panel;
};
} // namespace

TEST(ImagePanel, ClassInformation)
{
    const wxClassInfo* info = wxClassInfo::FindClass("wxImagePanel");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxPanel)));
    EXPECT_FALSE(info->IsDynamic()) << "the picture panel is not made by name";

    // A freshly made panel has no bitmap, does not scale and keeps the name it was given.
    PanelFrame shown(wxSize(50, 40));
    EXPECT_FALSE(shown.panel->GetBitmap().IsOk());
    EXPECT_FALSE(shown.panel->GetScaleToFit());
    EXPECT_EQ(shown.panel->GetName(), "ImagePanel");
}

TEST(ImagePanel, PictureIsStretchedOrPlacedAtItsOwnSize)
{
    struct Case
    {
        wxSize panel;
        wxSize picture;
        bool scale;
        wxPoint split;  // where the four quarters meet on the screen
        wxSize covered; // what the picture covers, from the top-left corner
    };
    // Split positions follow from the picture's own split scaled to the panel: 33x211 splits at
    // (16, 105); scaled by 300/33 and 300/211 that is about (145.5, 149.3), so (145, 149). The
    // first case's (200, 150) doubled across and times 1.5 down gives (400, 225).
    const Case cases[] = {
        {{800, 450}, {400, 300}, true, {400, 225}, {800, 450}}, // user scale 2.0, 1.5
        {{800, 450}, {400, 300}, false, {200, 150}, {400, 300}},
        {{200, 100}, {400, 300}, true, {100, 50}, {200, 100}}, // shrunk, 0.5 and 1/3
        {{300, 300}, {33, 211}, true, {145, 149}, {300, 300}}, // a narrow strip made wide
    };
    TempDir dir;
    PanelFrame shown(wxSize(100, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "panel " << c.panel.x << "x" << c.panel.y << " picture " << c.picture.x
                     << "x" << c.picture.y << " scale " << c.scale);
        shown.frame->SetClientSize(c.panel);
        Settle();
        // The resize must have reached the panel before drawing, otherwise every expected position
        // below would be off.
        ASSERT_EQ(shown.panel->GetClientSize(), c.panel);
        shown.panel->SetBitmap(Quarters(c.picture.x, c.picture.y));
        shown.panel->SetScaleToFit(c.scale);
        const wxImage screen = Capture(shown.panel, dir);
        ASSERT_EQ(screen.GetSize(), c.panel);

        // Samples sit m = 4 pixels away from each seam and edge, where scaling may blend or round
        // neighbouring colours.
        const int sx = c.split.x, sy = c.split.y, m = 4;
        EXPECT_EQ(RgbAt(screen, m, m), Rgb(kTopLeft));
        EXPECT_EQ(RgbAt(screen, sx - m, sy - m), Rgb(kTopLeft));
        EXPECT_EQ(RgbAt(screen, sx + m, sy - m), Rgb(kTopRight));
        EXPECT_EQ(RgbAt(screen, sx - m, sy + m), Rgb(kBottomLeft));
        EXPECT_EQ(RgbAt(screen, sx + m, sy + m), Rgb(kBottomRight));
        // Just inside the bottom-right corner of what the picture covers.
        EXPECT_EQ(RgbAt(screen, c.covered.x - 1 - m, c.covered.y - 1 - m), Rgb(kBottomRight));
        // Stretched cases cover the whole panel; the unscaled one leaves background to the right
        // of and below the picture.
        if (c.covered == c.panel) {
            EXPECT_EQ(RgbAt(screen, c.panel.x - 1, c.panel.y - 1), Rgb(kBottomRight))
                << "a stretched picture reaches the last pixel";
        } else {
            const wxColour background = shown.panel->GetBackgroundColour();
            // For the 400x300 picture in the 800x450 panel these samples are (404, 4), (4, 304)
            // and (799, 449).
            EXPECT_EQ(RgbAt(screen, c.covered.x + m, m), Rgb(background));
            EXPECT_EQ(RgbAt(screen, m, c.covered.y + m), Rgb(background));
            EXPECT_EQ(RgbAt(screen, c.panel.x - 1, c.panel.y - 1), Rgb(background));
        }
    }
}

TEST(ImagePanel, WithoutUsablePictureShowsOnlyItsBackground)
{
    TempDir dir;
    PanelFrame shown(wxSize(120, 80));
    // A background colour unlike any quarter colour, so any picture pixel drawn would count as
    // different.
    shown.panel->SetBackgroundColour(wxColour(10, 200, 30));
    // First pass: the panel was never given a bitmap; second pass: an invalid bitmap is set
    // explicitly. Scaling is turned on in both passes.
    for (const bool setInvalid : {false, true}) {
        SCOPED_TRACE(setInvalid ? "invalid bitmap set" : "no bitmap set");
        if (setInvalid)
            shown.panel->SetBitmap(wxBitmap());
        shown.panel->SetScaleToFit(true);
        const wxImage screen = Capture(shown.panel, dir);
        ASSERT_TRUE(screen.IsOk());
        // Counts every pixel of the capture that is not the background colour; one drawn pixel
        // fails the test.
        int other = 0;
        for (int y = 0; y < screen.GetHeight(); ++y)
            for (int x = 0; x < screen.GetWidth(); ++x)
                other += At(screen, x, y) != wxColour(10, 200, 30);
        EXPECT_EQ(other, 0);
    }
}

namespace {
struct InkBox
{
    // count is the number of pixels not of the background colour; the box starts inverted (left
    // and top huge, right and bottom -1) so the first such pixel sets all four, and it stays
    // inverted when count is 0.
    int count = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int exact = 0; // pixels of exactly the text colour
};

// Every pixel of the rectangle that is not the background picture's colour.
InkBox FindInk(const wxImage& image, const wxRect& rect, const wxColour& background,
               const wxColour& ink)
{
    InkBox box;
    // wxRect's GetBottom and GetRight are the last pixel inside, hence the + 1.
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
        for (int x = rect.x; x < rect.GetRight() + 1; ++x) {
            const wxColour c = At(image, x, y);
            if (c == background)
                continue;
            ++box.count;
            // Smoothed letter edges count as ink but not as exact, so exact only counts pixels of
            // the pure text colour.
            box.exact += c == ink;
            box.left = std::min(box.left, x - rect.x);
            box.right = std::max(box.right, x - rect.x);
            box.top = std::min(box.top, y - rect.y);
            box.bottom = std::max(box.bottom, y - rect.y);
        }
    return box;
}
} // namespace

TEST(TransparentStaticText, ClassInformationAndDynamicCreation)
{
    const wxClassInfo* info = wxClassInfo::FindClass("TransparentStaticText");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxStaticText)));
    ASSERT_TRUE(info->IsDynamic());
    // CreateObject calls the default constructor registered for the class; the unique_ptr deletes
    // it through wxObject.
    std::unique_ptr<wxObject> made(info->CreateObject());
    auto* text = wxDynamicCast(made.get(), TransparentStaticText);
    ASSERT_NE(text, nullptr);
    // The default constructor makes no native window; that only happens on a later Create.
    EXPECT_EQ(text->GetHandle(), nullptr) << "made by name, not yet a window";
}

TEST(TransparentStaticText, ShowsTheLabelOverThePictureInItsColourAndAlignment)
{
    // The picture and ink colours differ in every channel, so ink is never mistaken for picture.
    const wxColour picture(200, 0, 200), ink(255, 255, 0);
    PanelFrame shown(wxSize(400, 200));
    // A 10x10 picture stretched over the panel paints all of it in the picture colour.
    shown.panel->SetBitmap(Solid(10, 10, picture));
    shown.panel->SetScaleToFit(true);

    wxFont font(wxFontInfo(16).Family(wxFONTFAMILY_SWISS).Bold());
    struct Case
    {
        long align;
        wxRect rect;
        TransparentStaticText* text = nullptr;
    };
    // Three 300x40 labels stacked 60 pixels apart; alignment 0 means the default, left.
    Case cases[] = {{0, {20, 20, 300, 40}},
                    {wxALIGN_RIGHT, {20, 80, 300, 40}},
                    {wxALIGN_CENTRE_HORIZONTAL, {20, 140, 300, 40}}};
    for (Case& c : cases) {
        // wxST_NO_AUTORESIZE keeps each label at its given rectangle, so alignment inside the 300
        // pixel width can be measured and GetRect can be checked against it.
        c.text = new TransparentStaticText(
            shown.panel, wxID_ANY, "Pointry", c.rect.GetPosition(), c.rect.GetSize(),
            wxTRANSPARENT_WINDOW | wxST_NO_AUTORESIZE | c.align, "staticText");
        c.text->SetFont(font);
        c.text->SetForegroundColour(ink);
    }
    TempDir dir;
    const wxImage screen = Capture(shown.panel, dir);
    ASSERT_TRUE(screen.IsOk());
    // Keeps a screenshot of the result for a person to look at.
    SaveBitmapPng(wxBitmap(screen), ScreenshotPath("transparent-text"));

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.align);
        EXPECT_EQ(c.text->GetRect(), c.rect);
        EXPECT_EQ(c.text->GetName(), "staticText");
        const InkBox box = FindInk(screen, c.rect, picture, ink);
        ASSERT_GT(box.count, 50) << "the label is drawn";
        EXPECT_GT(box.exact, 10) << "in its own foreground colour";
        // The picture shows through around the letters.
        EXPECT_LT(box.count, c.rect.width * c.rect.height / 4);
        EXPECT_EQ(RgbAt(screen, c.rect.x + 1, c.rect.GetBottom() - 1), Rgb(picture));
        EXPECT_LT(box.top, 12) << "text starts at the top";
        const int width = box.right - box.left;
        if (c.align == wxALIGN_RIGHT) {
            // Right-aligned ink ends within 8 pixels of the right edge and starts past the middle
            // (150).
            EXPECT_GT(box.right, c.rect.width - 8);
            EXPECT_GT(box.left, c.rect.width / 2);
        } else if (c.align == wxALIGN_CENTRE_HORIZONTAL) {
            // The middle of the ink lies within 6 pixels of the label's middle, 150.
            EXPECT_NEAR(box.left + width / 2, c.rect.width / 2, 6);
        } else {
            // Left-aligned ink starts within 6 pixels of the left edge and ends before the middle.
            EXPECT_LT(box.left, 6);
            EXPECT_LT(box.right, c.rect.width / 2);
        }
    }
    // The pixels between the labels are the picture itself.
    EXPECT_EQ(RgbAt(screen, 380, 10), Rgb(picture));
    EXPECT_EQ(RgbAt(screen, 10, 70), Rgb(picture));
}
