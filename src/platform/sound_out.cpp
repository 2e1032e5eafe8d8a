#include "platform/sound_out.h"

#include <cstdio>
#include <cstring>

namespace {

bool cannot_open(const char*, std::string* why) {
    *why = "no playback device in this program";
    return false;
}
int no_room() { return 0; }
int take_nothing(const short*, int) { return 0; }
int nothing_queued() { return 0; }
void nothing_to_close() {}

std::string wav_path;
std::FILE* wav = nullptr;
long wav_samples = 0;
bool wav_whole = false;  // opened, every write taken, closed

void put_u32(unsigned char* at, unsigned v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u16(unsigned char* at, unsigned v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}

void wav_header(unsigned char h[44], unsigned samples) {
    std::memcpy(h, "RIFF", 4);
    put_u32(h + 4, 36 + 2 * samples);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_u32(h + 16, 16);
    put_u16(h + 20, 1);               // PCM
    put_u16(h + 22, 1);               // mono
    put_u32(h + 24, sound_rate);
    put_u32(h + 28, sound_rate * 2);  // bytes per second
    put_u16(h + 32, 2);               // bytes per sample
    put_u16(h + 34, 16);              // bits per sample
    std::memcpy(h + 36, "data", 4);
    put_u32(h + 40, 2 * samples);
}

bool wav_open(const char*, std::string* why) {
    wav = std::fopen(wav_path.c_str(), "wb");
    if (!wav) {
        *why = "cannot write " + wav_path;
        return false;
    }
    unsigned char h[44];
    wav_header(h, 0);
    wav_whole = std::fwrite(h, 1, sizeof h, wav) == sizeof h;
    wav_samples = 0;
    return true;
}
int wav_room() { return wav ? 1 << 20 : 0; }
int wav_write(const short* samples, int count) {
    if (!wav) return 0;
    unsigned char bytes[2 * 1024];
    int done = 0;
    while (done < count) {
        const int n = count - done < 1024 ? count - done : 1024;
        for (int i = 0; i < n; ++i) put_u16(bytes + 2 * i, static_cast<unsigned short>(samples[done + i]));
        if (std::fwrite(bytes, 2, static_cast<std::size_t>(n), wav) != std::size_t(n)) wav_whole = false;
        done += n;
    }
    wav_samples += count;
    return count;
}
void wav_close() {
    if (!wav) return;
    unsigned char h[44];
    wav_header(h, static_cast<unsigned>(wav_samples));
    if (std::fseek(wav, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, wav) != sizeof h) wav_whole = false;
    if (std::fclose(wav) != 0) wav_whole = false;
    if (!wav_whole) std::printf("Cannot write the sound file %s.\n", wav_path.c_str());
    wav = nullptr;
}

}  // namespace

SoundOut sound_out = {cannot_open, no_room, take_nothing, nothing_queued, nothing_to_close, false, false};

void use_no_sound_out() {
    sound_out = {cannot_open, no_room, take_nothing, nothing_queued, nothing_to_close, false, false};
}

bool wav_sound_out_written() { return wav_whole && !wav; }

void use_wav_sound_out(const std::string& path) {
    wav_path = path;
    wav_whole = false;
    sound_out = {wav_open, wav_room, wav_write, nothing_queued, wav_close, false, true};
}
