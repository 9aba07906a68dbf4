// Speed of the sync conversions, pixel -> latitude/longitude and back, per map type.
#include "SyncoraSettings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A fitted 1600 x 1200 picture of the given map type.
SyncoraSettings Picture(int type)
{
    // Builds 12 sync points along a diagonal of the 1600 x 1200 picture and fits them with
    // CalcSync. The latitude and longitude of each point come from the map type. For example, i =
    // 0 gives the pixel (60, 40), lon = 100 + (-740 × 0.05) = 63 and m = -0.04; a flat map instead
    // gets lat = -30 + 22.4 = -7.6.
    SyncoraSettings s;
    s.mapType = type;
    s.width = 1600;
    s.height = 1200;
    s.SetImageFile("bench.png");
    std::vector<SyncPoint> points;
    // For the globe, the view is set before the points are made, so ViewToLatLong reads through
    // it.
    if (type == SyncMapType::Globemap) {
        s.viewLon = 140;
        s.world.SetView(s.viewLat, s.viewLon, s.viewDist);
    }
    for (int i = 0; i < 12; ++i) {
        const int x = 60 + i * 125, y = 40 + i * 95;
        SyncPoint p{0, 0, x, y};
        if (type == SyncMapType::Globemap) {
            // The offsets from the picture centre (800, 600) are scaled by 0.01, with y negated.
            s.world.ViewToLatLong(-(y - 600) * 0.01, (x - 800) * 0.01, p.lat, p.lon);
        } else {
            p.lon = 100 + (x - 800) * 0.05;
            const double m = -0.6 - (y - 600) * 0.001; // Mercator ordinate
            p.lat = (std::atan(std::exp(m)) * 2 - M_PI / 2) * 180 / M_PI;
            if (type == SyncMapType::Flatmap)
                p.lat = -30 - (y - 600) * 0.04;
        }
        points.push_back(p);
    }
    s.CalcSync(points);
    return s;
}

void ImageToLatLong(benchmark::State& state)
{
    const SyncoraSettings s = Picture(int(state.range(0)));
    // Without a valid fit the conversions would measure nothing meaningful.
    if (!s.valid) {
        state.SkipWithError("fit not valid");
        return;
    }
    int x = 0, y = 0;
    double lat = 0, lon = 0;
    for (auto _ : state) {
        s.ImageToLatLong(wxPoint(x, y), lat, lon);
        benchmark::DoNotOptimize(lat);
        benchmark::DoNotOptimize(lon);
        // Stepping by 37 and 23, wrapped at the picture size, makes each call land on a different
        // pixel.
        x = (x + 37) % s.width;
        y = (y + 23) % s.height;
    }
    state.SetItemsProcessed(state.iterations());
}

void LatLongToImage(benchmark::State& state)
{
    const SyncoraSettings s = Picture(int(state.range(0)));
    if (!s.valid) {
        state.SkipWithError("fit not valid");
        return;
    }
    // The 1024 positions are converted before timing, so the loop times LatLongToImage alone. The
    // mask with 1023 cycles through them because 1024 is a power of two.
    std::vector<std::pair<double, double>> positions;
    for (int i = 0; i < 1024; ++i) {
        double lat = 0, lon = 0;
        s.ImageToLatLong(wxPoint((i * 37) % s.width, (i * 23) % s.height), lat, lon);
        positions.emplace_back(lat, lon);
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = positions[i++ & 1023];
        benchmark::DoNotOptimize(s.LatLongToImage(p.first, p.second));
    }
    state.SetItemsProcessed(state.iterations());
}

void MapTypes(benchmark::internal::Benchmark* b)
{
    b->ArgName("type");
    for (int type : {SyncMapType::Flatmap, SyncMapType::Globemap, SyncMapType::Mercator,
                     SyncMapType::MercatorLike})
        b->Arg(type);
}

void CalcSync(benchmark::State& state)
{
    SyncoraSettings s = Picture(int(state.range(0)));
    std::vector<SyncPoint> points;
    // The 20 points are read from the fit itself, so each refit has a consistent answer. They run
    // from (40, 30) to (1503, 1113), inside the picture.
    for (int i = 0; i < 20; ++i) {
        SyncPoint p{0, 0, 40 + i * 77, 30 + i * 57};
        s.ImageToLatLong(wxPoint(p.x, p.y), p.lat, p.lon);
        points.push_back(p);
    }
    for (auto _ : state) {
        s.CalcSync(points);
        benchmark::DoNotOptimize(s.scaleX);
    }
}

} // namespace

BENCHMARK(ImageToLatLong)->Apply(MapTypes);
BENCHMARK(LatLongToImage)->Apply(MapTypes);
BENCHMARK(CalcSync)->Apply(MapTypes);
