#include "coach/sound_cues.h"

#include <cmath>

CueMixer cue_mixer;

namespace {
const double two_pi = 6.283185307179586;
// A cue that cannot start within this is dropped: long enough for the split tone to follow the
// long tone of the tenth base, short enough that a stalled device never piles cues up.
const double latest_start_s = 1.0;
const double device_latency_s = 0.08;   // a real-time device is kept this far ahead
const double peak_amplitude = 0.6 * 32767.0;
}  // namespace

const CueShape& cue_shape(CueKind kind) {
    static const CueShape shapes[cue_kind_count] = {
        {1000.0, 0.04, false},  // window tick
        {660.0, 0.15, false},   // armed
        {880.0, 0.25, false},   // entered
        {1320.0, 0.15, false},  // leg
        {1760.0, 0.2, false},   // ninth leg
        {1320.0, 0.6, false},   // tenth leg
        {150.0, 0.3, true},     // penalty buzz
        {2000.0, 0.08, false},  // ahead
        {440.0, 0.08, false},   // behind
        {90.0, 0.6, true},      // crash: a long low buzz
        {587.0, 0.35, false},   // launch: a long middle tone
        {784.0, 0.3, false},    // landed
    };
    return shapes[kind];
}

void reset_cue_mixer() { cue_mixer = CueMixer{}; }

void queue_cue(CueKind kind) {
    CueMixer& m = cue_mixer;
    const long long start = m.busy_until > m.rendered ? m.busy_until : m.rendered;
    if (start - m.rendered > static_cast<long long>(latest_start_s * sound_rate)) return;
    if (m.queued == cue_queue_capacity) return;
    const long long length = static_cast<long long>(cue_shape(kind).duration_s * sound_rate);
    m.queue[m.queued++] = {kind, start, start + length};
    m.busy_until = start + length + static_cast<long long>(cue_gap_s * sound_rate);
}

void queue_cue_at_once(CueKind kind) {
    CueMixer& m = cue_mixer;
    if (m.queued == cue_queue_capacity) return;
    const long long now = m.rendered;
    const long long length = static_cast<long long>(cue_shape(kind).duration_s * sound_rate);
    const long long shift = length + static_cast<long long>(cue_gap_s * sound_rate);
    for (int k = 0; k < m.queued; ++k) {
        ScheduledCue& c = m.queue[k];
        if (c.start < now) {
            if (c.end > now) c.end = now;  // playing: cut short
        } else {
            c.start += shift;  // waiting: after the new one
            c.end += shift;
        }
    }
    m.queue[m.queued++] = {kind, now, now + length};
    m.busy_until = (m.busy_until > now ? m.busy_until + shift : now + shift);
}

void render_cues(short* out, int count) {
    CueMixer& m = cue_mixer;
    const double gain = peak_amplitude * (m.volume < 0.0f ? 0.0 : m.volume > 1.0f ? 1.0 : m.volume);
    const double fade = cue_fade_s * sound_rate;
    for (int i = 0; i < count; ++i) {
        const long long n = m.rendered + i;
        double v = 0.0;
        for (int k = 0; k < m.queued; ++k) {
            const ScheduledCue& c = m.queue[k];
            const CueShape& s = cue_shape(c.kind);
            const double since = double(n - c.start);
            const double length = double(c.end - c.start);
            if (since < 0.0 || since >= length) continue;
            const double envelope = std::fmin(1.0, std::fmin(since / fade, (length - since) / fade));
            const double phase = two_pi * s.frequency_hz * since / sound_rate;
            const double wave = s.buzz ? (std::sin(phase) >= 0.0 ? 0.7 : -0.7) : std::sin(phase);
            v += envelope * wave;
        }
        out[i] = static_cast<short>(std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * gain));
    }
    m.rendered += count;
    // Cues that have ended are taken off the queue.
    int kept = 0;
    for (int k = 0; k < m.queued; ++k) {
        const ScheduledCue& c = m.queue[k];
        if (c.end > m.rendered) m.queue[kept++] = c;
    }
    m.queued = kept;
}

void write_cues(double frame_s) {
    short block[1024];
    int wanted;
    if (sound_out.real_time) {
        const int ahead = static_cast<int>(device_latency_s * sound_rate) - sound_out.queued();
        wanted = ahead < sound_out.room() ? ahead : sound_out.room();
    } else {
        // The file follows the simulated time: the stream ends where this frame ends.
        const double exact = frame_s * sound_rate + cue_mixer.carried;
        wanted = static_cast<int>(exact);
        cue_mixer.carried = exact - wanted;
    }
    while (wanted > 0) {
        const int n = wanted < 1024 ? wanted : 1024;
        render_cues(block, n);
        const int taken = sound_out.write(block, n);
        if (taken < n) {
            cue_mixer.rendered -= n - taken;  // what the device did not take is rendered again
            break;
        }
        wanted -= n;
    }
}

void finish_cues() {
    const double last_end_s = double(cue_mixer.busy_until - cue_mixer.rendered) / sound_rate;
    if (last_end_s > 0.0) write_cues(last_end_s + 0.5 / sound_rate);
}
