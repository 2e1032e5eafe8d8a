#include "f3f/f3f_run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "environment/flying_site.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "platform/file_places.h"
#include "settings/settings.h"
#include "settings/units.h"
#include "util/file_write.h"

RunOwner run_owner;
int score_lines_lost = 0;
int start_from_ground = 1;
int run_armed, run_started, run_finished, run_crashed, leg_count, next_base, behind_safety_line, penalty_count;
int run_time_ms, final_time_ms, clock_time_ms;
long long run_start_ms;
UtcTime window_start_time;
int crossing_times[11];
int f3f_clock_paused = 0;
long long pause_started_ms = 0;
char f3f_status_text[1024] = "STARTING";
char f3f_clock_text[256] = "[Time: 0]";
char f3f_landing_text[160] = "";
int landed_in_area = 0;
int flight_end_seen = PHASE_FLYING;

namespace {
const double part_base_distance = 164.0;  // ft from the course centre
}  // namespace

double base_distance_now() { return site_file_flown() ? 0.5 * flying_site.base_distance : part_base_distance; }
double safety_line_now() { return site_file_flown() ? flying_site.safety_line : 0.0; }

namespace {
const int start_window_ms = 30000;

void ring_bell() {
    std::putchar(7);
    std::fflush(stdout);
}

long long now_ms() { return utc_continuous_ms(platform_clock.utc_now()); }

// The texts are composed every frame, so they are put together by hand rather than by
// snprintf. Each returns the end of what it wrote (the string is kept terminated).
char* append_text(char* p, const char* text) {
    while (*text) *p++ = *text++;
    *p = '\0';
    return p;
}

char* append_int(char* p, int value) {
    char digits[12];
    int n = 0;
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) *p++ = '-';
    while (n) *p++ = digits[--n];
    *p = '\0';
    return p;
}

// "S.HH": whole seconds and two digits of hundredths of a millisecond count of 0 or more.
char* append_seconds(char* p, int ms) {
    p = append_int(p, ms / 1000);
    const int hundredths = ms % 1000 / 10;
    *p++ = '.';
    *p++ = char('0' + hundredths / 10);
    *p++ = char('0' + hundredths % 10);
    *p = '\0';
    return p;
}

int ms_since_window_start() {
    return static_cast<int>(now_ms() - utc_continuous_ms(window_start_time));
}

void compose_leg_line() {
    char time[32];
    format_run_time(time, sizeof time, run_time_ms);
    std::snprintf(f3f_status_text, sizeof f3f_status_text,
                  "---  LAP: %d  ---  Time: %s  ---  Penalty: %d  ---", leg_count, time,
                  penalty_count);
}

// The score line of a finished run waits for the end of its flight, which its end says.
char pending_score_line[240] = "";
bool score_line_pending = false;
bool exit_flush_registered = false;
void flush_at_exit() { flush_score_line(""); }

void compose_score_line() {
    if (!run_owner.pilot && !run_owner.score_mark) return;
    // The ballast carried, when there is any, in the pilot's units, before the autopilot's mark.
    char ballast[48] = "";
    if (ballast_carried_lb > 0.0)
        std::snprintf(ballast, sizeof ballast, ", ballast %.2f %s", shown_mass(ballast_carried_lb), mass_unit());
    std::snprintf(pending_score_line, sizeof pending_score_line, "%s, %s, Run: %2d.%02ds, penalty %d, %s%s%s", platform_clock.local_date().c_str(),
                  platform_clock.local_time().c_str(), final_time_ms / 1000, final_time_ms % 1000 / 10, penalty_count,
                  start_from_ground == 1 ? "Start from ground" : "Start from altitude", ballast,
                  run_owner.pilot || !run_owner.score_mark ? "" : run_owner.score_mark);
    score_line_pending = true;
    if (!exit_flush_registered) std::atexit(flush_at_exit);  // a program that ends keeps the line
    exit_flush_registered = true;
}

// What the landing says: how far from the pilot, where, and whether in the landing area.
void compose_landing_text() {
    double px = 0.0, py = 0.0;
    pilot_place(&px, &py);
    const LandingArea area = landing_area();
    const double from_pilot = std::hypot(landed_x - px, landed_y - py);
    landed_in_area = std::hypot(landed_x - area.x, landed_y - area.y) <= area.radius ? 1 : 0;
    std::snprintf(f3f_landing_text, sizeof f3f_landing_text, "Landed %.0f %s from you %s%s",
                  std::floor(shown_length(from_pilot) + 0.5), length_unit(), ground_place_name(landed_x, landed_y),
                  landed_in_area ? ", in the landing area" : "");
}

// Once per flight, as its end is seen: the landing told, the waiting score line written with
// how the flight ended.
void see_flight_end() {
    if (flight_phase == flight_end_seen) return;
    flight_end_seen = flight_phase;
    if (flight_phase == PHASE_LANDED) {
        compose_landing_text();
        std::printf("%s\n", f3f_landing_text);
        std::fflush(stdout);
        flush_score_line(landed_in_area ? ", landed" : ", landed out");
    } else if (flight_phase == PHASE_CRASHED) {
        flush_score_line(", crashed");
    }
}
}  // namespace

void flush_score_line(const char* ending) {
    if (!score_line_pending) return;
    score_line_pending = false;
    std::string line = std::string(pending_score_line) + ending + "\n";
    std::string why;
    if (!append_line(runs_file(score_file_name), line, &why)) {
        std::printf("Cannot append the score of this run to %s: %s.\n", score_file_name, why.c_str());
        ++score_lines_lost;
    }
}

void format_run_time(char* out, int size, int ms) {
    if (ms >= 0 && size >= 16)
        append_seconds(out, ms);
    else
        std::snprintf(out, static_cast<std::size_t>(size), "%d.%02d", ms / 1000, ms % 1000 / 10);
}

void reset_f3f_state() {
    run_owner = RunOwner{};
    score_lines_lost = 0;
    start_from_ground = 1;
    run_armed = run_started = run_finished = run_crashed = leg_count = next_base = behind_safety_line = 0;
    penalty_count = run_time_ms = final_time_ms = clock_time_ms = 0;
    run_start_ms = 0;
    window_start_time = UtcTime{};
    for (int& t : crossing_times) t = 0;
    std::strcpy(f3f_status_text, "STARTING");
    std::strcpy(f3f_clock_text, "[Time: 0]");
    f3f_clock_paused = 0;
    pause_started_ms = 0;
    score_line_pending = false;
    pending_score_line[0] = '\0';
    f3f_landing_text[0] = '\0';
    landed_in_area = 0;
    flight_end_seen = PHASE_FLYING;
}

void reset_f3f_run() {
    // A finished run whose flight goes on (a restart in the air, a new flight) keeps its line as
    // it stands.
    flush_score_line("");
    if (flight_phase != PHASE_LANDED && flight_phase != PHASE_CRASHED) {
        f3f_landing_text[0] = '\0';
        flight_end_seen = flight_phase;
    }
    run_armed = run_started = run_finished = run_crashed = 0;
    leg_count = 0;
    next_base = (sim_settings.start_side == 1) ? 2 : 1;
    behind_safety_line = 1;
    penalty_count = 0;
    run_time_ms = 0;
    clock_time_ms = 0;
    std::strcpy(f3f_clock_text, "[Time: 0]");  // the old run's time does not stand beside the new count-down
    window_start_time = platform_clock.utc_now();
    // Reset while paused: the new window starts when the flight resumes.
    if (f3f_clock_paused) pause_started_ms = now_ms();
}

void pause_f3f_clock() {
    if (f3f_clock_paused) return;
    f3f_clock_paused = 1;
    pause_started_ms = now_ms();
}

int f3f_window_left_ms() {
    const long long now = f3f_clock_paused ? pause_started_ms : now_ms();
    return start_window_ms - static_cast<int>(now - utc_continuous_ms(window_start_time));
}

void resume_f3f_clock() {
    if (!f3f_clock_paused) return;
    f3f_clock_paused = 0;
    const long long paused = now_ms() - pause_started_ms;
    run_start_ms += paused;
    window_start_time = utc_from_continuous_ms(utc_continuous_ms(window_start_time) + paused);
}

void update_f3f() {
    const double x = generic_.field_position_v[0];
    const double y = generic_.field_position_v[1];
    see_flight_end();
    if (flight_phase == PHASE_CRASHED || flight_phase == PHASE_LANDED) {
        // A crash or a landing ends the run where it stands: no more legs, penalties or score.
        if (run_started && !run_finished) run_crashed = 1;
        return;
    }
    if (flight_phase == PHASE_ON_HAND) {
        // On the hand the start window waits for the throw.
        if (!f3f_clock_paused) window_start_time = platform_clock.utc_now();
        return;
    }
    if (run_started == 0) {
        check_f3f_start();
        return;
    }
    if (run_finished) return;  // crossings after the tenth leg count for nothing
    const double base_distance = base_distance_now();

    if (y >= safety_line_now()) {
        behind_safety_line = 0;
    } else if (behind_safety_line == 0) {
        behind_safety_line = 1;
        ++penalty_count;
        compose_leg_line();  // the pilot sees the penalty when it is counted
    }

    if (x > base_distance && next_base == 1) {
        next_base = 2;
    } else if (x < -base_distance && next_base == 2) {
        next_base = 1;
    } else {
        return;
    }
    ring_bell();
    ++leg_count;
    run_time_ms = static_cast<int>(now_ms() - run_start_ms);
    compose_leg_line();
    crossing_times[leg_count] = run_time_ms;
    if (leg_count == legs_per_run) finish_f3f_run();
}

void check_f3f_start() {
    const double x = generic_.field_position_v[0];
    const double base_distance = base_distance_now();
    const bool left = sim_settings.start_side == 1;
    const bool outside = left ? x > base_distance : x < -base_distance;
    const bool inside = left ? x < base_distance : x > -base_distance;
    if (outside && run_armed == 0) {
        run_armed = 1;
        ring_bell();
    }
    if (inside && run_armed == 1) {
        run_started = 1;
        ring_bell();
        start_run_clock();
        compose_leg_line();
    }
}

void start_run_clock() {
    const int elapsed = ms_since_window_start();
    if (elapsed <= start_window_ms)
        run_start_ms = now_ms();
    else
        run_start_ms = utc_continuous_ms(window_start_time) + start_window_ms;
    run_time_ms = static_cast<int>(now_ms() - run_start_ms);
}

void finish_f3f_run() {
    run_time_ms = static_cast<int>(now_ms() - run_start_ms);
    compose_leg_line();
    for (int k = 1; k <= legs_per_run; ++k) {
        char time[32];
        format_run_time(time, sizeof time, crossing_times[k] - crossing_times[k - 1]);
        std::printf("Base: %d, time: %s\n", k, time);
    }
    std::fflush(stdout);
    final_time_ms = run_time_ms;
    clock_time_ms = final_time_ms;  // the clock and the recording stand at the final time
    run_finished = 1;
    compose_score_line();
}

void update_f3f_texts() {
    if (flight_phase == PHASE_ON_HAND) {
        append_text(f3f_status_text, ">>> Space or a click throws the glider: the 30 s start then <<<");
        return;
    }
    if (flight_phase == PHASE_LANDED && f3f_landing_text[0]) {
        // The landing, after the score of a finished run.
        char* p = f3f_status_text;
        if (run_finished) {
            char time[32];
            format_run_time(time, sizeof time, final_time_ms);
            p = append_text(append_text(p, "---  YOUR SCORE : "), time);
            p = append_text(append_int(append_text(p, " s PENALTIES : "), penalty_count), " ---  ");
        }
        append_text(append_text(p, f3f_landing_text), ": press R to fly again");
        return;
    }
    if (flight_crashed) {
        char* p = append_text(f3f_status_text, "Crashed at ");
        p = append_text(append_int(p, int(std::lround(shown_speed(crash_speed)))), " ");
        append_text(append_text(p, speed_unit()), ": press R to fly again");
        return;
    }
    if (run_started == 0) {
        int r = ms_since_window_start() - start_window_ms;
        if (r > 0) r = 0;  // once the window is over the count-down stands at 0.00
        // The sign is written on its own so that the last second keeps it (-0.50).
        char* p = append_text(f3f_status_text, sim_settings.start_side == 1 ? ">>> Start on the left pylon, still "
                                                                           : ">>> Start on the right pylon, still ");
        if (r < 0) p = append_text(p, "-");
        append_text(append_seconds(p, -r), " s <<<");
    } else if (run_finished == 1) {
        char time[32];
        format_run_time(time, sizeof time, final_time_ms);
        char* p = append_text(append_text(f3f_status_text, "---  YOUR SCORE : "), time);
        append_text(append_int(append_text(p, " s PENALTIES : "), penalty_count), " ---");
        append_text(append_text(append_text(f3f_clock_text, " [Time: "), time), "]");
    } else {
        clock_time_ms = static_cast<int>(now_ms() - run_start_ms);
        char time[32];
        format_run_time(time, sizeof time, clock_time_ms);
        append_text(append_text(append_text(f3f_clock_text, " [Time: "), time), "]");
    }
}
