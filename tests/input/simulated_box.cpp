#include "input/simulated_box.h"

#include <string>

SimulatedBox simulated_box;

const std::vector<unsigned>& SimulatedBox::frame() const {
    const std::size_t i = std::size_t(frames_sent) < frames.size() ? std::size_t(frames_sent) : frames.size() - 1;
    return frames[i];
}

int SimulatedBox::nibble() const {
    const unsigned value = frame()[std::size_t(nibble_index / 3)];
    return int((value >> (4 * (nibble_index % 3))) & 0xf);
}

namespace {

SimulatedBox& box = simulated_box;

bool open_port(int, std::string* why) {
    if (!box.can_open) *why = "/dev/parport0: No such file or directory";
    return box.can_open;
}

unsigned char read_port(int address) {
    if ((address & 3) == 2) return box.control;
    ++box.status_reads;
    if (box.floating) return 0xFF;
    if (box.silent) return 0x40;  // pulled up, never answering
    if (box.presenting) {
        const int n = box.nibble();
        return static_cast<unsigned char>(((n & 1) << 3) | (((n >> 1) & 1) << 4) | (((n >> 2) & 1) << 5) |
                                          ((n & 8) ? 0 : 0x80));  // acknowledge low
    }
    return static_cast<unsigned char>(0x40 | (box.marker ? 0x08 : 0));
}

void write_port(int address, unsigned char value) {
    if ((address & 3) != 2) return;
    const bool request = (value & 0x02) != 0;
    box.control = value;
    if (box.silent || box.floating) return;
    if (request && !box.request) {
        box.presenting = true;
        box.marker = false;
    } else if (!request && box.request) {
        box.presenting = false;
        ++box.nibble_index;
        if (box.nibble_index == int(3 * box.frame().size())) {
            box.marker = true;
            box.nibble_index = 0;
            ++box.frames_sent;
        }
    }
    box.request = request;
}

long long frequency() { return 1000000; }
// The counter runs with the pulse train, and by a microsecond per status read (a port read's
// time) when no box answers.
long long counter() { return box.frames_sent * box.ticks_per_frame + (box.floating ? box.status_reads : 0); }

}  // namespace

void use_simulated_box() {
    box = SimulatedBox{};
    port_io = {open_port, read_port, write_port, frequency, counter};
}
