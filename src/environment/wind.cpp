#include "environment/wind.h"

#include <cmath>

#include "environment/thermals.h"
#include "fdm/generic.h"
#include "settings/settings.h"

namespace {
const float window_area = 1210000.0f;  // ft², the 11 × 11 cells around the point
const float inflow_factor = 0.01f;
const float inflow_ceiling = 1000.0f;  // ft
const float inflow_fade = 950.0f;      // ft
const float ground_effect_height = 50.0f;  // ft
const double slope_degree = 0.01745327777777778;
const float pi_f = 3.14159265f;
}  // namespace

void wind_at(double x, double y, double z, double* north, double* east, double* down) {
    const SimSettings& s = sim_settings;
    const float v_day = s.wind_velocity;
    const float d = s.wind_direction;

    // 1. Wind of the day.
    const float nw = static_cast<float>(v_day * std::cos(d * degrees_to_radians));
    float ew = static_cast<float>(v_day * std::sin(d * degrees_to_radians));

    float inflow_north = 0.0f, inflow_east = 0.0f;
    double vertical = 0.0;

    // 2. The 11 × 11 window of cells around the point; outside the area the grid serves there
    // are no thermal terms.
    const double fi = (x + 6400.0) * 0.01;
    const double fj = (y + 6400.0) * 0.01;
    const bool served = fi >= 6.0 && fi < 122.0 && fj >= 6.0 && fj < 122.0;
    if (served) {
        const int i = static_cast<int>(fi);
        const int j = static_cast<int>(fj);
        // 3-4. Covered area and lifted flux, then the sink that balances them. The thermals of
        // the window are gathered in visiting order (row by row, column by column) on the way.
        const Thermal* found[121];
        int found_count = 0;
        float area = 0.0f, flux = 0.0f;
        for (int r = i - 5; r <= i + 5; ++r) {
            Thermal* const* row = thermal_grid[r];
            for (int c = j - 5; c <= j + 5; ++c) {
                const Thermal* t = row[c];
                if (!t || !(t->radius > 0.0f)) continue;  // a radius of 0 or less lifts nothing
                found[found_count++] = t;
                const float a = pi_f * t->radius * t->radius;
                area += a;
                flux += a * t->strength;
            }
        }
        const float sink = flux / (window_area - area);
        // 5. Inflow and the vertical value of cores and rings.
        bool covered = false;
        for (int k = 0; k < found_count; ++k) {
            const Thermal* t = found[k];
            const double dxt = t->x - x, dyt = t->y - y;  // from the point toward the centre
            const double dist = std::sqrt(dxt * dxt + dyt * dyt);
            if (z < inflow_ceiling && dist > 0.0) {  // at the centre itself the inflow is 0
                const float v_in = t->strength * t->radius * inflow_factor;
                const double ratio = dist / t->radius;
                const double w = (dist <= t->radius) ? ratio * v_in : v_in / (ratio * ratio);
                const double f = (z < ground_effect_height) ? 1.0 : (inflow_ceiling - z) / inflow_fade;
                // Toward the centre: cos and sin of its direction are dx / dist and dy / dist.
                inflow_north += static_cast<float>(w * (dxt / dist) * f);
                inflow_east += static_cast<float>(w * (dyt / dist) * f);
            }
            if (dist < t->radius) {
                vertical = -t->strength;
                covered = true;
            } else if (dist < t->radius + t->ring_width) {
                vertical = -t->strength + (dist - t->radius) / t->ring_width * (sink + t->strength);
                covered = true;
            }
        }
        // 6. Between the thermals the air sinks.
        if (!covered) vertical = sink;
        // 7. Ground effect.
        if (z < ground_effect_height) vertical = vertical * z * 0.02;
    }

    // 8. The sea cliff.
    if (s.location == CAPE_COD) {
        if (s.dynamic_soaring == 0) {
            // Over the slope band the rising air fades out between 100 and 250 ft; from 250 ft
            // up the thermals and sink fade back in, at full strength from 400 ft, so that the
            // vertical air speed is continuous in height.
            if (y > -40.0 && y < 140.0) {
                if (z < 250.0) {
                    const double sn = std::sin((y + 40.0) * slope_degree);
                    vertical = vertical - 0.4 * v_day * sn * sn;
                    if (z >= 100.0) vertical *= 1.0 - (z - 100.0) / 150.0;
                } else if (z < 400.0) {
                    vertical *= (z - 250.0) / 150.0;
                }
            }
        } else if (y > 0.0 && z < 100.0) {
            if (z < 86.0) ew = -ew;
            else ew = static_cast<float>(ew * (z - 93.0) / 7.0);
        }
    }

    // 9. Results.
    *north = nw + inflow_north;
    *east = ew + inflow_east;
    *down = vertical;
}
