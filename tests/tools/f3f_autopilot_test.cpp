// A full F3F run flown headless at the sea cliff by a simple autopilot: out through the start
// base, back into the course and ten legs, turning at the bases and holding height and place in
// the slope lift.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "app/headless.h"
#include "common/test_support.h"
#include "f3f/f3f_run.h"
#include "fdm/generic.h"
#include "input/controls.h"
#include "settings/settings.h"

namespace {

const double pi = 3.141592653589793;

double wrap(double a) {
    while (a > pi) a -= 2 * pi;
    while (a < -pi) a += 2 * pi;
    return a;
}

double clamp(double v, double limit) { return std::max(-limit, std::min(limit, v)); }

// Bank-to-turn along the slope: the heading that makes good the wanted ground track against the
// wind, a bank for the heading error, and the elevator for the height.
struct Autopilot {
    int direction = +1;             // +1 toward +x (north), -1 toward -x
    double turn_beyond = 200.0;     // ft past the centre where the glider turns back
    double target_y = 45.0;         // ft: over the slope face, in the best lift
    double target_z = 140.0;        // ft

    void fly() {
        const Generic& g = generic_;
        const double x = g.field_position_v[0], y = g.field_position_v[1], z = g.field_position_v[2];
        if (direction > 0 && x > turn_beyond) direction = -1;
        if (direction < 0 && x < -turn_beyond) direction = +1;
        // Wanted ground velocity (north, east), then the air velocity that gives it.
        const double wind_north = g.wind_local_v[0], wind_east = g.wind_local_v[1];
        const double ground_north = direction * 75.0;
        const double ground_east = clamp(0.6 * (target_y - y), 25.0);
        const double heading = std::atan2(ground_east - wind_east, ground_north - wind_north);
        const double heading_error = wrap(heading - g.euler_angles_v[2]);
        const double bank = clamp(1.5 * heading_error, 1.1);
        const double phi = g.euler_angles_v[0], theta = g.euler_angles_v[1];
        const double p = g.omega_body_v[0], q = g.omega_body_v[1];
        pilot_controls.aileron = float(clamp(0.8 * (bank - phi) - 0.08 * p, 0.5));
        const double climb = -g.v_local_ground_v[2];
        double theta_wanted = clamp(-0.01 * (z - target_z) - 0.02 * climb, 0.25);
        if (g.airspeed < 40.0) theta_wanted -= 0.02 * (40.0 - g.airspeed);
        // Positive elevator pitches down; more up elevator in a bank to hold the nose.
        const double turn_pull = 0.08 * (1.0 / std::max(0.3, std::cos(phi)) - 1.0);
        pilot_controls.elevator = float(clamp(-1.5 * (theta_wanted - theta) + 0.15 * q - turn_pull, 0.5));
        pilot_controls.rudder = 0.0f;
    }
};

TEST(F3fEndToEnd, AutopilotFliesACompleteRunAtTheSeaCliff) {
    reset_all_state();
    TempDir dir;
    dir.write("f3f.cfg", read_text_file(source_path("data/f3f.cfg")));
    dir.write("k2-f3f.air", read_text_file(source_path("data/k2-f3f.air")));
    char arg0[] = "f3f-sim";
    char* argv[] = {arg0};
    capture_stdout([&] { headless_start(1, argv); });
    ASSERT_EQ(sim_settings.location, CAPE_COD);
    ASSERT_EQ(sim_settings.start_side, 1);

    Autopilot autopilot;
    double lowest = 1e9;
    const std::string output = capture_stdout([&] {
        while (run_finished == 0 && headless_time_s() < 180.0) {
            autopilot.fly();
            headless_frame(10);
            lowest = std::min(lowest, generic_.field_position_v[2]);
        }
    });
    ASSERT_EQ(run_finished, 1) << "legs " << leg_count << " at t " << headless_time_s() << " x "
                               << generic_.field_position_v[0] << " y " << generic_.field_position_v[1] << " z "
                               << generic_.field_position_v[2];
    for (int k = 1; k <= 10; ++k)
        EXPECT_NE(output.find("Base: " + std::to_string(k) + ", time: "), std::string::npos) << k;
    const std::string scores = dir.read(score_file_name);
    EXPECT_EQ(std::count(scores.begin(), scores.end(), '\n'), 1);
    EXPECT_NE(scores.find(", Run: "), std::string::npos);
    EXPECT_NE(scores.find("s, penalty "), std::string::npos);
    EXPECT_NE(scores.find(", Start from ground\n"), std::string::npos);
    EXPECT_GT(lowest, 100.0);  // it stayed above the hilltop all the way
    RecordProperty("run_time_ms", final_time_ms);
    RecordProperty("penalties", penalty_count);
    std::printf("run %s", scores.c_str());
}

}  // namespace
