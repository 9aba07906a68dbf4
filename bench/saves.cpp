// Saving 1,000,000 points as own text and as KML, measured against the least
// any writer must do: the same numbers (latitude, longitude and altitude,
// fixed form, six and three decimals) written with std::to_chars into one
// buffer. Each save reports "x_to_chars", its time over that floor measured in
// the same run; the saves include the save helper's temporary file, fsync and
// rename.
#include "BenchPointLists.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
using bench::Lines;
using bench::VerticesPerLine;

Pointry& List()
{
    static Pointry list;
    if (list.empty())
        bench::FillLines(list, [](int line) { return wxColour(0, line % 2 ? 255 : 0, 255); });
    return list;
}

// The numbers of every record with std::to_chars, comma and line end each.
size_t ToCharsFloor(const Pointry& list, std::string& out)
{
    out.clear();
    char number[64];
    auto put = [&](double value, int decimals, char after) {
        const auto r =
            std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals);
        out.append(number, r.ptr);
        out += after;
    };
    for (const MapPoint& p : list) {
        if (p.type == MapPointType::Break)
            continue;
        put(p.lat, 6, ',');
        put(p.lon, 6, ',');
        put(p.alt, 3, '\n');
    }
    return out.size();
}

double FloorSeconds()
{
    static double seconds = 0;
    if (seconds == 0) {
        std::string out;
        out.reserve(40u * Lines * VerticesPerLine);
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(ToCharsFloor(List(), out));
            runs.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(runs.begin(), runs.end());
        seconds = runs[runs.size() / 2];
    }
    return seconds;
}

void BM_ToCharsFloor(benchmark::State& state)
{
    std::string out;
    out.reserve(40u * Lines * VerticesPerLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(ToCharsFloor(List(), out));
    state.counters["bytes"] = double(out.size());
}

template <class Save> void MeasureSave(benchmark::State& state, const char* extension, Save save)
{
    const wxString path = bench::ScratchFile("pointry-save-bench", extension);
    Pointry& list = List();
    const double floor = FloorSeconds();
    std::vector<double> runs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        save(list, path);
        runs.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    state.counters["x_to_chars"] = runs[runs.size() / 2] / floor;
    std::remove(static_cast<const char*>(path.fn_str()));
}

void BM_SaveOwnText1M(benchmark::State& state)
{
    MeasureSave(state, "pointry",
                [](Pointry& list, const wxString& path) { list.SaveData(path, "//bench"); });
}

void BM_SaveKML1M(benchmark::State& state)
{
    MeasureSave(state, "kml",
                [](Pointry& list, const wxString& path) { list.SaveData(path, "//bench"); });
}
} // namespace

BENCHMARK(BM_ToCharsFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveOwnText1M)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveKML1M)->Unit(benchmark::kMillisecond)->Iterations(5);
