#include "fdm/geodesy.h"

#include <cmath>

namespace {
const double one_minus_e2 = 0.9933056133617186;   // tangent scaling
const double e2 = 0.006694384925046841;           // curvature
const double e_prime2 = 0.006739503480328812;     // second eccentricity squared
const double meridian_numerator = 19213529.61808135;
const double pole_threshold = 4.848136811e-6;     // rad, one arc-second
const double half_pi = 1.5707963267948966;
}  // namespace

namespace {
// The field lies within a few thousand feet of the site origin at latitude 0, so every angle
// of the conversions below is small there: under 2^-10 rad (about 20 000 ft of latitude) their
// series, cut after the x^5 term, are within rounding of the library functions (the first
// term left out is below 2^-60 of the result). Larger angles go to the library.
const double small_angle = 0.0009765625;

double sin_of(double x) {
    if (!(std::fabs(x) < small_angle)) return std::sin(x);
    const double x2 = x * x;
    return x + x * x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0));
}

double cos_of(double x) {
    if (!(std::fabs(x) < small_angle)) return std::cos(x);
    const double x2 = x * x;
    return 1.0 + x2 * (-0.5 + x2 * (1.0 / 24.0));
}

double tan_of(double x) {
    if (!(std::fabs(x) < small_angle)) return std::tan(x);
    const double x2 = x * x;
    return x + x * x2 * (1.0 / 3.0 + x2 * (2.0 / 15.0));
}

// atan(x)
double atan_of(double x) {
    if (!(std::fabs(x) < small_angle)) return std::atan(x);
    const double x2 = x * x;
    return x + x * x2 * (-1.0 / 3.0 + x2 * (1.0 / 5.0));
}

// atan2(y, x) for x > 0.
double atan2_of(double y, double x) {
    if (!(x > 0.0)) return std::atan2(y, x);
    return atan_of(y / x);
}

// (1 + u)^p for the tiny u (under 1e-8 over the field) of the earth's flattening terms, to
// second order; the third-order term is below 1e-23.
double one_plus_tiny_pow(double u, double p) { return 1.0 + u * p * (1.0 + u * (p - 1.0) * 0.5); }
const double tiny = 1e-8;

// Radius of the sea-level surface below a geodetic latitude, through the geocentric latitude
// λ_sl = atan((1 − e²) tan φ) of that point: sin² λ_sl = t² / (1 + t²) with t = (1 − e²) tan φ.
double sea_level_radius_at(double lat_geodetic) {
    const double t = one_minus_e2 * tan_of(lat_geodetic);
    const double t2 = t * t;
    if (t2 < small_angle * small_angle) {
        const double u = e_prime2 * t2 * (1.0 - t2);  // t² / (1 + t²) to within t⁶
        return equatorial_radius * one_plus_tiny_pow(u, -0.5);
    }
    return std::sqrt(equatorial_radius_sq / (1.0 + e_prime2 * (t2 / (1.0 + t2))));
}
}  // namespace

const LatitudeTrig& latitude_trig(double latitude) {
    static LatitudeTrig last = {0.0, 0.0, 1.0, 0.0};
    if (latitude != last.latitude) {
        last.latitude = latitude;
        last.sin = sin_of(latitude);
        last.cos = cos_of(latitude);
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
    // The surface point on the same radius: its geodetic latitude μ, tan μ = tan λ / (1 − e²),
    // and its distance from the centre, b / √((1 − e²) cos² λ + sin² λ). (Written this way the
    // conversion has no difference of two nearly equal squares, which near the equator left the
    // latitude a few ten-thousandths of a foot off.)
    const LatitudeTrig& trig = latitude_trig(lat_gc);
    const double mu = atan_of(trig.tan * (1.0 / one_minus_e2));
    const double u_surface = trig.sin * trig.sin * ((1.0 - one_minus_e2) / one_minus_e2);
    const double surface_radius = u_surface < tiny ? equatorial_radius * one_plus_tiny_pow(u_surface, -0.5)
                                                   : equatorial_radius / std::sqrt(1.0 + u_surface);
    const double r_alpha = radius - surface_radius;
    const double d_lat = mu - lat_gc;
    *altitude = r_alpha * cos_of(d_lat);
    // Meridian radius of curvature at μ.
    const double sin_mu = sin_of(mu);
    const double u_meridian = -e2 * sin_mu * sin_mu;
    const double k = 1.0 + u_meridian;
    const double rho_alpha = -u_meridian < tiny ? meridian_numerator * one_plus_tiny_pow(u_meridian, -1.5)
                                                : meridian_numerator / (k * std::sqrt(k));  // k^(3/2)
    *lat_geodetic = mu - atan2_of(r_alpha * sin_of(d_lat), rho_alpha + *altitude);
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
