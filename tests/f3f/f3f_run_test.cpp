#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/test_support.h"
#include "f3f/f3f_run.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "platform/clock.h"
#include "settings/settings.h"
#include "util/file_write.h"

namespace {

// The run on a settable clock: the glider's x and y are set by hand, one frame at a time.
class F3fRun : public testing::Test {
protected:
    void SetUp() override { begin(1); }
    void begin(int start_side, long start_of_day_ms = 12L * 3600 * 1000) {
        reset_all_state();
        use_simulated_clock(start_of_day_ms);
        sim_settings.start_side = start_side;
        reset_f3f_run();
    }
    // Moves the glider at the clock time t_ms (since the reset) and runs one frame's logic.
    std::string frame(long t_ms, double x, double y = 10.0) {
        set_simulated_clock(t_ms);
        generic_.field_position_v[0] = x;
        generic_.field_position_v[1] = y;
        return capture_stdout([] {
            update_f3f();
            update_f3f_texts();
        });
    }
    // Out through the start base and back in at t_ms.
    void start_run(long t_ms, int side = 1) {
        const double out = side == 1 ? 200.0 : -200.0;
        frame(t_ms > 1000 ? t_ms - 1000 : 0, out);
        frame(t_ms, 0.0);
    }
    // Legs flown every leg_ms from the start at t0_ms.
    std::string fly_legs(int legs, long t0_ms, long leg_ms, int side = 1) {
        std::string output;
        double far = side == 1 ? -200.0 : 200.0;
        for (int k = 1; k <= legs; ++k) {
            output += frame(t0_ms + k * leg_ms, far);
            far = -far;
        }
        return output;
    }
    // The flight ends on the ground where it stands (a landing or a crash), seen by the next
    // frame; or goes on and the run is restarted ('F').
    // At the sea cliff, metric: the pilot at the edge, the landing area 100 ft behind it.
    std::string end_flight(int phase, long t_ms, double x = 0.0, double y = -100.0) {
        sim_settings.location = CAPE_COD;
        sim_settings.units = 1;
        flight_phase = phase;
        flight_crashed = phase == PHASE_CRASHED;
        landed_x = x;
        landed_y = y;
        return frame(t_ms, x, y);
    }
    std::string restart_run() {
        return capture_stdout([] { reset_f3f_run(); });
    }
    TempDir dir;
};

TEST_F(F3fRun, EnteringWithinTheWindowStartsTheClockThen) {
    frame(500, 200.0);
    EXPECT_EQ(run_armed, 1);
    EXPECT_EQ(run_started, 0);
    frame(12000, 100.0);
    EXPECT_EQ(run_started, 1);
    EXPECT_EQ(run_time_ms, 0);
    EXPECT_STREQ(f3f_status_text, "---  LAP: 0  ---  Time: 0.00  ---  Penalty: 0  ---");
}

TEST_F(F3fRun, EnteringAfterTheWindowCountsFromItsEnd) {
    frame(500, 200.0);
    frame(45000, 100.0);
    EXPECT_EQ(run_time_ms, 15000);
    EXPECT_STREQ(f3f_status_text, "---  LAP: 0  ---  Time: 15.00  ---  Penalty: 0  ---");
    frame(46000, 100.0);
    EXPECT_STREQ(f3f_clock_text, " [Time: 16.00]");
}

TEST_F(F3fRun, NoStartWithoutLeavingThroughTheStartBase) {
    for (int i = 0; i < 6; ++i) {
        frame(1000 * i, -200.0);
        frame(1000 * i + 500, 0.0);
    }
    EXPECT_EQ(run_armed, 0);
    EXPECT_EQ(run_started, 0);
    frame(7000, 164.0);  // exactly at the base is not outside
    EXPECT_EQ(run_armed, 0);
}

// Start side 1 is the left base (x > 164 ft is beyond it), 0 the right one (x < -164 ft).
TEST_F(F3fRun, EitherStartSideArmsOutsideItsBaseAndStartsOnlyOnComingBackIn) {
    for (int side : {1, 0}) {
        begin(side);
        const double out = side == 1 ? 1.0 : -1.0;  // the start base's side of the course
        frame(200, -out * 200.0);                   // beyond the other base: nothing
        EXPECT_EQ(run_armed, 0) << "side " << side;
        frame(500, out * 200.0);
        EXPECT_EQ(run_armed, 1) << "side " << side;
        EXPECT_EQ(run_started, 0) << "side " << side << ": still outside";
        frame(3000, out * 400.0);
        EXPECT_EQ(run_started, 0) << "side " << side << ": further out";
        frame(12000, out * 100.0);
        EXPECT_EQ(run_started, 1) << "side " << side << ": back inside";
        EXPECT_EQ(run_time_ms, 0) << "side " << side << ": the clock starts as it comes in";
    }
}

TEST_F(F3fRun, LegsAlternateBetweenTheBasesForEitherStartSide) {
    for (int side : {1, 0}) {
        begin(side);
        start_run(5000, side);
        const double first_far = side == 1 ? -200.0 : 200.0;
        frame(6000, -first_far);  // the start base again: not the next leg
        EXPECT_EQ(leg_count, 0);
        frame(8000, first_far);
        EXPECT_EQ(leg_count, 1);
        frame(9000, first_far);  // still beyond the same base: no new leg
        EXPECT_EQ(leg_count, 1);
        frame(11000, -first_far);
        EXPECT_EQ(leg_count, 2);
    }
}

TEST_F(F3fRun, EachCrossingOfTheSafetyLineIsOnePenalty) {
    start_run(5000);
    frame(5100, 0.0, 10.0);   // at the reset the glider counted as behind: back in front now
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 5; ++j) frame(6000 + 1000 * i + 100 * j, 0.0, -5.0);  // staying behind costs nothing
        frame(6600 + 1000 * i, 0.0, 0.0);  // y = 0 counts as in front
    }
    EXPECT_EQ(penalty_count, 3);
}

TEST_F(F3fRun, PenaltyShowsOnTheStatusLineWhenItIsCounted) {
    start_run(5000);
    frame(5100, 0.0, 10.0);
    frame(5200, 0.0, -1.0);  // mid-leg, long before the next base
    EXPECT_STREQ(f3f_status_text, "---  LAP: 0  ---  Time: 0.00  ---  Penalty: 1  ---");
}

TEST_F(F3fRun, ClockShowsTheFinalTimeAndStartsAgainAtZero) {
    start_run(5000);
    frame(8000, 0.0);
    EXPECT_STREQ(f3f_clock_text, " [Time: 3.00]");
    fly_legs(10, 5000, 3505);
    ASSERT_EQ(run_finished, 1);
    EXPECT_STREQ(f3f_clock_text, " [Time: 35.05]");  // not the frame before the finish
    EXPECT_EQ(clock_time_ms, 35050);                  // the recording stands at the final time
    reset_f3f_run();                                   // 'F' or 'R'
    frame(45000, 0.0);
    EXPECT_STREQ(f3f_clock_text, "[Time: 0]");
}

TEST_F(F3fRun, PausedWindowAndRunClockGoOnFromWhereTheyStood) {
    frame(10000, 0.0);
    EXPECT_STREQ(f3f_status_text, ">>> Start on the left pylon, still -20.00 s <<<");
    pause_f3f_clock();
    set_simulated_clock(70000);  // a minute paused: no idle call, no frame
    resume_f3f_clock();
    frame(70000, 0.0);
    EXPECT_STREQ(f3f_status_text, ">>> Start on the left pylon, still -20.00 s <<<");
    frame(71000, 200.0);
    frame(72000, 0.0);  // 12 s into the window: the clock starts at the entry
    frame(75000, 0.0);
    pause_f3f_clock();
    set_simulated_clock(175000);
    resume_f3f_clock();
    frame(176000, 0.0);
    EXPECT_STREQ(f3f_clock_text, " [Time: 4.00]");
    // A reset during a pause starts the window when the flight resumes.
    pause_f3f_clock();
    set_simulated_clock(200000);
    reset_f3f_run();
    set_simulated_clock(260000);
    resume_f3f_clock();
    frame(265000, 0.0);
    EXPECT_STREQ(f3f_status_text, ">>> Start on the left pylon, still -25.00 s <<<");
}

TEST_F(F3fRun, AlreadyBehindTheLineAtTheStartIsNotPenalised) {
    start_run(5000);
    frame(5500, 0.0, -3.0);
    EXPECT_EQ(penalty_count, 0);
    frame(6000, 0.0, 3.0);
    frame(6500, 0.0, -3.0);
    EXPECT_EQ(penalty_count, 1);
}

TEST(RunTime, SecondsAndHundredths) {
    // Columns: ms, expected text.
    const struct {
        int ms;
        const char* text;
    } cases[] = {{0, "0.00"}, {9, "0.00"}, {10, "0.01"}, {999, "0.99"}, {1000, "1.00"},
                 {35050, "35.05"}, {100070, "100.07"}, {2147483647, "2147483.64"}};
    for (const auto& c : cases) {
        char text[32];
        format_run_time(text, sizeof text, c.ms);
        EXPECT_STREQ(text, c.text) << c.ms;
    }
}

TEST_F(F3fRun, CountDownTexts) {
    // Columns: ms since the reset, expected status text.
    const struct {
        long t;
        const char* text;
    } cases[] = {{0, ">>> Start on the left pylon, still -30.00 s <<<"},
                 {10, ">>> Start on the left pylon, still -29.99 s <<<"},
                 {17660, ">>> Start on the left pylon, still -12.34 s <<<"},
                 {17950, ">>> Start on the left pylon, still -12.05 s <<<"},
                 // The last second keeps its sign.
                 {29500, ">>> Start on the left pylon, still -0.50 s <<<"},
                 {29990, ">>> Start on the left pylon, still -0.01 s <<<"},
                 {30000, ">>> Start on the left pylon, still 0.00 s <<<"},
                 {41000, ">>> Start on the left pylon, still 0.00 s <<<"}};
    for (const auto& c : cases) {
        frame(c.t, 0.0);
        EXPECT_STREQ(f3f_status_text, c.text) << c.t;
    }
    begin(0);
    frame(0, 0.0);
    EXPECT_STREQ(f3f_status_text, ">>> Start on the right pylon, still -30.00 s <<<");
}

TEST_F(F3fRun, FinishedRunPrintsItsLegsAndAppendsTheScoreLine) {
    dir.write(score_file_name, "an earlier line\n");
    start_run(5000);
    frame(5100, 0.0, 10.0);
    frame(5200, 0.0, -1.0);
    frame(5300, 0.0, 1.0);
    frame(5400, 0.0, -1.0);
    frame(5500, 0.0, 1.0);
    const std::string output = fly_legs(10, 5000, 3505);
    EXPECT_EQ(run_finished, 1);
    EXPECT_EQ(final_time_ms, 35050);
    std::string expected_legs;
    for (int k = 1; k <= 10; ++k) expected_legs += "Base: " + std::to_string(k) + ", time: 3.50\n";
    EXPECT_NE(output.find(expected_legs), std::string::npos);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 10);  // a bell per leg
    EXPECT_STREQ(f3f_status_text, "---  YOUR SCORE : 35.05 s PENALTIES : 2 ---");
    // The line waits for the end of the flight, which it then says after its text.
    EXPECT_EQ(dir.read(score_file_name), "an earlier line\n");
    const std::string landed = end_flight(PHASE_LANDED, 60000, 20.0, -90.0);
    EXPECT_EQ(landed, "Landed 28 m from you on the top, in the landing area\n");
    EXPECT_EQ(dir.read(score_file_name),
              "an earlier line\n01/01/25, 12:00:40, Run: 35.05s, penalty 2, Start from ground, landed\n");
    EXPECT_STREQ(f3f_status_text,
                 "---  YOUR SCORE : 35.05 s PENALTIES : 2 ---  Landed 28 m from you on the top, in the landing area: "
                 "press R to fly again");
    end_flight(PHASE_LANDED, 61000, 20.0, -90.0);
    restart_run();
    const std::string lines = dir.read(score_file_name);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << "written once";
}

// How the flight ended, after the score line's text: a landing outside the area, a crash, a
// restart in the air (the line as it stands).
TEST_F(F3fRun, TheScoreLineSaysHowTheFlightEnded) {
    const struct {
        int phase;
        double x, y;
        const char* ending;
        const char* said;
    } cases[] = {
        {PHASE_LANDED, 0.0, -400.0, ", landed out", "Landed 122 m from you on the top\n"},
        {PHASE_LANDED, 0.0, 120.0, ", landed out", "Landed 37 m from you on the beach\n"},
        {PHASE_CRASHED, 0.0, 50.0, ", crashed", ""},
        {PHASE_FLYING, 0.0, 10.0, "", ""},
    };
    for (const auto& c : cases) {
        dir.write(score_file_name, "");
        begin(1);
        start_run(5000);
        fly_legs(10, 5000, 2000);
        const std::string said = c.phase == PHASE_FLYING ? restart_run() : end_flight(c.phase, 30000, c.x, c.y);
        EXPECT_EQ(dir.read(score_file_name), std::string("01/01/25, 12:00:25, Run: 20.00s, penalty 0, Start from ground") +
                                                 c.ending + "\n");
        if (c.phase == PHASE_LANDED) {
            EXPECT_EQ(said, c.said);
        }
    }
}

// Held on the hand the start window waits: it begins at the throw.
TEST_F(F3fRun, OnTheHandTheWindowWaitsForTheThrow) {
    flight_phase = PHASE_ON_HAND;
    frame(20000, 0.0, 0.0);
    EXPECT_EQ(f3f_window_left_ms(), 30000);
    EXPECT_EQ(std::string(f3f_status_text).find(">>> Space or a click throws"), 0u) << f3f_status_text;
    flight_phase = PHASE_FLYING;
    frame(25000, 0.0, 0.0);
    EXPECT_EQ(f3f_window_left_ms(), 25000) << "counted from the last frame on the hand";
}

TEST_F(F3fRun, ShortRunFromAltitudeIsPaddedToTwoCharacters) {
    start_from_ground = 0;
    start_run(5000);
    fly_legs(10, 5000, 940);
    restart_run();
    EXPECT_EQ(dir.read(score_file_name), "01/01/25, 12:00:14, Run:  9.40s, penalty 0, Start from altitude\n");
}

TEST_F(F3fRun, UnwritableScoreFileIsReportedAndTheRunStillFinishes) {
    ASSERT_EQ(mkdir(score_file_name, 0700), 0);  // a folder where the file should be: not even root can append
    start_run(5000);
    std::string output = fly_legs(10, 5000, 2000);
    EXPECT_EQ(run_finished, 1);
    output += restart_run();  // the line is written as the run is restarted
    EXPECT_NE(output.find("Cannot append the score of this run to f3f_score.txt: cannot open f3f_score.txt (Is a "
                          "directory).\n"),
              std::string::npos)
        << output;
}

TEST_F(F3fRun, ScoreAfterAnUnfinishedLastLineStandsOnItsOwnLine) {
    dir.write(score_file_name, "12/20/26, 10:00:00, Run: 40.00s, penalty 0, Start from ground");
    start_run(5000);
    fly_legs(10, 5000, 2000);
    restart_run();
    EXPECT_EQ(dir.read(score_file_name), "12/20/26, 10:00:00, Run: 40.00s, penalty 0, Start from ground\n"
                                         "01/01/25, 12:00:25, Run: 20.00s, penalty 0, Start from ground\n");
}

// Writers of one score file take turns: eight at once after an unfinished last line end it once
// between them, and every line stands whole on its own (no blank line, none cut).
TEST(ScoreFile, WritersAtOnceTakeTurns) {
    TempDir dir;
    for (int trial = 0; trial < 20; ++trial) {
        dir.write(score_file_name, "12/20/26, 10:00:00, Run: 40.00s, penalty 0, Start from gro");
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> writers;
        for (int w = 0; w < 8; ++w) {
            const pid_t pid = fork();
            if (pid == 0) {
                char start;
                close(go[1]);
                if (read(go[0], &start, 1) < 0) _exit(2);  // all at once, when the pipe closes
                std::string why;
                _exit(append_line(score_file_name, "writer " + std::to_string(w) + " line\n", &why) ? 0 : 1);
            }
            writers.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t pid : writers) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_EQ(status, 0);
        }
        const std::string text = dir.read(score_file_name);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9) << text;
        EXPECT_EQ(text.find("\n\n"), std::string::npos) << "a blank line in trial " << trial << ":\n" << text;
        EXPECT_EQ(text.compare(0, 58, "12/20/26, 10:00:00, Run: 40.00s, penalty 0, Start from gro"), 0);
    }
}

// A score line that cannot be written whole (a full file system, mounted small as root only) is
// taken back: the file is as it was, and f3f-sim ends with status 1.
TEST(ScoreFile, AFullDiskLeavesTheFileAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "a full file system needs root to mount";
    TempDir dir;
    ASSERT_EQ(mkdir("small", 0700), 0);
    ASSERT_EQ(std::system("mount -t tmpfs -o size=256k tmpfs small"), 0);
    dir.write("small/f3f.cfg", shipped_file("f3f.cfg"));
    dir.write("small/k2-f3f.air", shipped_file("k2-f3f.air"));
    // The score file ends 20 bytes before its page does: the line needs a page the disk has not.
    const std::string before = std::string(4076 - 63, '#') + "\n12/20/26, 10:00:00, Run: 40.00s, penalty 0, Start from ground\n";
    dir.write(std::string("small/") + score_file_name, before);
    shell("dd if=/dev/zero of=small/fill bs=4k 2>/dev/null");
    const std::string command = "cd small && " + run_path("f3f-sim") + " --autopilot --score > ../out.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1) << dir.read("out.txt");
    EXPECT_NE(dir.read("out.txt").find("Cannot append the score of this run to f3f_score.txt: cannot write "),
              std::string::npos)
        << dir.read("out.txt");
    EXPECT_EQ(dir.read(std::string("small/") + score_file_name), before);
    shell("umount small");
}

TEST_F(F3fRun, CrossingsAfterTheTenthLegAreIgnored) {
    start_run(5000);
    fly_legs(10, 5000, 2000);
    const int final_time = final_time_ms;
    fly_legs(6, 30000, 2000);
    EXPECT_EQ(leg_count, 10);
    EXPECT_EQ(final_time_ms, final_time);
    restart_run();
    const std::string scores = dir.read(score_file_name);
    EXPECT_EQ(std::count(scores.begin(), scores.end(), '\n'), 1);
}

TEST_F(F3fRun, RunAcrossMidnightKeepsItsTimes) {
    begin(1, 24L * 3600 * 1000 - 20000);  // 23:59:40 UTC at the reset
    start_run(5000);
    const std::string output = fly_legs(10, 5000, 3000);
    EXPECT_EQ(final_time_ms, 30000);
    EXPECT_NE(output.find("Base: 10, time: 3.00\n"), std::string::npos);
}

}  // namespace
