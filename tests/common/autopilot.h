// A simple autopilot for tests that fly F3F runs: bank-to-turn along the slope, turning back
// beyond the bases, holding height and place in the slope lift.
#pragma once

#include <algorithm>
#include <cmath>

#include "fdm/generic.h"
#include "input/controls.h"

namespace {

const double pi = 3.141592653589793;

double wrap(double a) {
    while (a > pi) a -= 2 * pi;
    while (a < -pi) a += 2 * pi;
    return a;
}

double clamp(double v, double limit) { return std::max(-limit, std::min(limit, v)); }

// Bank-to-turn along the slope: the heading that makes good the wanted ground track against the
// wind, a bank for the heading error, and the elevator for the height.
struct Autopilot {
    int direction = +1;             // +1 toward +x (north), -1 toward -x
    double turn_beyond = 200.0;     // ft past the centre where the glider turns back
    double target_y = 45.0;         // ft: over the slope face, in the best lift
    double target_z = 140.0;        // ft

    void fly() {
        const Generic& g = generic_;
        const double x = g.field_position_v[0], y = g.field_position_v[1], z = g.field_position_v[2];
        if (direction > 0 && x > turn_beyond) direction = -1;
        if (direction < 0 && x < -turn_beyond) direction = +1;
        // Wanted ground velocity (north, east), then the air velocity that gives it.
        const double wind_north = g.wind_local_v[0], wind_east = g.wind_local_v[1];
        const double ground_north = direction * 75.0;
        const double ground_east = clamp(0.6 * (target_y - y), 25.0);
        const double heading = std::atan2(ground_east - wind_east, ground_north - wind_north);
        const double heading_error = wrap(heading - g.euler_angles_v[2]);
        const double bank = clamp(1.5 * heading_error, 1.1);
        const double phi = g.euler_angles_v[0], theta = g.euler_angles_v[1];
        const double p = g.omega_body_v[0], q = g.omega_body_v[1];
        pilot_controls.aileron = float(clamp(0.8 * (bank - phi) - 0.08 * p, 0.5));
        const double climb = -g.v_local_ground_v[2];
        double theta_wanted = clamp(-0.01 * (z - target_z) - 0.02 * climb, 0.25);
        if (g.airspeed < 40.0) theta_wanted -= 0.02 * (40.0 - g.airspeed);
        // Positive elevator pitches down; more up elevator in a bank to hold the nose.
        const double turn_pull = 0.08 * (1.0 / std::max(0.3, std::cos(phi)) - 1.0);
        pilot_controls.elevator = float(clamp(-1.5 * (theta_wanted - theta) + 0.15 * q - turn_pull, 0.5));
        pilot_controls.rudder = 0.0f;
    }
};

}  // namespace
