// The shipped glider on its gear, flown headless.
#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "app/headless.h"
#include "common/test_support.h"
#include "fdm/generic.h"

namespace {

void drop(const char* location, double height_ft, double speed) {
    reset_all_state();
    std::string cfg = read_text_file(source_path("data/f3f.cfg"));
    cfg.replace(cfg.find("location CAPE_COD"), 17, std::string("location ") + location);
    cfg.replace(cfg.find("wind_velocity 30"), 16, "wind_velocity 0");
    TempDir dir;
    dir.write("f3f.cfg", cfg);
    dir.write("k2-f3f.air", read_text_file(source_path("data/k2-f3f.air")) + "initial_altitude " +
                                std::to_string(height_ft) + " drop\ninitial_velocity " + std::to_string(speed) + " speed\n");
    char arg0[] = "f3f-sim";
    char* argv[] = {arg0};
    capture_stdout([&] { headless_start(1, argv); });
}

// Flies s seconds and returns the highest and lowest height seen in the last second.
void settle(double seconds, double* low, double* high) {
    *low = 1e9;
    *high = -1e9;
    while (headless_time_s() < seconds) {
        headless_frame(10);
        const double z = generic_.field_position_v[2];
        ASSERT_TRUE(std::isfinite(z));
        if (headless_time_s() > seconds - 1.0) {
            *low = std::fmin(*low, z);
            *high = std::fmax(*high, z);
        }
    }
}

TEST(Landing, DroppedOnTheFieldComesToRestOnItsGear) {
    drop("DAVIS", 2.0, 0.0);
    double low, high;
    settle(10.0, &low, &high);
    const Generic& g = generic_;
    EXPECT_LT(high - low, 0.01) << "still bouncing";
    EXPECT_GT(low, 0.0) << "sank through the ground";
    EXPECT_LT(high, 0.5) << "rests on its skids, not in the air";
    double speed2 = 0.0;
    for (double v : g.v_local_ground_v) speed2 += v * v;
    EXPECT_LT(std::sqrt(speed2), 0.05);
}

TEST(Landing, RestsOnTheHilltopAtTheSeaCliff) {
    drop("CAPE_COD", 1.0, 0.0);
    double low, high;
    settle(10.0, &low, &high);
    EXPECT_NEAR(low, 100.3, 0.3);
    EXPECT_LT(high - low, 0.01);
    EXPECT_LT(generic_.field_position_v[1], 0.0) << "still on the plateau";
}

TEST(Landing, SlidesToAStopAfterALandingRun) {
    drop("DAVIS", 0.4, 40.0);
    double low, high;
    settle(30.0, &low, &high);
    EXPECT_LT(generic_.ground_speed, 0.1);
    EXPECT_GT(low, 0.0);
}

}  // namespace
