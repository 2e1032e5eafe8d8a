// The DAVIS flying field: ground, panorama, tree lines, hedges, bushes, logs, outhouse, drum
// and the frequency board, each piece in its plain lit or its textured form.
#include <GL/gl.h>
#include <GL/glut.h>

#include "render/scene.h"
#include "render/sites.h"
#include "settings/settings.h"

namespace {

const float dirt[4] = {0.878f, 0.859f, 0.745f, 1.0f};
const float grass[4] = {0.458f, 0.657f, 0.031f, 1.0f};
const float grey[4] = {0.37f, 0.37f, 0.37f, 1.0f};
const float olive[4] = {0.517f, 0.561f, 0.325f, 1.0f};
const float sage[4] = {0.633f, 0.7f, 0.527f, 1.0f};
const float pale_green[4] = {0.533f, 0.6f, 0.427f, 1.0f};
const float wood[4] = {0.509f, 0.38f, 0.321f, 1.0f};
const float blue_grey[4] = {0.343f, 0.622f, 0.747f, 1.0f};
const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float dark_green[4] = {0.225f, 0.366f, 0.186f, 1.0f};
const float green[4] = {0.325f, 0.466f, 0.286f, 1.0f};

struct V {
    float x, y, z;
};
struct TV {
    float x, y, z, s, t;
};

void plain(const float* material, const V (&v)[4]) {
    set_site_material(material);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    float corners[4][3];
    for (int k = 0; k < 4; ++k) corners[k][0] = v[k].x, corners[k][1] = v[k].y, corners[k][2] = v[k].z;
    quad_vertices(corners, nullptr);
    glEnd();
}

void textured_vertices(const TV (&v)[4]) {
    glBegin(GL_QUADS);
    float corners[4][3], st[4][2];
    for (int k = 0; k < 4; ++k) {
        corners[k][0] = v[k].x, corners[k][1] = v[k].y, corners[k][2] = v[k].z;
        st[k][0] = v[k].s, st[k][1] = v[k].t;
    }
    quad_vertices(corners, st);
    glEnd();
}

// Unlit, blended, the texel's own colour and alpha.
void textured(GLuint texture, const TV (&v)[4]) {
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    begin_site_decals();
    textured_vertices(v);
    end_site_decals();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void cube(const float* material, float x, float y, float z, float sx, float sy, float sz, double side) {
    set_site_material(material);
    glPushMatrix();
    glTranslatef(x, y, z);
    glScalef(sx, sy, sz);
    glutSolidCube(side);
    glPopMatrix();
}

void cylinder(float x, float y, float z, float angle, float ax, float ay, float az, double base, double top,
              double length, int slices) {
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(angle, ax, ay, az);
    gluCylinder(scene_quadric, base, top, length, slices, 2);
    glPopMatrix();
}

}  // namespace

void draw_davis_scene() {
    const bool tex = sim_settings.use_textures == 1;
    const TextureObjects& t = texture_objects;

    // 1. Pit area.
    if (!tex) {
        plain(dirt, {{-100, -0.1f, -50}, {200, -0.1f, -50}, {200, -0.1f, -250}, {-100, -0.1f, -250}});
    } else {
        textured(t.dirt_texture, {{-100, -0.1f, -50, -1.25f, -0.625f}, {200, -0.1f, -50, 2.5f, -0.625f},
                                   {200, -0.1f, -250, 2.6f, -3.125f}, {-100, -0.1f, -250, -1.25f, -3.125f}});
    }
    // 2. Grass field; the textured form stays lit.
    if (!tex) {
        plain(grass, {{-100, -0.1f, 1000}, {400, -0.1f, 1000}, {275, -0.1f, -50}, {-100, -0.1f, -50}});
    } else {
        set_site_material(grass);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glEnable(GL_TEXTURE_2D);
        // Lit and textured: the texture modulates the lit grass, so its detail shows.
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, t.grass_texture);
        glNormal3f(0.0f, 1.0f, 0.0f);
        textured_vertices({{-100, -0.1f, 1000, -12.5f, 125}, {400, -0.1f, 1000, 50, 125},
                            {275, -0.1f, -50, 34.375f, -6.25f}, {-100, -0.1f, -50, -12.5f, -6.25f}});
        glDisable(GL_TEXTURE_2D);
    }
    // 3. Panorama and tree panels.
    if (tex) {
        textured(t.eastern_view, {{6000, -20, -900, 0, 0}, {6000, -250, 5700, 0.98f, 0},
                                   {6000, 175, 5700, 0.98f, 0.98f}, {6000, 405, -900, 0, 0.98f}});
        textured(t.eastern_view, {{-6000, -60, -4700, 0, 0}, {-6000, -40, 1900, 0.98f, 0},
                                   {-6000, 405, 1900, 0.98f, 0.98f}, {-6000, 385, -4700, 0, 0.98f}});
        textured(t.eastern_view, {{-6000, -40, 1900, 0, 0}, {0, -40, -6000, 0.98f, 0},
                                   {0, 405, -6000, 0.98f, 0.98f}, {-6000, 385, 1900, 0, 0.98f}});
        textured(t.eastern_view, {{6000, -20, -900, 0, 0}, {0, -40, -6000, 0.98f, 0},
                                   {0, 405, -6000, 0.98f, 0.98f}, {6000, 405, -900, 0, 0.98f}});
        textured(t.netrees_tex, {{400, -10, 0, 0.98f, 0}, {300, -10, -200, 0, 0},
                                  {300, 95, -200, 0, 0.98f}, {400, 95, 0, 0.98f, 0.98f}});
        textured(t.netrees_tex, {{-400, 0, -350, 0.98f, 0}, {-250, 0, -550, 0, 0},
                                  {-250, 85, -550, 0, 0.98f}, {-400, 85, -350, 0.98f, 0.98f}});
    }
    // 4. Tree line at the east end of the field.
    if (!tex) {
        plain(grey, {{-700, -2, 1000}, {-700, 90, 1000}, {550, 90, 1000}, {550, -2, 1000}});
        plain(grey, {{550, -2, 1000}, {550, 90, 1000}, {1000, 30, 950}, {1000, -52, 950}});
    } else {
        textured(t.pine_texture, {{-700, -2, 1000, -7, 0}, {-700, 90, 1000, -7, 0.99f},
                                   {550, 90, 1000, 5.5f, 0.99f}, {550, -2, 1000, 5.5f, 0}});
        textured(t.pine_texture, {{550, -2, 1000, 5.5f, 0}, {550, 90, 1000, 5.5f, 0.99f},
                                   {1000, 40, 950, 10, 0.99f}, {1000, -42, 950, 10, 0}});
    }
    // 5. Tree block south of the field.
    if (!tex) {
        plain(olive, {{-200, -0.1f, 50}, {-200, 40, 50}, {-200, 40, 300}, {-200, -0.1f, 300}});
    } else {
        textured(t.decid_texture, {{-200, -0.1f, 50, 0.01f, 0.01f}, {-200, 40, 50, 0.01f, 0.99f},
                                    {-200, 40, 300, 0.99f, 0.99f}, {-200, -0.1f, 300, 0.99f, 0.01f}});
    }
    // 6. Hedge face along the south edge.
    if (!tex) {
        plain(sage, {{-100, -0.1f, -150}, {-100, 2, -150}, {-100, 2, 1000}, {-100, -0.1f, 1000}});
    } else {
        textured(t.grasss_texture, {{-100, -0.1f, -150, 131.25f, 0.99f}, {-100, 2, -150, 131.25f, 0},
                                     {-100, 2, 1000, 0, 0}, {-100, -0.1f, 1000, 0, 0.99f}});
    }
    // 7. Hedge top.
    if (!tex) {
        plain(pale_green, {{-100, 2, -150}, {-300, 2, -150}, {-300, 2, 1000}, {-100, 2, 1000}});
    } else {
        textured(t.grasst_texture, {{-100, 2, -150, -10, -5}, {-300, 2, -150, -30, -5},
                                     {-300, 2, 1000, -30, 100}, {-100, 2, 1000, -10, 100}});
    }
    // 8. Bushes around the pit area.
    if (tex) {
        textured(t.decid_texture, {{-105, -0.2f, -250, 0.01f, 0.01f}, {-27.5f, -0.2f, -250, 0.99f, 0.01f},
                                    {-27.5f, 7, -250, 0.99f, 0.99f}, {-105, 7, -250, 0.01f, 0.99f}});
        textured(t.decid_texture, {{0, -0.2f, -250, 0.01f, 0.01f}, {215, -0.2f, -250, 0.99f, 0.01f},
                                    {215, 10, -250, 0.99f, 0.99f}, {0, 10, -250, 0.01f, 0.99f}});
        textured(t.decid_texture, {{-99.9f, -0.2f, -145, 0.01f, 0.01f}, {-99.9f, -0.2f, -250, 0.99f, 0.01f},
                                    {-99.9f, 5, -250, 0.99f, 0.99f}, {-99.9f, 5, -145, 0.01f, 0.99f}});
        textured(t.decid_texture, {{200, -0.2f, -250, 0.01f, 0.01f}, {200, -0.2f, -100, 0.99f, 0.01f},
                                    {200, 6, -100, 0.99f, 0.99f}, {200, 10, -250, 0.01f, 0.99f}});
    }
    // 9. Low strip along the north edge.
    if (!tex) {
        plain(sage, {{275, -0.1f, -50}, {400, -0.1f, 1000}, {400, 3, 1000}, {275, 3, -50}});
    } else {
        textured(t.grasss_texture, {{275, -0.1f, -50, 0, 0.99f}, {400, -0.1f, 1000, 88, 0.99f},
                                     {400, 3, 1000, 88, 0}, {275, 3, -50, 0, 0}});
    }
    // 10. Logs along the edge of the pit.
    set_site_material(wood);
    const float log_x[7] = {140, 97, 60, 24, -12, -48, -84};
    const float log_angle[7] = {94, 88, 90, 92, 88, 91, 87};
    for (int i = 0; i < 7; ++i) cylinder(log_x[i], 0.5f, -50.5f, log_angle[i], 0, 1, 0, 0.5, 0.55, 35, 5);
    // 11. Outhouse.
    if (tex) {
        textured(t.outhouse_tex, {{33, 0, -38, 0, 0}, {33, 0, -34, 1, 0}, {33, 7.5f, -34, 1, 1}, {33, 7.5f, -38, 0, 1}});
        textured(t.outhouse_tex, {{33, 0, -34, 0, 0}, {37, 0, -34, 1, 0}, {37, 7.5f, -34, 1, 1}, {33, 7.5f, -34, 0, 1}});
    } else {
        cube(blue_grey, 35, 3.75f, -36, 1.33f, 2.5f, 1.33f, 3.0);
    }
    cube(white, 35, 7.75f, -36, 4.25f, 0.5f, 4.25f, 1.0);
    // 12. Drum with two bands.
    set_site_material(dark_green);
    cylinder(23, 3, -40, 90, 1, 0, 0, 1.25, 1.25, 3, 10);
    set_site_material(green);
    cylinder(23, 1, -40, 90, 1, 0, 0, 1.3, 1.3, 0.1, 10);
    cylinder(23, 2, -40, 90, 1, 0, 0, 1.3, 1.3, 0.1, 10);
    // 13. Frequency board on its post.
    if (tex) {
        cube(wood, 17, 1, -33.25f, 0.25f, 2, 0.25f, 1.0);
        textured(t.freq_texture, {{15, 1, -33, 0, 0}, {18.5f, 1, -33, 1, 0}, {18.5f, 6, -33, 1, 1}, {15, 6, -33, 0, 1}});
    }
}
