/*
 * Turns the axes and buttons of one joystick into pilot_controls and keeps its calibration in
 * usb_calibration.cfg. read_usb_calibration only fills calibration_file; the ends and the mapping
 * take effect when try_to_open finds a device and calls apply_usb_calibration, so the file has to
 * be read before usb_start. From then on usb_read_controls runs once a frame: it handles
 * unplugging and searching, reads the buttons, then passes each mapped axis through its ends, dead
 * band, expo and rate. write_usb_calibration saves the ends and mapping in use and updates
 * calibration_file to match, so a device plugged in again gets the new values.
 */
#include "input/usb_input.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "input/controls.h"
#include "platform/file_places.h"
#include "settings/settings.h"
#include "util/file_write.h"
#include "util/text_scanner.h"

// The ends in force, apart from calibration_file.ends, which are those of the file whatever device
// is open.
UsbCalibration usb_calibration;

namespace {

// While this is false usb_read_controls returns at once, so no device is searched for either.
bool started = false;
bool device_open = false;
bool said_missing = false;
// Kept after an unplug, so a calibration written then still carries the device's name.
std::string open_name;
// Counts only the frames without an open device.
int frames_since_search = 0;
const int search_every_frames = 50;  // a device plugged in is looked for a few times a second

// The keys of the mapping: the five controls' axes and reversals, the three buttons.
const int mapping_key_count = 14;

// usb_calibration.cfg as read at the start: applied when the device it was made with opens.
struct CalibrationFile {
    bool read = false;
    std::string device;      // as written (blanks as '_'); empty: made before devices were named
    // False for a key the file lacks or gives wrongly; the setting then stays as it is.
    bool has_mapping[mapping_key_count] = {};
    int mapping[mapping_key_count] = {};    // the values of mapping_keys
    UsbCalibration ends;
    long long modified_ns = 0;
};
CalibrationFile calibration_file;

// The keys of the mapping (which axis drives which control, its reversal, which buttons act as
// keys), in the settings and in the calibration file alike. `most`: the highest number (0 for
// TRUE/FALSE).
struct MappingKey {
    const char* key;
    // A pointer to the member, so that one table serves reading, applying and writing the mapping.
    int SimSettings::*field;
    int most;
};
// The index in this table is also the index in CalibrationFile::mapping and has_mapping. A new key
// needs mapping_key_count raised with it.
const MappingKey mapping_keys[mapping_key_count] = {
    {"usb_axis_aileron", &SimSettings::usb_axis_aileron, usb_axis_capacity - 1},
    {"usb_axis_elevator", &SimSettings::usb_axis_elevator, usb_axis_capacity - 1},
    {"usb_axis_rudder", &SimSettings::usb_axis_rudder, usb_axis_capacity - 1},
    {"usb_axis_throttle", &SimSettings::usb_axis_throttle, usb_axis_capacity - 1},
    {"usb_axis_flap", &SimSettings::usb_axis_flap, usb_axis_capacity - 1},
    {"usb_reverse_aileron", &SimSettings::usb_reverse_aileron, 0},
    {"usb_reverse_elevator", &SimSettings::usb_reverse_elevator, 0},
    {"usb_reverse_rudder", &SimSettings::usb_reverse_rudder, 0},
    {"usb_reverse_throttle", &SimSettings::usb_reverse_throttle, 0},
    {"usb_reverse_flap", &SimSettings::usb_reverse_flap, 0},
    {"usb_button_reset", &SimSettings::usb_button_reset, usb_button_capacity - 1},
    {"usb_button_restart", &SimSettings::usb_button_restart, usb_button_capacity - 1},
    {"usb_button_rates", &SimSettings::usb_button_rates, usb_button_capacity - 1},
    {"usb_button_launch", &SimSettings::usb_button_launch, usb_button_capacity - 1}};

// A device's name as the calibration file keeps it: one word.
std::string file_word(std::string name) {
    // The file is read back word by word, so a blank would cut the name short: "My Stick" is kept
    // as "My_Stick". Names are compared in this form, as the blanks cannot be told from real
    // underscores afterwards.
    for (char& c : name)
        if (c == ' ' || c == '\t') c = '_';
    return name;
}

// 0 when the file cannot be examined, which makes a missing file older than any real one.
long long modified_ns(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

void default_ends(UsbCalibration& c) {
    for (int a = 0; a < usb_axis_capacity; ++a) {
        c.min[a] = -32768;
        c.centre[a] = 0;
        c.max[a] = 32767;
    }
}

void default_calibration() { default_ends(usb_calibration); }

// An empty string is not a number: an empty usb_device goes on to the name search, where it
// matches the first device.
bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    // The cast matters: isdigit is undefined for a negative char, as in a name with accented
    // letters.
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Finds the part anywhere in the name, upper and lower case alike.
bool name_matches(const std::string& name, const std::string& part) {
    if (part.empty()) return true;
    // Written as a sum because name.size() - part.size() would wrap round to a huge number for a
    // part longer than the name.
    for (std::size_t i = 0; i + part.size() <= name.size(); ++i)
        if (strncasecmp(name.c_str() + i, part.c_str(), part.size()) == 0) return true;
    return false;
}

// The device the settings name, or -1.
int find_device() {
    const std::string& wanted = sim_settings.usb_device;
    const int count = usb_joystick.device_count();
    // A setting of digits alone is always an index, never part of a name.
    if (all_digits(wanted)) {
        const int index = std::atoi(wanted.c_str());
        return index < count ? index : -1;
    }
    for (int i = 0; i < count; ++i)
        if (name_matches(usb_joystick.device_name(i), wanted)) return i;
    return -1;
}

std::string looked_for() {
    return all_digits(sim_settings.usb_device) ? "device " + sim_settings.usb_device
                                                 : "a device named like \"" + sim_settings.usb_device + "\"";
}

// Any failure leaves device_open false, and usb_read_controls tries again later.
void try_to_open() {
    const int index = find_device();
    if (index < 0) return;
    if (!usb_joystick.open(index)) return;
    device_open = true;
    open_name = usb_joystick.device_name(index);
    std::printf("USB transmitter: %s (%d axes).\n", open_name.c_str(), usb_joystick.axis_count());
    apply_usb_calibration(open_name);
}

// False, with *out untouched, for a control without an axis (-1) or with one this device lacks.
// The caller then leaves that control at its last value.
bool control_of(int axis, int reversed, const int* raw, int count, float* out) {
    if (axis < 0 || axis >= count || axis >= usb_axis_capacity) return false;
    float v = usb_axis_position(raw[axis], usb_calibration.min[axis], usb_calibration.centre[axis],
                                usb_calibration.max[axis]);
    if (reversed) v = -v;
    *out = v;
    return true;
}

bool button_was[usb_button_capacity];  // each button's state at the last frame
// Holds one key only: a later press replaces one not yet taken.
char pending_key = 0;                   // a key a button pressed, for the frame to apply
bool second_rates = false;

bool button_now(int b) { return b >= 0 && b < usb_joystick.button_count() && b < usb_button_capacity && usb_joystick.button(b); }

// The buttons of this frame: a reset or restart button acts once as it goes on; the rates switch
// selects the second rates while it is on, and each change is said.
void read_buttons() {
    const SimSettings& s = sim_settings;
    bool now[usb_button_capacity];
    for (int b = 0; b < usb_button_capacity; ++b) now[b] = button_now(b);
    const auto went_on = [&](int b) { return b >= 0 && b < usb_button_capacity && now[b] && !button_was[b]; };
    // One key a frame: of buttons that go on together, reset comes before restart and restart
    // before launch, and the others are lost.
    if (went_on(s.usb_button_reset)) pending_key = 'R';
    else if (went_on(s.usb_button_restart)) pending_key = 'F';
    else if (went_on(s.usb_button_launch)) pending_key = ' ';
    // The range is tested before now[] is indexed; with no rates switch (-1) the first set is
    // used.
    const bool second = s.usb_button_rates >= 0 && s.usb_button_rates < usb_button_capacity && now[s.usb_button_rates];
    if (second != second_rates) {
        second_rates = second;
        std::printf("%s\n", usb_rates_text());
    }
    // Comes last, since went_on compares with the previous frame; copied earlier, no press would
    // ever be seen.
    for (int b = 0; b < usb_button_capacity; ++b) button_was[b] = now[b];
}

}  // namespace

const char* usb_rates_text() { return second_rates ? "Rates: second set (rate2_*)" : "Rates: first set (rate_*)"; }

bool usb_second_rates() { return second_rates; }

// Clears the key as it hands it over, so that one press acts once.
char usb_take_button_key() {
    const char key = pending_key;
    pending_key = 0;
    return key;
}

// `pressed` needs room for usb_button_capacity entries; those beyond the returned count are not
// written.
int usb_raw_buttons(bool* pressed) {
    if (!device_open) return 0;
    int n = usb_joystick.button_count();
    if (n > usb_button_capacity) n = usb_button_capacity;
    for (int b = 0; b < n; ++b) pressed[b] = usb_joystick.button(b);
    return n;
}

void reset_usb_input() {
    for (bool& b : button_was) b = false;
    pending_key = 0;
    second_rates = false;
    started = device_open = said_missing = false;
    open_name.clear();
    frames_since_search = 0;
    default_calibration();
    // The file's contents go too: read_usb_calibration must run again before a device opens, or it
    // opens with the full range.
    calibration_file = CalibrationFile{};
}

// Each side is scaled by its own length, so an off-centre stick still reaches both ends. With min
// -30000, centre 2000 and max 30000, raw 16000 gives 0.5 * 14000 / 28000 = 0.25 and raw -14000
// gives -0.25. A side of no length gives 0 instead of a division by zero.
float usb_axis_position(int raw, int min, int centre, int max) {
    float v;
    if (raw >= centre)
        v = max > centre ? 0.5f * float(raw - centre) / float(max - centre) : 0.0f;
    else
        v = centre > min ? -0.5f * float(centre - raw) / float(centre - min) : 0.0f;
    // A stick can go a little beyond the ends it was calibrated with.
    return v > 0.5f ? 0.5f : v < -0.5f ? -0.5f : v;
}

// What lies outside the band is stretched to the full travel again, so there is no jump at its
// edge and the ends stay ±0.5. A band of 4 % has half = 0.02: position 0.26 becomes 0.24 / 0.48 *
// 0.5 = 0.25.
float apply_deadband(float position, float band_percent) {
    const float band = 0.01f * band_percent;  // of the whole travel of 1.0
    const float half = 0.5f * band;
    const float magnitude = std::fabs(position);
    if (magnitude <= half) return 0.0f;
    // Reached only by a position beyond ±0.5; it keeps the divisor below from being zero or
    // negative.
    if (half >= 0.5f) return 0.0f;
    const float out = (magnitude - half) / (0.5f - half) * 0.5f;
    return position < 0.0f ? -out : out;
}

// Expo leaves the ends alone, since u = ±1 gives ±1 for any e; only rate shortens the travel. With
// expo 30 and rate 100, position 0.25 gives u = 0.5, curved = 0.35 + 0.0375 = 0.3875 and a result
// of about 0.194.
float shape_control(float position, float expo_percent, float rate_percent) {
    const float e = 0.01f * expo_percent;
    const float u = 2.0f * position;  // -1 ... 1
    const float curved = (1.0f - e) * u + e * u * u * u;
    return 0.5f * curved * (0.01f * rate_percent);
}

void usb_start() {
    std::string why;
    started = usb_joystick.present && usb_joystick.start(&why);
    if (started) {
        usb_joystick.update();
        try_to_open();
    }
    // Covers both a joystick subsystem that did not start and one that found no matching device;
    // only the first can give a reason in `why`.
    if (!device_open) {
        std::printf("No USB transmitter (looked for %s%s%s); the mouse flies until one is plugged in.\n",
                    looked_for().c_str(), why.empty() ? "" : ": ", why.c_str());
        said_missing = true;
    }
}

bool usb_device_present() { return device_open; }

int usb_raw_axes(int* raw) {
    if (!device_open) return 0;
    int n = usb_joystick.axis_count();
    if (n > usb_axis_capacity) n = usb_axis_capacity;
    for (int a = 0; a < n; ++a) raw[a] = usb_joystick.axis(a);
    return n;
}

// Without a device it returns before pilot_controls is touched, so another input's values stand.
void usb_read_controls() {
    if (!started) return;
    usb_joystick.update();
    if (device_open && !usb_joystick.attached()) {
        std::printf("USB transmitter %s was unplugged; the controls hold their values.\n", open_name.c_str());
        usb_joystick.close();
        device_open = false;
    }
    if (!device_open) {
        // Only every 50th frame without a device goes on to search.
        if (++frames_since_search < search_every_frames) return;
        frames_since_search = 0;
        try_to_open();
        if (!device_open) return;
    }
    int raw[usb_axis_capacity];
    const int n = usb_raw_axes(raw);
    const SimSettings& s = sim_settings;
    // Before the rates are chosen, so that the switch acts in the same frame.
    read_buttons();
    const bool second = second_rates;
    PilotControls& c = pilot_controls;
    float v;
    const float band = s.usb_deadband;
    // The order counts: the dead band works on the raw travel, then expo and rate shape what is
    // left.
    if (control_of(s.usb_axis_aileron, s.usb_reverse_aileron, raw, n, &v))
        c.aileron = shape_control(apply_deadband(v, band), s.expo_aileron, second ? s.rate2_aileron : s.rate_aileron);
    if (control_of(s.usb_axis_elevator, s.usb_reverse_elevator, raw, n, &v))
        c.elevator = shape_control(apply_deadband(v, band), s.expo_elevator, second ? s.rate2_elevator : s.rate_elevator);
    if (control_of(s.usb_axis_rudder, s.usb_reverse_rudder, raw, n, &v))
        c.rudder = shape_control(apply_deadband(v, band), s.expo_rudder, second ? s.rate2_rudder : s.rate_rudder);
    // Moves -0.5 ... 0.5 to 0 ... 1. No dead band: the middle of the throttle is no rest position.
    if (control_of(s.usb_axis_throttle, s.usb_reverse_throttle, raw, n, &v)) c.throttle = v + 0.5f;
    // The flap switch or slider: its ends reflex and camber, its centre neutral.
    if (control_of(s.usb_axis_flap, s.usb_reverse_flap, raw, n, &v)) c.flap = 2.0f * apply_deadband(v, band);
}

void read_usb_calibration() {
    default_calibration();
    calibration_file = CalibrationFile{};
    // The fresh CalibrationFile has all ends at 0; an axis the file does not mention needs the
    // full range instead.
    default_ends(calibration_file.ends);
    TextScanner in;
    std::string why;
    const std::string path = settings_file(usb_calibration_file);
    if (!in.load_file(path, &why)) {
        struct stat st;
        // Only a file that does not exist is passed over in silence; one that exists but cannot be
        // read is reported.
        if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return;  // not calibrated yet
        std::printf("%s; the transmitter is not calibrated.\n", why.c_str());
        return;
    }
    CalibrationFile& f = calibration_file;
    f.read = true;
    f.modified_ns = modified_ns(path);
    std::string word;
    while (in.read_word(word)) {
        const int line = in.line_number();
        std::string value;
        in.read_word(value);
        // Drops what follows the value, such as the remark write_usb_calibration puts after the
        // device's name, which would otherwise be read as keys.
        in.rest_of_line();
        bool used = false;
        if (word == "device") {
            f.device = value == "none" ? "" : value;
            continue;
        }
        for (int k = 0; k < mapping_key_count; ++k) {
            const MappingKey& m = mapping_keys[k];
            if (word != m.key) continue;
            // Set even if the value is then refused, so that a bad value is not reported again as
            // an unknown key.
            used = true;
            if (m.most == 0) {
                if (value == "TRUE" || value == "FALSE") f.mapping[k] = value == "TRUE", f.has_mapping[k] = true;
                else std::printf("%s line %d: %s takes TRUE or FALSE (it is %s).\n", usb_calibration_file, line, m.key, value.c_str());
            } else {
                char* end = nullptr;
                const long n = std::strtol(value.c_str(), &end, 10);
                // The whole word must be a number: an empty value or "3x" is refused. -1 stands
                // for no axis or button.
                if (end != value.c_str() && *end == '\0' && n >= -1 && n <= m.most) f.mapping[k] = int(n), f.has_mapping[k] = true;
                else std::printf("%s line %d: %s takes %s 0 ... %d or -1 (it is %s).\n", usb_calibration_file, line, m.key,
                                 m.most == usb_axis_capacity - 1 ? "an axis" : "a button", m.most, value.c_str());
            }
        }
        int axis = -1;
        char what[16] = "";
        // "axis3_centre" gives axis 3 and "centre". The width 15 leaves room in what[16] for the
        // closing zero.
        if (!used && std::sscanf(word.c_str(), "axis%d_%15s", &axis, what) == 2 && axis >= 0 && axis < usb_axis_capacity) {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            const bool number = end != value.c_str() && *end == '\0' && n >= -32768 && n <= 32767;
            // Null for any other ending, which leaves `used` false and the line reported as
            // unknown.
            int* target = std::string(what) == "min" ? &f.ends.min[axis]
                          : std::string(what) == "centre" ? &f.ends.centre[axis]
                          : std::string(what) == "max" ? &f.ends.max[axis] : nullptr;
            if (target && number) {
                *target = int(n);
                used = true;
            } else if (target) {
                std::printf("%s line %d: %s takes a whole number -32768 ... 32767 (it is %s).\n", usb_calibration_file, line,
                            word.c_str(), value.c_str());
                used = true;
            }
        }
        if (!used)
            std::printf("%s line %d: %s is not a key of the calibration; it is skipped.\n", usb_calibration_file, line, word.c_str());
    }
    // An axis whose ends are the wrong way round or whose centre lies outside them cannot be read
    // as a stick: it keeps the full range.
    for (int a = 0; a < usb_axis_capacity; ++a) {
        UsbCalibration& c = f.ends;
        // Checked only after the whole file, as an axis's three lines may come in any order. A
        // centre equal to one of the ends is accepted.
        if (c.min[a] < c.max[a] && c.centre[a] >= c.min[a] && c.centre[a] <= c.max[a]) continue;
        std::printf("%s: axis %d has min %d, centre %d, max %d (min must be below max, the centre between them); it "
                    "keeps the full range.\n",
                    usb_calibration_file, a, c.min[a], c.centre[a], c.max[a]);
        c.min[a] = -32768;
        c.centre[a] = 0;
        c.max[a] = 32767;
    }
}

void apply_usb_calibration(const std::string& device_name) {
    const CalibrationFile& f = calibration_file;
    // First of all, so that the ends of a device opened earlier do not stay when one of the
    // returns below is taken.
    default_calibration();
    if (!f.read) return;
    if (!f.device.empty() && f.device != file_word(device_name)) {
        std::printf("%s was made with %s, not with %s: this transmitter is not calibrated (press c to calibrate it).\n",
                    usb_calibration_file, f.device.c_str(), device_name.c_str());
        return;
    }
    usb_calibration = f.ends;
    // The mapping: where f3f.cfg says otherwise and was changed after the calibration file (by
    // hand: the calibration and the menu write both), f3f.cfg holds; what the pilot set last holds.
    // A key f3f.cfg has no line for says nothing: the calibration's value holds.
    const bool settings_newer = modified_ns(settings_file("f3f.cfg")) > f.modified_ns;
    for (int k = 0; k < mapping_key_count; ++k) {
        int& value = sim_settings.*mapping_keys[k].field;
        const bool settings_say_otherwise = settings_file_names(mapping_keys[k].key) && value != f.mapping[k];
        // Say the calibration has usb_axis_rudder 2 and f3f.cfg has 3: with f3f.cfg the newer file
        // 3 stays, otherwise it becomes 2. Without has_mapping a missing key would set 0, a real
        // axis.
        if (f.has_mapping[k] && !(settings_newer && settings_say_otherwise)) value = f.mapping[k];
    }
}

bool write_usb_calibration() {
    const SimSettings& s = sim_settings;
    // "none" is read back as an empty name, which fits any device.
    const std::string device = open_name.empty() ? "none" : file_word(open_name);
    char line[256];
    std::string text = "device " + device + " calibrated with c in the program or f3f --calibrate\n";
    for (const MappingKey& m : mapping_keys) {
        const int value = s.*m.field;
        if (m.most == 0)
            std::snprintf(line, sizeof line, "%s %s\n", m.key, value ? "TRUE" : "FALSE");
        else
            std::snprintf(line, sizeof line, "%s %d\n", m.key, value);
        text += line;
    }
    for (int a = 0; a < usb_axis_capacity; ++a) {
        std::snprintf(line, sizeof line, "axis%d_min %d\naxis%d_centre %d\naxis%d_max %d\n", a, usb_calibration.min[a], a,
                      usb_calibration.centre[a], a, usb_calibration.max[a]);
        text += line;
    }
    std::string why;
    // On failure f3f.cfg and calibration_file are left as they were.
    if (!replace_file(settings_file(usb_calibration_file), text, &why)) {
        std::printf("Cannot write %s (%s); the calibration is used until the program ends.\n", usb_calibration_file,
                    why.c_str());
        return false;
    }
    // The mapping goes into f3f.cfg as well, so that the two files agree and a later hand edit of
    // either one is what holds.
    std::vector<std::string> keys;
    for (const MappingKey& m : mapping_keys) keys.push_back(m.key);
    // Written second, f3f.cfg is usually the newer file, but that decides nothing while both hold
    // the same values. A failure here still returns true, as the calibration itself is saved.
    if (!write_config_file(settings_file("f3f.cfg").c_str(), keys, &why))
        std::printf("The axes are kept in %s only: f3f.cfg is not changed (%s).\n", usb_calibration_file, why.c_str());
    calibration_file.read = true;
    calibration_file.device = open_name.empty() ? "" : file_word(open_name);
    for (int k = 0; k < mapping_key_count; ++k) calibration_file.mapping[k] = s.*mapping_keys[k].field, calibration_file.has_mapping[k] = true;
    calibration_file.ends = usb_calibration;
    // The time of the file just written; with the old time, an earlier edit of f3f.cfg could count
    // as the newer.
    calibration_file.modified_ns = modified_ns(settings_file(usb_calibration_file));
    return true;
}

// Also true when the file was made with another device and its ends are not applied.
bool usb_calibration_in_use() { return calibration_file.read; }
