#include "input/audio_input.h"

#include <cstdio>

#include "input/controls.h"
#include "platform/wave_input.h"

namespace {
int audio_started = 0;
int setup_failed = 0;
float decoder_values[channel_value_count];
int last_channel_count = 0;
float block[audio_block_samples];
short raw_block[audio_block_samples];

const int pause_samples = 100;        // a pause longer than this ends a frame (2.27 ms)
const double sample_rate = 44100.0;   // per second
const double audio_neutral_ms = 1.5;
}  // namespace

void reset_audio_input() {
    audio_started = 0;
    setup_failed = 0;
    last_channel_count = 0;
    for (float& v : decoder_values) v = 0.0f;
}

int audio_poll_samples(float* samples, int count) {
    if (!audio_started) {
        audio_started = 1;
        if (wave_input.device_count() <= 0) {
            std::printf("no audio card detected\n");
            setup_failed = 1;
            return 1;
        }
        const int code = wave_input.open_and_start();
        if (code != 0) {
            setup_failed = 1;
            return code;
        }
    }
    if (setup_failed || count > audio_block_samples) return -1;
    if (!wave_input.take_block(raw_block, count)) return -1;
    for (int i = 0; i < count; ++i) samples[i] = raw_block[i];
    return 0;
}

int decode_pulse_block(const float* samples, int count, float* values) {
    float lowest = 100000.0f, highest = -100000.0f;
    for (int i = 0; i < count; ++i) {
        if (samples[i] < lowest) lowest = samples[i];
        if (samples[i] > highest) highest = samples[i];
    }
    const double threshold = (lowest + highest) / 2.0;
    double previous = 0.0;
    double since_edge = 0.0;  // samples since the last rising crossing, fractional
    int position = -1;        // -1: not yet synchronised; 0: the next edge starts channel 1
    for (int i = 0; i < count; ++i) {
        const double s = samples[i];
        since_edge += 1.0;
        if (since_edge > pause_samples) {
            if (position == -1) position = 0;
            else if (position > 0) break;  // the frame is complete
        }
        if (s > threshold && previous <= threshold) {  // a sample on the threshold is below it
            const double f = (threshold - previous) / (s - previous);
            if (position == 0) {
                position = 1;
            } else if (position > 0) {
                values[position - 1] = static_cast<float>((since_edge + f) * 1000.0 / sample_rate - audio_neutral_ms);
                ++position;
                if (position > 10) break;
            }
            since_edge = -f;
        }
        previous = s;
    }
    return position - 1;
}

int audio_decode_pulses(float* values, int* out_count) {
    const int code = audio_poll_samples(block, audio_block_samples);
    if (code > 0) std::printf("error in audio device\n");
    if (code != 0) return 0;
    *out_count = decode_pulse_block(block, audio_block_samples, values);
    return 1;
}

int audio_read_channels(float* values) {
    int count = 0;
    if (audio_decode_pulses(decoder_values, &count) == 0) return last_channel_count;
    for (int i = 0; i < channel_value_count; ++i) values[i] = decoder_values[i];
    last_channel_count = count;
    return count;
}
