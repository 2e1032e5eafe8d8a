#include "util/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void (*fatal_exit)(int status) = std::exit;

void fatal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
    fatal_exit(1);
    std::exit(1);  // a handler that returned
}
