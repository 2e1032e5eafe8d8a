// A new start with changed settings, without leaving the program: the site, the wind, the
// thermals or the glider changed (the menu's Apply). The flight and the F3F run start again.
#pragma once

#include <string>

// What needs a new start, as it stood when the menu opened.
struct StartSettings {
    int location;
    std::string site_name;  // with a site file
    float wind_velocity, wind_direction_given;
    float thermal_strength_mean, thermal_density;
    std::string aircraft;
};
StartSettings current_start_settings();
bool start_settings_differ(const StartSettings& a, const StartSettings& b);

// Starts again with the settings as they are now, the glider from `aircraft` (kept as it was,
// with a message, when that file cannot fly). Returns a line saying what happened.
std::string restart_with_settings(const StartSettings& before, const std::string& aircraft);
