#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "common/test_support.h"
#include "input/audio_input.h"
#include "input/controls.h"
#include "platform/wave_input.h"

namespace {

// A pulse train: rising edges every `interval` samples (fractional), short high pulses, with
// a long pause before each frame of `channels` intervals. The signal swings 8000 either side of
// `offset`; one sample of each edge sits part way so that the straight line between two samples
// crosses the middle exactly at the edge's time.
std::vector<float> pulse_train(double interval, int channels, int frames, double pause = 400, double start = 30,
                               double offset = 0.0) {
    std::vector<float> s(audio_block_samples, float(offset - 8000.0));
    double t = start;
    auto put = [&](int i, double v) {
        if (i >= 0 && i < audio_block_samples) s[i] = float(offset + v);
    };
    auto edge = [&](double at) {
        const int low = int(std::floor(at));  // the last sample before the crossing
        const double p = at - low;            // where between low and low + 1 it falls
        for (int i = low + 1; i < low + 13; ++i) put(i, 8000.0);
        if (p < 0.5)
            put(low, -8000.0 * p / (1.0 - p));  // from here up to +8000 crosses the middle at p
        else
            put(low + 1, 8000.0 / p - 8000.0);  // from -8000 up to here crosses it at p
    };
    for (int f = 0; f < frames && t < audio_block_samples; ++f) {
        t += pause;
        for (int c = 0; c <= channels; ++c) edge(t + c * interval);
        t += channels * interval;
    }
    return s;
}

TEST(AudioDecoder, IntervalsBecomeMillisecondsFromNeutral) {
    // Columns: edge-to-edge interval (samples), expected channel value (ms).
    const double cases[][2] = {{66.0, 66.0 * 1000 / 44100 - 1.5}, {88.2, 0.5}, {44.1, -0.5}};
    for (const auto& c : cases) {
        const std::vector<float> s = pulse_train(c[0], 4, 3);
        float values[channel_value_count] = {};
        const int count = decode_pulse_block(s.data(), audio_block_samples, values);
        EXPECT_EQ(count, 4) << c[0];
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(values[i], c[1], 1e-4) << c[0] << " channel " << i + 1;
    }
    std::vector<float> s = pulse_train(66.0, 4, 2);
    float values[channel_value_count] = {};
    decode_pulse_block(s.data(), audio_block_samples, values);
    EXPECT_NEAR(values[0], -0.003, 0.001);
}

// The threshold is the middle of the block's lowest and highest samples, wherever the signal sits:
// a card with a DC offset either way still reads every channel, to a fraction of a sample.
TEST(AudioDecoder, SignalOffsetFromZeroDecodesTheSameChannels) {
    // Columns: offset of the signal, edge-to-edge interval (samples).
    const double cases[][2] = {{-9000.0, 88.2}, {9000.0, 88.2}, {-9000.0, 57.37}, {2500.0, 71.61}};
    for (const auto& c : cases) {
        const std::vector<float> s = pulse_train(c[1], 4, 2, 400, 30.25, c[0]);
        float values[channel_value_count] = {};
        EXPECT_EQ(decode_pulse_block(s.data(), audio_block_samples, values), 4) << "offset " << c[0];
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(values[i], c[1] * 1000 / 44100 - 1.5, 1e-4) << "offset " << c[0] << " channel " << i + 1;
    }
}

TEST(AudioDecoder, FractionalCrossingsMeasureBetweenSamples) {
    // Threshold 50 (between 0 and 100). A lead-in sample of 25 puts the crossing a third of a
    // sample after it, one of 0 half a sample after it.
    std::vector<float> s(audio_block_samples, 0.0f);
    auto rise = [&](int at, float lead) {
        s[at - 1] = lead;
        for (int i = at; i < at + 10; ++i) s[i] = 100.0f;
    };
    rise(301, 25.0f);
    rise(371, 0.0f);
    rise(441, 25.0f);
    float values[channel_value_count] = {};
    EXPECT_EQ(decode_pulse_block(s.data(), audio_block_samples, values), 2);
    EXPECT_NEAR(values[0], (70.0 + 0.5 - 1.0 / 3.0) * 1000 / 44100 - 1.5, 1e-5);
    EXPECT_NEAR(values[1], (70.0 + 1.0 / 3.0 - 0.5) * 1000 / 44100 - 1.5, 1e-5);
}

TEST(AudioDecoder, SampleExactlyOnTheThresholdCountsAsBelowIt) {
    // Threshold 50; each rise starts from a sample of exactly 50. No edge may be missed, or a
    // channel would read two intervals (a full stick travel off).
    std::vector<float> s(audio_block_samples, 0.0f);
    for (int at : {301, 371, 441}) {
        s[at - 1] = 50.0f;
        for (int i = at; i < at + 10; ++i) s[i] = 100.0f;
    }
    float values[channel_value_count] = {};
    EXPECT_EQ(decode_pulse_block(s.data(), audio_block_samples, values), 2);
    EXPECT_NEAR(values[0], 70.0 * 1000 / 44100 - 1.5, 1e-5);
    EXPECT_NEAR(values[1], 70.0 * 1000 / 44100 - 1.5, 1e-5);
}

TEST(AudioDecoder, StretchBeginningInsideAFrameWaitsForThePause) {
    std::vector<float> s = pulse_train(60.0, 3, 1, 0, 10);  // three intervals without a pause first
    std::vector<float> later = pulse_train(80.0, 4, 1, 400, 400);
    for (int i = 300; i < audio_block_samples; ++i) s[i] = later[i];
    float values[channel_value_count] = {};
    EXPECT_EQ(decode_pulse_block(s.data(), audio_block_samples, values), 4);
    EXPECT_NEAR(values[0], 80.0 * 1000 / 44100 - 1.5, 1e-3);
}

TEST(AudioDecoder, MoreThanTenChannelsStoresTenAndStops) {
    const std::vector<float> s = pulse_train(50.0, 14, 1);
    float values[channel_value_count] = {};
    values[10] = 7.0f;
    EXPECT_EQ(decode_pulse_block(s.data(), audio_block_samples, values), 10);
    EXPECT_EQ(values[10], 7.0f);
}

TEST(AudioDecoder, NoLongPauseStoresNothing) {
    std::vector<float> s(audio_block_samples, -1.0f);
    for (int i = 0; i < audio_block_samples; i += 60)
        for (int k = 0; k < 10 && i + k < audio_block_samples; ++k) s[i + k] = 1.0f;
    float values[channel_value_count] = {};
    values[0] = 3.0f;
    EXPECT_EQ(decode_pulse_block(s.data(), audio_block_samples, values), -2);
    EXPECT_EQ(values[0], 3.0f);
}

// A capture device that delivers one prepared block, then nothing.
std::vector<float> prepared;
int block_taken = 0;

TEST(AudioInput, ChannelsFromTheCaptureDevice) {
    reset_all_state();
    prepared = pulse_train(88.2, 4, 2);
    block_taken = 0;
    wave_input = {[] { return 1; }, [] { return 0; },
                  [](short* samples, int count) {
                      if (block_taken++) return 0;
                      for (int i = 0; i < count; ++i) samples[i] = short(prepared[i] / 4);
                      return 1;
                  }};
    for (float& c : channel_values) c = 0.0f;
    EXPECT_EQ(audio_read_channels(channel_values), 4);
    EXPECT_NEAR(channel_values[0], 0.5f, 0.03f);
    channel_values[0] = 1.25f;
    EXPECT_EQ(audio_read_channels(channel_values), 4);  // no new block: the last count, values kept
    EXPECT_EQ(channel_values[0], 1.25f);
}

// A capture device read a piece at a time: each entry is what one read delivers (a count of
// samples numbered on from the last, 0 for nothing waiting, or an overrun).
std::vector<int> device_script;
std::size_t device_step = 0;
short device_next_sample = 0;
int scripted_read(short* into, int max) {
    if (device_step >= device_script.size()) return 0;
    const int want = device_script[device_step];
    if (want == wave_read_overrun) {
        ++device_step;
        return wave_read_overrun;
    }
    const int got = want < max ? want : max;
    for (int i = 0; i < got; ++i) into[i] = device_next_sample++;
    if (got == want) ++device_step;
    else device_script[device_step] -= got;  // the rest stays waiting for the next read
    return got;
}

TEST(WaveBlocks, OverrunStartsANewBlockAndEveryWaitingBlockIsDrained) {
    WaveBlockAssembler a;
    short block[audio_block_samples];
    // 1500 samples, an overrun, then 800 + 1200 + 4000: the samples before the gap are dropped,
    // three blocks complete in one call and the newest is handed over.
    device_script = {1500, wave_read_overrun, 800, 1200, 4000, 0};
    device_step = 0;
    device_next_sample = 0;
    ASSERT_EQ(assemble_newest_block(a, scripted_read, block, audio_block_samples), 1);
    EXPECT_EQ(block[0], 1500 + 4000);  // the third block after the gap
    EXPECT_EQ(block[audio_block_samples - 1], 1500 + 6000 - 1);
    EXPECT_EQ(a.fill, 0);
    // Nothing waiting: no block, and a part-filled block waits for its rest.
    device_script = {700, 0};
    device_step = 0;
    EXPECT_EQ(assemble_newest_block(a, scripted_read, block, audio_block_samples), 0);
    EXPECT_EQ(a.fill, 700);
    device_script = {1300, 0};
    device_step = 0;
    ASSERT_EQ(assemble_newest_block(a, scripted_read, block, audio_block_samples), 1);
    EXPECT_EQ(block[1999] - block[0], 1999);  // one stretch without a gap
}

TEST(AudioInput, NoSoundCardSaysSoOnceAndKeepsTheChannels) {
    reset_all_state();
    use_no_wave_input();
    channel_values[2] = 0.3f;
    const std::string first = capture_stdout([] { audio_read_channels(channel_values); });
    const std::string later = capture_stdout([] { audio_read_channels(channel_values); });
    EXPECT_EQ(first, "no audio card detected\nerror in audio device\n");
    EXPECT_EQ(later, "");
    EXPECT_EQ(channel_values[2], 0.3f);
}

TEST(AudioInput, DeviceThatCannotOpenIsAnErrorOnce) {
    reset_all_state();
    wave_input = {[] { return 1; }, [] { return 104; }, [](short*, int) { return 0; }};
    const std::string first = capture_stdout([] { audio_read_channels(channel_values); });
    const std::string later = capture_stdout([] { audio_read_channels(channel_values); });
    EXPECT_EQ(first, "error in audio device\n");
    EXPECT_EQ(later, "");
}

}  // namespace
