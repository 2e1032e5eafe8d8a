// A full F3F run flown headless at the sea cliff by a simple autopilot: out through the start
// base, back into the course and ten legs, turning at the bases and holding height and place in
// the slope lift.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "app/headless.h"
#include "common/autopilot.h"
#include "common/test_support.h"
#include "f3f/f3f_run.h"
#include "fdm/generic.h"
#include "input/controls.h"
#include "settings/settings.h"

namespace {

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
