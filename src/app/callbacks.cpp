#include "app/callbacks.h"

#include <GL/freeglut.h>
#include <cstdlib>

#include "recording/flight_log.h"
#include "app/idle_loop.h"
#include "app/keys.h"
#include "coach/coach.h"
#include "input/controls.h"
#include "platform/joystick_axis.h"
#include "render/display.h"
#include "app/menu.h"
#include "settings/settings.h"

void idle_callback() {
    run_idle_frame(glutGet(GLUT_ELAPSED_TIME));
    glutPostRedisplay();
}

void reshape_callback(int width, int height) {
    window_width = width;
    window_height = height;
    menu_reshape(width, height);
    update_projection();
}

void keyboard_callback(unsigned char key, int x, int y) {
    if (key == '\t') {  // Tab: the menu
        toggle_menu();
        return;
    }
    if (menu_keyboard(key, x, y)) return;
    const KeyEffect effect = apply_key(key);
    glutPostRedisplay();  // the help and the texts show at once, a paused flight too
    switch (effect) {
    case KEY_QUIT:
        glutDestroyWindow(1);
        if (glutGameModeGet(GLUT_GAME_MODE_ACTIVE)) glutLeaveGameMode();
        if (sim_settings.flight_record_mode == 1) close_flight_log();
        coach_stop();
        std::exit(0);
    case KEY_PROJECTION_CHANGED:
        update_projection();
        break;
    case KEY_NOTHING:
        break;
    }
}

void keyboard_up_callback(unsigned char key, int, int) { apply_key_release(key); }

void special_callback(int key, int x, int y) {
    if (menu_special(key, x, y)) return;
    switch (key) {
    case GLUT_KEY_F1:
        help_shown = !help_shown;
        glutPostRedisplay();
        break;
    case GLUT_KEY_LEFT: apply_arrow_key(ARROW_LEFT); break;
    case GLUT_KEY_UP: apply_arrow_key(ARROW_UP); break;
    case GLUT_KEY_RIGHT: apply_arrow_key(ARROW_RIGHT); break;
    case GLUT_KEY_DOWN: apply_arrow_key(ARROW_DOWN); break;
    default: break;
    }
}

void mouse_callback(int button, int state, int x, int y) {
    if (menu_mouse(button, state, x, y)) return;
    // The wheel's notches come as buttons 3 and 4: they are no button of the flight's.
    if (button != GLUT_LEFT_BUTTON && button != GLUT_RIGHT_BUTTON && button != GLUT_MIDDLE_BUTTON) return;
    const int toolkit_button = button == GLUT_LEFT_BUTTON ? BUTTON_LEFT
                               : button == GLUT_RIGHT_BUTTON ? BUTTON_RIGHT
                                                             : BUTTON_MIDDLE;
    const int action = apply_mouse_button(toolkit_button, state == GLUT_DOWN);
    if (action > 0) glutIdleFunc(idle_callback);
    if (action < 0) glutIdleFunc(nullptr);
}

void motion_callback(int x, int y) {
    if (menu_motion(x, y)) return;
    if (apply_pointer(x, y)) update_projection();
}

void joystick_callback(unsigned int, int x, int y, int z) {
    apply_joystick(x, y, z, joystick_fourth_axis());
}
