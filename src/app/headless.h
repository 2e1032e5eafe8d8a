// The program's start-up and idle calls without a window, on a simulated clock: the headless
// flight tool, the tests that fly the glider and the benchmarks run through it.
#pragma once

// Start-up in the program's order, minus the window and the scene: settings and aircraft file
// from the working directory (argv[1] names another aircraft file), no console questions.
// adjust, when given, changes the settings and the aircraft data once both are read, before
// the thermals are placed and the flight starts. The flights start in the air, whatever
// launch_mode the settings give, unless hand_launch asks for the glider held on the hand (until a
// Space key throws it).
void headless_start(int argc, char** argv, void (*adjust)() = nullptr, bool hand_launch = false);

// Advances the simulated wall clock by frame_ms and runs one idle call; returns its step count.
int headless_frame(int frame_ms);

// Simulated seconds since start-up.
double headless_time_s();
