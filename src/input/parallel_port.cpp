#include "input/parallel_port.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "settings/settings.h"

namespace {
int port_fd = -1;
}

void parallel_port_start(int port_number) {
    char device[32];
    std::snprintf(device, sizeof device, "/dev/parport%d", port_number - 1);
    port_fd = ::open(device, O_RDWR);
    if (port_fd < 0) {
        std::printf("Cannot open %s for the RC transmitter interface; reverting to mouse input.\n",
                    device);
        sim_settings.input_method = INPUT_MOUSE;
    }
}

void parallel_port_read_frame(float* /*values*/) {}
