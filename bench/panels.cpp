// Drawing a point list of 100,000 vertices on the world map (geodesic and
// great-circle pieces) and on the image panel (straight pieces), base map
// included. Needs a display: tests/support/with-xvfb.sh build/bench/bench_panels
#include "BenchPanels.h"
#include "FlatMap.h"
#include "ImageMap.h"

#include <benchmark/benchmark.h>

#include <wx/frame.h>

namespace {

FlatMap* world = nullptr;
ImageMap* image = nullptr;
Pointry* worldList = nullptr;
Pointry* pixelList = nullptr;

constexpr int vertexCount = bench::TraceVertices;

void BM_WorldMapGeodesic(benchmark::State& state)
{
    for (auto _ : state) {
        world->DrawMap();
        world->DrawPointList(worldList, true, true, LabelMode::MarkersAndLabels,
                             MarkerShape::Square);
    }
    state.SetItemsProcessed(state.iterations() * vertexCount);
}
BENCHMARK(BM_WorldMapGeodesic)->Unit(benchmark::kMillisecond);

void BM_WorldMapGreatCircle(benchmark::State& state)
{
    for (auto _ : state) {
        world->DrawMap();
        world->DrawPointList(worldList, false, true, LabelMode::MarkersAndLabels,
                             MarkerShape::Square);
    }
    state.SetItemsProcessed(state.iterations() * vertexCount);
}
BENCHMARK(BM_WorldMapGreatCircle)->Unit(benchmark::kMillisecond);

void BM_WorldMapBaseOnly(benchmark::State& state)
{
    for (auto _ : state)
        world->DrawMap();
}
BENCHMARK(BM_WorldMapBaseOnly)->Unit(benchmark::kMillisecond);

void BM_ImagePanelStraight(benchmark::State& state)
{
    for (auto _ : state) {
        image->DrawMap();
        image->DrawPointList(pixelList, false, false, LabelMode::MarkersAndLabels,
                             MarkerShape::Square);
    }
    state.SetItemsProcessed(state.iterations() * vertexCount);
}
BENCHMARK(BM_ImagePanelStraight)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!bench::StartToolkit(argc, argv))
        return 1;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1000, 800));
    world = new FlatMap(frame);
    world->SetSize(1000, 800);
    world->showGrid = true;
    image = new ImageMap(frame);
    image->SetSize(1000, 800);
    wxImage picture(4000, 2000);
    picture.SetRGB(wxRect(0, 0, 4000, 2000), 30, 60, 90);
    wxBitmap background(picture);
    image->mapPicture = &background;
    worldList = new Pointry;
    pixelList = new Pointry;
    bench::FillTrace(*worldList, *pixelList);
    world->InitBuffer();
    image->InitBuffer();
    bool zoom = false;
    double lat = 0, lon = 0;
    world->SetZoom(zoom, lat, lon);
    int x = 0, y = 0;
    image->SetZoom(zoom, x, y);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete worldList;
    delete pixelList;
    image->mapPicture = nullptr;
    frame->Destroy();
    wxEntryCleanup();
    return 0;
}
