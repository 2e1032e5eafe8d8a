#include "platform/port_io.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int port_fd = -1;

bool ppdev_open(int port_number, std::string* why) {
    char device[32];
    std::snprintf(device, sizeof device, "/dev/parport%d", port_number - 1);
    port_fd = ::open(device, O_RDWR);
    if (port_fd < 0) {
        *why = std::string(device) + ": " + std::strerror(errno);
        return false;
    }
    if (::ioctl(port_fd, PPCLAIM) < 0) {
        *why = std::string(device) + ": cannot claim the port: " + std::strerror(errno);
        ::close(port_fd);
        port_fd = -1;
        return false;
    }
    return true;
}

// The status register is at base + 1 and the control register at base + 2 of every port.
bool is_status(int address) { return (address & 0x3) == 1; }

unsigned char ppdev_read(int address) {
    unsigned char value = 0;
    if (port_fd >= 0) ::ioctl(port_fd, is_status(address) ? PPRSTATUS : PPRCONTROL, &value);
    return value;
}

void ppdev_write(int address, unsigned char value) {
    if (port_fd >= 0 && !is_status(address)) ::ioctl(port_fd, PPWCONTROL, &value);
}

long long steady_frequency() { return 1000000000LL; }

long long steady_value() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PortIo port_io = {ppdev_open, ppdev_read, ppdev_write, steady_frequency, steady_value};

void use_ppdev_port_io() { port_io = {ppdev_open, ppdev_read, ppdev_write, steady_frequency, steady_value}; }
