// Fatal start-up errors: the message is printed and the program ends with status 1.
#pragma once

#include <cstdio>

[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the message goes: standard output in the program, standard error in the tools.
extern std::FILE* fatal_stream;

// What ends the program after the message: std::exit, unless a fuzz target that must survive
// the error installs its own (which must not return).
extern void (*fatal_exit)(int status);
