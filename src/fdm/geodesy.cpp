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

namespace {
// Radius of the sea-level surface below a geodetic latitude, through the geocentric latitude
// λ_sl = atan((1 − e²) tan φ) of that point: sin² λ_sl = t² / (1 + t²) with t = (1 − e²) tan φ.
double sea_level_radius_at(double lat_geodetic) {
    const double t = one_minus_e2 * std::tan(lat_geodetic);
    const double s2 = t * t / (1.0 + t * t);
    return std::sqrt(equatorial_radius_sq / (1.0 + e_prime2 * s2));
}
}  // namespace

const LatitudeTrig& latitude_trig(double latitude) {
    static LatitudeTrig last = {0.0, 0.0, 1.0, 0.0};
    if (latitude != last.latitude) {
        last.latitude = latitude;
        last.sin = std::sin(latitude);
        last.cos = std::cos(latitude);
        last.tan = last.sin / last.cos;  // within rounding of tan; one sincos serves all three
    }
    return last;
}

void geodetic_to_geocentric(double lat_geodetic, double altitude, double* sea_level_radius,
                            double* lat_gc) {
    const double lat_sl = std::atan(one_minus_e2 * std::tan(lat_geodetic));
    *sea_level_radius = sea_level_radius_at(lat_geodetic);
    const double s = std::sin(lat_sl);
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
    const LatitudeTrig& trig = latitude_trig(lat_gc);
    const double tan_lat = trig.tan;
    const double t = polar_radius / std::sqrt(tan_lat * tan_lat + one_minus_e2);
    double mu = std::atan2(std::sqrt(equatorial_radius_sq - t * t), b_over_a * t);
    if (lat_gc < 0.0) mu = -mu;
    const double r_alpha = radius - t / trig.cos;
    const double d_lat = mu - lat_gc;
    *altitude = r_alpha * std::cos(d_lat);
    const double sin_mu = std::sin(mu);
    const double k = 1.0 - e2 * sin_mu * sin_mu;
    const double rho_alpha = meridian_numerator / (k * std::sqrt(k));  // k^(3/2)
    *lat_geodetic = mu - std::atan2(r_alpha * std::sin(d_lat), rho_alpha + *altitude);
    *sea_level_radius = sea_level_radius_at(*lat_geodetic);
}

void gravity_model(double radius, double lat_gc, double* gravity) {
    const double k = radius * 4.778824074759924e-8;  // radius / equatorial radius
    const double s = latitude_trig(lat_gc).sin;
    const double s2 = s * s;
    *gravity = (1.4076431e16 / (radius * radius)) *
               std::sqrt(1.0 + k * k * (0.00324789 * (1.0 - 3.0 * s2) +
                                        2.637197363025e-6 * k * k * (5.0 * s2 * s2 - 2.0 * s2 + 1.0)));
}
