// Helpers shared by the test suites.
#pragma once

#include <string>
#include <vector>

// A fresh temporary folder that the test works in (the current directory while it lives).
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;

private:
    std::string path_;
    std::string previous_;
};

// Every global record back to its program-start state.
void reset_all_state();

// A field of thermals of the given density (per ft²): radius 60 ± 10 ft, strength 3 ± 1 ft/s,
// lifetime 300 ± 30 s. Settings only; init_thermals() places them.
void set_thermal_field(float density);

// Runs fn with standard output captured and returns what it printed.
template <typename F>
std::string capture_stdout(F fn);

// Runs a shell command whose status the test does not judge (filling a small disk ends with "no
// space", as it should); the status is returned.
int shell(const std::string& command);

// The whole content of a file (empty when it cannot be read).
std::string read_text_file(const std::string& path);

// The project's source folder and run folder.
std::string source_path(const std::string& relative);
std::string run_path(const std::string& relative);

// The command that runs a tool of the run folder as a user without root's right to read and write
// every file: the tool itself, or as root a copy in `dir` run as the user "nobody" (the folder is
// then opened to that user).
std::string unprivileged_command(const TempDir& dir, const std::string& tool);

// A shipped data file's text (data/NAME).
std::string shipped_file(const std::string& name);

// Settings text with one key's value replaced (the line's comment kept); unchanged without the key.
std::string with_setting(std::string settings, const std::string& key, const std::string& value);

// Settings text with the air made smooth and the wind steady (turbulence 0, no wander), for tests
// of what the glider, the pilot or the coach do in calm, steady air; the turbulence as given.
std::string in_steady_air(std::string settings, const std::string& turbulence = "0");

// f3f-sim in `dir`: the racer held in a steady glide from 9000 ft over the empty field without
// thermals (these settings otherwise) for `seconds` in the air of `seed`; its trace's rows, each
// the numbers of its columns.
std::vector<std::vector<double>> high_glide_trace(const TempDir& dir, std::string settings, int seconds, int seed);

// The program's start-up, headless, in `dir` with these texts as f3f.cfg and k2-f3f.air; what it
// prints is swallowed.
void start_headless(const TempDir& dir, const std::string& settings, const std::string& aircraft);

#include <cstdio>
#include <gtest/gtest.h>

template <typename F>
std::string capture_stdout(F fn) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
