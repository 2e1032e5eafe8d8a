// A run flown and recorded through the display, stored with 'S', restarted with 'R' and
// replayed with 'P': the ghost glider flies the stored path next to the live one.
#include <gtest/gtest.h>

#include "app/idle_loop.h"
#include "app/keys.h"
#include "recording/recording.h"
#include "common/autopilot.h"
#include "common/test_support.h"
#include "f3f/f3f_run.h"
#include "platform/clock.h"
#include "render/render_support.h"
#include "settings/settings.h"

namespace {

// Pixels that differ clearly between two frames, below the rows of the texts (the REPLAY label
// differs too).
int pixels_differing_below_the_texts(const Frame& a, const Frame& b) {
    int differing = 0;
    for (int y = 0; y < test_window_height - 120; ++y)
        for (int x = 0; x < test_window_width; ++x) {
            const Rgb p = a.at(x, y), q = b.at(x, y);
            differing += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
        }
    return differing;
}

void fly_frames(Autopilot& pilot, int frames) {
    for (int i = 0; i < frames; ++i) {
        pilot.fly();
        advance_simulated_clock(10);
        run_idle_frame(platform_clock.elapsed_ms());
        draw_frame();  // the display records this frame's sample
    }
}

// The shipped settings, untextured and without thermals, with the scene set up.
void plain_sea_cliff_without_thermals() {
    reset_all_state();
    capture_stdout([&] { read_config_file(source_path("data/f3f.cfg").c_str()); });
    sim_settings.launch_mode = LAUNCH_AIR;  // the runs start in the air
    sim_settings.use_textures = 0;
    sim_settings.thermal_density = 0;
    prepare_scene();
}

TEST(Replay, StoredRunFliesAsASecondGlider) {
    TempDir dir;
    plain_sea_cliff_without_thermals();

    Autopilot first;
    capture_stdout([&] { fly_frames(first, 1500); });  // 15 s: out through the start base and into the run
    ASSERT_EQ(run_started, 1);
    ASSERT_GT(record_count, 100);
    capture_stdout([] { apply_key('S'); });
    EXPECT_EQ(replay_count, record_count);

    capture_stdout([] { apply_key('R'); });
    apply_key('P');
    Autopilot second;
    second.target_y = 25.0;  // a different line this time, nearer the edge
    second.target_z = 125.0;
    capture_stdout([&] { fly_frames(second, 1300); });
    ASSERT_EQ(run_started, 1);

    const Frame with_ghost = draw_frame();
    with_ghost.save_ppm("replay_ghost.ppm");
    apply_key('P');  // replay off: the same picture without the ghost
    const Frame without = draw_frame();
    const int differing = pixels_differing_below_the_texts(with_ghost, without);
    EXPECT_GT(differing, 20) << "the ghost glider is drawn";
    RecordProperty("ghost_pixels", differing);
    EXPECT_STREQ(replay_label, "");
}


// Frames at 4 ms with the display's recording step but no drawing (fast), as f3f-sim runs them.
void fly_fast_frames(Autopilot& pilot, int until_clock_ms) {
    double ghost[6];
    while (run_finished == 0 && clock_time_ms < until_clock_ms && simulated_clock_ms() < 400000) {
        pilot.fly();
        advance_simulated_clock(4);
        run_idle_frame(platform_clock.elapsed_ms());
        record_and_replay_step(ghost);
    }
}

TEST(Replay, GhostOfAWholeRunIsDrawnUntilItsFinish) {
    TempDir dir;
    plain_sea_cliff_without_thermals();
    Autopilot first;
    capture_stdout([&] { fly_fast_frames(first, 1 << 30); });
    ASSERT_EQ(run_finished, 1);
    const int first_final_ms = final_time_ms;
    capture_stdout([] { apply_key('S'); });
    // The same pilot flies the same run again; the stored one is lifted 12 ft so that the ghost
    // flies beside the live glider instead of inside it.
    for (int i = 0; i < replay_count; ++i) replay_buffer.height[i] += 12.0;
    capture_stdout([] { apply_key('R'); });
    apply_key('P');
    Autopilot second;
    capture_stdout([&] { fly_fast_frames(second, first_final_ms - 300); });
    ASSERT_EQ(run_finished, 0);
    ASSERT_GE(clock_time_ms, first_final_ms - 300);
    const Frame with_ghost = draw_frame();
    with_ghost.save_ppm("replay_ghost_at_the_finish.ppm");
    apply_key('P');
    const Frame without = draw_frame();
    EXPECT_GT(pixels_differing_below_the_texts(with_ghost, without), 20)
        << "the ghost is drawn 0.3 s before the end of its run (" << first_final_ms << " ms)";
    // Told apart from the glider at a glance: its own violet, seen over sky and ground alike,
    // which nothing else in the picture has.
    const auto violet = [](const Rgb& c) { return c.r > 140 && c.b > 140 && c.g < 130; };
    EXPECT_GT(with_ghost.count(0, 0, test_window_width, test_window_height - 120, violet), 20);
    EXPECT_EQ(without.count(0, 0, test_window_width, test_window_height - 120, violet), 0);
}

}  // namespace
