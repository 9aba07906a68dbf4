#pragma once
// Random walks of traced lines over the world for the drawing tests, their
// pixel twins on a 4000 x 2000 picture, picture comparison, and panels of
// the size of the main window's.
#include "NumericHelpers.h"
#include "PanelTestSupport.h"
#include "Pointry.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

struct Walk
{
    const char* what;
    unsigned seed;
    int lines;
    int perLine;
    double step;     // largest step in degrees
    int colourEvery; // vertices per colour (0: one colour per line)
    int markedEvery; // every n-th vertex a labelled marked point (0: none)
    int repeatEvery; // every n-th vertex repeats the one before (0: none)
    // The records take their colours from a few shared colour objects, as
    // traced points share the trace colour's.
    bool sharedColours = false;
};

// Random walks over the world, wrapped at the date line.
inline std::unique_ptr<Pointry> MakeWalk(const Walk& w)
{
    auto list = std::make_unique<Pointry>();
    std::mt19937 random(w.seed);
    std::uniform_real_distribution<double> step(-w.step, w.step), start(-70, 70);
    int n = 0;
    for (int line = 0; line < w.lines; ++line) {
        double lat = start(random), lon = 2.5 * start(random);
        for (int i = 0; i < w.perLine; ++i, ++n) {
            if (!(w.repeatEvery > 0 && i > 0 && n % w.repeatEvery == 0)) {
                lat = std::clamp(lat + step(random), -85.0, 85.0);
                lon = WrapLongitudeOnce(lon + step(random));
            }
            const int c = w.colourEvery > 0 ? n / w.colourEvery : line;
            static const wxColour palette[] = {wxColour(255, 0, 0), wxColour(0, 90, 255),
                                               wxColour(250, 250, 0), wxColour(0, 200, 80, 120)};
            const wxColour colour =
                w.sharedColours ? palette[c % 4]
                                : wxColour(40 + c * 37 % 216, 255 - c * 53 % 200, c * 91 % 256);
            const bool marked = w.markedEvery > 0 && n % w.markedEvery == 0;
            list->push_back(MapPoint(lat, lon, NoAltitude,
                                     marked ? MapPointType::Marked : MapPointType::Vertex,
                                     marked ? wxString::Format("P%d", n) : wxString(), colour));
        }
        list->AddBreak();
    }
    return list;
}

// The same list in image pixels of a 4000 x 2000 picture (row, column).
inline std::unique_ptr<Pointry> ToPixels(const Pointry& world)
{
    auto pixels = std::make_unique<Pointry>();
    for (const MapPoint& p : world) {
        MapPoint q = p;
        if (p.type != MapPointType::Break) {
            q.lat = (90 - p.lat) / 180 * 1999;
            q.lon = (p.lon + 180) / 360 * 3999;
        }
        pixels->push_back(q);
    }
    return pixels;
}

// A GPS log in lines of this many one-second positions around a town (a
// region of 0.4 x 1.2 degrees): stays with a few metres of noise and trips
// at town speeds that cross the same roads again, in a colour per line (one
// of them translucent), a labelled marked point every 5000 positions and a
// labelled vertex every 7000.
inline std::unique_ptr<Pointry> MakeLog(unsigned seed, int positions, int perLine)
{
    auto list = std::make_unique<Pointry>();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> noise(0, 4e-5);
    const wxColour colours[] = {wxColour(255, 40, 0), wxColour(0, 90, 255),
                                wxColour(0, 200, 80, 120), wxColour(250, 250, 0)};
    double lat = 47.4, lon = 8.5, heading = 0;
    int stay = 0;
    for (int i = 0; i < positions; ++i) {
        if (i > 0 && i % perLine == 0)
            list->AddBreak();
        if (stay > 0) {
            --stay;
        } else {
            if (unit(random) < 0.002)
                stay = static_cast<int>(3000 * unit(random));
            heading += 0.05 * (unit(random) - 0.5);
            lat = std::clamp(lat + 1e-4 * std::sin(heading), 47.2, 47.6);
            lon = std::clamp(lon + 1.4e-4 * std::cos(heading), 7.9, 9.1);
            if (lat == 47.2 || lat == 47.6 || lon == 7.9 || lon == 9.1)
                heading += M_PI / 2;
        }
        const bool marked = i % 5000 == 4999, labelled = marked || i % 7000 == 6999;
        list->push_back(MapPoint(lat + noise(random), lon + noise(random), NoAltitude,
                                 marked ? MapPointType::Marked : MapPointType::Vertex,
                                 labelled ? wxString::Format("P%d", i) : wxString(),
                                 colours[i / perLine % 4]));
    }
    return list;
}

// The log on a 4000 x 2000 picture of its region (row, column).
inline std::unique_ptr<Pointry> LogPixels(const Pointry& world)
{
    auto pixels = std::make_unique<Pointry>();
    for (const MapPoint& p : world) {
        MapPoint q = p;
        if (p.type != MapPointType::Break) {
            q.lat = (47.6 - p.lat) / 0.4 * 1999;
            q.lon = (p.lon - 7.9) / 1.2 * 3999;
        }
        pixels->push_back(q);
    }
    return pixels;
}

inline size_t DifferentPixels(const wxImage& a, const wxImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return static_cast<size_t>(-1);
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    size_t different = 0;
    for (int i = 0, n = a.GetWidth() * a.GetHeight(); i < n; ++i, p += 3, q += 3)
        if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
            ++different;
    return different;
}

// Panels of 1280 x 800 in a host frame.
struct WidePanelFixture : ::testing::Test
{
    HostPtr host{new PanelHost(wxSize(1280, 800))};
    template <class Panel> Panel* Make()
    {
        auto* p = new Panel(host.get());
        p->SetSize(1280, 800);
        p->InitBuffer();
        return p;
    }
};
