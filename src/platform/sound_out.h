// Sound out: 16-bit mono playback at 44100 samples per second, never waiting. The program
// installs ALSA's playback device; f3f-sim and the tests a WAV file in simulated time; without
// either the seam plays nothing.
#pragma once

#include <string>

const int sound_rate = 44100;  // samples per second

struct SoundOut {
    // Opens the named device; false with the reason when it cannot be used.
    bool (*open)(const char* device, std::string* why);
    // Samples the device can take now without waiting (a WAV file: every sample it is given).
    int (*room)();
    // Hands over samples; returns how many were taken (never waits).
    int (*write)(const short* samples, int count);
    // Samples the device holds that are not yet played (0 for a file).
    int (*queued)();
    void (*close)();
    bool real_time;  // a device that plays as the wall clock runs (not a file in simulated time)
    bool present;    // false for the seam without any device: nothing is opened or said
};

extern SoundOut sound_out;

// The seam with no device at all.
void use_no_sound_out();

// A 16-bit mono 44100 Hz WAV file, written as the simulated time runs; the header's sizes are
// filled in when it is closed.
void use_wav_sound_out(const std::string& path);
// The WAV file was opened, written whole and closed.
bool wav_sound_out_written();
