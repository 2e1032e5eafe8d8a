// The glider drawn from its shape, its shadow on the right plane, and the training aids.
#include <GL/glu.h>
#include <cmath>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "fdm/aerodynamics.h"
#include "fdm/generic.h"
#include "render/aircraft_drawing.h"
#include "render/display.h"
#include "render/render_support.h"
#include "settings/settings.h"

namespace {

const int w = test_window_width, h = test_window_height;

void site(int location) {
    reset_all_state();
    capture_stdout([&] { read_config_file(source_path("data/f3f.cfg").c_str()); });
    sim_settings.location = location;
    sim_settings.use_textures = 0;
    prepare_scene();
}

void pose(double x, double y, double z, double psi, double theta = 0, double phi = 0) {
    generic_.field_position_v[0] = x;
    generic_.field_position_v[1] = y;
    generic_.field_position_v[2] = z;
    generic_.euler_angles_v[0] = phi;
    generic_.euler_angles_v[1] = theta;
    generic_.euler_angles_v[2] = psi;
}

// Materials persist from frame to frame; the second frame shows the steady picture.
Frame steady_frame() {
    draw_frame();
    return draw_frame();
}

bool yellow(const Rgb& c) { return c.r > 120 && c.g > 100 && c.b < 60; }
bool black(const Rgb& c) { return c.r < 12 && c.g < 12 && c.b < 12; }
bool red(const Rgb& c) { return c.r > 150 && c.g < 50 && c.b < 50; }

TEST(AircraftDrawing, GliderIsAtTheCentreOfTheViewAtTheStart) {
    site(CAPE_COD);
    const Frame f = steady_frame();
    f.save_ppm("glider_start.ppm");
    // The view follows the glider: its parts cover the middle of the picture.
    const int covered = f.count(w / 2 - 60, h / 2 - 60, 120, 120, [](const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }) +
                        f.count(w / 2 - 60, h / 2 - 60, 120, 120, yellow);
    EXPECT_GT(covered, 100);
}

TEST(AircraftDrawing, HeadingNorthTheNosePointsAlongPlusX) {
    site(DAVIS);
    // Seen from the pilot (eye at X 0, Z 0) looking east at a glider 40 ft away heading north,
    // the nose (red) is on the left of the picture: +X is to the left when looking toward +Z.
    pose(0.0, 40.0, 4.0, 0.0);
    const Frame f = steady_frame();
    f.save_ppm("glider_north.ppm");
    int left = 0, right = 0;
    for (int y = h / 2 - 80; y < h / 2 + 80; ++y)
        for (int x = 0; x < w; ++x)
            if (red(f.at(x, y))) (x < w / 2 ? left : right) += 1;
    EXPECT_GT(left, 20);
}

// The drawn attitude against the flight model's axes, worked out here from heading, pitch and roll
// (turned in that order): the nose along the body x axis, the left wing along -y, the shape's up
// along -z, each taken from north-east-down into the scene's (north, up, east).
TEST(AircraftDrawing, AttitudeOffNorthFollowsTheBodyAxes) {
    const double d = 3.141592653589793 / 180.0;
    // Columns: heading, pitch, roll (degrees).
    const double cases[][3] = {{0, 0, 0}, {57, 21, 34}, {243, -12, -71}, {130, 63, 160}, {312, -40, 15}};
    for (const auto& c : cases) {
        const double cp = std::cos(c[0] * d), sp = std::sin(c[0] * d);
        const double ct = std::cos(c[1] * d), st = std::sin(c[1] * d);
        const double cf = std::cos(c[2] * d), sf = std::sin(c[2] * d);
        const double x_ned[3] = {ct * cp, ct * sp, -st};
        const double y_ned[3] = {sf * st * cp - cf * sp, sf * st * sp + cf * cp, sf * ct};
        const double z_ned[3] = {cf * st * cp + sf * sp, cf * st * sp - sf * cp, cf * ct};
        auto scene = [](const double v[3], double sign, double out[3]) {
            out[0] = sign * v[0];   // north
            out[1] = -sign * v[2];  // up
            out[2] = sign * v[1];   // east
        };
        double expected[3][3];  // the images of the shape's x, y and z axes
        scene(y_ned, -1.0, expected[0]);
        scene(z_ned, -1.0, expected[1]);
        scene(x_ned, 1.0, expected[2]);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glider_transform(0.0, 0.0, 0.0, c[0] * d, c[1] * d, c[2] * d);
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glPopMatrix();
        for (int axis = 0; axis < 3; ++axis)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(m[4 * axis + k], expected[axis][k], 1e-5)
                    << "heading " << c[0] << " pitch " << c[1] << " roll " << c[2] << ": shape axis " << axis
                    << ", scene component " << k;
    }
}

TEST(AircraftDrawing, ShadowFallsOnThePlaneUnderTheGlider) {
    // The light is straight above the sea cliff: the shadow lies on the surface right below the
    // glider. Columns: glider's field y (scene Z), height, surface height below it, shadow drawn.
    // From the hilltop the slope face is seen edge-on, so for the slope the pilot stands out over
    // it (rc_pilot_pos 60 ft) and looks down on it.
    struct Case {
        double y, z, surface, pilot;
        bool shadow;
    };
    const Case cases[] = {{50.0, 70.0, 50.1, 60.0, true}, {-30.0, 110.0, 100.1, 0.0, true},
                          {120.0, 20.0, 0.0, 0.0, true}, {1.5, 110.0, 100.1, 0.0, false}};
    for (const Case& c : cases) {
        site(CAPE_COD);
        sim_settings.rc_pilot_pos = float(c.pilot);
        pose(60.0, c.y, c.z, 1.5707963);
        const Frame f = steady_frame();
        f.save_ppm("shadow_" + std::to_string(int(c.y)) + ".ppm");
        const double below[3] = {60.0, c.surface, c.y};
        int x, y;
        window_point(below, &x, &y);
        ASSERT_TRUE(x > 10 && x < w - 10 && y > 10 && y < h - 10) << "the point below is in view, y " << c.y;
        const int dark = f.count(x - 8, y - 8, 16, 16, black);
        if (c.shadow) {
            EXPECT_GT(dark, 10) << "y " << c.y;
        } else {
            EXPECT_EQ(dark, 0) << "y " << c.y;
        }
    }
}

TEST(AircraftDrawing, StallMarkerInTrainingMode) {
    site(DAVIS);
    pose(0.0, 15.0, 4.0, 0.0);
    sim_settings.training_mode = 1;
    wing_stalled = 1;
    const Frame on = steady_frame();
    on.save_ppm("stall_marker.ppm");
    wing_stalled = 0;
    const Frame off = draw_frame();
    const auto marker = [](const Rgb& c) { return c.r > 60 && c.r > 3 * c.g && c.r > 3 * c.b; };
    EXPECT_GT(on.count(w / 2 - 30, h / 2 - 30, 60, 60, marker), off.count(w / 2 - 30, h / 2 - 30, 60, 60, marker) + 5);
}

}  // namespace
