#include "aircraft/shape_blocks.h"

#include <cmath>
#include <cstdio>

#include "util/text_scanner.h"

LandingGear landing_gear;
AircraftShape aircraft_shape;

void reset_aircraft_shape() {
    landing_gear = LandingGear{};
    aircraft_shape = AircraftShape{};
}

namespace {

// Counts beyond this are refused: no glider needs them and they would exhaust memory.
const double max_block_count = 100000;

struct BlockInfo {
    const char* keyword;
    const char* end_keyword;
    const char* echo;
};

const BlockInfo& block_info(ShapeBlockKind kind) {
    static const BlockInfo infos[] = {
        {"", "", ""},
        {"gear", "end_gear", "In gear\n"},
        {"triangles", "end_triangles", "In triangles\n"},
        {"sphere", "end_sphere", "In sphere\n"},
        {"cylinder", "end_cylinder", "In cylinder\n"},
        {"extrusion", "end_extrusion", "In extrusion.\n"},
    };
    return infos[static_cast<int>(kind)];
}

// A float read from the file as an int, truncated toward zero and kept inside the int range.
int whole_int(float v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483520.0f) return -2147483647 - 1;
    if (v >= 2147483520.0f) return 2147483647;
    return static_cast<int>(v);
}

// Reads n single-precision numbers; a number that cannot be read leaves its place as it was.
template <typename T>
void read_numbers(TextScanner& in, T* out, int n) {
    for (int i = 0; i < n; ++i) {
        float v;
        if (!in.read_float(v)) return;
        out[i] = static_cast<T>(v);
    }
}

// A block's keyword line: the keyword and the rest of its line. False at the end of the file.
bool read_keyword_line(TextScanner& in, std::string& keyword) {
    if (!in.read_word(keyword)) return false;
    in.rest_of_line();
    std::printf("     %s\n", keyword.c_str());
    return true;
}

void skip_block(TextScanner& in, const char* end_keyword) {
    std::string keyword;
    while (read_keyword_line(in, keyword))
        if (keyword == end_keyword) return;
}

void refuse_block(TextScanner& in, ShapeBlockKind kind, const std::string& name, const char* path,
                  const char* reason, bool skip_rest) {
    const BlockInfo& info = block_info(kind);
    std::printf("Aircraft file %s: %s block \"%s\" refused: %s.\n", path, info.keyword,
                name.c_str(), reason);
    if (skip_rest) skip_block(in, info.end_keyword);
}

void triangle_normal(const float* v, float* n) {
    const float ux = v[3] - v[0], uy = v[4] - v[1], uz = v[5] - v[2];
    const float wx = v[6] - v[0], wy = v[7] - v[1], wz = v[8] - v[2];
    const float cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
    const float length = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (length > 0.0f) {
        n[0] = cx / length;
        n[1] = cy / length;
        n[2] = cz / length;
    } else {
        n[0] = n[1] = n[2] = 0.0f;  // a degenerate triangle has no side to face
    }
}

void compute_section_normals(ShapeExtrusion& e) {
    const int m = e.section_count;
    std::vector<double> segment(2 * (m - 1));
    for (int i = 0; i + 1 < m; ++i) {
        const double dx = e.section[2 * (i + 1)] - e.section[2 * i];
        const double dy = e.section[2 * (i + 1) + 1] - e.section[2 * i + 1];
        const double l = std::sqrt(dx * dx + dy * dy);
        segment[2 * i] = l > 0.0 ? dy / l : 0.0;
        segment[2 * i + 1] = l > 0.0 ? -dx / l : 0.0;
    }
    double* n = e.section_normals.data();
    n[0] = segment[0];
    n[1] = segment[1];
    n[2 * (m - 1)] = segment[2 * (m - 2)];
    n[2 * (m - 1) + 1] = segment[2 * (m - 2) + 1];
    for (int j = 1; j + 1 < m; ++j) {
        const double sx = segment[2 * (j - 1)] + segment[2 * j];
        const double sy = segment[2 * (j - 1) + 1] + segment[2 * j + 1];
        const double l = std::sqrt(sx * sx + sy * sy);
        n[2 * j] = l > 0.0 ? sx / l : 0.0;
        n[2 * j + 1] = l > 0.0 ? sy / l : 0.0;
    }
}

// Reads rows 1 ... count-2 of an extrusion array and copies them to rows 0 and count-1.
template <typename T>
void read_extrusion_rows(TextScanner& in, std::vector<T>& rows, int count, int width) {
    for (int r = 1; r <= count - 2; ++r) read_numbers(in, &rows[width * r], width);
    for (int k = 0; k < width; ++k) {
        rows[k] = rows[width + k];
        rows[width * (count - 1) + k] = rows[width * (count - 2) + k];
    }
}

bool read_common(TextScanner& in, const std::string& keyword, float* translate, float* rotate,
                 float* color) {
    if (keyword == "translate") {
        read_numbers(in, translate, 3);
    } else if (keyword == "rotate") {
        read_numbers(in, rotate, 3);
    } else if (keyword == "color" && color) {
        read_numbers(in, color, 4);
    } else {
        return false;
    }
    return true;
}

const float max_grid = 1000.0f;  // slices or stacks of a sphere or cylinder

// Reads a grid; false when it is beyond what can be drawn (then the block is refused).
bool read_grid(TextScanner& in, float* grid) {
    read_numbers(in, grid, 2);
    grid[0] = std::trunc(grid[0]);
    grid[1] = std::trunc(grid[1]);
    return grid[0] >= 0.0f && grid[0] <= max_grid && grid[1] >= 0.0f && grid[1] <= max_grid;
}

void read_gear(TextScanner& in, int n) {
    LandingGear gear;
    gear.gear_count = n;
    gear.locations.assign(n, {0.0, 0.0, 0.0});
    gear.springiness.assign(n, 0.0);
    gear.damping.assign(n, 0.0);
    gear.braking.assign(n, 0.0);
    gear.steerability.assign(n, {0, 0});
    gear.steer_angle.assign(n, 0.0);
    std::string keyword;
    while (read_keyword_line(in, keyword) && keyword != "end_gear") {
        if (keyword == "locations") {
            for (int i = 0; i < n; ++i) read_numbers(in, gear.locations[i].data(), 3);
        } else if (keyword == "springiness") {
            read_numbers(in, gear.springiness.data(), n);
        } else if (keyword == "damping") {
            read_numbers(in, gear.damping.data(), n);
        } else if (keyword == "braking") {
            read_numbers(in, gear.braking.data(), n);
        } else if (keyword == "steerability") {
            for (int i = 0; i < n; ++i) {
                float pair[2] = {0.0f, 0.0f};
                read_numbers(in, pair, 2);
                gear.steerability[i] = {whole_int(pair[0]), whole_int(pair[1])};
                gear.steer_angle[i] = 0.0;
            }
        }
    }
    landing_gear = std::move(gear);
}

void read_triangles(TextScanner& in, int n, const std::string& name) {
    ShapeTriangles t;
    t.name = name;
    t.triangle_count = n;
    t.vertices.assign(9 * static_cast<std::size_t>(n), 0.0f);
    t.normals.assign(3 * static_cast<std::size_t>(n), 0.0f);
    std::string keyword;
    while (read_keyword_line(in, keyword) && keyword != "end_triangles") {
        if (read_common(in, keyword, t.translate, t.rotate, t.color)) continue;
        if (keyword == "vertices") {
            for (int i = 0; i < n; ++i) {
                read_numbers(in, &t.vertices[9 * i], 9);
                triangle_normal(&t.vertices[9 * i], &t.normals[3 * i]);
            }
        }
    }
    aircraft_shape.triangle_sets.push_back(std::move(t));
}

void read_sphere(TextScanner& in, const std::string& name, const char* path) {
    ShapeSphere s;
    s.name = name;
    std::string keyword;
    while (read_keyword_line(in, keyword) && keyword != "end_sphere") {
        if (read_common(in, keyword, s.translate, s.rotate, s.color)) continue;
        if (keyword == "dimension") {
            read_numbers(in, &s.dimension, 1);
        } else if (keyword == "grid" && !read_grid(in, s.grid)) {
            refuse_block(in, ShapeBlockKind::sphere, name, path, "its grid is outside 0 ... 1000", true);
            return;
        }
    }
    aircraft_shape.spheres.push_back(std::move(s));
}

void read_cylinder(TextScanner& in, const std::string& name, const char* path) {
    ShapeCylinder c;
    c.name = name;
    std::string keyword;
    while (read_keyword_line(in, keyword) && keyword != "end_cylinder") {
        if (read_common(in, keyword, c.translate, c.rotate, c.color)) continue;
        if (keyword == "dimension") {
            read_numbers(in, c.dimension, 3);
        } else if (keyword == "grid" && !read_grid(in, c.grid)) {
            refuse_block(in, ShapeBlockKind::cylinder, name, path, "its grid is outside 0 ... 1000", true);
            return;
        }
    }
    aircraft_shape.cylinders.push_back(std::move(c));
}

void read_extrusion(TextScanner& in, int n, const std::string& name, const char* path) {
    ShapeExtrusion e;
    e.name = name;
    e.point_count = n;
    e.path.assign(3 * static_cast<std::size_t>(n), 0.0);
    e.scaling.assign(6 * static_cast<std::size_t>(n), 0.0);
    e.colors.assign(3 * static_cast<std::size_t>(n), 0.0f);
    std::string keyword;
    while (read_keyword_line(in, keyword) && keyword != "end_extrusion") {
        if (read_common(in, keyword, e.translate, e.rotate, nullptr)) continue;
        if (keyword == "up_vector") {
            read_numbers(in, e.up_vector, 3);
        } else if (keyword == "path") {
            read_extrusion_rows(in, e.path, n, 3);
        } else if (keyword == "colors") {
            read_extrusion_rows(in, e.colors, n, 3);
        } else if (keyword == "scaling") {
            read_extrusion_rows(in, e.scaling, n, 6);
        } else if (keyword == "section") {
            float count = 0.0f;
            read_numbers(in, &count, 1);
            if (!(count >= 2.0f && count <= max_block_count)) {
                refuse_block(in, ShapeBlockKind::extrusion, name, path,
                             "its section needs at least 2 points", true);
                return;
            }
            e.section_count = static_cast<int>(count);
            e.section.assign(2 * static_cast<std::size_t>(e.section_count), 0.0);
            e.section_normals.assign(2 * static_cast<std::size_t>(e.section_count), 0.0);
            for (int i = 0; i < e.section_count; ++i) read_numbers(in, &e.section[2 * i], 2);
            compute_section_normals(e);
        }
    }
    // The drawing needs a section and an up vector; without them every frame would fail.
    if (e.section_count < 2) {
        refuse_block(in, ShapeBlockKind::extrusion, name, path, "it has no section", false);
        return;
    }
    if (e.up_vector[0] == 0.0 && e.up_vector[1] == 0.0 && e.up_vector[2] == 0.0) {
        refuse_block(in, ShapeBlockKind::extrusion, name, path, "it has no up vector", false);
        return;
    }
    aircraft_shape.extrusions.push_back(std::move(e));
}

}  // namespace

ShapeBlockKind shape_block_kind(const std::string& keyword) {
    for (int k = 1; k <= 5; ++k) {
        const ShapeBlockKind kind = static_cast<ShapeBlockKind>(k);
        if (keyword == block_info(kind).keyword) return kind;
    }
    return ShapeBlockKind::none;
}

void read_airplane_block(TextScanner& in, ShapeBlockKind kind, bool has_count, double count,
                         const std::string& description, const char* path) {
    std::printf("%s", block_info(kind).echo);
    const bool counted = kind == ShapeBlockKind::gear || kind == ShapeBlockKind::triangles ||
                         kind == ShapeBlockKind::extrusion;
    const double whole = std::trunc(count);
    if (counted) {
        // A header without its count would replace an earlier block with an empty one.
        if (!has_count) {
            // The header's text then starts where its number should stand.
            refuse_block(in, kind, in.rest_of_line(), path, "its header has no count", true);
            return;
        }
        // An extrusion is drawn along its path with an end point beyond each end: at least
        // four points once the end rows are copied.
        const double least = (kind == ShapeBlockKind::extrusion) ? 4.0 : 0.0;
        if (!(whole >= least && whole <= max_block_count)) {
            char reason[128];
            std::snprintf(reason, sizeof reason, "its count %g is %s", count,
                          whole < least ? (least > 0 ? "below 4" : "negative") : "not usable");
            refuse_block(in, kind, description, path, reason, true);
            return;
        }
    }
    const int n = counted ? static_cast<int>(whole) : 0;
    switch (kind) {
    case ShapeBlockKind::gear: read_gear(in, n); break;
    case ShapeBlockKind::triangles: read_triangles(in, n, description); break;
    case ShapeBlockKind::sphere: read_sphere(in, description, path); break;
    case ShapeBlockKind::cylinder: read_cylinder(in, description, path); break;
    case ShapeBlockKind::extrusion: read_extrusion(in, n, description, path); break;
    case ShapeBlockKind::none: break;
    }
}
