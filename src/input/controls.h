// The pilot's controls and the decoded transmitter channels.
#pragma once

struct PilotControls {
    float elevator;  // about -0.5 ... +0.5; positive with the mouse toward the top of the window
    float aileron;   // about -0.5 ... +0.5; positive with the mouse toward the right
    float rudder;    // -0.5 ... +0.5; positive to the right
    float throttle;  // 0 ... 1
    float flap;      // the flap switch: -1 reflex, 0 neutral, +1 camber (a flap axis: in between)
    float crow;      // the crow lever or key: 0 ... 1
};

extern PilotControls pilot_controls;

// The surfaces as the glider's transmitter set-up makes them from the sticks (input/model_memory.h);
// what the flight model flies.
struct SurfaceControls {
    float elevator = 0.0f, aileron = 0.0f, rudder = 0.0f;  // units of the sticks, after expo and rate
    float throttle = 0.0f;                                 // 0 ... 1
    float flap = 0.0f;   // rad, the flaps, positive down
    float droop = 0.0f;  // rad, both ailerons together, positive down
    float crow = 0.0f;   // 0 ... 1
    // The crow's own share of the flaps and of the ailerons' droop (rad): the aircraft file's crow
    // coefficients hold its whole effect, so the camber terms leave it out.
    float crow_flap = 0.0f, crow_droop = 0.0f;
};
extern SurfaceControls surface_controls;

// Transmitter channels in the order the transmitter sends them: pulse width in ms less the
// neutral width (1.52 ms parallel port, 1.5 ms sound card).
const int channel_value_count = 11;
extern float channel_values[channel_value_count];

void reset_controls();

// Transmitter channels onto pilot_controls by radio_type and radio_style.
void map_transmitter_channels();

// Arrow keys, mouse position and joystick axes onto pilot_controls.
enum ArrowKey { ARROW_LEFT, ARROW_UP, ARROW_RIGHT, ARROW_DOWN };
void apply_arrow_key(ArrowKey key);
// The stick keys of input_method KEYBOARD: I and K push the elevator down and pull it up, J and L
// roll left and right; each stick goes to full travel (by its expo and rate) while its key is
// held and back to neutral when released (the other key of the pair then holds, if held).
enum StickKey { STICK_DOWN, STICK_UP, STICK_LEFT, STICK_RIGHT, stick_key_count };
void apply_stick_key(StickKey key, bool held);

// The flap switch from the keys: a step toward reflex ([) or toward camber (]), -1, 0 or +1.
void step_flap_switch(int toward);
// The crow key: crow while it is held.
void hold_crow_key(bool held);
// Mouse stick: pointer (x, y) in window pixels, y downwards; a zero-sized window changes nothing.
void apply_mouse_stick(int x, int y, int window_width, int window_height);
// Joystick axes, each -1000 ... +1000; w is the fourth axis (rudder, JOYSTICK_4 only).
void apply_joystick(int x, int y, int z, int w);
