#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aircraft/aircraft_file.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "fdm/geodesy.h"
#include "fdm/gear.h"
#include "settings/settings.h"

Generic generic_;
int flight_unstable = 0;
int flight_crashed = 0;
double crash_speed = 0.0;

namespace {
Generic last_finite_state;  // the state at the end of the last frame that was finite
}

void reset_generic() {
    generic_ = Generic{};
    flight_phase = PHASE_FLYING;
    flight_crashed = 0;
    throw_count = 0;
}

namespace {
// Ballast sits at the centre of gravity in a tube along the wing's joiner, 0.5 ft long: it adds
// its mass and the inertia of a rod about the roll and yaw axes, next to nothing in pitch.
const double ballast_tube_ft = 0.5;
const double standard_gravity = 32.174;  // ft/s²
}  // namespace

double ballast_carried_lb = 0.0;
int flight_start_count = 0;

void add_ballast() {
    Generic& g = generic_;
    ballast_carried_lb = 0.0;
    const AircraftData& a = aircraft_data;
    if (a.empty_mass > 0.0) {
        g.mass = a.empty_mass;
        g.i_xx = a.empty_i_xx;
        g.i_yy = a.empty_i_yy;
        g.i_zz = a.empty_i_zz;
    }
    const double ballast = std::max(0.0, double(sim_settings.ballast)) / standard_gravity;  // slug
    if (!(ballast > 0.0)) return;
    ballast_carried_lb = ballast * standard_gravity;
    const double rod = ballast * ballast_tube_ft * ballast_tube_ft / 12.0;
    g.mass += ballast;
    g.i_xx += rod;
    g.i_zz += rod;
}

double into_wind_heading() { return sim_settings.wind_direction * degrees_to_radians + pi_value; }

void reset_flight() {
    // Every start is clean, also after a flight that went non-finite: only the mass and the
    // inertias of the aircraft file are kept.
    const Generic kept = generic_;
    generic_ = Generic{};
    Generic& g = generic_;
    g.mass = kept.mass;
    g.i_xx = kept.i_xx;
    g.i_yy = kept.i_yy;
    g.i_zz = kept.i_zz;
    g.i_xz = kept.i_xz;
    add_ballast();
    ++flight_start_count;
    flight_unstable = 0;
    flight_crashed = 0;
    crash_speed = 0.0;
    const bool cape_cod = sim_settings.location == CAPE_COD;
    g.geodetic_position_v[2] = aircraft_data.initial_altitude;
    if (cape_cod) g.geodetic_position_v[2] = aircraft_data.initial_altitude + 100.0;

    for (double& w : g.omega_body_v) w = 0.0;
    const double heading = into_wind_heading();
    g.euler_angles_v[0] = 0.0;
    g.euler_angles_v[1] = 0.0;
    g.euler_angles_v[2] = heading;

    if (site_ground) {
        // A site file's slope: as at the sea cliff, 42 ft along and behind the safety line, the
        // start height above its ground there.
        g.geodetic_position_v[0] = 2.0e-6;
        g.geodetic_position_v[1] = site_start_east / equatorial_radius;
        g.geodetic_position_v[2] = aircraft_data.initial_altitude + site_ground(site_start_east, nullptr);
    } else if (cape_cod) {
        g.geodetic_position_v[0] = 2.0e-6;
        g.geodetic_position_v[1] = -5.0e-7;
    } else {
        g.geodetic_position_v[0] = 0.0;
        g.geodetic_position_v[1] = 1.0e-6;
    }

    // The start speed points along the start heading (ground-relative; the priming pass adds
    // the earth's surface speed to the east component).
    const double v0 = aircraft_data.initial_velocity;
    g.v_local_v[0] = v0 * std::cos(heading);
    g.v_local_v[1] = v0 * std::sin(heading);
    g.v_local_v[2] = 0.0;

    // A hand launch holds the glider still at the launch point until it is thrown.
    flight_phase = PHASE_FLYING;
    if (sim_settings.launch_mode == LAUNCH_HAND) hold_on_hand();

    for (double& w : g.wind_local_v) w = 0.0;
    for (double& c : g.cg_offset_v) c = 0.0;
    aircraft_data.CD_stall = 0.05;
    init_flight_model(static_cast<double>(sim_settings.dt));
    last_finite_state = generic_;
}

void init_flight_model(double dt) {
    step_dt = dt;
    compute_mode_rates();
    model_controls.elevator = 0.0f;
    model_controls.aileron = 0.0f;
    model_controls.rudder = 0.0f;
    model_controls.flap = model_controls.droop = model_controls.crow = 0.0f;
    model_controls.crow_flap = model_controls.crow_droop = 0.0f;
    model_controls.throttle_position = 0.0f;
    integrate_state(0.0, 1);
    copy_controls();
}

namespace {
bool finite3(const double* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
}  // namespace

bool flight_state_finite() {
    const Generic& g = generic_;
    return step_sound() && finite3(g.field_position_v) && finite3(g.euler_angles_v) && finite3(g.v_local_v) &&
           finite3(g.omega_body_v) && finite3(g.geocentric_position_v) && std::isfinite(g.alpha) && std::isfinite(g.beta);
}

void hold_unstable_flight() {
    if (flight_unstable) return;
    flight_unstable = 1;
    generic_ = last_finite_state;
    std::printf("The flight became numerically unstable (is dt too long for this glider?); press R to restart.\n");
}

void keep_or_restore_finite_state() {
    if (flight_unstable) {
        generic_ = last_finite_state;
        return;
    }
    if (flight_state_finite()) {
        last_finite_state = generic_;
        return;
    }
    hold_unstable_flight();
}
