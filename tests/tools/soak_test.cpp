// A long flight at the sea cliff in a dense thermal field: an autopilot with random stick
// inputs on top, a reset every three minutes. Nothing in the flight state may become NaN or
// infinite, memory stays flat, every reset puts the glider back at the start and every finished
// run leaves one complete score line. F3F_SOAK_SECONDS sets the simulated length (default 600 s;
// two hours: 7200).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "app/headless.h"
#include "app/keys.h"
#include "common/autopilot.h"
#include "common/test_support.h"
#include "f3f/f3f_run.h"
#include "fdm/generic.h"
#include "input/controls.h"

namespace {

long resident_kb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages_total = 0, pages_resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
        std::fclose(f);
    }
    return pages_resident * 4;
}

// "MM/DD/YY, HH:MM:SS, Run: SS.HHs, penalty N, Start from ground|altitude", every character
// where it belongs.
bool complete_score_line(const std::string& l) {
    auto digits = [&](std::size_t at, std::size_t n) {
        for (std::size_t i = at; i < at + n; ++i)
            if (i >= l.size() || l[i] < '0' || l[i] > '9') return false;
        return true;
    };
    if (l.size() < 60 || !digits(0, 2) || l[2] != '/' || !digits(3, 2) || l[5] != '/' || !digits(6, 2) ||
        l.compare(8, 2, ", ") != 0 || !digits(10, 2) || l[12] != ':' || !digits(13, 2) || l[15] != ':' ||
        !digits(16, 2) || l.compare(18, 7, ", Run: ") != 0 || !(l[25] == ' ' || digits(25, 1)) || !digits(26, 1) ||
        l[27] != '.' || !digits(28, 2) || l.compare(30, 10, "s, penalty") != 0 || l[40] != ' ')
        return false;
    std::size_t at = 41;
    if (!digits(at, 1)) return false;
    while (at < l.size() && digits(at, 1)) ++at;
    const std::string rest = l.substr(at);
    return rest == ", Start from ground" || rest == ", Start from altitude";
}

bool all_finite(const Generic& g) {
    const double* d = reinterpret_cast<const double*>(&g);
    for (std::size_t i = 0; i < sizeof(Generic) / sizeof(double); ++i)
        if (!std::isfinite(d[i])) return false;
    return true;
}

TEST(Soak, LongFlightsStayFiniteAndEveryRunScores) {
    const char* length = std::getenv("F3F_SOAK_SECONDS");
    const double seconds = length ? std::atof(length) : 600.0;
    reset_all_state();
    TempDir dir;
    std::string cfg = shipped_file("f3f.cfg");
    cfg.replace(cfg.find("thermal_density 0.000001"), 24, "thermal_density 0.00001");  // 1638 thermals
    start_headless(dir, cfg, shipped_file("k2-f3f.air"));
    const double start[3] = {generic_.field_position_v[0], generic_.field_position_v[1], generic_.field_position_v[2]};

    Autopilot pilot;
    unsigned noise = 12345;
    auto random_unit = [&] {
        noise = noise * 1664525u + 1013904223u;
        return ((noise >> 8) & 0xffff) / 65535.0 * 2.0 - 1.0;
    };
    int finished_runs = 0, resets = 0;
    long memory_after_warm_up = 0;
    double next_reset = 180.0;
    const std::string output = capture_stdout([&] {
        while (headless_time_s() < seconds) {
            pilot.fly();
            pilot_controls.aileron = float(clamp(pilot_controls.aileron + 0.15 * random_unit(), 0.5));
            pilot_controls.elevator = float(clamp(pilot_controls.elevator + 0.08 * random_unit(), 0.5));
            const int finished_before = run_finished;
            headless_frame(10);
            ASSERT_TRUE(all_finite(generic_)) << "at " << headless_time_s() << " s";
            if (run_finished && !finished_before) ++finished_runs;
            if (headless_time_s() >= next_reset) {
                next_reset += 180.0;
                apply_key('R');
                ++resets;
                pilot = Autopilot{};
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(generic_.field_position_v[k], start[k], 1e-6);
            }
            if (memory_after_warm_up == 0 && headless_time_s() >= 60.0) memory_after_warm_up = resident_kb();
        }
    });
    const long memory_at_end = resident_kb();
    EXPECT_LT(memory_at_end - memory_after_warm_up, 1024) << "kB grown after the first minute";
    EXPECT_GE(resets, int(seconds / 180.0) - 1);
    EXPECT_GT(finished_runs, 0);
    std::istringstream scores(dir.read(score_file_name));
    int lines = 0;
    for (std::string l; std::getline(scores, l); ++lines) EXPECT_TRUE(complete_score_line(l)) << l;
    EXPECT_EQ(lines, finished_runs);
    RecordProperty("simulated_seconds", std::to_string(seconds));
    RecordProperty("finished_runs", finished_runs);
    RecordProperty("memory_kb_start", memory_after_warm_up);
    RecordProperty("memory_kb_end", memory_at_end);
    (void)output;
}

}  // namespace
