#pragma once
// The integer line walk the chunk generator lays its paths out with.
//
// Visits every cell of the line between (x0, y0) and (x1, y1), both ends included, exactly one
// cell per coordinate of the major axis (y when |dy| > |dx|, x otherwise, so x on a tie),
// always walking towards larger values of the major axis whichever end was given first.
// plot(x, y) returns true to go on and false to stop the walk there.
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace gf {

struct BresenhamLine {
    template <typename Plot>
    static void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot&& plot) {
        const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
        // Work in (major, minor) coordinates.
        int32_t a0 = steep ? y0 : x0, b0 = steep ? x0 : y0;
        int32_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
        if (a0 > a1) {
            std::swap(a0, a1);
            std::swap(b0, b1);
        }
        const int32_t major = a1 - a0;
        const int32_t minor = std::abs(b1 - b0);
        int32_t error = major / 2;
        const int32_t step = b0 < b1 ? 1 : -1;
        int32_t b = b0;
        for (int32_t a = a0; a <= a1; ++a) {
            const bool goOn = steep ? plot(b, a) : plot(a, b);
            if (!goOn) return;
            error -= minor;
            if (error < 0) {
                b += step;
                error += major;
            }
        }
    }
};

}  // namespace gf
