// A simulated transmitter interface box behind the port layer: it plays the request/acknowledge
// handshake on the status register, sends frames of chosen counts three nibbles a value, least
// significant first, and raises the frame marker after the last nibble of each frame. Its
// counter runs a fixed time per frame, like the real pulse train.
#pragma once

#include <vector>

#include "platform/port_io.h"

struct SimulatedBox {
    std::vector<std::vector<unsigned>> frames;  // played in turn, the last one repeated
    bool silent = false;                         // no box on the port: acknowledge never moves
    bool floating = false;                       // no box, every status line floating high
    bool can_open = true;
    long long ticks_per_frame = 22500;           // µs of one frame of the pulse train
    int frames_sent = 0;
    int nibble_index = 0;                        // within the current frame
    bool request = false;
    bool presenting = false;
    bool marker = false;
    unsigned char control = 0x04;                // other control bits the handshake must keep
    long long status_reads = 0;

    const std::vector<unsigned>& frame() const;
    int nibble() const;
};

extern SimulatedBox simulated_box;
// Installs the box behind port_io (counter frequency 1 MHz).
void use_simulated_box();
