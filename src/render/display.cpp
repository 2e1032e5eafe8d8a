#include "render/display.h"

#include <cmath>

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

#include "coach/frame_end.h"
#include "fdm/generic.h"
#include "render/aircraft_drawing.h"
#include "render/scene.h"
#include "render/sites.h"
#include "render/text.h"
#include "platform/window_size.h"
#include "environment/flying_site.h"
#include "settings/settings.h"

void (*show_frame)() = glutSwapBuffers;
void (*draw_over_frame)() = nullptr;

namespace {
// The last usable viewing direction, kept for a frame in which the glider is at the eye.
double last_look[3] = {1.0, 0.0, 0.0};

// Seconds since the last displayed frame, by the toolkit's clock.
double frame_seconds() {
    static int last_ms = -1;
    const int now = glutGet(GLUT_ELAPSED_TIME);
    const double s = last_ms < 0 ? 0.0 : (now - last_ms) * 0.001;
    last_ms = now;
    return s;
}
}

void update_projection() {
    if (window_width <= 0 || window_height <= 0) return;
    glViewport(0, 0, window_width, window_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(sim_settings.field_of_view, double(window_width) / double(window_height), 3.0, 9500.0);
    glMatrixMode(GL_MODELVIEW);
}

void pilot_eye(double eye[3]) {
    if (site_file_flown()) {
        // 4 ft above the site's ground at the pilot's place, 2.5 ft behind it.
        const SiteFile& s = flying_site;
        eye[0] = s.pilot_along;
        eye[1] = site_ground_height(s, s.pilot_across) + 4.0;
        eye[2] = s.pilot_across - 2.5;
        return;
    }
    if (sim_settings.location == CAPE_COD) {
        eye[0] = 0.0;
        eye[1] = 104.0;
        eye[2] = sim_settings.rc_pilot_pos - 2.5;
    } else {
        eye[0] = 0.0;
        eye[1] = 4.0;
        eye[2] = 0.0;
    }
}

namespace {
// The landing area: a white band a couple of feet wide round its circle, lying on the ground.
void draw_landing_area() {
    const LandingArea a = landing_area();
    const int segments = 64;
    const double band = 1.0;  // ft either side of the circle
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -2.0f);
    glColor3f(0.95f, 0.95f, 0.9f);
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k <= segments; ++k) {
        const double t = 6.283185307179586 * k / segments, c = std::cos(t), s = std::sin(t);
        for (double r : {a.radius - band, a.radius + band}) {
            const double x = a.x + r * c, y = a.y + r * s;
            int surface = 0;
            glVertex3d(x, ground_under(x, y, &surface) + 0.3, y);
        }
    }
    glEnd();
    glPopAttrib();
}
}  // namespace

void display_callback() {
    const Generic& g = generic_;
    const double glider[3] = {g.field_position_v[0], g.field_position_v[2], g.field_position_v[1]};

    // 1-2. Clear and look from the pilot's place at the glider.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glLoadIdentity();
    double eye[3];
    pilot_eye(eye);
    double look[3] = {glider[0] - eye[0], glider[1] - eye[1], glider[2] - eye[2]};
    if (look[0] == 0.0 && look[1] == 0.0 && look[2] == 0.0) {
        for (int k = 0; k < 3; ++k) look[k] = last_look[k];
    } else {
        for (int k = 0; k < 3; ++k) last_look[k] = look[k];
    }
    gluLookAt(eye[0], eye[1], eye[2], eye[0] + look[0], eye[1] + look[1], eye[2] + look[2], 0.0, 1.0, 0.0);

    // 3. The sky writes no depth, so everything later covers it.
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    draw_sky();
    // The sun of the site and its haze over everything from here to the texts.
    place_scene_light();

    // 4. The glider.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    draw_aircraft();

    // 5. This frame's recording sample, the replay ghost and the coach.
    double ghost[6];
    const bool ghost_shown = end_of_frame(frame_seconds(), ghost);

    // 6. Shadow and site.
    glDisable(GL_NORMALIZE);
    switch (sim_settings.location) {
    case DAVIS:
        draw_aircraft_shadow(shadow_ground);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        draw_davis_scene();
        break;
    case ZAREROZI:
        draw_aircraft_shadow(shadow_ground);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        break;
    case CAPE_COD: {
        const double z = glider[2];
        if (z > 100.0) draw_aircraft_shadow(shadow_ground);
        // Over the hill's edge too: the slope's shadow in front of the edge, the hilltop's behind
        // it, so that the shadow never goes missing near the edge.
        if (z > 0.0)
            draw_aircraft_shadow(shadow_slope);
        else
            draw_aircraft_shadow(shadow_hilltop);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        draw_cape_cod_scene();
        break;
    }
    case SITE_FILE: {
        // The shadow on the stretch of the site's ground under the glider, a hair above it.
        double slope;
        const double across = glider[2], h = site_ground_height(flying_site, across, &slope);
        const float plane[4] = {0.0f, 1.0f, float(-slope), float(-(h + 0.1 - slope * across))};
        float on_ground[16];
        make_shadow_matrix(plane, shadow_light, on_ground);
        // Held to that stretch: beyond its ends the plane leaves the ground (over a cliff's edge
        // it would hang in the air).
        double back, front;
        site_stretch_at(flying_site, across, flying_site.reach, &back, &front);
        const double keep_front[4] = {0.0, 0.0, -1.0, front}, keep_back[4] = {0.0, 0.0, 1.0, -back};
        glClipPlane(GL_CLIP_PLANE0, keep_front);
        glClipPlane(GL_CLIP_PLANE1, keep_back);
        glEnable(GL_CLIP_PLANE0);
        glEnable(GL_CLIP_PLANE1);
        draw_aircraft_shadow(on_ground);
        glDisable(GL_CLIP_PLANE0);
        glDisable(GL_CLIP_PLANE1);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        draw_site_scene();
        break;
    }
    default:
        break;
    }
    draw_landing_area();
    // The ghost is translucent: drawn over the finished scene, it covers what is behind it.
    if (ghost_shown) draw_ghost_at(ghost[0], ghost[1], ghost[2], ghost[3], ghost[4], ghost[5]);

    // 7-9. Texts over the scene, then show the frame.
    end_scene_haze();
    glPopMatrix();
    draw_frame_texts();
    if (draw_over_frame) draw_over_frame();
    glFlush();
    show_frame();
}
