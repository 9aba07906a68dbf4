// Drawing a point list of 100,000 vertices on the world map (geodesic and
// great-circle pieces) and on the image panel (straight pieces), base map
// included. Needs a display: tests/support/with-xvfb.sh build/bench/bench_panels
#include "FlatMap.h"
#include "ImageMap.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cstdio>
#include <random>

namespace {

FlatMap* world = nullptr;
ImageMap* image = nullptr;
Pointry* worldList = nullptr;
Pointry* pixelList = nullptr;

constexpr int vertexCount = 100000;

// A random walk of lines of 1000 vertices in steps below a degree, every
// hundredth vertex a labelled marked point.
void FillLists()
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> step(-0.6, 0.6), start(-60, 60);
    double lat = 0, lon = 0;
    for (int i = 0; i < vertexCount; ++i) {
        if (i % 1000 == 0) {
            if (i > 0) {
                worldList->AddBreak();
                pixelList->AddBreak();
            }
            lat = start(random);
            lon = 3 * start(random);
        }
        lat = std::clamp(lat + step(random), -80.0, 80.0);
        lon += step(random);
        if (lon > 180)
            lon -= 360;
        if (lon < -180)
            lon += 360;
        const int type = i % 100 == 0 ? MapPointType::Marked : MapPointType::Vertex;
        const wxString label = type == MapPointType::Marked ? "P" + std::to_string(i) : "";
        const wxColour colour(i % 256, 0, 255 - i % 256);
        worldList->push_back(MapPoint(lat, lon, NoAltitude, type, label, colour));
        pixelList->push_back(MapPoint((90 - lat) / 180 * 1999, (lon + 180) / 360 * 3999, NoAltitude,
                                      type, label, colour));
    }
}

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
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    wxInitAllImageHandlers();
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
    FillLists();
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
