// Loading and saving a GeoJSON point list of 1,000,000 positions:
// 1000 lines of 1000 close vertices each (no added positions), with altitudes,
// and a labelled start point per line.
#include "Pointry.h"

#include <benchmark/benchmark.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>

namespace {
constexpr int Lines = 1000;
constexpr int VerticesPerLine = 1000;

void Fill(Pointry& list)
{
    for (int line = 0; line < Lines; ++line) {
        const wxColour colour(line % 7 * 30, 0, 255);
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

wxString BenchFile()
{
    static wxInitializer init;
    static const wxString path =
        wxFileName::CreateTempFileName("pointry-geojson-bench") + ".geojson";
    return path;
}

void BM_SaveGeoJSON(benchmark::State& state)
{
    const wxString path = BenchFile();
    Pointry list;
    Fill(list);
    for (auto _ : state)
        list.SaveGeoJSON(path, "//GeoJSON benchmark");
    state.counters["positions"] = double(Lines) * VerticesPerLine + Lines;
}

void BM_LoadGeoJSON(benchmark::State& state)
{
    const wxString path = BenchFile();
    {
        Pointry list;
        Fill(list);
        list.SaveGeoJSON(path, "//GeoJSON benchmark");
    }
    size_t records = 0;
    for (auto _ : state) {
        Pointry list;
        if (!list.LoadGeoJSON(path, false))
            state.SkipWithError("load failed");
        records = list.size();
    }
    state.counters["records"] = double(records);
    std::remove(static_cast<const char*>(path.fn_str()));
}
} // namespace

BENCHMARK(BM_SaveGeoJSON)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGeoJSON)->Unit(benchmark::kMillisecond)->Iterations(3);
