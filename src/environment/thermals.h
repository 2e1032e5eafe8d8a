// The thermal population: random columns of rising air on a 12800 ft square field centred on
// the site origin, drifting with the wind, replaced when old or out of the field. The grid
// holds at most one thermal per 100-ft cell, so the wind finds nearby thermals quickly.
#pragma once

struct Thermal {
    float x, y;        // centre, field frame (ft)
    float radius;      // of the rising core (ft)
    float ring_width;  // of the sinking ring around the core (ft)
    float strength;    // rising speed in the core (ft/s)
    float lifetime;    // age at which it is replaced (s)
    float age;         // s
    int row, column;   // grid cell it is entered in
    Thermal* next;     // next of thermal_list
};

const int thermal_grid_size = 128;
const float thermal_cell_ft = 100.0f;
const float thermal_field_half_ft = 6400.0f;

extern Thermal* thermal_list;
extern int thermal_count;
extern Thermal* thermal_grid[thermal_grid_size][thermal_grid_size];

double gauss_random();
void find_free_cell(float* x, float* y, int* row, int* column);
void init_thermals();
void respawn_thermal(Thermal* t);
// Advances the population by the time simulated in the frame.
void update_thermals(double elapsed_ms);

// Empties the grid and forgets the population and the spare normal value (tests).
void reset_thermals();
