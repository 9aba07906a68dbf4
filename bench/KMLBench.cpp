// Loading and saving a KML point list of 1,000,000 coordinates:
// 1000 labelled lines of 1000 vertices each, with altitudes.
#include "BenchPointLists.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
using bench::Lines;
using bench::VerticesPerLine;

void Fill(Pointry& list)
{
    bench::FillLines(list, [](int) { return wxColour(0, 0, 255); });
}

wxString BenchFile()
{
    static const wxString path = bench::ScratchFile("pointry-kml-bench", "kml");
    return path;
}

void BM_SaveKML(benchmark::State& state)
{
    const wxString path = BenchFile();
    Pointry list;
    Fill(list);
    for (auto _ : state)
        list.SaveKML(path, "//KML benchmark");
    state.counters["coordinates"] = double(Lines) * VerticesPerLine;
}

void BM_LoadKML(benchmark::State& state)
{
    const wxString path = BenchFile();
    {
        Pointry list;
        Fill(list);
        list.SaveKML(path, "//KML benchmark");
    }
    size_t records = 0;
    for (auto _ : state) {
        Pointry list;
        if (!list.LoadKML(path, false))
            state.SkipWithError("load failed");
        records = list.size();
    }
    state.counters["records"] = double(records);
    std::remove(static_cast<const char*>(path.fn_str()));
}
} // namespace

BENCHMARK(BM_SaveKML)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadKML)->Unit(benchmark::kMillisecond)->Iterations(3);
