#include "render/text.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>
#include <algorithm>
#include <cstdio>

#include "platform/window_size.h"
#include "recording/recording.h"
#include "coach/coach.h"
#include "environment/day_wind.h"
#include "input/usb_calibration.h"
#include "f3f/f3f_run.h"
#include "fdm/generic.h"
#include "settings/settings.h"
#include "settings/units.h"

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
    // A dark outline first, one pixel around every glyph, so the text reads on sky, cloud and
    // ground alike; then the text itself.
    static const int ring[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    glColor3f(0.0f, 0.0f, 0.0f);
    for (const auto& o : ring) {
        glRasterPos2i(static_cast<int>(x) + o[0], static_cast<int>(y) + o[1]);
        for (const char* c = text; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, static_cast<unsigned char>(*c));
    }
    glColor3f(r, g, b);
    glRasterPos2i(static_cast<int>(x), static_cast<int>(y));
    for (const char* c = text; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, static_cast<unsigned char>(*c));
    if (depth_test) glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);  // the frame ends with lighting on
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void compose_wind_line(char* out, int size) {
    // What the contest's anemometer shows: the wind of the last 20 s, its direction as the pilot
    // gives it (0 straight from the sea, 180 from the land: the stored one less 270, in -180 ...
    // 180; a dynamic-soaring day reads 180). Until it has its 20 s, the settings' wind.
    double direction = wind_direction_from_normal();
    double speed = sim_settings.wind_velocity;
    if (anemometer_full()) {
        speed = anemometer_speed();
        direction = anemometer_direction();
    }
    std::snprintf(out, static_cast<std::size_t>(size), "Wind=%3.1f %s %3.1f deg%s", shown_wind(speed), wind_unit(), direction,
                  wind_out_of_limits ? "  Wind out of limits: in a contest this run would be re-flown" : "");
}

namespace {

int width_of(const char* t) {
    return glutBitmapLength(GLUT_BITMAP_TIMES_ROMAN_24, reinterpret_cast<const unsigned char*>(t));
}

// The frame's composed texts, kept for the frame being drawn.
char wind_text[96], h_text[32], v_text[32], d_text[32], axis_texts[usb_axis_capacity][80];

}  // namespace

int layout_frame_texts(PlacedText* out, int capacity) {
    const int w = window_width, h = window_height;
    const Generic& g = generic_;
    int n = 0;
    auto place = [&](float x, float y, const char* text, float r = 1.0f, float gr = 1.0f, float b = 1.0f) {
        if (n < capacity && text && text[0]) out[n++] = {x, y, text, r, gr, b};
    };
    // Row 1: the replay label, the status line, the clock. The status line keeps clear of the
    // label; the clock goes a row down when the status line would run into it.
    const float status_x = replay_label[0] ? std::max(float(w / 4), 40.0f + width_of(replay_label) + 24.0f) : float(w / 4);
    const float status_end = status_x + width_of(f3f_status_text);
    float clock_x = float(std::min(w - 150, w - width_of(f3f_clock_text) - 16));
    float clock_y = float(h - 40);
    const bool clock_lowered = status_end + 16.0f > clock_x;
    if (clock_lowered) clock_y = float(h - 70);
    place(40.0f, float(h - 40), replay_label);
    place(status_x, float(h - 40), f3f_status_text);
    const int clock_index = n;
    place(clock_x, clock_y, f3f_clock_text);

    // Row 2: the wind, or height, speed and track in flight-recording mode.
    float row2_start = float(w / 3), row2_end = row2_start;
    if (sim_settings.flight_record_mode == 1) {
        // Height and ground speed in the pilot's units (m and km/h, or ft and ft/s).
        std::snprintf(h_text, sizeof h_text, "(H=%3.1f)", shown_length(g.field_position_v[2]));
        std::snprintf(v_text, sizeof v_text, "(V=%3.1f)", shown_speed(g.ground_speed));
        std::snprintf(d_text, sizeof d_text, "(D=%3.1f)", g.track_angle);
        place(float(w / 3), float(h - 80), h_text);
        place(float(w / 3 + 120), float(h - 80), v_text);
        place(float(w / 3 + 240), float(h - 80), d_text);
        row2_end = float(w / 3 + 240 + width_of(d_text));
    } else {
        compose_wind_line(wind_text, sizeof wind_text);
        place(float(w / 3), float(h - 70), wind_text);
        row2_end = float(w / 3 + width_of(wind_text));
    }
    if (clock_lowered && row2_end + 16.0f > clock_x) clock_y = float(h - 100);  // below the row, at the right
    if (clock_index < n) out[clock_index].y = clock_y;
    // The stored-file label under the replay label, a row lower when it would run into row 2.
    float label_y = float(h - 80);
    if (stored_file_label[0] && 40.0f + width_of(stored_file_label) + 16.0f > row2_start) label_y = float(h - 105);
    place(40.0f, label_y, stored_file_label);

    // The coach: the split after the leg line when it fits before the clock, else under the
    // leg line's start (below the stored-file label when that stands there).
    if (coach_split_text[0] && run_started == 1 && run_finished == 0) {
        float x = status_end + 20.0f, y = float(h - 40);
        if (clock_y == float(h - 40) && x + width_of(coach_split_text) > clock_x - 16.0f) {
            x = status_x;
            y = label_y == float(h - 105) ? float(h - 130) : float(h - 100);
        } else if (x + width_of(coach_split_text) > w - 8.0f) {
            x = status_x;
            y = label_y == float(h - 105) ? float(h - 130) : float(h - 100);
        }
        if (coach_split_ahead > 0)
            place(x, y, coach_split_text, 0.2f, 1.0f, 0.3f);
        else if (coach_split_ahead < 0)
            place(x, y, coach_split_text, 1.0f, 0.25f, 0.2f);
        else
            place(x, y, coach_split_text);
    }
    const float below = label_y == float(h - 105) ? 25.0f : 0.0f;  // the left column starts lower then
    if (calibration_active()) {
        place(40.0f, float(h - 130) - below, calibration_prompt());
        for (int a = 0; a < calibration.axis_count; ++a) {
            std::snprintf(axis_texts[a], sizeof axis_texts[a], "axis %d: %+6d  (%+6d ... %+6d)", a, calibration.now[a],
                          calibration.low[a] <= calibration.high[a] ? calibration.low[a] : 0,
                          calibration.low[a] <= calibration.high[a] ? calibration.high[a] : 0);
            place(40.0f, float(h - 170 - 30 * a) - below, axis_texts[a]);
        }
    }
    if (run_finished == 1) {
        // The coach's table: each lap's time against the best run's.
        for (int i = 0; i < coach_table_count; ++i) place(40.0f, float(h - 130 - 30 * i) - below, coach_table[i]);
    }
    return n;
}

char screen_notice[200] = "";
int screen_notice_frames = 0;

void draw_frame_texts() {
    PlacedText texts[48];
    const int n = layout_frame_texts(texts, 48);
    for (int i = 0; i < n; ++i) draw_text_rgb(texts[i].x, texts[i].y, texts[i].text, texts[i].r, texts[i].g, texts[i].b);
    if (screen_notice_frames > 0 && screen_notice[0]) {
        --screen_notice_frames;
        draw_text_rgb(20.0f, 20.0f, screen_notice, 1.0f, 0.95f, 0.6f);
    }
}
