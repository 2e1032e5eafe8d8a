// The headless flight tool as a user runs it.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(FlightTool, SameInputsGiveTheSameTraceBitForBit) {
    TempDir dir;
    copy_shipped_files(dir);
    dir.write("controls.csv", "0,0,0,0,0\n1.5,-0.1,0.3,0.1,0\n4,0.05,-0.2,0,0\n8,0,0,0,0\n");
    ASSERT_EQ(run("--seconds 20 --controls controls.csv --trace first.csv"), 0);
    ASSERT_EQ(run("--seconds 20 --controls controls.csv --trace second.csv"), 0);
    const std::string first = dir.read("first.csv");
    EXPECT_GT(first.size(), 100000u);
    EXPECT_TRUE(first == dir.read("second.csv")) << "two runs of the same flight differ";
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

TEST(FlightTool, UnusableAircraftFilesAreRefusedWithAMessage) {
    // Columns: aircraft file content, what the message names.
    static const char garbage[] = "\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe garbage \x01\x02 1e999 nan";
    const std::pair<std::string, const char*> cases[] = {
        {"", "Aircraft file k2-f3f.air: Mass is zero or missing"},
        {std::string(garbage, sizeof garbage - 1), "Aircraft file k2-f3f.air: "},
        {"Mass 1e999 overflow\n", "Aircraft file k2-f3f.air: Mass is not a finite number"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        copy_shipped_files(dir);
        dir.write("k2-f3f.air", c.first);
        EXPECT_EQ(run("--seconds 1"), 1) << c.second;
        EXPECT_NE(dir.read("out.txt").find(c.second), std::string::npos) << dir.read("out.txt");
    }
}

TEST(FlightTool, AircraftFileEndingInsideABlockStillFlies) {
    TempDir dir;
    copy_shipped_files(dir);
    std::string air = dir.read("k2-f3f.air");
    air = air.substr(0, air.find("end_triangles"));  // cut inside the first triangle set
    dir.write("k2-f3f.air", air);
    EXPECT_EQ(run("--seconds 2"), 0) << dir.read("out.txt");
}

TEST(FlightTool, NoPermissionToReadTheSettingsFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    TempDir dir;
    copy_shipped_files(dir);
    ASSERT_EQ(chmod("f3f.cfg", 0), 0);
    EXPECT_EQ(run("--seconds 1"), 1);
    EXPECT_EQ(dir.read("out.txt"), "Unable to open Aerolark-f3f configuration file f3f.cfg\n");
}

TEST(FlightTool, MissingSettingsFileEndsWithStatusOne) {
    TempDir dir;
    EXPECT_EQ(run("--seconds 1"), 1);
    EXPECT_EQ(dir.read("out.txt"), "Unable to open Aerolark-f3f configuration file f3f.cfg\n");
}

}  // namespace
