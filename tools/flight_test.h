// The flight test of f3f-sim: polar, spin check, rolls, stall and recovery and the phugoid of
// any aircraft file, each criterion with its figure and "ok" or "outside".
#pragma once

// The test conditions, applied after the settings and the aircraft file are read.
void flight_test_settings();

// Flies the whole test on the started headless program and prints the report; returns 0.
int run_flight_test(const char* aircraft_path);
