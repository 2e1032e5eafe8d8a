#include <cstring>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "f3f/f3f_run.h"
#include <GL/gl.h>
#include <vector>
#include "render/text.h"
#include "render/render_support.h"
#include "settings/settings.h"

namespace {

void settings_for_text(int flight_record_mode) {
    reset_all_state();
    sim_settings.location = DAVIS;
    sim_settings.dt = 0.005f;
    sim_settings.field_of_view = 35.0f;
    sim_settings.wind_velocity = 30.0f;
    sim_settings.wind_direction = 270.0f;
    sim_settings.flight_record_mode = flight_record_mode;
    prepare_scene();
}

const int w = test_window_width, h = test_window_height;

TEST(OnScreenText, StatusLineIsWhiteWhereTheLayoutPutsIt) {
    settings_for_text(0);
    ASSERT_EQ(std::strncmp(f3f_status_text, ">>> Start on the left pylon, still -30.00 s <<<", 60), 0);
    const Frame f = draw_frame();
    f.save_ppm("status_line.ppm");
    // Glyphs of Times Roman 24 stand on the baseline at H - 40 and rise about 17 pixels.
    EXPECT_GT(f.count(w / 4, h - 40, 300, 20, is_white), 100);
    EXPECT_EQ(f.count(0, h - 40, w / 4 - 2, 20, is_white), 0);  // nothing left of the status line
    EXPECT_GT(f.count(w - 150, h - 40, 140, 20, is_white), 20);    // the clock
    EXPECT_GT(f.count(w / 3, h - 70, 250, 20, is_white), 50);      // the wind line
}

TEST(OnScreenText, WindLineGivesTheSpeedInFeetPerSecond) {
    settings_for_text(0);
    char text[256];
    compose_wind_line(text, sizeof text);
    EXPECT_STREQ(text, "Wind=30.0 ft/s 270.0 deg");
}

TEST(OnScreenText, TextsStayOverWhateverIsNearInTheDepthBuffer) {
    // A glider landed right in front of the pilot is nearer than the texts' depth. Here the
    // whole depth buffer is made nearest: a text drawn with the depth test on would vanish.
    settings_for_text(0);
    glClearColor(0, 0, 0, 1);
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    draw_text(100, 300, "STATUS LINE OVER THE GLIDER");
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the frame's depth test is left as it was";
    glFinish();
    std::vector<unsigned char> pixels(3 * std::size_t(w) * h);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    int white = 0;
    for (int y = 295; y < 320; ++y)
        for (int x = 100; x < 500; ++x) {
            const unsigned char* p = &pixels[3 * (std::size_t(y) * w + x)];
            white += p[0] > 240 && p[1] > 240 && p[2] > 240;
        }
    EXPECT_GT(white, 200);
}

TEST(OnScreenText, FlightRecordModeShowsHeightSpeedAndTrackInsteadOfTheWind) {
    settings_for_text(1);
    const Frame f = draw_frame();
    EXPECT_GT(f.count(w / 3, h - 80, 100, 18, is_white), 30);        // (H=...)
    EXPECT_GT(f.count(w / 3 + 120, h - 80, 100, 18, is_white), 30);  // (V=...)
    EXPECT_GT(f.count(w / 3 + 240, h - 80, 100, 18, is_white), 30);  // (D=...)
    // The wind line's row above the values stays empty (only the status line's descenders).
    EXPECT_EQ(f.count(w / 3, h - 62, 250, 8, is_white), 0);
}

TEST(OnScreenText, LegLinesAppearOnlyAfterTheRun) {
    settings_for_text(0);
    for (int k = 1; k <= 10; ++k) crossing_times[k] = 3500 * k;
    const Frame before = draw_frame();
    EXPECT_EQ(before.count(w - 220, h - 440, 210, 340, is_white), 0);
    run_started = 1;
    run_finished = 1;
    final_time_ms = 35000;
    const Frame after = draw_frame();
    after.save_ppm("leg_lines.ppm");
    for (int k = 1; k <= 10; ++k) EXPECT_GT(after.count(w - 220, h - 80 - 40 * (k - 1), 150, 18, is_white), 30) << k;
}

}  // namespace
