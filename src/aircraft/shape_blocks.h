// The gear and shape blocks of the aircraft file: `landing_gear` and the four shape lists of
// `aircraft_shape`, kept in file order. Geometry is in the glider's drawing frame: x toward the
// left wing tip, y up, z toward the nose (ft); rotations in degrees about x, then y, then z.
#pragma once

#include <array>
#include <string>
#include <vector>

class TextScanner;

struct LandingGear {
    int gear_count = 0;
    std::vector<std::array<double, 3>> locations;   // body axes x fwd, y right, z down (ft)
    std::vector<double> springiness;                // lb per ft of penetration
    std::vector<double> damping;                    // lb per ft/s
    std::vector<double> braking;                    // 0 ... 1
    std::vector<std::array<int, 2>> steerability;   // kept, unused by the gear model
    std::vector<double> steer_angle;                // rad, always 0
};

struct ShapeTriangles {
    std::string name;
    int triangle_count = 0;
    float translate[3] = {};
    float rotate[3] = {};
    float color[4] = {};
    std::vector<float> vertices;  // triangle_count rows of 9: x, y, z of the three corners
    std::vector<float> normals;   // triangle_count rows of 3
};

struct ShapeSphere {
    std::string name;
    float translate[3] = {};
    float rotate[3] = {};
    float dimension = 0;  // radius
    float grid[2] = {};   // slices, stacks (whole numbers)
    float color[4] = {};
};

struct ShapeCylinder {
    std::string name;
    float translate[3] = {};
    float rotate[3] = {};
    float dimension[3] = {};  // base radius, top radius, height
    float grid[2] = {};
    float color[4] = {};
};

struct ShapeExtrusion {
    std::string name;
    double up_vector[3] = {};
    int point_count = 0;
    float translate[3] = {};
    float rotate[3] = {};
    std::vector<double> path;     // point_count rows of 3
    std::vector<double> scaling;  // point_count rows of 2 × 3 (section transform)
    std::vector<float> colors;    // point_count rows of 3
    int section_count = 0;
    std::vector<double> section;          // section_count rows of 2: the contour
    std::vector<double> section_normals;  // section_count rows of 2
};

struct AircraftShape {
    std::vector<ShapeExtrusion> extrusions;
    std::vector<ShapeCylinder> cylinders;
    std::vector<ShapeSphere> spheres;
    std::vector<ShapeTriangles> triangle_sets;
};

extern LandingGear landing_gear;
extern AircraftShape aircraft_shape;

void reset_aircraft_shape();  // no gear points, empty shape lists

enum class ShapeBlockKind { none, gear, triangles, sphere, cylinder, extrusion };
ShapeBlockKind shape_block_kind(const std::string& keyword);

// Reads one block body up to its end keyword (or the end of the file) and builds its record.
// A block whose counts cannot be used (or a counted block whose header has no count) is refused
// with a message naming the file and the block; an earlier block of its kind stays.
void read_airplane_block(TextScanner& in, ShapeBlockKind kind, bool has_count, double count,
                         const std::string& description, const char* path);
