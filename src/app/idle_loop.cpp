#include "app/idle_loop.h"

#include <cstdio>

#include <cstdint>

#include "aircraft/aircraft_file.h"
#include "environment/flying_site.h"
#include "environment/site_file.h"
#include "environment/slope_flow.h"
#include "environment/thermals.h"
#include "coach/best_run.h"
#include "environment/day_wind.h"
#include "environment/turbulence.h"
#include "environment/wind.h"
#include "f3f/f3f_run.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "input/audio_input.h"
#include "input/controls.h"
#include "input/model_memory.h"
#include "input/parallel_port.h"
#include "input/usb_calibration.h"
#include "input/usb_input.h"
#include "app/keys.h"
#include "recording/recording.h"
#include "settings/settings.h"

int restart_clock = 1;
int clock_base_ms = 0;
double consumed_ms = 0.0;


namespace {
int air_flight = -1;           // the flight start whose air the turbulence and the day's wind are
DayWind day_wind;              // this frame's
}  // namespace

void reset_idle_loop() {
    restart_clock = 1;
    clock_base_ms = 0;
    consumed_ms = 0.0;
    air_flight = -1;
    wind_out_of_limits = false;
    reset_anemometer();
}

// The day's wind this frame: the sampled wind's speed scaled and its direction turned (the
// slope's lift with the wind's part across the slope), and the anemometer fed.
void wander_wind(double seconds, double (*w)[3], int count) {
    const SimSettings& s = sim_settings;
    day_wind = advance_day_wind(seconds, 0.01 * s.wind_wander_speed, s.wind_wander_direction, s.wind_wander_period);
    const double f = day_wind.speed_factor, c = std::cos(day_wind.direction_offset), si = std::sin(day_wind.direction_offset);
    if (f != 1.0 || si != 0.0) {
        for (int i = 0; i < count; ++i) {
            const double n = w[i][0], e = w[i][1];
            w[i][0] = f * (n * c - e * si);
            w[i][1] = f * (n * si + e * c);
            w[i][2] *= f * c;
        }
    }
    // What the contest's anemometer reads: the day's wind, its direction from the slope's normal.
    anemometer_sample(seconds, s.wind_velocity * f, wind_direction_from_normal(day_wind.direction_offset * 180.0 / 3.14159265358979323846));
    if (!anemometer_full()) return;
    // Said as the wind leaves the limits (again each time it leaves them anew).
    const bool was_out = wind_out_of_limits;
    wind_out_of_limits = !wind_within_contest_limits(anemometer_speed(), anemometer_direction());
    if (wind_out_of_limits && !was_out) std::printf("Wind out of limits: in a contest this run would be re-flown\n");
}

void add_turbulence(double seconds) {
    Generic& g = generic_;
    for (double& k : g.gust_gradient_v) k = 0.0;
    const double intensity = sim_settings.turbulence;
    if (!(intensity > 0.0)) return;
    int surface = SURFACE_GRASS;
    const double x = g.field_position_v[0], y = g.field_position_v[1];
    const double h = g.field_position_v[2] - ground_under(x, y, &surface);
    // sigma_w: a tenth of the wind at 20 ft (the day's, as it wanders), times the setting, times
    // the surface's share.
    const double w20 = sim_settings.wind_velocity * day_wind.speed_factor *
                       (sim_settings.wind_shear || site_file_flown() ? shear_factor(20.0, sim_settings.wind_height, surface) : 1.0);
    // In a separated region behind a crest or in its lee the air tumbles: twice as rough.
    const double separated = site_file_flown() ? slope_flow_separated(flying_site_flow, flying_site, y, g.field_position_v[2],
                                                                      g.wind_local_v[1])
                                               : 0.0;
    const double sigma_w = 0.1 * w20 * intensity * surface_turbulence_factor(surface) * (1.0 + separated);
    const TurbulenceSample t = advance_turbulence(seconds, sigma_w, h, g.airspeed, aircraft_data.B_ref);
    // The low-altitude model's axes: the longitudinal gust along the level way the glider moves
    // through the mean air (its heading when it hardly moves through it), the lateral one level
    // across it, the vertical one vertical, and blocked near the ground. (Above 1000 ft the
    // turbulence is the same every way.)
    const double air_n = g.v_local_ground_v[0] - g.wind_local_v[0], air_e = g.v_local_ground_v[1] - g.wind_local_v[1];
    const double level = std::hypot(air_n, air_e);
    const double cn = level > 1.0 ? air_n / level : std::cos(g.euler_angles_v[2]);
    const double ce = level > 1.0 ? air_e / level : std::sin(g.euler_angles_v[2]);
    const double blocked = ground_blocking(h);
    g.wind_local_v[0] += cn * t.gust[0] - ce * t.gust[1];
    g.wind_local_v[1] += ce * t.gust[0] + cn * t.gust[1];
    g.wind_local_v[2] += blocked * t.gust[2];
    g.gust_gradient_v[0] = blocked * t.dw_dy;
    g.gust_gradient_v[1] = blocked * t.dw_dx;
    g.gust_gradient_v[2] = t.dv_dx;
}

void sample_wind(double seconds) {
    Generic& g = generic_;
    if (air_flight != flight_start_count) {
        // Each flight start begins the air of the seed again: the same seed flies the same air,
        // the day's wind from its start, the anemometer afresh; the first frame holds it there.
        // Racing a ghost, the flight flies the air the ghost's run flew: the best run's, or the
        // stored run's.
        const SimSettings& s = sim_settings;
        flight_air_seed = s.seed;
        if (s.ghost == GHOST_BEST && best_run.known && best_run.has_seed) flight_air_seed = best_run.seed;
        if (s.ghost == GHOST_STORED && replay_count > 0) flight_air_seed = replay_air_seed;
        reset_turbulence(std::uint64_t(flight_air_seed));
        reset_day_wind(std::uint64_t(flight_air_seed));
        reset_anemometer();
        wind_out_of_limits = false;
        air_flight = flight_start_count;
        seconds = 0.0;
    }
    const double x = g.field_position_v[0], y = g.field_position_v[1], z = g.field_position_v[2];
    // 0.1 ft along x, along y, up, then at the aircraft (the thermal window is gathered once for
    // the points that share a cell).
    const double points[4][3] = {{x + 0.1, y, z}, {x, y + 0.1, z}, {x, y, z + 0.1}, {x, y, z}};
    double w[4][3];
    wind_at_points(points, 4, w);
    shear_wind(points, w, 4);
    wander_wind(seconds, w, 4);
    for (int k = 0; k < 3; ++k) g.wind_local_v[k] = w[3][k];
    for (int k = 0; k < 3; ++k) {
        g.wind_gradient_v[3 * k + 0] = (w[0][k] - g.wind_local_v[k]) * 10.0;
        g.wind_gradient_v[3 * k + 1] = (w[1][k] - g.wind_local_v[k]) * 10.0;
        g.wind_gradient_v[3 * k + 2] = (w[2][k] - g.wind_local_v[k]) * 10.0;
    }
    add_turbulence(seconds);
}

int run_idle_frame(int now_ms) {
    // 1-2. Re-base after start-up, a pause or a reset, so that time not flown is not simulated.
    if (restart_clock) {
        clock_base_ms = now_ms;
        consumed_ms = 0.0;
        restart_clock = 0;
    }
    // 3. Controls from a transmitter.
    const int method = sim_settings.input_method;
    if (method >= INPUT_PARALLEL1 && method <= INPUT_PARALLEL3) {
        parallel_port_read_frame(channel_values);
        map_transmitter_channels();
    } else if (method == INPUT_AUDIO) {
        audio_read_channels(channel_values);
        map_transmitter_channels();
    } else if (method == INPUT_USB) {
        const bool second_rates_before = usb_second_rates();
        usb_read_controls();
        if (usb_second_rates() != second_rates_before)
            std::snprintf(stored_file_label, sizeof stored_file_label, "%s", usb_rates_text());
        if (calibration.stage != CALIBRATION_OFF) {
            // The calibration holds the flight: the axes and buttons go to it, no step runs.
            int raw[usb_axis_capacity];
            bool pressed[usb_button_capacity];
            const int axes = usb_raw_axes(raw);
            calibration_feed(raw, axes, pressed, usb_raw_buttons(pressed));
            if (!calibration_active()) finish_calibration();
            restart_clock = 1;
            usb_take_button_key();  // the calibration's switch flips are not the keys
            return 0;
        }
        // The transmitter's reset and restart switches act as the keys.
        if (const char key = usb_take_button_key()) apply_key(key);
    }
    // 4-6. Whole steps of dt; the consumed time is kept in double milliseconds so that
    // simulated time follows wall time.
    const double dt = sim_settings.dt;
    const double elapsed_ms = now_ms - clock_base_ms - consumed_ms;
    const int step_count = static_cast<int>(elapsed_ms * 0.001 / dt);
    const double simulated_ms = step_count * dt * 1000.0;
    consumed_ms += simulated_ms;
    // 7. Thermals age and drift by the time simulated in this frame.
    update_thermals(simulated_ms);
    // 8. Wind at the aircraft and its gradient, held over this frame's steps.
    sample_wind(simulated_ms * 0.001);
    // 9-10. The course check on the state the last frame left, the flight steps, the F3F texts.
    update_f3f();
    apply_model_memory();  // the sticks through the glider's own set-up
    run_flight_steps(step_count);
    update_f3f_texts();
    return step_count;
}
