// The rules of the F3F run written again for the tests, independent of the program's own
// course logic, applied to an f3f-sim trace.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the course logic makes of a trace (t, x, y per frame): the frame-start time of each event,
// written again here from the rules of the run (start side 1: out beyond +164 ft, back in, then
// the far base first; a penalty for each crossing to y < 0 after being at y >= 0; window ticks at
// 20, 10, 5, 4, 3, 2 and 1 s left while the run has not started).
struct Event {
    double t;
    const char* what;
};
inline std::vector<Event> events_of(const std::string& trace_path) {
    std::vector<Event> e;
    std::FILE* f = std::fopen(trace_path.c_str(), "r");
    if (!f) return e;
    char line[512];
    if (!std::fgets(line, sizeof line, f)) return e;
    bool armed = false, started = false, behind = true;
    int legs = 0, next_base = 2;
    double frame_start = 0.0, x = 0, y = 0;
    bool have_position = false;
    const int ticks[] = {20000, 10000, 5000, 4000, 3000, 2000, 1000};
    while (std::fgets(line, sizeof line, f) && legs < 10) {
        double t, nx, ny;
        if (std::sscanf(line, "%lf,%lf,%lf", &t, &nx, &ny) != 3) break;
        // This frame's logic sees the position after the previous frame.
        if (have_position) {
            if (!started) {
                if (x > 164 && !armed) {
                    armed = true;
                    e.push_back({frame_start, "armed"});
                }
                if (x < 164 && armed) {
                    started = true;
                    e.push_back({frame_start, "entered"});
                }
            } else {
                if (y >= 0) behind = false;
                else if (!behind) {
                    behind = true;
                    e.push_back({frame_start, "penalty"});
                }
                if ((x > 164 && next_base == 1) || (x < -164 && next_base == 2)) {
                    next_base = 3 - next_base;
                    ++legs;
                    e.push_back({frame_start, legs == 10 ? "tenth leg" : legs == 9 ? "ninth leg" : "leg"});
                }
            }
        }
        if (!started)
            for (int tick : ticks) {
                const double left_before = 30000 - frame_start * 1000, left_after = 30000 - t * 1000;
                if (left_before > tick + 1e-6 && left_after <= tick + 1e-6) e.push_back({frame_start, "tick"});
            }
        x = nx;
        y = ny;
        have_position = true;
        frame_start = t;
    }
    std::fclose(f);
    std::sort(e.begin(), e.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
    return e;
}

}  // namespace
