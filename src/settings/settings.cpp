/*
 * Reads the settings file's key and value lines into sim_settings and writes changed values back
 * into the file's own text. key_table ties each key to its field, its kind and the values it
 * takes, and reading, setting, comparing and writing all go through it. read_config_file finds a
 * key and read_value judges and stores its value, so a refused value leaves the field alone. The
 * wind direction is kept twice, as given and as turned by apply_wind_direction_rule, and the given
 * one is compared and written. Site files extend the built-in locations by name.
 */
#include "settings/settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "platform/file_places.h"
#include "settings/units.h"
#include "util/fatal.h"
#include "util/file_write.h"
#include "util/text_scanner.h"

// The key table holds pointers into this very object, so new settings must be assigned into it, as
// reset_sim_settings does.
SimSettings sim_settings;
// May be null: the questions are then printed but no answer is read, and the values stay.
std::FILE* console_input = stdin;
bool console_questions_allowed = true;

// The parallel port a settings line asked for, counted from 1; 0 after a reset.
int parallel_port_asked = 0;

namespace {
std::vector<std::string> named_keys;  // the keys the settings file has a line for
// Keeps each key once, however many lines the file has for it.
void note_named(const std::string& key) {
    if (!settings_file_names(key)) named_keys.push_back(key);
}
}  // namespace

// Forgets the named keys along with the values, so that settings_file_names speaks of the file
// read next. start_side becomes 1, the left side in ask_start_side.
void reset_sim_settings() {
    sim_settings = SimSettings{};
    sim_settings.start_side = 1;
    parallel_port_asked = 0;
    named_keys.clear();
}

bool settings_file_names(const std::string& key) {
    for (const std::string& k : named_keys)
        if (k == key) return true;
    return false;
}

namespace {

// One word a key takes and the code its field stores. Words may share a code; value_text then
// writes the first of them unless the file already has another with that code.
struct WordCode {
    const char* word;
    int code;
};

const WordCode boolean_words[] = {{"TRUE", 1}, {"FALSE", 0}};
const WordCode location_words[] = {{"DAVIS", 1}, {"ZAREROZI", 2}, {"CAPE_COD", 3}};
const WordCode radio_type_words[] = {
    {"FUTABA", 0}, {"AIRTRONICS", 1}, {"HITEC", 2}, {"JR", 3}, {"MULTIPLEX", 4}};
// US and MODE2 are both 0: a file that says MODE2 keeps it while the code is 0, but a change from
// MODE1 back to 0 writes US.
const WordCode radio_style_words[] = {{"US", 0}, {"MODE2", 0}, {"EUROPE", 1}, {"MODE1", 1}};
// AUDIO is not in this table: words_of, read_value and value_text each treat it apart.
const WordCode input_method_words[] = {
    {"KEYBOARD", 1}, {"MOUSE", 2},     {"JOYSTICK_2", 3}, {"JOYSTICK_3", 4},
    {"JOYSTICK_4", 5}, {"RCTRAN", 6},  {"SERIAL", 7},     {"PARALLEL1", 8},
    {"PARALLEL2", 9}, {"PARALLEL3", 10}, {"USB", 12}};
const WordCode zoom_words[] = {{"MOUSE", 2}, {"KEYBOARD", 1}};
const WordCode shading_words[] = {{"SMOOTH", 1}, {"FLAT", 2}};
const WordCode ghost_words[] = {{"BEST", GHOST_BEST}, {"STORED", GHOST_STORED}, {"NONE", GHOST_NONE}};
const WordCode units_words[] = {{"IMPERIAL", 0}, {"METRIC", 1}};
const WordCode launch_words[] = {{"AIR", LAUNCH_AIR}, {"HAND", LAUNCH_HAND}};

enum class ValueKind { word_code, integer, real, name };

// One settings key. Just one of the three field pointers is set, and other functions test which
// one to learn the field's type; int_field serves both word codes and whole numbers. low and high
// mean something for numbers only.
struct Key {
    const char* key;
    ValueKind kind;
    int* int_field;
    float* float_field;
    std::string* name_field;
    const WordCode* words;
    std::size_t word_count;
    double low, high;  // the range a number of the key may take
};

// N is deduced from the table, so adding a word to an array needs no count changed elsewhere.
template <std::size_t N>
Key word_key(const char* key, int* field, const WordCode (&table)[N]) {
    return {key, ValueKind::word_code, field, nullptr, nullptr, table, N, 0, 0};
}
Key int_key(const char* key, int* field, double low, double high) {
    return {key, ValueKind::integer, field, nullptr, nullptr, nullptr, 0, low, high};
}
Key real_key(const char* key, float* field, double low, double high) {
    return {key, ValueKind::real, nullptr, field, nullptr, nullptr, 0, low, high};
}
Key name_key(const char* key, std::string* field) {
    return {key, ValueKind::name, nullptr, nullptr, field, nullptr, 0, 0, 0};
}

// 1 MiB, the largest settings file read_config_file lets the scanner load.
const std::size_t most_settings_bytes = std::size_t(1) << 20;

// The keys in the order they are compared.
const Key* key_table(std::size_t& count) {
    SimSettings& s = sim_settings;
    // Built once, at the first call. The field pointers stay right afterwards because sim_settings
    // is a global that never moves. A new setting needs an entry here to be read, compared and
    // written.
    static const Key keys[] = {
        word_key("location", &s.location, location_words),
        word_key("fullscreen", &s.fullscreen, boolean_words),
        word_key("training_mode", &s.training_mode, boolean_words),
        word_key("interactive_mode", &s.interactive_mode, boolean_words),
        word_key("flight_record_mode", &s.flight_record_mode, boolean_words),
        word_key("radio_type", &s.radio_type, radio_type_words),
        word_key("radio_style", &s.radio_style, radio_style_words),
        word_key("input_method", &s.input_method, input_method_words),
        int_key("x_resolution", &s.x_resolution, 64, 16384),
        int_key("y_resolution", &s.y_resolution, 64, 16384),
        int_key("color_depth", &s.color_depth, 8, 32),
        int_key("refresh_rate", &s.refresh_rate, 0, 1000),
        real_key("dt", &s.dt, 1e-5, 0.05),
        real_key("field_of_view", &s.field_of_view, 5, 90),
        word_key("zoom_control", &s.zoom_control, zoom_words),
        real_key("rc_pilot_pos", &s.rc_pilot_pos, rc_pilot_pos_least, rc_pilot_pos_most),
        word_key("extend_base", &s.extend_base, boolean_words),
        real_key("cpu_speed", &s.cpu_speed, 0, 100000),
        real_key("wind_velocity", &s.wind_velocity, 0, 150),
        real_key("wind_direction", &s.wind_direction, -360, 360),
        real_key("thermal_strength_mean", &s.thermal_strength_mean, -50, 50),
        real_key("thermal_strength_sigma", &s.thermal_strength_sigma, 0, 50),
        real_key("thermal_radius_mean", &s.thermal_radius_mean, 1, 1000),
        real_key("thermal_radius_sigma", &s.thermal_radius_sigma, 0, 1000),
        real_key("thermal_lifetime_mean", &s.thermal_lifetime_mean, 1, 36000),
        real_key("thermal_lifetime_sigma", &s.thermal_lifetime_sigma, 0, 36000),
        real_key("thermal_density", &s.thermal_density, 0, most_thermal_density),
        name_key("sky_texture", &s.sky_texture),
        name_key("ground_texture", &s.ground_texture),
        name_key("grass_texture", &s.grass_texture),
        name_key("grasss_texture", &s.grasss_texture),
        name_key("grasst_texture", &s.grasst_texture),
        name_key("eastern_view", &s.eastern_view),
        name_key("netrees_tex", &s.netrees_tex),
        name_key("dirt_texture", &s.dirt_texture),
        name_key("water_texture", &s.water_texture),
        name_key("beachsand_texture", &s.beachsand_texture),
        name_key("scrub_texture", &s.scrub_texture),
        name_key("scrubedge_texture", &s.scrubedge_texture),
        name_key("south_texture", &s.south_texture),
        name_key("hilledge_texture", &s.hilledge_texture),
        name_key("waves_texture", &s.waves_texture),
        name_key("sand_texture", &s.sand_texture),
        name_key("outhouse_tex", &s.outhouse_tex),
        name_key("freq_texture", &s.freq_texture),
        name_key("pine_texture", &s.pine_texture),
        name_key("decid_texture", &s.decid_texture),
        word_key("shading", &s.shading, shading_words),
        word_key("use_textures", &s.use_textures, boolean_words),
        word_key("use_mipmaps", &s.use_mipmaps, boolean_words),
        word_key("sound", &s.sound, boolean_words),
        int_key("sound_volume", &s.sound_volume, 0, 100),
        name_key("sound_device", &s.sound_device),
        word_key("ghost", &s.ghost, ghost_words),
        word_key("units", &s.units, units_words),
        name_key("usb_device", &s.usb_device),
        int_key("usb_axis_aileron", &s.usb_axis_aileron, -1, 7),
        int_key("usb_axis_elevator", &s.usb_axis_elevator, -1, 7),
        int_key("usb_axis_rudder", &s.usb_axis_rudder, -1, 7),
        int_key("usb_axis_throttle", &s.usb_axis_throttle, -1, 7),
        word_key("usb_reverse_aileron", &s.usb_reverse_aileron, boolean_words),
        word_key("usb_reverse_elevator", &s.usb_reverse_elevator, boolean_words),
        word_key("usb_reverse_rudder", &s.usb_reverse_rudder, boolean_words),
        word_key("usb_reverse_throttle", &s.usb_reverse_throttle, boolean_words),
        real_key("usb_deadband", &s.usb_deadband, 0, 50),
        real_key("expo_aileron", &s.expo_aileron, 0, 100),
        real_key("expo_elevator", &s.expo_elevator, 0, 100),
        real_key("expo_rudder", &s.expo_rudder, 0, 100),
        real_key("rate_aileron", &s.rate_aileron, 0, 200),
        real_key("rate_elevator", &s.rate_elevator, 0, 200),
        real_key("rate_rudder", &s.rate_rudder, 0, 200),
        real_key("rate2_aileron", &s.rate2_aileron, 0, 200),
        real_key("rate2_elevator", &s.rate2_elevator, 0, 200),
        real_key("rate2_rudder", &s.rate2_rudder, 0, 200),
        int_key("usb_button_reset", &s.usb_button_reset, -1, 31),
        int_key("usb_button_restart", &s.usb_button_restart, -1, 31),
        int_key("usb_button_rates", &s.usb_button_rates, -1, 31),
        int_key("usb_axis_flap", &s.usb_axis_flap, -1, 7),
        word_key("usb_reverse_flap", &s.usb_reverse_flap, boolean_words),
        real_key("ballast", &s.ballast, 0, 3.3),
        real_key("turbulence", &s.turbulence, 0, 3),
        int_key("seed", &s.seed, 0, 2147483647),
        real_key("wind_wander_speed", &s.wind_wander_speed, 0, 50),
        real_key("wind_wander_direction", &s.wind_wander_direction, 0, 45),
        real_key("wind_wander_period", &s.wind_wander_period, 20, 600),
        word_key("wind_shear", &s.wind_shear, boolean_words),
        real_key("wind_height", &s.wind_height, 1, 1000),
        word_key("launch_mode", &s.launch_mode, launch_words),
        word_key("scenery_light", &s.scenery_light, boolean_words),
        int_key("usb_button_launch", &s.usb_button_launch, -1, 31),
    };
    count = sizeof keys / sizeof keys[0];
    return keys;
}

// Where the value being read stands, for the messages about it.
const char* reading_file = "f3f.cfg";
// Set by read_value before it takes anything of the value, so a message names the line the value
// was looked for on.
int reading_line = 0;

// One message for a value its key cannot take; the key keeps the value it had.
void say_refused(const Key& key, const std::string& value, const std::string& takes) {
    std::printf("%s line %d: %s cannot be %s (%s); it keeps its value.\n", reading_file, reading_line, key.key,
                value.c_str(), takes.c_str());
}

// Joins the words for a message: two give "TRUE or FALSE", four give "US, MODE2, EUROPE or MODE1".
std::string words_of(const Key& key) {
    std::string list;
    for (std::size_t i = 0; i < key.word_count; ++i) {
        if (i > 0) list += i + 1 == key.word_count ? " or " : ", ";
        list += key.words[i].word;
    }
    // Put in before the last " or ", so the list ends "PARALLEL3, AUDIO or USB".
    if (key.int_field == &sim_settings.input_method) list.insert(list.rfind(" or "), ", AUDIO");
    // Site files cannot be listed from the table, so the location's text is written out whole.
    if (key.int_field == &sim_settings.location) list = "DAVIS, ZAREROZI, CAPE_COD or the name of a site file NAME.site";
    return list;
}

std::string range_of(const Key& key) {
    char text[96];
    std::snprintf(text, sizeof text, "%s from %g to %g", key.kind == ValueKind::integer ? "a whole number" : "a number",
                  key.low, key.high);
    return text;
}

// A number kept as a float is judged as the float it is kept as, against its bounds as floats:
// the bounds themselves (dt 0.05) are values the key takes.
bool in_range(const Key& key, double value) {
    // Infinities and NaN are refused for whole numbers and reals alike.
    if (!std::isfinite(value)) return false;
    // The float nearest 0.05 is about 0.0500000007, so compared with the double 0.05 it would be
    // over the bound and dt 0.05 would be refused.
    if (key.kind == ValueKind::real) return float(value) >= float(key.low) && float(value) <= float(key.high);
    return value >= key.low && value <= key.high;
}

// Case matters here, and code is left unset when the word is not found, so it may be used only
// after a true result.
bool lookup_word_table(const Key& key, const std::string& word, int& code) {
    for (std::size_t i = 0; i < key.word_count; ++i) {
        if (word == key.words[i].word) {
            code = key.words[i].code;
            return true;
        }
    }
    return false;
}

// Asks a question on the console and reads one real; an unreadable answer keeps `value`.
void ask_real(const char* prompt, float& value) {
    if (!console_questions_allowed) return;
    std::fputs(prompt, stdout);
    // The prompt has no line end, so without the flush it could stay in the buffer while the
    // program already waits for the answer.
    std::fflush(stdout);
    float answer;
    if (console_input && std::fscanf(console_input, "%f", &answer) == 1) value = answer;
}

// Turns the direction as given, 0 straight from the sea, into the stored one by adding 270 within
// one turn: 0 becomes 270, 30 becomes 300, -90 becomes 180. It reads and writes the same field, so
// it must run once per given value; a second run would take 270 on to 180.
void apply_wind_direction_rule() {
    SimSettings& s = sim_settings;
    // A direction is judged within one turn: -360 and 360 are both the wind from the sea.
    s.wind_direction = std::fmod(s.wind_direction, 360.0f);
    if (s.wind_direction < 0.0f) s.wind_direction += 360.0f;
    s.wind_direction += 270.0f;
    if (s.wind_direction >= 360.0f) s.wind_direction -= 360.0f;
    // Only Cape Cod chooses between slope and dynamic soaring; elsewhere dynamic_soaring is left
    // as it was. The location counts as it is set at this moment.
    if (s.location != CAPE_COD) return;
    // A given 0 is stored as 270 and slopes. A given 180 is stored as 90 and takes the other
    // branch, which also brings every other direction there to 90.
    if (s.wind_direction > 180.0f && s.wind_direction < 360.0f) {
        if (s.wind_direction != 270.0f) std::printf("Off normal winds not supported yet.\n");
        std::printf("Sloping.\n");
        s.dynamic_soaring = 0;
    } else {
        if (s.wind_direction != 90.0f) std::printf("Off normal winds not supported yet.\n");
        std::printf("Dynamic soaring.\n");
        s.wind_direction = 90.0f;
        s.dynamic_soaring = 1;
    }
}

// Reads the value of one key and the comment after it (the rest of the value's line). A value the
// key cannot take is said and the field keeps its value; a number that cannot be read is then
// read as the next word.
void read_value(TextScanner& in, const Key& key) {
    SimSettings& s = sim_settings;
    reading_line = in.line_number();
    std::string text;
    if (key.kind == ValueKind::integer || key.kind == ValueKind::real) {
        const bool any = in.peek_word(text);  // the value as written, for a message
        double value = 0.0;
        bool number = false;
        if (key.kind == ValueKind::integer) {
            int v;
            if ((number = in.read_int(v))) value = v;
        } else {
            float v;
            if ((number = in.read_float(v))) value = v;
        }
        // Nothing has been consumed yet, so the rest of the line is left for read_config_file to
        // go through word by word.
        if (!number) {
            say_refused(key, any ? text : "left out", range_of(key));
            return;
        }
        // A number ends at a blank or the line's end: "7,5", "30mph" or "08" (an octal 0 then an 8)
        // is not the number its first digits make.
        const bool whole = in.at_blank_or_end();
        in.rest_of_line();
        if (!whole) {
            say_refused(key, text, range_of(key));
            return;
        }
        // Too high a density is lowered to the limit instead of refused, so this has to come
        // before the range check. An infinite one is not lowered and is refused there.
        if (key.float_field == &s.thermal_density && std::isfinite(value) && value > key.high) {
            std::printf("%s line %d: thermal_density %s is more than the field can hold (at most %g per square foot, "
                        "%d thermals); using %g.\n",
                        reading_file, reading_line, text.c_str(), key.high, int(163840000.0 * key.high), key.high);
            value = key.high;
        }
        if (!in_range(key, value)) {
            say_refused(key, text, range_of(key));
            return;
        }
        if (key.int_field) {
            *key.int_field = int(value);
            return;
        }
        *key.float_field = float(value);
        // The file's value is already stored, so it stands when the question gets no readable
        // answer. units and interactive_mode count as they are set when this line is read.
        if (key.float_field == &s.wind_velocity && s.interactive_mode == 1) {
            if (s.units == UNITS_METRIC) {
                // Asked and answered in m/s; kept in ft/s.
                float shown = float(shown_wind(s.wind_velocity));
                const float asked = shown;
                ask_real("Which wind velocity today (6-15 m/s) ?", shown);
                // Converted back only when the answer differs, so an unanswered question does not
                // disturb the ft/s value by rounding it through m/s.
                if (shown != asked) s.wind_velocity = float(wind_from_shown(shown));
            } else {
                ask_real("Which wind velocity today (20-50 feet/sec) ?", s.wind_velocity);
            }
        } else if (key.float_field == &s.wind_direction) {
            if (s.interactive_mode == 1)
                ask_real("Which direction, 0 is perpendicular from the sea (degres) ?", s.wind_direction);
            // Taken after the question, so it holds the answer, and before the rule, which
            // overwrites wind_direction with the turned value. value_text writes this copy back to
            // the file.
            s.wind_direction_given = s.wind_direction;
            apply_wind_direction_rule();
        }
        return;
    }
    if (!in.read_word(text)) {
        say_refused(key, "left out", key.kind == ValueKind::name ? "a file or device name" : words_of(key));
        return;
    }
    // The rest of the line is dropped before the word is judged, so the comment after a refused
    // word is not searched for keys either.
    in.rest_of_line();
    if (key.kind == ValueKind::name) {
        *key.name_field = text;
        return;
    }
    int code;
    // AUDIO is taken in any case, while the words of the tables must match exactly.
    if (key.int_field == &s.input_method && strcasecmp(text.c_str(), "AUDIO") == 0) {
        s.input_method = INPUT_AUDIO;
    } else if (key.int_field == &s.location && !lookup_word_table(key, text, code) && site_name_word(text) &&
               !site_file_path(text).empty()) {
        // Not a site of its own: a site file's name.
        s.location = SITE_FILE;
        s.site_name = text;
    } else if (lookup_word_table(key, text, code)) {
        *key.int_field = code;
        if (key.int_field == &s.input_method && code >= INPUT_PARALLEL1 && code <= INPUT_PARALLEL3)
            parallel_port_asked = code - INPUT_PARALLEL1 + 1;
    } else {
        say_refused(key, text, words_of(key));
    }
}

}  // namespace

// The sizes are compared first, so a name that only begins like the other does not match.
bool site_names_match(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Searches the folders in order until an empty folder name ends them. Within a folder the exact
// name wins over one differing in case, but any match in an earlier folder wins over later ones:
// for HILL, hill.site in the first folder beats HILL.site in the second. Gives an empty string
// when there is none.
std::string site_file_path(const std::string& name) {
    const std::string exact = name + ".site";
    std::string folder;
    for (int i = 0; !(folder = settings_and_data_folders(i)).empty(); ++i) {
        std::string any_case;
        for (const std::string& file : readable_files_in(folder)) {
            if (file == exact) return file_in_folder(folder, file);
            // The size test comes first: a file as long as the exact name has at least the five
            // characters of ".site", so the subtractions cannot wrap below zero.
            if (any_case.empty() && file.size() == exact.size() && file.compare(file.size() - 5, 5, ".site") == 0 &&
                site_names_match(file.substr(0, file.size() - 5), name))
                any_case = file;
        }
        if (!any_case.empty()) return file_in_folder(folder, any_case);
    }
    return "";
}

// Names are put in capitals before they are compared, so hill.site and HILL.site give one entry,
// HILL. Names site_name_word refuses are left out, as read_value would not take them either.
std::vector<std::string> site_file_names() {
    std::vector<std::string> names;
    for (const std::string& file : files_ending_in(".site")) {
        std::string name = file.substr(0, file.size() - 5);
        // toupper is undefined for negative values, which a plain char above 127 can have; hence
        // the cast.
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (site_name_word(name) && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Exact case, as in lookup_word_table: "davis" is not a built-in name.
bool own_site_name(const std::string& word) {
    for (const WordCode& w : location_words)
        if (word == w.word) return true;
    return false;
}

// Takes 1 to 40 letters, digits or underscores. A slash, a dot or a blank is refused, so the name
// stays one word in the settings file and cannot carry a folder.
bool site_name_word(const std::string& word) {
    if (word.empty() || word.size() > 40) return false;
    for (char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// The raw angle goes back into wind_direction first because the rule turns whatever stands there.
// dynamic_soaring is cleared here since the rule sets it at Cape Cod only.
void set_wind_direction_given(float degrees) {
    sim_settings.wind_direction_given = degrees;
    sim_settings.wind_direction = degrees;
    sim_settings.dynamic_soaring = 0;
    apply_wind_direction_rule();
}

namespace {

// The value of a key as the file writes it; `keep` is the file's own text, used when it says the
// same (a word of the same code, a number of the same value).
std::string value_text(const Key& key, const std::string& keep) {
    const SimSettings& s = sim_settings;
    char text[64];
    switch (key.kind) {
    case ValueKind::word_code: {
        int code;
        const int now = *key.int_field;
        // AUDIO has no table entry, so the lookup below could not find a word for its code.
        if (key.int_field == &s.input_method && now == INPUT_AUDIO) return strcasecmp(keep.c_str(), "AUDIO") == 0 ? keep : "AUDIO";
        if (key.int_field == &s.location && now == SITE_FILE) return s.site_name;
        if (lookup_word_table(key, keep, code) && code == now) return keep;
        for (std::size_t i = 0; i < key.word_count; ++i)
            if (key.words[i].code == now) return key.words[i].word;
        return keep;
    }
    case ValueKind::integer: {
        char* end = nullptr;
        // Base 0 reads hexadecimal and octal too, so 0x10 in the file stays as written while the
        // value is 16. The text must be a number to its end to be kept.
        const long old = std::strtol(keep.c_str(), &end, 0);
        if (end != keep.c_str() && *end == '\0' && old == *key.int_field) return keep;
        std::snprintf(text, sizeof text, "%d", *key.int_field);
        return text;
    }
    case ValueKind::real: {
        // The stored direction is the turned one; writing it would turn it another 270 at the next
        // reading.
        const float now = key.float_field == &s.wind_direction ? s.wind_direction_given : *key.float_field;
        char* end = nullptr;
        const float old = std::strtof(keep.c_str(), &end);
        // A file's "30.0" is kept while the value is 30, so saving does not restyle numbers that
        // did not change.
        if (end != keep.c_str() && *end == '\0' && old == now) return keep;
        // Six significant digits hide the float's rounding: 0.3 is written as 0.3, not
        // 0.300000012.
        std::snprintf(text, sizeof text, "%g", double(now));
        return text;
    }
    case ValueKind::name:
        return *key.name_field;
    }
    return keep;
}

// A key's field in another copy of the record (the key table points into sim_settings).
template <typename T>
const T& field_in(const SimSettings& other, const T* field) {
    const char* base = reinterpret_cast<const char*>(&sim_settings);
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(&other) + (reinterpret_cast<const char*>(field) - base));
}

// The key's value in sim_settings differs from the one in `other`.
bool differs_from(const Key& key, const SimSettings& other) {
    const SimSettings& s = sim_settings;
    // Two site files share one location code, so only their names tell them apart.
    if (key.int_field == &s.location && s.location == SITE_FILE && other.location == SITE_FILE)
        return s.site_name != other.site_name;
    if (key.int_field) return *key.int_field != field_in(other, key.int_field);
    // Compares the directions as given: -90 and 270 are both stored as 180, yet the file's text
    // has to change.
    if (key.float_field == &s.wind_direction) return s.wind_direction_given != other.wind_direction_given;
    if (key.float_field) return *key.float_field != field_in(other, key.float_field);
    return *key.name_field != field_in(other, key.name_field);
}

// Offsets into the line, each end one past its word's last character: "dt 0.01  step" has the key
// at 0 to 2 and the value at 3 to 7.
struct LineWords {
    std::size_t key0, key1, value0, value1;  // the key word and the value word of a line
};

// The key and value words of a line; false for a line without both.
bool line_words(const std::string& line, LineWords& w) {
    w.key0 = line.find_first_not_of(" \t");
    if (w.key0 == std::string::npos) return false;
    w.key1 = line.find_first_of(" \t\r\n", w.key0);
    // A key that runs to the end of the text has no value after it.
    if (w.key1 == std::string::npos) return false;
    w.value0 = line.find_first_not_of(" \t", w.key1);
    if (w.value0 == std::string::npos || line[w.value0] == '\r' || line[w.value0] == '\n') return false;
    w.value1 = line.find_first_of(" \t\r\n", w.value0);
    // The file's last line may end with its value, without a line end.
    if (w.value1 == std::string::npos) w.value1 = line.size();
    return true;
}

// The line with its value word replaced by `now`; the comment keeps its column where the new
// value leaves room for it.
std::string with_value(const std::string& line, const LineWords& w, const std::string& now) {
    const std::size_t c0 = line.find_first_not_of(" \t", w.value1);
    const bool comment = c0 != std::string::npos && line[c0] != '\r' && line[c0] != '\n';
    std::string rebuilt = line.substr(0, w.value0) + now;
    // Without a comment the rest is only blanks and the line end, which are kept as they were.
    if (!comment) return rebuilt + line.substr(w.value1);
    rebuilt += std::string(c0 > rebuilt.size() ? c0 - rebuilt.size() : 1, ' ');
    return rebuilt + line.substr(c0);
}

}  // namespace

// Gives the keys in table order, in the form write_config_file takes as its changed list. before
// must be a copy taken before the changes.
std::vector<std::string> settings_changed_since(const SimSettings& before) {
    std::size_t key_count;
    const Key* keys = key_table(key_count);
    std::vector<std::string> changed;
    for (std::size_t k = 0; k < key_count; ++k)
        if (differs_from(keys[k], before)) changed.push_back(keys[k].key);
    return changed;
}

// Reads the file afresh and replaces only the value words of the changed keys, so comments, blank
// lines and unknown lines survive. A changed key without a line is added at the end. Gives false
// when the file cannot be read or replaced.
bool write_config_file(const char* file_name, const std::vector<std::string>& changed, std::string* why) {
    std::string text;
    if (!read_whole_file(file_name, &text, why)) return false;

    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // Each piece keeps its own line end, so joining the untouched lines gives back the same
        // bytes.
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    std::size_t key_count;
    const Key* keys = key_table(key_count);
    // One CR LF anywhere makes the added lines end that way too.
    const bool crlf = text.find("\r\n") != std::string::npos;
    std::string added;
    for (const std::string& name : changed) {
        const Key* key = nullptr;
        for (std::size_t k = 0; k < key_count && !key; ++k)
            if (name == keys[k].key) key = &keys[k];
        if (!key) continue;
        // The reader takes a key's last line, so that is the line that changes.
        std::size_t last = lines.size();
        LineWords w{};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            LineWords here;
            if (line_words(lines[i], here) && lines[i].compare(here.key0, here.key1 - here.key0, name) == 0) {
                last = i;
                w = here;
            }
        }
        if (last == lines.size()) {
            // The words after the value are a comment to read_value, which drops the rest of the
            // line.
            added += name + " " + value_text(*key, "") + "  set in the menu" + (crlf ? "\r\n" : "\n");
            continue;
        }
        const std::string old = lines[last].substr(w.value0, w.value1 - w.value0);
        const std::string now = value_text(*key, old);
        if (now != old) lines[last] = with_value(lines[last], w, now);
    }
    std::string out;
    for (const std::string& line : lines) out += line;
    // A last line without a line end would otherwise run together with the first added key.
    if (!added.empty() && !out.empty() && out.back() != '\n') out += crlf ? "\r\n" : "\n";
    out += added;
    if (!replace_file(file_name, out, why)) return false;
    // Noted only once the file is replaced, so after a failure settings_file_names still answers
    // for the old file.
    for (const std::string& name : changed) note_named(name);
    return true;
}

// Stores the number as it stands, without the questions, the lowering of thermal_density or the
// turning of wind_direction that read_value does. Nothing is stored on failure; the reason goes
// into why, which must not be null.
bool set_numeric_setting(const std::string& key, double value, std::string* why) {
    std::size_t count;
    const Key* keys = key_table(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (key != keys[k].key) continue;
        if (keys[k].kind != ValueKind::integer && keys[k].kind != ValueKind::real) {
            *why = key + " takes a word, not a number";
            return false;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        // A whole-number key refuses a fraction even within its range: 2.5 differs from its floor
        // 2.
        if (!in_range(keys[k], value) || (keys[k].kind == ValueKind::integer && value != std::floor(value))) {
            *why = key + " cannot be " + text + " (" + range_of(keys[k]) + ")";
            return false;
        }
        if (keys[k].int_field)
            *keys[k].int_field = static_cast<int>(value);
        else
            *keys[k].float_field = static_cast<float>(value);
        return true;
    }
    *why = key + " is not a key of f3f.cfg or of the aircraft file";
    return false;
}

// Keys without a line keep the value they had, so old settings go only if reset_sim_settings runs
// first. Of two lines for one key the later accepted one holds. Failures end the program, so the
// result is always 0.
int read_config_file(const char* file_name) {
    TextScanner in;
    std::string why;
    if (!in.load_file(file_name, &why, most_settings_bytes)) {
        // Tells a file over the limit from one that cannot be opened by the wording load_file puts
        // in why; the two texts must stay in step.
        if (why.find(" is larger than ") != std::string::npos) fatal_error("%s: it cannot be a settings file.\n", why.c_str());
        fatal_error("Unable to open Aerolark-f3f configuration file f3f.cfg\n");
    }
    // Keeps the pointer, not a copy, so the name must last as long as messages may use it.
    reading_file = file_name;
    std::size_t key_count;
    const Key* keys = key_table(key_count);
    std::string word;
    // A word that is no key is passed over by itself and the next one is tried.
    while (in.read_word(word)) {
        for (std::size_t k = 0; k < key_count; ++k) {
            if (word == keys[k].key) {
                // Noted before the value is judged: a key counts as named even if its value is
                // refused.
                note_named(word);
                read_value(in, keys[k]);
                break;
            }
        }
    }
    std::printf("Read in Aerolark configuration file sucessfully.\n");
    return 0;
}

// Without a readable answer start_side stays as it is, which is left (1) after a reset.
void ask_start_side() {
    if (!console_questions_allowed) return;
    std::fputs("Start on right (0) or left (1)? ", stdout);
    std::fflush(stdout);
    int answer;
    if (console_input && std::fscanf(console_input, "%d", &answer) == 1)
        sim_settings.start_side = answer;
}
