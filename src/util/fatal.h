// Fatal start-up errors: the message goes to standard output and the program ends with
// status 1.
#pragma once

[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What ends the program after the message: std::exit, unless a fuzz target that must survive
// the error installs its own (which must not return).
extern void (*fatal_exit)(int status);
