#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "coach/best_run.h"
#include "coach/coach.h"
#include "input/usb_calibration.h"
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

TEST(OnScreenText, RunTableAfterTheFinishAndTheSplitInItsColour) {
    settings_for_text(0);
    TempDir dir;  // the best file of this run goes here
    // A best run to compare with: 3.60 s a leg. This run: 3.50 s a leg, ahead at every base.
    best_run.known = true;
    best_run.final_time_ms = 36000;
    for (int k = 0; k <= 10; ++k) best_run.crossing_times[k] = 3600 * k;
    run_started = 1;
    leg_count = 3;
    for (int k = 0; k <= 3; ++k) crossing_times[k] = 3500 * k;
    capture_stdout([] { coach_frame(0.01); });
    std::snprintf(f3f_status_text, sizeof f3f_status_text, "---  LAP: 3  ---  Time: 10.50  ---  Penalty: 0  ---");
    EXPECT_STREQ(coach_split_text, "-0.30 s");
    const Frame during = draw_frame();
    during.save_ppm("split_ahead.ppm");
    const auto green = [](const Rgb& c) { return c.g > 200 && c.r < 120 && c.b < 150; };
    // At 800 pixels the split does not fit after the leg line: it stands under the line's start.
    EXPECT_GT(during.count(w / 4, h - 100, 150, 20, green), 30) << "the split, green, by the leg line";

    for (int k = 4; k <= 10; ++k) crossing_times[k] = 3500 * k;
    leg_count = 10;
    final_time_ms = 35000;
    run_finished = 1;
    const std::string said = capture_stdout([] { coach_frame(0.01); });
    EXPECT_NE(said.find("Split 10: 35.00 s (best 36.00 s, -1.00 s)"), std::string::npos) << said;
    EXPECT_NE(said.find("New best run: best_DAVIS_30.rec"), std::string::npos) << said;
    ASSERT_EQ(coach_table_count, 14);
    EXPECT_STREQ(coach_table[1], " 1      3.50     3.60    -0.10");
    EXPECT_STREQ(coach_table[11], "Total  35.00    36.00    -1.00");
    EXPECT_STREQ(coach_table[13], "New best run");
    const Frame after = draw_frame();
    after.save_ppm("run_table.ppm");
    for (int i = 0; i < coach_table_count; ++i)
        EXPECT_GT(after.count(40, h - 130 - 30 * i, 150, 18, is_white), 20) << "table row " << i;
    reset_f3f_run();  // 'F': the table goes with the old run
    capture_stdout([] { coach_frame(0.01); });
    EXPECT_EQ(coach_table_count, 0);
}

TEST(OnScreenText, CalibrationShowsItsPromptAndTheLiveAxes) {
    settings_for_text(0);
    calibration_begin(4);
    const int raw[4] = {-20000, 300, 31000, 0};
    calibration_feed(raw, 4);
    const Frame f = draw_frame();
    f.save_ppm("calibration.ppm");
    EXPECT_GT(f.count(40, h - 130, 500, 20, is_white), 200) << "the prompt";
    for (int a = 0; a < 4; ++a) EXPECT_GT(f.count(40, h - 170 - 30 * a, 250, 20, is_white), 60) << "axis " << a;
    calibration = CalibrationFlow{};
}

}  // namespace
