#include "input/parallel_port.h"

#include <cstdio>
#include <string>

#include "platform/port_io.h"
#include "settings/settings.h"

int parallel_status_port = 0;
int parallel_control_port = 0;
float micro_clock_hz = 0.0f;
double parallel_start_give_up_s = 3.0;

namespace {

int base_address = 0x378;
bool port_ready = false;

const unsigned char request_bit = 0x02;   // control: auto-feed
const unsigned char ack_bit = 0x40;       // status: acknowledge
const unsigned char marker_bit = 0x08;    // status: error, after acknowledge is back high
const int wait_limit = 25000;             // status reads per wait
const int calibration_frames = 150;
const float parallel_neutral_ms = 1.52f;
const int frame_nibbles = 30;
const int startup_timeouts_before_giving_up = 10;

// Time-outs seen during the current start-up phase (synchronisation or calibration).
int startup_timeouts = 0;

void set_request(bool on) {
    unsigned char c = port_io.read_port(parallel_control_port);
    c = on ? (c | request_bit) : (c & ~request_bit);
    port_io.write_port(parallel_control_port, c);
}

// Reads the status until acknowledge has the wanted level; returns the last byte read.
unsigned char wait_for_ack(bool high) {
    unsigned char status = 0;
    for (int reads = 1; reads <= wait_limit; ++reads) {
        status = port_io.read_port(parallel_status_port);
        if (((status & ack_bit) != 0) == high) return status;
    }
    std::printf("Communications time-out with RC transmitter interface.\n");
    ++startup_timeouts;
    return status;
}

int nibble_of(unsigned char status) {
    return ((status >> 3) & 1) | (((status >> 4) & 1) << 1) | (((status >> 5) & 1) << 2) |
           ((status & 0x80) ? 0 : 8);
}

// The start-up gives up when the box does not answer: a few seconds after the phase began for
// the wait for the sync pulse, whatever was seen meanwhile (status lines that float high look
// like frame markers); during the calibration after a few seconds without a clean frame. A run
// of time-outs ends either phase sooner. Only a handshake without a time-out counts as seen.
struct StartupDeadline {
    long long start = port_io.counter_value();
    void clean_frame_seen() { start = port_io.counter_value(); }
    bool passed() const {
        const double elapsed = double(port_io.counter_value() - start) / double(port_io.counter_frequency());
        return elapsed > parallel_start_give_up_s || startup_timeouts >= startup_timeouts_before_giving_up;
    }
};

bool synchronise() {
    startup_timeouts = 0;
    const StartupDeadline deadline;
    while (true) {
        bool marker = false;
        const int timeouts_before = startup_timeouts;
        parallel_port_transfer(true, &marker);
        if (marker && startup_timeouts == timeouts_before) return true;
        if (deadline.passed()) return false;
    }
}

bool calibrate() {
    unsigned int raw[12] = {};  // positions 1 ... 11
    float sums[12] = {};
    if (!synchronise()) return false;
    startup_timeouts = 0;
    StartupDeadline deadline;
    int frame_timeouts = 0;  // time-outs at the start of the current frame
    const long long frequency = port_io.counter_frequency();
    const long long t0 = port_io.counter_value();
    long long t1 = t0;
    int frames = 0, position = 1, nibble_position = 0;
    unsigned int value = 0;
    while (frames < calibration_frames) {
        bool marker = false;
        value += unsigned(parallel_port_transfer(false, &marker)) << (4 * nibble_position);
        ++nibble_position;
        if (nibble_position == 3) {
            raw[position] = value;
            value = 0;
            nibble_position = 0;
            if (position == 11) {
                std::printf("RC Transmitter Interface Read Error.\n");
            } else {
                ++position;
                if (position == 10)
                    for (int k = 1; k <= 10; ++k) sums[k] += float(raw[k]);
            }
        }
        wait_for_ack(true);
        if (port_io.read_port(parallel_status_port) & marker_bit) {
            ++frames;
            if (startup_timeouts == frame_timeouts) deadline.clean_frame_seen();
            frame_timeouts = startup_timeouts;
            if (frames == calibration_frames) t1 = port_io.counter_value();
            position = 1;
            nibble_position = 0;
            value = 0;
        }
        if (frames < calibration_frames && deadline.passed()) return false;
    }
    const double seconds = double(t1 - t0) / double(frequency);
    for (int k = 1; k <= 9; ++k) std::printf("%f ", sums[k]);
    std::printf("\n");
    float total = 0.0f;
    for (int k = 1; k <= 8; ++k) total += sums[k];
    total += 8.0f * sums[10];
    std::printf("%f\n", total);
    micro_clock_hz = float(total / seconds);
    std::printf("Parallel Port Micro-controller Clock Frequency: %f MHz\n", micro_clock_hz * 0.000001);
    return true;
}

void give_up(const std::string& why) {
    std::printf("No RC transmitter interface: %s; reverting to mouse input.\n", why.c_str());
    sim_settings.input_method = INPUT_MOUSE;
    port_ready = false;
}

}  // namespace

void reset_parallel_port() {
    base_address = 0x378;
    parallel_status_port = parallel_control_port = 0;
    micro_clock_hz = 0.0f;
    port_ready = false;
    parallel_start_give_up_s = 3.0;
}

int parallel_port_transfer(bool want_marker, bool* marker) {
    set_request(true);
    const unsigned char status = wait_for_ack(false);
    set_request(false);
    const int nibble = nibble_of(status);
    if (want_marker) {
        wait_for_ack(true);
        *marker = (port_io.read_port(parallel_status_port) & marker_bit) != 0;
    }
    return nibble;
}

void parallel_port_start(int port_number) {
    if (port_number == 1) base_address = 0x378;
    else if (port_number == 2) base_address = 0x278;
    else if (port_number == 3) base_address = 0x3F8;
    parallel_status_port = base_address + 1;
    parallel_control_port = base_address + 2;
    std::string why;
    if (!port_io.open_port(port_number, &why)) {
        give_up(why);
        return;
    }
    if (!synchronise()) {
        give_up("no interface box answered (no sync pulse)");
        return;
    }
    std::printf("Received parallel interface sync pulse.\n");
    std::printf("Calibrating Parallel Port micro-controller clock frequency.\n");
    if (!calibrate() || !(micro_clock_hz > 0.0f)) {
        give_up("the box stopped answering during the calibration");
        return;
    }
    std::printf("Parallel port interface calibrated.\n");
    port_ready = true;
}

void parallel_port_read_frame(float* values) {
    if (!port_ready) return;
    if (!(port_io.read_port(parallel_status_port) & ack_bit)) return;  // the box is not ready
    const bool at_boundary = (port_io.read_port(parallel_status_port) & marker_bit) != 0;
    // Inside a frame the first value would start mid-way: read on to the next frame marker and
    // keep the channels as they are; the next call starts at the boundary.
    unsigned int value = 0;
    int nibble_position = 0, nibbles = 0, channel = 0;
    while (true) {
        bool marker = false;
        value += unsigned(parallel_port_transfer(false, &marker)) << (4 * nibble_position);
        ++nibble_position;
        ++nibbles;
        if (nibble_position == 3) {
            if (at_boundary && channel < 10)
                values[channel] = float(value) * 1000.0f / micro_clock_hz - parallel_neutral_ms;
            ++channel;
            value = 0;
            nibble_position = 0;
        }
        if (nibbles == frame_nibbles) return;
        wait_for_ack(true);
        if (port_io.read_port(parallel_status_port) & marker_bit) return;
    }
}
