#include <cmath>

#include "aircraft/aircraft_file.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "settings/settings.h"

Generic generic_;

void reset_generic() { generic_ = Generic{}; }

void reset_flight() {
    Generic& g = generic_;
    const bool cape_cod = sim_settings.location == CAPE_COD;
    g.geodetic_position_v[2] = aircraft_data.initial_altitude;
    if (cape_cod) g.geodetic_position_v[2] = aircraft_data.initial_altitude + 100.0;

    for (double& w : g.omega_body_v) w = 0.0;
    const double heading = sim_settings.wind_direction * degrees_to_radians + pi_value;
    g.euler_angles_v[0] = 0.0;
    g.euler_angles_v[1] = 0.0;
    g.euler_angles_v[2] = heading;

    if (cape_cod) {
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

    for (double& w : g.wind_local_v) w = 0.0;
    for (double& c : g.cg_offset_v) c = 0.0;
    aircraft_data.CD_stall = 0.05;
    init_flight_model(static_cast<double>(sim_settings.dt));
}

void init_flight_model(double dt) {
    step_dt = dt;
    model_controls.elevator = 0.0f;
    model_controls.aileron = 0.0f;
    model_controls.rudder = 0.0f;
    model_controls.throttle_position = 0.0f;
    integrate_state(0.0, 1);
    copy_controls();
}
