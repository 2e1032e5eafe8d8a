#include "recording/flight_log.h"

#include <chrono>
#include <cstdio>

#include "platform/file_places.h"

namespace {
std::FILE* flight_log = nullptr;
std::chrono::steady_clock::time_point last_flush;
}  // namespace

void open_flight_log() {
    flight_log = std::fopen(runs_file(flight_log_name).c_str(), "w");
    if (!flight_log)
        std::printf("Cannot open %s for writing; the flight log is not written.\n", flight_log_name);
    last_flush = std::chrono::steady_clock::now();
}

void write_flight_log_line(double height, double ground_speed, double track_angle) {
    if (!flight_log) return;
    std::fprintf(flight_log, "%3.1f %3.1f %3.1f\n", height, ground_speed, track_angle);
    // At most the last second of the log is lost if the program is killed.
    const auto now = std::chrono::steady_clock::now();
    if (now - last_flush >= std::chrono::seconds(1)) {
        std::fflush(flight_log);
        last_flush = now;
    }
}

void close_flight_log() {
    if (!flight_log) return;
    std::fclose(flight_log);
    flight_log = nullptr;
}
