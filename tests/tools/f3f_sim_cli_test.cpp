// The headless flight tool as a user runs it.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

#include "common/test_support.h"

namespace {

int run(const std::string& arguments) {
    const std::string command = run_path("f3f-sim") + " " + arguments + " > out.txt 2> err.txt < /dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void copy_shipped_files(const TempDir& dir) {
    dir.write("f3f.cfg", read_text_file(source_path("data/f3f.cfg")));
    dir.write("k2-f3f.air", read_text_file(source_path("data/k2-f3f.air")));
}

TEST(FlightTool, FliesAndWritesTheTrace) {
    TempDir dir;
    copy_shipped_files(dir);
    dir.write("controls.csv", "t,elevator,aileron,rudder,throttle\n0,0,0,0,0\n2,0,0.2,0,0\n3,0,0,0,0\n");
    ASSERT_EQ(run("--seconds 5 --controls controls.csv --trace trace.csv"), 0) << dir.read("err.txt");
    const std::string trace = dir.read("trace.csv");
    EXPECT_EQ(trace.substr(0, trace.find('\n')), "t,x,y,z,airspeed,alpha,beta,phi,theta,psi,ground_speed,track_angle");
    int rows = 0;
    for (char c : trace) rows += c == '\n';
    EXPECT_EQ(rows, 501);  // the header and one row per 10 ms frame
    EXPECT_NE(dir.read("out.txt").find("Read in airplane data file successfully."), std::string::npos);
}

TEST(FlightTool, BadOptionsEndWithAMessage) {
    TempDir dir;
    copy_shipped_files(dir);
    const char* cases[] = {"--seconds", "--seconds soon", "--frame-ms 0", "--fly", "--controls missing.csv",
                           "a.air b.air"};
    for (const char* c : cases) {
        EXPECT_EQ(run(c), 2) << c;
        EXPECT_NE(dir.read("err.txt").find("f3f-sim: "), std::string::npos) << c;
    }
}

TEST(FlightTool, MissingOrBadStepLengthStopsBeforeFlying) {
    // Columns: the dt line of f3f.cfg.
    const char* cases[] = {"", "dt 0 none", "dt -0.01 negative", "dt nan"};
    for (const char* c : cases) {
        TempDir dir;
        copy_shipped_files(dir);
        std::string cfg = dir.read("f3f.cfg");
        const auto at = cfg.find("dt 0.005");
        cfg.replace(at, cfg.find('\n', at) - at, c);
        dir.write("f3f.cfg", cfg);
        EXPECT_EQ(run("--seconds 1"), 1) << c;
        EXPECT_NE(dir.read("out.txt").find("f3f.cfg: dt must be a positive flight-model step"), std::string::npos) << c;
    }
}

TEST(FlightTool, MissingSettingsFileEndsWithStatusOne) {
    TempDir dir;
    EXPECT_EQ(run("--seconds 1"), 1);
    EXPECT_EQ(dir.read("out.txt"), "Unable to open Aerolark-f3f configuration file f3f.cfg\n");
}

}  // namespace
