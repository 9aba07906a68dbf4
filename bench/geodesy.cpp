// Timing of the geodesics and of FormatNumber, the per-vertex work of map
// drawing, circles and file writing.
#include "CWorld.h"
#include "NumericHelpers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The two end points of one geodesic, in degrees.
struct Pair
{
    double lat1, lon1, lat2, lon2;
};

// 64 pairs spread widely over the globe. For example, i = 0 gives (-60, -170) to (50, 20).
std::vector<Pair> OrdinaryPairs()
{
    std::vector<Pair> pairs;
    for (int i = 0; i < 64; ++i)
        pairs.push_back({-60.0 + 1.9 * i, -170.0 + 5.3 * i, 50.0 - 1.7 * i, 20.0 + 2.9 * i});
    return pairs;
}

// Points near the equator whose longitudes differ by 179.5° (i = 0) up to 179.941° (i = 63). The
// latitudes stay within 0.7° of it.
std::vector<Pair> NearlyAntipodalPairs()
{
    std::vector<Pair> pairs;
    for (int i = 0; i < 64; ++i)
        pairs.push_back({0.1 * (i % 8), 0.0, -0.1 * (i % 5), 179.5 + 0.007 * i});
    return pairs;
}

// Each iteration makes one call on the next pair, wrapping round by modulo. DoNotOptimize keeps
// the results alive, so the call cannot be dropped.
void InverseOver(benchmark::State& state, const std::vector<Pair>& pairs)
{
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i++ % pairs.size()];
        double az1, az2, dist;
        CWorld::InverseGeodesic(p.lat1, p.lon1, p.lat2, p.lon2, az1, az2, dist);
        benchmark::DoNotOptimize(dist);
        benchmark::DoNotOptimize(az2);
    }
}

void BM_InverseGeodesic(benchmark::State& state) { InverseOver(state, OrdinaryPairs()); }
BENCHMARK(BM_InverseGeodesic);

void BM_InverseGeodesicNearlyAntipodal(benchmark::State& state)
{
    InverseOver(state, NearlyAntipodalPairs());
}
BENCHMARK(BM_InverseGeodesicNearlyAntipodal);

void BM_DirectGeodesic(benchmark::State& state)
{
    // One distance circle: 361 bearings at 500 km.
    int bearing = 0;
    for (auto _ : state) {
        double lat2, lon2, az2;
        CWorld::DirectGeodesic(-33.8688, 151.2093, bearing, 500.0, lat2, lon2, az2);
        benchmark::DoNotOptimize(lat2);
        benchmark::DoNotOptimize(lon2);
        // The bearings run 0 to 360 inclusive, so both 0 and 360 are drawn.
        bearing = (bearing + 1) % 361;
    }
}
BENCHMARK(BM_DirectGeodesic);

// This uses the same pairs as BM_InverseGeodesic, so the two timings compare directly.
void BM_SphericalInverse(benchmark::State& state)
{
    const std::vector<Pair> pairs = OrdinaryPairs();
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i++ % pairs.size()];
        double az1, az2, dist;
        CWorld::SphericalInverse(p.lat1, p.lon1, p.lat2, p.lon2, az1, az2, dist);
        benchmark::DoNotOptimize(dist);
    }
}
BENCHMARK(BM_SphericalInverse);

void BM_FormatNumber(benchmark::State& state)
{
    const double values[] = {-33.8688, 151.2093, 0.0001, 12.5, 1234567.0, 100.0, -2.5, 10000000.5};
    size_t i = 0;
    for (auto _ : state) {
        // The 8 must match the length of values. Adding a value without changing it would skip
        // that value.
        wxString text = FormatNumber(values[i++ % 8], 6);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatNumber);

} // namespace
