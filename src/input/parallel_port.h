// The parallel-port transmitter interface box: it measures the transmitter's servo pulses and
// hands the counts over four bits at a time on the status lines, under a request/acknowledge
// handshake driven from the control register's auto-feed line.
#pragma once

extern int parallel_status_port;   // register addresses of the selected port
extern int parallel_control_port;
extern float micro_clock_hz;       // the box's counter rate found by the calibration

// Selects port 1, 2 or 3 (/dev/parport0, 1, 2), synchronises with the box and calibrates its
// clock. Without a usable port, or when no box answers within a few seconds, it says so and
// switches the input to the mouse.
void parallel_port_start(int port_number);

// Reads at most one frame of channels into values (ms from the 1.52 ms neutral).
void parallel_port_read_frame(float* values);

// One handshake: the nibble, and the frame marker when one is asked for.
int parallel_port_transfer(bool want_marker, bool* marker);

// Back to the unselected state (tests).
void reset_parallel_port();

// Seconds that the start-up waits for a box that does not answer.
extern double parallel_start_give_up_s;
