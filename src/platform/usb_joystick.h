// USB joysticks: sticks and transmitters in joystick mode, behind a seam so that the program
// uses SDL2's joystick subsystem (no SDL window) and the tests SDL's virtual joysticks or none.
#pragma once

#include <string>

const int usb_axis_capacity = 8;     // axes read from a device
const int usb_button_capacity = 32;  // buttons and switches read from a device

struct UsbJoystick {
    bool (*start)(std::string* why);          // the joystick subsystem
    void (*update)();                         // takes in plugging, unplugging and axis moves
    int (*device_count)();
    std::string (*device_name)(int index);
    bool (*open)(int index);                  // opens the device (and closes another)
    bool (*attached)();                       // the open device is still plugged in
    int (*axis_count)();                      // of the open device
    int (*axis)(int axis);                    // -32768 ... 32767
    int (*button_count)();                    // of the open device
    bool (*button)(int button);               // pressed, or a switch in its on position
    void (*close)();
    bool present;                             // false: no joystick support at all
};

extern UsbJoystick usb_joystick;

void use_no_usb_joystick();
