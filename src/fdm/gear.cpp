// Each gear point is a spring and damper along the ground's normal (vertical on level ground,
// across the face on the sea cliff and at the step into the sea) with friction along and across
// a wheel that points the way the aircraft heads.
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
const double friction_fade_speed = 0.5;  // ft/s: slip below which the sliding friction fades to 0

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

namespace {

// Where a gear point is inside the ground: how deep along the surface's normal, and the normal
// (local north, east, down; pointing out of the ground).
struct Contact {
    double depth;  // ft
    double n[3];
};

const double half_root_two = 0.7071067811865476;
const double sea_edge_east = 150.0;  // ft: the 2 ft step from the beach down to the sea

bool ground_contact(bool profiled, double east, double up, Contact& c) {
    c.n[0] = 0.0;
    c.n[1] = 0.0;
    c.n[2] = -1.0;
    const double h = profiled ? ground_height(0.0, east) : 0.0;
    if (!(up < h)) return false;
    if (profiled && east >= 0.0 && east <= 100.0) {
        // The cliff face falls one foot per foot toward the sea: its normal points up and east.
        c.depth = (h - up) * half_root_two;
        c.n[1] = half_root_two;
        c.n[2] = -half_root_two;
        return true;
    }
    c.depth = h - up;
    if (profiled && east > 100.0 && east <= sea_edge_east && up > -2.0 && sea_edge_east - east < c.depth) {
        // Nearer the face of the step than the beach above it: pushed back toward the sea
        // instead of thrown up onto the beach.
        c.depth = sea_edge_east - east;
        c.n[1] = 1.0;
        c.n[2] = 0.0;
    }
    return true;
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void gear_model() {
    Generic& g = generic_;
    const LandingGear& gear = landing_gear;
    const double (*t)[3] = g.local_to_body_m;
    for (int k = 0; k < 3; ++k) {
        g.gear_force_v[k] = 0.0;
        g.gear_moment_v[k] = 0.0;
    }
    const bool profiled = sim_settings.location == CAPE_COD;
    for (int i = 0; i < gear.gear_count; ++i) {
        // 1-3. Arm, its local offset and the point's position from the site origin.
        double r[3];
        for (int k = 0; k < 3; ++k) r[k] = gear.locations[i][k] - g.cg_offset_v[k];
        double r_loc[3];
        for (int j = 0; j < 3; ++j) r_loc[j] = t[0][j] * r[0] + t[1][j] * r[1] + t[2][j] * r[2];
        const double east = g.site_position_v[1] + r_loc[1];
        const double up = g.site_position_v[2] - r_loc[2];

        // 6. A point above the ground adds no force and no moment, so the rest is skipped.
        Contact contact;
        if (!ground_contact(profiled, east, up, contact)) continue;
        const double* n = contact.n;

        // 4. Velocity of the point, local axes.
        double wr[3];
        cross(g.omega_body_v, r, wr);
        double v[3];
        for (int j = 0; j < 3; ++j)
            v[j] = t[0][j] * wr[0] + t[1][j] * wr[1] + t[2][j] * wr[2] + g.v_local_ground_v[j];

        // 7. Spring and damper along the ground's normal (straight up on level ground), pushing out.
        const double push = gear.springiness[i] * contact.depth - gear.damping[i] * dot(v, n);

        // 5. Along and across the wheel, in the ground's plane: the wheel points the way the
        // aircraft heads, tilted onto a sloping ground.
        const double theta = g.euler_angles_v[2] + gear.steer_angle[i];
        const double w[3] = {std::cos(theta), std::sin(theta), 0.0};
        const double wn = dot(w, n);
        double along[3] = {w[0] - wn * n[0], w[1] - wn * n[1], w[2] - wn * n[2]};
        double length = std::sqrt(dot(along, along));
        if (length < 1e-9) {  // heading straight into a vertical face: along it, northward
            along[0] = 1.0;
            along[1] = along[2] = 0.0;
            length = 1.0;
        }
        for (double& a : along) a /= length;
        double across[3];
        cross(along, n, across);
        const double v_along = dot(v, along);
        const double v_across = dot(v, across);

        // 8-9. Friction opposing the slip. The sliding friction fades out below a small slip
        // speed, so that a glider at rest stays at rest instead of chattering between steps.
        const double mu_along = rolling_friction + (braking_friction - rolling_friction) * gear.braking[i];
        const double slip = std::fabs(v_along);
        const double fade = slip < friction_fade_speed ? slip / friction_fade_speed : 1.0;
        const double side = std::fabs(v_across);
        double mu_across;
        if (side < sideways_dead_band)
            mu_across = 0.0;
        else if (side < sideways_speed_limit)
            mu_across = (side - sideways_dead_band) * peak_side_friction / (sideways_speed_limit - sideways_dead_band);
        else
            mu_across = sliding_side_friction;
        const double f_along = (v_along < 0.0 ? 1.0 : -1.0) * mu_along * fade * push;
        const double f_across = (v_across < 0.0 ? 1.0 : -1.0) * mu_across * push;

        // 10-11. Local force to body axes; sum forces and moments.
        double f_local[3];
        for (int j = 0; j < 3; ++j) f_local[j] = push * n[j] + f_along * along[j] + f_across * across[j];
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
