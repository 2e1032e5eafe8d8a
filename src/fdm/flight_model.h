// The flight model's fixed order of work: the flight start, one step (integration, auxiliary
// quantities, force models, equations of motion) and the per-frame entry.
#pragma once

#include <cmath>

// The control positions as the force models see them.
struct ModelControls {
    float elevator;
    float aileron;
    float rudder;
    float elevator_trim;      // 0 at every copy
    float throttle_position;  // after the engine model's cut
    float throttle_command;   // copy of the throttle (the cut is written back)
    float flap;               // rad, the flaps, positive down
    float droop;              // rad, both ailerons together, positive down
    float crow;               // 0 ... 1
    float crow_flap, crow_droop;  // rad: the crow's share of flap and droop
};

extern ModelControls model_controls;
extern double step_dt;  // s

// Flight start: the start point of the site, start speed and heading, primed integrator.
void reset_flight();
// The mass and inertias of the aircraft file with the settings' ballast (lb) at the centre of
// gravity; every flight start sets them.
void add_ballast();
// The ballast this flight carries, lb (what the score line and the best run keep).
extern double ballast_carried_lb;
// Counts the flight starts (what begins its own air at each start).
extern int flight_start_count;
void init_flight_model(double step_dt);

// Set when the flight became numerically unstable: a state no glider reaches (not finite, faster
// than sound, turning 160 times a second), found after the step that reached it and
// before any impact of that step is judged. The glider is then held where it was at the end of the
// last sound frame and no step runs until the next start.
extern int flight_unstable;
bool flight_state_finite();
// After a frame's steps: keeps this state as the last sound one, or, when it is not sound, says so
// once and puts the last sound state back.
void keep_or_restore_finite_state();
// The instability found within a frame: said once, the last sound state put back.
void hold_unstable_flight();
// A step's state is one a glider reaches.
bool step_sound();

// The integrator takes the step `dt` in this many equal parts, so that the glider's quickest
// motion at its present airspeed (and on its gear, when a gear point touches) lasts at least two
// parts: its stiff pitch damping at a high airspeed would otherwise make the step run away.
int substeps_for(double dt);
// The rates of those motions, worked out from the aircraft at each flight start.
void compute_mode_rates();

// A crash: a gear point met the ground faster than `crash_normal_speed` along the ground's normal
// or than `crash_total_speed` in all. The glider then stays where it hit (no step runs) until the
// next start; `crash_speed` is the speed of the impact (ft/s).
const double crash_normal_speed = 8.0;   // ft/s
const double crash_total_speed = 80.0;   // ft/s
extern int flight_crashed;
extern double crash_speed;

// The phase of the flight. With launch_mode HAND a flight starts held on the hand at the site's
// launch point, level, nose into the wind and still: no step runs until the throw. Flying, the
// glider lands when it comes to rest on the ground (its gear touching, slower than
// `rest_speed` for `rest_time`): it then stays where it stopped until the next start. A crash
// (above) is its own phase.
enum FlightPhase { PHASE_FLYING = 0, PHASE_ON_HAND = 1, PHASE_LANDED = 2, PHASE_CRASHED = 3 };
extern int flight_phase;
const double hand_height = 5.5;    // ft over the ground at the launch point
const double hand_reach = 2.0;     // ft in front of the launch point, toward the wind
const double rest_speed = 1.5;     // ft/s
const double rest_time = 0.5;      // s
// The throw: its speed over the ground along the nose, a few degrees nose up, each a little off
// by a random error from the flight's air seed (the same seed throws the same).
const double throw_speed = 41.0;          // ft/s (12.5 m/s)
const double throw_speed_error = 4.9;     // ft/s at most either way (1.5 m/s)
const double throw_pitch = 5.0;           // degrees nose up
const double throw_pitch_error = 2.0;     // degrees
const double throw_bank_error = 3.0;      // degrees
const double throw_heading_error = 3.0;   // degrees
struct GliderThrow {
    double speed, pitch, bank, heading;  // ft/s, degrees (the heading's error from into the wind)
};
extern GliderThrow last_throw;
// Flights thrown since the program started: what reacts to a throw sees it once.
extern int throw_count;
// Where the glider came to rest (field x, y, ft) after its landing.
extern double landed_x, landed_y;
// The heading into the wind (rad, not brought into [0, 2π)): the start's and the hand's.
double into_wind_heading();
// The glider held on the hand at the launch point (the flight start with launch_mode HAND).
void hold_on_hand();
// Throws the glider off the hand, its errors from the seed of the air it flies; false (and
// nothing done) when it is not on the hand.
bool throw_glider(long seed);
// After a step that left a gear point touching: counts the time at rest, and lands the glider
// when it has rested long enough.
void judge_rest(double dt);

// Per-frame entry: the control copy, then step_count steps and the frame's angles. Returns 1.
int run_flight_steps(int step_count);
// The angles the frame's readers use (drawing, texts, flight log, recording, the autopilot):
// Euler angles from the direction-cosine matrix, ground speed and track. The steps themselves
// work from the matrix and the velocities, so these are worked out once per frame.
void compute_frame_angles();
// Ground speed and track angle (rad, [0, 2π), clockwise from north) from the velocities.
void compute_ground_track();
void flight_model_step(double dt);
void integrate_state(double dt, int initialise);
void call_force_models(double dt);
int copy_controls();

// Auxiliary quantities from the integrated state (air data, geodetic and field position); the
// frame's angles are compute_frame_angles' work.
void compute_auxiliaries();
// Equations of motion: sums forces and moments, leaves v_dot_local_v and omega_dot_body_v.
void compute_accelerations();

// A sine or cosine that rounding carried past ±1, brought back; NaN stays NaN so that a broken
// flight shows as broken.
inline double clamp_unit(double v) { return std::isgreater(v, 1.0) ? 1.0 : std::isless(v, -1.0) ? -1.0 : v; }

// Roll φ, pitch θ and heading ψ (in [0, 2π)) of a local-to-body matrix.
void euler_angles_from_matrix(const double t[3][3], double euler[3]);

// Integrator back to unprimed (program start).
void reset_integrator();
