#include "platform/usb_joystick.h"

namespace {
bool cannot_start(std::string* why) {
    *why = "no joystick support in this program";
    return false;
}
void nothing() {}
int none() { return 0; }
std::string no_name(int) { return ""; }
bool cannot_open(int) { return false; }
bool not_attached() { return false; }
int centred(int) { return 0; }
bool released(int) { return false; }
}  // namespace

UsbJoystick usb_joystick = {cannot_start, nothing, none, no_name, cannot_open, not_attached, none, centred, none, released, nothing, false};

void use_no_usb_joystick() {
    usb_joystick = {cannot_start, nothing, none, no_name, cannot_open, not_attached, none, centred, none, released, nothing, false};
}
