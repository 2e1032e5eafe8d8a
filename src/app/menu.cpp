// Sections: state and opening; the pages (Flying, Glider, Controls, View, Sound, Runs); the
// buttons (Apply, Save, Close); event routing.
#include "app/menu.h"

#include <GL/freeglut.h>
#include <dirent.h>
#include <imgui.h>
#include <imgui_impl_glut.h>
#include <imgui_impl_opengl2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "aircraft/aircraft_file.h"
#include "app/keys.h"
#include "render/text.h"
#include "environment/flow_cache.h"
#include "environment/flying_site.h"
#include "app/restart.h"
#include "app/startup.h"
#include "coach/best_run.h"
#include "coach/sound_cues.h"
#include "f3f/f3f_run.h"
#include "input/usb_input.h"
#include "platform/file_places.h"
#include "render/display.h"
#include "render/scene.h"
#include "settings/settings.h"
#include "settings/units.h"

bool menu_open = false;
void (*menu_idle_function)() = nullptr;

namespace {

bool initialised = false;
StartSettings at_open;
SimSettings settings_at_open;            // what the menu's changes are told from
std::vector<std::string> pilot_changes;  // the keys the pilot changed in the menu, for Save
std::string chosen_aircraft;
std::string message;           // the last word of the menu: applied, saved, or what went wrong
std::vector<std::string> gliders;
std::vector<std::string> glider_notes;
std::vector<std::string> last_runs;
bool geometry_said = false;     // F3F_MENU_GEOMETRY: the places of a few items, once (tests)
int frames_since_open = 0;      // the first frames lay the menu out: they are drawn at once

void say_place(const char* what) {
    if (geometry_said || !std::getenv("F3F_MENU_GEOMETRY")) return;
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    std::printf("menu item %s at %d %d\n", what, int((a.x + b.x) / 2), int((a.y + b.y) / 2));
}

// The gliders of the pilot's folder and the shipped ones.
void find_gliders() { gliders = files_ending_in(".air"); }

// The names of the site files (NAME.site, the name in capitals as location takes it).
std::vector<std::string> site_files;

void find_site_files() { site_files = site_file_names(); }

// What the Glider and Site lists hold, for the tests (F3F_MENU_GEOMETRY).
void say_lists() {
    if (!std::getenv("F3F_MENU_GEOMETRY")) return;
    std::string text = "menu lists gliders:";
    for (const std::string& g : gliders) text += " " + g;
    text += "; sites:";
    for (const std::string& site : site_files) text += " " + site;
    std::printf("%s\n", text.c_str());
}

// The glider's transmitter set-up: its tx_ lines, each its value and what it is.
std::vector<std::string> glider_setup;

// The glider's figures when its file carries them (its note lines), and its set-up.
void read_glider_notes(const std::string& file) {
    glider_notes.clear();
    glider_setup.clear();
    std::ifstream in(settings_or_data_file(file));
    std::string line;
    bool paragraph_ended = true;
    while (std::getline(in, line)) {
        if (line.compare(0, 7, "note 0 ") == 0) {
            // The file breaks its notes into lines: the page shows them as paragraphs, one ended
            // where a line ends a sentence.
            const std::string text = line.substr(7);
            if (glider_notes.empty() || paragraph_ended) glider_notes.push_back(text);
            else glider_notes.back() += " " + text;
            paragraph_ended = !text.empty() && (text.back() == '.' || text.back() == ':');
        }
        if (line.compare(0, 3, "tx_") != 0) continue;
        // "tx_key value description": shown as "value  description".
        const auto value_at = line.find_first_not_of(' ', line.find(' '));
        if (value_at == std::string::npos) continue;
        const auto value_end = line.find(' ', value_at);
        const std::string value = line.substr(value_at, value_end - value_at);
        const auto text_at = value_end == std::string::npos ? std::string::npos : line.find_first_not_of(' ', value_end);
        glider_setup.push_back(value + "  " + (text_at == std::string::npos ? line.substr(0, line.find(' ')) : line.substr(text_at)));
    }
}

void read_last_runs() {
    last_runs.clear();
    std::ifstream in(runs_file(score_file_name));
    std::string line;
    while (std::getline(in, line)) {
        last_runs.push_back(line);
        if (last_runs.size() > 10) last_runs.erase(last_runs.begin());
    }
}

// The transmitter's mapping was changed in the menu: at the close it goes into the calibration
// file too, so that the calibration does not undo it at the next start.
bool mapping_changed = false;

// The keys changed in the menu since it opened join the pilot's changes. Only these are saved:
// what the program itself set (a fallback input method, a calibration) never reaches the file.
void note_pilot_changes() {
    for (const std::string& key : settings_changed_since(settings_at_open)) {
        if (key.compare(0, 4, "usb_") == 0 && key != "usb_device" && key != "usb_deadband") mapping_changed = true;
        if (std::find(pilot_changes.begin(), pilot_changes.end(), key) == pilot_changes.end()) pilot_changes.push_back(key);
    }
    settings_at_open = sim_settings;
}

void apply_restart_changes() {
    const StartSettings now = current_start_settings();
    StartSettings wanted = now;
    wanted.aircraft = chosen_aircraft;
    if (!start_settings_differ(at_open, wanted)) return;
    const int old_location = at_open.location;
    const std::string old_site = at_open.site_name;
    const int solves_before = slope_flow_solves;
    message = restart_with_settings(at_open, chosen_aircraft);
    if (slope_flow_solves != solves_before) {
        std::snprintf(screen_notice, sizeof screen_notice, "The wind's flow over %s was worked out (kept for the next start)",
                      location_name().c_str());
        screen_notice_frames = 300;
    }
    // Another site, a site file's among them: its scenery, and the title that names it.
    const StartSettings after = current_start_settings();
    if (after.location != old_location || after.site_name != old_site) {
        init_scene();  // the new site's scenery and textures
        glutSetWindowTitle(choose_window_title());
    }
    std::printf("%s\n", message.c_str());
    at_open = current_start_settings();
    chosen_aircraft = at_open.aircraft;
}

void page_flying() {
    SimSettings& s = sim_settings;
    // The Part's three sites, then every site file of the settings folder and the installed data.
    std::vector<const char*> sites = {"DAVIS", "ZAREROZI", "CAPE_COD"};
    for (const std::string& name : site_files) sites.push_back(name.c_str());
    int site = s.location - 1;
    if (s.location == SITE_FILE) {
        site = 2;
        for (std::size_t k = 0; k < site_files.size(); ++k)
            if (site_names_match(site_files[k], s.site_name)) site = int(3 + k);
    }
    if (ImGui::Combo("Site", &site, sites.data(), int(sites.size()))) {
        if (site < 3) {
            s.location = site + 1;
        } else {
            s.location = SITE_FILE;
            s.site_name = site_files[std::size_t(site - 3)];
        }
    }
    // The fields show the pilot's units; the settings stay in feet (a value is converted back only
    // when the pilot changes it).
    const bool metric = s.units == UNITS_METRIC;
    char label[64];
    std::snprintf(label, sizeof label, "Wind speed (%s)", wind_unit());
    float wind = float(shown_wind(s.wind_velocity));
    if (ImGui::InputFloat(label, &wind, metric ? 0.5f : 1.0f, metric ? 1.0f : 5.0f, "%.1f", ImGuiInputTextFlags_AutoSelectAll))
        s.wind_velocity = std::clamp(float(wind_from_shown(wind)), 0.0f, 150.0f);  // the range f3f.cfg takes
    say_place("wind_speed");
    ImGui::SliderFloat("Wind direction (degrees)", &s.wind_direction_given, -180.0f, 180.0f, "%.0f");
    ImGui::TextWrapped("0 is a wind straight from the sea onto the slope. At the sea cliff a wind from the land "
                       "(beyond 90 degrees either way) makes the slope a dynamic-soaring site.");
    bool thermals = s.thermal_density > 0.0f;
    if (ImGui::Checkbox("Thermals", &thermals)) s.thermal_density = thermals ? 0.000001f : 0.0f;
    if (thermals) {
        std::snprintf(label, sizeof label, "Thermal strength (%s)", wind_unit());
        float strength = float(shown_wind(s.thermal_strength_mean));
        if (ImGui::InputFloat(label, &strength, metric ? 0.1f : 0.5f, 1.0f, "%.1f"))
            s.thermal_strength_mean = std::clamp(float(wind_from_shown(strength)), -50.0f, 50.0f);
        const float square_feet = metric ? 10763910.4f : 27878400.0f;  // in a square kilometre, a square mile
        float per_area = s.thermal_density * square_feet;
        if (ImGui::InputFloat(metric ? "Thermals per square kilometre" : "Thermals per square mile", &per_area, 1.0f, 5.0f, "%.1f"))
            s.thermal_density = std::clamp(per_area / square_feet, 0.0f, float(most_thermal_density));
    }
    ImGui::SliderFloat("Turbulence (0 ... 3)", &s.turbulence, 0.0f, 3.0f, "%.1f");
    if (ImGui::InputInt("Air's seed (next start)", &s.seed)) s.seed = std::clamp(s.seed, 0, 2147483647);
    ImGui::SliderFloat("Wind wander (%)", &s.wind_wander_speed, 0.0f, 50.0f, "%.0f");
    ImGui::SliderFloat("Wind veer (degrees)", &s.wind_wander_direction, 0.0f, 45.0f, "%.0f");
    bool shear = s.wind_shear != 0;
    if (ImGui::Checkbox("Shear over the program's own sites", &shear)) s.wind_shear = shear ? 1 : 0;
    bool hand = s.launch_mode == LAUNCH_HAND;
    if (ImGui::Checkbox("Hand launch (else a start in the air)", &hand)) s.launch_mode = hand ? LAUNCH_HAND : LAUNCH_AIR;
    ImGui::RadioButton("Metric (m, m/s, km/h)", &s.units, UNITS_METRIC);
    ImGui::SameLine();
    ImGui::RadioButton("Imperial (ft, ft/s)", &s.units, UNITS_IMPERIAL);
    say_place("imperial");
    ImGui::RadioButton("Start on the left base", &s.start_side, 1);
    ImGui::SameLine();
    ImGui::RadioButton("Start on the right base", &s.start_side, 0);
}

void page_glider() {
    for (const std::string& g : gliders) {
        if (ImGui::Selectable(g.c_str(), g == chosen_aircraft)) {
            chosen_aircraft = g;
            read_glider_notes(g);
        }
    }
    ImGui::Separator();
    // Ballast: in the pilot's units, kept in lb; carried from the next start (R or Apply).
    SimSettings& s = sim_settings;
    const bool metric = s.units == UNITS_METRIC;
    char label[64];
    std::snprintf(label, sizeof label, "Ballast (%s)", mass_unit());
    float ballast = float(shown_mass(s.ballast));
    if (ImGui::InputFloat(label, &ballast, metric ? 0.1f : 0.25f, metric ? 0.5f : 1.0f, "%.2f"))
        s.ballast = std::clamp(float(mass_from_shown(ballast)), 0.0f, 3.3f);  // the range f3f.cfg takes
    say_place("ballast");
    ImGui::TextWrapped("At the centre of gravity, from the next start (R or Apply); 0 to %.1f %s.", shown_mass(3.3),
                       mass_unit());
    if (!glider_setup.empty()) {
        ImGui::Separator();
        ImGui::TextUnformatted("Its transmitter set-up (the model memory every input flies through):");
        for (const std::string& t : glider_setup) ImGui::TextWrapped("%s", t.c_str());
    }
    ImGui::Separator();
    for (const std::string& n : glider_notes) ImGui::TextWrapped("%s", n.c_str());
}

void page_controls() {
    SimSettings& s = sim_settings;
    const char* methods[] = {"none", "KEYBOARD", "MOUSE", "JOYSTICK_2", "JOYSTICK_3", "JOYSTICK_4", "RCTRAN",
                             "SERIAL", "PARALLEL1", "PARALLEL2", "PARALLEL3", "AUDIO", "USB"};
    ImGui::Combo("Input (at the next start)", &s.input_method, methods, 13);
    const char* modes[] = {"MODE2", "MODE1"};
    ImGui::Combo("Stick mode", &s.radio_style, modes, 2);
    const char* makes[] = {"FUTABA", "AIRTRONICS", "HITEC", "JR", "MULTIPLEX"};
    ImGui::Combo("Radio make", &s.radio_type, makes, 5);
    ImGui::InputInt("USB aileron axis", &s.usb_axis_aileron);
    ImGui::InputInt("USB elevator axis", &s.usb_axis_elevator);
    ImGui::InputInt("USB rudder axis", &s.usb_axis_rudder);
    ImGui::InputInt("USB throttle axis", &s.usb_axis_throttle);
    ImGui::InputInt("USB flap axis", &s.usb_axis_flap);
    for (int* axis : {&s.usb_axis_aileron, &s.usb_axis_elevator, &s.usb_axis_rudder, &s.usb_axis_throttle, &s.usb_axis_flap})
        *axis = std::clamp(*axis, -1, usb_axis_capacity - 1);  // -1 none, as the settings file takes them
    int* reversals[5] = {&s.usb_reverse_aileron, &s.usb_reverse_elevator, &s.usb_reverse_rudder, &s.usb_reverse_throttle,
                         &s.usb_reverse_flap};
    const char* reversal_names[5] = {"Reverse aileron", "Reverse elevator", "Reverse rudder", "Reverse throttle",
                                     "Reverse flap"};
    for (int k = 0; k < 5; ++k) {
        bool reversed = *reversals[k] != 0;
        if (k > 0 && k != 4) ImGui::SameLine();  // the sticks on a line, the flap below
        if (ImGui::Checkbox(reversal_names[k], &reversed)) *reversals[k] = reversed ? 1 : 0;
    }
    ImGui::TextWrapped("Flaps from the keys with any input: [ a step toward reflex, ] toward camber; B held: crow.");
    ImGui::SliderFloat("USB dead band (%)", &s.usb_deadband, 0.0f, 20.0f, "%.0f");
    if (ImGui::Button("Calibrate the USB transmitter")) {
        toggle_menu();
        start_calibration();
    }
    ImGui::SliderFloat("Expo aileron (%)", &s.expo_aileron, 0.0f, 100.0f, "%.0f");
    ImGui::SliderFloat("Expo elevator (%)", &s.expo_elevator, 0.0f, 100.0f, "%.0f");
    ImGui::SliderFloat("Expo rudder (%)", &s.expo_rudder, 0.0f, 100.0f, "%.0f");
    ImGui::SliderFloat("Rate aileron (%)", &s.rate_aileron, 10.0f, 200.0f, "%.0f");
    ImGui::SliderFloat("Rate elevator (%)", &s.rate_elevator, 10.0f, 200.0f, "%.0f");
    ImGui::SliderFloat("Rate rudder (%)", &s.rate_rudder, 10.0f, 200.0f, "%.0f");
    ImGui::SliderFloat("Second rate aileron (%)", &s.rate2_aileron, 10.0f, 200.0f, "%.0f");
    ImGui::SliderFloat("Second rate elevator (%)", &s.rate2_elevator, 10.0f, 200.0f, "%.0f");
    ImGui::SliderFloat("Second rate rudder (%)", &s.rate2_rudder, 10.0f, 200.0f, "%.0f");
    ImGui::InputInt("USB button: reset (R)", &s.usb_button_reset);
    ImGui::InputInt("USB button: restart the run (F)", &s.usb_button_restart);
    ImGui::InputInt("USB switch: second rates", &s.usb_button_rates);
    ImGui::InputInt("USB button: launch (Space)", &s.usb_button_launch);
    for (int* button : {&s.usb_button_reset, &s.usb_button_restart, &s.usb_button_rates, &s.usb_button_launch})
        *button = std::clamp(*button, -1, usb_button_capacity - 1);
}

void page_view() {
    SimSettings& s = sim_settings;
    if (ImGui::SliderFloat("Field of view (degrees)", &s.field_of_view, 5.0f, 65.0f, "%.0f")) update_projection();
    bool textures = s.use_textures == 1;
    if (ImGui::Checkbox("Textures (at the next start)", &textures)) s.use_textures = textures ? 1 : 0;
    bool flat = s.shading == SHADING_FLAT;
    if (ImGui::Checkbox("Flat shading", &flat)) {
        s.shading = flat ? SHADING_FLAT : SHADING_SMOOTH;
        glShadeModel(flat ? GL_FLAT : GL_SMOOTH);
    }
    bool aids = s.training_mode == 1;
    if (ImGui::Checkbox("Training aids (stall and thermal markers)", &aids)) s.training_mode = aids ? 1 : 0;
    if (ImGui::Button("Full screen on / off")) glutFullScreenToggle();
}

void page_sound() {
    SimSettings& s = sim_settings;
    bool on = s.sound == 1;
    if (ImGui::Checkbox("Base calls", &on)) s.sound = on ? 1 : 0;
    if (ImGui::SliderInt("Volume", &s.sound_volume, 0, 100)) cue_mixer.volume = s.sound_volume / 100.0f;
    char device[128];
    std::snprintf(device, sizeof device, "%s", s.sound_device.c_str());
    if (ImGui::InputText("Device (at the next start)", device, sizeof device)) s.sound_device = device;
}

void page_runs() {
    if (best_run.known)
        ImGui::Text("Best run here: %d.%02d s, %d penalties (%s)", best_run.final_time_ms / 1000,
                    best_run.final_time_ms % 1000 / 10, best_run.penalties, best_file_name().c_str());
    else
        ImGui::Text("No best run yet for this site and wind.");
    ImGui::Separator();
    ImGui::Text("The last runs (f3f_score.txt):");
    for (auto it = last_runs.rbegin(); it != last_runs.rend(); ++it) ImGui::TextUnformatted(it->c_str());
}

}  // namespace

void menu_init() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the working folder
    ImGui::StyleColorsDark();
    ImGui_ImplGLUT_Init();
    ImGui_ImplOpenGL2_Init();
    initialised = true;
}

void toggle_menu() {
    if (!initialised) return;
    if (!menu_open) {
        menu_open = true;
        pause_simulation();
        glutIdleFunc(nullptr);
        at_open = current_start_settings();
        settings_at_open = sim_settings;
        chosen_aircraft = at_open.aircraft;
        find_gliders();
        find_site_files();
        say_lists();
        read_glider_notes(chosen_aircraft);
        read_last_runs();
        message.clear();
        frames_since_open = 0;
    } else {
        note_pilot_changes();
        if (mapping_changed && usb_calibration_in_use()) write_usb_calibration();
        mapping_changed = false;
        apply_restart_changes();
        menu_open = false;
        resume_simulation();
        glutIdleFunc(menu_idle_function);
    }
    glutPostRedisplay();
}

// The room the labels need: the widest of the labels the pages show, with a little to spare.
float label_width() {
    static const char* const widest[] = {"Thermals per square kilometre", "Reverse throttle", "USB button: restart the run (F)",
                                         "Hand launch (else a start in the air)", "Shear over the program's own sites"};
    float most = 0.0f;
    for (const char* label : widest) most = std::max(most, ImGui::CalcTextSize(label).x);
    return most + 2.0f * ImGui::GetStyle().ItemInnerSpacing.x + ImGui::GetFontSize();
}

// The keys and buttons, in a window of their own over the flight.
void draw_help_window() {
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const float margin = 20.0f;
    ImGui::SetNextWindowPos(ImVec2(screen.x - margin, margin), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(200.0f, 100.0f), ImVec2(screen.x - 2 * margin, screen.y - 2 * margin));
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin("Keys and buttons: F1 or h closes", nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing);
    if (ImGui::BeginTable("keys", 2)) {
        for (int k = 0; k < key_help_count; ++k) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::TextUnformatted(key_help[k].keys);
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(key_help[k].action);
        }
        ImGui::EndTable();
    }
    ImGui::End();
}

void draw_menu() {
    // A window that sizes itself to its text shows from its second frame: a paused flight draws
    // only on events, so the first frames ask for the next.
    static int help_frames = 0;
    if (!help_shown) help_frames = 0;
    if (!menu_open && !help_shown) return;
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGLUT_NewFrame();
    if (!menu_open) {
        if (++help_frames < 4) glutPostRedisplay();
        draw_help_window();
        ImGui::Render();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        glPopAttrib();
        return;
    }
    // The flight's screen dimmed under the menu: its texts do not stand beside the menu's.
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), screen, IM_COL32(0, 0, 0, 170));
    // The window fits the screen, 760 by 560 at most (an 800 by 600 window holds it whole); each
    // page scrolls inside it.
    const float margin = 20.0f;
    ImGui::SetNextWindowPos(ImVec2(margin, margin), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(std::max(320.0f, std::min(760.0f, screen.x - 2 * margin)),
                                    std::max(240.0f, std::min(560.0f, screen.y - 2 * margin))),
                             ImGuiCond_Always);
    ImGui::Begin("F3F simulator: Tab closes", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize);
    if (ImGui::BeginTabBar("pages")) {
        // Each page scrolls in its own region, so that the buttons below stay in sight.
        const float footer = 2.0f * ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y;
        const struct {
            const char* name;
            void (*draw)();
        } pages[] = {{"Flying", page_flying}, {"Glider", page_glider}, {"Controls", page_controls},
                     {"View", page_view},     {"Sound", page_sound},   {"Runs", page_runs}};
        for (const auto& page : pages) {
            if (!ImGui::BeginTabItem(page.name)) continue;
            ImGui::BeginChild("page", ImVec2(0.0f, -footer));
            // The fields take what the longest label leaves: no label is cut.
            ImGui::PushItemWidth(-label_width());
            page.draw();
            ImGui::PopItemWidth();
            ImGui::EndChild();
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::Separator();
    if (ImGui::Button("Apply")) apply_restart_changes();
    say_place("apply");
    ImGui::SameLine();
    if (ImGui::Button("Save to f3f.cfg")) {
        std::string why;
        note_pilot_changes();
        message = write_config_file(settings_file("f3f.cfg").c_str(), pilot_changes, &why) ? "Saved to f3f.cfg."
                                                                                           : "Not saved: " + why + ".";
        std::printf("Menu: %s\n", message.c_str());
    }
    say_place("save");
    ImGui::SameLine();
    if (ImGui::Button("Close")) {
        ImGui::End();
        ImGui::Render();
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        toggle_menu();
        return;
    }
    if (!message.empty()) ImGui::TextWrapped("%s", message.c_str());
    if (++frames_since_open < 4) glutPostRedisplay();  // the idle call is off while the menu is open
    if (std::getenv("F3F_MENU_GEOMETRY") && !geometry_said && frames_since_open >= 3) {
        geometry_said = true;
        std::fflush(stdout);
    }
    ImGui::End();
    ImGui::Render();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glPopAttrib();
}

bool menu_keyboard(unsigned char key, int x, int y) {
    if (!menu_open) return false;
    if (key == 27) {  // Esc closes the menu first
        toggle_menu();
        return true;
    }
    ImGui_ImplGLUT_KeyboardFunc(key, x, y);
    glutPostRedisplay();
    return true;
}

bool menu_special(int key, int x, int y) {
    if (!menu_open) return false;
    ImGui_ImplGLUT_SpecialFunc(key, x, y);
    glutPostRedisplay();
    return true;
}

bool menu_mouse(int button, int state, int x, int y) {
    if (!menu_open) return false;
    // The wheel's notches (buttons 3 and 4) scroll the page under the pointer.
    if ((button == 3 || button == 4) && state == GLUT_DOWN) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(float(x), float(y));
        io.MouseWheel += button == 3 ? 1.0f : -1.0f;
        glutPostRedisplay();
        return true;
    }
    ImGui_ImplGLUT_MouseFunc(button, state, x, y);
    glutPostRedisplay();
    return true;
}

bool menu_motion(int x, int y) {
    if (!menu_open) return false;
    ImGui_ImplGLUT_MotionFunc(x, y);
    glutPostRedisplay();
    return true;
}

void menu_reshape(int width, int height) {
    if (initialised) ImGui_ImplGLUT_ReshapeFunc(width, height);
}
