// Byte access to the parallel-port registers and the high-resolution counter, behind one seam.
// The real layer speaks to the Linux parallel-port device (/dev/parport0 ...) through ppdev, so
// it needs neither root nor raw I/O privileges; the counter is the steady clock.
#pragma once

#include <string>

struct PortIo {
    // Opens and claims /dev/parport(port_number - 1); false with a reason when it cannot.
    bool (*open_port)(int port_number, std::string* why);
    // Register access by the standard addresses: base + 1 is status, base + 2 is control.
    unsigned char (*read_port)(int address);
    void (*write_port)(int address, unsigned char value);
    long long (*counter_frequency)();  // counts per second
    long long (*counter_value)();
};

extern PortIo port_io;

void use_ppdev_port_io();
