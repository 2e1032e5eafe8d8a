#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "aircraft/aircraft_file.h"
#include "aircraft/shape_blocks.h"
#include "common/test_support.h"

namespace {

std::string read(const std::string& text) {
    reset_all_state();
    TempDir dir;
    dir.write("shape.air", text);
    return capture_stdout([] { EXPECT_EQ(read_airplane_file("shape.air"), 0); });
}

const double tolerance = 1e-6;  // single-precision numbers of the blocks

TEST(ShapeBlocks, GearBlockEchoesEveryKeywordAndFillsThePoints) {
    const std::string output = read(
        "gear 2 main and tail\nlocations x y z\n1 0 0.2\n-3 0 0.1\nspringiness lb/ft\n50 30\ndamping\n2 1\n"
        "braking\n0.5 0.25\nsteerability whole numbers\n1.7 0 2.9 1\nend_gear done\nMass 0.17 after the block\n");
    EXPECT_EQ(output,
              "gear\nIn gear\n     locations\n     springiness\n     damping\n     braking\n     steerability\n"
              "     end_gear\nMass\n");
    const LandingGear& g = landing_gear;
    ASSERT_EQ(g.gear_count, 2);
    EXPECT_NEAR(g.locations[1][0], -3.0, tolerance);
    EXPECT_NEAR(g.locations[0][2], 0.2, tolerance);
    EXPECT_EQ(g.springiness[1], 30.0);
    EXPECT_EQ(g.damping[0], 2.0);
    EXPECT_EQ(g.braking[1], 0.25);
    EXPECT_EQ(g.steerability[0][0], 1);
    EXPECT_EQ(g.steerability[1][0], 2);
    EXPECT_EQ(g.steer_angle[1], 0.0);
}

TEST(ShapeBlocks, ExtrusionEndRowsCopyTheirNeighbours) {
    read("extrusion 5 body\npath\n0 0 1\n0 0 2\n0 0 3\ncolors\n1 0 0\n0 1 0\n0 0 1\n"
         "scaling\n1 0 0 0 1 0\n2 0 0 0 2 0\n3 0 0 0 3 0\nup_vector\n0 1 0\nsection two\n2\n0 0\n1 0\nend_extrusion\n");
    ASSERT_EQ(aircraft_shape.extrusions.size(), 1u);
    const ShapeExtrusion& e = aircraft_shape.extrusions[0];
    EXPECT_EQ(e.name, "body");
    ASSERT_EQ(e.point_count, 5);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(e.path[k], e.path[3 + k]);
        EXPECT_EQ(e.path[12 + k], e.path[9 + k]);
        EXPECT_EQ(e.colors[k], e.colors[3 + k]);
        EXPECT_EQ(e.colors[12 + k], e.colors[9 + k]);
    }
    EXPECT_EQ(e.path[5], 1.0);
    EXPECT_EQ(e.path[14], 3.0);
    EXPECT_EQ(e.scaling[0], 1.0);
    EXPECT_EQ(e.scaling[24], 3.0);
    EXPECT_EQ(e.up_vector[1], 1.0);
}

TEST(ShapeBlocks, SquareSectionGetsOutwardCornerNormals) {
    read("extrusion 4 box\nup_vector\n0 1 0\nsection four corners\n4\n0 0\n1 0\n1 1\n0 1\nend_extrusion\n");
    const ShapeExtrusion& e = aircraft_shape.extrusions.at(0);
    ASSERT_EQ(e.section_count, 4);
    const double r = 1.0 / std::sqrt(2.0);
    // Columns: point, expected normal x, y.
    const double expected[][3] = {{0, 0, -1}, {1, r, -r}, {2, r, r}, {3, 0, 1}};
    for (const auto& n : expected) {
        EXPECT_NEAR(e.section_normals[2 * int(n[0])], n[1], 1e-12) << n[0];
        EXPECT_NEAR(e.section_normals[2 * int(n[0]) + 1], n[2], 1e-12) << n[0];
    }
}

TEST(ShapeBlocks, TriangleNormalFacesTheCounterClockwiseSide) {
    read("triangles 2 plate\ncolor\n1 0 0 1\nvertices\n0 0 0 1 0 0 0 1 0\n0 0 0 0 1 0 1 0 0\ntranslate\n1 2 3\nend_triangles\n");
    const ShapeTriangles& t = aircraft_shape.triangle_sets.at(0);
    EXPECT_EQ(t.triangle_count, 2);
    EXPECT_NEAR(t.normals[2], 1.0, tolerance);
    EXPECT_NEAR(t.normals[5], -1.0, tolerance);
    EXPECT_EQ(t.translate[2], 3.0f);
    EXPECT_EQ(t.color[0], 1.0f);
}

TEST(ShapeBlocks, SpheresInFileOrderWithWholeGrids) {
    read("sphere 99 first\ngrid\n12.7 8.2\ndimension\n0.5\nend_sphere\nsphere 1 second\nend_sphere\n"
         "cylinder 0 spar\ndimension\n0.1 0.05 2\ngrid\n6.9 2\nend_cylinder\n");
    ASSERT_EQ(aircraft_shape.spheres.size(), 2u);
    EXPECT_EQ(aircraft_shape.spheres[0].name, "first");
    EXPECT_EQ(aircraft_shape.spheres[1].name, "second");
    EXPECT_EQ(aircraft_shape.spheres[0].grid[0], 12.0f);
    EXPECT_EQ(aircraft_shape.spheres[0].grid[1], 8.0f);
    EXPECT_EQ(aircraft_shape.spheres[0].dimension, 0.5f);
    ASSERT_EQ(aircraft_shape.cylinders.size(), 1u);
    EXPECT_EQ(aircraft_shape.cylinders[0].grid[0], 6.0f);
    EXPECT_NEAR(aircraft_shape.cylinders[0].dimension[1], 0.05, tolerance);
}

TEST(ShapeBlocks, UnknownKeywordConsumesOnlyItsLine) {
    const std::string output =
        read("extrusion 4 tube\ndimension not an extrusion keyword\n0.5\nup_vector\n0 0 1\nsection\n2 0 0 1 0\nend_extrusion\n");
    EXPECT_EQ(output, "extrusion\nIn extrusion.\n     dimension\n     0.5\n     up_vector\n     section\n     end_extrusion\n");
    EXPECT_EQ(aircraft_shape.extrusions.at(0).up_vector[2], 1.0);
}

TEST(ShapeBlocks, KeywordLineWithoutTextDoesNotSwallowTheNumbers) {
    read("sphere 0 ball\ndimension\n0.25\nend_sphere\n");
    EXPECT_EQ(aircraft_shape.spheres.at(0).dimension, 0.25f);
}

TEST(ShapeBlocks, EndOfFileInsideABlockKeepsWhatWasRead) {
    const std::string output = read("Mass 0.17 first\nsphere 0 unfinished\ndimension\n0.3\ngrid\n8 8\n");
    ASSERT_EQ(aircraft_shape.spheres.size(), 1u);
    EXPECT_EQ(aircraft_shape.spheres[0].dimension, 0.3f);
    EXPECT_EQ(output, "Mass\nsphere\nIn sphere\n     dimension\n     grid\n");
}

TEST(ShapeBlocks, UnusableCountsRefuseTheBlock) {
    // Columns: the block, the message's reason.
    const char* cases[][2] = {
        {"gear -2 wheels\nlocations\n1 2 3\nend_gear\n", "gear block \"wheels\" refused: its count -2 is negative"},
        {"triangles -1 bad\nvertices\n0 0 0 0 0 0 0 0 0\nend_triangles\n", "triangles block \"bad\" refused"},
        {"extrusion 2 short\npath\nend_extrusion\n", "extrusion block \"short\" refused: its count 2 is below 4"},
        // Three path points are two copied end rows around one point: nothing to draw.
        {"extrusion 3 stub\nup_vector\n0 1 0\nsection\n2 0 0 1 0\nend_extrusion\n", "extrusion block \"stub\" refused: its count 3 is below 4"},
        {"extrusion 4 flat\nsection\n1\n0 0\nend_extrusion\n", "extrusion block \"flat\" refused: its section needs at least 2 points"},
        {"extrusion 4 bare\nup_vector\n0 1 0\nend_extrusion\n", "extrusion block \"bare\" refused: it has no section"},
        {"extrusion 4 loose\nsection\n2 0 0 1 0\nend_extrusion\n", "extrusion block \"loose\" refused: it has no up vector"},
        {"gear skids\nlocations\n1 2 3\nend_gear\n", "gear block \"skids\" refused: its header has no count"},
        {"triangles\nvertices\n0 0 0 1 0 0 0 1 0\nend_triangles\n", "triangles block \"vertices\" refused: its header has no count"},
        {"gear 1e12 many\nend_gear\n", "gear block \"many\" refused"},
        {"sphere 0 ball\ngrid\n1e9 8\nend_sphere\n", "sphere block \"ball\" refused: its grid is outside 0 ... 1000"},
        {"cylinder 0 rod\ngrid\n8 -3\nend_cylinder\n", "cylinder block \"rod\" refused: its grid is outside 0 ... 1000"},
    };
    for (const auto& c : cases) {
        const std::string output = read(std::string(c[0]) + "Mass 0.17 read after the block\n");
        EXPECT_NE(output.find("Aircraft file shape.air: " + std::string(c[1])), std::string::npos) << c[0] << output;
        EXPECT_TRUE(aircraft_shape.extrusions.empty());
        EXPECT_TRUE(aircraft_shape.spheres.empty());
        EXPECT_TRUE(aircraft_shape.cylinders.empty());
        EXPECT_TRUE(aircraft_shape.triangle_sets.empty());
        EXPECT_EQ(landing_gear.gear_count, 0);
        EXPECT_NE(output.find("\nMass\n"), std::string::npos) << "reading goes on after the refused block";
    }
}

TEST(ShapeBlocks, GearHeaderWithoutCountKeepsTheEarlierGear) {
    const std::string output =
        read("gear 1 main\nlocations\n1 2 3\nend_gear\ngear skids\nlocations\n4 5 6\nend_gear\nMass 0.2 after\n");
    EXPECT_NE(output.find("gear block \"skids\" refused: its header has no count"), std::string::npos) << output;
    ASSERT_EQ(landing_gear.gear_count, 1);
    EXPECT_EQ(landing_gear.locations[0][2], 3.0);
    EXPECT_NE(output.find("\nMass\n"), std::string::npos);
}

TEST(ShapeBlocks, HugeSteerabilityValuesStayInsideTheIntRange) {
    read("gear 2 g\nsteerability\n4e20 -4e20 nan 3.9\nend_gear\n");
    EXPECT_EQ(landing_gear.steerability[0][0], 2147483647);
    EXPECT_EQ(landing_gear.steerability[0][1], -2147483647 - 1);
    EXPECT_EQ(landing_gear.steerability[1][0], 0);
    EXPECT_EQ(landing_gear.steerability[1][1], 3);
}

TEST(ShapeBlocks, ShippedGliderHasItsGearAndShape) {
    reset_all_state();
    capture_stdout([] { read_airplane_file(source_path("data/k2-f3f.air").c_str()); });
    EXPECT_GE(landing_gear.gear_count, 3);
    EXPECT_EQ(aircraft_shape.extrusions.size(), 1u);
    EXPECT_GE(aircraft_shape.triangle_sets.size(), 4u);
    EXPECT_EQ(aircraft_shape.spheres.size(), 1u);
    for (const ShapeTriangles& t : aircraft_shape.triangle_sets)
        for (int i = 0; i < t.triangle_count; ++i) {
            const float* n = &t.normals[3 * i];
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4) << t.name << " has a degenerate triangle";
        }
}

}  // namespace
