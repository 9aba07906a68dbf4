// Loading and saving a GeoJSON point list of 1,000,000 positions:
// 1000 lines of 1000 close vertices each (no added positions), with altitudes,
// and a labelled start point per line.
#include "BenchPointLists.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
using bench::Lines;
using bench::VerticesPerLine;

void Fill(Pointry& list)
{
    bench::FillLines(list, [](int line) { return wxColour(line % 7 * 30, 0, 255); });
}

wxString BenchFile()
{
    static const wxString path = bench::ScratchFile("pointry-geojson-bench", "geojson");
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
