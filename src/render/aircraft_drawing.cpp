#include "render/aircraft_drawing.h"

#include <GL/gl.h>
#include <GL/gle.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "aircraft/shape_blocks.h"
#include "platform/window_size.h"
#include "environment/thermals.h"
#include "fdm/aerodynamics.h"
#include "fdm/generic.h"
#include "render/display.h"
#include "render/scene.h"
#include "settings/settings.h"

namespace {

const double radians_to_degrees = 57.29577951;
const float stall_marker_colour[4] = {1.0f, 0.05f, 0.05f, 1.0f};    // bright red
const float thermal_marker_colour[4] = {1.0f, 0.85f, 0.0f, 1.0f};   // bright yellow
const float thermal_marker_range = 2000.0f;  // ft from the site origin
// The ghost: unlit violet, translucent, so that it is never taken for the pilot's own glider
// (whose colours are the aircraft file's) and the glider shows through it where they meet.
const float ghost_colour[4] = {0.85f, 0.3f, 1.0f, 0.6f};

void block_transform(const float* translate, const float* rotate) {
    glTranslatef(translate[0], translate[1], translate[2]);
    glRotatef(rotate[0], 1.0f, 0.0f, 0.0f);
    glRotatef(rotate[1], 0.0f, 1.0f, 0.0f);
    glRotatef(rotate[2], 0.0f, 0.0f, 1.0f);
}

// The file's extrusion paths repeat their end points, which the tube library takes as zero-length
// end segments. The drawn paths move each end point a hair's breadth outward along its segment;
// they are made once, at the first drawing.
std::vector<std::vector<double>> drawn_paths;

std::vector<double>& drawn_path(std::size_t index) {
    if (drawn_paths.size() != aircraft_shape.extrusions.size()) {
        drawn_paths.clear();
        for (const ShapeExtrusion& e : aircraft_shape.extrusions) {
            std::vector<double> p = e.path;
            const int n = e.point_count;
            if (n >= 4) {
                for (int k = 0; k < 3; ++k) {
                    p[k] = p[3 + k] - 1e-3 * (p[6 + k] - p[3 + k]);
                    p[3 * (n - 1) + k] = p[3 * (n - 2) + k] + 1e-3 * (p[3 * (n - 2) + k] - p[3 * (n - 3) + k]);
                }
            }
            drawn_paths.push_back(std::move(p));
        }
    }
    return drawn_paths[index];
}

void shape_material(const float* colour, bool with_materials) {
    if (!with_materials) return;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
}

// A training aid stays visible at any distance: at least this many pixels across, unlit in a
// colour that stands out against the sky and the ground.
const double aid_least_pixels = 10.0;

// The radius at (x, y, z) of the scene that shows `pixels` across, or `radius` when larger.
double visible_radius(double radius, double x, double y, double z, double pixels) {
    double eye[3];
    pilot_eye(eye);
    const double d = std::sqrt((x - eye[0]) * (x - eye[0]) + (y - eye[1]) * (y - eye[1]) + (z - eye[2]) * (z - eye[2]));
    const double h = window_height > 0 ? window_height : 600;
    const double per_pixel = 2.0 * d * std::tan(0.5 * sim_settings.field_of_view * degrees_to_radians) / h;
    return std::max(radius, 0.5 * pixels * per_pixel);
}

void aid_sphere(const float* colour, double radius) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor4fv(colour);
    gluSphere(scene_quadric, radius, 12, 8);
    glPopAttrib();
}

// The four shape lists in the glider's drawing frame; materials and the file's colours only for
// the lit glider, the present colour for all of it otherwise.
void draw_shape(bool with_materials) {
    if (with_materials) glEnable(GL_COLOR_MATERIAL);
    for (std::size_t i = 0; i < aircraft_shape.extrusions.size(); ++i) {
        ShapeExtrusion& e = aircraft_shape.extrusions[i];
        std::vector<double>& path = drawn_path(i);
        glPushMatrix();
        block_transform(e.translate, e.rotate);
        gleSuperExtrusion(e.section_count, reinterpret_cast<gleDouble(*)[2]>(e.section.data()),
                          reinterpret_cast<gleDouble(*)[2]>(e.section_normals.data()), e.up_vector,
                          e.point_count, reinterpret_cast<gleDouble(*)[3]>(path.data()),
                          with_materials ? reinterpret_cast<float(*)[3]>(e.colors.data()) : nullptr,
                          reinterpret_cast<gleDouble(*)[2][3]>(e.scaling.data()));
        glPopMatrix();
    }
    if (with_materials) glDisable(GL_COLOR_MATERIAL);
    for (const ShapeCylinder& c : aircraft_shape.cylinders) {
        glPushMatrix();
        shape_material(c.color, with_materials);
        block_transform(c.translate, c.rotate);
        gluCylinder(scene_quadric, c.dimension[0], c.dimension[1], c.dimension[2], int(c.grid[0]), int(c.grid[1]));
        glPopMatrix();
    }
    for (const ShapeSphere& s : aircraft_shape.spheres) {
        glPushMatrix();
        shape_material(s.color, with_materials);
        block_transform(s.translate, s.rotate);
        gluSphere(scene_quadric, s.dimension, int(s.grid[0]), int(s.grid[1]));
        glPopMatrix();
    }
    glEnable(GL_CULL_FACE);
    for (const ShapeTriangles& t : aircraft_shape.triangle_sets) {
        glPushMatrix();
        shape_material(t.color, with_materials);
        block_transform(t.translate, t.rotate);
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < t.triangle_count; ++i) {
            glNormal3fv(&t.normals[3 * i]);
            glVertex3fv(&t.vertices[9 * i]);
            glVertex3fv(&t.vertices[9 * i + 3]);
            glVertex3fv(&t.vertices[9 * i + 6]);
        }
        glEnd();
        glPopMatrix();
    }
    glDisable(GL_CULL_FACE);
}

void draw_thermal_markers() {
    const double height = generic_.field_position_v[2];
    for (const Thermal* t = thermal_list; t; t = t->next) {
        const float x = thermal_x(*t), y = thermal_y(*t);
        if (!(std::fabs(x) < thermal_marker_range && std::fabs(y) < thermal_marker_range)) continue;
        glPushMatrix();
        glTranslatef(x, float(height), y);
        aid_sphere(thermal_marker_colour, visible_radius(1.0, x, height, y, aid_least_pixels));
        glPopMatrix();
    }
}

}  // namespace

void glider_transform(double x, double y, double z, double psi, double theta, double phi) {
    glTranslatef(float(x), float(y), float(z));
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(float(psi * radians_to_degrees), 0.0f, -1.0f, 0.0f);
    glRotatef(float(theta * radians_to_degrees), -1.0f, 0.0f, 0.0f);
    glRotatef(float(phi * radians_to_degrees), 0.0f, 0.0f, 1.0f);
}

void draw_aircraft_at(double x, double y, double z, double psi, double theta, double phi) {
    const bool training = sim_settings.training_mode == 1;
    if (training) draw_thermal_markers();
    glPushMatrix();
    glider_transform(x, y, z, psi, theta, phi);
    // Seen from below (most of the time) the glider would be a black silhouette: a weaker fill
    // light from the ground lights its undersides in their own colours.
    static const float fill_direction[4] = {0.0f, -1.0f, 0.3f, 0.0f};  // from below, toward the eye
    static const float fill_colour[4] = {0.45f, 0.45f, 0.45f, 1.0f};
    static const float no_light[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT1, GL_POSITION, fill_direction);  // in eye space: always from below the view
    glPopMatrix();
    glLightfv(GL_LIGHT1, GL_DIFFUSE, fill_colour);
    glLightfv(GL_LIGHT1, GL_SPECULAR, no_light);
    glLightfv(GL_LIGHT1, GL_AMBIENT, no_light);
    glEnable(GL_LIGHT1);
    draw_shape(true);
    glDisable(GL_LIGHT1);
    // The stall marker sits at the reference point, inside the fuselage: it is drawn over the
    // shape, through it, so that the pilot sees it.
    if (training && wing_stalled == 1) {
        glPushMatrix();
        glDisable(GL_DEPTH_TEST);
        aid_sphere(stall_marker_colour, visible_radius(0.1, x, y, z, aid_least_pixels));
        glEnable(GL_DEPTH_TEST);
        glPopMatrix();
    }
    glPopMatrix();
}

void draw_ghost_at(double x, double y, double z, double psi, double theta, double phi) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glColor4fv(ghost_colour);
    glPushMatrix();
    glider_transform(x, y, z, psi, theta, phi);
    draw_shape(false);
    glPopMatrix();
    glPopAttrib();
}

void draw_aircraft() {
    const Generic& g = generic_;
    draw_aircraft_at(g.field_position_v[0], g.field_position_v[2], g.field_position_v[1], g.euler_angles_v[2],
                     g.euler_angles_v[1], g.euler_angles_v[0]);
}

void draw_aircraft_shadow(const float matrix[16]) {
    static const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const float diffuse[4] = {0.0f, 0.0f, 0.0f, 0.3f};
    static const float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    const Generic& g = generic_;
    // The shadow lies on its ground plane, where a strip of the site may lie too: pulled toward
    // the eye so that the two never fight over the same depth.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -4.0f);
    // The shadow's flattening matrix leaves its points' w off 1, where the haze's distance would
    // be wrong: a shadow is near enough to be unhazed.
    const GLboolean hazed = glIsEnabled(GL_FOG);
    glDisable(GL_FOG);
    glPushMatrix();
    glMultMatrixf(matrix);
    glider_transform(g.field_position_v[0], g.field_position_v[2], g.field_position_v[1], g.euler_angles_v[2],
                     g.euler_angles_v[1], g.euler_angles_v[0]);
    draw_shape(false);
    glPopMatrix();
    if (hazed) glEnable(GL_FOG);
    glDisable(GL_POLYGON_OFFSET_FILL);
}
