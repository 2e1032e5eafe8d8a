#include <cmath>
#include <gtest/gtest.h>

#include "aircraft/aircraft_file.h"
#include "app/idle_loop.h"
#include "app/keys.h"
#include "common/test_support.h"
#include "environment/flying_site.h"
#include "environment/slope_flow.h"
#include "environment/turbulence.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "settings/settings.h"

namespace {

// The shipped glider at DAVIS in a steady wind, flight started.
void start_flight(float dt) {
    reset_all_state();
    capture_stdout([] { read_airplane_file(source_path("data/k2-f3f.air").c_str()); });
    sim_settings.location = DAVIS;
    sim_settings.dt = dt;
    sim_settings.wind_velocity = 20.0f;
    sim_settings.wind_direction = 270.0f;
    aircraft_data.initial_altitude = 500.0f;
    reset_flight();
}

// The flight moved to a shipped site file, `file` (data/NAME.site) loaded and flown.
bool fly_shipped_site(const char* file, const char* name, std::string* why) {
    TempDir dir;
    dir.write(file, read_text_file(source_path(std::string("data/") + file)));
    if (!load_site_file_named(name, why)) return false;
    sim_settings.location = SITE_FILE;
    return true;
}

TEST(IdleLoop, FirstCallRebasesAndRunsNoStepButSamplesTheWind) {
    start_flight(0.01f);
    EXPECT_EQ(run_idle_frame(123456), 0);
    EXPECT_EQ(clock_base_ms, 123456);
    EXPECT_EQ(restart_clock, 0);
    // Wind of 20 ft/s toward -y (west): east component -20.
    EXPECT_NEAR(generic_.wind_local_v[1], -20.0, 1e-4);
    EXPECT_EQ(run_idle_frame(123456 + 25), 2);
}

TEST(IdleLoop, ShortFramesCarryTheirTime) {
    start_flight(0.01f);
    run_idle_frame(1000);
    const int steps[] = {run_idle_frame(1004), run_idle_frame(1008), run_idle_frame(1012),
                         run_idle_frame(1016), run_idle_frame(1020)};
    EXPECT_EQ(steps[0], 0);
    EXPECT_EQ(steps[1], 0);
    EXPECT_EQ(steps[2], 1);  // 12 ms not yet simulated: one step of 10 ms, 2 ms carried
    EXPECT_EQ(steps[3], 0);
    EXPECT_EQ(steps[4], 1);
}

// Step counts follow the wall time for both single-precision step lengths of the edge cases.
TEST(IdleLoop, StepsFollowWallTimeOverALongRun) {
    for (float dt : {0.01f, 0.025f, 0.005f}) {
        start_flight(dt);
        int now = 0;
        run_idle_frame(now);
        long total_steps = 0;
        unsigned pseudo = 7;
        for (int frame = 0; frame < 20000; ++frame) {
            pseudo = pseudo * 1103515245u + 12345u;
            now += 1 + int((pseudo >> 16) % 40);  // frames of 1 to 40 ms
            total_steps += run_idle_frame(now);
        }
        const double expected = now * 0.001 / double(dt);
        EXPECT_LE(std::fabs(total_steps - expected), 1.0) << "dt " << dt << " wall " << now << " ms";
    }
}

TEST(IdleLoop, HundredStepsOfTenMillisecondsConsumeASecond) {
    start_flight(0.01f);
    run_idle_frame(0);
    EXPECT_EQ(run_idle_frame(1000), 100);
    EXPECT_NEAR(consumed_ms, 1000.0, 1e-3);  // not 900, as truncating each step to 9 ms would give
}

TEST(IdleLoop, PausedTimeIsNotSimulated) {
    start_flight(0.01f);
    run_idle_frame(0);
    run_idle_frame(500);
    EXPECT_EQ(apply_mouse_button(BUTTON_RIGHT, 1), -1);  // pause: the toolkit removes the idle call
    EXPECT_EQ(apply_mouse_button(BUTTON_RIGHT, 0), 0);
    EXPECT_EQ(apply_mouse_button(BUTTON_LEFT, 1), +1);   // resume
    const double x_before = generic_.field_position_v[0];
    const double y_before = generic_.field_position_v[1];
    EXPECT_EQ(run_idle_frame(60500), 0);  // a minute later: re-based, nothing simulated
    EXPECT_EQ(generic_.field_position_v[0], x_before);
    EXPECT_EQ(generic_.field_position_v[1], y_before);
    EXPECT_EQ(run_idle_frame(60520), 2);
}

// The gradient held over a frame's steps, against the sea cliff's slope lift worked by hand: in
// the fade band (100 to 250 ft) the air rises at 0.4 v sin²(y + 40°) (1 - (z - 100) / 150), so
// the down component changes both across the slope (y) and with height (z), and not along it.
TEST(IdleLoop, WindGradientOfAKnownFieldInItsColumns) {
    start_flight(0.01f);
    sim_settings.location = CAPE_COD;
    sim_settings.dynamic_soaring = 0;
    const double v = sim_settings.wind_velocity, y = 10.0, z = 150.0;
    generic_.field_position_v[0] = 0.0;
    generic_.field_position_v[1] = y;
    generic_.field_position_v[2] = z;
    sample_wind();
    const double deg = 3.141592653589793 / 180.0;
    const double s = std::sin((y + 40.0) * deg), c = std::cos((y + 40.0) * deg);
    const double fade = 1.0 - (z - 100.0) / 150.0;
    const double d_down_dy = -0.4 * v * 2.0 * s * c * deg * fade;
    const double d_down_dz = 0.4 * v * s * s / 150.0;
    const double* g = generic_.wind_gradient_v;  // row k: d(north, east, down)[k] / d(x, y, z)
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(g[k], 0.0, 1e-4) << "the horizontal wind is even, entry " << k;
    EXPECT_NEAR(g[6], 0.0, 1e-6) << "nothing changes along the slope";
    EXPECT_NEAR(g[7], d_down_dy, 1e-3 * std::fabs(d_down_dy)) << "across the slope";
    EXPECT_NEAR(g[8], d_down_dz, 1e-3 * std::fabs(d_down_dz)) << "with height";
    EXPECT_GT(std::fabs(d_down_dy - d_down_dz), 0.05) << "the two columns differ";
}

// The wind's shear over a surface: a log profile whose wind at wind_height is the settings'. Over
// the empty field's grass with wind_shear TRUE the sampled wind at 3, 32.8 and 200 ft follows
// ln(h / z0) / ln(32.8 ft / z0); with it FALSE (as shipped) the field is the steady one exactly.
TEST(IdleLoop, TheWindGrowsWithHeightAsOverItsSurface) {
    const double z0 = surface_roughness_ft(SURFACE_GRASS);
    for (const bool shear : {false, true}) {
        for (const double h : {3.0, 32.8, 200.0}) {
            start_flight(0.01f);
            sim_settings.location = ZAREROZI;
            sim_settings.thermal_density = 0.0f;
            sim_settings.wind_shear = shear ? 1 : 0;
            generic_.field_position_v[0] = 0.0;
            generic_.field_position_v[1] = 0.0;
            generic_.field_position_v[2] = h;
            sample_wind();
            const double speed = std::hypot(generic_.wind_local_v[0], generic_.wind_local_v[1]);
            const double expected = shear ? 20.0 * std::log((h + z0) / z0) / std::log((32.8 + z0) / z0) : 20.0;
            EXPECT_NEAR(speed, expected, 1e-6) << h << " ft" << (shear ? ", sheared" : "");
        }
    }
}

// Over a site file's slope the air carries the wind of the height it came from upstream (its
// streamline's, from the flow's stream function), always: far in front its own height's, over
// RIDGE's edge at 15 ft the wind of 22 ft over the valley (the streamlines crowd over the crest),
// so the wind there is less than the unsheared flow's and 100 ft up more.
TEST(IdleLoop, OverASiteFileTheAirKeepsTheWindOfItsHeightUpstream) {
    start_flight(0.01f);
    sim_settings.thermal_density = 0.0f;
    std::string why;
    ASSERT_TRUE(fly_shipped_site("ridge.site", "RIDGE", &why)) << why;
    const SlopeFlow& flow = flying_site_flow;
    EXPECT_NEAR(slope_flow_upstream_height(flow, flying_site, 4000.0, 40.0), 40.0, 0.5) << "far in front, its own height";
    const double over_edge = slope_flow_upstream_height(flow, flying_site, 0.0, 215.0);
    EXPECT_GT(over_edge, 15.0 * 1.2);
    EXPECT_LT(over_edge, 15.0 * 1.6);
    const double z0 = surface_roughness_ft(SURFACE_GRASS);
    for (const double above : {15.0, 100.0}) {
        generic_.field_position_v[0] = 0.0;
        generic_.field_position_v[1] = 0.0;
        generic_.field_position_v[2] = 200.0 + above;
        sample_wind();
        const double sheared = generic_.wind_local_v[1];
        double u, w;
        slope_flow_at(flow, flying_site, 0.0, 200.0 + above, &u, &w);
        const double up = slope_flow_upstream_height(flow, flying_site, 0.0, 200.0 + above);
        const double factor = std::log((up + z0) / z0) / std::log((32.8 + z0) / z0);
        EXPECT_NEAR(sheared, 20.0 * u * factor, 1e-3) << above << " ft over the edge";
        if (above < 20.0) EXPECT_LT(factor, 1.0);
        else EXPECT_GT(factor, 1.1);
    }
}

// In the separated bubble behind SEACLIFF's edge the air tumbles: 3 ft over the cliff top 40 ft
// behind the edge its gusts are twice those 3 ft over the same grass 600 ft further back.
TEST(IdleLoop, TheAirInTheBubbleBehindASteepEdgeIsTwiceAsRough) {
    start_flight(0.01f);
    sim_settings.thermal_density = 0.0f;
    sim_settings.turbulence = 1.0f;
    std::string why;
    ASSERT_TRUE(fly_shipped_site("seacliff.site", "SEACLIFF", &why)) << why;
    const auto deviation = [](double across) {
        generic_.field_position_v[0] = 0.0;
        generic_.field_position_v[1] = across;
        generic_.field_position_v[2] = site_ground_height(flying_site, across) + 3.0;
        generic_.airspeed = 60.0;
        double sum = 0.0, squares = 0.0;
        const int n = 200000;  // 2000 s of frames, the glider held there
        for (int i = 0; i < n; ++i) {
            sample_wind(0.01);
            sum += generic_.wind_local_v[2];
            squares += generic_.wind_local_v[2] * generic_.wind_local_v[2];
        }
        const double mean = sum / n;
        return std::sqrt(squares / n - mean * mean);
    };
    ASSERT_EQ(slope_flow_separated(flying_site_flow, flying_site, -40.0, site_ground_height(flying_site, -40.0) + 3.0, -1.0), 1.0);
    const double inside = deviation(-40.0), outside = deviation(-640.0);
    EXPECT_NEAR(inside / outside, 2.0, 0.3) << inside << " ft/s in the bubble, " << outside << " ft/s outside it";
}

// The ground stops the air moving through it: over the empty field's grass in light turbulence
// the vertical gust's deviation is the model's from 10 ft up (the same at 40 ft), and below 10 ft
// falls as (h / 10 ft)^(1/3): at 2.5 ft 0.63 of it, at 0.3 ft 0.31; the gusts along the ground
// keep theirs.
TEST(IdleLoop, TheGroundBlocksTheVerticalGust) {
    const auto deviations = [](double h, double* along) {
        start_flight(0.01f);
        sim_settings.location = ZAREROZI;
        sim_settings.thermal_density = 0.0f;
        sim_settings.turbulence = 1.0f;
        generic_.field_position_v[0] = 0.0;
        generic_.field_position_v[1] = 0.0;
        generic_.field_position_v[2] = h;
        generic_.airspeed = 60.0;
        double sum[2] = {0.0, 0.0}, squares[2] = {0.0, 0.0};
        const int n = 100000;  // 1000 s of frames, the glider held there
        for (int i = 0; i < n; ++i) {
            sample_wind(0.01);
            const double value[2] = {generic_.wind_local_v[2], std::hypot(generic_.wind_local_v[0], generic_.wind_local_v[1])};
            for (int k = 0; k < 2; ++k) sum[k] += value[k], squares[k] += value[k] * value[k];
        }
        double sd[2];
        for (int k = 0; k < 2; ++k) sd[k] = std::sqrt(squares[k] / n - sum[k] * sum[k] / (double(n) * n));
        *along = sd[1];
        return sd[0];
    };
    double along_10, along;
    const double at_10 = deviations(10.0, &along_10);
    EXPECT_NEAR(at_10, 0.1 * 20.0, 0.2) << "a tenth of the wind at 10 ft";
    EXPECT_NEAR(deviations(40.0, &along) / at_10, 1.0, 0.1) << "full above 10 ft";
    for (const double h : {2.5, 0.3}) {
        EXPECT_NEAR(deviations(h, &along) / at_10, std::cbrt(h / 10.0), 0.01) << h << " ft";
        EXPECT_NEAR(along, along_10, 1e-9) << h << " ft: the gusts along the ground";
    }
}

}  // namespace
