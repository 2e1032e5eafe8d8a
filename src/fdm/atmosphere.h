// Air density from a standard-atmosphere table of 121 rows, one every 2000 ft from 0 to
// 240 000 ft, interpolated by a natural cubic spline.
#pragma once

struct AtmosphereRow {
    double altitude;           // ft
    double density;            // slug/ft³
    double second_derivative;  // slug/ft⁵, of the density over altitude (natural spline)
};

const int atmosphere_row_count = 121;
extern const AtmosphereRow* const atmosphere_table;

const double reference_density = 0.002376888;  // slug/ft³: density_ratio = density / this

// Density ratio at an altitude (ft); below 0 the sea-level value, above 240 000 ft the top row's.
void atmosphere_lookup(double altitude, double* density_ratio);
