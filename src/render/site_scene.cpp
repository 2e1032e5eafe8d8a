// A site file's slope: its cross-section extruded along the slope out to the far ground, each
// stretch lit in the plain colour of its surface, the level ground in front and behind to the
// site's reach, and the four base markers where the site puts them.
#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "environment/flying_site.h"
#include "platform/file_places.h"
#include "render/scene.h"
#include "render/sites.h"
#include "settings/settings.h"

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
// white one for the pictures in full colour, its own colour for the grass and the rock).
const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float texel_ft = 40.0f;
const float tile_ft = 500.0f;

GLuint texture_of(int surface) {
    const TextureObjects& t = texture_objects;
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
    const bool own_colour = surface == SURFACE_GRASS || surface == SURFACE_ROCK;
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

}  // namespace

void prepare_site_backdrops() {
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
    const int marker_height = int(std::lround(site_ground_height(s, s.markers_across)));
    for (const double x : {half, -half})
        for (const double z : {s.markers_across, s.markers_across - 10.0})
            draw_base_marker(int(std::lround(x)), int(std::lround(z)), marker_height);
    // The pictures stand where the ground the view reaches ends along the slope: the ridge or the
    // coast going on to the horizon.
    const float far_end = float(std::min(s.reach, view_reach_ft));
    if (sim_settings.use_textures == 1) {
        if (backdrops[0]) backdrop(backdrops[0], far_end);
        if (backdrops[1]) backdrop(backdrops[1], -far_end);
    }
}
