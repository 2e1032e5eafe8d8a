#include "app/keys.h"

#include <algorithm>

#include <cstdio>

#include "app/idle_loop.h"
#include "environment/day_wind.h"
#include "recording/recording.h"
#include "f3f/f3f_run.h"
#include "fdm/flight_model.h"
#include "input/controls.h"
#include "input/usb_calibration.h"
#include "input/usb_input.h"
#include "settings/settings.h"

int simulation_paused = 0;
int help_shown = 0;

const KeyHelp key_help[] = {
    {"mouse", "the stick (input_method MOUSE): up pitches down, left and right bank"},
    {"I K J L", "elevator down and up, ailerons left and right (input_method KEYBOARD)"},
    {"arrows", "left and right rudder; up and down the throttle (the crow lever)"},
    {"[  ]", "the flap switch a step toward reflex (speed), toward camber (lift)"},
    {"B held", "crow: flaps down, ailerons up, to land"},
    {"Space", "throw the glider off the hand"},
    {"left button", "resume a paused flight; else throw the glider off the hand"},
    {"middle button", "throw the glider off the hand"},
    {"right button", "pause: the flight, the start window and the run clock stand still"},
    {"R", "a new flight from the launch point (or the start in the air) and a new run"},
    {"F", "restart the F3F run from where the glider is"},
    {"2  8", "step back from the edge, toward it (CAPE_COD)"},
    {"+  -", "zoom in and out (zoom_control KEYBOARD)"},
    {"t", "training aids on and off (stall and thermal markers)"},
    {"c", "calibrate the USB transmitter"},
    {"S", "store the recorded run (Record_<ms>)"},
    {"v", "after a finished run: its review picture"},
    {"P", "the stored run as a ghost on and off"},
    {"F1  h", "this help on and off"},
    {"Tab", "the menu (the flight stands still while it is open)"},
    {"Esc", "close the menu or the help; else quit"},
};
const int key_help_count = int(sizeof key_help / sizeof key_help[0]);
bool (*review_run)() = nullptr;

namespace {
// With KEYBOARD input, I, K, J and L (either case) are the stick keys.
bool stick_key_of(int key, StickKey* stick) {
    if (sim_settings.input_method != INPUT_KEYBOARD) return false;
    switch (key & 0xff) {
    case 'i': case 'I': *stick = STICK_DOWN; return true;
    case 'k': case 'K': *stick = STICK_UP; return true;
    case 'j': case 'J': *stick = STICK_LEFT; return true;
    case 'l': case 'L': *stick = STICK_RIGHT; return true;
    default: return false;
    }
}
}  // namespace

void apply_key_release(int key) {
    StickKey stick;
    if (stick_key_of(key, &stick)) apply_stick_key(stick, false);
    if ((key & 0xff) == 'b' || (key & 0xff) == 'B') hold_crow_key(false);
}

void reset_window_state() {
    window_width = 0;
    window_height = 0;
    simulation_paused = 0;
}

void pause_simulation() {
    restart_clock = 1;
    if (simulation_paused) return;
    simulation_paused = 1;
    pause_f3f_clock();
}

void start_calibration() {
    if (sim_settings.input_method != INPUT_USB || !usb_device_present()) {
        std::printf("No USB transmitter to calibrate (input_method USB, with the device plugged in).\n");
        return;
    }
    int raw[usb_axis_capacity];
    calibration_begin(usb_raw_axes(raw));
    pause_simulation();
}

void finish_calibration() {
    calibration.stage = CALIBRATION_OFF;
    resume_simulation();
}

void resume_simulation() {
    if (!simulation_paused) return;
    simulation_paused = 0;
    resume_f3f_clock();
}

bool launch_glider() {
    if (simulation_paused || !throw_glider(flight_air_seed)) return false;
    // The 30 s to enter the course count from the throw.
    reset_f3f_run();
    return true;
}

KeyEffect apply_key(int key) {
    SimSettings& s = sim_settings;
    if (calibration_active() && (key & 0xff) != 27) {
        calibration_key(key & 0xff);
        return KEY_NOTHING;
    }
    StickKey stick;
    if (stick_key_of(key, &stick)) {
        apply_stick_key(stick, true);
        return KEY_NOTHING;
    }
    switch (key & 0xff) {
    case 27:
        if (help_shown) {  // Esc closes the help first
            help_shown = 0;
            return KEY_NOTHING;
        }
        return KEY_QUIT;
    case '+':
        if (s.zoom_control != ZOOM_KEYBOARD) return KEY_NOTHING;
        s.field_of_view -= 5.0f;
        if (s.field_of_view < 5.0f) s.field_of_view = 5.0f;
        return KEY_PROJECTION_CHANGED;
    case '-':
        if (s.zoom_control != ZOOM_KEYBOARD) return KEY_NOTHING;
        s.field_of_view += 5.0f;
        if (s.field_of_view > 55.0f) s.field_of_view = 55.0f;
        return KEY_PROJECTION_CHANGED;
    case '2':  // a step back from the edge, on the hilltop
        s.rc_pilot_pos = std::max(rc_pilot_pos_least, s.rc_pilot_pos - 2.0f);
        return KEY_NOTHING;
    case '8':  // a step toward the edge, never over it
        s.rc_pilot_pos = std::min(rc_pilot_pos_most, s.rc_pilot_pos + 2.0f);
        return KEY_NOTHING;
    case 'F':
    case 'f':
        start_from_ground = 0;
        reset_f3f_run();
        reset_recording_positions();
        return KEY_NOTHING;
    case 'R':
    case 'r':
        reset_flight();
        start_from_ground = 1;
        reset_f3f_run();
        restart_clock = 1;
        reset_recording_positions();
        return KEY_NOTHING;
    case ' ':  // the throw off the hand
        launch_glider();
        return KEY_NOTHING;
    case 'P':
    case 'p':
        toggle_replay();
        return KEY_NOTHING;
    case 'S':
    case 's':
        store_recording();
        return KEY_NOTHING;
    case '[':  // the flap switch a step toward reflex (speed)
        step_flap_switch(-1);
        return KEY_NOTHING;
    case ']':  // and toward camber (lift)
        step_flap_switch(+1);
        return KEY_NOTHING;
    case 'b':  // crow while held: flaps down, ailerons up, to land
    case 'B':
        hold_crow_key(true);
        return KEY_NOTHING;
    case 't':
        s.training_mode = s.training_mode ? 0 : 1;
        return KEY_NOTHING;
    case 'h':
        help_shown = !help_shown;
        return KEY_NOTHING;
    case 'c':
        start_calibration();
        return KEY_NOTHING;
    case 'v':
        if (run_finished != 1) std::printf("The review is drawn after a finished run.\n");
        else if (review_run) review_run();
        return KEY_NOTHING;
    default:
        return KEY_NOTHING;
    }
}

int apply_mouse_button(int button, int pressed) {
    if (button == BUTTON_LEFT && pressed) {
        // A click resumes a paused flight, or throws a glider held on the hand.
        if (simulation_paused) resume_simulation();
        else launch_glider();
        return +1;
    }
    if (button == BUTTON_MIDDLE && pressed) {
        launch_glider();
        return 0;
    }
    if (button == BUTTON_RIGHT) {
        if (!pressed) {
            restart_clock = 1;
            return 0;
        }
        pause_simulation();
        return -1;
    }
    return 0;
}

bool apply_pointer(int x, int y) {
    bool projection_changed = false;
    if (sim_settings.zoom_control == ZOOM_MOUSE && window_height > 0) {
        // The pointer may leave the window while a button is held: the view stays 5 ... 65 degrees.
        const double fov = (y - window_height / 2) * 60.0 / window_height + 35.0;
        sim_settings.field_of_view = static_cast<float>(fov < 5.0 ? 5.0 : fov > 65.0 ? 65.0 : fov);
        projection_changed = true;
    }
    // A USB method without its device flies with the mouse, like the other fallbacks.
    const bool mouse_flies = sim_settings.input_method == INPUT_MOUSE ||
                             (sim_settings.input_method == INPUT_USB && !usb_device_present());
    if (mouse_flies && !restart_clock)
        apply_mouse_stick(x, y, window_width, window_height);
    return projection_changed;
}
