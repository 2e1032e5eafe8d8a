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
// Its buttons and switches, pressed or on (count returned, at most usb_button_capacity).
int usb_raw_buttons(bool* pressed);
// The key ('R' or 'F') that the reset or restart button asked for since the last call, or 0.
char usb_take_button_key();
// The rates switch is on: the controls use rate2_*; the text says which set is in use.
bool usb_second_rates();
const char* usb_rates_text();

// Reads usb_calibration.cfg when it is there: the device it was made with, the axes of the
// controls, their reversal and each axis's ends and centre. A line it cannot use is reported
// with its number. Nothing is applied before the device opens.
void read_usb_calibration();
// On opening a device: the calibration read applies when it was made with this device (or names
// none); for another device it says so and the axes keep their full range. Of the mapping, a key
// that f3f.cfg gives otherwise and that f3f.cfg changed after the calibration file keeps f3f.cfg's.
void apply_usb_calibration(const std::string& device_name);
// Writes it (a new file renamed over the old one) with the open device's name, and the mapping
// into f3f.cfg too; false with a message when the calibration cannot be written.
bool write_usb_calibration();
// A calibration file was read or written (the menu's mapping changes then go into it).
bool usb_calibration_in_use();
