// The hand launch and the landing: the glider held at the launch point until the throw, and at
// rest on the ground after it has landed.
#include <cmath>
#include <cstdint>

#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "fdm/geodesy.h"
#include "fdm/gear.h"
#include "settings/settings.h"
#include "util/seeded_random.h"

int flight_phase = PHASE_FLYING;
int throw_count = 0;
GliderThrow last_throw{};
double landed_x = 0.0, landed_y = 0.0;

namespace {
double rest_s = 0.0;  // time the glider has been at rest on the ground

// Uniform in -1 ... 1, from the throw's own stream (the air's generators keep theirs).
double spread(std::uint64_t& state) { return 2.0 * uniform01(state) - 1.0; }
}  // namespace

void hold_on_hand() {
    Generic& g = generic_;
    double x = launch_along, y = launch_across;
    const double ground = site_ground ? site_ground(y, nullptr)
                                      : sim_settings.location == CAPE_COD ? ground_height(x, y) : 0.0;
    const double heading = into_wind_heading();
    x += hand_reach * std::cos(heading);
    y += hand_reach * std::sin(heading);
    g.geodetic_position_v[0] = x / equatorial_radius;
    g.geodetic_position_v[1] = y / equatorial_radius;
    g.geodetic_position_v[2] = ground + hand_height;
    for (double& w : g.omega_body_v) w = 0.0;
    g.euler_angles_v[0] = g.euler_angles_v[1] = 0.0;
    g.euler_angles_v[2] = heading;
    for (double& v : g.v_local_v) v = 0.0;
    flight_phase = PHASE_ON_HAND;
    rest_s = 0.0;
}

bool throw_glider(long seed) {
    if (flight_phase != PHASE_ON_HAND) return false;
    Generic& g = generic_;
    std::uint64_t state = std::uint64_t(seed) * 0x2545f4914f6cdd1dull + 0x7468726f77ull;
    GliderThrow t;
    t.speed = throw_speed + throw_speed_error * spread(state);
    t.pitch = throw_pitch + throw_pitch_error * spread(state);
    t.bank = throw_bank_error * spread(state);
    t.heading = throw_heading_error * spread(state);
    last_throw = t;
    const double heading = into_wind_heading() + t.heading * degrees_to_radians;
    const double pitch = t.pitch * degrees_to_radians;
    g.euler_angles_v[0] = t.bank * degrees_to_radians;
    g.euler_angles_v[1] = pitch;
    g.euler_angles_v[2] = heading;
    // Along the nose, over the ground (the priming pass adds the earth's surface speed).
    g.v_local_v[0] = t.speed * std::cos(pitch) * std::cos(heading);
    g.v_local_v[1] = t.speed * std::cos(pitch) * std::sin(heading);
    g.v_local_v[2] = -t.speed * std::sin(pitch);
    for (double& w : g.omega_body_v) w = 0.0;
    for (double& w : g.wind_local_v) w = 0.0;
    init_flight_model(static_cast<double>(sim_settings.dt));
    flight_phase = PHASE_FLYING;
    rest_s = 0.0;
    ++throw_count;
    return true;
}

void judge_rest(double dt) {
    if (!gear_touching) {
        rest_s = 0.0;
        return;
    }
    const double* v = generic_.v_local_ground_v;
    if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < rest_speed * rest_speed) rest_s += dt;
    else rest_s = 0.0;
    if (rest_s < rest_time) return;
    flight_phase = PHASE_LANDED;
    landed_x = generic_.field_position_v[0];
    landed_y = generic_.field_position_v[1];
}
