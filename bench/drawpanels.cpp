// The main window redrawing both panels (MainFrame::DrawPanels) in Trace mode
// with a trace and its pixel twins over a background picture, in a 1280 x 800
// window: for each vertex count given (default 100000 1000000 3000000), the
// same view drawn again with the trace alone, with waypoint labels on, and
// with every vertex labelled, the labels shown and hidden; and each redraw at
// a new view: both panels zoomed and panned by the arrows, or zoomed in and
// out by the buttons. Needs a display:
//   tests/support/with-xvfb.sh build/bench/bench_drawpanels [COUNT...] [--benchmark_...]
#include "BenchPanels.h"
#include "MainFrame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

MainFrame* frame = nullptr;

// The frame's lists hold a trace of this many vertices while a benchmark runs.
void UseTrace(int vertices, bool allLabelled)
{
    static int filled = -1;
    static bool labelled = false;
    if (filled == vertices && labelled == allLabelled)
        return;
    frame->traceList.Clear();
    frame->imagePointList.Clear();
    bench::FillTrace(frame->traceList, frame->imagePointList, allLabelled, vertices);
    frame->hasTracePoints = true;
    filled = vertices;
    labelled = allLabelled;
}

void Draw(benchmark::State& state, int vertices, bool allLabelled, bool labelsShown)
{
    UseTrace(vertices, allLabelled);
    frame->waypointLabels = labelsShown;
    frame->DrawPanels(); // the view's first drawing
    for (auto _ : state)
        frame->DrawPanels();
    frame->waypointLabels = false;
    state.SetItemsProcessed(state.iterations() * vertices);
}

// Each redraw at a view not drawn just before: the zoomed world map and
// image panned left and right by the arrows, or both zoomed in and out.
void Pan(benchmark::State& state, int vertices)
{
    UseTrace(vertices, false);
    wxCommandEvent press;
    frame->mapZoomed = frame->imageZoomed = true;
    frame->RebuildPanels();
    bool right = true;
    for (auto _ : state) {
        if (right) {
            frame->OnMapRight(press);
            frame->OnImageRight(press);
        } else {
            frame->OnMapLeft(press);
            frame->OnImageLeft(press);
        }
        right = !right;
    }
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
    for (int i = 1; i < argc; ++i) {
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
    frame->backgroundImage = new wxBitmap(picture);
    frame->imagePanel->mapPicture = frame->backgroundImage;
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
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    frame->traceList.Clear();
    frame->imagePointList.Clear();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxEntryCleanup();
    return 0;
}
