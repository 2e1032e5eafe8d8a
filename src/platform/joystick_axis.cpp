#include "platform/joystick_axis.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace {
int joystick_fd = -1;
int fourth_axis = 0;

// The Linux joystick event record (linux/joystick.h).
struct JoystickEvent {
    std::uint32_t time;
    std::int16_t value;
    std::uint8_t type;
    std::uint8_t number;
};
const std::uint8_t event_axis = 0x02;
const std::uint8_t event_init = 0x80;
}  // namespace

bool open_joystick_fourth_axis(const char* device) {
    joystick_fd = ::open(device, O_RDONLY | O_NONBLOCK);
    return joystick_fd >= 0;
}

int joystick_fourth_axis() {
    if (joystick_fd < 0) return 0;
    JoystickEvent e;
    while (::read(joystick_fd, &e, sizeof e) == static_cast<ssize_t>(sizeof e)) {
        if ((e.type & ~event_init) == event_axis && e.number == 3)
            fourth_axis = e.value * 1000 / 32767;
    }
    return fourth_axis;
}
