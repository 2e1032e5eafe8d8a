#include "coach/coach.h"

#include <cstdio>
#include <cstring>

#include "coach/best_run.h"
#include "coach/sound_cues.h"
#include "f3f/f3f_run.h"
#include "fdm/flight_model.h"
#include "platform/sound_out.h"
#include "settings/settings.h"

char coach_split_text[64] = "";
int coach_split_ahead = 0;
char coach_table[coach_table_rows][96];
int coach_table_count = 0;
int coach_new_best = 0;

namespace {

bool sound_open = false;

// The run as the last frame saw it.
struct Seen {
    int armed, started, finished, legs, penalties, window_left_ms, crashed, throws, landed;
};
Seen seen;

const int window_ticks_ms[] = {20000, 10000, 5000, 4000, 3000, 2000, 1000};

// "+0.35" or "-1.20": the sign always shown, except on a difference that shows as zero ("0.00",
// never "-0.00").
void signed_seconds(char* out, int size, int ms) {
    const int magnitude = ms < 0 ? -ms : ms;
    const char* sign = magnitude < 10 ? "" : ms < 0 ? "-" : "+";
    std::snprintf(out, static_cast<std::size_t>(size), "%s%d.%02d", sign, magnitude / 1000, magnitude % 1000 / 10);
}

void leg_crossed(int k) {
    queue_cue(k == 10 ? CUE_LAST_LEG : k == 9 ? CUE_NINTH_LEG : CUE_LEG);
    if (!best_run.known) return;
    const int t = crossing_times[k], b = best_run.crossing_times[k];
    char ts[16], bs[16], ds[16];
    format_run_time(ts, sizeof ts, t);
    format_run_time(bs, sizeof bs, b);
    signed_seconds(ds, sizeof ds, t - b);
    std::printf("Split %d: %s s (best %s s, %s s)\n", k, ts, bs, ds);
    // Level with the best run (less than the hundredth of a second the screen shows): neither
    // tone.
    coach_split_ahead = t - b <= -10 ? 1 : t - b >= 10 ? -1 : 0;
    std::snprintf(coach_split_text, sizeof coach_split_text, "%s s", ds);
    if (coach_split_ahead != 0) queue_cue(coach_split_ahead > 0 ? CUE_AHEAD : CUE_BEHIND);
}

void compose_table() {
    const bool best = best_run.known;
    int n = 0;
    std::snprintf(coach_table[n++], sizeof coach_table[0], "Lap     Time     Best     Diff");
    for (int k = 1; k <= 10; ++k) {
        const int leg = crossing_times[k] - crossing_times[k - 1];
        char ts[16], bs[16] = "-", ds[16] = "-";
        format_run_time(ts, sizeof ts, leg);
        if (best) {
            const int best_leg = best_run.crossing_times[k] - best_run.crossing_times[k - 1];
            format_run_time(bs, sizeof bs, best_leg);
            signed_seconds(ds, sizeof ds, leg - best_leg);
        }
        std::snprintf(coach_table[n++], sizeof coach_table[0], "%2d %9s %8s %8s", k, ts, bs, ds);
    }
    char ts[16], bs[16] = "-", ds[16] = "-";
    format_run_time(ts, sizeof ts, final_time_ms);
    if (best) {
        format_run_time(bs, sizeof bs, best_run.final_time_ms);
        signed_seconds(ds, sizeof ds, final_time_ms - best_run.final_time_ms);
    }
    std::snprintf(coach_table[n++], sizeof coach_table[0], "Total %6s %8s %8s", ts, bs, ds);
    if (best)
        std::snprintf(coach_table[n++], sizeof coach_table[0], "Penalties %d (best %d)", penalty_count, best_run.penalties);
    else
        std::snprintf(coach_table[n++], sizeof coach_table[0], "Penalties %d", penalty_count);
    coach_table_count = n;
}

// A run cut short by a crash or a landing: the legs flown, then how it ended.
void run_ended_early(const char* how) {
    int n = 0;
    std::snprintf(coach_table[n++], sizeof coach_table[0], "Lap     Time");
    for (int k = 1; k <= leg_count; ++k) {
        char ts[16];
        format_run_time(ts, sizeof ts, crossing_times[k] - crossing_times[k - 1]);
        std::snprintf(coach_table[n++], sizeof coach_table[0], "%2d   %6s", k, ts);
    }
    std::snprintf(coach_table[n++], sizeof coach_table[0], "%s", how);
    coach_table_count = n;
}

void run_finished_now() {
    compose_table();  // against the best run as it stood before this one
    coach_new_best = 0;
    // Only the pilot's own runs may become the best run.
    if (run_owner.pilot && beats_best(penalty_count, final_time_ms) && store_best_run()) {
        coach_new_best = 1;
        std::snprintf(coach_table[coach_table_count++], sizeof coach_table[0], "New best run");
        std::printf("New best run: %s\n", best_file_name().c_str());
        load_best_run();  // the new best is the ghost from now on
    }
}

Seen look() {
    return {run_armed,   run_started,         run_finished, leg_count, penalty_count, f3f_window_left_ms(), flight_crashed,
            throw_count, flight_phase == PHASE_LANDED};
}

}  // namespace

void reset_coach() {
    coach_split_text[0] = '\0';
    coach_split_ahead = 0;
    coach_table_count = 0;
    coach_new_best = 0;
    sound_open = false;
    seen = Seen{0, 0, 0, 0, 0, 30000, 0, 0, 0};
    reset_cue_mixer();
    reset_best_run();
}

void coach_start() {
    seen = look();
    cue_mixer.volume = static_cast<float>(sim_settings.sound_volume) / 100.0f;
    if (sound_out.present && (sim_settings.sound == 1 || !sound_out.real_time)) {
        std::string why;
        sound_open = sound_out.open(sim_settings.sound_device.c_str(), &why);
        if (!sound_open)
            std::printf("No sound device (%s): %s; the base calls are silent.\n", sim_settings.sound_device.c_str(),
                        why.c_str());
    }
    load_best_run();
}

void coach_frame(double frame_s) {
    const Seen now = look();
    if (now.started == 0 && seen.started == 0) {
        for (int t : window_ticks_ms)
            if (seen.window_left_ms > t && now.window_left_ms <= t) queue_cue(CUE_WINDOW_TICK);
        if (now.armed && !seen.armed) queue_cue(CUE_ARMED);
    }
    if (now.started == 0 || now.legs == 0) {
        // A new window or run ('R', 'F'): the last run's split and table go.
        coach_split_text[0] = '\0';
        if (!now.finished && !now.crashed && !now.landed) coach_table_count = 0;
    }
    if (now.started && !seen.started) {
        if (!seen.armed && now.armed) queue_cue(CUE_ARMED);  // armed and in within one frame
        queue_cue(CUE_ENTERED);
    }
    if (now.started && now.penalties > seen.penalties) queue_cue_at_once(CUE_PENALTY);
    if (now.started && now.legs > seen.legs)
        for (int k = seen.legs + 1; k <= now.legs; ++k) leg_crossed(k);
    if (now.finished && !seen.finished) run_finished_now();
    if (now.crashed && !seen.crashed) {
        queue_cue_at_once(CUE_CRASH);
        if (now.started && !now.finished) run_ended_early("Crashed");
    }
    if (now.throws != seen.throws) queue_cue(CUE_LAUNCH);
    if (now.landed && !seen.landed) {
        queue_cue(CUE_LANDED);
        if (now.started && !now.finished) run_ended_early("Landed before the tenth leg");
    }
    seen = now;
    if (sound_open) write_cues(frame_s);
}

void coach_stop() {
    // A file runs on until its last cue has sounded; a device is simply closed.
    if (sound_open && !sound_out.real_time) finish_cues();
    if (sound_open) sound_out.close();
    sound_open = false;
}
