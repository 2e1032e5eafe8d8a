// One-time scene set-up: lights, default material, shading, the shadow matrices, the tube
// library's join style, the texture objects of the site, the quadric, and the sky dome rings.
#pragma once

#include <string>

#include <GL/glu.h>

extern float shadow_ground[16];   // plane Y = 0
extern float shadow_slope[16];    // plane Y + Z = 100.1 (CAPE_COD slope)
extern float shadow_hilltop[16];  // plane Y = 100.1 (CAPE_COD hilltop)
extern float shadow_light[4];     // the light the shadows are cast from (a direction)

// Texture objects, each named after the setting of its image (0 when not created).
struct TextureObjects {
    GLuint sky_texture, ground_texture, grass_texture, grasss_texture, grasst_texture,
        eastern_view, netrees_tex, dirt_texture, outhouse_tex, freq_texture, pine_texture,
        decid_texture, water_texture, beachsand_texture, scrub_texture, scrubedge_texture,
        south_texture, hilledge_texture, waves_texture, sand_texture;
};
extern TextureObjects texture_objects;

extern GLUquadricObj* scene_quadric;

// The sky dome: the zenith and four rings (A, B, C at the horizon, D below it) of 12 points,
// each with its texture coordinate.
struct SkyRings {
    float point[4][12][3];     // ring, point, (x, y, z)
    float texcoord[4][12][2];  // ring, point, (s, t)
};
extern SkyRings sky_rings;
const float sky_radius = 8000.0f;  // ft

// The light of the frame, once the view is set: at a site file (and at the program's own sites with
// scenery_light) the site's sun fixed in the world, lighting every surface by its own slope and
// the glider alike, its shadows cast from it, and the haze toward the horizon's colour. Else the
// light of the program's pictures, fixed in the eye's space, and no haze.
void place_scene_light();
// The sun's direction (toward it) in scene axes (x along, y up, z across), and whether the scene is
// lit by it.
bool scene_sunlit();
void sun_direction(float out[3]);
// The haze ends before the texts and the menu are drawn.
void end_scene_haze();
// The haze is on (asked between glBegin and glEnd, where the library cannot be).
extern bool scene_hazed;

void make_shadow_matrix(const float plane[4], const float light[4], float matrix[16]);

// A picture file (SGI RGBA) as a mipmapped texture object; 0 with the reason when it cannot be read.
GLuint create_picture_texture(const std::string& path, std::string* why);
void init_scene();
void init_sky_geometry();
