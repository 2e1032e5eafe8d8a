// The glider drawn from the shape blocks of the aircraft file, its replay ghost and its shadow.
#pragma once

void draw_aircraft();
// Scene position (x, y up, z) and heading, pitch, roll in rad.
void draw_aircraft_at(double x, double y, double z, double psi, double theta, double phi);
// The ghost of a stored or best run there: the glider's shape in one translucent violet, unlit.
void draw_ghost_at(double x, double y, double z, double psi, double theta, double phi);
// The glider's placement on the current matrix: to the scene position (x, y up, z), then turned by
// heading, pitch and roll (rad). The shape's own axes: +z the nose, +x the left wing, +y up.
void glider_transform(double x, double y, double z, double psi, double theta, double phi);
// The live glider flattened by one of the shadow matrices, in black.
void draw_aircraft_shadow(const float matrix[16]);
