// The main window redrawing both panels (MainFrame::DrawPanels) in Trace mode
// with a trace and its pixel twins over a background picture, in a 1280 x 800
// window: for each vertex count given (default 100000 1000000 3000000), the
// same view drawn again with the trace alone, with waypoint labels on, and
// with every vertex labelled, the labels shown and hidden; each redraw at a
// new view: both panels zoomed and panned by the arrows, or zoomed in and
// out by the buttons; and a month's GPS log of that many positions over a
// picture of its region, redrawn at a new view: the whole track, zoomed in
// on it, and panned there, in its colour and translucent; a point traced
// into it by a press and the view after. --record-walk draws every record
// (no blocks passed over), for the figures before. Needs a display:
//   tests/support/with-xvfb.sh build/bench/bench_drawpanels [COUNT...] [--record-walk] [--benchmark_...]
// Under callgrind with --collect-atstart=no only the timed redraws and
// presses are counted (where valgrind's headers are installed), so the
// instructions a redraw takes are the total over the iterations shown.
#include "BenchPanels.h"
#include "MainFrame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define POINTRY_TOGGLE_COUNTING() CALLGRIND_TOGGLE_COLLECT
#else
#define POINTRY_TOGGLE_COUNTING() ((void)0)
#endif

namespace {

MainFrame* frame = nullptr;

// The instructions of what is timed while one lives, under callgrind.
struct Counted
{
    Counted() { POINTRY_TOGGLE_COUNTING(); }
    ~Counted() { POINTRY_TOGGLE_COUNTING(); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

// What the frame's lists hold.
std::string filled;

// The frame's lists hold a trace of this many vertices while a benchmark runs.
void UseTrace(int vertices, bool allLabelled)
{
    const std::string what = "trace " + std::to_string(vertices) + (allLabelled ? " all" : "");
    if (filled == what)
        return;
    frame->traceList.Clear();
    frame->imagePointList.Clear();
    bench::FillTrace(frame->traceList, frame->imagePointList, allLabelled, vertices);
    filled = what;
}

// The region of the GPS log, and the picture of it the image panel shows.
constexpr double LogSouth = 47.2, LogNorth = 47.6, LogWest = 7.9, LogEast = 9.1;
constexpr int LogPictureWidth = 4000, LogPictureHeight = 2000;

void LogPixel(double lat, double lon, double& row, double& column)
{
    row = (LogNorth - lat) / (LogNorth - LogSouth) * (LogPictureHeight - 1);
    column = (lon - LogWest) / (LogEast - LogWest) * (LogPictureWidth - 1);
}

// Thirty days of one person's movement, as a GPS logger records it, at
// positions evenly spaced in time (one a second for 2,592,000): nights,
// working days and errands at a dozen places of a region, the trips between
// them along the same winding roads each time at town speeds, a few metres
// of the receiver's noise on every position, a line per day in the log's
// one colour, a labelled marked point at each arrival.
void FillGpsMonth(Pointry& world, Pointry& pixels, int positions)
{
    constexpr double month = 30 * 86400.0;
    std::mt19937 random(2718);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Place
    {
        double lat, lon;
    };
    std::vector<Place> places;
    for (int i = 0; i < 12; ++i)
        places.push_back({LogSouth + 0.05 + 0.3 * unit(random), LogWest + 0.1 + 1.0 * unit(random)});
    // A stay at a place, then a trip to the next one.
    struct Leg
    {
        double start, stay, travel; // seconds
        int from, to;
    };
    std::vector<Leg> legs;
    double t = 0;
    int at = 0; // home
    while (t < month) {
        const double hour = std::fmod(t, 86400.0) / 3600;
        // Home at night, work by day (place 1), errands in the evening.
        int to = 0;
        double stay = 0;
        if (at == 0) {
            to = 1;
            stay = (hour < 7 ? 7 - hour : 31 - hour) * 3600 + 1800 * unit(random);
        } else if (at == 1) {
            to = 2 + static_cast<int>(unit(random) * 10);
            stay = std::max(600.0, (17 - hour) * 3600 + 1800 * unit(random));
        } else {
            to = unit(random) < 0.5 ? 0 : 2 + static_cast<int>(unit(random) * 10);
            if (hour > 20)
                to = 0;
            stay = 900 + 2700 * unit(random);
        }
        if (to == at)
            to = 0;
        const double dLat = (places[to].lat - places[at].lat) * 111000;
        const double dLon = (places[to].lon - places[at].lon) * 75000;
        const double travel = 1.3 * std::hypot(dLat, dLon) / 11; // winding roads at 11 m/s
        legs.push_back({t, stay, travel, at, to});
        t += stay + travel;
        at = to;
    }
    // The road between two places: the same winding curve either way.
    const auto road = [&](int from, int to, double f, double& lat, double& lon) {
        const int a = std::min(from, to), b = std::max(from, to);
        const double g = from < to ? f : 1 - f;
        const double wiggle = 0.01 * std::sin(3 * M_PI * g + a) * std::sin(M_PI * g) +
                              0.003 * std::sin(17 * M_PI * g + b) * std::sin(M_PI * g);
        const double nLat = places[b].lat - places[a].lat, nLon = places[b].lon - places[a].lon;
        const double length = std::hypot(nLat, nLon);
        lat = places[a].lat + g * nLat + wiggle * nLon / length;
        lon = places[a].lon + g * nLon - wiggle * nLat / length;
    };
    std::normal_distribution<double> noise(0, 4e-5); // about 4 m
    const wxColour colour(255, 40, 0);
    size_t leg = 0;
    int day = 0;
    bool arrived = false;
    for (int k = 0; k < positions; ++k) {
        const double time = month * k / positions;
        while (leg + 1 < legs.size() && legs[leg + 1].start <= time) {
            ++leg;
            arrived = false;
        }
        const Leg& l = legs[leg];
        double lat = places[l.from].lat, lon = places[l.from].lon;
        bool marked = false;
        if (time >= l.start + l.stay) {
            road(l.from, l.to, std::min(1.0, (time - l.start - l.stay) / l.travel), lat, lon);
        } else if (!arrived) {
            marked = true;
            arrived = true;
        }
        lat += noise(random);
        lon += noise(random);
        if (static_cast<int>(time / 86400) != day) {
            day = static_cast<int>(time / 86400);
            world.AddBreak();
            pixels.AddBreak();
        }
        const int type = marked ? MapPointType::Marked : MapPointType::Vertex;
        const wxString label = marked ? wxString::Format("Stop %d", k) : wxString();
        double row = 0, column = 0;
        LogPixel(lat, lon, row, column);
        world.push_back(MapPoint(lat, lon, NoAltitude, type, label, colour));
        pixels.push_back(MapPoint(row, column, NoAltitude, type, label, colour));
    }
}

wxBitmap* tracePicture = nullptr; // the picture under the random walk's twins
wxBitmap* logPicture = nullptr;   // a picture of the log's region

// The frame's lists hold a month's GPS log of this many positions (with
// translucent, every record in its colour at alpha 128), and the image panel
// shows the picture of its region; the current position is home, where the
// zoom commands centre.
// Tells whether the lists were filled anew.
bool UseGpsLog(int positions, bool translucent = false)
{
    const std::string what =
        "log " + std::to_string(positions) + (translucent ? " translucent" : "");
    const bool fill = filled != what;
    if (fill) {
        frame->traceList.Clear();
        frame->imagePointList.Clear();
        FillGpsMonth(frame->traceList, frame->imagePointList, positions);
        if (translucent) {
            const wxColour half(255, 40, 0, 128);
            for (Pointry* list : {&frame->traceList, &frame->imagePointList})
                for (MapPoint& record : *list)
                    if (record.type != MapPointType::Break)
                        record.colour = half;
        }
        filled = what;
    }
    frame->backgroundImage = logPicture;
    frame->imagePanel->mapPicture = logPicture;
    const MapPoint& home = frame->traceList.front();
    frame->currentLat = home.lat;
    frame->currentLon = home.lon;
    double row = 0, column = 0;
    LogPixel(home.lat, home.lon, row, column);
    frame->currentX = static_cast<int>(column);
    frame->currentY = static_cast<int>(row);
    return fill;
}

void UseTracePicture()
{
    frame->backgroundImage = tracePicture;
    frame->imagePanel->mapPicture = tracePicture;
}

// Both panels shown zoomed in or whole, redrawn once.
void ShowZoomed(bool zoomed)
{
    frame->mapZoomed = frame->imageZoomed = zoomed;
    if (zoomed) {
        frame->mapZoomLat = frame->currentLat;
        frame->mapZoomLon = frame->currentLon;
        frame->imageZoomX = frame->currentX;
        frame->imageZoomY = frame->currentY;
    }
    frame->RebuildPanels();
}

double ResidentMB()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1048576.0) : 0;
}

void IndexCounters(benchmark::State& state)
{
    for (const FlatMap* panel : {static_cast<FlatMap*>(frame->mapPanel),
                                 static_cast<FlatMap*>(frame->imagePanel)}) {
        const RecordBlocks* blocks = panel->Blocks();
        if (blocks && blocks->Records() > 0)
            state.counters[panel == frame->mapPanel ? "map_index_B_per_record"
                                                    : "image_index_B_per_record"] =
                static_cast<double>(blocks->MemoryBytes()) / blocks->Records();
    }
}

// Each timed redraw shows both panels at a view other than the one drawn
// just before it: the whole track (after a zoomed one) or zoomed in on it
// (after the whole one).
void GpsView(benchmark::State& state, int positions, bool zoomed, bool translucent)
{
    // The resident memory with the lists just filled, after their first
    // redraw, and after the next view (the blocks made by then); in a run of
    // this benchmark alone, the first of them is the lists' own.
    static std::map<std::string, std::vector<double>> resident;
    const std::string name = std::to_string(positions) + (zoomed ? " zoomed" : "") +
                             (translucent ? " translucent" : "");
    if (UseGpsLog(positions, translucent)) {
        resident[name] = {ResidentMB()};
        ShowZoomed(zoomed);
        resident[name].push_back(ResidentMB());
        ShowZoomed(!zoomed);
    }
    ShowZoomed(zoomed); // the lists' blocks made
    if (resident[name].size() == 2)
        resident[name].push_back(ResidentMB());
    if (resident[name].size() == 3) {
        state.counters["rss_MB_list"] = resident[name][0];
        state.counters["rss_MB_first_redraw"] = resident[name][1];
        state.counters["rss_MB_blocks"] = resident[name][2];
    }
    for (auto _ : state) {
        state.PauseTiming();
        ShowZoomed(!zoomed);
        state.ResumeTiming();
        const Counted counted;
        ShowZoomed(zoomed);
    }
    IndexCounters(state);
    ShowZoomed(false);
    UseTracePicture();
    state.SetItemsProcessed(state.iterations() * positions);
}

// A left press on the world map at home traces a point into both lists (the
// picture synced to the log's region): the press's own handler and redraw,
// then the next view (zoomed in on both panels), each timed apart and counted
// (press_ms, next_view_ms); an undo and the whole view again, untimed.
void GpsAfterTracing(benchmark::State& state, int positions)
{
    UseGpsLog(positions);
    SyncoraSettings& sync = frame->syncSettings;
    sync.mapType = SyncMapType::Flatmap;
    sync.width = LogPictureWidth;
    sync.height = LogPictureHeight;
    sync.scaleX = (LogEast - LogWest) / LogPictureWidth;
    sync.scaleY = -(LogNorth - LogSouth) / LogPictureHeight;
    sync.centreX = (LogEast + LogWest) / 2;
    sync.centreY = (LogNorth + LogSouth) / 2;
    sync.valid = true;
    sync.UpdateLatRange();
    frame->undoFloor = frame->traceList.size();
    ShowZoomed(true); // the lists' blocks made
    ShowZoomed(false);
    // A press counts where the screen shows the panel as drawn.
    for (int i = 0; i < 200 && !frame->PanelShown(frame->mapPanel); ++i) {
        frame->mapPanel->Refresh();
        frame->mapPanel->Update();
        wxYield();
        wxMilliSleep(5);
    }
    int px = 0, py = 0;
    frame->mapPanel->WorldToPixel(frame->currentLon, frame->currentLat, px, py);
    double pressMs = 0, viewMs = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(frame->mapPanel);
        press.m_x = px;
        press.m_y = py;
        const size_t before = frame->traceList.size();
        POINTRY_TOGGLE_COUNTING();
        const Clock::time_point start = Clock::now();
        frame->OnMapMouse(press);
        const Clock::time_point pressed = Clock::now();
        ShowZoomed(true);
        const Clock::time_point viewed = Clock::now();
        POINTRY_TOGGLE_COUNTING();
        if (frame->traceList.size() != before + 1 ||
            frame->imagePointList.size() != frame->traceList.size()) {
            state.SkipWithError("the press traced no point with its twin");
            break;
        }
        pressMs += std::chrono::duration<double, std::milli>(pressed - start).count();
        viewMs += std::chrono::duration<double, std::milli>(viewed - pressed).count();
        state.PauseTiming();
        wxCommandEvent undo;
        frame->OnUndo(undo);
        ShowZoomed(false);
        state.ResumeTiming();
    }
    state.counters["press_ms"] = benchmark::Counter(pressMs, benchmark::Counter::kAvgIterations);
    state.counters["next_view_ms"] =
        benchmark::Counter(viewMs, benchmark::Counter::kAvgIterations);
    sync.valid = false;
    frame->undoFloor = 0;
    UseTracePicture();
    state.SetItemsProcessed(state.iterations() * positions);
}

// Both panels panned left and right by the arrows, a press each iteration.
void PanBoth(benchmark::State& state)
{
    wxCommandEvent press;
    bool right = true;
    for (auto _ : state) {
        const Counted counted;
        if (right) {
            frame->OnMapRight(press);
            frame->OnImageRight(press);
        } else {
            frame->OnMapLeft(press);
            frame->OnImageLeft(press);
        }
        right = !right;
    }
}

// Zoomed in on the log, both panels panned left and right by the arrows:
// each press a redraw at a new view.
void GpsPan(benchmark::State& state, int positions)
{
    UseGpsLog(positions);
    ShowZoomed(true);
    PanBoth(state);
    ShowZoomed(false);
    UseTracePicture();
    state.SetItemsProcessed(state.iterations() * positions);
}

void Draw(benchmark::State& state, int vertices, bool allLabelled, bool labelsShown)
{
    UseTrace(vertices, allLabelled);
    frame->waypointLabels = labelsShown;
    frame->DrawPanels(); // the view's first drawing
    for (auto _ : state) {
        const Counted counted;
        frame->DrawPanels();
    }
    frame->waypointLabels = false;
    state.SetItemsProcessed(state.iterations() * vertices);
}

// Each redraw at a view not drawn just before: the zoomed world map and
// image panned left and right by the arrows, or both zoomed in and out.
void Pan(benchmark::State& state, int vertices)
{
    UseTrace(vertices, false);
    frame->mapZoomed = frame->imageZoomed = true;
    frame->RebuildPanels();
    PanBoth(state);
    frame->mapZoomed = frame->imageZoomed = false;
    frame->RebuildPanels();
    state.SetItemsProcessed(state.iterations() * vertices);
}

void Zoom(benchmark::State& state, int vertices)
{
    UseTrace(vertices, false);
    wxCommandEvent press;
    bool in = true;
    for (auto _ : state) {
        const Counted counted;
        if (in) {
            frame->OnZoominMap(press);
            frame->OnZoominImage(press);
        } else {
            frame->OnZoomoutMap(press);
            frame->OnZoomoutImage(press);
        }
        in = !in;
    }
    if (!in) {
        frame->OnZoomoutMap(press);
        frame->OnZoomoutImage(press);
    }
    state.SetItemsProcessed(state.iterations() * vertices);
}

} // namespace

int main(int argc, char** argv)
{
    // Vertex counts come first; the rest is for the benchmark library.
    std::vector<int> counts;
    std::vector<char*> rest{argv[0]};
    bool recordWalk = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record-walk") == 0) {
            recordWalk = true;
            continue;
        }
        char* end = nullptr;
        const long n = std::strtol(argv[i], &end, 10);
        if (end != argv[i] && *end == '\0' && n > 0)
            counts.push_back(static_cast<int>(n));
        else
            rest.push_back(argv[i]);
    }
    if (counts.empty())
        counts = {100000, 1000000, 3000000};
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (!bench::StartToolkit(restCount, rest.data()))
        return 1;
    frame = new MainFrame();
    frame->maximised = false;
    frame->SetSize(1280, 800);
    frame->Show();
    frame->DoModeChange(TraceMode);
    wxImage picture(4000, 2000);
    picture.SetRGB(wxRect(0, 0, 4000, 2000), 30, 60, 90);
    tracePicture = new wxBitmap(picture);
    // A map of the log's region: land, and a grid of roads.
    wxImage region(LogPictureWidth, LogPictureHeight);
    region.SetRGB(wxRect(0, 0, LogPictureWidth, LogPictureHeight), 235, 230, 215);
    for (int x = 0; x < LogPictureWidth; x += 97)
        region.SetRGB(wxRect(x, 0, 3, LogPictureHeight), 250, 250, 250);
    for (int y = 0; y < LogPictureHeight; y += 89)
        region.SetRGB(wxRect(0, y, LogPictureWidth, 3), 250, 250, 250);
    logPicture = new wxBitmap(region);
    UseTracePicture();
    frame->mapPanel->blockIndex = frame->imagePanel->blockIndex = !recordWalk;
    frame->imageLoaded = true;
    // A whole-world picture for the zoomed map, one pixel per 0.09 degree.
    wxImage world(4000, 2000);
    world.SetRGB(wxRect(0, 0, 4000, 2000), 20, 40, 120);
    frame->hiresMap = new wxBitmap(world);
    frame->mapPanel->mapPicture = frame->hiresMap;
    wxTheApp->ProcessPendingEvents();
    wxCommandEvent refresh(wxEVT_MENU, wxID_REFRESH);
    frame->ProcessWindowEvent(refresh);
    std::fprintf(stderr, "map panel %d x %d, image panel %d x %d\n",
                 frame->mapPanel->bufferWidthLess1 + 1, frame->mapPanel->bufferHeightLess1 + 1,
                 frame->imagePanel->bufferWidthLess1 + 1, frame->imagePanel->bufferHeightLess1 + 1);

    // Each count's benchmarks run together, so that its trace is made once.
    for (const int n : counts) {
        const std::string suffix = "/" + std::to_string(n);
        const struct
        {
            const char* name;
            bool allLabelled, shown;
        } kinds[] = {{"BM_DrawPanels", false, false},
                     {"BM_DrawPanelsWithWaypointLabels", false, true},
                     {"BM_DrawPanelsAllLabelledHidden", true, false},
                     {"BM_DrawPanelsAllLabelledShown", true, true}};
        for (const auto& kind : kinds)
            benchmark::RegisterBenchmark((kind.name + suffix).c_str(), Draw, n, kind.allLabelled,
                                         kind.shown)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PanBothPanels" + suffix).c_str(), Pan, n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ZoomBothPanels" + suffix).c_str(), Zoom, n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_GpsLogWholeTrack" + suffix).c_str(), GpsView, n, false, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_GpsLogTranslucentWholeTrack" + suffix).c_str(), GpsView,
                                     n, false, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_GpsLogZoomedIn" + suffix).c_str(), GpsView, n, true, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_GpsLogPanned" + suffix).c_str(), GpsPan, n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_GpsLogAfterTracing" + suffix).c_str(), GpsAfterTracing, n)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    frame->traceList.Clear();
    frame->imagePointList.Clear();
    frame->backgroundImage = nullptr;
    frame->imagePanel->mapPicture = nullptr;
    delete tracePicture;
    delete logPicture;
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxEntryCleanup();
    return 0;
}
