#include "settings/settings.h"

#include <cstring>
#include <strings.h>
#include <vector>

#include "util/fatal.h"
#include "util/text_scanner.h"

SimSettings sim_settings;
std::FILE* console_input = stdin;
bool console_questions_allowed = true;

int parallel_port_asked = 0;

void reset_sim_settings() {
    sim_settings = SimSettings{};
    sim_settings.start_side = 1;
    parallel_port_asked = 0;
}

namespace {

struct WordCode {
    const char* word;
    int code;
};

const WordCode boolean_words[] = {{"TRUE", 1}, {"FALSE", 0}};
const WordCode location_words[] = {{"DAVIS", 1}, {"ZAREROZI", 2}, {"CAPE_COD", 3}};
const WordCode radio_type_words[] = {
    {"FUTABA", 0}, {"AIRTRONICS", 1}, {"HITEC", 2}, {"JR", 3}, {"MULTIPLEX", 4}};
const WordCode radio_style_words[] = {{"US", 0}, {"MODE2", 0}, {"EUROPE", 1}, {"MODE1", 1}};
const WordCode input_method_words[] = {
    {"KEYBOARD", 1}, {"MOUSE", 2},     {"JOYSTICK_2", 3}, {"JOYSTICK_3", 4},
    {"JOYSTICK_4", 5}, {"RCTRAN", 6},  {"SERIAL", 7},     {"PARALLEL1", 8},
    {"PARALLEL2", 9}, {"PARALLEL3", 10}, {"USB", 12}};
const WordCode zoom_words[] = {{"MOUSE", 2}, {"KEYBOARD", 1}};
const WordCode shading_words[] = {{"SMOOTH", 1}, {"FLAT", 2}};
const WordCode ghost_words[] = {{"BEST", GHOST_BEST}, {"STORED", GHOST_STORED}, {"NONE", GHOST_NONE}};

enum class ValueKind { word_code, integer, real, name };

struct Key {
    const char* key;
    ValueKind kind;
    int* int_field;
    float* float_field;
    std::string* name_field;
    const WordCode* words;
    std::size_t word_count;
};

template <std::size_t N>
Key word_key(const char* key, int* field, const WordCode (&table)[N]) {
    return {key, ValueKind::word_code, field, nullptr, nullptr, table, N};
}
Key int_key(const char* key, int* field) {
    return {key, ValueKind::integer, field, nullptr, nullptr, nullptr, 0};
}
Key real_key(const char* key, float* field) {
    return {key, ValueKind::real, nullptr, field, nullptr, nullptr, 0};
}
Key name_key(const char* key, std::string* field) {
    return {key, ValueKind::name, nullptr, nullptr, field, nullptr, 0};
}

// The keys in the order they are compared.
const Key* key_table(std::size_t& count) {
    SimSettings& s = sim_settings;
    static const Key keys[] = {
        word_key("location", &s.location, location_words),
        word_key("fullscreen", &s.fullscreen, boolean_words),
        word_key("training_mode", &s.training_mode, boolean_words),
        word_key("interactive_mode", &s.interactive_mode, boolean_words),
        word_key("flight_record_mode", &s.flight_record_mode, boolean_words),
        word_key("radio_type", &s.radio_type, radio_type_words),
        word_key("radio_style", &s.radio_style, radio_style_words),
        word_key("input_method", &s.input_method, input_method_words),
        int_key("x_resolution", &s.x_resolution),
        int_key("y_resolution", &s.y_resolution),
        int_key("color_depth", &s.color_depth),
        int_key("refresh_rate", &s.refresh_rate),
        real_key("dt", &s.dt),
        real_key("field_of_view", &s.field_of_view),
        word_key("zoom_control", &s.zoom_control, zoom_words),
        real_key("rc_pilot_pos", &s.rc_pilot_pos),
        word_key("extend_base", &s.extend_base, boolean_words),
        real_key("cpu_speed", &s.cpu_speed),
        real_key("wind_velocity", &s.wind_velocity),
        real_key("wind_direction", &s.wind_direction),
        real_key("thermal_strength_mean", &s.thermal_strength_mean),
        real_key("thermal_strength_sigma", &s.thermal_strength_sigma),
        real_key("thermal_radius_mean", &s.thermal_radius_mean),
        real_key("thermal_radius_sigma", &s.thermal_radius_sigma),
        real_key("thermal_lifetime_mean", &s.thermal_lifetime_mean),
        real_key("thermal_lifetime_sigma", &s.thermal_lifetime_sigma),
        real_key("thermal_density", &s.thermal_density),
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
        int_key("sound_volume", &s.sound_volume),
        name_key("sound_device", &s.sound_device),
        word_key("ghost", &s.ghost, ghost_words),
        name_key("usb_device", &s.usb_device),
        int_key("usb_axis_aileron", &s.usb_axis_aileron),
        int_key("usb_axis_elevator", &s.usb_axis_elevator),
        int_key("usb_axis_rudder", &s.usb_axis_rudder),
        int_key("usb_axis_throttle", &s.usb_axis_throttle),
        word_key("usb_reverse_aileron", &s.usb_reverse_aileron, boolean_words),
        word_key("usb_reverse_elevator", &s.usb_reverse_elevator, boolean_words),
        word_key("usb_reverse_rudder", &s.usb_reverse_rudder, boolean_words),
        word_key("usb_reverse_throttle", &s.usb_reverse_throttle, boolean_words),
        real_key("usb_deadband", &s.usb_deadband),
        real_key("expo_aileron", &s.expo_aileron),
        real_key("expo_elevator", &s.expo_elevator),
        real_key("expo_rudder", &s.expo_rudder),
        real_key("rate_aileron", &s.rate_aileron),
        real_key("rate_elevator", &s.rate_elevator),
        real_key("rate_rudder", &s.rate_rudder),
    };
    count = sizeof keys / sizeof keys[0];
    return keys;
}

// Keys added for the coach and the USB transmitter report words they do not take.
bool is_coach_or_usb_key(const char* key) {
    return std::strncmp(key, "usb_", 4) == 0 || std::strcmp(key, "ghost") == 0 || std::strcmp(key, "sound") == 0;
}

// Expo, rates and the dead band are percentages; outside their range they are brought back with
// a message.
void check_percentage(const char* key, float& value) {
    const bool expo = std::strncmp(key, "expo_", 5) == 0, rate = std::strncmp(key, "rate_", 5) == 0;
    const bool band = std::strcmp(key, "usb_deadband") == 0;
    if (!expo && !rate && !band) return;
    const float top = expo ? 100.0f : rate ? 200.0f : 50.0f;
    if (value >= 0.0f && value <= top) return;
    const float was = value;
    value = value < 0.0f ? 0.0f : top;
    std::printf("f3f.cfg: %s is a percentage, 0 ... %g (it is %g); using %g.\n", key, double(top), double(was), double(value));
}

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
    std::fflush(stdout);
    float answer;
    if (console_input && std::fscanf(console_input, "%f", &answer) == 1) value = answer;
}

void apply_wind_direction_rule() {
    SimSettings& s = sim_settings;
    s.wind_direction += 270.0f;
    if (s.wind_direction >= 360.0f) s.wind_direction -= 360.0f;
    if (s.location != CAPE_COD) return;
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

// Reads the value of one key and the comment after it (the rest of the value's line).
void read_value(TextScanner& in, const Key& key) {
    SimSettings& s = sim_settings;
    switch (key.kind) {
    case ValueKind::word_code: {
        std::string word;
        if (!in.read_word(word)) return;
        in.rest_of_line();
        int code;
        if (key.int_field == &s.input_method && strcasecmp(word.c_str(), "AUDIO") == 0) {
            s.input_method = INPUT_AUDIO;
        } else if (lookup_word_table(key, word, code)) {
            *key.int_field = code;
            if (key.int_field == &s.input_method && code >= INPUT_PARALLEL1 &&
                code <= INPUT_PARALLEL3) {
                parallel_port_asked = code - INPUT_PARALLEL1 + 1;
            }
        } else if (is_coach_or_usb_key(key.key)) {
            std::printf("f3f.cfg: %s does not take %s; it keeps its value.\n", key.key, word.c_str());
        }
        return;
    }
    case ValueKind::integer: {
        int value;
        if (!in.read_int(value)) return;  // the text is then tried as the next word
        *key.int_field = value;
        in.rest_of_line();
        if (std::strncmp(key.key, "usb_axis_", 9) == 0 && (value < -1 || value > 7)) {
            std::printf("f3f.cfg: %s is an axis number 0 ... 7, or -1 for none (it is %d); using -1.\n", key.key, value);
            *key.int_field = -1;
        }
        if (key.int_field == &s.sound_volume && (value < 0 || value > 100)) {
            s.sound_volume = value < 0 ? 0 : 100;
            std::printf("f3f.cfg: sound_volume is a percentage, 0 ... 100 (it is %d); using %d.\n", value,
                        s.sound_volume);
        }
        return;
    }
    case ValueKind::real: {
        float value;
        if (!in.read_float(value)) return;
        *key.float_field = value;
        in.rest_of_line();
        check_percentage(key.key, *key.float_field);
        if (key.float_field == &s.wind_velocity && s.interactive_mode == 1) {
            ask_real("Which wind velocity today (20-50 feet/sec) ?", s.wind_velocity);
        } else if (key.float_field == &s.wind_direction) {
            if (s.interactive_mode == 1)
                ask_real("Which direction, 0 is perpendicular from the sea (degres) ?",
                         s.wind_direction);
            s.wind_direction_given = s.wind_direction;
            apply_wind_direction_rule();
        }
        return;
    }
    case ValueKind::name: {
        std::string word;
        if (!in.read_word(word)) return;
        in.rest_of_line();
        *key.name_field = word;
        return;
    }
    }
}

}  // namespace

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
        if (key.int_field == &s.input_method && now == INPUT_AUDIO) return strcasecmp(keep.c_str(), "AUDIO") == 0 ? keep : "AUDIO";
        if (lookup_word_table(key, keep, code) && code == now) return keep;
        for (std::size_t i = 0; i < key.word_count; ++i)
            if (key.words[i].code == now) return key.words[i].word;
        return keep;
    }
    case ValueKind::integer: {
        char* end = nullptr;
        const long old = std::strtol(keep.c_str(), &end, 0);
        if (end != keep.c_str() && *end == '\0' && old == *key.int_field) return keep;
        std::snprintf(text, sizeof text, "%d", *key.int_field);
        return text;
    }
    case ValueKind::real: {
        const float now = key.float_field == &s.wind_direction ? s.wind_direction_given : *key.float_field;
        char* end = nullptr;
        const float old = std::strtof(keep.c_str(), &end);
        if (end != keep.c_str() && *end == '\0' && old == now) return keep;
        std::snprintf(text, sizeof text, "%g", double(now));
        return text;
    }
    case ValueKind::name:
        return *key.name_field;
    }
    return keep;
}

// The value differs from the key's start value (so a key the file lacks is worth adding).
bool differs_from_default(const Key& key, const SimSettings& defaults) {
    const SimSettings& s = sim_settings;
    const char* base = reinterpret_cast<const char*>(&s);
    const char* field = key.int_field ? reinterpret_cast<const char*>(key.int_field)
                        : key.float_field ? reinterpret_cast<const char*>(key.float_field)
                                          : reinterpret_cast<const char*>(key.name_field);
    const std::size_t offset = std::size_t(field - base);
    const char* other = reinterpret_cast<const char*>(&defaults) + offset;
    if (key.int_field) return *key.int_field != *reinterpret_cast<const int*>(other);
    if (key.float_field) {
        if (key.float_field == &s.wind_direction) return s.wind_direction_given != defaults.wind_direction_given;
        return *key.float_field != *reinterpret_cast<const float*>(other);
    }
    return *key.name_field != *reinterpret_cast<const std::string*>(other);
}

}  // namespace

bool write_config_file(const char* file_name, std::string* why) {
    std::FILE* in = std::fopen(file_name, "rb");
    if (!in) {
        *why = std::string("cannot read ") + file_name;
        return false;
    }
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    std::fclose(in);

    std::size_t key_count;
    const Key* keys = key_table(key_count);
    std::vector<bool> seen(key_count, false);
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        at = end;
        // The line's words: the key, then its value, then the comment.
        std::size_t k0 = line.find_first_not_of(" \t");
        std::size_t k1 = k0 == std::string::npos ? std::string::npos : line.find_first_of(" \t\r\n", k0);
        std::size_t v0 = k1 == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", k1);
        std::size_t v1 = v0 == std::string::npos ? std::string::npos : line.find_first_of(" \t\r\n", v0);
        if (v0 != std::string::npos && line[v0] != '\r' && line[v0] != '\n') {
            if (v1 == std::string::npos) v1 = line.size();
            const std::string word = line.substr(k0, k1 - k0);
            for (std::size_t k = 0; k < key_count; ++k) {
                if (word != keys[k].key || seen[k]) continue;
                seen[k] = true;
                const std::string old = line.substr(v0, v1 - v0);
                const std::string now = value_text(keys[k], old);
                if (now != old) {
                    // The comment keeps its column where the new value leaves room for it.
                    std::size_t c0 = line.find_first_not_of(" \t", v1);
                    const bool comment = c0 != std::string::npos && line[c0] != '\r' && line[c0] != '\n';
                    std::string rebuilt = line.substr(0, v0) + now;
                    if (comment) {
                        const std::size_t column = c0;
                        rebuilt += std::string(column > rebuilt.size() ? column - rebuilt.size() : 1, ' ');
                        rebuilt += line.substr(c0);
                    } else {
                        rebuilt += line.substr(v1);
                    }
                    line = rebuilt;
                }
                break;
            }
        }
        out += line;
    }
    // Keys the file did not have, when the settings give them another value than the default.
    const SimSettings defaults = SimSettings{};
    const bool crlf = text.find("\r\n") != std::string::npos;
    for (std::size_t k = 0; k < key_count; ++k) {
        if (seen[k] || !differs_from_default(keys[k], defaults)) continue;
        if (!out.empty() && out.back() != '\n') out += crlf ? "\r\n" : "\n";
        out += std::string(keys[k].key) + " " + value_text(keys[k], "") + "  set in the menu" + (crlf ? "\r\n" : "\n");
    }
    const std::string scratch = std::string(file_name) + ".new";
    std::FILE* f = std::fopen(scratch.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(scratch.c_str(), file_name) == 0;
    if (!ok) {
        std::remove(scratch.c_str());
        *why = std::string("cannot write ") + file_name + "; it is left as it was";
        return false;
    }
    return true;
}

bool set_numeric_setting(const std::string& key, double value, std::string* why) {
    std::size_t count;
    const Key* keys = key_table(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (key != keys[k].key) continue;
        if (keys[k].kind == ValueKind::integer) {
            if (value != static_cast<int>(value)) {
                *why = key + " takes whole numbers";
                return false;
            }
            *keys[k].int_field = static_cast<int>(value);
            return true;
        }
        if (keys[k].kind == ValueKind::real) {
            *keys[k].float_field = static_cast<float>(value);
            return true;
        }
        *why = key + " takes a word, not a number";
        return false;
    }
    *why = key + " is not a key of f3f.cfg or of the aircraft file";
    return false;
}

int read_config_file(const char* file_name) {
    TextScanner in;
    if (!in.load_file(file_name)) {
        fatal_error("Unable to open Aerolark-f3f configuration file f3f.cfg\n");
    }
    std::size_t key_count;
    const Key* keys = key_table(key_count);
    std::string word;
    while (in.read_word(word)) {
        for (std::size_t k = 0; k < key_count; ++k) {
            if (word == keys[k].key) {
                read_value(in, keys[k]);
                break;
            }
        }
    }
    std::printf("Read in Aerolark configuration file sucessfully.\n");
    return 0;
}

void ask_start_side() {
    if (!console_questions_allowed) return;
    std::fputs("Start on right (0) or left (1)? ", stdout);
    std::fflush(stdout);
    int answer;
    if (console_input && std::fscanf(console_input, "%d", &answer) == 1)
        sim_settings.start_side = answer;
}
