#include "render/text.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>
#include <cstdio>

#include "app/keys.h"
#include "recording/recording.h"
#include "coach/coach.h"
#include "input/usb_calibration.h"
#include "f3f/f3f_run.h"
#include "fdm/generic.h"
#include "settings/settings.h"

void draw_text(float x, float y, const char* text) { draw_text_rgb(x, y, text, 1.0f, 1.0f, 1.0f); }

void draw_text_rgb(float x, float y, const char* text, float r, float g, float b) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, window_width, 0, window_height);
    glDisable(GL_LIGHTING);
    // Texts lie over the scene: a glider landed near the pilot must not hide them.
    const GLboolean depth_test = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glColor3f(r, g, b);
    glRasterPos2i(static_cast<int>(x), static_cast<int>(y));
    for (const char* c = text; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, static_cast<unsigned char>(*c));
    if (depth_test) glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);  // the frame ends with lighting on
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void compose_wind_line(char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "Wind=%3.1f ft/s %3.1f deg", double(sim_settings.wind_velocity),
                  double(sim_settings.wind_direction));
}

void draw_frame_texts() {
    const int w = window_width, h = window_height;
    const Generic& g = generic_;
    char text[256];
    draw_text(float(w / 4), float(h - 40), f3f_status_text);
    // The coach: the split beside the leg line, green ahead of the best run, red behind it.
    if (coach_split_text[0] && run_started == 1 && run_finished == 0) {
        const auto width = [](const char* t) {
            return glutBitmapLength(GLUT_BITMAP_TIMES_ROMAN_24, reinterpret_cast<const unsigned char*>(t));
        };
        // After the leg line when it fits before the clock, else under the leg line's start.
        float x = float(w / 4 + width(f3f_status_text) + 20), y = float(h - 40);
        if (x + width(coach_split_text) > w - 160) {
            x = float(w / 4);
            y = float(h - 100);
        }
        if (coach_split_ahead)
            draw_text_rgb(x, y, coach_split_text, 0.2f, 1.0f, 0.3f);
        else
            draw_text_rgb(x, y, coach_split_text, 1.0f, 0.25f, 0.2f);
    }
    draw_text(float(w - 150), float(h - 40), f3f_clock_text);
    draw_text(40.0f, float(h - 40), replay_label);
    draw_text(40.0f, float(h - 80), stored_file_label);
    if (sim_settings.flight_record_mode == 1) {
        std::snprintf(text, sizeof text, "(H=%3.1f)", g.field_position_v[2]);
        draw_text(float(w / 3), float(h - 80), text);
        std::snprintf(text, sizeof text, "(V=%3.1f)", g.ground_speed);
        draw_text(float(w / 3 + 120), float(h - 80), text);
        std::snprintf(text, sizeof text, "(D=%3.1f)", g.track_angle);
        draw_text(float(w / 3 + 240), float(h - 80), text);
        write_frame_log_line();
    } else {
        compose_wind_line(text, sizeof text);
        draw_text(float(w / 3), float(h - 70), text);
    }
    if (calibration_active()) {
        // The calibration's prompt and the live axes.
        draw_text(40.0f, float(h - 130), calibration_prompt());
        for (int a = 0; a < calibration.axis_count; ++a) {
            std::snprintf(text, sizeof text, "axis %d: %+6d  (%+6d ... %+6d)", a, calibration.now[a],
                          calibration.low[a] <= calibration.high[a] ? calibration.low[a] : 0,
                          calibration.low[a] <= calibration.high[a] ? calibration.high[a] : 0);
            draw_text(40.0f, float(h - 170 - 30 * a), text);
        }
    }
    if (run_finished == 1) {
        // The coach's table of the legs against the best run, left of the lap lines.
        for (int i = 0; i < coach_table_count; ++i)
            draw_text(40.0f, float(h - 130 - 30 * i), coach_table[i]);
        for (int k = 1; k <= 10; ++k) {
            const int leg = crossing_times[k] - crossing_times[k - 1];
            std::snprintf(text, sizeof text, "Lap: %d, time: %d.%02d", k, leg / 1000, leg % 1000 / 10);
            draw_text(float(w - 220), float(h - 80 - 40 * (k - 1)), text);
        }
    }
}
