// Rigid-body equations of motion over a rotating, curved earth: translational acceleration
// in local north/east/down axes, angular acceleration in body axes with the product I_xz.
#include <cmath>

#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "fdm/geodesy.h"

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
    const double m = g.mass;
    const double vn = g.v_local_v[0], ve = g.v_local_v[1], vd = g.v_local_v[2];
    const double r = g.geocentric_position_v[2];
    const double tan_lat = latitude_trig(g.geocentric_position_v[0]).tan;
    g.v_dot_local_v[0] = g.force_local_total_v[0] / m + (vn * vd - ve * ve * tan_lat) / r;
    g.v_dot_local_v[1] = g.force_local_total_v[1] / m + ve * (vd + vn * tan_lat) / r;
    g.v_dot_local_v[2] = g.force_local_total_v[2] / m + g.gravity - (vn * vn + ve * ve) / r;

    // 6. Angular acceleration.
    const double ixx = g.i_xx, iyy = g.i_yy, izz = g.i_zz, ixz = g.i_xz;
    const double p = g.omega_body_v[0], q = g.omega_body_v[1], rr = g.omega_body_v[2];
    const double d = 1.0 / (ixx * izz - ixz * ixz);
    g.omega_dot_body_v[0] = q * (d * ((iyy - izz) * izz - ixz * ixz) * rr + d * ixz * (ixx - iyy + izz) * p) +
                            d * izz * l_cg + d * ixz * n_cg;
    g.omega_dot_body_v[1] = ((rr * rr - p * p) * ixz + (izz - ixx) * p * rr + m_cg) / iyy;
    g.omega_dot_body_v[2] = q * (d * ((ixx - iyy) * ixx + ixz * ixz) * p + d * ixz * (iyy - izz - ixx) * rr) +
                            d * ixx * n_cg + d * ixz * l_cg;
}
