#include "app/restart.h"

#include <cstdio>

#include "aircraft/aircraft_file.h"
#include "app/idle_loop.h"
#include "coach/best_run.h"
#include "environment/flow_cache.h"
#include "environment/flying_site.h"
#include "environment/thermals.h"
#include "f3f/f3f_run.h"
#include "fdm/flight_model.h"
#include "platform/file_places.h"
#include "recording/recording.h"
#include "settings/settings.h"
#include "settings/units.h"

StartSettings current_start_settings() {
    const SimSettings& s = sim_settings;
    return {s.location, s.location == SITE_FILE ? s.site_name : std::string(), s.wind_velocity, s.wind_direction_given,
            s.thermal_strength_mean, s.thermal_density, aircraft_file_name};
}

bool start_settings_differ(const StartSettings& a, const StartSettings& b) {
    return a.location != b.location || a.site_name != b.site_name || a.wind_velocity != b.wind_velocity ||
           a.wind_direction_given != b.wind_direction_given || a.thermal_strength_mean != b.thermal_strength_mean ||
           a.thermal_density != b.thermal_density || a.aircraft != b.aircraft;
}

std::string restart_with_settings(const StartSettings& before, const std::string& aircraft) {
    std::string said;
    set_wind_direction_given(sim_settings.wind_direction_given);  // the sea cliff's rule again
    if (aircraft != aircraft_file_name) {
        // The new glider is read into the records; one that cannot fly is refused and the old
        // one read again.
        const std::string old = aircraft_file_name;
        reset_aircraft_data();
        const std::string file = settings_or_data_file(aircraft);
        const bool read = read_airplane_file(file.c_str()) == 0;
        const std::string problem = read ? aircraft_flight_problem(file.c_str()) : "it cannot be read";
        if (problem.empty()) {
            aircraft_file_name = aircraft;
        } else {
            said = "The glider " + aircraft + " was not taken: " + problem + " ";
            reset_aircraft_data();
            read_airplane_file(settings_or_data_file(old).c_str());
        }
    }
    (void)before;
    const int solves_before = slope_flow_solves;
    load_flying_site();  // a site file's slope read, its flow from the cache or solved (or none)
    if (slope_flow_solves != solves_before)
        said += "The wind's flow over " + location_name() + " was worked out (kept for the next start). ";
    reset_thermals();
    init_thermals();
    reset_flight();
    start_from_ground = 1;
    reset_f3f_run();
    reset_recording_positions();
    restart_clock = 1;
    load_best_run();
    char line[200];
    std::snprintf(line, sizeof line, "Menu: the flight starts again (%s, wind %.1f %s from %.0f degrees, %s).",
                  location_name().c_str(),
                  shown_wind(sim_settings.wind_velocity), wind_unit(), double(sim_settings.wind_direction_given),
                  aircraft_file_name.c_str());
    return said + line;
}
