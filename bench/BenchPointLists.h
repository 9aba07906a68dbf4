#pragma once
// Point lists and scratch files shared by the format benchmarks.
#include "Pointry.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>
#include <functional>

namespace bench {
constexpr int Lines = 1000;
constexpr int VerticesPerLine = 1000;

// 1000 lines of 1000 close vertices with altitudes and a labelled first vertex.
inline void FillLines(Pointry& list, const std::function<wxColour(int line)>& colourOf)
{
    for (int line = 0; line < Lines; ++line) {
        const wxColour colour = colourOf(line);
        for (int i = 0; i < VerticesPerLine; ++i) {
            const double lat = -40 + line * 0.01 + i * 0.000013;
            const double lon = 140 + i * 0.001234567;
            list.push_back(MapPoint(lat, lon, 100 + i * 0.5, MapPointType::Vertex,
                                    i == 0 ? wxString::Format("Line %d", line) : wxString(), colour,
                                    AltitudeMode::Absolute));
        }
        list.AddBreak();
    }
}

// A scratch file name in the temporary folder, the same for the whole run.
inline wxString ScratchFile(const wxString& prefix, const wxString& extension)
{
    static wxInitializer init;
    const wxString base = wxFileName::CreateTempFileName(prefix);
    wxRemoveFile(base); // only the name is wanted
    return base + "." + extension;
}
} // namespace bench
