// A run flown and recorded through the display, stored with 'S', restarted with 'R' and
// replayed with 'P': the ghost glider flies the stored path next to the live one.
#include <gtest/gtest.h>

#include "app/idle_loop.h"
#include "app/keys.h"
#include "app/recording.h"
#include "common/autopilot.h"
#include "common/test_support.h"
#include "f3f/f3f_run.h"
#include "platform/clock.h"
#include "render/render_support.h"
#include "settings/settings.h"

namespace {

void fly_frames(Autopilot& pilot, int frames) {
    for (int i = 0; i < frames; ++i) {
        pilot.fly();
        advance_simulated_clock(10);
        run_idle_frame(platform_clock.elapsed_ms());
        draw_frame();  // the display records this frame's sample
    }
}

TEST(Replay, StoredRunFliesAsASecondGlider) {
    reset_all_state();
    TempDir dir;
    capture_stdout([&] { read_config_file(source_path("data/f3f.cfg").c_str()); });
    sim_settings.use_textures = 0;
    sim_settings.thermal_density = 0;
    prepare_scene();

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
    capture_stdout([&] { fly_frames(second, 1500); });
    ASSERT_EQ(run_started, 1);

    const Frame with_ghost = draw_frame();
    with_ghost.save_ppm("replay_ghost.ppm");
    apply_key('P');  // replay off: the same picture without the ghost
    const Frame without = draw_frame();
    int differing = 0;
    for (std::size_t i = 0; i < with_ghost.pixels.size(); i += 3)
        differing += (std::abs(with_ghost.pixels[i] - without.pixels[i]) + std::abs(with_ghost.pixels[i + 1] - without.pixels[i + 1]) +
                      std::abs(with_ghost.pixels[i + 2] - without.pixels[i + 2])) > 60;
    EXPECT_GT(differing, 20) << "the ghost glider is drawn";
    EXPECT_STREQ(replay_label, "");
}

}  // namespace
