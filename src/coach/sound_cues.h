// The coach's cues: short synthesised sounds (sine bursts with short fades, a low buzz for a
// penalty), queued with silence between them and mixed into the sound-out stream as it is
// written. One synthesiser serves the playback device and the WAV file of f3f-sim.
#pragma once

#include "platform/sound_out.h"

enum CueKind {
    CUE_WINDOW_TICK,  // the start window: 20 s, 10 s and each of the last 5 s left
    CUE_ARMED,        // out beyond the start base
    CUE_ENTERED,      // into the course: the run clock starts
    CUE_LEG,          // a base crossing that ends a leg
    CUE_NINTH_LEG,    // "one to go"
    CUE_LAST_LEG,     // the tenth: a long tone
    CUE_PENALTY,      // across the safety line
    CUE_AHEAD,        // after a leg tone: ahead of the best run at this base
    CUE_BEHIND,       // behind it
    CUE_CRASH,        // the glider hit the ground too hard
    CUE_LAUNCH,       // the throw: the 30 s to enter begin
    CUE_LANDED,       // at rest on the ground after a landing
    cue_kind_count
};

struct CueShape {
    double frequency_hz;
    double duration_s;
    bool buzz;  // a square wave (the penalty), else a sine
};
const CueShape& cue_shape(CueKind kind);

const double cue_gap_s = 0.04;     // silence between two cues
const double cue_fade_s = 0.005;   // fade in and out of each cue
const int cue_queue_capacity = 32;

struct ScheduledCue {
    CueKind kind;
    long long start;  // stream sample
    long long end;    // stream sample after its last
};

// The stream written to sound_out so far and the cues queued on it.
struct CueMixer {
    long long rendered = 0;  // samples handed to the device (the stream position)
    ScheduledCue queue[cue_queue_capacity];
    int queued = 0;
    long long busy_until = 0;  // end of the last queued cue plus its gap
    float volume = 0.7f;       // 0 ... 1
    double carried = 0.0;      // fraction of a sample of simulated time not yet written
};

extern CueMixer cue_mixer;

void reset_cue_mixer();

// Queues a cue at the present stream position, or after the cues already queued; a cue that
// would start more than a second late is dropped (a stalled device never stalls a frame).
void queue_cue(CueKind kind);

// A cue that must sound at once (the penalty): a cue that is playing is cut short, the waiting
// ones follow it.
void queue_cue_at_once(CueKind kind);

// Renders `count` samples of the stream from its position into out (cues or silence) and
// advances the position; no allocation.
void render_cues(short* out, int count);

// Writes the stream to sound_out: for a file the samples of `frame_s` of simulated time, for a
// real-time device what keeps it filled a short latency ahead, without waiting.
void write_cues(double frame_s);

// For a file: writes the stream on until the last queued cue has sounded and its gap of silence
// after it (each cue fades out within itself).
void finish_cues();
