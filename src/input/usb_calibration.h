// The calibration of a USB transmitter, a step at a time: every stick to its ends and back to the
// centre, then each control's stick moved in turn so that its axis (and its direction) is found.
// The frame feeds it the live axes; the keys move it on; the screen shows its prompt and the axes.
#pragma once

#include "platform/usb_joystick.h"

// The controls found by moving them: the four sticks and the flap switch.
const int calibrated_controls = 5;

enum CalibrationStage { CALIBRATION_OFF, CALIBRATION_ENDS, CALIBRATION_CONTROLS, CALIBRATION_SWITCHES, CALIBRATION_DONE };

struct CalibrationFlow {
    int stage = CALIBRATION_OFF;
    int axis_count = 0;
    int low[usb_axis_capacity], high[usb_axis_capacity], centre[usb_axis_capacity], now[usb_axis_capacity];
    int control = 0;         // 0 aileron, 1 elevator, 2 rudder, 3 throttle, 4 flap; then 0 reset, 1 restart, 2 rates, 3 launch
    int found[calibrated_controls];  // axis of each control, -1 skipped
    int reversed[calibrated_controls];
    bool waiting_for_centre = false;  // a stick back to its centre (the throttle: back to idle)
    bool button_base[usb_button_capacity];  // each button's state when this switch's step began
    bool have_button_base = false;
    int found_button[4];     // button of reset, restart, the rates switch and the launch, -1 skipped
};
extern CalibrationFlow calibration;

// Begins with the axes of the open device.
void calibration_begin(int axis_count);
// The live axes and buttons of this frame.
void calibration_feed(const int* raw, int count, const bool* buttons = nullptr, int button_count = 0);
// 'c': the ends are done and the sticks centred (the throttle at idle), or the throttle's step is
// done; 's': this control has no stick, or this switch is not wanted. The throttle has no centre:
// its axis runs from idle to full. At the end the mapping, the switches and each axis's ends go
// into the settings and usb_calibration.cfg.
void calibration_key(int key);
bool calibration_active();
// The prompt of the present step.
const char* calibration_prompt();
