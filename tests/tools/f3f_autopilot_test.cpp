// A full F3F run flown headless at the sea cliff by a simple autopilot: out through the start
// base, back into the course and ten legs, turning at the bases and holding height and place in
// the slope lift.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "app/headless.h"
#include "app/keys.h"
#include "common/autopilot.h"
#include "common/test_support.h"
#include "recording/record_file.h"
#include "f3f/f3f_run.h"
#include "fdm/generic.h"
#include "input/controls.h"
#include "settings/settings.h"

namespace {

// The program's start-up, headless, with the shipped settings and glider in the folder.
void start_with_the_shipped_files(const TempDir& dir) {
    reset_all_state();
    start_headless(dir, shipped_file("f3f.cfg"), shipped_file("k2-f3f.air"));
}

TEST(F3fEndToEnd, AutopilotFliesACompleteRunAtTheSeaCliff) {
    TempDir dir;
    start_with_the_shipped_files(dir);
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
    EXPECT_EQ(dir.read(score_file_name), "") << "the line waits for the end of the flight";
    capture_stdout([] { apply_key('R'); });  // flown again: the line as it stands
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

// The autopilot's run flown again by f3f-sim from the controls it gave each frame: the flight
// is the same bit for bit, so f3f-sim's own recording step and key handling are what is tested.
TEST(F3fEndToEnd, StoredRecordingOfAFastDisplayHoldsTheWholeRun) {
    TempDir dir;
    start_with_the_shipped_files(dir);
    Autopilot autopilot;
    std::string controls;
    capture_stdout([&] {
        while (run_finished == 0 && headless_time_s() < 180.0) {
            autopilot.fly();
            char row[160];
            std::snprintf(row, sizeof row, "%.3f,%.9g,%.9g,%.9g,%.9g\n", headless_time_s(), pilot_controls.elevator,
                          pilot_controls.aileron, pilot_controls.rudder, pilot_controls.throttle);
            controls += row;
            headless_frame(4);  // 250 frames a second, as the software renderer draws them
        }
    });
    ASSERT_EQ(run_finished, 1);
    const int final_ms = final_time_ms;
    ASSERT_GT(final_ms, 60000);
    dir.write("controls.csv", controls);
    const double end_s = headless_time_s() + 1.0;
    char command[512];
    std::snprintf(command, sizeof command, "%s --seconds %.3f --frame-ms 4 --controls controls.csv --keys %.3f:S > out.txt",
                  run_path("f3f-sim").c_str(), end_s, end_s - 0.5);
    ASSERT_EQ(std::system(command), 0);
    char name[64];
    std::snprintf(name, sizeof name, "Record_%5.0f", double(final_ms));
    RecordFile stored;
    std::string error;
    ASSERT_TRUE(read_record_file(name, stored, &error)) << error << " in: " << dir.read("out.txt").substr(0, 300);
    EXPECT_EQ(stored.site, "CAPE_COD");
    const int samples = int(stored.samples.size()), first_ms = stored.samples.front().time_ms,
              last_ms = stored.samples.back().time_ms;
    EXPECT_LT(first_ms, 20);
    EXPECT_GE(last_ms, final_ms);
    EXPECT_GE(samples, final_ms / 20);  // a sample per 20 ms of the run
}

}  // namespace
