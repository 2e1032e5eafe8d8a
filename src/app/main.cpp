// The program: start-up in its order, then the window toolkit's main loop.
#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>
#include <vector>

#include "app/callbacks.h"
#include "app/keys.h"
#include "render/text.h"
#include "environment/flying_site.h"
#include "environment/flow_cache.h"
#include "app/startup.h"
#include "input/usb_input.h"
#include "coach/coach.h"
#include "environment/thermals.h"
#include "f3f/f3f_run.h"
#include "fdm/flight_model.h"
#include "platform/clock.h"
#include "platform/joystick_axis.h"
#include "platform/wave_input.h"
#include "render/display.h"
#include "app/menu.h"
#include "review/run_review.h"
#include "render/scene.h"
#include "settings/settings.h"
#include "util/command_line.h"
#include "util/file_write.h"

// Declared here instead of through a header. main calls the two sound functions before the
// start-up files are read, and the joystick one only when the input is USB or --calibrate was
// given.
void use_sound_card_input();  // platform/alsa_wave_input.cpp
void use_alsa_sound_out();    // platform/alsa_sound_out.cpp
void use_sdl_usb_joystick();  // platform/sdl_usb_joystick.cpp

namespace {
// Counts in milliseconds from glutInit, so main installs it as the platform clock's source only
// after that call.
int toolkit_elapsed_ms() { return glutGet(GLUT_ELAPSED_TIME); }

// For measuring start-up: F3F_EXIT_AFTER_FIRST_FRAME set ends the program once the first frame
// is on the screen.
void swap_and_exit() {
    // The swap alone only queues the frame; glFinish waits until the drawing is done, so the time
    // to the exit includes it.
    glutSwapBuffers();
    glFinish();
    std::exit(0);
}

const char* const usage_text =
    "usage: f3f [aircraft-file] [--calibrate] [toolkit options: -geometry WxH+X+Y, -display NAME, -iconic,\n"
    "           -direct, -indirect, -gldebug, -sync]\n"
    "       f3f --help | --version\n";

void print_help() {
    std::printf("f3f: the F3F slope simulator. Fly a radio-controlled glider along the slope and race F3F runs.\n%s",
                usage_text);
    std::printf(
        "\n"
        "  aircraft-file   the glider (default k2-f3f.air; trainer.air for a first flight)\n"
        "  --calibrate     start with the calibration of the USB transmitter\n"
        "  --help, --version\n"
        "\n"
        "Keys and buttons (F1 or h shows them in the program):\n");
    // The same table feeds the help window in the menu code, so a key added there shows in both
    // places. A key text longer than 15 characters pushes its action to the right and is not cut.
    for (int k = 0; k < key_help_count; ++k) std::printf("  %-15s %s\n", key_help[k].keys, key_help[k].action);
    std::printf(
        "Files: f3f.cfg and everything else in the working folder when it holds f3f.cfg; else your\n"
        "settings in $XDG_CONFIG_HOME/f3f (~/.config/f3f), your runs in $XDG_DATA_HOME/f3f\n"
        "(~/.local/share/f3f) and the shipped data from the installed data folder.\n");
}

// The window toolkit's own options and whether each takes a value.
bool toolkit_option(const char* arg, bool* takes_value) {
    // Matching is by the whole word, so -geometry=800x600 is not taken as a toolkit option.
    // takes_value is written only when the result is true.
    static const char* const with_value[] = {"-geometry", "-display"};
    static const char* const alone[] = {"-iconic", "-direct", "-indirect", "-gldebug", "-sync"};
    for (const char* o : with_value)
        if (std::strcmp(arg, o) == 0) return *takes_value = true;
    for (const char* o : alone)
        if (std::strcmp(arg, o) == 0) {
            *takes_value = false;
            return true;
        }
    return false;
}

[[noreturn]] void bad_command_line(const std::string& problem) {
    std::fprintf(stderr, "f3f: %s\n%s", problem.c_str(), usage_text);
    std::exit(2);
}
}  // namespace

// Splits the command line, reads the start-up files, opens a full-screen mode or a window, then
// sets up what needs the GL context, registers the callbacks and enters the toolkit's loop. The
// order matters: GL calls need a current window, and the callbacks belong to the window that is
// current when they are registered.
int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // every message reaches the console as it is printed
    // The toolkit's options go to the toolkit; the rest is the program's.
    std::vector<char*> toolkit = {argv[0]}, own = {argv[0]};
    bool geometry = false;
    // For "f3f -geometry 800x600 --calibrate trainer.air", toolkit gets the name, -geometry and
    // 800x600, and own gets the name, --calibrate and trainer.air.
    for (int i = 1; i < argc; ++i) {
        bool takes_value = false;
        if (std::strcmp(argv[i], "--") == 0) {
            // The "--" itself is copied too, so that getopt_long also stops looking for options
            // there.
            for (; i < argc; ++i) own.push_back(argv[i]);
            break;
        }
        if (!toolkit_option(argv[i], &takes_value)) {
            own.push_back(argv[i]);
            continue;
        }
        // Tested before the value is fetched with ++i below, which would otherwise step onto the
        // null that ends argv.
        if (takes_value && i + 1 >= argc) bad_command_line(std::string(argv[i]) + " needs a value");
        geometry = geometry || std::strcmp(argv[i], "-geometry") == 0;
        toolkit.push_back(argv[i]);
        if (takes_value) toolkit.push_back(argv[++i]);
    }
    // Counted before the closing null is added: like argv, the array ends in a null that the count
    // leaves out.
    int own_count = int(own.size());
    own.push_back(nullptr);
    bool calibrate = false;
    static const option options[] = {{"calibrate", no_argument, nullptr, 'c'},
                                     {"help", no_argument, nullptr, 'h'},
                                     {"version", no_argument, nullptr, 'V'},
                                     {nullptr, 0, nullptr, 0}};
    // Silences getopt's own messages; problems are reported through bad_command_line, with the
    // usage text and exit status 2.
    opterr = 0;
    std::string refused;
    if (!check_options(own_count, own.data(), "", options, &refused)) bad_command_line(refused);
    // getopt_long moves the plain arguments behind the options, so after the loop optind is the
    // index of the first aircraft file. Help and version return here, before any file is read or
    // window opened.
    for (int c; (c = getopt_long(own_count, own.data(), "", options, nullptr)) != -1;) {
        if (c == 'c') calibrate = true;
        else if (c == 'h') {
            print_help();
            return 0;
        } else if (c == 'V') {
            std::printf("f3f %s\n", F3F_VERSION);
            return 0;
        } else {
            bad_command_line("unknown option " + std::string(own[optind - 1]));
        }
    }
    if (own_count - optind > 1) bad_command_line("only one aircraft file may be given");
    // The start-up reads the aircraft file from the first argument, as it always has.
    std::vector<char*> startup_args = {argv[0]};
    if (optind < own_count) startup_args.push_back(own[optind]);
    startup_args.push_back(nullptr);
    // Leaves out the closing null: 2 with an aircraft file, 1 without.
    int startup_count = int(startup_args.size()) - 1;
    int toolkit_count = int(toolkit.size());
    toolkit.push_back(nullptr);
    remove_scratch_file_on_signals();  // a write cut short by a signal leaves no scratch file
    reset_program_state();
    use_system_clock();
    use_sound_card_input();
    use_alsa_sound_out();
    read_startup_files(startup_count, startup_args.data());

    char game_mode[32];
    // For example 1024x768:32@60 for a width of 1024, a height of 768, 32 bits of colour and 60
    // Hz, the form glutGameModeString takes.
    std::snprintf(game_mode, sizeof game_mode, "%ix%i:%i@%i", sim_settings.x_resolution,
                  sim_settings.y_resolution, sim_settings.color_depth, sim_settings.refresh_rate);

    // Takes the options it knows out of the array and lowers the count, hence the variable passed
    // by address.
    glutInit(&toolkit_count, toolkit.data());
    // Multisampling where the display offers it, so that the thin parts of the glider do not
    // shimmer; else the plain mode.
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE);
    // The query judges the display mode set just above, so it must come before the plain mode
    // replaces it.
    const bool multisample = glutGet(GLUT_DISPLAY_MODE_POSSIBLE) != 0;
    if (!multisample) glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    platform_clock.elapsed_ms = toolkit_elapsed_ms;
    const char* title = choose_window_title();  // location 0 is CAPE_COD in both branches
    bool windowed = sim_settings.fullscreen != 1;
    if (!windowed) {
        glutGameModeString(game_mode);
        // A successful glutEnterGameMode makes its own window. If any of the three tests fails,
        // windowed turns true and the block below opens an ordinary one.
        if (glutGameModeGet(GLUT_GAME_MODE_POSSIBLE) && glutEnterGameMode() != 0 &&
            glutGameModeGet(GLUT_GAME_MODE_ACTIVE)) {
            std::printf("Starting fullscreen in video mode %s\n", game_mode);
            glutSetCursor(GLUT_CURSOR_NONE);
        } else {
            std::printf("Cannot enter full-screen mode %s; opening a window instead.\n", game_mode);
            windowed = true;
        }
    }
    if (windowed) {
        // glutInit has already stored the size from -geometry, and this call would overwrite it.
        if (!geometry) glutInitWindowSize(sim_settings.x_resolution, sim_settings.y_resolution);  // -geometry wins
        glutCreateWindow(title);
    }
    rctran_fallback();
    if (multisample) glEnable(0x809D /* GL_MULTISAMPLE */);

    init_scene();
    // A site's flow worked out at this start (none kept from an earlier one) is said on the screen.
    if (slope_flow_solves > 0 && site_file_flown()) {
        std::snprintf(screen_notice, sizeof screen_notice, "The wind's flow over %s was worked out (kept for the next start)",
                      location_name().c_str());
        screen_notice_frames = 300;
    }
    menu_init();
    draw_over_frame = draw_menu;  // the menu over every frame, before it is shown
    // toggle_menu hands this pointer to glutIdleFunc when the menu closes; left null, the flight
    // would stay still after the first close.
    menu_idle_function = idle_callback;
    review_run = [] { return review_stored_recording(); };
    init_thermals();
    init_sky_geometry();
    reset_flight();

    // Only the variable's presence counts, not its value.
    if (std::getenv("F3F_EXIT_AFTER_FIRST_FRAME")) show_frame = swap_and_exit;
    glutDisplayFunc(display_callback);
    glutReshapeFunc(reshape_callback);
    glutKeyboardFunc(keyboard_callback);
    glutKeyboardUpFunc(keyboard_up_callback);
    glutSpecialFunc(special_callback);
    glutMouseFunc(mouse_callback);
    if (sim_settings.input_method == INPUT_USB || calibrate) {
        if (sim_settings.input_method != INPUT_USB) {
            std::printf("--calibrate is for input_method USB; it is used for this start.\n");
            // Changed before the tests below, which choose the pointer and joystick callbacks by
            // input method: with JOYSTICK_3 in the settings, --calibrate leaves the toolkit's
            // joystick callback unregistered. The menu saves only keys changed while it is open,
            // so this override does not reach f3f.cfg by itself.
            sim_settings.input_method = INPUT_USB;
        }
        use_sdl_usb_joystick();
        usb_start();
    }
    if (sim_settings.input_method == INPUT_MOUSE || sim_settings.input_method == INPUT_USB ||
        sim_settings.zoom_control == ZOOM_MOUSE) {
        // One callback serves both cases, so the pointer acts the same with a button held or not.
        glutMotionFunc(motion_callback);
        glutPassiveMotionFunc(motion_callback);
    }
    const int method = sim_settings.input_method;
    if (method == INPUT_JOYSTICK_2 || method == INPUT_JOYSTICK_3 || method == INPUT_JOYSTICK_4) {
        if (method == INPUT_JOYSTICK_4) open_joystick_fourth_axis();
        // The toolkit polls the joystick every 30 milliseconds.
        glutJoystickFunc(joystick_callback, 30);
    }
    reset_f3f_run();
    coach_start();
    // Comes after usb_start above, which --calibrate has made sure was called.
    if (calibrate) start_calibration();
    glutIdleFunc(idle_callback);
    std::fflush(stdout);
    // With freeglut's default close action the process exits inside this call, so clean-up placed
    // after it would not run.
    glutMainLoop();
    return 0;
}
