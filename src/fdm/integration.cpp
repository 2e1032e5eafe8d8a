// One flight step in its fixed order, and the integrator: second-order Adams-Bashforth for the
// velocities and rates, the trapezoidal rule for the attitude quaternion and the geocentric
// position, with a priming pass that seeds the history at every flight start.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aircraft/aircraft_file.h"
#include "aircraft/shape_blocks.h"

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
    double previous_dt;                // s: the step the history values were taken over (0: none yet)
    double e0, e1, e2, e3;             // attitude quaternion, scalar part e0
    double previous_v_dot[3];
    double previous_omega_dot[3];
    double previous_quaternion_dot[4];
    double previous_geocentric_dot[3];
};

IntegratorState integrator_state;

// How fast the glider's quickest motions die away or swing, per ft/s of airspeed (the pitch, roll
// and yaw damping, the wing's damping of heave, the short period and the Dutch roll all grow in
// proportion to it), and those of the gear's springs and dampers on the ground (1/s). Worked out
// at each flight start from the aircraft.
struct ModeRates {
    double per_speed;  // 1/s per ft/s
    double gear;       // 1/s
};
ModeRates mode_rates;

// The largest step, as a fraction of a mode's time, at which the second-order Adams-Bashforth
// step stays stable with a margin (it is stable up to 1 for a decaying mode).
const double stable_step_fraction = 0.5;
const int most_substeps = 256;
const double sea_level_density = 0.00237701;  // slug/ft³: the densest air, the quickest modes
const double sound_speed_bound = 1200.0;  // ft/s: no glider of this model flies faster than sound
const double turn_rate_bound = 1000.0;    // rad/s: 160 turns a second, beyond any glider's motion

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

void compute_mode_rates() {
    const AircraftData& a = aircraft_data;
    const Generic& g = generic_;
    const double rho = sea_level_density, s = a.S_ref, b = a.B_ref, c = a.C_ref;
    const auto ratio = [](double x, double y) { return y > 0.0 ? std::fabs(x) / y : 0.0; };
    // Damping: dM/dq = rho V S c² Cm_q / 4, over the inertia (the rates are made non-dimensional
    // with half the chord or span over the airspeed); heave: rho V S CL_a / (2 m). Frequencies:
    // sqrt(rho S c |Cm_a| / (2 I_yy)) V for the short period, likewise with Cn_b for the Dutch roll.
    const double damping = std::max({ratio(rho * s * c * c * a.Cm_q / 4.0, g.i_yy), ratio(rho * s * b * b * a.Cl_p / 4.0, g.i_xx),
                                     ratio(rho * s * b * b * a.Cn_r / 4.0, g.i_zz), ratio(rho * s * a.CL_a / 2.0, g.mass),
                                     ratio(rho * s * a.CY_b / 2.0, g.mass)});
    const double swing = std::max(std::sqrt(ratio(rho * s * c * a.Cm_a / 2.0, g.i_yy)),
                                  std::sqrt(ratio(rho * s * b * a.Cn_b / 2.0, g.i_zz)));
    mode_rates.per_speed = std::max(damping, swing);
    double spring = 0.0, damper = 0.0;
    for (int i = 0; i < landing_gear.gear_count; ++i) {
        spring += std::fabs(landing_gear.springiness[std::size_t(i)]);
        damper += std::fabs(landing_gear.damping[std::size_t(i)]);
    }
    mode_rates.gear = std::max(std::sqrt(ratio(spring, g.mass)), ratio(damper, g.mass));
}

int substeps_for(double dt) {
    const Generic& g = generic_;
    // The speed through the frame's air (the wind may have changed since the last step's air data:
    // the first step of a flight meets the day's wind).
    double air[3];
    for (int k = 0; k < 3; ++k) air[k] = g.v_local_ground_v[k] - g.wind_local_v[k];
    double rate = mode_rates.per_speed * std::sqrt(air[0] * air[0] + air[1] * air[1] + air[2] * air[2]);
    if (gear_touching) rate = std::max(rate, mode_rates.gear);
    // A tumbling glider turns through its angles of attack as fast as it rotates.
    const double* w = g.omega_body_v;
    rate = std::max(rate, std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));
    const double needed = rate * dt / stable_step_fraction;
    if (!(needed > 1.0)) return 1;
    return needed < most_substeps ? int(std::ceil(needed)) : most_substeps;
}

bool step_sound() {
    const Generic& g = generic_;
    const double* w = g.omega_body_v;
    return std::isless(g.airspeed, sound_speed_bound) && std::isless(contact_speed, sound_speed_bound) &&
           std::isless(w[0] * w[0] + w[1] * w[1] + w[2] * w[2], turn_rate_bound * turn_rate_bound) &&
           std::isfinite(g.geocentric_position_v[0] + g.geocentric_position_v[1] + g.geocentric_position_v[2]);
}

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
    // The surfaces the glider's set-up made of the sticks this frame.
    const SurfaceControls& c = surface_controls;
    model_controls.elevator = c.elevator;
    model_controls.aileron = c.aileron;
    model_controls.rudder = c.rudder;
    model_controls.throttle_command = c.throttle;
    model_controls.flap = c.flap;
    model_controls.droop = c.droop;
    model_controls.crow = c.crow;
    model_controls.crow_flap = c.crow_flap;
    model_controls.crow_droop = c.crow_droop;
    model_controls.elevator_trim = 0.0f;
    return 0;
}

void compute_frame_angles() {
    euler_angles_from_matrix(generic_.local_to_body_m, generic_.euler_angles_v);
    compute_ground_track();
}

int run_flight_steps(int step_count) {
    copy_controls();
    if (!flight_unstable && flight_phase == PHASE_FLYING && step_count > 0) {
        for (int i = 0; i < step_count && !flight_unstable && flight_phase == PHASE_FLYING; ++i) {
            // A step the glider's quickest motion cannot follow is flown as several shorter ones.
            const int parts = substeps_for(step_dt);
            for (int k = 0; k < parts; ++k) {
                flight_model_step(step_dt / parts);
                // A state no glider reaches is the integration running away: told as that, before
                // any impact it gives is judged.
                if (!step_sound()) {
                    hold_unstable_flight();
                    break;
                }
                if (contact_normal_speed > crash_normal_speed || contact_speed > crash_total_speed) {
                    flight_crashed = 1;
                    flight_phase = PHASE_CRASHED;
                    crash_speed = contact_speed;
                    std::printf("Crashed at %.0f %s: press R to fly again\n", shown_speed(crash_speed), speed_unit());
                    break;
                }
                judge_rest(step_dt / parts);
                if (flight_phase == PHASE_LANDED) break;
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
        s.previous_dt = 0.0;
    }
    const double h = dt / 2.0;
    // Adams-Bashforth over steps of changing length: y += dt ((1 + r/2) f - (r/2) f_prev), r the
    // ratio of this step to the one before; with equal steps the usual dt/2 (3 f - f_prev).
    const bool same_step = s.previous_dt == 0.0 || s.previous_dt == dt;
    const double half_ratio = same_step ? 0.5 : 0.5 * dt / s.previous_dt;
    const double now_weight = dt * (1.0 + half_ratio), before_weight = dt * half_ratio;
    if (dt > 0.0) s.previous_dt = dt;

    // 1. Velocity, Adams-Bashforth.
    for (int k = 0; k < 3; ++k) {
        if (same_step) g.v_local_v[k] += h * (3.0 * g.v_dot_local_v[k] - s.previous_v_dot[k]);
        else g.v_local_v[k] += now_weight * g.v_dot_local_v[k] - before_weight * s.previous_v_dot[k];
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
        if (same_step) g.omega_body_v[k] += h * (3.0 * g.omega_dot_body_v[k] - s.previous_omega_dot[k]);
        else g.omega_body_v[k] += now_weight * g.omega_dot_body_v[k] - before_weight * s.previous_omega_dot[k];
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
