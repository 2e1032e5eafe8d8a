#include "input/usb_input.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <strings.h>
#include <sys/stat.h>

#include "input/controls.h"
#include "platform/file_places.h"
#include "settings/settings.h"
#include "util/file_write.h"
#include "util/text_scanner.h"

UsbCalibration usb_calibration;

namespace {

bool started = false;
bool device_open = false;
bool said_missing = false;
std::string open_name;
int frames_since_search = 0;
const int search_every_frames = 50;  // a device plugged in is looked for a few times a second

void default_calibration() {
    for (int a = 0; a < usb_axis_capacity; ++a) {
        usb_calibration.min[a] = -32768;
        usb_calibration.centre[a] = 0;
        usb_calibration.max[a] = 32767;
    }
}

bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool name_matches(const std::string& name, const std::string& part) {
    if (part.empty()) return true;
    for (std::size_t i = 0; i + part.size() <= name.size(); ++i)
        if (strncasecmp(name.c_str() + i, part.c_str(), part.size()) == 0) return true;
    return false;
}

// The device the settings name, or -1.
int find_device() {
    const std::string& wanted = sim_settings.usb_device;
    const int count = usb_joystick.device_count();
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

void try_to_open() {
    const int index = find_device();
    if (index < 0) return;
    if (!usb_joystick.open(index)) return;
    device_open = true;
    open_name = usb_joystick.device_name(index);
    std::printf("USB transmitter: %s (%d axes).\n", open_name.c_str(), usb_joystick.axis_count());
}

bool control_of(int axis, int reversed, const int* raw, int count, float* out) {
    if (axis < 0 || axis >= count || axis >= usb_axis_capacity) return false;
    float v = usb_axis_position(raw[axis], usb_calibration.min[axis], usb_calibration.centre[axis],
                                usb_calibration.max[axis]);
    if (reversed) v = -v;
    *out = v;
    return true;
}

}  // namespace

void reset_usb_input() {
    started = device_open = said_missing = false;
    open_name.clear();
    frames_since_search = 0;
    default_calibration();
}

float usb_axis_position(int raw, int min, int centre, int max) {
    float v;
    if (raw >= centre)
        v = max > centre ? 0.5f * float(raw - centre) / float(max - centre) : 0.0f;
    else
        v = centre > min ? -0.5f * float(centre - raw) / float(centre - min) : 0.0f;
    return v > 0.5f ? 0.5f : v < -0.5f ? -0.5f : v;
}

float apply_deadband(float position, float band_percent) {
    const float band = 0.01f * band_percent;  // of the whole travel of 1.0
    const float half = 0.5f * band;
    const float magnitude = std::fabs(position);
    if (magnitude <= half) return 0.0f;
    if (half >= 0.5f) return 0.0f;
    const float out = (magnitude - half) / (0.5f - half) * 0.5f;
    return position < 0.0f ? -out : out;
}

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

void usb_read_controls() {
    if (!started) return;
    usb_joystick.update();
    if (device_open && !usb_joystick.attached()) {
        std::printf("USB transmitter %s was unplugged; the controls hold their values.\n", open_name.c_str());
        usb_joystick.close();
        device_open = false;
    }
    if (!device_open) {
        if (++frames_since_search < search_every_frames) return;
        frames_since_search = 0;
        try_to_open();
        if (!device_open) return;
    }
    int raw[usb_axis_capacity];
    const int n = usb_raw_axes(raw);
    const SimSettings& s = sim_settings;
    PilotControls& c = pilot_controls;
    float v;
    const float band = s.usb_deadband;
    if (control_of(s.usb_axis_aileron, s.usb_reverse_aileron, raw, n, &v))
        c.aileron = shape_control(apply_deadband(v, band), s.expo_aileron, s.rate_aileron);
    if (control_of(s.usb_axis_elevator, s.usb_reverse_elevator, raw, n, &v))
        c.elevator = shape_control(apply_deadband(v, band), s.expo_elevator, s.rate_elevator);
    if (control_of(s.usb_axis_rudder, s.usb_reverse_rudder, raw, n, &v))
        c.rudder = shape_control(apply_deadband(v, band), s.expo_rudder, s.rate_rudder);
    if (control_of(s.usb_axis_throttle, s.usb_reverse_throttle, raw, n, &v)) c.throttle = v + 0.5f;
}

void read_usb_calibration() {
    default_calibration();
    TextScanner in;
    std::string why;
    const std::string path = settings_file(usb_calibration_file);
    if (!in.load_file(path, &why)) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return;  // not calibrated yet
        std::printf("%s; the transmitter is not calibrated.\n", why.c_str());
        return;
    }
    SimSettings& s = sim_settings;
    struct Field {
        const char* key;
        int* field;
        bool boolean;
    } fields[] = {{"usb_axis_aileron", &s.usb_axis_aileron, false},       {"usb_axis_elevator", &s.usb_axis_elevator, false},
                  {"usb_axis_rudder", &s.usb_axis_rudder, false},         {"usb_axis_throttle", &s.usb_axis_throttle, false},
                  {"usb_reverse_aileron", &s.usb_reverse_aileron, true},  {"usb_reverse_elevator", &s.usb_reverse_elevator, true},
                  {"usb_reverse_rudder", &s.usb_reverse_rudder, true},    {"usb_reverse_throttle", &s.usb_reverse_throttle, true}};
    std::string word;
    while (in.read_word(word)) {
        const int line = in.line_number();
        std::string value;
        in.read_word(value);
        in.rest_of_line();
        bool used = false;
        for (const Field& f : fields) {
            if (word != f.key) continue;
            used = true;
            if (f.boolean) {
                if (value == "TRUE" || value == "FALSE") *f.field = value == "TRUE";
                else std::printf("%s line %d: %s takes TRUE or FALSE (it is %s).\n", usb_calibration_file, line, f.key, value.c_str());
            } else {
                char* end = nullptr;
                const long n = std::strtol(value.c_str(), &end, 10);
                if (end != value.c_str() && *end == '\0' && n >= -1 && n < usb_axis_capacity) *f.field = int(n);
                else std::printf("%s line %d: %s takes an axis 0 ... 7 or -1 (it is %s).\n", usb_calibration_file, line, f.key, value.c_str());
            }
        }
        int axis = -1;
        char what[16] = "";
        if (!used && std::sscanf(word.c_str(), "axis%d_%15s", &axis, what) == 2 && axis >= 0 && axis < usb_axis_capacity) {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            const bool number = end != value.c_str() && *end == '\0' && n >= -32768 && n <= 32767;
            int* target = std::string(what) == "min" ? &usb_calibration.min[axis]
                          : std::string(what) == "centre" ? &usb_calibration.centre[axis]
                          : std::string(what) == "max" ? &usb_calibration.max[axis] : nullptr;
            if (target && number) {
                *target = int(n);
                used = true;
            } else if (target) {
                std::printf("%s line %d: %s takes a whole number -32768 ... 32767 (it is %s).\n", usb_calibration_file, line,
                            word.c_str(), value.c_str());
                used = true;
            }
        }
        if (!used && word != "device")
            std::printf("%s line %d: %s is not a key of the calibration; it is skipped.\n", usb_calibration_file, line, word.c_str());
    }
    // An axis whose ends are the wrong way round or whose centre lies outside them cannot be read
    // as a stick: it keeps the full range.
    for (int a = 0; a < usb_axis_capacity; ++a) {
        UsbCalibration& c = usb_calibration;
        if (c.min[a] < c.max[a] && c.centre[a] >= c.min[a] && c.centre[a] <= c.max[a]) continue;
        std::printf("%s: axis %d has min %d, centre %d, max %d (min must be below max, the centre between them); it "
                    "keeps the full range.\n",
                    usb_calibration_file, a, c.min[a], c.centre[a], c.max[a]);
        c.min[a] = -32768;
        c.centre[a] = 0;
        c.max[a] = 32767;
    }
}

bool write_usb_calibration() {
    const SimSettings& s = sim_settings;
    std::string device = open_name.empty() ? "none" : open_name;
    for (char& c : device)
        if (c == ' ' || c == '\t') c = '_';
    char line[256];
    std::string text = "device " + device + " calibrated with c in the program or f3f --calibrate\n";
    std::snprintf(line, sizeof line, "usb_axis_aileron %d\nusb_axis_elevator %d\nusb_axis_rudder %d\nusb_axis_throttle %d\n",
                  s.usb_axis_aileron, s.usb_axis_elevator, s.usb_axis_rudder, s.usb_axis_throttle);
    text += line;
    std::snprintf(line, sizeof line,
                  "usb_reverse_aileron %s\nusb_reverse_elevator %s\nusb_reverse_rudder %s\nusb_reverse_throttle %s\n",
                  s.usb_reverse_aileron ? "TRUE" : "FALSE", s.usb_reverse_elevator ? "TRUE" : "FALSE",
                  s.usb_reverse_rudder ? "TRUE" : "FALSE", s.usb_reverse_throttle ? "TRUE" : "FALSE");
    text += line;
    for (int a = 0; a < usb_axis_capacity; ++a) {
        std::snprintf(line, sizeof line, "axis%d_min %d\naxis%d_centre %d\naxis%d_max %d\n", a, usb_calibration.min[a], a,
                      usb_calibration.centre[a], a, usb_calibration.max[a]);
        text += line;
    }
    std::string why;
    if (!replace_file(settings_file(usb_calibration_file), text, &why)) {
        std::printf("Cannot write %s (%s); the calibration is used until the program ends.\n", usb_calibration_file,
                    why.c_str());
        return false;
    }
    return true;
}
