// Input method USB: a stick or a transmitter in joystick mode. Each control takes any axis,
// reversed or not, through the axis's calibration (its ends give ±0.5, its centre 0), a dead band
// around the centre, and the expo and rate of a transmitter. Devices are found by index or by a
// part of their name and may be plugged in or out while the program runs.
#pragma once

#include <string>

#include "platform/usb_joystick.h"

// Each axis's raw minimum, centre and maximum (-32768 ... 32767), from usb_calibration.cfg.
struct UsbCalibration {
    int min[usb_axis_capacity];
    int centre[usb_axis_capacity];
    int max[usb_axis_capacity];
};
extern UsbCalibration usb_calibration;

const char* const usb_calibration_file = "usb_calibration.cfg";

void reset_usb_input();

// A raw axis value as a control position: centre 0, the ends ±0.5, linear on each side.
float usb_axis_position(int raw, int min, int centre, int max);
// The dead band (percent of the whole travel) around the centre; continuous outside it.
float apply_deadband(float position, float band_percent);
// Expo (the usual cubic blend, percent) softens the centre; rate (percent) scales the travel.
float shape_control(float position, float expo_percent, float rate_percent);

// Start-up of the USB method: the joystick subsystem and the device the settings name. Without
// one it says once what it looked for, and the mouse flies until a device is plugged in.
void usb_start();
// Once per frame: takes in plugging and unplugging and sets pilot_controls from the axes.
void usb_read_controls();
// The device is there (the mouse does not fly then).
bool usb_device_present();
// The raw axes of the open device (count returned, at most usb_axis_capacity).
int usb_raw_axes(int* raw);

// Reads usb_calibration.cfg when it is there: the axes of the controls, their reversal and each
// axis's ends and centre. A line it cannot use is reported with its number.
void read_usb_calibration();
// Writes it (a new file renamed over the old one); false with a message when it cannot.
bool write_usb_calibration();
