// Each gear point is a spring and damper along the ground's normal (vertical on level ground,
// across the face on the sea cliff and at the step into the sea) with friction along and across
// a wheel that points the way the aircraft heads.
#include "fdm/gear.h"

#include <array>
#include <algorithm>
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
// The side friction's rise over its band, per ft/s.
const double side_friction_rise = peak_side_friction / (sideways_speed_limit - sideways_dead_band);
const double highest_ground = 100.1;  // ft: the plateau above the sea cliff

void cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

double (*site_ground)(double east, double* slope) = nullptr;
double site_ground_highest = 0.0;
double site_start_east = 0.0;
double launch_along = 0.0, launch_across = 0.0;

double ground_height(double /*north*/, double east) {
    if (east < 0.0) return highest_ground;     // plateau at the top
    if (east <= 100.0) return highest_ground - east;  // slope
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

// A site file's ground: its cross-section's stretch under the point, the normal square to it.
bool site_ground_contact(double east, double up, Contact& c) {
    double slope;
    const double h = site_ground(east, &slope);
    if (!(up < h)) return false;
    const double norm = std::sqrt(1.0 + slope * slope);
    c.depth = (h - up) / norm;
    c.n[0] = 0.0;
    c.n[1] = -slope / norm;
    c.n[2] = -1.0 / norm;
    return true;
}

bool ground_contact(bool profiled, double east, double up, Contact& c) {
    if (site_ground) return site_ground_contact(east, up, c);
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

double contact_normal_speed = 0.0;
double contact_speed = 0.0;
bool gear_touching = false;

void gear_model() {
    contact_normal_speed = contact_speed = 0.0;
    gear_touching = false;
    Generic& g = generic_;
    const LandingGear& gear = landing_gear;
    const double (*t)[3] = g.local_to_body_m;
    // Forces and moments are summed in local axes and turned to body axes once: a rotation
    // keeps cross products, T (a × b) = (T a) × (T b).
    double force_local[3] = {0.0, 0.0, 0.0};
    double moment_local[3] = {0.0, 0.0, 0.0};
    double omega_local[3];
    for (int j = 0; j < 3; ++j)
        omega_local[j] = t[0][j] * g.omega_body_v[0] + t[1][j] * g.omega_body_v[1] + t[2][j] * g.omega_body_v[2];
    const bool profiled = sim_settings.location == CAPE_COD;
    const bool site = site_ground != nullptr;
    const double site_highest = site_ground_highest;
    // The heading's cosine and sine from the direction-cosine matrix: its first row is
    // (cos θ cos ψ, cos θ sin ψ, −sin θ). Nose straight up or down the heading reads as north.
    const double horizontal = std::sqrt(t[0][0] * t[0][0] + t[0][1] * t[0][1]);
    const double heading_cos = horizontal > 0.0 ? t[0][0] / horizontal : 1.0;
    const double heading_sin = horizontal > 0.0 ? t[0][1] / horizontal : 0.0;
    // The gear's columns, read once (the library calls in the loop would make the compiler
    // read the vectors again for every point).
    const std::array<double, 3>* locations = gear.locations.data();
    const double* springiness = gear.springiness.data();
    const double* damping = gear.damping.data();
    const double* braking = gear.braking.data();
    const double* steer_angle = gear.steer_angle.data();
    const double cg[3] = {g.cg_offset_v[0], g.cg_offset_v[1], g.cg_offset_v[2]};
    const double site_east = g.site_position_v[1], site_up = g.site_position_v[2];
    const double v_ground[3] = {g.v_local_ground_v[0], g.v_local_ground_v[1], g.v_local_ground_v[2]};
    double m[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) m[a][b] = t[a][b];
    const int count = gear.gear_count;
    for (int i = 0; i < count; ++i) {
        // 1-3. Arm, its local offset and the point's position from the site origin.
        double r[3];
        for (int k = 0; k < 3; ++k) r[k] = locations[i][k] - cg[k];
        double r_loc[3];
        r_loc[2] = m[0][2] * r[0] + m[1][2] * r[1] + m[2][2] * r[2];
        const double up = site_up - r_loc[2];
        if (!(up < (site ? site_highest : profiled ? highest_ground : 0.0))) continue;  // above any ground there is
        for (int j = 0; j < 2; ++j) r_loc[j] = m[0][j] * r[0] + m[1][j] * r[1] + m[2][j] * r[2];
        const double east = site_east + r_loc[1];

        // 6. A point above the ground adds no force and no moment, so the rest is skipped.
        Contact contact;
        if (!ground_contact(profiled, east, up, contact)) continue;
        gear_touching = true;
        const double* n = contact.n;

        // 4. Velocity of the point, local axes.
        double v[3];
        cross(omega_local, r_loc, v);
        for (int j = 0; j < 3; ++j) v[j] += v_ground[j];

        // How hard this point meets the ground: into it along the normal, and in all.
        const double v_normal = dot(v, n);
        if (-v_normal > contact_normal_speed) contact_normal_speed = -v_normal;
        const double v_all = std::sqrt(dot(v, v));
        if (v_all > contact_speed) contact_speed = v_all;

        // 7. Spring and damper along the ground's normal (straight up on level ground), pushing out.
        const double push = springiness[i] * contact.depth - damping[i] * v_normal;

        // 5. Along and across the wheel, in the ground's plane: the wheel points the way the
        // aircraft heads, tilted onto a sloping ground.
        double w[3] = {heading_cos, heading_sin, 0.0};
        if (steer_angle[i] != 0.0) {
            const double cs = std::cos(steer_angle[i]), ss = std::sin(steer_angle[i]);
            w[0] = heading_cos * cs - heading_sin * ss;
            w[1] = heading_sin * cs + heading_cos * ss;
        }
        // On level ground (normal straight up) along is the wheel's own direction and across
        // it points to its right; the terms with the zero components are left out.
        const bool level = n[0] == 0.0 && n[1] == 0.0 && n[2] == -1.0;
        double along[3] = {w[0], w[1], w[2]};
        double across[3] = {-w[1], w[0], 0.0};
        if (!level) {
            const double wn = dot(w, n);
            for (int j = 0; j < 3; ++j) along[j] = w[j] - wn * n[j];
            double length = std::sqrt(dot(along, along));
            if (length < 1e-9) {  // heading straight into a vertical face: along it, northward
                along[0] = 1.0;
                along[1] = along[2] = 0.0;
                length = 1.0;
            }
            for (double& a : along) a /= length;
            cross(along, n, across);
        }
        const double v_along = level ? v[0] * along[0] + v[1] * along[1] : dot(v, along);
        const double v_across = level ? v[0] * across[0] + v[1] * across[1] : dot(v, across);

        // 8-9. Friction opposing the slip. The sliding friction fades out below a small slip
        // speed, so that a glider at rest stays at rest instead of chattering between steps.
        const double mu_along = rolling_friction + (braking_friction - rolling_friction) * braking[i];
        const double slip = std::fabs(v_along) * (1.0 / friction_fade_speed);  // in fade speeds (exact: 1 / 0.5)
        const double fade = slip < 1.0 ? slip : 1.0;
        const double side = std::fabs(v_across);
        double mu_across;
        if (side < sideways_dead_band)
            mu_across = 0.0;
        else if (side < sideways_speed_limit)
            mu_across = (side - sideways_dead_band) * side_friction_rise;
        else
            mu_across = sliding_side_friction;
        // Against the slip. At rest the slip's sign changes from step to step, so the sign is
        // copied rather than chosen by a branch that would be mispredicted half the time.
        const double f_along = -std::copysign(1.0, v_along) * mu_along * fade * push;
        const double f_across = -std::copysign(1.0, v_across) * mu_across * push;

        // 10-11. Sum forces and moments.
        double f_local[3];
        if (level) {
            f_local[0] = f_along * along[0] + f_across * across[0];
            f_local[1] = f_along * along[1] + f_across * across[1];
            f_local[2] = -push;
        } else {
            for (int j = 0; j < 3; ++j) f_local[j] = push * n[j] + f_along * along[j] + f_across * across[j];
        }
        double moment[3];
        cross(r_loc, f_local, moment);
        for (int j = 0; j < 3; ++j) {
            force_local[j] += f_local[j];
            moment_local[j] += moment[j];
        }
    }
    for (int k = 0; k < 3; ++k) {
        g.gear_force_v[k] = t[k][0] * force_local[0] + t[k][1] * force_local[1] + t[k][2] * force_local[2];
        g.gear_moment_v[k] = t[k][0] * moment_local[0] + t[k][1] * moment_local[1] + t[k][2] * moment_local[2];
    }
}
