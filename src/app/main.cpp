// The program: start-up in its order, then the window toolkit's main loop.
#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/callbacks.h"
#include "app/keys.h"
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

void use_sound_card_input();  // platform/alsa_wave_input.cpp
void use_alsa_sound_out();    // platform/alsa_sound_out.cpp
void use_sdl_usb_joystick();  // platform/sdl_usb_joystick.cpp

namespace {
int toolkit_elapsed_ms() { return glutGet(GLUT_ELAPSED_TIME); }

// For measuring start-up: F3F_EXIT_AFTER_FIRST_FRAME set ends the program once the first frame
// is on the screen.
void swap_and_exit() {
    glutSwapBuffers();
    glFinish();
    std::exit(0);
}
}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // every message reaches the console as it is printed
    // --calibrate (anywhere on the command line) starts with the USB transmitter's calibration;
    // it is taken out so that the first argument still names the aircraft file.
    bool calibrate = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--calibrate") == 0) calibrate = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    reset_program_state();
    use_system_clock();
    use_sound_card_input();
    use_alsa_sound_out();
    read_startup_files(argc, argv);

    char game_mode[32];
    std::snprintf(game_mode, sizeof game_mode, "%ix%i:%i@%i", sim_settings.x_resolution,
                  sim_settings.y_resolution, sim_settings.color_depth, sim_settings.refresh_rate);

    glutInit(&argc, argv);
    // Multisampling where the display offers it, so that the thin parts of the glider do not
    // shimmer; else the plain mode.
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE);
    const bool multisample = glutGet(GLUT_DISPLAY_MODE_POSSIBLE) != 0;
    if (!multisample) glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    platform_clock.elapsed_ms = toolkit_elapsed_ms;
    const char* title = choose_window_title();  // location 0 is CAPE_COD in both branches
    bool windowed = sim_settings.fullscreen != 1;
    if (!windowed) {
        glutGameModeString(game_mode);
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
        glutInitWindowSize(sim_settings.x_resolution, sim_settings.y_resolution);
        glutCreateWindow(title);
    }
    rctran_fallback();
    if (multisample) glEnable(0x809D /* GL_MULTISAMPLE */);

    init_scene();
    menu_init();
    draw_over_frame = draw_menu;  // the menu over every frame, before it is shown
    menu_idle_function = idle_callback;
    review_run = [] { return review_stored_recording(); };
    init_thermals();
    init_sky_geometry();
    reset_flight();

    if (std::getenv("F3F_EXIT_AFTER_FIRST_FRAME")) show_frame = swap_and_exit;
    glutDisplayFunc(display_callback);
    glutReshapeFunc(reshape_callback);
    glutKeyboardFunc(keyboard_callback);
    glutSpecialFunc(special_callback);
    glutMouseFunc(mouse_callback);
    if (sim_settings.input_method == INPUT_USB || calibrate) {
        if (sim_settings.input_method != INPUT_USB) {
            std::printf("--calibrate is for input_method USB; it is used for this start.\n");
            sim_settings.input_method = INPUT_USB;
        }
        use_sdl_usb_joystick();
        usb_start();
    }
    if (sim_settings.input_method == INPUT_MOUSE || sim_settings.input_method == INPUT_USB ||
        sim_settings.zoom_control == ZOOM_MOUSE) {
        glutMotionFunc(motion_callback);
        glutPassiveMotionFunc(motion_callback);
    }
    const int method = sim_settings.input_method;
    if (method == INPUT_JOYSTICK_2 || method == INPUT_JOYSTICK_3 || method == INPUT_JOYSTICK_4) {
        if (method == INPUT_JOYSTICK_4) open_joystick_fourth_axis();
        glutJoystickFunc(joystick_callback, 30);
    }
    reset_f3f_run();
    coach_start();
    if (calibrate) start_calibration();
    glutIdleFunc(idle_callback);
    std::fflush(stdout);
    glutMainLoop();
    return 0;
}
