// The F3F speed run: a 30 s window to enter the course, ten legs between the bases at
// x = ±164 ft of the field frame, a penalty for each crossing of the safety line y = 0, the
// on-screen texts, the leg times on the console and the score file f3f_score.txt.
#pragma once

#include "platform/clock.h"

constexpr int legs_per_run = 10;  // legs of a run, base to base

extern int start_from_ground;   // 1 after 'R', 0 after 'F'; written in the score line
extern int run_armed;           // the glider has been outside the start base
extern int run_started;         // the glider has entered the course
extern int run_finished;        // ten legs done
extern int run_crashed;         // the glider crashed: the run ends without a score
extern int leg_count;           // 0 ... 10
extern int next_base;           // 1: next leg ends beyond x = +164; 2: beyond x = -164
extern int behind_safety_line;  // a penalty is counted until the glider is back at y >= 0
extern int penalty_count;
extern int run_time_ms;         // run clock at the last event
extern int final_time_ms;
extern int clock_time_ms;       // running time shown while the run is on
extern long long run_start_ms;  // continuous UTC milliseconds at which the run clock started
extern UtcTime window_start_time;
extern int crossing_times[11];  // run clock at the k-th base crossing; entry 0 is 0
extern char f3f_status_text[1024];
extern char f3f_clock_text[256];
// After a landing: how far from the pilot and where ("Landed 42 m from you on the top"), and
// whether in the site's landing area.
extern char f3f_landing_text[160];
extern int landed_in_area;
// The flight phase whose end was last told (the landing said, the score line written once).
extern int flight_end_seen;
extern int f3f_clock_paused;          // the start window and the run clock stand still
extern long long pause_started_ms;    // continuous UTC milliseconds at the pause

const char* const score_file_name = "f3f_score.txt";
// Finished runs whose score line could not be appended (said on the console as it failed).
extern int score_lines_lost;

// Whose runs these are. The pilot's (the default) enter f3f_score.txt and may become the best run;
// a headless autopilot's do neither, unless `score_mark` is set: then their score lines are
// appended with that mark after them.
struct RunOwner {
    bool pilot = true;
    const char* score_mark = nullptr;  // ", autopilot" and the like
};
extern RunOwner run_owner;

// The course of the site flown: ft from the course's centre to each base (164 at the program's own
// sites, half a site file's bases), and the safety line's place across (y, ft).
double base_distance_now();
double safety_line_now();

void reset_f3f_run();
void update_f3f();
void update_f3f_texts();
void check_f3f_start();
void start_run_clock();
void finish_f3f_run();

// A pause of the flight holds the start window and the run clock (and so the replay ghost);
// after the resume they go on from where they stood.
void pause_f3f_clock();
void resume_f3f_clock();

// Milliseconds left of the 30 s start window (negative once it is over); it stands still while
// the clock is paused.
int f3f_window_left_ms();

// A finished run's score line is written when its flight ends, with how it ended after the line's
// text (", landed", ", landed out", ", crashed"); a new flight, a restart of the run or the end of
// the program writes it as it stands (ending ""). Nothing is written when no line waits.
void flush_score_line(const char* ending);

// Every F3F value back to its program-start state (texts "STARTING" and "[Time: 0]").
void reset_f3f_state();

// A time in ms as whole seconds, a full stop and two digits of hundredths (35050 -> "35.05").
void format_run_time(char* out, int size, int ms);
