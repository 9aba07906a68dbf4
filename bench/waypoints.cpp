// Saving 1,000,000 named waypoints with elevations, as a GPX file of
// waypoints loads them (a marked point and a break each), in every format
// written: KML, own text and GeoJSON. The saves include the save helper's
// temporary file, fsync and rename.
#include "BenchPointLists.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
constexpr int Waypoints = 1000000;

Pointry& List()
{
    static Pointry list;
    if (list.empty()) {
        for (int i = 0; i < Waypoints; ++i) {
            list.push_back(MapPoint(-44 + (i % 400) * 0.05, 113 + (i / 400) * 0.016,
                                    (i % 977) * 1.5, MapPointType::Marked,
                                    wxString::Format("WP%07d", i), wxColour(255, 255, 255)));
            list.AddBreak();
        }
    }
    return list;
}

void SaveAs(benchmark::State& state, const char* extension)
{
    const wxString path = bench::ScratchFile("pointry-waypoints-bench", extension);
    Pointry& list = List();
    for (auto _ : state)
        if (!list.SaveData(path, "//GIS map data file created by bench"))
            state.SkipWithError("save failed");
    state.counters["waypoints"] = Waypoints;
    std::remove(static_cast<const char*>(path.fn_str()));
}

void BM_SaveWaypointsKML(benchmark::State& state) { SaveAs(state, "kml"); }
void BM_SaveWaypointsOwnText(benchmark::State& state) { SaveAs(state, "pointry"); }
void BM_SaveWaypointsGeoJSON(benchmark::State& state) { SaveAs(state, "geojson"); }
} // namespace

BENCHMARK(BM_SaveWaypointsKML)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveWaypointsOwnText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveWaypointsGeoJSON)->Unit(benchmark::kMillisecond)->Iterations(3);
