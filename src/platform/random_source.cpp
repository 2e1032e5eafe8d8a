#include "platform/random_source.h"

namespace {
unsigned long random_state = 1;

int lcg_random_int() {
    random_state = (random_state * 1103515245UL + 12345UL) & 0xFFFFFFFFUL;
    return static_cast<int>((random_state / 65536UL) % 32768UL);
}
}  // namespace

int (*random_int)() = lcg_random_int;

void reset_random_source(unsigned seed) {
    random_state = seed;
    random_int = lcg_random_int;
}
