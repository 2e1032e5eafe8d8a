// The sky dome and the two drawn flying sites.
#pragma once

void draw_sky();
void draw_cape_cod_scene();
// One base marker with its foot at scene point (x, y, z); note the argument order.
void draw_base_marker(int x, int z, int y);
void draw_davis_scene();
// The site file's slope being flown: its pictures for the ends read (with textures on), then each
// frame its ground, markers and backdrops.
void prepare_site_backdrops();
// What stands on a site file's ground, compiled for its drawing (at every site change).
void prepare_site_objects();
void draw_site_scene();

// Wave counter of the sea's texture offset; nothing advances it, so the sea stands still.
extern int wave_counter;

// Ambient and diffuse of the front faces to one colour; no specular, shininess or emission.
void set_site_material(const float* colour);
// A quad's corners (x, y up, z), with their texture coordinates or none, inside glBegin(GL_QUADS):
// as they are, or, while the haze is on, in tiles of at most 500 ft a side (the haze is worked out
// at the corners and blended across: a quad miles across would be hazed whole).
void quad_vertices(const float corners[4][3], const float (*st)[2]);

// Unlit textured site pictures: texels as they are (the replace environment), clear texels not
// drawn at all (alpha test); end_ puts the modulate environment back for lit surfaces.
void begin_site_decals();
void end_site_decals();
