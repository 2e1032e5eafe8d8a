// The shipped glider on its gear, flown headless.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "app/headless.h"
#include "common/test_support.h"
#include "fdm/flight_model.h"
#include "f3f/f3f_run.h"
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
    drop("DAVIS", 0.6, 0.0);  // its skids meet the ground at about 6 ft/s: a hard landing, not yet a crash
    double low, high;
    settle(10.0, &low, &high);
    const Generic& g = generic_;
    EXPECT_LT(high - low, 0.01) << "still bouncing";
    EXPECT_GT(low, 0.0) << "sank through the ground";
    EXPECT_LT(high, 0.5) << "rests on its skids, not in the air";
    double speed2 = 0.0;
    for (double v : g.v_local_ground_v) speed2 += v * v;
    EXPECT_LT(std::sqrt(speed2), 0.05);
    EXPECT_EQ(flight_crashed, 0) << "a drop onto the skids is a landing";
}

TEST(Landing, RestsOnTheHilltopAtTheSeaCliff) {
    drop("CAPE_COD", 0.6, 0.0);
    double low, high;
    settle(10.0, &low, &high);
    EXPECT_NEAR(low, 100.3, 0.3);
    EXPECT_LT(high - low, 0.01);
    EXPECT_LT(generic_.field_position_v[1], 0.0) << "still on the plateau";
    EXPECT_EQ(flight_crashed, 0);
}

TEST(Landing, SlidesToAStopAfterALandingRun) {
    drop("DAVIS", 0.4, 40.0);
    double low, high;
    settle(30.0, &low, &high);
    EXPECT_LT(generic_.ground_speed, 0.1);
    EXPECT_GT(low, 0.0);
    EXPECT_EQ(flight_crashed, 0) << "a slide on the skids at 40 ft/s is a landing";
}

// The glider meets the ground with a given velocity (ground-relative, north, east, down, ft/s) and
// attitude: near the ground it starts with its belly skid just touching (0.005 ft in), so that it
// meets the ground at that velocity before its lift can carry it off.
struct Impact {
    const char* name;
    const char* site;
    double east_ft;               // where across the field (the beach at the sea cliff lies beyond 100 ft)
    double height_ft;             // of the centre of gravity above the ground there
    double north, east, down;     // ft/s
    double pitch_deg, roll_deg;
    bool crash;
    double speed;                 // the impact speed the message gives, ft/s (when it crashes)
};

TEST(Crash, TheGroundMetTooHardEndsTheFlightWhereItHit) {
    // Columns: case, site, east, height, velocity north/east/down, pitch, roll, crash, impact speed.
    // A skid sits 0.22 ft below the centre of gravity, a wing tip 0.22 ft above it.
    const Impact cases[] = {
        {"a landing glide", "DAVIS", 0, 0.215, 50, 0, 2, 0, 0, false, 0},
        {"7.5 ft/s into the ground", "DAVIS", 0, 0.215, 30, 0, 7.5, 0, 0, false, 0},
        {"8.5 ft/s into the ground", "DAVIS", 0, 0.215, 30, 0, 8.5, 0, 0, true, 31},
        {"79 ft/s along the ground", "DAVIS", 0, 0.215, 79, 0, 1, 0, 0, false, 0},
        {"81 ft/s along the ground", "DAVIS", 0, 0.215, 81, 0, 1, 0, 0, true, 81},
        {"a hard sideways slide", "DAVIS", 0, 0.215, 10, 85, 1, 0, 0, true, 86},
        {"a dive into the beach", "CAPE_COD", 150, 1.5, 91, 0, 52.5, -30, 0, true, 105},
        {"a nose-in at DAVIS", "DAVIS", 0, 1.5, 0, 0, 196, -88, 0, true, 196},
    };
    for (const Impact& c : cases) {
        drop(c.site, 50.0, 0.0);
        Generic& g = generic_;
        g.geodetic_position_v[1] = c.east_ft / 20925646.0;  // the field's east from the longitude
        g.geodetic_position_v[2] = c.height_ft;  // the field and the beach are at 0 ft
        g.euler_angles_v[0] = c.roll_deg * 3.141592653589793 / 180.0;
        g.euler_angles_v[1] = c.pitch_deg * 3.141592653589793 / 180.0;
        g.euler_angles_v[2] = 0.0;
        g.v_local_v[0] = c.north;
        g.v_local_v[1] = c.east;
        g.v_local_v[2] = c.down;
        init_flight_model(step_dt);
        std::string said;
        said = capture_stdout([] {
            for (int frame = 0; frame < 300 && !flight_crashed; ++frame) headless_frame(10);
        });
        EXPECT_EQ(flight_crashed, c.crash ? 1 : 0) << c.name << ": " << said;
        if (!c.crash) continue;
        EXPECT_NEAR(crash_speed, c.speed, 2.0) << c.name;
        char line[96];
        // The shipped settings show metric units: the impact speed in km/h.
        std::snprintf(line, sizeof line, "Crashed at %.0f km/h: press R to fly again\n", crash_speed * 0.3048 * 3.6);
        EXPECT_NE(said.find(line), std::string::npos) << c.name << ": " << said;
        line[std::strlen(line) - 1] = '\0';
        EXPECT_STREQ(f3f_status_text, line) << c.name << ": the screen says it";
        // It stays where it hit.
        const double x = g.field_position_v[0], y = g.field_position_v[1], z = g.field_position_v[2];
        for (int frame = 0; frame < 100; ++frame) headless_frame(10);
        EXPECT_EQ(g.field_position_v[0], x) << c.name;
        EXPECT_EQ(g.field_position_v[1], y) << c.name;
        EXPECT_EQ(g.field_position_v[2], z) << c.name;
    }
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
