#include "fdm/geodesy.h"

#include <cmath>

namespace {
const double b_over_a = 0.996647186;
const double one_minus_e2 = 0.9933056133617186;   // tangent scaling
const double e2 = 0.006694384925046841;           // curvature
const double e_prime2 = 0.006739503480328812;     // second eccentricity squared
const double meridian_numerator = 19213529.61808135;
const double pole_threshold = 4.848136811e-6;     // rad, one arc-second
const double half_pi = 1.5707963267948966;
}  // namespace

void geodetic_to_geocentric(double lat_geodetic, double altitude, double* sea_level_radius,
                            double* lat_gc) {
    const double lat_sl = std::atan(one_minus_e2 * std::tan(lat_geodetic));
    const double s = std::sin(lat_sl);
    *sea_level_radius = std::sqrt(equatorial_radius_sq / (1.0 + e_prime2 * s * s));
    *lat_gc = std::atan2(*sea_level_radius * s + altitude * std::sin(lat_geodetic),
                         *sea_level_radius * std::cos(lat_sl) + altitude * std::cos(lat_geodetic));
}

void geocentric_to_geodetic(double lat_gc, double radius, double* lat_geodetic, double* altitude,
                            double* sea_level_radius) {
    if (half_pi - lat_gc < pole_threshold || lat_gc + half_pi < pole_threshold) {
        *lat_geodetic = lat_gc;
        *altitude = radius - polar_radius;
        *sea_level_radius = polar_radius;
        return;
    }
    const double tan_lat = std::tan(lat_gc);
    const double t = polar_radius / std::sqrt(tan_lat * tan_lat + one_minus_e2);
    double mu = std::atan2(std::sqrt(equatorial_radius_sq - t * t), b_over_a * t);
    if (lat_gc < 0.0) mu = -mu;
    const double r_alpha = radius - t / std::cos(lat_gc);
    const double d_lat = mu - lat_gc;
    *altitude = r_alpha * std::cos(d_lat);
    const double sin_mu = std::sin(mu);
    const double rho_alpha = meridian_numerator / std::pow(1.0 - e2 * sin_mu * sin_mu, 1.5);
    *lat_geodetic = mu - std::atan2(r_alpha * std::sin(d_lat), rho_alpha + *altitude);
    const double lat_sl = std::atan(one_minus_e2 * std::tan(*lat_geodetic));
    const double s = std::sin(lat_sl);
    *sea_level_radius = std::sqrt(equatorial_radius_sq / (1.0 + e_prime2 * s * s));
}

void gravity_model(double radius, double lat_gc, double* gravity) {
    const double k = radius * 4.778824074759924e-8;  // radius / equatorial radius
    const double s = std::sin(lat_gc);
    const double s2 = s * s;
    *gravity = (1.4076431e16 / (radius * radius)) *
               std::sqrt(1.0 + k * k * (0.00324789 * (1.0 - 3.0 * s2) +
                                        2.637197363025e-6 * k * k * (5.0 * s2 * s2 - 2.0 * s2 + 1.0)));
}
