// The random source of the thermals: uniform integers 0 ... 32767, the same sequence in every
// run from start-up (a fixed-seed linear congruential generator, independent of the C library).
#pragma once

extern int (*random_int)();

// Back to the first value of the sequence (start-up state).
void reset_random_source(unsigned seed = 1);
