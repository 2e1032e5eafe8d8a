// f3f-sim: the simulator without a window. Reads f3f.cfg and the aircraft file from the working
// directory like the program, runs the same start-up and idle calls on a simulated clock and
// flies for a given simulated time.
//
//   f3f-sim [aircraft-file] [--seconds S] [--frame-ms N] [--controls FILE] [--trace FILE]
//           [--keys TIME:KEY[,TIME:KEY...]] [--sound-wav FILE] [--review OUT.png]
//   f3f-sim [aircraft-file] --autopilot [--runs N] [--store FILE] [--score] [the flight's output options]
//   f3f-sim [aircraft-file] --sweep KEY=FROM:TO:STEP [--runs N] [--jobs N] [--csv FILE] [--frame-ms N]
//   f3f-sim --flight-test [aircraft-file]
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <sys/stat.h>
#include <getopt.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "aircraft/aircraft_file.h"
#include "coach/frame_end.h"
#include "app/headless.h"
#include "coach/coach.h"
#include "f3f/f3f_run.h"
#include "pilot/racing_pilot.h"
#include "platform/sound_out.h"
#include "fdm/aerodynamics.h"
#include "flight_test.h"
#include "sweep.h"
#ifdef F3F_SIM_REVIEW
#include "review/run_review.h"
#endif
#include "app/keys.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "input/controls.h"
#include "recording/flight_log.h"
#include "recording/recording.h"
#include "environment/flying_site.h"
#include "settings/settings.h"
#include "settings/units.h"
#include "util/command_line.h"
#include "util/file_write.h"
#include "util/fatal.h"

namespace {

const double most_seconds = 1e6;  // a flight of eleven days and a half

struct ControlRow {
    double t;
    float elevator, aileron, rudder, throttle;
    float flap = 0.0f, crow = 0.0f;  // the flap switch and the crow lever (optional columns)
};

// A key of the program pressed at a simulated time (s).
struct KeyPress {
    double t;
    int key;
};

const char* const usage_text =
    "usage: f3f-sim [aircraft-file] [--seconds S] [--frame-ms N] [--controls FILE] [--trace FILE]\n"
    "               [--keys TIME:KEY[,TIME:KEY...]] [--sound-wav FILE] [--review OUT.png] [--seed N] [--launch]\n"
    "       f3f-sim [aircraft-file] --autopilot [--runs N] [--store FILE] [--score] [--frame-ms N] [--trace FILE]\n"
    "               [--keys TIME:KEY[,TIME:KEY...]] [--sound-wav FILE] [--review OUT.png] [--seed N] [--launch]\n"
    "       f3f-sim [aircraft-file] --sweep KEY=FROM:TO:STEP [--runs N] [--jobs N] [--csv FILE] [--frame-ms N]\n"
    "               [--seed N]\n"
    "       f3f-sim --flight-test [aircraft-file]\n"
    "       f3f-sim --help | --version\n";

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr, "f3f-sim: %s\n%s", problem, usage_text);
    std::exit(2);
}

void print_help() {
    std::printf("f3f-sim: the F3F slope simulator without a window, for tests, benchmarks and aircraft authors.\n%s",
                usage_text);
    std::printf(
        "\n"
        "  --seconds S        simulated seconds to fly (default 60, at most 1000000)\n"
        "  --frame-ms N       wall-clock milliseconds per frame (default 10, 1 ... 1000)\n"
        "  --seed N           the air's seed (turbulence), in place of the settings' seed\n"
        "  --controls FILE    CSV rows t,elevator,aileron,rudder,throttle[,flap[,crow]], each held\n"
        "                     from its time t (flap -1 reflex ... 1 camber, crow 0 ... 1)\n"
        "  --trace FILE       one CSV row of the flight state per frame (- for standard output)\n"
        "  --keys LIST        the program's keys at simulated times: 125:S,126:R (Esc ends the flight,\n"
        "                     Space throws the glider off the hand)\n"
        "  --launch           each flight begins held on the hand at the launch point (else in the air\n"
        "                     at the aircraft file's start); the autopilot throws, flies and lands\n"
        "  --sound-wav FILE   the base calls as a 16-bit mono WAV file in simulated time\n"
        "  --review OUT.png   store the run at the end and draw its review picture\n"
        "  --autopilot        the racing autopilot flies F3F runs; they are not the pilot's: they\n"
        "                     enter neither f3f_score.txt nor the best runs\n"
        "  --runs N           runs of the autopilot in a row (default 1)\n"
        "  --store FILE       the autopilot's best run as a Record file (- for standard output)\n"
        "  --score            append the autopilot's runs to f3f_score.txt, marked as its own\n"
        "  --sweep K=A:B:C    the autopilot's run for each value of a key of f3f.cfg or the aircraft file\n"
        "  --jobs N           processes of a sweep at once (default one per core)\n"
        "  --csv FILE         the sweep's table as CSV too (- for standard output)\n"
        "  --flight-test      fly an aircraft file's measurements and judge its criteria\n"
        "  --help, --version  this text; the version\n"
        "\n"
        "Files: f3f.cfg and the aircraft file from the working folder when it holds f3f.cfg, else\n"
        "from the user's settings ($XDG_CONFIG_HOME/f3f) and the installed data; runs go to the same\n"
        "working folder or to $XDG_DATA_HOME/f3f. Status: 0 done, 1 a failure while flying or\n"
        "writing, 2 a bad command line.\n");
}

bool parse_number(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

// An option's whole number from 1 to `most`, or the usage message with `problem`.
long whole_number(const char* text, double most, const char* problem, double least = 1) {
    double n = 0;
    if (!parse_number(text, n) || n < least || n > most || n != std::floor(n)) usage(problem);
    return long(n);
}

[[noreturn]] void bad_controls(const char* path, int line, const char* what) {
    std::fprintf(stderr, "f3f-sim: %s line %d: %s\n", path, line, what);
    std::exit(2);
}

// The controls file: rows "t,elevator,aileron,rudder,throttle[,flap[,crow]]" (a header line may
// come first), times that never go back, controls within -1 ... 1 (the throttle and the crow 0 ... 1).
std::vector<ControlRow> read_controls(const char* path) {
    struct stat s;
    std::FILE* f = stat(path, &s) == 0 && S_ISREG(s.st_mode) ? std::fopen(path, "r") : nullptr;
    if (!f) {
        std::fprintf(stderr, "f3f-sim: cannot open the controls file %s%s\n", path,
                     stat(path, &s) == 0 && !S_ISREG(s.st_mode) ? " (not a plain file)" : "");
        std::exit(2);
    }
    std::vector<ControlRow> rows;
    char line[512];
    int number = 0;
    while (std::fgets(line, sizeof line, f)) {
        ++number;
        // Up to seven numbers separated by commas, nothing after them.
        double v[7];
        int got = 0;
        const char* at = line;
        bool whole = true;
        while (got < 7) {
            char* end = nullptr;
            v[got] = std::strtod(at, &end);
            if (end == at) {
                whole = false;
                break;
            }
            ++got;
            at = end + std::strspn(end, " \t");
            if (*at != ',') break;
            ++at;
        }
        whole = whole && std::strspn(at, " \t\r\n") == std::strlen(at);
        if (whole && got >= 5) {
            ControlRow r;
            r.t = v[0];
            r.elevator = float(v[1]), r.aileron = float(v[2]), r.rudder = float(v[3]), r.throttle = float(v[4]);
            if (got > 5) r.flap = float(v[5]);
            if (got > 6) r.crow = float(v[6]);
            if (!std::isfinite(r.t) || r.t < 0) bad_controls(path, number, "the time is not a number of seconds >= 0");
            if (!rows.empty() && r.t < rows.back().t) bad_controls(path, number, "the time goes back");
            for (float c : {r.elevator, r.aileron, r.rudder, r.flap})
                if (!(c >= -1.0f && c <= 1.0f)) bad_controls(path, number, "a control is not a number from -1 to 1");
            if (!(r.throttle >= 0.0f && r.throttle <= 1.0f))
                bad_controls(path, number, "the throttle is not a number from 0 to 1");
            if (!(r.crow >= 0.0f && r.crow <= 1.0f)) bad_controls(path, number, "the crow is not a number from 0 to 1");
            rows.push_back(r);
        } else if ((number > 1 || got > 0) && std::strspn(line, " \t\r\n") != std::strlen(line)) {
            bad_controls(path, number, "is not t,elevator,aileron,rudder,throttle[,flap[,crow]]");
        }
    }
    std::fclose(f);
    return rows;
}

// Where the data written to "-" goes: standard output. When data goes there, every other line the
// tool prints (the aircraft file's echo, the messages, the autopilot's lines) goes to standard
// error, so the data can be piped on whole.
std::FILE* data_out = stdout;

void keep_standard_output_for_data() {
    std::fflush(stdout);
    const int data = dup(1);
    if (data < 0 || dup2(2, 1) < 0 || !(data_out = fdopen(data, "w"))) {
        std::fprintf(stderr, "f3f-sim: cannot keep standard output for the data (%s)\n", std::strerror(errno));
        std::exit(1);
    }
}

// A text file the tool writes, or the data output for "-".
std::FILE* open_output(const char* path) { return std::strcmp(path, "-") == 0 ? data_out : std::fopen(path, "w"); }
bool close_output(std::FILE* f) { return f == data_out ? std::fflush(f) == 0 : std::fclose(f) == 0; }

// "125:S,130.5:R": each a time in seconds, a colon and one key character (Esc for the Esc key).
std::vector<KeyPress> parse_keys(const std::string& text) {
    std::vector<KeyPress> keys;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const std::size_t colon = item.find(':');
        double t = 0.0;
        if (colon == std::string::npos || !parse_number(item.substr(0, colon).c_str(), t) || t < 0)
            usage(("--keys: \"" + item + "\" is not TIME:KEY").c_str());
        const std::string key = item.substr(colon + 1);
        if (key == "Esc") keys.push_back({t, 27});
        else if (key == "Space") keys.push_back({t, ' '});
        else if (key.size() == 1) keys.push_back({t, static_cast<unsigned char>(key[0])});
        else usage(("--keys: \"" + key + "\" is not one key").c_str());
        at = comma + 1;
    }
    std::stable_sort(keys.begin(), keys.end(), [](const KeyPress& a, const KeyPress& b) { return a.t < b.t; });
    return keys;
}

// The autopilot's runs one after another: each flown to its finish (a reset between them), its
// figures printed, the best one kept for --store.
struct AutopilotRuns {
    long wanted = 1, done = 0;
    double run_began_s = 0.0;
    double top_speed = 0.0, lowest = 1e9;
    double beyond_s = 0.0, last_s = 0.0;  // time beyond a base during the run (the turns)
    double leg_s = 0.0, leg_ft = 0.0;     // time on the legs and the distance along the course in it
    double peak_load = 0.0;               // the largest load factor in the turns (g)
    bool failed = false;
    int best_penalties = 0, best_time_ms = 0, best_count = 0;
    bool have_best = false;

    // After each frame; false when the flight is over.
    bool after_frame(double now_s) {
        const Generic& g = generic_;
        if (run_started) {
            top_speed = std::max(top_speed, g.airspeed);
            lowest = std::min(lowest, g.field_position_v[2]);
            const double base = site_file_flown() ? 0.5 * flying_site.base_distance : 164.0;
            const double x = std::fabs(g.field_position_v[0]), frame_s = now_s - last_s;
            if (!run_finished && x > base) beyond_s += frame_s;
            // On a leg: within the bases, the track along the course (within 30 degrees of it).
            const double along = std::fabs(g.v_local_ground_v[0]);
            if (!run_finished && x <= base && along > leg_track_cos * std::hypot(along, g.v_local_ground_v[1])) {
                leg_s += frame_s;
                leg_ft += along * frame_s;
            }
            // A turn's pull: near a base or beyond it (the lift of the wing over the weight).
            if (!run_finished && x > base - turn_zone_ft)
                peak_load = std::max(peak_load, -g.aero_force_v[2] / (g.mass * g.gravity));
        }
        last_s = now_s;
        if (flight_crashed) {
            if (run_finished)
                std::printf("Autopilot: the landing crashed at %.0f %s\n", shown_speed(crash_speed), speed_unit());
            else
                std::printf("Autopilot: the run crashed at %.0f %s (%d legs of 10)\n", shown_speed(crash_speed), speed_unit(),
                            leg_count);
            failed = true;
            return false;
        }
        if (flight_phase == PHASE_LANDED && !run_finished && flight_end_seen == PHASE_LANDED) {
            std::printf("Autopilot: the glider landed before the run was flown (%d legs of 10)\n", leg_count);
            failed = true;
            return false;
        }
        if (!run_finished) {
            if (now_s - run_began_s > run_limit_s) {
                std::printf("Autopilot: the run did not finish in %.0f s (%d legs of 10)\n", run_limit_s, leg_count);
                failed = true;
                return false;
            }
            return true;
        }
        if (run_reported) {
            // With a hand launch the flight goes on to its landing, told by the F3F's own line.
            if (flight_end_seen != PHASE_LANDED) {
                if (now_s - finished_s <= landing_limit_s) return true;
                std::printf("Autopilot: the glider did not land in %.0f s after the run\n", landing_limit_s);
                failed = true;
                return false;
            }
            const LandingArea area = landing_area();
            std::printf("Autopilot: landed %.0f s after the run, %.0f %s from the landing area's centre\n", now_s - finished_s,
                        shown_length(std::hypot(landed_x - area.x, landed_y - area.y)), length_unit());
            return next_run(now_s);
        }
        // Nine turns between the ten legs.
        std::printf("Autopilot: run %d.%02d s, penalties %d, top speed %.1f %s, lowest height %.1f %s, "
                    "beyond the bases %.2f s a turn, leg speed %.1f %s, turns' peak load factor %.1f g\n",
                    final_time_ms / 1000, final_time_ms % 1000 / 10, penalty_count, shown_speed(top_speed), speed_unit(),
                    shown_length(lowest), length_unit(), beyond_s / 9.0, shown_speed(leg_s > 0.0 ? leg_ft / leg_s : 0.0),
                    speed_unit(), peak_load);
        if (!have_best || penalty_count < best_penalties ||
            (penalty_count == best_penalties && final_time_ms < best_time_ms)) {
            have_best = true;
            best_penalties = penalty_count;
            best_time_ms = final_time_ms;
            best_count = record_count;
            copy_samples(recording_buffer, best, record_count);
        }
        if (sim_settings.launch_mode == LAUNCH_HAND) {
            run_reported = true;
            finished_s = now_s;
            return true;
        }
        return next_run(now_s);
    }

    bool next_run(double now_s) {
        run_reported = false;
        if (++done >= wanted) return false;
        apply_key('R');  // the next run from the start
        reset_racing_pilot();
        run_began_s = now_s;
        top_speed = 0.0;
        lowest = 1e9;
        beyond_s = 0.0;
        leg_s = leg_ft = peak_load = 0.0;
        return true;
    }

    int finish(const char* store_path) {
        if (store_path && have_best) {
            if (std::strcmp(store_path, "-") == 0) {
                const std::string text = record_file_contents(best, best_count);
                if (std::fwrite(text.data(), 1, text.size(), data_out) != text.size() || std::fflush(data_out) != 0) return 1;
            } else if (!write_record_file(store_path, best, best_count)) {
                return 1;
            }
        }
        return failed ? 1 : 0;
    }

    bool run_reported = false;  // the run's line printed: the landing is awaited
    double finished_s = 0.0;
    static constexpr double run_limit_s = 300.0;
    static constexpr double landing_limit_s = 240.0;
    static constexpr double turn_zone_ft = 50.0;
    static constexpr double leg_track_cos = 0.8660254;  // cos 30 degrees  // a turn is pulled within this of its base or beyond
    static RecordingBuffer best;
};
RecordingBuffer AutopilotRuns::best;

#ifndef F3F_SIM_REVIEW
// The tool starts without the drawing library, which costs a few milliseconds at every start
// (a sweep starts the tool once per run). A flight asked to end with a review is flown from the
// start by its sibling f3f-sim-review, the same tool built with the review, beside it.
int fly_with_review(char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) usage("--review cannot find its own program");
    self[n] = '\0';
    // Beside the tool in the build's run folder, in libexec/f3f when installed.
    const std::string folder = std::string(self).substr(0, std::string(self).rfind('/') + 1);
    std::string sibling = folder + "f3f-sim-review";
    if (access(sibling.c_str(), X_OK) != 0) sibling = folder + "../libexec/f3f/f3f-sim-review";
    execv(sibling.c_str(), argv);
    std::fprintf(stderr, "f3f-sim: --review needs %s: %s\n", sibling.c_str(), std::strerror(errno));
    return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // every message reaches the console as it is printed
    fatal_stream = stderr;
    remove_scratch_file_on_signals();  // a write cut short by a signal leaves no scratch file
    std::vector<char*> original(argv, argv + argc + 1);  // getopt reorders argv; a review flight hands it on whole
    double seconds = 60.0;
    double frame_ms = 10.0;
    const char* controls_path = nullptr;
    const char* trace_path = nullptr;
    const char* wav_path = nullptr;
    std::vector<KeyPress> keys;
    bool flight_test = false;
    bool autopilot = false;
    bool score = false;
    long runs = 1;
    const char* store_path = nullptr;
    const char* sweep_spec = nullptr;
    const char* csv_path = nullptr;
    const char* review_path = nullptr;
    long jobs = 0;
    long seed = -1;
    bool launch = false;
    bool seconds_given = false, frame_given = false, runs_given = false;
    enum { o_seconds = 1000, o_frame_ms, o_controls, o_trace, o_sound_wav, o_autopilot, o_runs, o_sweep, o_review,
           o_csv, o_jobs, o_store, o_flight_test, o_keys, o_score, o_seed, o_launch, o_help, o_version };
    static const option options[] = {
        {"seconds", required_argument, nullptr, o_seconds},   {"frame-ms", required_argument, nullptr, o_frame_ms},
        {"controls", required_argument, nullptr, o_controls}, {"trace", required_argument, nullptr, o_trace},
        {"sound-wav", required_argument, nullptr, o_sound_wav}, {"autopilot", no_argument, nullptr, o_autopilot},
        {"runs", required_argument, nullptr, o_runs},         {"sweep", required_argument, nullptr, o_sweep},
        {"review", required_argument, nullptr, o_review},     {"csv", required_argument, nullptr, o_csv},
        {"jobs", required_argument, nullptr, o_jobs},         {"store", required_argument, nullptr, o_store},
        {"flight-test", no_argument, nullptr, o_flight_test}, {"keys", required_argument, nullptr, o_keys},
        {"score", no_argument, nullptr, o_score},             {"seed", required_argument, nullptr, o_seed},
        {"launch", no_argument, nullptr, o_launch},           {"help", no_argument, nullptr, o_help},
        {"version", no_argument, nullptr, o_version},         {nullptr, 0, nullptr, 0}};
    opterr = 0;  // the tool says what is wrong itself
    std::string refused;
    if (!check_options(argc, argv, ":", options, &refused)) usage(refused.c_str());
    int option_at = 0;
    for (int c; (c = getopt_long(argc, argv, ":", options, &option_at)) != -1;) {
        switch (c) {
        case o_seconds:
            if (!parse_number(optarg, seconds) || seconds < 0 || seconds > most_seconds)
                usage("--seconds takes a number of seconds from 0 to 1000000");
            seconds_given = true;
            break;
        case o_frame_ms:
            frame_ms = double(whole_number(optarg, 1000, "--frame-ms takes a whole number of milliseconds from 1 to 1000"));
            frame_given = true;
            break;
        case o_controls: controls_path = optarg; break;
        case o_trace: trace_path = optarg; break;
        case o_sound_wav: wav_path = optarg; break;
        case o_autopilot: autopilot = true; break;
        case o_runs:
            runs = whole_number(optarg, 10000, "--runs takes a whole number from 1 to 10000");
            runs_given = true;
            break;
        case o_sweep: sweep_spec = optarg; break;
        case o_review: review_path = optarg; break;
        case o_csv: csv_path = optarg; break;
        case o_jobs: jobs = whole_number(optarg, 256, "--jobs takes a whole number from 1 to 256"); break;
        case o_store: store_path = optarg; break;
        case o_flight_test: flight_test = true; break;
        case o_keys: keys = parse_keys(optarg); break;
        case o_score: score = true; break;
        case o_seed: seed = whole_number(optarg, 2147483647L, "--seed takes a whole number from 0 to 2147483647", 0); break;
        case o_launch: launch = true; break;
        case o_help: print_help(); return 0;
        case o_version: std::printf("f3f-sim %s\n", F3F_VERSION); return 0;
        case ':': usage((std::string(argv[optind - 1]) + " needs a value").c_str());
        default: usage(("unknown option " + std::string(argv[optind - 1])).c_str());
        }
    }
    std::vector<char*> positional = {argv[0]};
    for (int i = optind; i < argc; ++i) positional.push_back(argv[i]);
    // Each option belongs to the kinds of flight it changes; one given to another kind would be
    // ignored, so it is refused.
    const char* kind = flight_test ? "--flight-test" : sweep_spec ? "--sweep" : autopilot ? "--autopilot" : nullptr;
    if (flight_test && (autopilot || sweep_spec)) usage("--flight-test flies its own measurements: not with --autopilot or --sweep");
    const struct {
        bool given;
        const char* option;
        bool flight, autopilot_runs, sweep;  // the kinds it applies to (none applies to --flight-test)
    } belongs[] = {
        {seconds_given, "--seconds", true, false, false},  {controls_path != nullptr, "--controls", true, false, false},
        {frame_given, "--frame-ms", true, true, true},      {trace_path != nullptr, "--trace", true, true, false},
        {!keys.empty(), "--keys", true, true, false},       {wav_path != nullptr, "--sound-wav", true, true, false},
        {review_path != nullptr, "--review", true, true, false}, {runs_given, "--runs", false, true, true},
        {store_path != nullptr, "--store", false, true, false},  {score, "--score", false, true, false},
        {jobs != 0, "--jobs", false, false, true},          {csv_path != nullptr, "--csv", false, false, true},
        {seed >= 0, "--seed", true, true, true},          {launch, "--launch", true, true, false},
    };
    for (const auto& b : belongs) {
        if (!b.given) continue;
        const bool applies = flight_test ? false : sweep_spec ? b.sweep : autopilot ? b.autopilot_runs : b.flight;
        if (applies) continue;
        std::vector<std::string> kinds;
        if (b.flight) kinds.push_back("a flight");
        if (b.autopilot_runs) kinds.push_back("--autopilot");
        if (b.sweep) kinds.push_back("--sweep");
        std::string where = kinds[0];
        for (std::size_t k = 1; k < kinds.size(); ++k) where += (k + 1 == kinds.size() ? " or " : ", ") + kinds[k];
        usage((std::string(b.option) + " does not apply " + (kind ? std::string("to ") + kind : "without --autopilot or --sweep") +
               " (it is for " + where + ")").c_str());
    }
#ifndef F3F_SIM_REVIEW
    if (review_path) return fly_with_review(original.data());
#endif
    for (const char* path : {trace_path, store_path, csv_path})
        if (path && std::strcmp(path, "-") == 0) {
            keep_standard_output_for_data();
            break;
        }
    if (wav_path) use_wav_sound_out(wav_path);
    if (positional.size() > 2) usage("only one aircraft file may be given");
    if (sweep_spec) {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) usage("--sweep cannot find its own program");
        self[n] = '\0';
        if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
        return run_sweep(self, sweep_spec, positional.size() > 1 ? positional[1] : nullptr, runs, int(jobs), int(frame_ms),
                         csv_path, data_out, seed);
    }
    if (flight_test) {
        headless_start(static_cast<int>(positional.size()), positional.data(), flight_test_settings);
        return run_flight_test(positional.size() > 1 ? positional[1] : "k2-f3f.air");
    }
    const std::vector<ControlRow> controls = controls_path ? read_controls(controls_path) : std::vector<ControlRow>();

    std::FILE* trace = nullptr;
    if (trace_path) {
        trace = open_output(trace_path);
        if (!trace) {
            std::fprintf(stderr, "f3f-sim: cannot write the trace file %s (%s)\n", trace_path, std::strerror(errno));
            return 1;
        }
        std::fprintf(trace, "t,x,y,z,airspeed,alpha,beta,phi,theta,psi,ground_speed,track_angle,p,q,r,stalled,wind_n,wind_e,wind_d\n");
    }

    headless_start(static_cast<int>(positional.size()), positional.data(), nullptr, launch);
    if (seed >= 0) sim_settings.seed = int(seed);  // the air of this seed, whatever the settings say
    if (autopilot) {
        // The autopilot's runs are its own, not the pilot's.
        run_owner.pilot = false;
        run_owner.score_mark = score ? ", autopilot" : nullptr;
    }
    const int frame = static_cast<int>(frame_ms);
    // With the autopilot the flight lasts as long as its runs take.
    const long frames = autopilot ? std::numeric_limits<long>::max() : std::lround(seconds * 1000.0 / frame);
    AutopilotRuns flown;
    flown.wanted = runs;
    if (autopilot) reset_racing_pilot();
    std::size_t next_row = 0;
    std::size_t next_key = 0;
    double held_since_s = 0.0;
    for (long n = 0; n < frames; ++n) {
        const double t = headless_time_s();
        while (next_row < controls.size() && controls[next_row].t <= t + 1e-9) {
            const ControlRow& r = controls[next_row++];
            pilot_controls.elevator = r.elevator;
            pilot_controls.aileron = r.aileron;
            pilot_controls.rudder = r.rudder;
            pilot_controls.throttle = r.throttle;
            pilot_controls.flap = r.flap;
            pilot_controls.crow = r.crow;
        }
        bool quit = false;
        while (next_key < keys.size() && keys[next_key].t <= t + 1e-9)
            quit = apply_key(keys[next_key++].key) == KEY_QUIT || quit;
        if (quit) break;
        if (autopilot && flight_phase == PHASE_ON_HAND) {
            // The autopilot holds the glider a second into the wind, then throws it.
            if (t - held_since_s >= 1.0 - 1e-9) apply_key(' ');
        } else {
            held_since_s = t;
            if (autopilot) racing_pilot_fly(frame * 0.001);
        }
        headless_frame(frame);
        // What the display does each frame besides drawing.
        double ghost[6];
        end_of_frame(frame * 0.001, ghost);
        if (trace) {
            const Generic& g = generic_;
            std::fprintf(trace, "%.3f,%.4f,%.4f,%.4f,%.4f,%.6f,%.6f,%.6f,%.6f,%.6f,%.4f,%.6f,%.6f,%.6f,%.6f,%d,%.4f,%.4f,%.4f\n",
                         headless_time_s(), g.field_position_v[0], g.field_position_v[1], g.field_position_v[2],
                         g.airspeed, g.alpha, g.beta, g.euler_angles_v[0], g.euler_angles_v[1], g.euler_angles_v[2],
                         g.ground_speed, g.track_angle, g.omega_body_v[0], g.omega_body_v[1], g.omega_body_v[2],
                         wing_stalled, g.wind_local_v[0], g.wind_local_v[1], g.wind_local_v[2]);
        }
        if (autopilot && !flown.after_frame(headless_time_s())) break;
    }
    int status = 0;
    if (trace && !close_output(trace)) {
        std::fprintf(stderr, "f3f-sim: cannot write the trace file %s\n", trace_path);
        status = 1;
    }
    close_flight_log();
    coach_stop();
    if (wav_path && !wav_sound_out_written()) {
        std::fprintf(stderr, "f3f-sim: the sound file %s was not written%s\n", wav_path,
                     sim_settings.sound ? "" : " (sound is FALSE in f3f.cfg)");
        status = 1;
    }
#ifdef F3F_SIM_REVIEW
    if (review_path && !review_stored_recording(review_path)) status = 1;
#endif
    if (autopilot && flown.finish(store_path) != 0) status = 1;
    flush_score_line("");  // a finished run whose flight was still on
    if (score_lines_lost > 0) status = 1;  // a finished run whose score line is not in the file
    std::fflush(stdout);
    return status;
}
