#pragma once
// The trace and the toolkit start-up shared by the panel benchmarks.
#include "Pointry.h"

#include <wx/app.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace bench {
constexpr int TraceVertices = 100000;

// A random walk of lines of 1000 vertices in steps below a degree, every
// hundredth vertex a labelled marked point (with allLabelled, every other
// vertex a labelled one too); the pixel twins on a 4000 x 2000 whole-world
// picture.
inline void FillTrace(Pointry& world, Pointry& pixels, bool allLabelled = false,
                      int vertices = TraceVertices)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> step(-0.6, 0.6), start(-60, 60);
    double lat = 0, lon = 0;
    for (int i = 0; i < vertices; ++i) {
        if (i % 1000 == 0) {
            if (i > 0) {
                world.AddBreak();
                pixels.AddBreak();
            }
            lat = start(random);
            lon = 3 * start(random);
        }
        lat = std::clamp(lat + step(random), -80.0, 80.0);
        lon += step(random);
        if (lon > 180)
            lon -= 360;
        if (lon < -180)
            lon += 360;
        const int type = i % 100 == 0 ? MapPointType::Marked : MapPointType::Vertex;
        const wxString label =
            type == MapPointType::Marked || allLabelled ? "P" + std::to_string(i) : "";
        const wxColour colour(i % 256, 0, 255 - i % 256);
        world.push_back(MapPoint(lat, lon, NoAltitude, type, label, colour));
        pixels.push_back(MapPoint((90 - lat) / 180 * 1999, (lon + 180) / 360 * 3999, NoAltitude,
                                  type, label, colour));
    }
}

// The toolkit on the display, with the picture handlers; false without a display.
inline bool StartToolkit(int& argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return false;
    }
    wxInitAllImageHandlers();
    return true;
}
} // namespace bench
