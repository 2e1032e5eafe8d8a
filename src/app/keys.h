// What the keys, the mouse buttons and the pointer do to the simulation; the window callbacks
// (app/callbacks.cpp) add the toolkit's part.
#pragma once

#include "platform/window_size.h"

enum KeyEffect { KEY_NOTHING, KEY_PROJECTION_CHANGED, KEY_QUIT };

// An ordinary key (only its low 8 bits count).
KeyEffect apply_key(int key);
// An ordinary key let go: the stick keys of KEYBOARD input return their stick to neutral.
void apply_key_release(int key);

// Pause and resume of the flight: the idle call is not run while paused, restart_clock keeps
// the paused time from being simulated, and the F3F clock stands still.
extern int simulation_paused;
void pause_simulation();
void resume_simulation();

// Every key and mouse button of the program, with what it does: the on-screen help (F1, h) and
// f3f --help show them.
struct KeyHelp {
    const char* keys;
    const char* action;
};
extern const KeyHelp key_help[];
extern const int key_help_count;
// The help on the screen (F1 or h toggles it; it shows while paused too).
extern int help_shown;

// Space, a click or the launch switch: the glider held on the hand is thrown and the F3F window
// starts; false when there is nothing to throw (or the flight is paused).
bool launch_glider();

// 'v' after a finished run: the run stored and its review picture written (installed by the
// program; nothing without it).
extern bool (*review_run)();

// 'c' with a USB transmitter: the calibration, with the flight held meanwhile.
void start_calibration();
void finish_calibration();

// Mouse buttons: returns +1 to resume (register the idle call), -1 to pause, 0 for nothing. The
// left button resumes a paused flight, else throws; the middle one throws; the right one pauses
// while held.
enum MouseButton { BUTTON_LEFT = 0, BUTTON_MIDDLE = 1, BUTTON_RIGHT = 2 };
int apply_mouse_button(int button, int pressed);

// Pointer movement: the mouse zoom and the mouse stick. True when the projection must be
// updated.
bool apply_pointer(int x, int y);

void reset_window_state();
