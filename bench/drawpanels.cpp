// The main window redrawing both panels (MainFrame::DrawPanels) with a trace
// of 100,000 vertices and its pixel twins over a background picture, in a
// 1280 x 800 window. Needs a display:
//   tests/support/with-xvfb.sh build/bench/bench_drawpanels
#include "MainFrame.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/image.h>

#include <cstdio>
#include <random>

namespace {

MainFrame* frame = nullptr;
constexpr int vertexCount = 100000;

// Lines of 1000 vertices in steps below a degree, every hundredth a labelled
// marked point; the twins on a 4000 x 2000 whole-world picture.
void FillTrace()
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> step(-0.6, 0.6), start(-60, 60);
    double lat = 0, lon = 0;
    for (int i = 0; i < vertexCount; ++i) {
        if (i % 1000 == 0) {
            if (i > 0) {
                frame->traceList.AddBreak();
                frame->imagePointList.AddBreak();
            }
            lat = start(random);
            lon = 3 * start(random);
        }
        lat = std::clamp(lat + step(random), -80.0, 80.0);
        lon = std::clamp(lon + step(random), -179.0, 179.0);
        const int type = i % 100 == 0 ? MapPointType::Marked : MapPointType::Vertex;
        const wxString label = type == MapPointType::Marked ? wxString::Format("P%d", i) : "";
        const wxColour colour(i % 256, 0, 255 - i % 256);
        frame->traceList.push_back(MapPoint(lat, lon, NoAltitude, type, label, colour));
        frame->imagePointList.push_back(MapPoint(std::round((90 - lat) / 180 * 1999),
                                                 std::round((lon + 180) / 360 * 3999),
                                                 NoAltitude, type, label, colour));
    }
}

void BM_DrawPanels(benchmark::State& state)
{
    for (auto _ : state)
        frame->DrawPanels();
    state.SetItemsProcessed(state.iterations() * vertexCount);
}
BENCHMARK(BM_DrawPanels)->Unit(benchmark::kMillisecond);

void BM_DrawPanelsWithLabels(benchmark::State& state)
{
    frame->waypointLabels = true;
    for (auto _ : state)
        frame->DrawPanels();
    frame->waypointLabels = false;
    state.SetItemsProcessed(state.iterations() * vertexCount);
}
BENCHMARK(BM_DrawPanelsWithLabels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    wxInitAllImageHandlers();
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
    FillTrace();
    frame->hasTracePoints = true;
    wxTheApp->ProcessPendingEvents();
    wxCommandEvent refresh(wxEVT_MENU, wxID_REFRESH);
    frame->ProcessWindowEvent(refresh);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    frame->traceModified = false;
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxEntryCleanup();
    return 0;
}
