#pragma once
// The pixels of a crisp one-pixel line with round ends as the toolkit's
// drawing library sets them in a buffer without antialiasing: the line runs
// between the pixel centres, its outline lies half a pixel to each side (that
// offset held in 1/256 pixel, as the library holds it), and a pixel is set
// when its sample point, 1/256 pixel right of and above its centre, lies
// inside; a sample exactly on an edge counts when the edge is the right one
// of its row. Both end pixels are set. Only the pixels the line covers are
// visited, so the cost follows the line's length.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace LinePixels {

// Half the pen's width along the line's normal, in 1/256 pixel, rounded as
// the library rounds its fixed-point coordinates (to nearest, ties to even),
// times the line's length; exact for steps up to 2^40.
template <class Int> int64_t OutlineReach(Int dx, Int dy)
{
    double nx = 0, ny = 0;
    if (dx == 0) {
        ny = dy > 0 ? 1 : -1;
    } else if (dy == 0) {
        nx = dx > 0 ? 1 : -1;
    } else {
        const double length = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
        nx = static_cast<double>(dx) / length;
        ny = static_cast<double>(dy) / length;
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

// The same pixels as ForEach, of a line whose ends may lie far outside the
// box from (left, top) to (right, bottom), right and bottom excluded: only
// those inside the box are visited, so the cost follows the part of the line
// in the box, whatever its length. Coordinates up to 2^40 in size keep every
// product exact.
template <class Plot>
void ForEachIn(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int left, int top, int right,
               int bottom, Plot&& plot)
{
    using Wide = __int128;
    const auto inBox = [&](int64_t x, int64_t y) {
        return x >= left && x < right && y >= top && y < bottom;
    };
    const int64_t dx = x1 - x0, dy = y1 - y0;
    if (inBox(x0, y0))
        plot(static_cast<int>(x0), static_cast<int>(y0));
    if (dx == 0 && dy == 0)
        return;
    const Wide reach = OutlineReach(dx, dy);
    const auto inside = [&](int64_t ux, int64_t uy) {
        const Wide k = 256 * (Wide(ux) * dy - Wide(uy) * dx) + dy + dx;
        const Wide a = k < 0 ? -k : k;
        return a < reach || (a == reach && ((k > 0 && dy > 0) || (k < 0 && dy < 0)));
    };
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
    const int64_t steps = dMajor < 0 ? -dMajor : dMajor;
    const int dir = dMajor > 0 ? 1 : -1;
    // The steps whose pixels can lie in the box: the major coordinate in its
    // span, the minor one (within two pixels of the line) too.
    const int64_t majorLo = xMajor ? left : top, majorHi = (xMajor ? right : bottom) - 1;
    const int64_t minorLo = (xMajor ? top : left) - 2, minorHi = (xMajor ? bottom : right) + 1;
    int64_t sLo = 1, sHi = steps - 1;
    if (dir > 0) {
        sLo = std::max(sLo, majorLo - major0);
        sHi = std::min(sHi, majorHi - major0);
    } else {
        sLo = std::max(sLo, major0 - majorHi);
        sHi = std::min(sHi, major0 - majorLo);
    }
    if (dMinor == 0) {
        if (minor0 < minorLo || minor0 > minorHi)
            sHi = sLo - 1;
    } else {
        // minor0 + s dMinor / steps within [minorLo, minorHi], a step wider each way.
        const long double perStep = static_cast<long double>(dMinor) / steps;
        long double a = (minorLo - minor0) / perStep, b = (minorHi - minor0) / perStep;
        if (a > b)
            std::swap(a, b);
        const long double limit = 9e18L;
        sLo = std::max<int64_t>(sLo, static_cast<int64_t>(std::max(-limit, std::floor(a) - 1)));
        sHi = std::min<int64_t>(sHi, static_cast<int64_t>(std::min(limit, std::ceil(b) + 1)));
    }
    if (sLo <= sHi) {
        // The line's exact minor coordinate at step s, rounded down, is
        // q = floor(s dMinor / steps): divided once, then carried along
        // (dMinor is at most steps in size, so q moves by one at most).
        const Wide first = Wide(sLo) * dMinor;
        Wide q0 = first / steps, r0 = first % steps;
        if (r0 < 0) {
            r0 += steps;
            --q0;
        }
        int64_t q = static_cast<int64_t>(q0), r = static_cast<int64_t>(r0);
        for (int64_t s = sLo; s <= sHi; ++s) {
            const int64_t m = s * dir;
            for (int64_t n = q - 1; n <= q + 1; ++n) {
                const int64_t x = xMajor ? x0 + m : x0 + n, y = xMajor ? y0 + n : y0 + m;
                if (inBox(x, y) && (xMajor ? inside(m, n) : inside(n, m)))
                    plot(static_cast<int>(x), static_cast<int>(y));
            }
            r += dMinor;
            if (r >= steps) {
                r -= steps;
                ++q;
            } else if (r < 0) {
                r += steps;
                --q;
            }
        }
    }
    if (inBox(x1, y1))
        plot(static_cast<int>(x1), static_cast<int>(y1));
}

} // namespace LinePixels
