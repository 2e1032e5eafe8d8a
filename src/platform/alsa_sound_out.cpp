// Sound out through an ALSA playback device: 16-bit mono at 44100 samples per second, opened
// and written without blocking, so that a frame never waits for the sound card.
#include <alsa/asoundlib.h>

#include "platform/sound_out.h"

namespace {

snd_pcm_t* playback = nullptr;
snd_pcm_uframes_t buffer_frames = 0;

void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

bool open_device(const char* device, std::string* why) {
    snd_lib_error_set_handler(quiet_alsa);
    int code = snd_pcm_open(&playback, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (code >= 0) code = snd_pcm_set_params(playback, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sound_rate,
                                             1, 200000);
    if (code >= 0) {
        snd_pcm_uframes_t period = 0;
        code = snd_pcm_get_params(playback, &buffer_frames, &period);
    }
    if (code >= 0) code = snd_pcm_prepare(playback);
    if (code < 0) {
        *why = snd_strerror(code);
        if (playback) snd_pcm_close(playback);
        playback = nullptr;
        return false;
    }
    return true;
}

int room() {
    if (!playback) return 0;
    snd_pcm_sframes_t avail = snd_pcm_avail_update(playback);
    if (avail < 0) {
        // An underrun between cues is normal (nothing was written): start again.
        snd_pcm_recover(playback, static_cast<int>(avail), 1);
        avail = snd_pcm_avail_update(playback);
    }
    return avail < 0 ? 0 : static_cast<int>(avail);
}

int write(const short* samples, int count) {
    if (!playback) return 0;
    snd_pcm_sframes_t done = snd_pcm_writei(playback, samples, static_cast<snd_pcm_uframes_t>(count));
    if (done == -EAGAIN) return 0;
    if (done < 0) {
        snd_pcm_recover(playback, static_cast<int>(done), 1);
        return 0;
    }
    return static_cast<int>(done);
}

int queued() {
    const int free = room();
    const int held = static_cast<int>(buffer_frames) - free;
    return held < 0 ? 0 : held;
}

void close_device() {
    if (!playback) return;
    snd_pcm_close(playback);  // what is still queued is dropped: the program is ending
    playback = nullptr;
}

}  // namespace

void use_alsa_sound_out() { sound_out = {open_device, room, write, queued, close_device, true, true}; }
