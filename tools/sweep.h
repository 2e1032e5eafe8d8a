// f3f-sim --sweep KEY=FROM:TO:STEP: the autopilot's run repeated for each value of a settings
// key or an aircraft key, each in its own process and folder, and the table of the results.
#pragma once

// self: the path of f3f-sim; aircraft: the aircraft file (k2-f3f.air when null); csv: a CSV copy
// of the table when not null. Returns the exit status (2 for a refused sweep).
int run_sweep(const char* self, const char* sweep_arg, const char* aircraft, long runs, int jobs, const char* csv);
