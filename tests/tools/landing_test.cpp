// The shipped glider on its gear, flown headless.
#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "app/headless.h"
#include "common/test_support.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"

namespace {

void drop(const char* location, double height_ft, double speed) {
    reset_all_state();
    std::string cfg = shipped_file("f3f.cfg");
    cfg.replace(cfg.find("location CAPE_COD"), 17, std::string("location ") + location);
    cfg.replace(cfg.find("wind_velocity 30"), 16, "wind_velocity 0");
    cfg.replace(cfg.find("thermal_density 0.000001"), 24, "thermal_density 0");
    TempDir dir;
    start_headless(dir, cfg,
                   shipped_file("k2-f3f.air") + "initial_altitude " + std::to_string(height_ft) + " drop\ninitial_velocity " +
                       std::to_string(speed) + " speed\n");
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

namespace {

// The glider set by hand at field (x, y, height) ft, heading psi (rad), moving over the ground
// at `speed` ft/s along its heading, level, with the flight model primed there.
void place(double x, double y, double height, double psi, double speed) {
    reset_flight();
    Generic& g = generic_;
    const double radius = g.sea_level_radius;
    g.geodetic_position_v[0] = x / radius;
    g.geodetic_position_v[1] = y / radius;
    g.geodetic_position_v[2] = height;
    g.euler_angles_v[0] = g.euler_angles_v[1] = 0.0;
    g.euler_angles_v[2] = psi;
    g.v_local_v[0] = speed * std::cos(psi);
    g.v_local_v[1] = speed * std::sin(psi);
    g.v_local_v[2] = 0.0;
    for (double& w : g.omega_body_v) w = 0.0;
    init_flight_model(step_dt);
}

const double west = 1.5 * 3.141592653589793;  // heading toward the land (-y)

// Still air at the sea cliff, no thermals.
void still_sea_cliff() { drop("CAPE_COD", 1.0, 0.0); }

TEST(Ground, SlidingUpTheCliffNeverRisesAboveItsEnergy) {
    // From the beach toward the cliff at 50 and at 30 ft/s: in still air nothing adds energy,
    // so the highest point is at most v²/2g above the start.
    for (const double speed : {50.0, 30.0}) {
        still_sea_cliff();
        place(0.0, 130.0, 0.3, west, speed);
        double highest = -1e9;
        while (headless_time_s() < 15.0) {
            headless_frame(10);
            highest = std::fmax(highest, generic_.field_position_v[2]);
        }
        EXPECT_LT(highest, 0.3 + speed * speed / (2 * 32.174)) << speed << " ft/s";
        EXPECT_GT(generic_.field_position_v[1], 0.0) << speed << " ft/s: it ended on the plateau";
    }
}

TEST(Ground, StepFromTheSeaToTheBeachAddsNoEnergy) {
    // Sliding on the sea into the 2 ft step up to the beach at 8 ft/s: its energy height
    // (height plus v²/2g) may only fall; the step must not throw it up onto the beach.
    still_sea_cliff();
    place(0.0, 152.5, -1.75, west, 8.0);
    const Generic& g = generic_;
    auto energy_height = [&] {
        double v2 = 0.0;
        for (double v : g.v_local_ground_v) v2 += v * v;
        return g.field_position_v[2] + v2 / (2 * 32.174);
    };
    headless_frame(10);
    const double start = energy_height();
    double most = start;
    while (headless_time_s() < 10.0) {
        headless_frame(10);
        most = std::fmax(most, energy_height());
    }
    EXPECT_LT(most, start + 0.05);
    EXPECT_LT(g.field_position_v[2], -1.0) << "thrown onto the beach";
}

TEST(Ground, FlownIntoTheSlopeFaceDoesNotEndOnThePlateau) {
    still_sea_cliff();
    place(0.0, 70.0, 45.0, west, 60.0);  // level at 60 ft/s, 15 ft above the face, straight at it
    while (headless_time_s() < 15.0) headless_frame(10);
    const Generic& g = generic_;
    EXPECT_FALSE(g.field_position_v[1] < 0.0 && g.field_position_v[2] > 99.0)
        << "carried onto the plateau: y " << g.field_position_v[1] << " z " << g.field_position_v[2];
}

TEST(Ground, SetDownOnTheSlopeFaceSlidesDownOrStays) {
    still_sea_cliff();
    place(0.0, 50.0, 50.4, west, 0.0);
    double start = -1.0, highest = -1e9;
    while (headless_time_s() < 20.0) {
        headless_frame(10);
        if (start < 0.0 && headless_time_s() >= 1.0) start = generic_.field_position_v[2];
        if (start >= 0.0) highest = std::fmax(highest, generic_.field_position_v[2]);
    }
    EXPECT_LT(highest, start + 0.05) << "it climbed the face";
}

TEST(Ground, AtRestItStaysAtRest) {
    // Columns: site; the glider settles for 5 s, then 60 s are measured.
    for (const char* site : {"DAVIS", "CAPE_COD"}) {
        drop(site, 0.5, 0.0);
        while (headless_time_s() < 5.0) headless_frame(10);
        const Generic& g = generic_;
        const double x0 = g.field_position_v[0], y0 = g.field_position_v[1], psi0 = g.euler_angles_v[2];
        while (headless_time_s() < 65.0) headless_frame(10);
        const double moved = std::hypot(g.field_position_v[0] - x0, g.field_position_v[1] - y0);
        double turned = std::fabs(g.euler_angles_v[2] - psi0);
        if (turned > 3.141592653589793) turned = 2 * 3.141592653589793 - turned;
        EXPECT_LT(moved, 0.1) << site;
        EXPECT_LT(turned * 57.29578, 1.0) << site;
    }
}

}  // namespace
