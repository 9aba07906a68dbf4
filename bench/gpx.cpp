// Loading a GPX track of 1,000,000 points (one track, ten segments, with
// elevations and times as a GPS logger writes them). The file is made at run
// time in the temporary folder; set POINTRY_GPX_BENCH_FILE to write it to a
// path of your own and keep it there.
#include "Pointry.h"

#include <benchmark/benchmark.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// With 10 segments, each one holds Points / Segments = 100,000 points.
constexpr int Points = 1000000;
constexpr int Segments = 10;

// to_chars writes the shortest text that reads back to the same double, whatever the locale. 32
// characters always hold it.
void Append(std::string& out, double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

bool WriteTrack(const wxString& path)
{
    std::FILE* file = std::fopen(static_cast<const char*>(path.fn_str()), "wb");
    if (!file)
        return false;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"bench\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                      "<trk><name>Bench track</name>\n";
    bool ok = true;
    for (int i = 0; i < Points && ok; ++i) {
        // The first point opens a segment. Each later multiple of 100,000 closes one and opens the
        // next, and the last segment is closed after the loop.
        if (i % (Points / Segments) == 0)
            out += i == 0 ? "<trkseg>\n" : "</trkseg>\n<trkseg>\n";
        out += "<trkpt lat=\"";
        Append(out, -33.5 - i * 0.0000013);
        out += "\" lon=\"";
        Append(out, 150.25 + i * 0.0000021);
        out += "\"><ele>";
        Append(out, 100 + (i % 5000) * 0.25);
        char time[64];
        std::snprintf(time, sizeof time,
                      "</ele><time>2024-03-%02dT%02d:%02d:%02dZ</time></trkpt>\n",
                      1 + i / 86400 % 28, i / 3600 % 24, i / 60 % 60, i % 60);
        out += time;
        // The buffer is written out whenever it passes 1 MiB, so memory stays bounded. A failed
        // write clears ok, which ends the loop.
        if (out.size() > (1 << 20)) {
            ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
            out.clear();
        }
    }
    out += "</trkseg>\n</trk>\n</gpx>\n";
    // The tail is written only if every earlier write succeeded. A failed fclose also makes the
    // function return false.
    ok = ok && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}

void BM_LoadGPXTrack(benchmark::State& state)
{
    // Kept static, so wx is set up once on the first run and stays set up. wxFileName below relies
    // on it.
    static wxInitializer init;
    const char* keep = std::getenv("POINTRY_GPX_BENCH_FILE");
    wxString path = keep ? wxString(keep) : wxString();
    if (!keep) {
        // Only the name is wanted: the empty temporary file is deleted and .gpx is added.
        const wxString base = wxFileName::CreateTempFileName("pointry-gpx-bench");
        std::remove(static_cast<const char*>(base.fn_str()));
        path = base + ".gpx";
    }
    // The file is rewritten each time this benchmark function runs, always before the timed loop.
    if (!WriteTrack(path)) {
        state.SkipWithError("could not write the track file");
        return;
    }
    size_t records = 0;
    for (auto _ : state) {
        Pointry list;
        if (!list.LoadGPX(path, false))
            state.SkipWithError("load failed");
        records = list.size();
    }
    state.counters["records"] = double(records);
    // A path given by the environment variable is left on disk.
    if (!keep)
        std::remove(static_cast<const char*>(path.fn_str()));
}
} // namespace

BENCHMARK(BM_LoadGPXTrack)->Unit(benchmark::kMillisecond)->Iterations(3);
