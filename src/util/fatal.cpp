#include "util/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void (*fatal_exit)(int status) = std::exit;
std::FILE* fatal_stream = stdout;

void fatal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(fatal_stream, format, args);
    va_end(args);
    std::fflush(fatal_stream);
    fatal_exit(1);
    std::exit(1);  // a handler that returned
}
