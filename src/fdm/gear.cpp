// Each gear point is a vertical spring and damper with friction along and across a wheel that
// points the way the aircraft heads.
#include "fdm/gear.h"

#include <cmath>

#include "aircraft/shape_blocks.h"
#include "fdm/generic.h"
#include "settings/settings.h"

namespace {
const double rolling_friction = 0.01;
const double braking_friction = 0.6;
const double sliding_side_friction = 0.55;
const double peak_side_friction = 0.8;
const double sideways_dead_band = 0.1;   // ft/s
const double sideways_speed_limit = 1.0; // ft/s

void cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

double ground_height(double /*north*/, double east) {
    if (east < 0.0) return 100.1;     // plateau at the top
    if (east <= 100.0) return 100.1 - east;  // slope
    if (east <= 150.0) return 0.0;    // beach (its seaward edge included)
    return -2.0;                      // sea
}

void gear_model() {
    Generic& g = generic_;
    const LandingGear& gear = landing_gear;
    const double (*t)[3] = g.local_to_body_m;
    for (int k = 0; k < 3; ++k) {
        g.gear_force_v[k] = 0.0;
        g.gear_moment_v[k] = 0.0;
    }
    const bool profiled = sim_settings.location == CAPE_COD;
    // The wheels point the way the aircraft heads (steer angles are 0): one cosine and sine
    // serves every point with the same wheel direction.
    double last_theta = 0.0, c = 1.0, s = 0.0;
    bool have_direction = false;
    for (int i = 0; i < gear.gear_count; ++i) {
        // 1-3. Arm, its local offset and the point's position from the site origin.
        double r[3];
        for (int k = 0; k < 3; ++k) r[k] = gear.locations[i][k] - g.cg_offset_v[k];
        double r_loc[3];
        for (int j = 0; j < 3; ++j) r_loc[j] = t[0][j] * r[0] + t[1][j] * r[1] + t[2][j] * r[2];
        const double north = g.site_position_v[0] + r_loc[0];
        const double east = g.site_position_v[1] + r_loc[1];
        const double up = g.site_position_v[2] - r_loc[2];

        // 6-7. Ground height and the vertical force (negative upward). A point above the
        // ground adds no force and no moment, so the rest is skipped for it.
        const double h = profiled ? ground_height(north, east) : 0.0;
        if (!(up < h)) continue;

        // 4. Velocity of the point, local axes.
        double wr[3];
        cross(g.omega_body_v, r, wr);
        double v[3];
        for (int j = 0; j < 3; ++j)
            v[j] = t[0][j] * wr[0] + t[1][j] * wr[1] + t[2][j] * wr[2] + g.v_local_ground_v[j];
        const double f_down = gear.springiness[i] * (up - h) - gear.damping[i] * v[2];

        // 5. Along and across the wheel.
        const double theta = g.euler_angles_v[2] + gear.steer_angle[i];
        if (!have_direction || theta != last_theta) {
            c = std::cos(theta);
            s = std::sin(theta);
            last_theta = theta;
            have_direction = true;
        }
        const double v_along = v[0] * c + v[1] * s;
        const double v_across = v[1] * c - v[0] * s;

        // 8-9. Friction opposing the speeds.
        const double mu_along = rolling_friction + (braking_friction - rolling_friction) * gear.braking[i];
        const double side = std::fabs(v_across);
        double mu_across;
        if (side < sideways_dead_band)
            mu_across = 0.0;
        else if (side < sideways_speed_limit)
            mu_across = (side - sideways_dead_band) * peak_side_friction / (sideways_speed_limit - sideways_dead_band);
        else
            mu_across = sliding_side_friction;
        double f_along = mu_along * f_down;
        if (v_along < 0.0) f_along = -f_along;
        double f_across = mu_across * f_down;
        if (v_across < 0.0) f_across = -f_across;

        // 10-11. Local force to body axes; sum forces and moments.
        const double f_local[3] = {f_along * c - f_across * s, f_along * s + f_across * c, f_down};
        double f_body[3];
        for (int k = 0; k < 3; ++k)
            f_body[k] = t[k][0] * f_local[0] + t[k][1] * f_local[1] + t[k][2] * f_local[2];
        double moment[3];
        cross(r, f_body, moment);
        for (int k = 0; k < 3; ++k) {
            g.gear_force_v[k] += f_body[k];
            g.gear_moment_v[k] += moment[k];
        }
    }
}
