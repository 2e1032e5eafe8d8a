// The coach's sound on a real ALSA playback device: there is no sound card here, so ALSA's own
// file plugin (over its null device) stands in for one, and a device name that does not exist
// shows the fallback.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "coach/coach.h"
#include "coach/sound_cues.h"
#include "common/test_support.h"
#include "platform/sound_out.h"
#include "settings/settings.h"

void use_alsa_sound_out();  // platform/alsa_sound_out.cpp

namespace {

TEST(SoundDevice, CuesReachAnAlsaFilePluginDevice) {
    reset_all_state();
    TempDir dir;
    // ALSA reads the user's configuration from $HOME/.asoundrc.
    dir.write(".asoundrc", "pcm.cuefile {\n  type file\n  slave.pcm \"null\"\n  file \"" + dir.file("cues.raw") +
                               "\"\n  format \"raw\"\n}\n");
    setenv("HOME", dir.path().c_str(), 1);
    use_alsa_sound_out();
    sim_settings.sound_device = "cuefile";
    const std::string said = capture_stdout([] { coach_start(); });
    EXPECT_EQ(said, "");
    queue_cue(CUE_ENTERED);
    for (int frame = 0; frame < 40; ++frame) coach_frame(0.01);  // the device takes what is due, never waiting
    coach_stop();
    const std::string raw = read_text_file(dir.file("cues.raw"));
    ASSERT_GT(raw.size(), 2000u) << "samples were played";
    int loud = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const short s = short((unsigned char)raw[i] | ((unsigned char)raw[i + 1] << 8));
        loud += std::abs(s) > 1000;
    }
    EXPECT_GT(loud, 1000) << "the cue is in what the device played";
    use_no_sound_out();
}

TEST(SoundDevice, MissingDeviceIsSaidOnceAndTheFlightGoesOn) {
    reset_all_state();
    use_alsa_sound_out();
    sim_settings.sound_device = "no_such_sound_device";
    const std::string said = capture_stdout([] {
        coach_start();
        queue_cue(CUE_LEG);
        for (int frame = 0; frame < 10; ++frame) coach_frame(0.01);
        coach_stop();
    });
    const std::string start = "No sound device (no_such_sound_device): ";
    const std::string end = "; the base calls are silent.\n";
    ASSERT_EQ(said.compare(0, start.size(), start), 0) << said;
    ASSERT_GE(said.size(), start.size() + end.size());
    EXPECT_EQ(said.substr(said.size() - end.size()), end);
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once";
    use_no_sound_out();
}

TEST(SoundDevice, SoundOffOpensNothing) {
    reset_all_state();
    use_alsa_sound_out();
    sim_settings.sound = 0;
    sim_settings.sound_device = "no_such_sound_device";
    EXPECT_EQ(capture_stdout([] { coach_start(); }), "");
    coach_stop();
    use_no_sound_out();
}

}  // namespace
