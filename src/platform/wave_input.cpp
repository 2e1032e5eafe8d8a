#include "platform/wave_input.h"

namespace {
int no_devices() { return 0; }
int cannot_open() { return 101; }
int no_block(short*, int) { return 0; }
}  // namespace

WaveInput wave_input = {no_devices, cannot_open, no_block};

void use_no_wave_input() { wave_input = {no_devices, cannot_open, no_block}; }

int assemble_newest_block(WaveBlockAssembler& a, int (*read)(short* into, int max), short* samples, int count) {
    if (count <= 0 || count > wave_block_capacity) return 0;
    int completed = 0;
    // A device that delivers faster than it can be read would keep the loop going; a frame
    // drains at most this many blocks.
    const int most_blocks = 64;
    for (int reads = 0; reads < 4 * most_blocks && completed < most_blocks; ++reads) {
        const int got = read(a.pending + a.fill, count - a.fill);
        if (got == wave_read_overrun) {
            a.fill = 0;
            continue;
        }
        if (got <= 0) break;
        a.fill += got;
        if (a.fill == count) {
            for (int i = 0; i < count; ++i) samples[i] = a.pending[i];
            a.fill = 0;
            ++completed;
        }
    }
    return completed > 0 ? 1 : 0;
}
