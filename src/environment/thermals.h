// The thermal population: random columns of rising air on a 12800 ft square field centred on
// the site origin, drifting with the wind, replaced when old or out of the field. The grid
// holds at most one thermal per 100-ft cell, so the wind finds nearby thermals quickly.
//
// Every thermal drifts with the same wind, so its centre is a straight line in time: it is kept
// as a position at a reference time of the thermal clock and worked out when it is read. A
// frame touches only the thermals whose next event (the end of their life, or leaving their
// grid cell) has come, taken from queues ordered by that time.
#pragma once

#include <cstdint>

struct Thermal {
    double x0, y0;     // centre at the reference time t0 (field frame, ft)
    double t0;         // s of the thermal clock
    double born;       // s of the thermal clock; age = clock - born
    float radius;      // of the rising core (ft)
    float ring_width;  // of the sinking ring around the core (ft)
    float strength;    // rising speed in the core (ft/s)
    float lifetime;    // age at which it is replaced (s)
    int row, column;   // grid cell it is entered in
    int rank;          // its place in thermal_list (0 first)
    // Its place in the event queues (see thermals.cpp).
    int life_slot;       // in the heap of life ends, -1 while out of it
    double crossing[2];  // s of the thermal clock: when it may leave its cell along x, y
    bool queued[2];      // in the crossing queue of x, y
    bool is_due;         // taken for the frame being updated
    Thermal* next;     // next of thermal_list
};

const int thermal_grid_size = 128;
const float thermal_cell_ft = 100.0f;
const float thermal_field_half_ft = 6400.0f;

extern Thermal* thermal_list;
extern int thermal_count;
extern Thermal* thermal_grid[thermal_grid_size][thermal_grid_size];
// Bit c % 64 of word c / 64 of a row is set when the cell holds a thermal.
extern std::uint64_t thermal_grid_rows[thermal_grid_size][2];
// Enters a thermal (or none) in a cell, keeping the row's bits.
void set_thermal_cell(int row, int column, Thermal* t);

// The thermal clock (the time simulated since the thermals were last reset) and the drift
// velocity of every thermal (ft/s, north and east).
extern double thermal_clock_s;
extern double thermal_drift_v[2];

// Centre of a thermal now (ft, single precision like the grid's arithmetic).
inline float thermal_x(const Thermal& t) { return float(t.x0 + thermal_drift_v[0] * (thermal_clock_s - t.t0)); }
inline float thermal_y(const Thermal& t) { return float(t.y0 + thermal_drift_v[1] * (thermal_clock_s - t.t0)); }
inline float thermal_age(const Thermal& t) { return float(thermal_clock_s - t.born); }

double gauss_random();
void find_free_cell(float* x, float* y, int* row, int* column);
void init_thermals();
// Advances the population by the time simulated in the frame.
void update_thermals(double elapsed_ms);

// Enters the population of thermal_list in the event queues with the drift of the wind of the
// day (after it was made, after a change of the wind, or after a test changed it by hand); the
// next update looks at every thermal and orders them by their events.
void rebuild_thermal_events();
// A thermal's centre set to (x, y) now, with the given age.
void set_thermal_now(Thermal* t, float x, float y, float age);

// Empties the grid and forgets the population and the spare normal value (tests).
void reset_thermals();
