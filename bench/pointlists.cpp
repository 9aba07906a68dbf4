// Loading and saving a generated own-text point list of 1,000,000 points.
#include "Pointry.h"
#include "SafeFileWriter.h"

#include <benchmark/benchmark.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Used both to generate the file and to scale the items-processed counters, so the rate is in
// points per second.
constexpr int PointCount = 1000000;

// A temporary folder holding the generated list, removed at exit.
struct Fixture
{
    std::string dir;
    wxString input;
    wxString accented; // the same without a byte order mark, an accent in its first label
    wxString output;

    // The whole list is built as one string and written in a single save; if either save fails the
    // run aborts, because every benchmark reads these files. Every third point carries an altitude
    // and a quoted label holding a comma. For example, i = 3 gives the line
    // -59.000021,-179.000039,3.5,"Point 3, x".
    Fixture()
    {
        char pattern[] = "/tmp/bench_pointlists.XXXXXX";
        dir = mkdtemp(pattern);
        input = wxString::FromUTF8(dir + "/input.pointry");
        output = wxString::FromUTF8(dir + "/output.pointry");
        // The text starts with a UTF-8 byte order mark, a comment, a blank line and a colour line.
        // The reserve of 48 bytes per point keeps the appends from reallocating.
        std::string text = "\xEF\xBB\xBF//generated list\n\nC,255,0,0\n";
        text.reserve(48u * PointCount);
        char line[96];
        for (int i = 0; i < PointCount; ++i) {
            const double lat = -60 + (i % 120000) * 0.001;
            const double lon = -180 + (i % 360000) * 0.001;
            // A blank line before every 1000th point splits the list into lines of 1000 points.
            if (i % 1000 == 0)
                text += "\n";
            if (i % 3 == 0)
                std::snprintf(line, sizeof line, "%d.%06d,%d.%06d,%d.5,\"Point %d, x\"\n",
                              static_cast<int>(lat), std::abs(i * 7 % 1000000),
                              static_cast<int>(lon), std::abs(i * 13 % 1000000), i % 3000, i);
            else
                std::snprintf(line, sizeof line, "%d.%06d,%d.%06d\n", static_cast<int>(lat),
                              std::abs(i * 7 % 1000000), static_cast<int>(lon),
                              std::abs(i * 13 % 1000000));
            text += line;
        }
        if (!SaveFileSafely(input, text))
            std::abort();
        // Judged by its bytes: read once, decoded as it is counted.
        accented = wxString::FromUTF8(dir + "/accented.pointry");
        // This swaps the first line (the mark and the comment, up to its line end) for a comment
        // and one extra point whose label is accented, so the second file has PointCount + 1
        // points.
        text.replace(0, text.find('\n') + 1, "//generated list\n47.376887,8.541694,\"Z\xC3\xBCrich\"\n");
        if (!SaveFileSafely(accented, text))
            std::abort();
    }
    ~Fixture()
    {
        wxRemoveFile(input);
        wxRemoveFile(accented);
        wxRemoveFile(output);
        wxRmdir(wxString::FromUTF8(dir));
    }
};

// These function-local statics are built on first use, in order, so the toolkit is initialised
// before the fixture touches any file. At exit they are destroyed in reverse, which removes the
// files while the toolkit is still up.
Fixture& TheFixture()
{
    static wxInitializer init;
    static Fixture fixture;
    return fixture;
}

void BM_LoadOwnText(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        // A fresh list in each iteration, so every load starts from empty.
        Pointry list;
        if (!list.Load(f.input, false))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * PointCount);
}
BENCHMARK(BM_LoadOwnText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadOwnTextAccentFirst(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        Pointry list;
        if (!list.Load(f.accented, false))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * PointCount);
}
BENCHMARK(BM_LoadOwnTextAccentFirst)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveOwnText(benchmark::State& state)
{
    Fixture& f = TheFixture();
    // The list is loaded once, outside the timed loop, so only SaveData is measured; each
    // iteration overwrites the same output file.
    Pointry list;
    if (!list.Load(f.input, false))
        state.SkipWithError("load failed");
    for (auto _ : state) {
        list.SaveData(f.output, "benchmark");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PointCount);
}
BENCHMARK(BM_SaveOwnText)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
