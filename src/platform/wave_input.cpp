#include "platform/wave_input.h"

namespace {
int no_devices() { return 0; }
int cannot_open() { return 101; }
int no_block(short*, int) { return 0; }
}  // namespace

WaveInput wave_input = {no_devices, cannot_open, no_block};

void use_no_wave_input() { wave_input = {no_devices, cannot_open, no_block}; }
