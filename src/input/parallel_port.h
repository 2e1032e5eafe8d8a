// The parallel-port transmitter interface box.
#pragma once

// Selects port 1, 2 or 3 (/dev/parport0, 1, 2), synchronises with the box and calibrates its
// clock. Without a usable port or box it says so and switches the input to the mouse.
void parallel_port_start(int port_number);

// Reads at most one frame of channels into values (ms from the 1.52 ms neutral).
void parallel_port_read_frame(float* values);
