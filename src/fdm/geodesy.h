// The earth model: conversions between geocentric and geodetic position, and gravity.
#pragma once

const double equatorial_radius_sq = 437882827922500.0;  // ft²
const double equatorial_radius = 20925650.0;            // ft
const double polar_radius = 20855490.1877209;           // ft

// sin, cos and tan of a latitude, kept for the last latitude asked for: one step uses the same
// geocentric latitude in the integrator, the auxiliary quantities, gravity and the equations of
// motion.
struct LatitudeTrig {
    double latitude, sin, cos, tan;
};
const LatitudeTrig& latitude_trig(double latitude);

void geocentric_to_geodetic(double lat_gc, double radius, double* lat_geodetic, double* altitude,
                            double* sea_level_radius);
void geodetic_to_geocentric(double lat_geodetic, double altitude, double* sea_level_radius,
                            double* lat_gc);
void gravity_model(double radius, double lat_gc, double* gravity);
