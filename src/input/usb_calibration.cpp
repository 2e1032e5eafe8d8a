#include "input/usb_calibration.h"

#include <cstdio>
#include <cstdlib>

#include "input/usb_input.h"
#include "settings/settings.h"

CalibrationFlow calibration;

namespace {
const char* const control_names[calibrated_controls] = {"aileron", "elevator", "rudder", "throttle", "flap switch"};
const char* const control_moves[calibrated_controls] = {
    "Move the aileron stick to the right", "Push the elevator stick forward", "Move the rudder stick to the right",
    "Move the throttle stick to full", "Move the flap switch to camber"};
const int calibrated_switches = 4;
const char* const switch_names[calibrated_switches] = {"reset (R)", "restart the run (F)", "the second rates",
                                                       "the launch (Space)"};
const int throttle = 3, flap = 4;
const double moved_fraction = 0.4;    // of an axis's half travel: this stick is moving
const double centred_fraction = 0.15; // back near its centre

double half_travel(int a, int sign) {
    const CalibrationFlow& f = calibration;
    const int span = sign > 0 ? f.high[a] - f.centre[a] : f.centre[a] - f.low[a];
    return span > 0 ? span : 1;
}

void finish() {
    CalibrationFlow& f = calibration;
    SimSettings& s = sim_settings;
    int* axes[calibrated_controls] = {&s.usb_axis_aileron, &s.usb_axis_elevator, &s.usb_axis_rudder, &s.usb_axis_throttle,
                                      &s.usb_axis_flap};
    int* reverse[calibrated_controls] = {&s.usb_reverse_aileron, &s.usb_reverse_elevator, &s.usb_reverse_rudder,
                                         &s.usb_reverse_throttle, &s.usb_reverse_flap};
    for (int k = 0; k < calibrated_controls; ++k) {
        *axes[k] = f.found[k];
        *reverse[k] = f.reversed[k];
    }
    int* buttons[calibrated_switches] = {&s.usb_button_reset, &s.usb_button_restart, &s.usb_button_rates,
                                         &s.usb_button_launch};
    for (int k = 0; k < calibrated_switches; ++k) *buttons[k] = f.found_button[k];
    for (int a = 0; a < usb_axis_capacity; ++a) {
        if (a < f.axis_count) {
            usb_calibration.min[a] = f.low[a];
            usb_calibration.centre[a] = f.centre[a];
            usb_calibration.max[a] = f.high[a];
        }
    }
    f.stage = CALIBRATION_DONE;
    if (write_usb_calibration()) std::printf("USB transmitter calibrated: %s written.\n", usb_calibration_file);
}
}  // namespace

void calibration_begin(int axis_count) {
    CalibrationFlow& f = calibration;
    f = CalibrationFlow{};
    f.stage = CALIBRATION_ENDS;
    f.axis_count = axis_count < usb_axis_capacity ? axis_count : usb_axis_capacity;
    for (int a = 0; a < usb_axis_capacity; ++a) {
        f.low[a] = 32767;
        f.high[a] = -32768;
        f.centre[a] = f.now[a] = 0;
    }
    for (int k = 0; k < calibrated_controls; ++k) f.found[k] = -1, f.reversed[k] = 0;
    for (int k = 0; k < calibrated_switches; ++k) f.found_button[k] = -1;
}

namespace {
// The next control's step; after the flap switch the buttons, each from the buttons as they are.
void next_control() {
    CalibrationFlow& f = calibration;
    f.waiting_for_centre = false;
    if (f.stage == CALIBRATION_CONTROLS && ++f.control == calibrated_controls) {
        f.stage = CALIBRATION_SWITCHES;
        f.control = 0;
        f.have_button_base = false;
        return;
    }
    if (f.stage == CALIBRATION_SWITCHES && ++f.control == calibrated_switches) finish();
    f.have_button_base = false;
}
}  // namespace

bool calibration_active() {
    const int stage = calibration.stage;
    return stage == CALIBRATION_ENDS || stage == CALIBRATION_CONTROLS || stage == CALIBRATION_SWITCHES;
}

void calibration_feed(const int* raw, int count, const bool* buttons, int button_count) {
    CalibrationFlow& f = calibration;
    if (!calibration_active()) return;
    const int n = count < f.axis_count ? count : f.axis_count;
    for (int a = 0; a < n; ++a) f.now[a] = raw[a];
    if (f.stage == CALIBRATION_ENDS) {
        for (int a = 0; a < n; ++a) {
            if (raw[a] < f.low[a]) f.low[a] = raw[a];
            if (raw[a] > f.high[a]) f.high[a] = raw[a];
        }
        return;
    }
    if (f.stage == CALIBRATION_SWITCHES) {
        // The switch is the button that changed since its step began (one taken already excepted).
        const int m = button_count < usb_button_capacity ? button_count : usb_button_capacity;
        if (!f.have_button_base) {
            for (int b = 0; b < usb_button_capacity; ++b) f.button_base[b] = b < m && buttons[b];
            f.have_button_base = true;
            return;
        }
        for (int b = 0; b < m; ++b) {
            bool taken = false;
            for (int k = 0; k < f.control; ++k) taken = taken || f.found_button[k] == b;
            if (taken || buttons[b] == f.button_base[b]) continue;
            f.found_button[f.control] = b;
            next_control();
            return;
        }
        return;
    }
    if (f.waiting_for_centre && f.control == throttle) {
        // The throttle has no centre: its step ends back at idle.
        const int a = f.found[throttle];
        const int idle = f.reversed[throttle] ? f.high[a] : f.low[a];
        if (a < n && std::abs(raw[a] - idle) <= centred_fraction * (f.high[a] - f.low[a])) next_control();
        return;
    }
    if (f.waiting_for_centre && f.control == flap) {
        // The switch back to neutral (the throttle rests at idle meanwhile).
        const int a = f.found[flap], d = a < n ? raw[a] - f.centre[a] : 0;
        if (a < n && std::abs(d) <= centred_fraction * half_travel(a, d > 0 ? 1 : -1)) next_control();
        return;
    }
    if (f.waiting_for_centre) {
        for (int a = 0; a < n; ++a) {
            const int d = raw[a] - f.centre[a];
            if (std::abs(d) > centred_fraction * half_travel(a, d > 0 ? 1 : -1)) return;
        }
        next_control();
        return;
    }
    // The axis that moved furthest from its centre, beyond a good part of its travel.
    int best = -1;
    double best_share = moved_fraction;
    for (int a = 0; a < n; ++a) {
        bool taken = false;
        for (int k = 0; k < f.control; ++k) taken = taken || f.found[k] == a;
        if (taken) continue;
        const int d = raw[a] - f.centre[a];
        const double share = std::abs(d) / half_travel(a, d > 0 ? 1 : -1);
        if (share > best_share) {
            best_share = share;
            best = a;
        }
    }
    if (best < 0) return;
    f.found[f.control] = best;
    f.reversed[f.control] = raw[best] < f.centre[best] ? 1 : 0;  // the stick went the axis's negative way
    if (f.control == throttle) {
        // Idle to full: the axis's middle maps to half throttle, its ends to idle and full.
        f.centre[best] = f.low[best] + (f.high[best] - f.low[best]) / 2;
    }
    f.waiting_for_centre = true;
}

void calibration_key(int key) {
    CalibrationFlow& f = calibration;
    if (f.stage == CALIBRATION_ENDS && (key == 'c' || key == 'C')) {
        for (int a = 0; a < f.axis_count; ++a) {
            f.centre[a] = f.now[a];
            // An axis that never moved keeps the full range, so it cannot divide by zero; one
            // resting at an end (the throttle at idle) keeps the ends it was moved to.
            if (f.low[a] >= f.high[a]) {
                f.low[a] = -32768;
                f.high[a] = 32767;
            }
        }
        f.stage = CALIBRATION_CONTROLS;
        f.control = 0;
        return;
    }
    if (f.stage == CALIBRATION_CONTROLS && f.waiting_for_centre && f.control == throttle && (key == 'c' || key == 'C')) {
        next_control();
        return;
    }
    if ((f.stage == CALIBRATION_CONTROLS && !f.waiting_for_centre) || f.stage == CALIBRATION_SWITCHES) {
        if (key != 's' && key != 'S') return;
        if (f.stage == CALIBRATION_CONTROLS) f.found[f.control] = -1;
        else f.found_button[f.control] = -1;
        next_control();
    }
}

const char* calibration_prompt() {
    static char text[160];
    const CalibrationFlow& f = calibration;
    if (f.stage == CALIBRATION_ENDS)
        return "Calibration: move every stick to both ends, then centre them, the throttle at idle, and press c";
    if (f.stage == CALIBRATION_SWITCHES) {
        std::snprintf(text, sizeof text, "Flip the switch for %s (s if there is none)", switch_names[f.control]);
        return text;
    }
    if (f.stage == CALIBRATION_CONTROLS) {
        if (f.waiting_for_centre && f.control == throttle)
            std::snprintf(text, sizeof text, "The throttle is axis %d%s: back to idle (or press c)", f.found[throttle],
                          f.reversed[throttle] ? ", reversed" : "");
        else if (f.waiting_for_centre && f.control == flap)
            std::snprintf(text, sizeof text, "The flap switch is axis %d%s: back to neutral", f.found[flap],
                          f.reversed[flap] ? ", reversed" : "");
        else if (f.waiting_for_centre)
            std::snprintf(text, sizeof text, "The %s is axis %d%s: let it go back to the centre",
                          control_names[f.control], f.found[f.control], f.reversed[f.control] ? ", reversed" : "");
        else
            std::snprintf(text, sizeof text, "%s (s if there is none)", control_moves[f.control]);
        return text;
    }
    return f.stage == CALIBRATION_DONE ? "Calibration done" : "";
}
