// The air velocity at any point of the flying field: the wind of the day, the inflow toward
// nearby thermals, their cores and rings with a compensating sink, the fade near the ground,
// and at CAPE_COD the slope lift or the dynamic-soaring layer.
#pragma once

// (x, y, z) in the field frame (ft). Results in local axes (ft/s): north, east, down (rising air
// is negative).
void wind_at(double x, double y, double z, double* north, double* east, double* down);

// The wind at several points in one go (the idle call's four samples): a window of thermals
// gathered for one point serves the next ones in the same cell, with the same results as
// wind_at point by point.
void wind_at_points(const double (*points)[3], int count, double (*winds)[3]);

// The wind's shear on winds sampled at `points`: each scaled to the wind at the height its air
// came from over the upstream ground, against the wind at wind_height there. Over a site file's
// slope (always) that height is its streamline's; over the program's own sites (with
// wind_shear) the height over the ground under it.
void shear_wind(const double (*points)[3], double (*w)[3], int count);
