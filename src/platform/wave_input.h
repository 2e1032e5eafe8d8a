// Wave input: 16-bit mono capture at 44100 samples per second, polled in blocks, never
// waiting. The program installs the sound card's capture device; without one the seam
// reports no device.
#pragma once

struct WaveInput {
    int (*device_count)();
    // Opens the default capture device and starts recording; 0 on success, else a code:
    // 100 plus the device's error when opening fails, 7, 8 or 9 when setting up the block fails.
    int (*open_and_start)();
    // Copies a full block of `count` samples when one has been recorded since the last call
    // and starts the next block; returns 1 then, 0 while the block is not yet full.
    int (*take_block)(short* samples, int count);
};

extern WaveInput wave_input;

// The seam without a device (tests and machines with no sound card).
void use_no_wave_input();
