/*
 * Gives the program its time through platform_clock, a table of functions that reads either the
 * machine's clocks or a simulated clock. Choosing a clock replaces the whole table, so elapsed
 * time, UTC and local text come from the same source. Simulated time stands still until it is
 * advanced or set, and its UTC is a start instant plus the simulated milliseconds. Both clocks
 * split their UTC instant into day and time of day with the same arithmetic.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

std::chrono::steady_clock::time_point system_start;

// Read from the steady clock, so that setting the machine's time does not make the elapsed time
// jump.
int system_elapsed_ms() {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - system_start)
                                .count());
}

UtcTime system_utc_now() {
    using namespace std::chrono;
    return utc_from_continuous_ms(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// The formatted text must fit in 64 characters with its terminator; past that strftime leaves the
// buffer's contents undefined.
std::string format_local(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string system_local_date() { return format_local("%m/%d/%y"); }
std::string system_local_time() { return format_local("%H:%M:%S"); }

// Simulated clock state: the time of day starts at a fixed day and hour, or at the wall clock's
// time (its dates then are the true ones, in the local time zone).
long long simulated_start_ms = 0;  // continuous UTC ms at simulated time 0
long simulated_ms = 0;
bool simulated_from_wall = false;
const long simulated_first_day = 20000;

int simulated_elapsed_ms() { return static_cast<int>(simulated_ms); }

UtcTime simulated_utc_now() { return utc_from_continuous_ms(simulated_start_ms + simulated_ms); }

std::string simulated_local(const char* format) {
    const std::time_t at = std::time_t((simulated_start_ms + simulated_ms) / 1000);
    std::tm local{};
    localtime_r(&at, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string simulated_local_date() { return simulated_from_wall ? simulated_local("%m/%d/%y") : "01/01/25"; }

std::string simulated_local_time() {
    // With a fixed start the time is built from the UTC fields, so it is the same in whatever time
    // zone the machine is set to.
    if (simulated_from_wall) return simulated_local("%H:%M:%S");
    const UtcTime t = simulated_utc_now();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

}  // namespace

PlatformClock platform_clock = {system_elapsed_ms, system_utc_now, system_local_date,
                                system_local_time};

void use_system_clock() {
    system_start = std::chrono::steady_clock::now();
    platform_clock = {system_elapsed_ms, system_utc_now, system_local_date, system_local_time};
}

void use_simulated_clock(long start_of_day_ms) {
    // Widened before multiplying, as the product, 1728000000000, does not fit in 32 bits.
    simulated_start_ms = static_cast<long long>(simulated_first_day) * 86400000LL + start_of_day_ms;
    simulated_from_wall = false;
    simulated_ms = 0;
    platform_clock = {simulated_elapsed_ms, simulated_utc_now, simulated_local_date,
                      simulated_local_time};
}

void use_simulated_clock_from_wall_time() {
    using namespace std::chrono;
    // Must come first: it resets the start and the wall flag that are set below.
    use_simulated_clock();
    simulated_start_ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    simulated_from_wall = true;
}

void advance_simulated_clock(int ms) { simulated_ms += ms; }
void set_simulated_clock(long ms_since_start) { simulated_ms = ms_since_start; }
long simulated_clock_ms() { return simulated_ms; }

// Needs ms of zero or more, since division truncates toward zero. For example, 90061001 gives day
// 1, 01:01:01.001.
UtcTime utc_from_continuous_ms(long long ms) {
    UtcTime t;
    t.day = static_cast<long>(ms / 86400000LL);
    const long long in_day = ms % 86400000LL;
    t.hour = static_cast<int>(in_day / 3600000);
    t.minute = static_cast<int>(in_day / 60000 % 60);
    t.second = static_cast<int>(in_day / 1000 % 60);
    t.millisecond = static_cast<int>(in_day % 1000);
    return t;
}

long long utc_continuous_ms(const UtcTime& t) {
    return static_cast<long long>(t.day) * 86400000LL + utc_time_of_day_ms(t);
}

// At most 86399999 for a time within one day, which fits in an int.
int utc_time_of_day_ms(const UtcTime& t) {
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}
