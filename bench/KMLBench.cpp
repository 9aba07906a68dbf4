// Loading and saving a KML point list of 1,000,000 coordinates:
// 1000 labelled lines of 1000 vertices each, with altitudes.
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
        for (int i = 0; i < VerticesPerLine; ++i) {
            const double lat = -40 + line * 0.01 + i * 0.000013;
            const double lon = 140 + i * 0.001234567;
            list.push_back(MapPoint(lat, lon, 100 + i * 0.5, MapPointType::Vertex,
                                    i == 0 ? wxString::Format("Line %d", line) : wxString(),
                                    wxColour(0, 0, 255), AltitudeMode::Absolute));
        }
        list.AddBreak();
    }
}

wxString BenchFile()
{
    static wxInitializer init;
    static const wxString path = wxFileName::CreateTempFileName("pointry-kml-bench") + ".kml";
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
