// The main window redrawing both panels (MainFrame::DrawPanels) in Trace mode
// with a trace of 100,000 vertices and its pixel twins over a background
// picture, in a 1280 x 800 window. Needs a display:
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
