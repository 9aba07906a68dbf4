#pragma once
// Window-test helpers of the map panels: a host frame that records the
// refresh commands its panels queue, and pixel counting on buffer images.
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "TestSupport.h"

#include <memory>
#include <set>
#include <utility>

// Stands in for the main window: a frame whose one child fills it and which
// counts the wxID_REFRESH commands that reach it.
class PanelHost : public wxFrame
{
public:
    explicit PanelHost(const wxSize& size = wxSize(400, 300))
        : wxFrame(nullptr, wxID_ANY, "Panels", wxPoint(0, 0), size)
    {
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { ++refreshes; }, wxID_REFRESH);
    }
    int refreshes = 0;
};

struct HostCloser
{
    void operator()(wxFrame* frame) const { frame->Destroy(); }
};
using HostPtr = std::unique_ptr<PanelHost, HostCloser>;

// Runs events until the condition holds (the display answers late on a busy
// machine); false when it still fails after the time-out.
template <class Condition> bool WaitUntil(Condition done, long timeoutMs = 10000)
{
    wxStopWatch watch;
    while (watch.Time() < timeoutMs) {
        PumpEvents();
        if (done())
            return true;
        wxMilliSleep(5);
    }
    return done();
}

// Paints the window now and runs the events that the paint queued.
inline void PaintNow(wxWindow* window)
{
    window->Refresh();
    window->Update();
    PumpEvents();
}

using PixelSet = std::set<std::pair<int, int>>;

inline bool IsColour(const wxImage& image, int x, int y, unsigned char r, unsigned char g,
                     unsigned char b)
{
    return image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b;
}

// Every pixel of the image (or of a rectangle of it) that has the colour.
inline PixelSet PixelsOf(const wxImage& image, unsigned char r, unsigned char g, unsigned char b,
                         wxRect area = wxRect())
{
    if (area.IsEmpty())
        area = wxRect(0, 0, image.GetWidth(), image.GetHeight());
    PixelSet found;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (IsColour(image, x, y, r, g, b))
                found.insert({x, y});
    return found;
}

// Every pixel that is not the given background colour.
inline PixelSet PixelsNot(const wxImage& image, unsigned char r, unsigned char g, unsigned char b)
{
    PixelSet found;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!IsColour(image, x, y, r, g, b))
                found.insert({x, y});
    return found;
}

// Every pixel (of a rectangle) where two pictures of one size differ.
inline PixelSet PixelsDiffering(const wxImage& a, const wxImage& b, wxRect area = wxRect())
{
    if (area.IsEmpty())
        area = wxRect(0, 0, a.GetWidth(), a.GetHeight());
    PixelSet found;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (!IsColour(a, x, y, b.GetRed(x, y), b.GetGreen(x, y), b.GetBlue(x, y)))
                found.insert({x, y});
    return found;
}

inline wxRect BoundsOf(const PixelSet& pixels)
{
    if (pixels.empty())
        return wxRect();
    int left = pixels.begin()->first, right = left, top = pixels.begin()->second, bottom = top;
    for (const auto& p : pixels) {
        left = std::min(left, p.first);
        right = std::max(right, p.first);
        top = std::min(top, p.second);
        bottom = std::max(bottom, p.second);
    }
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}
