// The start-up steps that need no window, shared by the program and the headless flight tool.
#pragma once

// Every global record in its program-start state: the first thing the program, the headless
// flight tool and every test do, so that all three start from the same defaults.
void reset_program_state();

// Settings (with the dt check), the start-side question, the aircraft file and the flight log.
void read_startup_files(int argc, char** argv);

// The window title chosen by location; a location other than DAVIS or ZAREROZI becomes
// CAPE_COD.
const char* choose_window_title();

// RCTRAN has no shared-memory mapping here: it always falls back to the mouse.
void rctran_fallback();
