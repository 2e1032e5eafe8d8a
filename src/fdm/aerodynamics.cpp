#include "fdm/aerodynamics.h"

#include <cmath>

#include "aircraft/aircraft_file.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"

int wing_stalled = 0;

namespace {
const double middle_weight = 0.5;   // of the middle wing section
const double outer_weight = 0.25;   // of each outer section
const double stall_arm = 0.225;     // of the stall rolling and yawing moments
const double roll_induced = 32.0;   // rolling-moment term of the induced drag
const double pi_approx = 3.14159;
const double pi = 3.14159265358979323846;
const double drag_scaling_speed = 0.1;  // ft/s
const float throttle_threshold = 0.2f;
}  // namespace

namespace {

// The aircraft's own ratios of the force models, kept for the last aircraft values (they change
// only when another aircraft is read).
struct AircraftRatios {
    double cl_0, cl_r, cn_p, s_ref, span_eff, b_ref;
    double cl_r_per_cl_0, cn_p_per_cl_0, induced;  // induced: S / (π e b²)
};

const AircraftRatios& aircraft_ratios(const AircraftData& a) {
    static AircraftRatios r = {};
    static bool known = false;
    if (!known || a.CL_0 != r.cl_0 || a.Cl_r != r.cl_r || a.Cn_p != r.cn_p || a.S_ref != r.s_ref ||
        a.span_eff != r.span_eff || a.B_ref != r.b_ref) {
        known = true;
        r = {a.CL_0, a.Cl_r, a.Cn_p, a.S_ref, a.span_eff, a.B_ref, a.Cl_r / a.CL_0, a.Cn_p / a.CL_0,
             a.S_ref / (pi_approx * a.span_eff * a.B_ref * a.B_ref)};
    }
    return r;
}

}  // namespace

void aerodynamic_model() {
    const Generic& g = generic_;
    const AircraftData& a = aircraft_data;
    const double v = g.airspeed;
    const double alpha = g.alpha, beta = g.beta;
    const double cos_a = g.cos_alpha, sin_a = g.sin_alpha, cos_b = g.cos_beta;

    // 1. Control deflections.
    const double de = double(model_controls.elevator) + double(model_controls.elevator_trim);
    const double da = model_controls.aileron;
    const double dr = model_controls.rudder;

    // 2. Non-dimensional rates relative to the air. M = T · G' · Tᵀ is the wind gradient in body
    // axes (M_ab: change of wind component a along body axis b), G' the gradient per foot of
    // north, east and down (G's third column is per foot of height, up, so it changes sign). In a
    // linear wind field the air passes the wing as if the glider turned at p - dw/dy, q + dw/dx,
    // r - dv/dx (Etkin): a lift gradient across the span rolls, one along the fuselage pitches, a
    // crosswind changing along the flight path yaws.
    double p_hat = 0.0, q_hat = 0.0, r_hat = 0.0;
    if (v != 0.0) {
        const double (*t)[3] = g.local_to_body_m;
        const double* grad = g.wind_gradient_v;  // G[k][j] = grad[3k + j]
        double tg[3][3];
        for (int ai = 0; ai < 3; ++ai)
            for (int j = 0; j < 3; ++j) {
                const double down = j == 2 ? -1.0 : 1.0;
                tg[ai][j] = down * (t[ai][0] * grad[j] + t[ai][1] * grad[3 + j] + t[ai][2] * grad[6 + j]);
            }
        auto m = [&](int ai, int b) { return tg[ai][0] * t[b][0] + tg[ai][1] * t[b][1] + tg[ai][2] * t[b][2]; };
        const double p = g.omega_body_v[0], q = g.omega_body_v[1], r = g.omega_body_v[2];
        const double half_over_v = 0.5 / v;
        // The turbulence's rotational gusts are gradients in body axes already.
        const double* gust = g.gust_gradient_v;
        p_hat = (p - m(2, 1) - gust[0]) * a.B_ref * half_over_v;
        q_hat = (q + m(2, 0) + gust[1]) * a.C_ref * half_over_v;
        r_hat = (r - m(1, 0) - gust[2]) * a.B_ref * half_over_v;
    }

    // 3-4. Section lift coefficients; the outer sections see the roll rate at eta_loc.
    // Past a right angle the air comes at the wing from behind (a glider on the ground with the
    // wind at its tail, or tumbling): the wing then meets it at the angle mirrored about the right
    // angle, so that its stall is no deeper than broadside on. Unmirrored, the stall's drag near
    // half a turn would be some 14 times the dynamic pressure and area, and a breeze of a few ft/s
    // would push a landed glider over the ground faster than its skids could stop it.
    const double alpha_wing = alpha > 0.5 * pi ? pi - alpha : alpha < -0.5 * pi ? -pi - alpha : alpha;
    const double alpha_e = alpha_wing - a.Alpha_0;
    const double cl_left = a.CL_0 + a.CL_a * (alpha_e - a.eta_loc * p_hat);
    const double cl_mid = a.CL_0 + a.CL_a * alpha_e;
    const double cl_right = a.CL_0 + a.CL_a * (alpha_e + a.eta_loc * p_hat);

    // 5. Stall of each section (strict limits).
    int stalled = 0;
    double d_left = 0.0, d_mid = 0.0, d_right = 0.0;
    if (cl_left > a.CL_max) { d_left = a.CL_max - cl_left - a.CL_drop; stalled = 1; }
    if (cl_mid > a.CL_max) { d_mid = a.CL_max - cl_mid - a.CL_drop; stalled = 1; }
    if (cl_right > a.CL_max) { d_right = a.CL_max - cl_right - a.CL_drop; stalled = 1; }
    if (cl_left < a.CL_min) { d_left = a.CL_min - cl_left - a.CL_drop; stalled = 1; }
    if (cl_mid < a.CL_min) { d_mid = a.CL_min - cl_mid - a.CL_drop; stalled = 1; }
    if (cl_right < a.CL_min) { d_right = a.CL_min - cl_right - a.CL_drop; stalled = 1; }
    wing_stalled = stalled;

    // 6. Wing lift coefficient. The flaps' camber adds its lift to every section alike and moves
    // their stall with it (a cambered section reaches its largest lift at the same angle); crow adds
    // its own (its flaps down, its ailerons up).
    const double lift_loss = middle_weight * d_mid + outer_weight * (d_left + d_right);
    // The crow's flaps far down and ailerons up are its own coefficients' (CL_crow, CD_crow,
    // Cm_crow): only the camber of the flap switch and the snap-flap is the flaps' linear lift.
    const double flap = model_controls.flap - model_controls.crow_flap;
    const double droop = model_controls.droop - model_controls.crow_droop;
    const double crow = model_controls.crow;
    const double camber_lift = a.CL_dfl * flap + a.CL_ddr * droop;
    const double cl = a.CL_0 + a.CL_a * alpha_e + lift_loss + camber_lift + a.CL_crow * crow;

    // 7. Profile drag, scaled with speed above 0.1 ft/s. Camber moves the least-drag lift with it
    // (reflex brings the drag bucket down to the race's lift) and costs a little drag of its own;
    // crow's drag is that of flaps far down.
    const double bucket = cl - a.CL_CD0 - a.CL_CD0_df * camber_lift;
    double cd_p = a.CD_prof + a.CD_CLsq * bucket * bucket + a.CD_AIsq * da * da + a.CD_ELsq * de * de +
                  a.CD_dfsq * camber_lift * camber_lift + a.CD_crow * crow * crow;
    // (A drag coefficient that does not change with speed, exponent 0, skips the power.)
    if (v > drag_scaling_speed && a.Uexp_CD != 0.0) cd_p *= std::pow(v / a.U_ref, a.Uexp_CD);

    // 8. Lift coefficient of the forces.
    const double cl_f = (cl + a.CL_de * de + a.CL_q * q_hat) * cos_a;

    // 9. Moments of an asymmetric stall, stability axes turned to body axes.
    const double cl_s = -stall_arm * a.eta_loc * (d_right - d_left);
    const double cn_s = stall_arm * a.eta_loc * a.CD_stall * (d_right * d_right - d_left * d_left);
    const double cl_stall = cl_s * cos_a - cn_s * sin_a;
    const double cn_stall = cl_s * sin_a + cn_s * cos_a;

    // 10. Rolling-moment coefficient of the wing.
    const AircraftRatios& ratios = aircraft_ratios(a);
    const double cl_w = a.Cl_b * beta + a.Cl_p * p_hat + (cl * ratios.cl_r_per_cl_0) * r_hat +
                        a.Cl_da * da + cl_stall;

    // 11. Total drag coefficient with the induced and stall drag.
    const double cd = cd_p +
                      (cl_f * cl_f + roll_induced * cl_w * cl_w) * ratios.induced +
                      middle_weight * a.CD_stall * d_mid * d_mid +
                      outer_weight * a.CD_stall * (d_left * d_left + d_right * d_right);

    // 12-15. Forces and moments in body axes.
    const double qs = 0.5 * g.density * v * v * a.S_ref;
    const double cos2_b = cos_b * cos_b;
    Generic& out = generic_;
    out.aero_force_v[0] = qs * (cos2_b * sin_a * cl_f - cos_a * cd);
    out.aero_force_v[1] = qs * (a.CY_b * beta + a.CY_dr * dr + a.CY_r * r_hat + a.CY_p * p_hat);
    out.aero_force_v[2] = qs * (-sin_a * cd - cos2_b * cos_a * cl_f);
    out.aero_moment_v[0] = qs * a.B_ref * (cl_w + a.Cl_dr * dr);
    out.aero_moment_v[1] = qs * a.C_ref *
                           (a.Cm_0 + a.Cm_a * alpha_e + a.Cm_q * q_hat + a.Cm_de * de + a.CG_arm * lift_loss +
                            a.Cm_dfl * flap + a.Cm_ddr * droop + a.Cm_crow * crow);
    out.aero_moment_v[2] = qs * a.B_ref *
                           (a.Cn_b * beta + (cl * ratios.cn_p_per_cl_0) * p_hat + a.Cn_r * r_hat +
                            a.Cn_da * da + a.Cn_dr * dr + cn_stall);
}

void engine_model() {
    ModelControls& c = model_controls;
    c.throttle_position = (c.throttle_command >= throttle_threshold) ? c.throttle_command : 0.0f;
    c.throttle_command = c.throttle_position;
    generic_.engine_force_v[0] = aircraft_data.max_thrust * c.throttle_position;
    generic_.engine_force_v[2] = 0.0;
}
