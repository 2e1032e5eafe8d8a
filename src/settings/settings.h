// The settings file f3f.cfg and the settings record `sim_settings`. Every field is named
// after its key; units: ft, ft/s, s, degrees where the comment says so.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A site file's slope (SITE_FILE) is named by `site_name`; its file is read at start-up.
enum Location { DAVIS = 1, ZAREROZI = 2, CAPE_COD = 3, SITE_FILE = 4 };

enum InputMethod {
    INPUT_NONE = 0,
    INPUT_KEYBOARD = 1,
    INPUT_MOUSE = 2,
    INPUT_JOYSTICK_2 = 3,
    INPUT_JOYSTICK_3 = 4,
    INPUT_JOYSTICK_4 = 5,
    INPUT_RCTRAN = 6,
    INPUT_SERIAL = 7,
    INPUT_PARALLEL1 = 8,
    INPUT_PARALLEL2 = 9,
    INPUT_PARALLEL3 = 10,
    INPUT_AUDIO = 11,
    INPUT_USB = 12            // a USB stick or a transmitter in joystick mode
};

enum RadioType { FUTABA = 0, AIRTRONICS = 1, HITEC = 2, JR = 3, MULTIPLEX = 4 };
enum RadioStyle { RADIO_MODE2 = 0, RADIO_MODE1 = 1 };  // US/MODE2, EUROPE/MODE1
enum ZoomControl { ZOOM_KEYBOARD = 1, ZOOM_MOUSE = 2 };
enum Shading { SHADING_SMOOTH = 1, SHADING_FLAT = 2 };
enum GhostChoice { GHOST_BEST = 0, GHOST_STORED = 1, GHOST_NONE = 2 };
// How a flight begins: in the air at the aircraft file's start height and speed, or held on the
// hand at the launch point until it is thrown.
enum LaunchMode { LAUNCH_AIR = 0, LAUNCH_HAND = 1 };

struct SimSettings {
    int location;             // 1 DAVIS, 2 ZAREROZI, 3 CAPE_COD, 4 a site file's slope
    std::string site_name;    // with SITE_FILE: the site's name (its file <name>.site, any case)
    int fullscreen;           // game mode instead of a window
    int training_mode;        // stall and thermal markers on the glider drawing
    int interactive_mode;     // ask the wind and the start side on the console
    int flight_record_mode;   // write flight.txt
    int radio_type;           // RadioType
    int radio_style;          // RadioStyle
    int input_method;         // InputMethod
    int x_resolution;         // pixels
    int y_resolution;         // pixels
    int color_depth;          // bits per pixel (game mode)
    int refresh_rate;         // Hz (game mode)
    float dt;                 // flight-model step, s
    float field_of_view;      // vertical view angle, degrees
    int zoom_control;         // ZoomControl
    float rc_pilot_pos;       // pilot's place at CAPE_COD, ft toward the sea (the eye 2.5 ft behind it)
    int extend_base;          // 750 ft lines through the base markers
    float cpu_speed;          // MHz; read and kept, used by no interface of this program
    float wind_velocity;      // ft/s
    float wind_direction;     // degrees as stored: the file's value + 270, wrapped once
    float wind_direction_given = 0.0f;  // not a key: the file's own value (0 from the sea), for the menu and the writer
    int dynamic_soaring;      // not a key: 1 for wind from the land at CAPE_COD
    float thermal_strength_mean, thermal_strength_sigma;  // ft/s
    float thermal_radius_mean, thermal_radius_sigma;      // ft
    float thermal_lifetime_mean, thermal_lifetime_sigma;  // s
    float thermal_density;    // thermals per square foot
    std::string sky_texture, ground_texture, grass_texture, grasss_texture, grasst_texture,
        eastern_view, netrees_tex, dirt_texture, water_texture, beachsand_texture,
        scrub_texture, scrubedge_texture, south_texture, hilledge_texture, waves_texture,
        sand_texture, outhouse_tex, freq_texture, pine_texture, decid_texture;
    int shading;              // Shading
    int use_textures;
    int use_mipmaps;
    int start_side = 1;       // not a key: 0 right, 1 left (start-up answer)
    // The coach: base calls on the sound device and the ghost to fly against.
    int sound = 1;                          // TRUE: the base calls sound
    int sound_volume = 70;                  // 0 ... 100
    std::string sound_device = "default";   // ALSA playback device
    int ghost = GHOST_BEST;                 // GhostChoice
    int units = 0;                          // Units (settings/units.h): feet unless the file says METRIC
    // A USB transmitter or stick: which device, which axis drives each control (-1 none), reversal
    // and dead band; expo and rates of the USB and mouse methods.
    std::string usb_device = "0";           // an index, or a part of the device's name
    int usb_axis_aileron = 0, usb_axis_elevator = 1, usb_axis_throttle = 2, usb_axis_rudder = 3;
    int usb_reverse_aileron = 0, usb_reverse_elevator = 0, usb_reverse_rudder = 0, usb_reverse_throttle = 0;
    float usb_deadband = 2.0f;              // percent of the travel around the centre
    float expo_aileron = 0.0f, expo_elevator = 0.0f, expo_rudder = 0.0f;  // percent, 0 ... 100
    float rate_aileron = 100.0f, rate_elevator = 100.0f, rate_rudder = 100.0f;  // percent
    // The second set of rates, chosen by the transmitter's rates switch.
    float rate2_aileron = 100.0f, rate2_elevator = 100.0f, rate2_rudder = 100.0f;  // percent
    // Buttons or switches of the USB device acting as 'R', 'F' and the rates switch; -1 none.
    int usb_button_reset = -1, usb_button_restart = -1, usb_button_rates = -1;
    // The button or switch that throws the glider off the hand (as Space), -1 none.
    int usb_button_launch = -1;
    // The USB axis of the flap switch (reflex ... neutral ... camber), -1 none.
    int usb_axis_flap = -1;
    int usb_reverse_flap = 0;
    // Ballast carried at the centre of gravity, lb (the menu shows it in kg with units METRIC).
    float ballast = 0.0f;
    // Turbulence of the air: 0 none, 1 light, 2 moderate, 3 strong (a real in between), and the
    // seed of its random air.
    float turbulence = 0.0f;
    int seed = 1;
    // The day's wind wandering over minutes: its speed by about this percent, its direction by
    // about these degrees, its middle wave's period (s); 0 and 0: a steady wind.
    float wind_wander_speed = 0.0f, wind_wander_direction = 0.0f, wind_wander_period = 90.0f;
    // The wind grows with height over each surface's roughness (a log profile); the settings'
    // wind is the wind at wind_height (ft) over the ground the air came from. Over a site file's
    // slope always; over the program's own sites with wind_shear.
    int wind_shear = 0;
    float wind_height = 32.8f;
    // LaunchMode: each flight starts in the air (the aircraft file's initial_altitude and
    // initial_velocity) or held on the hand at the site's launch point until it is thrown.
    int launch_mode = LAUNCH_AIR;
    // The program's own sites lit by their sun (the ground's faces by their slope) and hazed toward
    // the horizon, as the site files always are; FALSE keeps their pictures as they were.
    int scenery_light = 0;
};

// The pilot's place at CAPE_COD stays on the hilltop: the eye at least 2.5 ft behind the edge, and
// no farther back than the hilltop reaches (2000 ft).
const float rc_pilot_pos_most = 0.0f;
const float rc_pilot_pos_least = -1996.0f;

extern SimSettings sim_settings;

// The densest thermal field the thermal grid holds with every thermal's neighbouring cells free:
// 1638 thermals over the field.
const double most_thermal_density = 1e-5;  // per ft²

// Where the start-up questions read their answers (standard input unless a test says else),
// and whether they are asked at all (the headless flight tool never asks).
extern std::FILE* console_input;
extern bool console_questions_allowed;

// The parallel port (1-3) that an input_method line of the file asked for, 0 for none; the start-up
// starts it once the file is read.
extern int parallel_port_asked;

// All fields back to their start values: zero, empty, start_side 1.
void reset_sim_settings();

// The settings file has a line for this key (read at start or written since): a key it never
// names keeps the program's own value, which no other file's rule may take for the pilot's.
bool settings_file_names(const std::string& key);

// Reads the settings file into sim_settings; returns 0. A file that cannot be opened ends the
// program with its message and status 1.
int read_config_file(const char* file_name);

// The keys whose values in sim_settings differ from those in `before`.
std::vector<std::string> settings_changed_since(const SimSettings& before);

// Writes the values of the `changed` keys into the file as it is now on the disk: each on the
// line the reader takes (a key's last line), its comment kept in its column; every other line,
// hand edits included, stays as it is, the line ends as they were; a changed key the file lacks
// is added at its end. The file keeps its mode and a link is written through to its target; a
// read-only file is refused. False with the reason when it cannot be written.
bool write_config_file(const char* file_name, const std::vector<std::string>& changed, std::string* why);

// The stored wind direction from the file's own value, with the sea cliff's rule (messages and
// dynamic soaring as when the file is read).
void set_wind_direction_given(float degrees);

// DAVIS, ZAREROZI or CAPE_COD: a site of the program's own, not a site file's.
bool own_site_name(const std::string& word);
// A word that can name a site file: letters, digits and '_', at most 40 characters.
bool site_name_word(const std::string& word);
// Two names of one site: a site's name and its file's are matched letter for letter in any case,
// as a pilot types them (RIDGE, ridge and Ridge are one site).
bool site_names_match(const std::string& a, const std::string& b);
// The readable file of the site of that name (<name>.site, its name in any case) in the settings
// folder, else the installed data (in each the file named exactly as given first); empty when
// there is none.
std::string site_file_path(const std::string& name);
// The names of the site files there are (a readable NAME.site whose NAME can name a site), in
// capitals as a pilot reads them, each once, sorted.
std::vector<std::string> site_file_names();

// Sets a numeric key (an integer or a real one) as a line of f3f.cfg would, without the wind
// direction's rule; false with the reason for a key that is not numeric or not known.
bool set_numeric_setting(const std::string& key, double value, std::string* why);

// Asks "Start on right (0) or left (1)? " and stores the answer in start_side.
void ask_start_side();
