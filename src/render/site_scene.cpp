// A site file's slope: its cross-section extruded along the slope out to the far ground, each
// stretch lit by the site's sun in the colour of its surface, the level ground in front and behind
// to the site's reach, the bases' flags where the site puts them, the safety line's tape, and what
// stands on the ground: the scattered bushes and rocks, people, a car.
#include <GL/gl.h>
#include <GL/glut.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "environment/flying_site.h"
#include "platform/file_places.h"
#include "render/scene.h"
#include "render/sites.h"
#include "settings/settings.h"
#include "util/seeded_random.h"

namespace {

const float surface_colours[site_surface_count][4] = {
    {0.22f, 0.36f, 0.52f, 1.0f},  // water
    {0.86f, 0.80f, 0.64f, 1.0f},  // beach
    {0.78f, 0.70f, 0.52f, 1.0f},  // sand
    {0.36f, 0.54f, 0.24f, 1.0f},  // grass
    {0.40f, 0.44f, 0.28f, 1.0f},  // scrub
    {0.52f, 0.49f, 0.45f, 1.0f},  // rock
};

// With textures: each surface's texture, repeating every 40 ft, modulating the lit surface (a
// white one for the pictures in full colour, its own colour for the grass).
const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float texel_ft = 40.0f;
const float tile_ft = 500.0f;

GLuint rock_texture = 0;  // the site files' rock (strata), 0 when its picture is missing

GLuint texture_of(int surface) {
    const TextureObjects& t = texture_objects;
    if (surface == SURFACE_ROCK && rock_texture) return rock_texture;
    switch (surface) {
    case SURFACE_WATER: return t.water_texture;
    case SURFACE_BEACH: return t.beachsand_texture;
    case SURFACE_GRASS: return t.grass_texture;
    case SURFACE_SCRUB: return t.scrub_texture;
    default: return t.sand_texture;  // sand, and the rock in its own grey
    }
}

// A lit quad along the slope from across a (height ha) to across b (height hb), x from -r to r.
void stretch(int surface, float r, float a, float ha, float b, float hb) {
    const bool textured = sim_settings.use_textures == 1;
    const bool own_colour = surface == SURFACE_GRASS || (surface == SURFACE_ROCK && !rock_texture);
    set_site_material(textured && !own_colour ? white : surface_colours[surface]);
    // The normal on the air's side: square to the stretch, pointing up.
    const float da = b - a, dh = hb - ha, len = std::sqrt(da * da + dh * dh);
    float n_across = dh / len, n_up = -da / len;
    if (n_up < 0.0f) n_across = -n_across, n_up = -n_up;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, texture_of(surface));
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // In tiles of at most tile_ft a side: the haze is worked out at the corners and blended across
    // each tile, so a tile reaching from the near ground to the far one would haze the near too.
    const int along_tiles = std::max(1, int(std::ceil(2.0f * r / tile_ft)));
    const int across_tiles = std::max(1, int(std::ceil(len / tile_ft)));
    glBegin(GL_QUADS);
    glNormal3f(0.0f, n_up, n_across);
    for (int j = 0; j < across_tiles; ++j) {
        const float f0 = float(j) / across_tiles, f1 = float(j + 1) / across_tiles;
        const float c0 = a + f0 * da, c1 = a + f1 * da, h0 = ha + f0 * dh, h1 = ha + f1 * dh;
        const float t0 = f0 * len / texel_ft, t1 = f1 * len / texel_ft;
        for (int i = 0; i < along_tiles; ++i) {
            const float x0 = -r + 2.0f * r * i / along_tiles, x1 = -r + 2.0f * r * (i + 1) / along_tiles;
            glTexCoord2f(x0 / texel_ft, t0);
            glVertex3f(x0, h0, c0);
            glTexCoord2f(x1 / texel_ft, t0);
            glVertex3f(x1, h0, c0);
            glTexCoord2f(x1 / texel_ft, t1);
            glVertex3f(x1, h1, c1);
            glTexCoord2f(x0 / texel_ft, t1);
            glVertex3f(x0, h1, c1);
        }
    }
    glEnd();
    if (textured) glDisable(GL_TEXTURE_2D);
}

GLuint backdrops[2];  // the left (+along) and right ends' pictures, 0 none
const double view_reach_ft = 9000.0;  // inside the view's far plane (9500 ft)

// A picture standing at the end at `along`, unlit, its clear texels not drawn.
void backdrop(GLuint texture, float along) {
    const SiteFile& s = flying_site;
    double low = s.profile.front().height, high = low;
    for (const SitePoint& p : s.profile) low = std::min(low, p.height), high = std::max(high, p.height);
    const float back = float(s.safety_line - 600.0), front = float(s.safety_line + 900.0);
    const float bottom = float(low - 10.0), top = float(1.2 * high + 20.0);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    begin_site_decals();
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(along, bottom, back);
    glTexCoord2f(0.99f, 0.0f);
    glVertex3f(along, bottom, front);
    glTexCoord2f(0.99f, 0.99f);
    glVertex3f(along, top, front);
    glTexCoord2f(0.0f, 0.99f);
    glVertex3f(along, top, back);
    glEnd();
    end_site_decals();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

// What stands on the ground, compiled once per site: the scattered bushes and rocks, the people
// at the pilot's place and the base judges, a car behind the landing area.
GLuint objects_list = 0;
const int most_scattered = 600;
const double scatter_reach_ft = 1500.0;  // from the pilot's place, along and across

void material(float r, float g, float b) {
    const float c[4] = {r, g, b, 1.0f};
    set_site_material(c);
}

// A box of the given size (ft) standing on the ground at (x, ground, across), turned by `turn`
// degrees about the vertical.
void box(double x, double ground, double across, double along_ft, double up_ft, double across_ft, double turn) {
    glPushMatrix();
    glTranslated(x, ground + 0.5 * up_ft, across);
    glRotated(turn, 0.0, 1.0, 0.0);
    glScaled(along_ft, up_ft, across_ft);
    glutSolidCube(1.0);
    glPopMatrix();
}

// A bush: a six-sided cone with its sides lit by their slant.
void bush(double x, double ground, double across, double radius, double height) {
    glBegin(GL_TRIANGLES);
    const int sides = 6;
    const double slant = radius / height;
    for (int k = 0; k < sides; ++k) {
        const double a0 = 6.283185307179586 * k / sides, a1 = 6.283185307179586 * (k + 1) / sides, am = 0.5 * (a0 + a1);
        const double n = 1.0 / std::sqrt(1.0 + slant * slant);
        glNormal3d(std::cos(am) * n, slant * n, std::sin(am) * n);
        glVertex3d(x, ground + height, across);
        glVertex3d(x + radius * std::cos(a1), ground - 0.3, across + radius * std::sin(a1));
        glVertex3d(x + radius * std::cos(a0), ground - 0.3, across + radius * std::sin(a0));
    }
    glEnd();
}

// A person standing: legs and body in the clothes' colour, a head.
void person(double x, double ground, double across, float r, float g, float b) {
    material(0.2f, 0.2f, 0.25f);
    box(x, ground, across, 0.9, 2.8, 0.6, 0.0);
    material(r, g, b);
    box(x, ground + 2.8, across, 1.3, 2.4, 0.8, 0.0);
    material(0.85f, 0.68f, 0.55f);
    glPushMatrix();
    glTranslated(x, ground + 5.6, across);
    glutSolidSphere(0.45, 8, 6);
    glPopMatrix();
}

void compile_site_objects() {
    const SiteFile& s = flying_site;
    if (objects_list) glDeleteLists(objects_list, 1);
    objects_list = glGenLists(1);
    glNewList(objects_list, GL_COMPILE);
    // The scatter: each surface's own over its stretches near the pilot, the count bounded.
    const double along_reach = std::min(0.5 * s.length, scatter_reach_ft);
    const LandingArea area = landing_area();
    double wanted = 0.0;
    std::vector<double> area_of(s.scatter.size(), 0.0);
    for (std::size_t k = 0; k < s.scatter.size(); ++k)
        for (std::size_t i = 0; i + 1 < s.profile.size(); ++i) {
            if (s.profile[i].surface != s.scatter[k].surface) continue;
            const double front = std::min(s.profile[i].across, s.pilot_across + scatter_reach_ft);
            const double back = std::max(s.profile[i + 1].across, s.pilot_across - scatter_reach_ft);
            if (front > back) area_of[k] += (front - back) * 2.0 * along_reach;
        }
    for (std::size_t k = 0; k < s.scatter.size(); ++k) wanted += s.scatter[k].density * area_of[k] / 10000.0;
    const double share = wanted > most_scattered ? most_scattered / wanted : 1.0;
    std::uint64_t state = std::uint64_t(std::hash<std::string>{}(s.name));
    for (std::size_t k = 0; k < s.scatter.size(); ++k) {
        const int surface = s.scatter[k].surface;
        const int count = int(s.scatter[k].density * area_of[k] / 10000.0 * share);
        const bool bushes = surface == SURFACE_GRASS || surface == SURFACE_SCRUB;
        if (surface == SURFACE_WATER) continue;
        for (int n = 0, tries = 0; n < count && tries < 20 * count + 100; ++tries) {
            const double x = (2.0 * uniform01(state) - 1.0) * along_reach;
            const double across = s.pilot_across + (2.0 * uniform01(state) - 1.0) * scatter_reach_ft;
            const double size = 0.5 + uniform01(state), turn = 360.0 * uniform01(state);
            if (site_surface_at(s, across) != surface) continue;
            // Clear of the pilot's place and of the landing area.
            if (std::hypot(x - s.pilot_along, across - s.pilot_across) < 40.0) continue;
            if (std::hypot(x - area.x, across - area.y) < area.radius + 10.0) continue;
            ++n;
            const double ground = site_ground_height(s, across);
            if (bushes) {
                material(0.16f + 0.08f * float(size), 0.30f + 0.06f * float(size), 0.12f);
                bush(x, ground, across, 1.5 + 1.5 * size, 2.0 + 3.0 * size);
            } else {
                const float grey = 0.42f + 0.2f * float(size);
                material(grey, grey * 0.96f, grey * 0.9f);
                box(x, ground - 0.4, across, 1.5 + 2.5 * size, 0.8 + 1.6 * size, 1.2 + 2.0 * size, turn);
            }
        }
    }
    // Friends at the pilot's place, a judge at each base, a car at the landing area's far side.
    const double pilot_ground = site_ground_height(s, s.pilot_across);
    const float shirts[4][3] = {{0.75f, 0.2f, 0.15f}, {0.2f, 0.35f, 0.7f}, {0.85f, 0.8f, 0.3f}, {0.3f, 0.6f, 0.35f}};
    const double offsets[4][2] = {{22.0, -12.0}, {27.0, -16.0}, {-24.0, -14.0}, {-30.0, -10.0}};  // along, across (ft)
    for (int k = 0; k < 4; ++k)
        person(s.pilot_along + offsets[k][0], pilot_ground, s.pilot_across + offsets[k][1], shirts[k][0], shirts[k][1],
               shirts[k][2]);
    const double judges_across = s.markers_across - 6.0, judges_ground = site_ground_height(s, judges_across);
    for (const double x : {0.5 * s.base_distance, -0.5 * s.base_distance}) person(x + 3.0, judges_ground, judges_across, 0.9f, 0.5f, 0.1f);
    const double car_across = std::max(s.profile.back().across, area.y - area.radius - 30.0);
    const double car_ground = site_ground_height(s, car_across);
    material(0.2f, 0.3f, 0.55f);
    box(area.x + 40.0, car_ground, car_across, 14.0, 3.2, 6.0, 0.0);
    material(0.25f, 0.3f, 0.38f);
    box(area.x + 39.0, car_ground + 3.2, car_across, 7.0, 1.8, 5.6, 0.0);
    glEndList();
}

// A base as the contest marks it: a pole with its flag at each marker (red at the left base,
// +along; white at the right).
void base_flag(double x, double across, bool left) {
    const double ground = site_ground_height(flying_site, across);
    material(0.92f, 0.92f, 0.92f);
    box(x, ground, across, 0.2, 12.0, 0.2, 0.0);
    left ? material(0.85f, 0.1f, 0.1f) : material(0.97f, 0.97f, 0.97f);
    glPushMatrix();
    glTranslated(x, ground + 10.5, across - 1.6);
    glScaled(0.08, 2.0, 3.0);
    glutSolidCube(1.0);
    glPopMatrix();
}

// The safety line on the ground: a tape of white and red stretches, beyond the bases each way.
void safety_tape() {
    const SiteFile& s = flying_site;
    const double ground = site_ground_height(s, s.safety_line) + 0.15, reach = 0.5 * s.base_distance + 150.0;
    const double half_width = 0.4;
    glNormal3f(0.0f, 1.0f, 0.0f);
    for (double x = -reach; x < reach; x += 10.0) {
        (int(std::floor(x / 10.0)) & 1) ? material(0.85f, 0.12f, 0.1f) : material(0.95f, 0.95f, 0.95f);
        glBegin(GL_QUADS);
        glVertex3d(x, ground, s.safety_line + half_width);
        glVertex3d(x + 10.0, ground, s.safety_line + half_width);
        glVertex3d(x + 10.0, ground, s.safety_line - half_width);
        glVertex3d(x, ground, s.safety_line - half_width);
        glEnd();
    }
}

}  // namespace

void prepare_site_objects() { compile_site_objects(); }

void prepare_site_backdrops() {
    // The rock's own picture, its strata in full colour; without it the sand's in the rock's grey.
    if (rock_texture) glDeleteTextures(1, &rock_texture);
    std::string no_rock;
    rock_texture = create_picture_texture(settings_or_data_file("rock.rgba"), &no_rock);
    glDeleteTextures(2, backdrops);
    backdrops[0] = backdrops[1] = 0;
    const SiteFile& s = flying_site;
    const std::string* names[2] = {&s.backdrop_left, &s.backdrop_right};
    for (int k = 0; k < 2; ++k) {
        if (names[k]->empty()) continue;
        std::string why;
        backdrops[k] = create_picture_texture(settings_or_data_file(*names[k]), &why);
        if (!backdrops[k])
            std::printf("The backdrop %s of the site %s is not drawn: %s.\n", names[k]->c_str(), s.name.c_str(), why.c_str());
    }
}

void draw_site_scene() {
    const SiteFile& s = flying_site;
    if (s.profile.size() < 2) return;
    const float r = float(s.reach);
    const SitePoint& front = s.profile.front();
    const SitePoint& back = s.profile.back();
    // Scene axes: x along, y up, z across (toward the front).
    stretch(front.surface, r, r, float(front.height), float(front.across), float(front.height));
    for (std::size_t i = 0; i + 1 < s.profile.size(); ++i) {
        const SitePoint& p = s.profile[i];
        const SitePoint& q = s.profile[i + 1];
        stretch(p.surface, r, float(p.across), float(p.height), float(q.across), float(q.height));
    }
    stretch(back.surface, r, float(back.across), float(back.height), -r, float(back.height));
    const double half = 0.5 * s.base_distance;
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);  // the tape over the ground it lies on
    safety_tape();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_NORMALIZE);  // the scaled boxes' normals
    for (const double x : {half, -half})
        for (const double z : {s.markers_across, s.markers_across - 10.0}) base_flag(x, z, x > 0.0);
    if (objects_list) glCallList(objects_list);
    glDisable(GL_NORMALIZE);
    // The pictures stand where the ground the view reaches ends along the slope: the ridge or the
    // coast going on to the horizon.
    const float far_end = float(std::min(s.reach, view_reach_ft));
    if (sim_settings.use_textures == 1) {
        if (backdrops[0]) backdrop(backdrops[0], far_end);
        if (backdrops[1]) backdrop(backdrops[1], -far_end);
    }
}
