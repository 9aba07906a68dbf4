// Drawing a point list of 100,000 vertices on the world map (geodesic and
// great-circle pieces) and on the image panel (straight pieces), base map
// included, on panels of 1280 x 800. The shared trace changes colour at every
// vertex; the "Trace" benchmarks draw the same vertices in one colour per
// line, as the trace list is drawn. Needs a display:
//   tests/support/with-xvfb.sh build/bench/bench_panels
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
Pointry* worldTrace = nullptr;
Pointry* pixelTrace = nullptr;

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

// Zoomed in on a 4000 x 2000 world picture: most of the trace and its labels
// lie outside the view.
void BM_WorldMapZoomed(benchmark::State& state)
{
    wxBitmap* unzoomed = world->mapPicture;
    world->mapPicture = image->mapPicture;
    bool zoom = true;
    double lat = 20, lon = 10;
    world->SetZoom(zoom, lat, lon);
    for (auto _ : state) {
        world->DrawMap();
        world->DrawPointList(worldList, true, true, LabelMode::MarkersAndLabels,
                             MarkerShape::Square);
    }
    zoom = false;
    world->mapPicture = unzoomed;
    world->SetZoom(zoom, lat, lon);
    state.SetItemsProcessed(state.iterations() * vertexCount);
}
BENCHMARK(BM_WorldMapZoomed)->Unit(benchmark::kMillisecond);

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

void BM_ImagePanelBaseOnly(benchmark::State& state)
{
    for (auto _ : state)
        image->DrawMap();
}
BENCHMARK(BM_ImagePanelBaseOnly)->Unit(benchmark::kMillisecond);

void BM_BothPanels(benchmark::State& state)
{
    for (auto _ : state) {
        world->DrawMap();
        world->DrawPointList(worldList, true, true, LabelMode::MarkersAndLabels,
                             MarkerShape::Square);
        image->DrawMap();
        image->DrawPointList(pixelList, false, false, LabelMode::MarkersAndLabels,
                             MarkerShape::Square);
    }
    state.SetItemsProcessed(state.iterations() * vertexCount);
}
BENCHMARK(BM_BothPanels)->Unit(benchmark::kMillisecond);

void BM_BothPanelsTrace(benchmark::State& state)
{
    for (auto _ : state) {
        world->DrawMap();
        world->DrawPointList(worldTrace, true, true, LabelMode::MarkersAndLabels,
                             MarkerShape::Square);
        image->DrawMap();
        image->DrawPointList(pixelTrace, false, false, LabelMode::MarkersAndLabels,
                             MarkerShape::Square);
    }
    state.SetItemsProcessed(state.iterations() * vertexCount);
}
BENCHMARK(BM_BothPanelsTrace)->Unit(benchmark::kMillisecond);

// The same records, each line in one colour shared by its records, as
// traced points share the trace colour.
void OneColourPerLine(const Pointry& from, Pointry& to)
{
    const wxColour red(255, 0, 0);
    for (const MapPoint& p : from) {
        MapPoint q = p;
        if (q.type != MapPointType::Break)
            q.colour = red;
        to.push_back(q);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!bench::StartToolkit(argc, argv))
        return 1;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1280, 800));
    world = new FlatMap(frame);
    world->SetSize(1280, 800);
    world->showGrid = true;
    image = new ImageMap(frame);
    image->SetSize(1280, 800);
    wxImage picture(4000, 2000);
    picture.SetRGB(wxRect(0, 0, 4000, 2000), 30, 60, 90);
    wxBitmap background(picture);
    image->mapPicture = &background;
    worldList = new Pointry;
    pixelList = new Pointry;
    bench::FillTrace(*worldList, *pixelList);
    worldTrace = new Pointry;
    pixelTrace = new Pointry;
    OneColourPerLine(*worldList, *worldTrace);
    OneColourPerLine(*pixelList, *pixelTrace);
    world->InitBuffer();
    image->InitBuffer();
    bool zoom = false;
    double lat = 0, lon = 0;
    world->SetZoom(zoom, lat, lon);
    int x = 0, y = 0;
    image->SetZoom(zoom, x, y);
    // The toolkit converts a picture for drawing on its first use; that
    // one-off cost is not part of a redraw.
    world->DrawMap();
    image->DrawMap();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete worldList;
    delete pixelList;
    delete worldTrace;
    delete pixelTrace;
    image->mapPicture = nullptr;
    frame->Destroy();
    wxEntryCleanup();
    return 0;
}
