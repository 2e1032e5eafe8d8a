#include "environment/wind.h"

#include <cmath>
#include <cstdint>

#include "environment/flying_site.h"
#include "environment/site_file.h"
#include "environment/slope_flow.h"
#include "environment/turbulence.h"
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

namespace {

// The thermals of the 11 × 11 window around one cell, in visiting order (row by row, column by
// column), and the sink that balances their lifted flux over the window.
struct WindowThermals {
    bool served;  // inside the area the grid serves; outside it there are no thermal terms
    int i, j;     // the centre cell
    struct Found {  // the terms of a thermal that every point of the frame uses
        float x, y;     // centre now (ft)
        double radius, inv_radius;
        float strength;
        float v_in;        // inflow speed at the edge of the core (ft/s)
        float ring_outer;  // radius of the ring's outer edge (ft)
        float ring_width;
    } found[121];
    int count;
    float sink;
};

void cell_of(double x, double y, bool* served, int* i, int* j) {
    const double fi = (x + 6400.0) * 0.01;
    const double fj = (y + 6400.0) * 0.01;
    *served = fi >= 6.0 && fi < 122.0 && fj >= 6.0 && fj < 122.0;
    *i = *served ? static_cast<int>(fi) : 0;
    *j = *served ? static_cast<int>(fj) : 0;
}

// 3-4. Covered area and lifted flux, then the sink that balances them.
void gather_window(WindowThermals& w) {
    w.count = 0;
    w.sink = 0.0f;
    if (!w.served) return;
    float area = 0.0f, flux = 0.0f;
    // Only the occupied cells of each row are visited, by the row's bits, in column order.
    const int first = w.j - 5;
    for (int r = w.i - 5; r <= w.i + 5; ++r) {
        const std::uint64_t* words = thermal_grid_rows[r];
        std::uint64_t bits;  // bit k: column first + k
        if (first + 10 < 64)
            bits = words[0] >> first;
        else if (first >= 64)
            bits = words[1] >> (first - 64);
        else
            bits = (words[0] >> first) | (words[1] << (64 - first));
        bits &= 0x7FF;
        Thermal* const* row = thermal_grid[r] + first;
        while (bits) {
            const Thermal* t = row[__builtin_ctzll(bits)];
            bits &= bits - 1;
            if (!(t->radius > 0.0f)) continue;  // a radius of 0 or less lifts nothing
            WindowThermals::Found& f = w.found[w.count++];
            f.x = thermal_x(*t);
            f.y = thermal_y(*t);
            f.radius = t->radius;
            f.inv_radius = 1.0 / t->radius;
            f.strength = t->strength;
            f.v_in = t->strength * t->radius * inflow_factor;
            f.ring_outer = t->radius + t->ring_width;
            f.ring_width = t->ring_width;
            const float a = pi_f * t->radius * t->radius;
            area += a;
            flux += a * t->strength;
        }
    }
    w.sink = flux / (window_area - area);
}

// The wind at one point whose window has been gathered.
void wind_in_window(const WindowThermals& win, double x, double y, double z_field, float nw, float ew_day,
                    double* north, double* east, double* down) {
    const SimSettings& s = sim_settings;
    // The thermals and the ground's fade reckon heights above the ground: at a site file's slope
    // that is the ground of its cross-section.
    const bool site = site_file_flown();
    const double z = site ? z_field - site_ground_height(flying_site, y) : z_field;
    const float v_day = s.wind_velocity;
    float ew = ew_day;
    float inflow_north = 0.0f, inflow_east = 0.0f;
    double vertical = 0.0;
    if (win.served) {
        const float sink = win.sink;
        // 5. Inflow and the vertical value of cores and rings.
        bool covered = false;
        // The inflow fades out above the ground effect up to its ceiling.
        const double fade = (z < ground_effect_height) ? 1.0 : (inflow_ceiling - z) / inflow_fade;
        for (int k = 0; k < win.count; ++k) {
            const WindowThermals::Found& t = win.found[k];
            const double dxt = t.x - x, dyt = t.y - y;  // from the point toward the centre
            const double dist = std::sqrt(dxt * dxt + dyt * dyt);
            if (z < inflow_ceiling && dist > 0.0) {  // at the centre itself the inflow is 0
                // Rising with the distance in the core, falling with its square outside it.
                const double per_dist = 1.0 / dist;
                const double w = (dist <= t.radius) ? dist * t.inv_radius * t.v_in
                                                    : t.v_in * (t.radius * t.radius) * (per_dist * per_dist);
                // Toward the centre: cos and sin of its direction are dx / dist and dy / dist.
                const double toward = w * fade * per_dist;
                inflow_north += static_cast<float>(dxt * toward);
                inflow_east += static_cast<float>(dyt * toward);
            }
            if (dist < t.radius) {
                vertical = -t.strength;
                covered = true;
            } else if (dist < t.ring_outer) {
                vertical = -t.strength + (dist - t.radius) / t.ring_width * (sink + t.strength);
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

    // 8b. A site file's slope: the day's wind across the slope carried by the flow over its own
    // cross-section (speeding up over the edge and rising with it), the wind along it unchanged.
    if (site) {
        double carried[3];
        site_flow_wind(flying_site_flow, flying_site, y, z_field, nw, ew, carried);
        *north = carried[0] + inflow_north;
        *east = carried[1] + inflow_east;
        *down = vertical - carried[2];
        return;
    }

    // 9. Results.
    *north = nw + inflow_north;
    *east = ew + inflow_east;
    *down = vertical;
}

// 1. Wind of the day, worked out again only when its settings change.
void wind_of_the_day(float* nw, float* ew) {
    static struct {
        bool known;
        float velocity, direction, north, east;
    } day = {};
    const float v_day = sim_settings.wind_velocity;
    const float d = sim_settings.wind_direction;
    if (!day.known || v_day != day.velocity || d != day.direction)
        day = {true, v_day, d, static_cast<float>(v_day * std::cos(d * degrees_to_radians)),
               static_cast<float>(v_day * std::sin(d * degrees_to_radians))};
    *nw = day.north;
    *ew = day.east;
}

}  // namespace

void wind_at(double x, double y, double z, double* north, double* east, double* down) {
    float nw, ew;
    wind_of_the_day(&nw, &ew);
    WindowThermals w;
    cell_of(x, y, &w.served, &w.i, &w.j);
    gather_window(w);
    wind_in_window(w, x, y, z, nw, ew, north, east, down);
}

void wind_at_points(const double (*points)[3], int count, double (*winds)[3]) {
    float nw, ew;
    wind_of_the_day(&nw, &ew);
    WindowThermals w;
    w.served = false;
    w.i = w.j = -1;
    bool gathered = false;
    for (int k = 0; k < count; ++k) {
        bool served;
        int i, j;
        cell_of(points[k][0], points[k][1], &served, &i, &j);
        if (!gathered || served != w.served || i != w.i || j != w.j) {
            w.served = served;
            w.i = i;
            w.j = j;
            gather_window(w);
            gathered = true;
        }
        wind_in_window(w, points[k][0], points[k][1], points[k][2], nw, ew, &winds[k][0], &winds[k][1], &winds[k][2]);
    }
}

// The wind's shear: each sample's wind at the height its air came from over the upstream ground,
// against the wind at wind_height there. Over a site file's slope (always) the air's height
// upstream is its streamline's; over the program's own sites (with wind_shear) its height over
// the ground under it. The slope's lift follows the sheared wind; over the flat fields the
// vertical air is the thermals' own.
void shear_wind(const double (*points)[3], double (*w)[3], int count) {
    const SimSettings& s = sim_settings;
    const bool site = site_file_flown();
    if (!site && !s.wind_shear) return;
    for (int i = 0; i < count; ++i) {
        const double x = points[i][0], y = points[i][1], z = points[i][2];
        // The air comes from the front (toward falling across: east negative) or from behind.
        const bool from_front = w[i][1] <= 0.0;
        int upstream_surface = SURFACE_GRASS;
        double height;
        if (site) {
            const auto& p = flying_site.profile;
            if (!p.empty()) upstream_surface = from_front ? p.front().surface : p.back().surface;
            height = slope_flow_upstream_height(flying_site_flow, flying_site, y, z);
        } else {
            int under = SURFACE_GRASS;
            height = z - ground_under(x, y, &under);
            if (s.location == CAPE_COD) upstream_surface = from_front ? SURFACE_WATER : SURFACE_SCRUB;
        }
        const double f = shear_factor(height, s.wind_height, upstream_surface);
        w[i][0] *= f;
        w[i][1] *= f;
        if (site || s.location == CAPE_COD) w[i][2] *= f;
    }
}
