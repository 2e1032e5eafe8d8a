// The sky dome with its cloud layer, the sea-cliff site and the F3F base markers.
#include <GL/gl.h>
#include <GL/glut.h>
#include <algorithm>
#include <cmath>

#include "render/scene.h"
#include "render/sites.h"
#include "render/texture_images.h"
#include "settings/settings.h"

int wave_counter = 0;

namespace {

const float zenith_colour[4] = {0.121f, 0.355f, 0.637f, 1.0f};
const float ring_a_colour[4] = {0.207f, 0.457f, 0.734f, 1.0f};
const float ring_b_colour[4] = {0.441f, 0.679f, 0.933f, 1.0f};
const float horizon_colour[4] = {0.613f, 0.753f, 0.933f, 1.0f};

const float sea[4] = {0.502f, 0.65f, 0.792f, 1.0f};
const float wet_sand[4] = {0.537f, 0.494f, 0.376f, 1.0f};
const float dune[4] = {0.737f, 0.694f, 0.576f, 1.0f};
const float scrub[4] = {0.325f, 0.349f, 0.239f, 1.0f};
const float surf[4] = {0.925f, 0.925f, 0.925f, 1.0f};
const float pole_red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float panel[4] = {0.343f, 0.622f, 0.747f, 1.0f};

// The cloud pass maps the texture as a layer of cloud over the field, seen in perspective:
// coordinates grow as x / (height + a margin), so the clouds keep their shape and grow smaller
// toward the horizon instead of being drawn out.
void sky_vertex(int ring, int i, bool textured) {
    const float* p = sky_rings.point[ring][i];
    if (textured) {
        const float r = sky_radius;
        const float scale = 0.4f / (p[1] / r + 0.3f);
        glTexCoord2f(0.5f + scale * p[0] / r, 0.5f + scale * p[2] / r);
    }
    glVertex3fv(p);
}

const float cloud_white[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A point of the dome at elevation e (degrees) and the i-th of the twelve bearings, with the
// cloud layer's brightness there.
void cloud_vertex(int i, float e_deg, float brightness) {
    const float e = e_deg * 0.017453292f, a = i * 30 * 0.017453292f;
    const float r = sky_radius;
    const float x = r * std::cos(e) * std::cos(a), y = r * std::sin(e), z = r * std::cos(e) * std::sin(a);
    const float scale = 0.4f / (y / r + 0.3f);
    glColor4f(brightness, brightness, brightness, 1.0f);
    glTexCoord2f(0.5f + scale * x / r, 0.5f + scale * z / r);
    glVertex3f(x, y, z);
}

// The band colours, or white for the cloud pass (the clouds' own brightness).
void sky_strip(int outer, const float* outer_colour, int inner, const float* inner_colour, bool textured) {
    glBegin(GL_TRIANGLE_STRIP);
    for (int k = 0; k <= 12; ++k) {
        const int i = k % 12;
        glColor4fv(textured ? cloud_white : outer_colour);
        sky_vertex(outer, i, textured);
        glColor4fv(textured ? cloud_white : inner_colour);
        sky_vertex(inner, i, textured);
    }
    glEnd();
}

void draw_sky_bands(bool textured) {
    glBegin(GL_TRIANGLE_FAN);
    glColor4fv(textured ? cloud_white : zenith_colour);
    if (textured) glTexCoord2f(0.5f, 0.5f);
    glVertex3f(0.0f, 8000.0f, 0.0f);
    glColor4fv(textured ? cloud_white : ring_a_colour);
    for (int i = 11; i >= 0; --i) sky_vertex(0, i, textured);
    sky_vertex(0, 11, textured);
    glEnd();
    sky_strip(1, ring_b_colour, 0, ring_a_colour, textured);
    if (textured) {
        // Down to the horizon the cloud layer is drawn in finer rings, each in perspective, and
        // the clouds fade into the haze at the horizon.
        const int steps = 6;
        for (int k = 0; k < steps; ++k) {
            const float e_hi = 30.0f * (steps - k) / steps, e_lo = 30.0f * (steps - k - 1) / steps;  // degrees
            glBegin(GL_TRIANGLE_STRIP);
            for (int j = 0; j <= 12; ++j) {
                cloud_vertex(j % 12, e_lo, 1.0f - 0.65f * (1.0f - e_lo / 30.0f));
                cloud_vertex(j % 12, e_hi, 1.0f - 0.65f * (1.0f - e_hi / 30.0f));
            }
            glEnd();
        }
    } else {
        sky_strip(2, horizon_colour, 1, ring_b_colour, false);
    }
    // Below the horizon ring the texture coordinates stand still: no clouds there (they would
    // be drawn out into streaks).
    if (!textured) sky_strip(3, horizon_colour, 2, horizon_colour, textured);
}

}  // namespace

// Ambient and diffuse of the front faces, no specular or emission.
void set_site_material(const float* colour) {
    static const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    glMaterialfv(GL_FRONT, GL_SPECULAR, none);
    glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
    glMaterialfv(GL_FRONT, GL_EMISSION, none);
}

void draw_sky() {
    glPushMatrix();
    // The sky's colours are a gradient whatever the scene's shading.
    GLint shading = GL_SMOOTH;
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    glShadeModel(GL_SMOOTH);
    draw_sky_bands(false);
    if (sim_settings.use_textures == 1) {
        // The cloud pass adds only the cloud: the sky becomes C·(1 − T) + T, unchanged where the
        // cloud texture T is 0.
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, texture_objects.sky_texture);
        draw_sky_bands(true);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
    glShadeModel(GLenum(shading));
    glPopMatrix();
}

void begin_site_decals() {
    // Unlit site pictures show their texels as they are; texels that are clear write no depth,
    // so what lies behind them (the surf behind a backdrop's sky) is still drawn.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.02f);
}

void quad_vertices(const float c[4][3], const float (*st)[2]) {
    const auto length = [](const float* a, const float* b) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    };
    int n = 1, m = 1;
    if (scene_hazed) {
        const float tile = 500.0f;
        n = std::max(1, int(std::ceil(std::max(length(c[0], c[1]), length(c[3], c[2])) / tile)));
        m = std::max(1, int(std::ceil(std::max(length(c[1], c[2]), length(c[0], c[3])) / tile)));
    }
    // A point of the quad at (u along 0-1, v along 1-2), bilinear between its corners.
    const auto emit = [&](float u, float v) {
        const float w[4] = {(1 - u) * (1 - v), u * (1 - v), u * v, (1 - u) * v};
        if (st) glTexCoord2f(w[0] * st[0][0] + w[1] * st[1][0] + w[2] * st[2][0] + w[3] * st[3][0],
                             w[0] * st[0][1] + w[1] * st[1][1] + w[2] * st[2][1] + w[3] * st[3][1]);
        glVertex3f(w[0] * c[0][0] + w[1] * c[1][0] + w[2] * c[2][0] + w[3] * c[3][0],
                   w[0] * c[0][1] + w[1] * c[1][1] + w[2] * c[2][1] + w[3] * c[3][1],
                   w[0] * c[0][2] + w[1] * c[1][2] + w[2] * c[2][2] + w[3] * c[3][2]);
    };
    if (n == 1 && m == 1) {
        for (int k = 0; k < 4; ++k) {
            if (st) glTexCoord2f(st[k][0], st[k][1]);
            glVertex3fv(c[k]);
        }
        return;
    }
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            const float u0 = float(i) / n, u1 = float(i + 1) / n, v0 = float(j) / m, v1 = float(j + 1) / m;
            emit(u0, v0);
            emit(u1, v0);
            emit(u1, v1);
            emit(u0, v1);
        }
}

void end_site_decals() {
    glDisable(GL_ALPHA_TEST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

namespace {

struct TexturedVertex {
    float x, y, z, s, t;
};

void plain_quad(const float* material, const float v[4][3]) {
    set_site_material(material);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    quad_vertices(v, nullptr);
    glEnd();
}

void textured_quad(GLuint texture, const float* material, const float normal[3], const TexturedVertex v[4]) {
    set_site_material(material);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glNormal3fv(normal);
    float corners[4][3], st[4][2];
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = v[i].x, corners[i][1] = v[i].y, corners[i][2] = v[i].z;
        st[i][0] = v[i].s, st[i][1] = v[i].t;
    }
    quad_vertices(corners, st);
    glEnd();
}

}  // namespace

void draw_cape_cod_scene() {
    if (sim_settings.use_textures == 0) {
        const float sea_quad[4][3] = {{-10000, -0.1f, 150}, {10000, -0.1f, 150}, {10000, -0.1f, 10000}, {-10000, -0.1f, 10000}};
        const float beach[4][3] = {{-10000, -0.1f, 100}, {10000, -0.1f, 100}, {10000, -0.1f, 150}, {-10000, -0.1f, 150}};
        const float slope[4][3] = {{-2000, 100, 0}, {2000, 100, 0}, {2000, -0.1f, 100}, {-2000, -0.1f, 100}};
        const float hilltop[4][3] = {{-2000, 100, -10000}, {2000, 100, -10000}, {2000, 100, 0}, {-2000, 100, 0}};
        const float surf_quad[4][3] = {{-10000, 3.5f, 145}, {10000, 3.5f, 145}, {10000, 3.5f, 200}, {-10000, 3.5f, 200}};
        plain_quad(sea, sea_quad);
        plain_quad(wet_sand, beach);
        plain_quad(dune, slope);
        plain_quad(scrub, hilltop);
        plain_quad(surf, surf_quad);
    } else {
        const TextureObjects& t = texture_objects;
        const float h = texture_images.water_texture.height > 0 ? float(texture_images.water_texture.height) : 1.0f;
        const float w = std::fmod(0.002f * wave_counter, h) / h;
        const float up[3] = {0, 1, 0};
        const float east[3] = {1, 0, 0};
        const float sloped[3] = {0, 0.707f, 0.707f};
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        begin_site_decals();
        const TexturedVertex sea_quad[4] = {{-10000, -0.1f, 150, -40, w}, {10000, -0.1f, 150, 40, w},
                                            {10000, -0.1f, 10000, 40, 40 + w}, {-10000, -0.1f, 10000, -40, 40 + w}};
        textured_quad(t.water_texture, sea, up, sea_quad);
        const TexturedVertex beach_right[4] = {{0, -0.1f, 100, 0, 0}, {10000, -0.1f, 100, 40, 0},
                                               {10000, -0.1f, 150, 40, 1}, {0, -0.1f, 150, 0, 1}};
        textured_quad(t.beachsand_texture, dune, up, beach_right);
        const TexturedVertex beach_left[4] = {{0, -0.1f, 100, 0, 0}, {-10000, -0.1f, 100, 40, 0},
                                              {-10000, -0.1f, 150, 40, 1}, {0, -0.1f, 150, 0, 1}};
        textured_quad(t.beachsand_texture, dune, up, beach_left);
        const TexturedVertex backdrop_north[4] = {{2500, -10.1f, -430, 0, 0}, {2500, -20.1f, 550, 0.99f, 0},
                                                  {2500, 100.1f, 550, 0.99f, 0.99f}, {2500, 117.1f, -430, 0, 0.99f}};
        textured_quad(t.south_texture, dune, east, backdrop_north);
        const TexturedVertex backdrop_south[4] = {{-2500, -10.1f, -430, 0, 0}, {-2500, -20.1f, 550, 0.99f, 0},
                                                  {-2500, 100.1f, 550, 0.99f, 0.99f}, {-2500, 117.1f, -430, 0, 0.99f}};
        textured_quad(t.south_texture, dune, east, backdrop_south);
        const TexturedVertex surf_quad[4] = {{-10000, 3.5f, 145, 0, 5 * w}, {10000, 3.5f, 145, 50, 5 * w},
                                             {10000, 3.5f, 200, 50, 1 + 5 * w}, {-10000, 3.5f, 200, 0, 1 + 5 * w}};
        textured_quad(t.waves_texture, surf, up, surf_quad);
        // The slope reaches up to the hill's edge itself (no gap under the lip strip), in two halves
        // that meet the two halves of the beach at x = 0, so that no crack opens between them.
        const TexturedVertex slope_right[4] = {{0, 100.0f, 0, 0, 0}, {2000, 100.0f, 0, 128, 0},
                                               {2000, -0.1f, 100, 128, 30}, {0, -0.1f, 100, 0, 30}};
        textured_quad(t.sand_texture, dune, sloped, slope_right);
        const TexturedVertex slope_left[4] = {{-2000, 100.0f, 0, -128, 0}, {0, 100.0f, 0, 0, 0},
                                              {0, -0.1f, 100, 0, 30}, {-2000, -0.1f, 100, -128, 30}};
        textured_quad(t.sand_texture, dune, sloped, slope_left);
        const TexturedVertex hilltop[4] = {{-2000, 100, -2000, -70, -70}, {2000, 100, -2000, 70, -70},
                                           {2000, 100, 0, 70, 0}, {-2000, 100, 0, -70, 0}};
        textured_quad(t.scrub_texture, scrub, up, hilltop);
        // The scrub's ragged edge and the lip lie on the hilltop and on the slope's face: drawn
        // nearer by a depth offset, so that far along the edge they never fight their surface
        // for the depth (dark streaks of the lip's turf through the sand).
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        const TexturedVertex edge_top[4] = {{-2000, 100.1f, -4, -80, 0.98f}, {2000, 100.1f, -4, 80, 0.98f},
                                            {2000, 100.1f, 0, 80, 0.02f}, {-2000, 100.1f, 0, -80, 0.02f}};
        textured_quad(t.scrubedge_texture, scrub, up, edge_top);
        const TexturedVertex lip[4] = {{-2000, 100, 0, -128, 1}, {2000, 100, 0, 128, 1},
                                       {2000, 98, 2, 128, 0}, {-2000, 98, 2, -128, 0}};
        textured_quad(t.hilledge_texture, scrub, up, lip);
        glDisable(GL_POLYGON_OFFSET_FILL);
        end_site_decals();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    }
    draw_base_marker(164, 0, 100);
    draw_base_marker(164, -10, 100);
    draw_base_marker(-164, 0, 100);
    draw_base_marker(-164, -10, 100);
}

void draw_base_marker(int x, int z, int y) {
    if (sim_settings.use_textures == 1) {
        set_site_material(pole_red);
        glPushMatrix();
        glTranslatef(float(x), y + 3.75f, z - 1.0f);
        glScalef(0.2f, 2.5f, 0.2f);
        glutSolidCube(3.0);
        glPopMatrix();
        if (sim_settings.extend_base == 1) {
            glPushMatrix();
            glTranslatef(float(x), y + 6.25f, z - 1.0f);
            glScalef(0.01f, 250.0f, 0.01f);
            glutSolidCube(3.0);
            glPopMatrix();
        }
        return;
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    set_site_material(panel);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    const float fx = float(x), fy = float(y), fz = float(z);
    glBegin(GL_QUADS);
    glNormal3f(1, 0, 0);
    glTexCoord2f(0, 0); glVertex3f(fx, fy, fz - 1);
    glTexCoord2f(1, 0); glVertex3f(fx, fy, fz);
    glTexCoord2f(1, 1); glVertex3f(fx, fy + 7.5f, fz);
    glTexCoord2f(0, 1); glVertex3f(fx, fy + 7.5f, fz - 1);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0); glVertex3f(fx, fy, fz);
    glTexCoord2f(1, 0); glVertex3f(fx + 4, fy, fz);
    glTexCoord2f(1, 1); glVertex3f(fx + 4, fy + 7.5f, fz);
    glTexCoord2f(0, 1); glVertex3f(fx, fy + 7.5f, fz);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}
