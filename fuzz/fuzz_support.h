// Fuzz targets write their input to a file in a private folder and run the real reader on it.
// A reader's fatal error throws back to the target instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "util/fatal.h"

struct FatalError {};

inline void throw_fatal(int) { throw FatalError{}; }

// Enters a private working folder once and writes the input there under `name`.
inline void write_input(const char* name, const std::uint8_t* data, std::size_t size) {
    static bool entered = false;
    if (!entered) {
        char pattern[] = "/tmp/f3f-fuzz-XXXXXX";
        if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
        fatal_exit = throw_fatal;
        // The readers print their messages; a fuzzing run needs none of them.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        entered = true;
    }
    std::FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}
