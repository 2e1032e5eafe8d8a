// The sound-card pulse interface: the transmitter's pulse train on the capture input, decoded
// from its rising edges into channel values.
#pragma once

const int audio_block_samples = 2000;  // 45.35 ms at 44100 samples per second

// Decodes the newest recorded stretch into values (ms from the 1.5 ms neutral) and returns the
// number of channels decoded, or the previous count when nothing new was decoded.
int audio_read_channels(float* values);

// Decodes one recorded stretch into the decoder's values; 1 when a stretch was decoded.
int audio_decode_pulses(float* values, int* out_count);

// 0 with a full block in samples, -1 while none is ready, a positive code on a set-up failure.
int audio_poll_samples(float* samples, int count);

// Decodes the pulses of one block of samples into values; returns the channel count
// (position - 1 of the scan: 0 or less when no frame was complete).
int decode_pulse_block(const float* samples, int count, float* values);

// Back to the state before the first call (tests).
void reset_audio_input();
