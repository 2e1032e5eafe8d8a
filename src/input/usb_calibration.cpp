#include "input/usb_calibration.h"

#include <cstdio>
#include <cstdlib>

#include "input/usb_input.h"
#include "settings/settings.h"

CalibrationFlow calibration;

namespace {
const char* const control_names[4] = {"aileron", "elevator", "rudder", "throttle"};
const char* const control_moves[4] = {"Move the aileron stick to the right", "Push the elevator stick forward",
                                      "Move the rudder stick to the right", "Move the throttle stick to full"};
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
    int* axes[4] = {&s.usb_axis_aileron, &s.usb_axis_elevator, &s.usb_axis_rudder, &s.usb_axis_throttle};
    int* reverse[4] = {&s.usb_reverse_aileron, &s.usb_reverse_elevator, &s.usb_reverse_rudder, &s.usb_reverse_throttle};
    for (int k = 0; k < 4; ++k) {
        *axes[k] = f.found[k];
        *reverse[k] = f.reversed[k];
    }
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
    for (int k = 0; k < 4; ++k) f.found[k] = -1, f.reversed[k] = 0;
}

bool calibration_active() { return calibration.stage == CALIBRATION_ENDS || calibration.stage == CALIBRATION_CONTROLS; }

void calibration_feed(const int* raw, int count) {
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
    if (f.waiting_for_centre) {
        for (int a = 0; a < n; ++a) {
            const int d = raw[a] - f.centre[a];
            if (std::abs(d) > centred_fraction * half_travel(a, d > 0 ? 1 : -1)) return;
        }
        f.waiting_for_centre = false;
        if (++f.control == 4) finish();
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
    f.waiting_for_centre = true;
}

void calibration_key(int key) {
    CalibrationFlow& f = calibration;
    if (f.stage == CALIBRATION_ENDS && (key == 'c' || key == 'C')) {
        for (int a = 0; a < f.axis_count; ++a) {
            f.centre[a] = f.now[a];
            // An axis that never moved keeps the full range, so it cannot divide by zero.
            if (f.low[a] >= f.centre[a]) f.low[a] = -32768;
            if (f.high[a] <= f.centre[a]) f.high[a] = 32767;
        }
        f.stage = CALIBRATION_CONTROLS;
        f.control = 0;
        return;
    }
    if (f.stage == CALIBRATION_CONTROLS && !f.waiting_for_centre && (key == 's' || key == 'S')) {
        f.found[f.control] = -1;
        if (++f.control == 4) finish();
    }
}

const char* calibration_prompt() {
    static char text[160];
    const CalibrationFlow& f = calibration;
    if (f.stage == CALIBRATION_ENDS)
        return "Calibration: move every stick to both ends, then centre them all and press c";
    if (f.stage == CALIBRATION_CONTROLS) {
        if (f.waiting_for_centre)
            std::snprintf(text, sizeof text, "The %s is axis %d%s: let it go back to the centre",
                          control_names[f.control], f.found[f.control], f.reversed[f.control] ? ", reversed" : "");
        else
            std::snprintf(text, sizeof text, "%s (s if there is none)", control_moves[f.control]);
        return text;
    }
    return f.stage == CALIBRATION_DONE ? "Calibration done" : "";
}
