// Turbulence of the air the glider flies through: the Dryden form of the low-altitude model
// (MIL-F-8785C, MIL-HDBK-1797), its three linear gusts and its three rotational ones, seen by a
// glider flying through frozen turbulence at its airspeed.
//
// Below 1000 ft over the ground (h, at least 10 ft):
//   L_w = h,  L_u = L_v = h / (0.177 + 0.000823 h)^1.2,
//   sigma_u = sigma_v = sigma_w / (0.177 + 0.000823 h)^0.4;
// above it the turbulence is isotropic with L = 1000 ft. The linear gusts' spectra (one-sided,
// in the spatial frequency W, rad/ft):
//   Phi_u(W) = sigma_u^2 (2 L_u / pi) / (1 + (L_u W)^2),
//   Phi_w(W) = sigma_w^2 (L_w / pi) (1 + 3 (L_w W)^2) / (1 + (L_w W)^2)^2   (and v with L_v),
// the rotational ones: p_g (the rolling gradient dw/dy) a first-order process of the span b,
// q_g (dw/dx) and r_g (dv/dx) the gusts' change along the flight path seen over the span
// (lags of 4b / (pi V) and 3b / (pi V)). As the low-altitude model has them, the linear gusts lie
// along the level way through the air (u), level across it (v) and vertical (w); the rotational
// ones are the wing's, in body axes.
//
// Each process is advanced exactly over the time it is asked for (a first-order or a
// double-pole Gauss-Markov process, its transition and its noise's covariance in closed form),
// so the statistics do not depend on the step. Its own random source, seeded: the same seed
// flies the same air.
#pragma once

#include <cstdint>

struct TurbulenceSample {
    // ft/s along the turbulence's axes: level along the way through the air, level to its right,
    // and down.
    double gust[3] = {0.0, 0.0, 0.0};
    // 1/s: the gusts' gradient in body axes, as the wind's gradient enters the wing's rates:
    // dw/dy (rolling), dw/dx (pitching), dv/dx (yawing).
    double dw_dy = 0.0, dw_dx = 0.0, dv_dx = 0.0;
};

// Back to the start of the air of a seed: every process drawn from its own stationary state, so
// the turbulence is there from the first frame.
void reset_turbulence(std::uint64_t seed);

// sigma_w: the vertical gust's standard deviation at 20 ft (ft/s; 0 for calm air); h: the height
// over the ground under the glider (ft); v: its airspeed (ft/s); span: its wing span (ft).
// Advances the processes by `seconds` and returns the gusts then.
TurbulenceSample advance_turbulence(double seconds, double sigma_w, double h, double v, double span);

// The lengths and intensities of the low-altitude model at a height (ft): L_u (= L_v), L_w, and
// sigma_u / sigma_w.
void dryden_scales(double h, double* length_u, double* length_w, double* sigma_u_over_w);

// The ground stops the air moving through it: within a length L_w (10 ft) of the ground an eddy
// can be no deeper than its height over it, and an eddy's speed goes as its size^(1/3), so the
// vertical gust and its gradients fall as (h / L_w)^(1/3) toward the ground (the blocking layer of
// turbulence at a surface, Hunt and Graham 1978: w'^2 ~ (z / L)^(2/3)). 1 from 10 ft up.
double ground_blocking(double h);

// The surface's share of the turbulence, against grass (1): from the surface layer's intensity
// sigma_u ~ 2.4 u* with a log profile, 2.4 kappa / ln(z / z0) at 20 ft, z0 the surface's
// roughness length.
double surface_turbulence_factor(int surface);
// The surface's roughness length (ft).
double surface_roughness_ft(int surface);

// The wind's shear over a surface: the logarithmic profile's speed at a height (ft) against its
// speed at the reference height, ln((h + z0) / z0) / ln((h_ref + z0) / z0).
double shear_factor(double height_ft, double reference_ft, int surface);
