// One flight step in its fixed order, and the integrator: second-order Adams-Bashforth for the
// velocities and rates, the trapezoidal rule for the attitude quaternion and the geocentric
// position, with a priming pass that seeds the history at every flight start.
#include <cmath>
#include <cstdio>

#include "fdm/aerodynamics.h"
#include "fdm/flight_model.h"
#include "fdm/gear.h"
#include "fdm/generic.h"
#include "fdm/geodesy.h"
#include "input/controls.h"
#include "settings/units.h"

ModelControls model_controls;
double step_dt = 0.0;

namespace {

struct IntegratorState {
    int initialised;
    double e0, e1, e2, e3;             // attitude quaternion, scalar part e0
    double previous_v_dot[3];
    double previous_omega_dot[3];
    double previous_quaternion_dot[4];
    double previous_geocentric_dot[3];
};

IntegratorState integrator_state;

const double two_pi = 6.283185307179586;
const double inertial_velocity_test = 0.8;

void matrix_from_quaternion(const IntegratorState& s, double t[3][3]) {
    const double e0 = s.e0, e1 = s.e1, e2 = s.e2, e3 = s.e3;
    t[0][0] = e0 * e0 + e1 * e1 - e2 * e2 - e3 * e3;
    t[0][1] = 2.0 * (e1 * e2 + e0 * e3);
    t[0][2] = 2.0 * (e1 * e3 - e0 * e2);
    t[1][0] = 2.0 * (e1 * e2 - e0 * e3);
    t[1][1] = e0 * e0 - e1 * e1 + e2 * e2 - e3 * e3;
    t[1][2] = 2.0 * (e2 * e3 + e0 * e1);
    t[2][0] = 2.0 * (e1 * e3 + e0 * e2);
    t[2][1] = 2.0 * (e2 * e3 - e0 * e1);
    t[2][2] = e0 * e0 - e1 * e1 - e2 * e2 + e3 * e3;
}

void prime_integrator() {
    Generic& g = generic_;
    IntegratorState& s = integrator_state;
    for (int k = 0; k < 3; ++k) {
        s.previous_v_dot[k] = 0.0;
        s.previous_omega_dot[k] = 0.0;
        s.previous_geocentric_dot[k] = 0.0;
    }
    for (double& q : s.previous_quaternion_dot) q = 0.0;

    double lat_gc;
    geodetic_to_geocentric(g.geodetic_position_v[0], g.geodetic_position_v[2], &g.sea_level_radius,
                           &lat_gc);
    g.geocentric_position_v[0] = lat_gc;
    g.geocentric_position_v[2] = g.sea_level_radius + g.geodetic_position_v[2];
    g.earth_position_angle = 0.0;
    g.geocentric_position_v[1] = g.geodetic_position_v[1];

    // A start velocity relative to the ground becomes inertial; one that already holds the
    // surface speed is left alone.
    const double surface_east = g.geocentric_position_v[2] * std::cos(lat_gc) * earth_rotation_rate;
    if (inertial_velocity_test * surface_east > std::fabs(g.v_local_v[1] - g.v_local_ground_v[1]))
        g.v_local_v[1] += surface_east;

    const double cphi = std::cos(g.euler_angles_v[0] / 2), sphi = std::sin(g.euler_angles_v[0] / 2);
    const double cth = std::cos(g.euler_angles_v[1] / 2), sth = std::sin(g.euler_angles_v[1] / 2);
    const double cpsi = std::cos(g.euler_angles_v[2] / 2), spsi = std::sin(g.euler_angles_v[2] / 2);
    s.e0 = cpsi * cth * cphi + spsi * sth * sphi;
    s.e1 = cpsi * cth * sphi - spsi * sth * cphi;
    s.e2 = cpsi * sth * cphi + spsi * cth * sphi;
    s.e3 = spsi * cth * cphi - cpsi * sth * sphi;
    matrix_from_quaternion(s, g.local_to_body_m);

    gravity_model(g.geocentric_position_v[2], g.geocentric_position_v[0], &g.gravity);

    compute_auxiliaries();
    call_force_models(0.0);
    compute_accelerations();
    compute_auxiliaries();
    compute_frame_angles();  // the start heading read back in [0, 2π)
    s.initialised = 1;
}

}  // namespace

void reset_integrator() { integrator_state = IntegratorState{}; }

void euler_angles_from_matrix(const double t[3][3], double euler[3]) {
    euler[1] = std::asin(clamp_unit(-t[0][2]));
    // atan2 holds at every angle (an exact east heading, a 90 degree bank); ψ stays in [0, 2π).
    double psi = std::atan2(t[0][1], t[0][0]);
    if (std::isless(psi, 0.0)) psi += two_pi;
    if (std::isgreaterequal(psi, two_pi)) psi = 0.0;  // a tiny negative angle rounds to 2π
    euler[2] = psi;
    euler[0] = std::atan2(t[1][2], t[2][2]);
}

int copy_controls() {
    model_controls.elevator = pilot_controls.elevator;
    model_controls.aileron = pilot_controls.aileron;
    model_controls.rudder = pilot_controls.rudder;
    model_controls.throttle_command = pilot_controls.throttle;
    model_controls.elevator_trim = 0.0f;
    return 0;
}

void compute_frame_angles() {
    euler_angles_from_matrix(generic_.local_to_body_m, generic_.euler_angles_v);
    compute_ground_track();
}

int run_flight_steps(int step_count) {
    copy_controls();
    if (!flight_unstable && !flight_crashed && step_count > 0) {
        for (int i = 0; i < step_count; ++i) {
            flight_model_step(step_dt);
            if (contact_normal_speed > crash_normal_speed || contact_speed > crash_total_speed) {
                flight_crashed = 1;
                crash_speed = contact_speed;
                std::printf("Crashed at %.0f %s: press R to fly again\n", shown_speed(crash_speed), speed_unit());
                break;
            }
        }
        compute_frame_angles();
    }
    keep_or_restore_finite_state();
    return 1;
}

void flight_model_step(double dt) {
    integrate_state(dt, 0);
    compute_auxiliaries();
    call_force_models(dt);
    compute_accelerations();
}

void call_force_models(double /*dt*/) {
    aerodynamic_model();
    engine_model();
    gear_model();
}

void integrate_state(double dt, int initialise) {
    Generic& g = generic_;
    IntegratorState& s = integrator_state;
    if (s.initialised == 0 || initialise != 0) {
        prime_integrator();
        dt = 0.0;  // seeds every history value with the start derivatives
    }
    const double h = dt / 2.0;

    // 1. Velocity, Adams-Bashforth.
    for (int k = 0; k < 3; ++k) {
        g.v_local_v[k] += h * (3.0 * g.v_dot_local_v[k] - s.previous_v_dot[k]);
        s.previous_v_dot[k] = g.v_dot_local_v[k];
    }
    // 2. Geocentric rates from the new velocity and the radius before this step's update.
    const double radius = g.geocentric_position_v[2];
    const double lat = g.geocentric_position_v[0];
    const LatitudeTrig& trig = latitude_trig(lat);
    const double cos_lat = trig.cos;
    const double tan_lat = trig.tan;
    const double inv_radius = 1.0 / radius;
    g.geocentric_dot_v[0] = g.v_local_v[0] * inv_radius;
    if (cos_lat != 0.0) g.geocentric_dot_v[1] = g.v_local_v[1] / (radius * cos_lat);
    g.geocentric_dot_v[2] = -g.v_local_v[2];
    // 3. Body rates, Adams-Bashforth.
    for (int k = 0; k < 3; ++k) {
        g.omega_body_v[k] += h * (3.0 * g.omega_dot_body_v[k] - s.previous_omega_dot[k]);
        s.previous_omega_dot[k] = g.omega_dot_body_v[k];
    }
    // 4. Turn of the local frame over the curved earth.
    g.omega_transport_v[0] = g.v_local_v[1] * inv_radius;
    g.omega_transport_v[1] = -g.v_local_v[0] * inv_radius;
    g.omega_transport_v[2] = -g.v_local_v[1] * tan_lat * inv_radius;
    // 5. Body rates relative to the local frame, with the previous step's matrix.
    for (int i = 0; i < 3; ++i) {
        double turn = 0.0;
        for (int j = 0; j < 3; ++j) turn += g.local_to_body_m[i][j] * g.omega_transport_v[j];
        g.omega_rel_local_v[i] = g.omega_body_v[i] - turn;
    }
    const double pt = g.omega_rel_local_v[0], qt = g.omega_rel_local_v[1], rt = g.omega_rel_local_v[2];
    // 6. Quaternion rates.
    const double qdot[4] = {
        -0.5 * (pt * s.e1 + qt * s.e2 + rt * s.e3),
        0.5 * (pt * s.e0 - qt * s.e3 + rt * s.e2),
        0.5 * (pt * s.e3 + qt * s.e0 - rt * s.e1),
        0.5 * (qt * s.e1 - pt * s.e2 + rt * s.e0),
    };
    // 7. Quaternion, trapezoidal rule.
    double* e[4] = {&s.e0, &s.e1, &s.e2, &s.e3};
    for (int i = 0; i < 4; ++i) {
        *e[i] += h * (qdot[i] + s.previous_quaternion_dot[i]);
        s.previous_quaternion_dot[i] = qdot[i];
    }
    // 8. Normalise.
    const double inv_norm = 1.0 / std::sqrt(s.e0 * s.e0 + s.e1 * s.e1 + s.e2 * s.e2 + s.e3 * s.e3);
    for (double* q : e) *q *= inv_norm;
    // 9. Direction-cosine matrix.
    double (*t)[3] = g.local_to_body_m;
    matrix_from_quaternion(s, t);
    // 10. Geocentric position, trapezoidal rule.
    for (int k = 0; k < 3; ++k) {
        g.geocentric_position_v[k] += h * (g.geocentric_dot_v[k] + s.previous_geocentric_dot[k]);
        s.previous_geocentric_dot[k] = g.geocentric_dot_v[k];
    }
    // 11. The earth turns.
    g.earth_position_angle += dt * earth_rotation_rate;
}
