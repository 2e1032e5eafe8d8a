// The clocks the program reads, behind one seam so that tests and the headless flight tool
// can set the time: the toolkit's elapsed milliseconds (idle loop), the UTC time of day
// (F3F run clock) and the local date and time as text (score line).
#pragma once

#include <string>

struct UtcTime {
    long day;         // days since 1970-01-01, so that differences survive midnight
    int hour;
    int minute;
    int second;
    int millisecond;
};

struct PlatformClock {
    int (*elapsed_ms)();                 // milliseconds since the window toolkit started
    UtcTime (*utc_now)();
    std::string (*local_date)();         // "MM/DD/YY"
    std::string (*local_time)();         // "HH:MM:SS"
};

extern PlatformClock platform_clock;

// The operating system's clocks; elapsed_ms counts from the first call of this function
// (the program replaces it by the toolkit's elapsed time once the toolkit runs).
void use_system_clock();

// A clock that only moves when it is told to: the simulated time of the headless flight tool
// and the settable clock of the tests. Its time of day starts at 12:00:00.000 UTC on day 20000
// plus `start_of_day_ms`.
void use_simulated_clock(long start_of_day_ms = 12L * 3600 * 1000);
// The same, starting at the wall clock's date and time (the headless flight tool's dates are true).
void use_simulated_clock_from_wall_time();
void advance_simulated_clock(int ms);
void set_simulated_clock(long ms_since_start);
long simulated_clock_ms();

// Time of day in milliseconds counted continuously over days (day · 86400000 + time of day).
long long utc_continuous_ms(const UtcTime& t);
// The time at a continuous millisecond count (the inverse of utc_continuous_ms, for ms >= 0).
UtcTime utc_from_continuous_ms(long long ms);
// Time of day in milliseconds within its day.
int utc_time_of_day_ms(const UtcTime& t);
