// Wave input from ALSA's default capture device: 16-bit mono at 44100 samples per second, read
// without blocking; each call drains what is waiting and hands over the newest whole block.
#include <alsa/asoundlib.h>

#include "platform/wave_input.h"

namespace {

snd_pcm_t* capture = nullptr;
const unsigned sample_rate = 44100;
WaveBlockAssembler assembler;

// ALSA reports every failed look-up on standard error; the program says what matters itself.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

int count_devices() {
    snd_lib_error_set_handler(quiet_alsa);
    snd_pcm_t* probe = nullptr;
    if (snd_pcm_open(&probe, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return 0;
    snd_pcm_close(probe);
    return 1;
}

int open_and_start() {
    const int opened = snd_pcm_open(&capture, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (opened < 0) return 100 - opened;
    if (snd_pcm_set_params(capture, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sample_rate, 1,
                           100000) < 0)
        return 7;
    if (snd_pcm_prepare(capture) < 0) return 8;
    if (snd_pcm_start(capture) < 0) return 9;
    assembler.fill = 0;
    return 0;
}

int read_capture(short* into, int max) {
    const snd_pcm_sframes_t got = snd_pcm_readi(capture, into, snd_pcm_uframes_t(max));
    if (got == -EAGAIN) return 0;
    if (got < 0) {
        // An overrun or suspend: start again; the signal missed meanwhile is not needed.
        snd_pcm_recover(capture, int(got), 1);
        snd_pcm_start(capture);
        return wave_read_overrun;
    }
    return int(got);
}

int take_block(short* samples, int count) {
    if (!capture) return 0;
    return assemble_newest_block(assembler, read_capture, samples, count);
}

}  // namespace

void use_sound_card_input() { wave_input = {count_devices, open_and_start, take_block}; }
