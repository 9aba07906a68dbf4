#pragma once
// The pixels of a crisp one-pixel line with round ends as the toolkit's
// drawing library sets them in a buffer without antialiasing: the line runs
// between the pixel centres, its outline lies half a pixel to each side (that
// offset held in 1/256 pixel, as the library holds it), and a pixel is set
// when its sample point, 1/256 pixel right of and above its centre, lies
// inside; a sample exactly on an edge counts when the edge is the right one
// of its row. Both end pixels are set. Only the pixels the line covers are
// visited, so the cost follows the line's length.
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace LinePixels {

// Half the pen's width along the line's normal, in 1/256 pixel, rounded as
// the library rounds its fixed-point coordinates (to nearest, ties to even).
inline int64_t OutlineReach(int dx, int dy)
{
    double nx = 0, ny = 0;
    if (dx == 0) {
        ny = dy > 0 ? 1 : -1;
    } else if (dy == 0) {
        nx = dx > 0 ? 1 : -1;
    } else {
        const double length = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
        nx = dx / length;
        ny = dy / length;
    }
    const auto fixed = [](double v) { return static_cast<int64_t>(std::nearbyint(v * 256)); };
    const int64_t ox = fixed(-ny * 0.5), oy = fixed(nx * 0.5);
    return std::llabs(ox * dy - oy * dx);
}

// Calls plot(x, y) for every pixel of the line from (x0, y0) to (x1, y1),
// each once, the ends included. Coordinates up to 2^22 in size keep every
// product exact.
template <class Plot> void ForEach(int x0, int y0, int x1, int y1, Plot&& plot)
{
    const int dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) {
        plot(x0, y0);
        return;
    }
    const int64_t reach = OutlineReach(dx, dy);
    // Where the sample of the pixel at (ux, uy) from the start lies across
    // the line, in units of 1/256 pixel times the line's length.
    const auto across = [&](int64_t ux, int64_t uy) { return 256 * (ux * dy - uy * dx) + dy + dx; };
    const auto inside = [&](int64_t ux, int64_t uy) {
        const int64_t k = across(ux, uy);
        const int64_t a = k < 0 ? -k : k;
        return a < reach || (a == reach && k * dy > 0);
    };
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int steps = xMajor ? std::abs(dx) : std::abs(dy);
    const int dir = (xMajor ? dx : dy) > 0 ? 1 : -1;
    plot(x0, y0);
    for (int s = 1; s < steps; ++s) {
        const int64_t m = static_cast<int64_t>(s) * dir;
        // The line's exact minor coordinate here; the outline spans less than
        // 0.71 pixel to each side of it along the minor axis.
        const int64_t num = xMajor ? m * dy : m * dx;
        const int64_t den = xMajor ? dx : dy;
        int64_t q = num / den;
        if ((num % den != 0) && ((num < 0) != (den < 0)))
            --q;
        for (int64_t n = q - 1; n <= q + 1; ++n) {
            const bool in = xMajor ? inside(m, n) : inside(n, m);
            if (in) {
                if (xMajor)
                    plot(x0 + static_cast<int>(m), y0 + static_cast<int>(n));
                else
                    plot(x0 + static_cast<int>(n), y0 + static_cast<int>(m));
            }
        }
    }
    plot(x1, y1);
}

} // namespace LinePixels
