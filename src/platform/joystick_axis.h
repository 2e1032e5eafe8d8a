// The fourth axis of the first Linux joystick device (/dev/input/js0), which the window
// toolkit's joystick event does not deliver; JOYSTICK_4 drives the rudder with it.
#pragma once

// Opens the device without blocking; false when there is none.
bool open_joystick_fourth_axis(const char* device = "/dev/input/js0");
// The axis's last position, -1000 ... +1000 (0 without a device); reads the pending events.
int joystick_fourth_axis();
