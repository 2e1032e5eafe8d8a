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

// Whole blocks out of a capture device read a piece at a time. read(into, max) returns the
// samples it copied (at most max), 0 when nothing is waiting, or wave_read_overrun when the
// device lost samples (and has been restarted).
const int wave_read_overrun = -1;
const int wave_block_capacity = 4096;  // samples
struct WaveBlockAssembler {
    short pending[wave_block_capacity];
    int fill = 0;
};
// Drains everything that is waiting: returns 1 and copies the newest complete block of count
// samples into samples when at least one block was completed, else 0. After an overrun the
// partial block is dropped, so samples from before and after a gap never share a block.
int assemble_newest_block(WaveBlockAssembler& a, int (*read)(short* into, int max), short* samples, int count);
