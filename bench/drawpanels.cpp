// The main window redrawing both panels (MainFrame::DrawPanels) in Trace mode
// with a trace of 100,000 vertices and its pixel twins over a background
// picture, in a 1280 x 800 window; and with 100,000 vertices that all carry
// a label of their own, with the labels shown and hidden. Needs a display:
//   tests/support/with-xvfb.sh build/bench/bench_drawpanels
#include "BenchPanels.h"
#include "MainFrame.h"

#include <benchmark/benchmark.h>

namespace {

MainFrame* frame = nullptr;

void BM_DrawPanels(benchmark::State& state)
{
    for (auto _ : state)
        frame->DrawPanels();
    state.SetItemsProcessed(state.iterations() * bench::TraceVertices);
}
BENCHMARK(BM_DrawPanels)->Unit(benchmark::kMillisecond);

void BM_DrawPanelsWithWaypointLabels(benchmark::State& state)
{
    frame->waypointLabels = true;
    for (auto _ : state)
        frame->DrawPanels();
    frame->waypointLabels = false;
    state.SetItemsProcessed(state.iterations() * bench::TraceVertices);
}
BENCHMARK(BM_DrawPanelsWithWaypointLabels)->Unit(benchmark::kMillisecond);

// Every vertex labelled: the labels shown should cost little beyond the points.
void DrawAllLabelled(benchmark::State& state, bool shown)
{
    Pointry world, pixels;
    bench::FillTrace(world, pixels, true);
    std::swap(world, frame->traceList);
    std::swap(pixels, frame->imagePointList);
    frame->waypointLabels = shown;
    for (auto _ : state)
        frame->DrawPanels();
    frame->waypointLabels = false;
    std::swap(world, frame->traceList);
    std::swap(pixels, frame->imagePointList);
    state.SetItemsProcessed(state.iterations() * bench::TraceVertices);
}
void BM_DrawPanelsAllLabelledHidden(benchmark::State& state) { DrawAllLabelled(state, false); }
BENCHMARK(BM_DrawPanelsAllLabelledHidden)->Unit(benchmark::kMillisecond);
void BM_DrawPanelsAllLabelledShown(benchmark::State& state) { DrawAllLabelled(state, true); }
BENCHMARK(BM_DrawPanelsAllLabelledShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!bench::StartToolkit(argc, argv))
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
    bench::FillTrace(frame->traceList, frame->imagePointList);
    frame->hasTracePoints = true;
    wxTheApp->ProcessPendingEvents();
    wxCommandEvent refresh(wxEVT_MENU, wxID_REFRESH);
    frame->ProcessWindowEvent(refresh);
    std::fprintf(stderr, "map panel %d x %d, image panel %d x %d\n",
                 frame->mapPanel->bufferWidthLess1 + 1, frame->mapPanel->bufferHeightLess1 + 1,
                 frame->imagePanel->bufferWidthLess1 + 1, frame->imagePanel->bufferHeightLess1 + 1);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxEntryCleanup();
    return 0;
}
