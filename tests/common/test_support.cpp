#include "common/test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/startup.h"
#include "aircraft/aircraft_file.h"
#include "app/headless.h"
#include "app/idle_loop.h"
#include "app/keys.h"
#include "recording/recording.h"
#include "environment/thermals.h"
#include "f3f/f3f_run.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "input/audio_input.h"
#include "input/controls.h"
#include "platform/clock.h"
#include "platform/random_source.h"
#include "platform/wave_input.h"
#include "settings/settings.h"

TempDir::TempDir() {
    char pattern[] = "/tmp/f3f-test-XXXXXX";
    path_ = mkdtemp(pattern);
    char cwd[4096];
    previous_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    if (chdir(path_.c_str()) != 0) std::abort();
}

TempDir::~TempDir() {
    if (chdir(previous_.c_str()) != 0) std::abort();
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
}

void TempDir::write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
}

std::string TempDir::read(const std::string& name) const { return read_text_file(file(name)); }

std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void set_thermal_field(float density) {
    SimSettings& s = sim_settings;
    s.thermal_density = density;
    s.thermal_radius_mean = 60;
    s.thermal_radius_sigma = 10;
    s.thermal_strength_mean = 3;
    s.thermal_strength_sigma = 1;
    s.thermal_lifetime_mean = 300;
    s.thermal_lifetime_sigma = 30;
}

void reset_all_state() {
    reset_program_state();
    console_input = stdin;
    console_questions_allowed = true;
    use_no_wave_input();
    use_simulated_clock();
}

std::string source_path(const std::string& relative) { return std::string(F3F_SOURCE_DIR) + "/" + relative; }
std::string run_path(const std::string& relative) { return std::string(F3F_RUN_DIR) + "/" + relative; }

std::string unprivileged_command(const TempDir& dir, const std::string& tool) {
    if (geteuid() != 0) return run_path(tool);
    // Root reads and writes any file: the tool runs as the user "nobody" from a copy in the folder,
    // which is opened to it.
    dir.write(tool, read_text_file(run_path(tool)));
    chmod(dir.file(tool).c_str(), 0755);
    chmod(dir.path().c_str(), 0777);
    return "setpriv --reuid=65534 --regid=65534 --clear-groups ./" + tool;
}

std::string shipped_file(const std::string& name) { return read_text_file(source_path("data/" + name)); }

std::vector<std::vector<double>> high_glide_trace(const TempDir& dir, std::string settings, int seconds, int seed) {
    settings.replace(settings.find("location CAPE_COD"), 17, "location ZAREROZI");
    settings.replace(settings.find("thermal_density 0.000001"), 24, "thermal_density 0");
    dir.write("f3f.cfg", settings);
    dir.write("high.air", shipped_file("k2-f3f.air") + "initial_altitude 9000 high\ninitial_velocity 55 trim\n");
    dir.write("glide.csv", "t,elevator,aileron,rudder,throttle\n0,0.03,0,0,0\n");
    const std::string command = run_path("f3f-sim") + " high.air --seconds " + std::to_string(seconds) +
                                " --controls glide.csv --seed " + std::to_string(seed) + " --trace air.csv > out.txt 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
    std::vector<std::vector<double>> rows;
    std::istringstream in(dir.read("air.csv"));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<double> f;
        std::istringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ',')) f.push_back(std::atof(cell.c_str()));
        rows.push_back(f);
    }
    return rows;
}

std::string with_setting(std::string settings, const std::string& key, const std::string& value) {
    const auto at = settings.find("\n" + key + " ");
    if (at == std::string::npos) return settings;
    const auto end = settings.find(' ', settings.find_first_not_of(' ', at + key.size() + 2));
    settings.replace(at + 1, end - at - 1, key + " " + value);
    return settings;
}

std::string in_steady_air(std::string settings, const std::string& turbulence) {
    settings = with_setting(settings, "turbulence", turbulence);
    settings = with_setting(settings, "wind_wander_speed", "0");
    return with_setting(settings, "wind_wander_direction", "0");
}

void start_headless(const TempDir& dir, const std::string& settings, const std::string& aircraft) {
    dir.write("f3f.cfg", settings);
    dir.write("k2-f3f.air", aircraft);
    char arg0[] = "f3f-sim";
    char* argv[] = {arg0};
    capture_stdout([&] { headless_start(1, argv); });
}

int shell(const std::string& command) { return std::system(command.c_str()); }
