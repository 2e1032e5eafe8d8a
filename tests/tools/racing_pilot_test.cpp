// The racing autopilot and the setup tunnel of f3f-sim, as a pilot or a glider author runs them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/course_logic.h"
#include "common/test_support.h"

namespace {

int sim(const std::string& arguments) {
    const std::string command = run_path("f3f-sim") + " " + arguments + " > out.txt 2> err.txt < /dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The shipped settings at a wind, without thermals, in smooth air (the turbulence 0 ... 3 of the
// settings: light as shipped), at CAPE_COD or another site, the wind steady (or wandering as
// shipped), and both shipped gliders and both shipped site files in the folder.
void settings(const TempDir& dir, int wind, bool thermals = false, const char* turbulence = "0",
              const std::string& site = "CAPE_COD", bool wander = false) {
    const std::string shipped = shipped_file("f3f.cfg");
    std::string cfg = wander ? with_setting(shipped, "turbulence", turbulence) : in_steady_air(shipped, turbulence);
    cfg.replace(cfg.find("location CAPE_COD"), 17, "location " + site);
    cfg.replace(cfg.find("wind_velocity 30"), 16, "wind_velocity " + std::to_string(wind));
    if (!thermals) cfg.replace(cfg.find("thermal_density 0.000001"), 24, "thermal_density 0");
    dir.write("f3f.cfg", cfg);
    dir.write("k2-f3f.air", shipped_file("k2-f3f.air"));
    dir.write("trainer.air", shipped_file("trainer.air"));
    dir.write("ridge.site", shipped_file("ridge.site"));
    dir.write("seacliff.site", shipped_file("seacliff.site"));
}

TEST(RacingPilot, ScoreLineAgreesWithTheCourseLogicOfTheTrace) {
    // The end-to-end run: the autopilot closed-loop in f3f-sim at the sea cliff with the shipped
    // settings (thermals on); the score line is checked against the run's rules applied to the
    // trace by the test's own course logic.
    TempDir dir;
    settings(dir, 30, true);
    ASSERT_EQ(sim("--autopilot --score --trace trace.csv"), 0) << dir.read("out.txt");
    const std::vector<Event> events = events_of("trace.csv");
    double entered = -1, tenth = -1;
    int penalties = 0;
    for (const Event& e : events) {
        const std::string what = e.what;
        if (what == "entered") entered = e.t;
        if (what == "tenth leg") tenth = e.t;
        penalties += what == "penalty";
    }
    ASSERT_GE(entered, 0.0);
    ASSERT_GT(tenth, entered);
    ASSERT_LT(entered, 30.0) << "into the course within the start window";
    int seconds = 0, hundredths = 0, score_penalties = -1;
    const std::string scores = dir.read("f3f_score.txt");
    ASSERT_EQ(std::sscanf(scores.c_str() + scores.find("Run: ") + 5, "%d.%ds, penalty %d", &seconds, &hundredths,
                          &score_penalties),
              3)
        << scores;
    const double run_s = seconds + hundredths / 100.0;
    EXPECT_NEAR(run_s, tenth - entered, 0.0101);  // a frame of 10 ms, shown in hundredths
    EXPECT_EQ(score_penalties, penalties);
    EXPECT_EQ(score_penalties, 0);
    EXPECT_EQ(scores.substr(scores.size() - 12), ", autopilot\n") << "the autopilot's line is marked as its own";
    const std::string out = dir.read("out.txt");
    char summary[64];
    std::snprintf(summary, sizeof summary, "Autopilot: run %d.%02d s, penalties 0, top speed ", seconds, hundredths);
    EXPECT_NE(out.find(summary), std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
    for (int k = 1; k <= 10; ++k) EXPECT_NE(out.find("Base: " + std::to_string(k) + ", time: "), std::string::npos);
    // The time beyond a base per turn, against the trace: the frames of the run beyond x = ±164 ft
    // over the nine turns.
    std::ifstream trace("trace.csv");
    std::string row;
    std::getline(trace, row);
    int beyond_frames = 0;
    while (std::getline(trace, row)) {
        double t = 0, x = 0;
        if (std::sscanf(row.c_str(), "%lf,%lf", &t, &x) == 2 && t > entered + 1e-6 && t <= tenth + 1e-6 && std::fabs(x) > 164.0)
            ++beyond_frames;
    }
    double per_turn = -1.0;
    const auto at = out.find("beyond the bases ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(out.c_str() + at, "beyond the bases %lf s a turn", &per_turn), 1);
    EXPECT_NEAR(per_turn, beyond_frames * 0.01 / 9.0, 0.0051) << "two frames at most, in hundredths";
    EXPECT_GT(per_turn, 0.3);
}

// The sweep's table: value -> (run s, penalties).
std::map<int, std::pair<double, int>> sweep_table(const std::string& csv) {
    std::map<int, std::pair<double, int>> rows;
    std::size_t at = csv.find('\n') + 1;
    while (at < csv.size()) {
        double value, t;
        int p;
        if (std::sscanf(csv.c_str() + at, "%lf,%lf,%d", &value, &t, &p) == 3) rows[int(std::lround(value))] = {t, p};
        else rows[int(std::lround(std::atof(csv.c_str() + at)))] = {-1.0, -1};
        at = csv.find('\n', at) + 1;
        if (at == 0) break;
    }
    return rows;
}

void expect_finished_without_penalties(const std::map<int, std::pair<double, int>>& rows, const char* glider) {
    for (const auto& row : rows) {
        EXPECT_GT(row.second.first, 0.0) << glider << " finishes at " << row.first << " ft/s";
        EXPECT_EQ(row.second.second, 0) << "no penalty at " << row.first << " ft/s";
    }
}

// A contest run: clean at every wind, faster with each 10 ft/s of wind, within the times of F3F
// contest pilots at each of the three slopes (at most 44 s in 30 ft/s, 39 s in 45, 36 s in 60),
// its legs at 30 m/s or more in 45 ft/s; the trainer clean from 20 to 50 ft/s.
TEST(RacingPilot, ContestRunsInEveryWindAndCleanTrainerRuns) {
    TempDir dir;
    settings(dir, 30);
    ASSERT_EQ(sim("--sweep wind_velocity=20:60:5 --csv racer.csv"), 0) << dir.read("err.txt");
    const auto racer = sweep_table(dir.read("racer.csv"));
    ASSERT_EQ(racer.size(), 9u);
    expect_finished_without_penalties(racer, "the racer");
    for (int wind = 30; wind <= 60; wind += 10)
        EXPECT_LT(racer.at(wind).first, racer.at(wind - 10).first) << "faster at " << wind << " ft/s";
    // Columns: wind ft/s, the longest run.
    const std::pair<int, double> targets[] = {{30, 44.0}, {45, 39.0}, {60, 36.0}};
    for (const auto& t : targets) EXPECT_LE(racer.at(t.first).first, t.second) << "CAPE_COD, " << t.first << " ft/s";
    ASSERT_EQ(sim("trainer.air --sweep wind_velocity=20:50:10 --csv trainer.csv"), 0) << dir.read("err.txt");
    const auto trainer = sweep_table(dir.read("trainer.csv"));
    ASSERT_EQ(trainer.size(), 4u);
    expect_finished_without_penalties(trainer, "the trainer");

    // The two site files' slopes, and the legs' speed along the course in 45 ft/s at all three.
    for (const char* site : {"RIDGE", "SEACLIFF", "CAPE_COD"}) {
        std::string cfg = dir.read("f3f.cfg");
        cfg.replace(cfg.find("location "), 9 + cfg.substr(cfg.find("location ") + 9).find(' '), std::string("location ") + site);
        cfg.replace(cfg.find("units METRIC"), 12, "units IMPERIAL");
        dir.write(site + std::string(".cfg"), cfg);
        ASSERT_EQ(std::system(("mkdir -p " + std::string(site) + " && cp " + site + ".cfg " + site + "/f3f.cfg && cp k2-f3f.air " +
                               site).c_str()), 0);
        ASSERT_EQ(chdir(site), 0);
        std::ofstream("ridge.site") << shipped_file("ridge.site");
        std::ofstream("seacliff.site") << shipped_file("seacliff.site");
        if (std::string(site) != "CAPE_COD") {
            ASSERT_EQ(sim("--sweep wind_velocity=30:60:15 --csv slope.csv"), 0) << site << ": " << dir.read(std::string(site) + "/err.txt");
            EXPECT_EQ(read_text_file("out.txt").find("location cannot be"), std::string::npos) << read_text_file("out.txt");
            const auto runs = sweep_table(read_text_file("slope.csv"));
            ASSERT_EQ(runs.size(), 3u) << site;
            expect_finished_without_penalties(runs, site);
            for (const auto& t : targets) EXPECT_LE(runs.at(t.first).first, t.second) << site << ", " << t.first << " ft/s";
        }
        std::string cfg45 = read_text_file("f3f.cfg");
        cfg45.replace(cfg45.find("wind_velocity 30"), 16, "wind_velocity 45");
        std::ofstream("f3f.cfg") << cfg45;
        ASSERT_EQ(sim("--autopilot"), 0) << site;
        const std::string out = read_text_file("out.txt");
        EXPECT_EQ(out.find("location cannot be"), std::string::npos) << out;
        const auto at = out.find(", leg speed ");
        ASSERT_NE(at, std::string::npos) << site << ": " << out;
        double leg = 0.0, load = 0.0;
        ASSERT_EQ(std::sscanf(out.c_str() + at, ", leg speed %lf ft/s, turns' peak load factor %lf g", &leg, &load), 2) << out;
        EXPECT_GE(leg, 98.0) << site << ": the legs' speed along the course in 45 ft/s";
        EXPECT_GT(load, 3.0) << site << ": a racer's turns pull hard";
        EXPECT_LT(load, 20.0) << site;
        ASSERT_EQ(chdir(".."), 0);
    }
}

// Light turbulence (the shipped setting) and moderate, and a wandering wind: clean runs at every
// wind from 20 to 60 ft/s, the pilot keeping further from the ground and reckoning or opening out
// the turns the air would cut short. Each air but the shipped seed's shows a rule at work: flown without it, a
// run of that air crashed. Closing on the slope only while the ground a second in lies far enough
// under the glider: without it the glider flew into the face or the ground before it in light air
// at CAPE_COD in 40 ft/s (seed 64, also with the wind wandering) and RIDGE in 30 ft/s (seed 71), in
// moderate air at CAPE_COD in 60 ft/s (seed 4) and SEACLIFF in 50 ft/s (seed 49), in smooth air
// with the wind wandering at CAPE_COD in 20 ft/s (seeds 1 and 2), and in the shipped air at RIDGE
// in 40 ft/s (seed 100). Closing on the lane at no more than half the airspeed: without it, in
// moderate air at CAPE_COD and RIDGE in 50 ft/s (seeds 7 and 56), the glider slowed to 50-60 ft/s
// off its lane after a turn and, closing on the lane at the speed the lane asked, it was pointed in
// at the slope and flew into it (at 45 and 92 km/h). The pull-out below the least height: without
// it, in moderate air at RIDGE in 50 ft/s (seed 60) and CAPE_COD in 60 ft/s (seed 19) a gust's sink
// or a turn that lost its height left the glider diving, and it flew on into the ground. In light
// and in moderate turbulence these runs take on average at most a tenth longer than in smooth,
// steady air (1.084 and 1.062), and in the shipped air (light, the wind wandering) at most 15 in
// 100 (1.092).
TEST(RacingPilot, CleanRunsInLightAndModerateTurbulenceAndAWanderingWind) {
    struct Air { const char* site; const char* turbulence; bool wander; const char* seed; };
    const Air airs[] = {{"CAPE_COD", "1", false, "1"},  {"CAPE_COD", "1", false, "64"}, {"RIDGE", "1", false, "71"},
                        {"CAPE_COD", "2", false, "4"},  {"SEACLIFF", "2", false, "49"}, {"CAPE_COD", "2", false, "7"},
                        {"RIDGE", "2", false, "56"},    {"RIDGE", "2", false, "60"},    {"CAPE_COD", "2", false, "19"},
                        {"CAPE_COD", "0", true, "1"},   {"CAPE_COD", "0", true, "2"},   {"CAPE_COD", "1", true, "1"},
                        {"CAPE_COD", "1", true, "64"},  {"RIDGE", "1", true, "100"}};
    std::map<std::string, std::map<int, std::pair<double, int>>> smooth;
    double light = 0.0, moderate = 0.0, shipped = 0.0;
    int light_runs = 0, moderate_runs = 0, shipped_runs = 0;
    for (const Air& air : airs) {
        TempDir dir;
        if (!smooth.count(air.site)) {
            settings(dir, 30, false, "0", air.site);
            ASSERT_EQ(sim("--sweep wind_velocity=20:60:10 --csv smooth.csv"), 0) << dir.read("err.txt");
            smooth[air.site] = sweep_table(dir.read("smooth.csv"));
        }
        settings(dir, 30, false, air.turbulence, air.site, air.wander);
        ASSERT_EQ(sim(std::string("--sweep wind_velocity=20:60:10 --seed ") + air.seed + " --csv rough.csv"), 0) << dir.read("err.txt");
        const auto runs = sweep_table(dir.read("rough.csv"));
        ASSERT_EQ(runs.size(), 5u);
        const std::string what = std::string(air.site) + ", turbulence " + air.turbulence + (air.wander ? ", wandering" : "") +
                                 ", seed " + air.seed;
        expect_finished_without_penalties(runs, what.c_str());
        const bool is_light = !air.wander && std::string(air.turbulence) == "1";
        const bool is_moderate = std::string(air.turbulence) == "2", is_shipped = air.wander && std::string(air.turbulence) == "1";
        for (const auto& run : runs) {
            const double ratio = run.second.first / smooth[air.site].at(run.first).first;
            if (is_light) light += ratio, ++light_runs;
            if (is_moderate) moderate += ratio, ++moderate_runs;
            if (is_shipped) shipped += ratio, ++shipped_runs;
        }
    }
    EXPECT_LT(light / light_runs, 1.10) << "light turbulence against smooth air";
    EXPECT_LT(moderate / moderate_runs, 1.10) << "moderate turbulence against smooth air";
    EXPECT_LT(shipped / shipped_runs, 1.15) << "the shipped air against smooth, steady air";
}

// The autopilot's run line in f3f-sim's output: its time and penalties; false when there is none.
bool run_of(const std::string& out, double& seconds, int& penalties) {
    const auto at = out.find("Autopilot: run ");
    return at != std::string::npos && std::sscanf(out.c_str() + at, "Autopilot: run %lf s, penalties %d", &seconds, &penalties) == 2;
}

// Where the ground track along the course turns back, from a trace's x column (every fifth row).
std::vector<double> reversals_of(const std::string& trace) {
    std::vector<double> reversals;
    std::ifstream in(trace.c_str());
    std::string line;
    std::getline(in, line);
    double last_x = 0.0, last_dx = 0.0;
    bool first = true;
    for (int row = 0; std::getline(in, line); ++row) {
        if (row % 5) continue;
        const double x = std::atof(line.c_str() + line.find(',') + 1);
        const double dx = x - last_x;
        if (!first && std::fabs(dx) > 0.01) {
            if (dx * last_dx < 0.0) reversals.push_back(last_x);
            last_dx = dx;
        }
        last_x = x;
        first = false;
    }
    return reversals;
}

// The first turn back within 30 ft inside a base (at +-164 ft), or the count of reversals if none.
std::size_t turn_short_of_a_base(const std::vector<double>& reversals) {
    for (std::size_t i = 0; i < reversals.size(); ++i)
        if (std::fabs(reversals[i]) > 134.0 && std::fabs(reversals[i]) < 164.0) return i;
    return reversals.size();
}

// A base turn that a gust cuts short is given up as soon as it turns away from the base: the
// glider flies straight back across it rather than round and back again. At CAPE_COD in 30 ft/s
// of moderate turbulence, seed 74, one still falls short, just inside a base; flown round again
// there, the run took 55.3 s against 51.7.
TEST(RacingPilot, ATurnCutShortOfTheBaseGoesStraightBackAcrossIt) {
    TempDir dir;
    settings(dir, 30, false, "2", "CAPE_COD");
    ASSERT_EQ(sim("--autopilot --seed 74 --trace t.csv"), 0) << dir.read("err.txt");
    double t = 0.0;
    int penalties = -1;
    ASSERT_TRUE(run_of(dir.read("out.txt"), t, penalties)) << dir.read("out.txt");
    EXPECT_EQ(penalties, 0);
    const std::vector<double> reversals = reversals_of(dir.file("t.csv"));
    const std::size_t short_turn = turn_short_of_a_base(reversals);
    ASSERT_LT(short_turn + 1, reversals.size()) << "a turn cut short of a base";
    EXPECT_LT(std::fabs(reversals[short_turn + 1] - reversals[short_turn]), 40.0)
        << "turned back toward the base at " << reversals[short_turn + 1] << " ft after falling short at " << reversals[short_turn];
    ASSERT_LT(short_turn + 2, reversals.size());
    EXPECT_GT(reversals[short_turn + 2] * reversals[short_turn], 164.0 * 164.0) << "then across it";
}

// In strong turbulence or a wandering wind, where the turns are flown on the circle, a base turn
// that the air would leave short of the base is opened out as it goes. At RIDGE in 60 ft/s of
// strong turbulence, seed 13, every turn crosses its base and the run takes 37.1 s against 31.7
// in smooth air; flown on without opening out, one fell short 3 ft inside it, was given up and
// flown back across, and the run took 46.3 s. At CAPE_COD in 20 ft/s of smooth air with the wind
// wandering as shipped, seed 8, the run takes 56.6 s against 50.7; with turns opened out only in
// turbulence, four fell short of their bases, and the run took 87.4 s.
TEST(RacingPilot, ATurnTheAirWouldCutShortIsOpenedOut) {
    struct Air { const char* site; int wind; const char* turbulence; bool wander; const char* seed; double most; };
    const Air airs[] = {{"RIDGE", 60, "3", false, "13", 1.2}, {"CAPE_COD", 20, "0", true, "8", 1.15}};
    for (const Air& air : airs) {
        TempDir dir;
        settings(dir, air.wind, false, "0", air.site);
        ASSERT_EQ(sim("--autopilot"), 0) << dir.read("err.txt");
        double smooth = 0.0, rough = 0.0;
        int penalties = -1;
        ASSERT_TRUE(run_of(dir.read("out.txt"), smooth, penalties)) << dir.read("out.txt");
        settings(dir, air.wind, false, air.turbulence, air.site, air.wander);
        ASSERT_EQ(sim(std::string("--autopilot --trace t.csv --seed ") + air.seed), 0) << dir.read("err.txt");
        ASSERT_TRUE(run_of(dir.read("out.txt"), rough, penalties)) << dir.read("out.txt");
        EXPECT_EQ(penalties, 0) << air.site;
        const std::vector<double> reversals = reversals_of(dir.file("t.csv"));
        ASSERT_FALSE(reversals.empty()) << air.site;
        const std::size_t short_turn = turn_short_of_a_base(reversals);
        EXPECT_EQ(short_turn, reversals.size())
            << air.site << ": a turn fell short at " << reversals[std::min(short_turn, reversals.size() - 1)] << " ft";
        EXPECT_LT(rough, air.most * smooth) << air.site << ": " << rough << " s, smooth, steady air " << smooth << " s";
    }
}

// In moderate turbulence the pilot begins each base turn early and reckons the rest of it as it
// will fly, the bank still coming in at the glider's roll rate, opening it out to carry the glider
// just across the base: at CAPE_COD in 40 ft/s, seeds 1 and 2, the nine base turns of the run
// carry it on average 4.4 and 4.3 ft past the base, every one across it. Opened out on the circle
// it is on, as if the bank were already in, they carried it 13.2 and 16.2 ft past, and the runs
// took 44.93 and 44.39 s against 44.03 and 43.61.
TEST(RacingPilot, InModerateTurbulenceABaseTurnIsReckonedAsItWillFly) {
    for (const char* seed : {"1", "2"}) {
        TempDir dir;
        settings(dir, 40, false, "2", "CAPE_COD");
        ASSERT_EQ(sim(std::string("--autopilot --trace t.csv --seed ") + seed), 0) << dir.read("err.txt");
        double t = 0.0;
        int penalties = -1;
        ASSERT_TRUE(run_of(dir.read("out.txt"), t, penalties)) << dir.read("out.txt");
        EXPECT_EQ(penalties, 0) << seed;
        // ft beyond its base at each turn near a base; the first is the turn back into the course
        const std::vector<double> reversals = reversals_of(dir.file("t.csv"));
        std::vector<double> past;
        for (double x : reversals)
            if (std::fabs(x) > 134.0) past.push_back(std::fabs(x) - 164.0);
        ASSERT_EQ(past.size(), 10u) << seed << ": " << ::testing::PrintToString(reversals);
        past.erase(past.begin());
        double sum = 0.0;
        for (double beyond : past) {
            EXPECT_GT(beyond, 0.0) << seed << ": a turn fell short of its base";
            sum += beyond;
        }
        EXPECT_LT(sum / 9.0, 7.0) << seed << ": ft past the base on average";
    }
}

// The shipped thermals (and their sink) cost the racer at most 3 s over the still day's target,
// run after run.
TEST(RacingPilot, ThreeRunsInTheShippedThermals) {
    TempDir dir;
    settings(dir, 30, true);
    ASSERT_EQ(sim("--autopilot --runs 3"), 0) << dir.read("err.txt");
    const std::string out = dir.read("out.txt");
    int runs = 0;
    for (auto at = out.find("Autopilot: run "); at != std::string::npos; at = out.find("Autopilot: run ", at + 1)) {
        double t = 0.0;
        int penalties = -1;
        ASSERT_EQ(std::sscanf(out.c_str() + at, "Autopilot: run %lf s, penalties %d", &t, &penalties), 2);
        EXPECT_LE(t, 58.0) << "run " << runs + 1;
        EXPECT_EQ(penalties, 0) << "run " << runs + 1;
        ++runs;
    }
    EXPECT_EQ(runs, 3);
}

TEST(RacingPilot, SweepTableComesInTheOrderOfTheValues) {
    TempDir dir;
    settings(dir, 40);
    ASSERT_EQ(sim("--sweep Mass=0.15:0.21:0.02 --jobs 3 --csv mass.csv"), 0) << dir.read("err.txt");
    const std::string csv = dir.read("mass.csv");
    // The shipped settings show metric units: the table's columns say so.
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "Mass,run_s,penalties,top_speed_km_h,lowest_height_m");
    double last = 0.0;
    int rows = 0;
    for (std::size_t at = csv.find('\n') + 1; at < csv.size(); at = csv.find('\n', at) + 1) {
        const double value = std::atof(csv.c_str() + at);
        EXPECT_GT(value, last) << "rows in the order of the values";
        last = value;
        ++rows;
    }
    EXPECT_EQ(rows, 4);
    // What the settings say (once, as a single run says it), the title, the header and a row a value.
    EXPECT_EQ(dir.read("out.txt").substr(0, 23), "Sloping.\nSweep of Mass,");
    const std::string out = dir.read("out.txt");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + 2 + 4);
}

// A sweep flies what a single run from the same folder flies: the pilot's own settings folder
// (no f3f.cfg in the working folder), a site file of the installed data, the units of the
// settings in its table; and what a run says is shown with its value.
TEST(RacingPilot, ASweepFliesWhatASingleRunFlies) {
    TempDir dir;
    std::string cfg = shipped_file("f3f.cfg");
    cfg.replace(cfg.find("location CAPE_COD"), 17, "location RIDGE   ");
    cfg.replace(cfg.find("thermal_density 0.000001"), 24, "thermal_density 0");
    ASSERT_EQ(std::system("mkdir -p config/f3f data home"), 0);
    dir.write("config/f3f/f3f.cfg", cfg);
    const std::string places = "HOME=" + dir.file("home") + " XDG_CONFIG_HOME=" + dir.file("config") +
                               " XDG_DATA_HOME=" + dir.file("data") + " ";
    const auto flown = [&](const std::string& arguments) {
        return std::system((places + run_path("f3f-sim") + " " + arguments + " > out.txt 2> err.txt < /dev/null").c_str());
    };
    ASSERT_EQ(flown("--autopilot"), 0) << dir.read("err.txt");
    const std::string single = dir.read("out.txt");
    const auto at = single.find("Autopilot: run ");
    ASSERT_NE(at, std::string::npos) << single;
    const double single_s = std::atof(single.c_str() + at + 15);
    ASSERT_EQ(flown("--sweep wind_velocity=30:30:1 --csv ridge.csv"), 0) << dir.read("err.txt");
    const std::string csv = dir.read("ridge.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "wind_velocity,run_s,penalties,top_speed_km_h,lowest_height_m");
    EXPECT_NEAR(sweep_table(csv).at(30).first, single_s, 0.005) << "the sweep flew where the single run flew";
    EXPECT_NE(dir.read("out.txt").find("top speed km/h   lowest height m"), std::string::npos) << dir.read("out.txt");
    cfg.replace(cfg.find("location RIDGE   "), 17, "location CAPE_COD");
    dir.write("config/f3f/f3f.cfg", cfg);
    ASSERT_EQ(flown("--sweep wind_direction=10:10:1"), 0) << dir.read("err.txt");
    EXPECT_NE(dir.read("out.txt").find("What the runs said:\nwind_direction=10: Off normal winds not supported yet.\n"),
              std::string::npos)
        << dir.read("out.txt");
}

// A run the autopilot could not finish is a failure of the tool: a glider dropped from the hand
// in still air crashes, which is said, and f3f-sim ends with status 1.
// Ballast is a setting like the others: a sweep flies it, and a scored run says it before the
// autopilot's mark.
TEST(RacingPilot, BallastIsSweptAndMarkedInTheScoreLine) {
    TempDir dir;
    settings(dir, 45);
    ASSERT_EQ(sim("--sweep ballast=0:3:1.5 --csv ballast.csv"), 0) << dir.read("err.txt");
    const auto runs = sweep_table(dir.read("ballast.csv"));
    ASSERT_EQ(runs.size(), 3u);
    expect_finished_without_penalties(runs, "the ballasted racer");
    EXPECT_FALSE(runs.at(0).first == runs.at(2).first) << "the ballast changed nothing";
    std::string cfg = dir.read("f3f.cfg");
    cfg.replace(cfg.find("\nballast 0 "), 11, "\nballast 3 ");
    dir.write("f3f.cfg", cfg);
    ASSERT_EQ(sim("--autopilot --score"), 0) << dir.read("out.txt");
    const std::string scores = dir.read("f3f_score.txt");
    EXPECT_EQ(scores.substr(scores.size() > 29 ? scores.size() - 29 : 0), ", ballast 1.36 kg, autopilot\n") << scores;
    const std::string out = dir.read("out.txt");
    const auto at = out.find("Autopilot: run ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::atof(out.c_str() + at + 15), runs.at(3).first, 0.005) << "the sweep flew what a single run flies";
}

TEST(RacingPilot, ARunThatCrashesEndsWithStatusOne) {
    TempDir dir;
    settings(dir, 0);
    dir.write("k2-f3f.air", shipped_file("k2-f3f.air") + "initial_velocity 0 dropped from the hand\n");
    EXPECT_EQ(sim("--autopilot"), 1);
    EXPECT_NE(dir.read("out.txt").find("Autopilot: the run crashed at "), std::string::npos) << dir.read("out.txt");
}

TEST(RacingPilot, SweepRefusesWhatTheKeyCannotTakeBeforeFlying) {
    // Columns: the sweep, what the message says.
    const char* cases[][2] = {
        {"Mass=0:0.2:0.1", "Mass=0: Aircraft file k2-f3f.air: Mass is zero or missing"},
        {"colour=1:2:1", "colour is not a key of f3f.cfg or of the aircraft file"},
        {"location=1:2:1", "location takes a word, not a number"},
        {"dt=0:0.01:0.005", "dt cannot be 0"},
        {"wind_velocity=50:20:5", "--sweep takes KEY=FROM:TO:STEP"},
        {"wind_velocity=20:50:0", "--sweep takes KEY=FROM:TO:STEP"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        settings(dir, 30);
        EXPECT_EQ(sim(std::string("--sweep ") + c[0]), 2) << c[0];
        EXPECT_NE(dir.read("err.txt").find(c[1]), std::string::npos) << c[0] << ": " << dir.read("err.txt");
        EXPECT_EQ(dir.read("out.txt"), "") << "nothing flew";
    }
}

TEST(RacingPilot, SeveralRunsAndTheBestStoredAsARecordFile) {
    TempDir dir;
    settings(dir, 35, true);
    ASSERT_EQ(sim("--autopilot --runs 2 --store best.rec"), 0) << dir.read("out.txt");
    const std::string out = dir.read("out.txt");
    double t1 = 0, t2 = 0;
    const auto first = out.find("Autopilot: run ");
    const auto second = out.find("Autopilot: run ", first + 1);
    ASSERT_NE(second, std::string::npos);
    std::sscanf(out.c_str() + first, "Autopilot: run %lf", &t1);
    std::sscanf(out.c_str() + second, "Autopilot: run %lf", &t2);
    // The autopilot's runs are not the pilot's: neither a score line nor a best run of theirs.
    EXPECT_EQ(dir.read("f3f_score.txt"), "");
    EXPECT_EQ(std::system("ls | grep -q '^best_'"), 256) << "the autopilot stored a best run";
    // The Record file of the better run: its last sample holds that run's final time.
    const std::string rec = dir.read("best.rec");
    ASSERT_FALSE(rec.empty());
    const std::string last = rec.substr(rec.rfind('\n', rec.size() - 2) + 1);
    double v[6];
    int ms = 0;
    ASSERT_EQ(std::sscanf(last.c_str(), "%lf %lf %lf %lf %lf %lf %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &ms), 7);
    EXPECT_NEAR(ms / 1000.0, std::min(t1, t2), 0.011);
}

}  // namespace

// Held on the hand nothing moves until the throw; the throw is the same for the same seed and
// another for another; --autopilot --launch flies the whole flight at every slope and wind: it
// throws, enters, flies the run and lands in the landing area on the top without a crash, and says
// where.
TEST(LaunchAndLanding, HeldUntilThrownThenTheWholeFlight) {
    TempDir dir;
    settings(dir, 30);
    const auto row_at = [&](const std::string& trace, double t) {
        std::istringstream in(trace);
        std::string line;
        while (std::getline(in, line))
            if (std::atof(line.c_str()) >= t - 1e-6 && line[0] != 't') return line;
        return std::string();
    };
    ASSERT_EQ(sim("--launch --seconds 3 --trace held.csv"), 0) << dir.read("err.txt");
    const std::string held = dir.read("held.csv");
    const std::string first = row_at(held, 0.01), last = row_at(held, 3.0);
    // Everything but the time and the air's columns (the wind goes on) stands still.
    const auto still_part = [](const std::string& row) {
        std::string fields = row.substr(row.find(','));
        for (int k = 0; k < 3; ++k) fields = fields.substr(0, fields.rfind(','));
        return fields;
    };
    EXPECT_EQ(still_part(first), still_part(last)) << "on the hand nothing moves";
    std::string throws[3];
    const char* seeds[3] = {"1", "1", "2"};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(sim(std::string("--launch --keys 1:Space --seconds 1.5 --trace t.csv --seed ") + seeds[k]), 0);
        throws[k] = row_at(dir.read("t.csv"), 1.5);
    }
    EXPECT_EQ(throws[0], throws[1]) << "the same seed throws the same";
    EXPECT_NE(throws[0], throws[2]) << "another seed, another throw";
    EXPECT_NE(throws[0], row_at(held, 1.5)) << "thrown";

    for (const char* site : {"CAPE_COD", "RIDGE", "SEACLIFF"}) {
        for (int wind : {20, 30, 45}) {
            settings(dir, wind, false, "0", site);
            EXPECT_EQ(sim("--autopilot --launch"), 0) << site << " " << wind << ": " << dir.read("out.txt");
            const std::string out = dir.read("out.txt");
            EXPECT_NE(out.find("Autopilot: run "), std::string::npos) << site << " " << wind << ": " << out;
            EXPECT_NE(out.find("\nLanded "), std::string::npos) << site << " " << wind << ": " << out;
            EXPECT_NE(out.find(" on the top, in the landing area"), std::string::npos) << site << " " << wind << ": " << out;
            EXPECT_EQ(out.find("rashed"), std::string::npos) << site << " " << wind << ": " << out;
            const auto at = out.find("Autopilot: landed");
            if (at != std::string::npos) std::printf("%s %d ft/s: %s", site, wind, out.substr(at, out.find('\n', at) - at + 1).c_str());
        }
    }
}

// A glider that a touch of the ground has put back in the air is flown again, held off as on the
// final, not pushed into the ground with the stick forward: at CAPE_COD in 45 ft/s of the shipped
// air (light turbulence, the wind wandering), seeds 29 and 133, the gusts lift the glider off its
// skids again and again, up to 2 ft, and the landing ends on the top, in the area, not in a crash
// (pushed, it crashed at 12 and 10 km/h).
TEST(LaunchAndLanding, ABounceOffTheSkidsIsFlownAgain) {
    TempDir dir;
    settings(dir, 45, false, "1", "CAPE_COD", true);
    for (const char* seed : {"29", "133"}) {
        EXPECT_EQ(sim(std::string("--autopilot --launch --seed ") + seed), 0) << seed << ": " << dir.read("out.txt");
        const std::string out = dir.read("out.txt");
        EXPECT_NE(out.find("\nLanded "), std::string::npos) << seed << ": " << out;
        EXPECT_NE(out.find(" on the top, in the landing area"), std::string::npos) << seed << ": " << out;
        EXPECT_EQ(out.find("rashed"), std::string::npos) << seed << ": " << out;
    }
}

// In light turbulence the whole flight at the three slopes in 20, 30 and 45 ft/s, the air of
// seeds 1 to 8: the circuit's downwind leg is a line beside the area and the final a line through
// its centre, so that a gust that sets the glider aside is flown back onto its line. Of the 72
// flights 70 land in the area and 1 crashes (67 and 2 before the final was steered no further
// ahead than the centre, its glide path reckoned at no less than half the final's ground speed and
// its speed and crow held in the turn onto it); with a gate downwind of the centre flown to as a
// point and the final flown toward the centre, 47 landed in it and 7 crashed.
TEST(LaunchAndLanding, MostLandingsInLightTurbulenceEndInTheArea) {
    TempDir dir;
    int in_area = 0, crashed = 0;
    std::string told;
    for (const char* site : {"CAPE_COD", "RIDGE", "SEACLIFF"}) {
        for (int wind : {20, 30, 45}) {
            settings(dir, wind, false, "1", site);
            for (int seed = 1; seed <= 8; ++seed) {
                const int status = sim("--autopilot --launch --seed " + std::to_string(seed));
                const std::string out = dir.read("out.txt");
                const bool crash = out.find("rashed") != std::string::npos;
                ASSERT_EQ(status, crash ? 1 : 0) << out;  // a crash ends with status 1
                crashed += crash;
                if (out.find(" in the landing area") != std::string::npos) ++in_area;
                else told += std::string(site) + " " + std::to_string(wind) + " seed " + std::to_string(seed) + ": " +
                             (crash ? "crashed" : "outside the area") + "\n";
            }
        }
    }
    const std::string counts = std::to_string(in_area) + " in the area, " + std::to_string(crashed) + " crashed\n";
    EXPECT_GE(in_area, 66) << counts << told;
    EXPECT_LE(crashed, 2) << counts << told;
}

namespace {

// The whole flight from the hand in the air of `seed` in the settings of `dir`: it ends with status
// 0 and a landing. f3f-sim's output.
std::string landed_flight(const TempDir& dir, const char* seed) {
    EXPECT_EQ(sim(std::string("--autopilot --launch --seed ") + seed), 0) << seed << ": " << dir.read("out.txt");
    const std::string out = dir.read("out.txt");
    EXPECT_NE(out.find("Autopilot: landed "), std::string::npos) << seed << ": " << out;
    return out;
}

// Each of the whole flights from the hand in the airs of `seeds` lands on the top, in the area.
void expect_landed_in_area(const TempDir& dir, std::initializer_list<const char*> seeds) {
    for (const char* seed : seeds) {
        const std::string out = landed_flight(dir, seed);
        EXPECT_NE(out.find(" on the top, in the landing area"), std::string::npos) << seed << ": " << out;
    }
}

// Each of the whole flights from the hand in light turbulence at `wind` ft/s, each at its site in
// its seed's air, lands on the top, in the area.
struct SiteSeed { const char* site; const char* seed; };
void expect_landed_in_area_at(int wind, std::initializer_list<SiteSeed> flights) {
    for (const SiteSeed& flight : flights) {
        TempDir dir;
        settings(dir, wind, false, "1", flight.site);
        SCOPED_TRACE(flight.site);
        expect_landed_in_area(dir, {flight.seed});
    }
}

}  // namespace

// Whether the glider hangs in the wind or flies a circuit is judged by the wind over the landing
// area. At RIDGE in 30 ft/s of light turbulence (seeds 41 and 111) the wind at the glider in front
// of the crest, where the climb ends, is sped up past the hanging wind (40 and 39 ft/s): judged by
// that, the glider hung in the ridge's lift, up to 590 and 510 ft over the valley, and had not
// come down 240 s after the run.
TEST(LaunchAndLanding, AWindSpedUpOverTheCrestIsNotHungIn) {
    TempDir dir;
    settings(dir, 30, false, "1", "RIDGE");
    expect_landed_in_area(dir, {"41", "111"});
}

// Into a wind it hangs in, a glider carried on beyond the centre while still high hangs on and
// drifts back: at CAPE_COD in 45 ft/s of light turbulence, seeds 239 and 383, it was flown round a
// circuit again instead, downwind in that wind, and came down on the beach 141 s after the run
// (seed 239) and on the top 24 m from the centre (seed 383).
TEST(LaunchAndLanding, BeyondTheCentreInAStrongWindTheGliderHangsOn) {
    TempDir dir;
    settings(dir, 45, false, "1");
    expect_landed_in_area(dir, {"239", "383"});
}

// Hanging in a strong wind, the glider begins its final only near the line through the centre:
// at CAPE_COD in 45 ft/s of light turbulence, seeds 14 and 70, it began it 58 and 55 ft to the
// side, could not come back to the line in the last feet, and landed 24 and 35 m from the centre.
// Held level a foot over the ground in the gusts there, a glider with speed in hand floats on: in
// seeds 198 and 234 it floated under 2 ft for 4.8 and 5.6 s, drifting back 50 and 63 ft, and came
// to rest 28 and 25 m from the centre. With its nose let down further it is put on its skids.
TEST(LaunchAndLanding, HangingInAStrongWindTheGliderIsPutDownNearTheCentre) {
    TempDir dir;
    settings(dir, 45, false, "1");
    expect_landed_in_area(dir, {"14", "70", "198", "234"});
}

// Hanging in a strong wind, a lull does not take the speed flown down with it: flown for the wind
// of the moment, at CAPE_COD and RIDGE in 45 ft/s of light turbulence (seeds 123 and 92) the
// glider came down through a lull to its last 3 ft at 31 and 36 ft/s, slower than it sinks least
// at, and crashed at 24 and 19 km/h.
TEST(LaunchAndLanding, HangingThroughALullTheSpeedIsKept) {
    expect_landed_in_area_at(45, {{"CAPE_COD", "123"}, {"RIDGE", "92"}});
}

// Sinking faster than it wants in the hold-off, the glider is held up on the crow as well: at
// RIDGE in 45 ft/s of light turbulence, seeds 199 and 221, the wind at the glider fell to 1 and
// 9 ft/s in the last 3 ft; with the crow taken out as it slowed, it sank onto its skids and crashed
// at 26 and 23 km/h.
TEST(LaunchAndLanding, SinkingFastInTheHoldOffTheGliderIsHeldUpOnTheCrow) {
    TempDir dir;
    settings(dir, 45, false, "1", "RIDGE");
    expect_landed_in_area(dir, {"199", "221"});
}

// Held off beyond the centre, the glider is put down rather than left to float on into the wind
// over the far side of the area: in 30 ft/s of light turbulence at SEACLIFF (seed 210) and at
// CAPE_COD (seed 295) it floated on and came to rest 19 and 20 m from the centre, outside the area.
TEST(LaunchAndLanding, HeldOffBeyondTheCentreTheGliderIsPutDown) {
    expect_landed_in_area_at(30, {{"SEACLIFF", "210"}, {"CAPE_COD", "295"}});
}

// Into a strong wind the glider comes down nearly straight over the area, and a gust near the
// ground banks it: at CAPE_COD in 45 ft/s of light turbulence, seeds 47 and 114, a pilot still
// turning onto the line there put a wing tip into the ground (banked 0.39 and 0.25 rad) and
// crashed. The wings are held level in the last few feet while the glider moves slowly over the
// ground, and both land.
TEST(LaunchAndLanding, TheWingsAreHeldLevelNearTheGroundInAStrongWind) {
    TempDir dir;
    settings(dir, 45, false, "1");
    for (const char* seed : {"47", "114"}) {
        const std::string out = landed_flight(dir, seed);
        EXPECT_EQ(out.find("rashed"), std::string::npos) << seed << ": " << out;
    }
}

// Thrown at CAPE_COD into 45 ft/s, the glider dives from some 120 ft over the beach to its lane
// before the run; judging the height a second ahead, the pilot pulls out in time. With the throw
// of seed 7 the dive bottoms out above 40 ft in smooth air (it went to 34), and in that seed's
// light turbulence above 15 ft (it went to 7, and on into the beach); the flight goes on to its
// run and its landing.
TEST(LaunchAndLanding, TheDiveOffTheThrowIsPulledOutInTime) {
    for (const char* turbulence : {"0", "1"}) {
        TempDir dir;
        settings(dir, 45, false, turbulence);
        ASSERT_EQ(sim("--autopilot --launch --seed 7 --trace t.csv"), 0) << turbulence << ": " << dir.read("out.txt");
        const std::string out = dir.read("out.txt");
        EXPECT_NE(out.find("Autopilot: run "), std::string::npos) << turbulence << ": " << out;
        EXPECT_NE(out.find("Autopilot: landed "), std::string::npos) << turbulence << ": " << out;
        std::ifstream in(dir.file("t.csv").c_str());
        std::string line;
        std::getline(in, line);
        double lowest = 1e9;
        while (std::getline(in, line)) {
            double t, x, y, z;
            if (std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &t, &x, &y, &z) == 4 && t > 1.5 && t < 15.0) lowest = std::min(lowest, z);
        }
        EXPECT_GT(lowest, std::string(turbulence) == "0" ? 40.0 : 15.0) << turbulence << ": the lowest of the dive";
    }
}

// Low after the dive off the hand, the glider closes on the face for its lift, but not into it:
// at CAPE_COD in 45 ft/s of light turbulence, seeds 23 and 70, it was let close on the face at
// any height and a gust's sink put it into the face on its way to the first base (the run
// crashed at 76 and 81 km/h). Both now fly the run and land.
TEST(LaunchAndLanding, AfterTheThrowTheGliderClosesOnTheFaceWithoutMeetingIt) {
    TempDir dir;
    settings(dir, 45, false, "1");
    for (const char* seed : {"23", "70"}) {
        const std::string out = landed_flight(dir, seed);
        EXPECT_NE(out.find("Autopilot: run "), std::string::npos) << seed << ": " << out;
    }
}
