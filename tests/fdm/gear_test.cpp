#include <cmath>
#include <gtest/gtest.h>

#include "aircraft/shape_blocks.h"
#include "common/test_support.h"
#include "fdm/gear.h"
#include "fdm/generic.h"
#include "settings/settings.h"

namespace {

// Level, heading north (body axes = local axes), the reference point `height` ft up at the
// site origin, moving over the ground at (north, east, down) ft/s; one gear point at `at`.
void contact(double height, double north, double east, double down, double braking = 0.0,
             const std::array<double, 3>& at = {0, 0, 0}) {
    reset_all_state();
    Generic& g = generic_;
    for (int i = 0; i < 3; ++i) g.local_to_body_m[i][i] = 1.0;
    g.site_position_v[2] = height;
    g.v_local_ground_v[0] = north;
    g.v_local_ground_v[1] = east;
    g.v_local_ground_v[2] = down;
    LandingGear& gear = landing_gear;
    gear.gear_count = 1;
    gear.locations = {at};
    gear.springiness = {100.0};
    gear.damping = {0.0};
    gear.braking = {braking};
    gear.steerability = {{0, 0}};
    gear.steer_angle = {0.0};
}

TEST(Gear, WithoutGearNoForce) {
    reset_all_state();
    generic_.site_position_v[2] = -5.0;
    gear_model();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(generic_.gear_force_v[k], 0.0);
        EXPECT_EQ(generic_.gear_moment_v[k], 0.0);
    }
}

TEST(Gear, PenetrationPushesUpAndRollingFrictionFadesOutAtRest) {
    // Columns: speed along the wheel (ft/s, north), expected friction along it (lb) under the
    // 10 lb of the spring: 0.01 of it when rolling, fading linearly to 0 below 0.5 ft/s, so a
    // glider at rest is not pushed back and forth between steps.
    const double cases[][2] = {{0.0, 0.0}, {0.25, -0.05}, {0.5, -0.1}, {2.0, -0.1}, {-0.25, 0.05}, {-2.0, 0.1}};
    for (const auto& c : cases) {
        contact(-0.1, c[0], 0, 0);
        gear_model();
        EXPECT_NEAR(generic_.gear_force_v[2], -10.0, 1e-9) << c[0];  // upward, body z is down
        EXPECT_NEAR(generic_.gear_force_v[0], c[1], 1e-9) << c[0];
        EXPECT_NEAR(generic_.gear_force_v[1], 0.0, 1e-12) << c[0];
    }
    contact(0.0, 0, 0, 0);  // exactly at the ground: no force
    gear_model();
    EXPECT_EQ(generic_.gear_force_v[2], 0.0);
}

TEST(Gear, SideFrictionRisesOverItsBandThenSlides) {
    // Columns: sideways speed (ft/s, east), expected side friction coefficient.
    const double cases[][2] = {{0.05, 0.0}, {0.55, 0.4}, {0.9999, 0.79991}, {1.0, 0.55}, {3.0, 0.55}, {-0.55, 0.4}};
    for (const auto& c : cases) {
        contact(-0.1, 0, c[0], 0);
        gear_model();
        // The friction opposes the sideways motion with μ times the 10 lb of the spring.
        EXPECT_NEAR(generic_.gear_force_v[1], -std::copysign(10.0 * c[1], c[0]), 1e-4) << c[0];
    }
}

// Off north the wheel still points the way the glider heads: a slide along the heading meets the
// rolling friction only, a slide to the glider's right the side friction only, pushing left.
TEST(Gear, FrictionFollowsTheHeadingOffNorth) {
    const double d = 3.141592653589793 / 180.0;
    // Columns: heading (degrees), speed along the heading, speed to the right (ft/s), expected
    // body x and y forces (lb) under the 10 lb of the spring.
    const double cases[][5] = {{60, 0, 3, 0, -5.5}, {60, 2, 0, -0.1, 0}, {200, 2, 3, -0.1, -5.5},
                               {310, -2, -0.55, 0.1, 4.0}, {135, 0.25, 3, -0.05, -5.5}};
    for (const auto& c : cases) {
        const double psi = c[0] * d, cp = std::cos(psi), sp = std::sin(psi);
        contact(-0.1, c[1] * cp - c[2] * sp, c[1] * sp + c[2] * cp, 0);
        double(*t)[3] = generic_.local_to_body_m;
        t[0][0] = cp, t[0][1] = sp;  // body x: the heading
        t[1][0] = -sp, t[1][1] = cp;  // body y: to the right of it
        gear_model();
        EXPECT_NEAR(generic_.gear_force_v[0], c[3], 1e-4) << "heading " << c[0];
        EXPECT_NEAR(generic_.gear_force_v[1], c[4], 1e-4) << "heading " << c[0];
        EXPECT_NEAR(generic_.gear_force_v[2], -10.0, 1e-9) << "heading " << c[0];
    }
}

TEST(Gear, BrakingBlendsRollingIntoBrakingFriction) {
    contact(-0.1, 2.0, 0, 0, 0.5);
    gear_model();
    EXPECT_NEAR(generic_.gear_force_v[0], -10.0 * 0.305, 1e-9);
}

TEST(Gear, DamperOpposesTheVerticalSpeed) {
    contact(-0.1, 0, 0, 1.0);
    landing_gear.damping = {5.0};
    gear_model();
    EXPECT_NEAR(generic_.gear_force_v[2], -15.0, 1e-9);  // sinking at 1 ft/s adds 5 lb upward
}

TEST(Gear, SeaCliffProfile) {
    // Columns: east (ft), ground height (ft).
    const double cases[][2] = {{-10, 100.1}, {0, 100.1}, {50, 50.1}, {100, 0.1}, {120, 0}, {150, 0}, {200, -2}};
    for (const auto& c : cases) EXPECT_NEAR(ground_height(0.0, c[0]), c[1], 1e-12) << c[0];
}

TEST(Gear, GroundIsProfiledOnlyAtTheSeaCliff) {
    for (int location : {DAVIS, ZAREROZI, CAPE_COD}) {
        contact(50.0, 0, 0, 0);
        sim_settings.location = location;
        generic_.site_position_v[1] = 50.0;  // half way down the slope
        gear_model();
        if (location == CAPE_COD)
            EXPECT_LT(generic_.gear_force_v[2], 0.0) << "the slope at 50.1 ft holds the point at 50 ft";
        else
            EXPECT_EQ(generic_.gear_force_v[2], 0.0);
    }
}

TEST(Gear, PointAheadOfTheCentreOfGravityRaisesTheNose) {
    contact(-0.1, 0, 0, 0, 0.0, {1.0, 0.0, 0.0});
    gear_model();
    EXPECT_GT(generic_.gear_moment_v[1], 0.0);  // positive pitching moment: nose up
    EXPECT_NEAR(generic_.gear_moment_v[1], 10.0, 1e-6);
}

}  // namespace
