// Rigid-body equations of motion over a rotating, curved earth: translational acceleration
// in local north/east/down axes, angular acceleration in body axes with the product I_xz.
#include <cmath>

#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "fdm/geodesy.h"

namespace {

// The inertia terms of Euler's equations with the product I_xz, kept for the last inertias
// (they change only when another aircraft is read).
struct InertiaTerms {
    double i_xx, i_yy, i_zz, i_xz;
    double l_qr, l_pq, l_l, l_n;  // roll: q r, p q, L and N
    double m_pr, m_m;             // pitch: p r and 1 / I_yy
    double n_pq, n_qr, n_n, n_l;  // yaw: p q, q r, N and L
};

const InertiaTerms& inertia_terms(double ixx, double iyy, double izz, double ixz) {
    static InertiaTerms c = {};
    static bool known = false;
    if (!known || ixx != c.i_xx || iyy != c.i_yy || izz != c.i_zz || ixz != c.i_xz) {
        known = true;
        const double d = 1.0 / (ixx * izz - ixz * ixz);
        c = {ixx, iyy, izz, ixz,
             d * ((iyy - izz) * izz - ixz * ixz), d * ixz * (ixx - iyy + izz), d * izz, d * ixz,
             izz - ixx, 1.0 / iyy,
             d * ((ixx - iyy) * ixx + ixz * ixz), d * ixz * (iyy - izz - ixx), d * ixx, d * ixz};
    }
    return c;
}

}  // namespace

void compute_accelerations() {
    Generic& g = generic_;
    const double (*t)[3] = g.local_to_body_m;

    // 1-2. Force and moment sums in the order gear, engine, aerodynamic.
    for (int k = 0; k < 3; ++k) {
        g.force_body_total_v[k] = g.gear_force_v[k] + g.engine_force_v[k] + g.aero_force_v[k];
        g.moment_ref_total_v[k] = g.gear_moment_v[k] + g.engine_moment_v[k] + g.aero_moment_v[k];
    }
    const double fx = g.force_body_total_v[0], fy = g.force_body_total_v[1], fz = g.force_body_total_v[2];
    const double dx = g.cg_offset_v[0], dy = g.cg_offset_v[1], dz = g.cg_offset_v[2];

    // 3. Moment about the centre of gravity.
    const double l_cg = g.moment_ref_total_v[0] + dz * fy - dy * fz;
    const double m_cg = g.moment_ref_total_v[1] + dx * fz - dz * fx;
    const double n_cg = g.moment_ref_total_v[2] + dy * fx - dx * fy;
    g.moment_cg_total_v[0] = l_cg;
    g.moment_cg_total_v[1] = m_cg;
    g.moment_cg_total_v[2] = n_cg;

    // 4. Force in local axes (transpose of the direction-cosine matrix).
    for (int j = 0; j < 3; ++j)
        g.force_local_total_v[j] = t[0][j] * fx + t[1][j] * fy + t[2][j] * fz;

    // 5. Translational acceleration.
    const double inv_m = 1.0 / g.mass;
    const double vn = g.v_local_v[0], ve = g.v_local_v[1], vd = g.v_local_v[2];
    const double inv_r = 1.0 / g.geocentric_position_v[2];
    const double tan_lat = latitude_trig(g.geocentric_position_v[0]).tan;
    g.v_dot_local_v[0] = g.force_local_total_v[0] * inv_m + (vn * vd - ve * ve * tan_lat) * inv_r;
    g.v_dot_local_v[1] = g.force_local_total_v[1] * inv_m + ve * (vd + vn * tan_lat) * inv_r;
    g.v_dot_local_v[2] = g.force_local_total_v[2] * inv_m + g.gravity - (vn * vn + ve * ve) * inv_r;

    // 6. Angular acceleration.
    const InertiaTerms& c = inertia_terms(g.i_xx, g.i_yy, g.i_zz, g.i_xz);
    const double p = g.omega_body_v[0], q = g.omega_body_v[1], rr = g.omega_body_v[2];
    g.omega_dot_body_v[0] = q * (c.l_qr * rr + c.l_pq * p) + c.l_l * l_cg + c.l_n * n_cg;
    g.omega_dot_body_v[1] = ((rr * rr - p * p) * g.i_xz + c.m_pr * p * rr + m_cg) * c.m_m;
    g.omega_dot_body_v[2] = q * (c.n_pq * p + c.n_qr * rr) + c.n_n * n_cg + c.n_l * l_cg;
}
