// Loading and saving a KML point list of 1,000,000 coordinates:
// 1000 labelled lines of 1000 vertices each, with altitudes.
#include "BenchPointLists.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {
using bench::Lines;
using bench::VerticesPerLine;

// Every line gets the same blue, so the lines of this list differ only in position and label.
void Fill(Pointry& list)
{
    bench::FillLines(list, [](int) { return wxColour(0, 0, 255); });
}

// The name is built once and kept in a static, so BM_SaveKML and BM_LoadKML both use one file.
// ScratchFile hands back a name only, with no file behind it.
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
    // Only vertices are counted here: 1000 lines × 1000 vertices = 1,000,000. The break after each
    // line is left out.
    state.counters["coordinates"] = double(Lines) * VerticesPerLine;
}

void BM_LoadKML(benchmark::State& state)
{
    const wxString path = BenchFile();
    {
        // The list lives in its own block, so it is freed before the timed loop starts. Each
        // timing then covers parsing only, with no save in it.
        Pointry list;
        Fill(list);
        list.SaveKML(path, "//KML benchmark");
    }
    size_t records = 0;
    for (auto _ : state) {
        // A fresh list each iteration stops loads from piling up. The records counter reports the
        // size after the last load.
        Pointry list;
        if (!list.LoadKML(path, false))
            state.SkipWithError("load failed");
        records = list.size();
    }
    state.counters["records"] = double(records);
    // Only this benchmark deletes the file. BM_SaveKML leaves it on disk.
    std::remove(static_cast<const char*>(path.fn_str()));
}

// A file of StyleMaps, each naming the one before it, and a placemark naming
// the last: the load time grows linearly with the number of maps.
void BM_LoadKMLStyleMapChain(benchmark::State& state)
{
    // Range(1000, 16000) with multiplier 4 gives runs of 1000, 4000 and 16000 maps.
    const int maps = static_cast<int>(state.range(0));
    // This call is not kept in a static, so each range value gets a new scratch name.
    const wxString path = bench::ScratchFile("pointry-kml-chain-bench", "kml");
    {
        // Only m0 holds a real line colour. Map i names m(i-1), so the placemark's style runs back
        // through every map. For example, with maps = 2 it goes m2 → m1 → m0.
        std::string kml = "<kml><Document><Style id=\"m0\"><LineStyle><color>ff0000ff</color>"
                          "</LineStyle></Style>";
        for (int i = 1; i <= maps; ++i)
            kml += "<StyleMap id=\"m" + std::to_string(i) +
                   "\"><Pair><key>normal</key><styleUrl>#m" + std::to_string(i - 1) +
                   "</styleUrl></Pair></StyleMap>";
        kml += "<Placemark><styleUrl>#m" + std::to_string(maps) +
               "</styleUrl><Point><coordinates>1,2</coordinates></Point></Placemark>"
               "</Document></kml>";
        // If the file cannot be opened, nothing is written. The load below then fails and the run
        // is skipped with an error.
        FILE* file = std::fopen(static_cast<const char*>(path.fn_str()), "wb");
        if (file) {
            std::fwrite(kml.data(), 1, kml.size(), file);
            std::fclose(file);
        }
    }
    for (auto _ : state) {
        Pointry list;
        if (!list.LoadKML(path, false))
            state.SkipWithError("load failed");
    }
    // Giving maps as N lets the Complexity() call below fit the timings against the chain length.
    state.SetComplexityN(maps);
    std::remove(static_cast<const char*>(path.fn_str()));
}
} // namespace

BENCHMARK(BM_LoadKMLStyleMapChain)
    ->Unit(benchmark::kMillisecond)
    ->RangeMultiplier(4)
    ->Range(1000, 16000)
    ->Complexity();
BENCHMARK(BM_SaveKML)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadKML)->Unit(benchmark::kMillisecond)->Iterations(3);
