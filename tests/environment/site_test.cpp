// Sites as data: the site file's reader (a good file, and every kind of bad one refused with its
// file, line and fault) and the wind's potential flow over the cross-section, checked against the
// exact flow over a half-cylinder ridge and against its own panels.
#include <cmath>
#include <complex>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "common/test_support.h"
#include "environment/flow_cache.h"
#include "environment/flying_site.h"
#include "environment/site_file.h"
#include "environment/slope_flow.h"
#include "settings/settings.h"

namespace {

const char* const ridge_text =
    "A grass ridge: lines that are not keys are remarks.\n"
    "name RIDGE          the site's name\n"
    "length 4000         ft along the slope\n"
    "reach 12000         ft of far ground\n"
    "corner_radius 20    ft\n"
    "profile             from the valley floor in front to the plateau behind\n"
    "point 3000 0 grass  the valley floor\n"
    "point 340 0 grass\n"
    "point 0 200 scrub   the edge\n"
    "point -3000 210 grass\n"
    "end_profile\n"
    "pilot -8 0          behind the edge\n"
    "bases 328\n"
    "markers -15\n"
    "safety_line 0\n"
    "backdrop_left valley.rgba\n";

// The ridge above, written to the folder and read back (a failure to read is a test failure).
SiteFile read_ridge(const TempDir& dir) {
    dir.write("ridge.site", ridge_text);
    SiteFile s;
    std::string error;
    EXPECT_TRUE(read_site_file("ridge.site", s, &error)) << error;
    return s;
}

TEST(SiteFile, AGoodFileIsReadWhole) {
    TempDir dir;
    const SiteFile s = read_ridge(dir);
    EXPECT_EQ(s.name, "RIDGE");
    EXPECT_EQ(s.length, 4000.0);
    EXPECT_EQ(s.reach, 12000.0);
    EXPECT_EQ(s.corner_radius, 20.0);
    ASSERT_EQ(s.profile.size(), 4u);
    EXPECT_EQ(s.profile[2].across, 0.0);
    EXPECT_EQ(s.profile[2].height, 200.0);
    EXPECT_EQ(s.profile[2].surface, SURFACE_SCRUB);
    EXPECT_EQ(s.pilot_across, -8.0);
    EXPECT_EQ(s.base_distance, 328.0);
    EXPECT_EQ(s.markers_across, -15.0);
    EXPECT_EQ(s.backdrop_left, "valley.rgba");
    EXPECT_EQ(s.backdrop_right, "");
    // The ground: the straight stretches, level beyond the ends.
    EXPECT_DOUBLE_EQ(site_ground_height(s, 170.0), 100.0);
    EXPECT_DOUBLE_EQ(site_ground_height(s, 5000.0), 0.0);
    EXPECT_DOUBLE_EQ(site_ground_height(s, -1500.0), 205.0);
    EXPECT_DOUBLE_EQ(site_ground_height(s, -9000.0), 210.0);
}

// Each fault: the line changed (or cut) and the message, which names the file and the line.
TEST(SiteFile, BadFilesAreRefusedWithTheirLineAndFault) {
    const struct {
        const char *from, *to, *said;
    } cases[] = {
        {"name RIDGE ", "name RIDGE/2 ", "bad.site line 2: the name is one word of letters, digits and _ (it is RIDGE/2)"},
        {"length 4000 ", "length forty ", "bad.site line 3: length is not a number (it is forty)"},
        {"length 4000         ft along the slope\n", "length\n", "bad.site line 3: length is missing"},
        {"length 4000 ", "length 1e9 ", "bad.site line 3: length must be from 100 to 50000 (it is 1e+09)"},
        {"corner_radius 20 ", "corner_radius nan ", "bad.site line 5: corner_radius is not a finite number"},
        {"point 340 0 grass", "point 340 0 lava", "bad.site line 8: the surface lava is not water, beach, sand, grass, scrub or rock"},
        {"point 340 0 grass", "point 3400 0 grass",
         "bad.site line 8: the points go from far in front to far behind: each is less far across than the one before"},
        {"point 340 0 grass", "point 340 grass", "bad.site line 8: the point's height is not a number (it is grass)"},
        {"point 340 0 grass", "point 340 9000 grass", "bad.site line 8: the point's height must be from -1000 to 5000 ft"},
        {"point 340 0 grass", "pont 340 0 grass",
         "bad.site line 8: a profile line is point ACROSS HEIGHT SURFACE, or end_profile (it is pont)"},
        {"end_profile\n", "", "bad.site line 11: a profile line is point ACROSS HEIGHT SURFACE, or end_profile (it is pilot)"},
        {"bases 328\n", "", "bad.site: there is no bases line"},
        {"name RIDGE          the site's name\n", "", "bad.site: the site has no name"},
        {"pilot -8 0 ", "pilot 8 0 ", "bad.site: the pilot stands in front of the safety line"},
        {"markers -15\n", "markers -9999\n", "bad.site: the base markers stand outside the profile"},
        {"length 4000 ", "length 300 ", "bad.site: the bases are farther apart than the slope is long"},
        {"length 4000 ", "length 4000ft ", "bad.site line 3: length is not a number (it is 4000ft)"},
        // A vertical face: two points at the same distance across.
        {"point 340 0 grass", "point 0 0 grass",
         "bad.site line 9: the points go from far in front to far behind: each is less far across than the one before"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string text = ridge_text;
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        dir.write("bad.site", text);
        SiteFile s;
        s.name = "UNTOUCHED";
        std::string error;
        EXPECT_FALSE(read_site_file("bad.site", s, &error)) << c.to;
        EXPECT_EQ(error, c.said) << c.from << " -> " << c.to;
        EXPECT_EQ(s.name, "UNTOUCHED") << "a refused site leaves nothing half-read";
    }
    SiteFile s;
    std::string error;
    EXPECT_FALSE(read_site_file("missing.site", s, &error));
    EXPECT_NE(error.find("missing.site"), std::string::npos) << error;
}

// A site's name and its file's name are matched in any case, as a pilot types them, wherever a
// site is named (the settings, the menu's list, the loader); only readable plain files count.
TEST(SiteFile, NamesMatchInAnyCaseAndOnlyReadableFilesAreSites) {
    reset_all_state();
    TempDir dir;
    std::string text = ridge_text;
    text.replace(text.find("name RIDGE "), 11, "name MySlope ");
    dir.write("MySlope.site", text);
    ASSERT_EQ(symlink("loop.site", "loop.site"), 0);
    ASSERT_EQ(mkdir("folder.site", 0700), 0);
    EXPECT_EQ(site_file_names(), std::vector<std::string>{"MYSLOPE"});
    for (const char* name : {"MYSLOPE", "myslope", "MySlope"}) EXPECT_EQ(site_file_path(name), "MySlope.site") << name;
    EXPECT_EQ(site_file_path("loop"), "");
    EXPECT_EQ(site_file_path("folder"), "");
    dir.write("f3f.cfg", "location myslope   typed in lower case\n");
    capture_stdout([] { read_config_file("f3f.cfg"); });
    EXPECT_EQ(sim_settings.location, SITE_FILE);
    std::string why;
    EXPECT_TRUE(load_site_file_named("MYSLOPE", &why)) << why;
    EXPECT_EQ(location_name(), "MySlope");
}

// Reading costs the length of the file: 800 KB of remark lines before the site (a reader that
// counted each line from the file's start took 80 s) is read in well under a second of the
// processor's time, and a fault after them is told on its own line.
TEST(SiteFile, ALargeFileIsReadInLinearTime) {
    TempDir dir;
    std::string text;
    int lines = 0;
    while (text.size() < 800000) {
        text += "a remark about the slope, its rotor and the landing behind the edge\n";
        ++lines;
    }
    std::string site = ridge_text;
    site.replace(site.find("length 4000 "), 12, "length four ");
    dir.write("big.site", text + site);
    SiteFile s;
    std::string error;
    const std::clock_t began = std::clock();
    EXPECT_FALSE(read_site_file("big.site", s, &error));
    const double cpu_s = double(std::clock() - began) / CLOCKS_PER_SEC;
    EXPECT_EQ(error, "big.site line " + std::to_string(lines + 3) + ": length is not a number (it is four)");
    EXPECT_LT(cpu_s, 1.0);
}

// A half-cylinder ridge of radius a on a plain: the flow is known in closed form from the complex
// potential U (z + a^2 / z), speed 2U over the top, still air at its feet. The grid the program
// reads gives the exact horizontal and vertical wind within 3 % of U from 0.05 a to 2 a above the
// surface, the feet included, and the air in the feet is still.
TEST(SlopeFlow, TheFlowOverAHalfCylinderIsTheExactOne) {
    const double a = 100.0;
    SiteFile s;
    s.name = "HALF_CYLINDER";
    s.profile.push_back({3000.0, 0.0, SURFACE_GRASS});
    for (int deg = 0; deg <= 180; deg += 2)
        s.profile.push_back({a * std::cos(deg * M_PI / 180.0), a * std::sin(deg * M_PI / 180.0), SURFACE_GRASS});
    s.profile.push_back({-3000.0, 0.0, SURFACE_GRASS});
    SlopeFlow flow;
    std::string why;
    ASSERT_TRUE(compute_slope_flow(s, flow, &why)) << why;
    // Points 0.1 a to 2 a off the surface: along the ridge's radius over it, straight up over the plain.
    std::vector<std::pair<double, double>> points;
    for (double d : {0.05 * a, 0.1 * a, 0.25 * a, 0.5 * a, a, 1.5 * a, 2.0 * a}) {
        for (int deg = 1; deg <= 179; deg += 4)
            points.push_back({(a + d) * std::cos(deg * M_PI / 180.0), (a + d) * std::sin(deg * M_PI / 180.0)});
        for (double x : {-2.5 * a, -1.6 * a, -1.2 * a, 1.2 * a, 1.6 * a, 2.5 * a}) points.push_back({x, d});
        for (double x : {-a - d, a + d}) points.push_back({x, d});  // over the plain beside a foot
    }
    double worst = 0.0;
    for (const auto& point : points) {
        {
            const double x = point.first, z = point.second, d = z - site_ground_height(s, x);
            double u, w;
            slope_flow_at(flow, s, x, z, &u, &w);
            // The wind blows from the front toward falling across: U = -1.
            const std::complex<double> p(x, z), conj_velocity = -1.0 * (1.0 - a * a / (p * p));
            const double exact_u = conj_velocity.real(), exact_w = -conj_velocity.imag();
            worst = std::max(worst, std::max(std::fabs(u - exact_u), std::fabs(w - exact_w)));
            EXPECT_NEAR(u, exact_u, 0.03) << "across " << x << ", " << d << " above";
            EXPECT_NEAR(w, exact_w, 0.03) << "across " << x << ", " << d << " above";
        }
    }
    double u, w;
    slope_flow_at(flow, s, 0.0, a + 0.1 * a, &u, &w);
    EXPECT_NEAR(u, -(1.0 + 1.0 / 1.21), 0.03) << "1.83 U just over the top";
    // In the feet the air is still: within 2 ft of each the wind is under a tenth of U.
    for (double x : {a + 0.5, a + 2.0, -a - 0.5, -a - 2.0})
        for (double z : {0.5, 1.0, 2.0}) {
            slope_flow_at(flow, s, x, z, &u, &w);
            EXPECT_LT(std::hypot(u, w), 0.1) << "the foot at " << x << ", " << z << " up";
        }
    std::printf("half-cylinder: %d panels, %zu x %zu grid, worst error %.4f U\n", flow.panel_count, flow.across.size(),
                flow.above.size(), worst);
}

// A sharp-edged ridge: the corners rounded to the site's radius keep the speed-up over the edge
// finite, and the grid holds the panels' own flow near the edge within 2 % of the wind above the
// wall layer (two panel lengths, here 4.2 ft); within it the flow runs along the ground. Far away
// the wind is the day's; the day's wind is carried across and unchanged along.
TEST(SlopeFlow, TheGridHoldsTheFlowNearTheEdgeAndTheWindFollowsIt) {
    TempDir dir;
    const SiteFile s = read_ridge(dir);
    ASSERT_EQ(s.name, "RIDGE");
    std::string why;
    SlopePanels panels;
    ASSERT_TRUE(solve_slope_panels(s, panels, &why)) << why;
    SlopeFlow flow;
    ASSERT_TRUE(compute_slope_flow(s, flow, &why)) << why;
    double worst = 0.0, top_speed = 0.0;
    for (double x = -150.0; x <= 450.0; x += 7.3) {
        for (double d = 4.5; d < 300.0; d *= 1.37) {
            const double z = site_ground_height(s, x) + d;
            double u, w, pu, pw;
            slope_flow_at(flow, s, x, z, &u, &w);
            slope_panels_velocity(panels, x, z, &pu, &pw);
            worst = std::max(worst, std::max(std::fabs(u - pu), std::fabs(w - pw)));
            top_speed = std::max(top_speed, std::hypot(u, w));
        }
    }
    EXPECT_LT(worst, 0.02) << "interpolation error near the edge, per unit wind";
    // At the ground the flow has no part through it: on the face (a slope of 200 in 340) and on the
    // plateau, 0.5 ft up.
    for (double x : {170.0, -100.0}) {
        double slope, u, w;
        const double ground = site_ground_height(s, x, &slope);
        slope_flow_at(flow, s, x, ground + 0.5, &u, &w);
        EXPECT_LT(std::fabs(-slope * u + w) / std::sqrt(1.0 + slope * slope), 0.2 * std::hypot(u, w)) << "across " << x;
    }
    EXPECT_GT(top_speed, 1.1) << "the air speeds up over the edge";
    EXPECT_LT(top_speed, 3.0) << "and stays finite at the rounded corner";
    // In front of the face the air rises; far in front and far above it is the day's wind.
    double u, w;
    slope_flow_at(flow, s, 170.0, 130.0, &u, &w);
    EXPECT_GT(w, 0.2) << "rising in front of the face";
    slope_flow_at(flow, s, 2500.0, 10.0, &u, &w);
    EXPECT_NEAR(u, -1.0, 0.03);
    EXPECT_NEAR(w, 0.0, 0.03);
    slope_flow_at(flow, s, 0.0, 5000.0, &u, &w);
    EXPECT_EQ(u, -1.0);
    EXPECT_EQ(w, 0.0);
    // The day's wind: 30 ft/s from the front with 5 ft/s along the slope.
    double wind[3];
    site_flow_wind(flow, s, 170.0, 130.0, 5.0, -30.0, wind);
    slope_flow_at(flow, s, 170.0, 130.0, &u, &w);
    EXPECT_EQ(wind[0], 5.0);
    EXPECT_NEAR(wind[1], 30.0 * u, 1e-9);
    EXPECT_NEAR(wind[2], 30.0 * w, 1e-9);
    EXPECT_GT(wind[2], 6.0) << "lift in front of the face";
    std::printf("ridge: %d panels, %zu x %zu grid, worst grid error %.4f, top speed %.2f of the wind\n", flow.panel_count,
                flow.across.size(), flow.above.size(), worst, top_speed);
}

// What the potential flow cannot give is bounded: beside a spike a few thousandths of a foot wide
// or a 2 ft wall it would blow hundreds of times the wind (then held to three times it); over a
// concave toe the air rises along the face from the ground up; at the grid's edges, across and at
// its top, it blends into the undisturbed wind without a step.
TEST(SlopeFlow, TheFlowIsBoundedNearTheGroundAndBlendsIntoTheWind) {
    const auto site_with = [](const std::vector<SitePoint>& profile, double safety) {
        SiteFile s;
        s.name = "TEST";
        s.length = 4000.0;
        s.reach = 12000.0;
        s.profile = profile;
        s.safety_line = s.markers_across = safety;
        s.pilot_across = safety - 5.0;
        s.base_distance = 328.0;
        return s;
    };
    const SiteFile spike = site_with({{3000, 0, SURFACE_GRASS}, {50.001, 0, SURFACE_GRASS}, {50, 100, SURFACE_ROCK},
                                      {49.999, 0, SURFACE_GRASS}, {-3000, 0, SURFACE_GRASS}}, -10.0);
    const SiteFile wall = site_with({{3000, 0, SURFACE_GRASS}, {51, 0, SURFACE_GRASS}, {50, 100, SURFACE_ROCK},
                                     {49, 0, SURFACE_GRASS}, {-3000, 0, SURFACE_GRASS}}, -10.0);
    for (const SiteFile* s : {&spike, &wall}) {
        SlopeFlow flow;
        std::string why;
        ASSERT_TRUE(compute_slope_flow(*s, flow, &why)) << why;
        double fastest = 0.0;
        for (double x = 40.0; x <= 60.0; x += 0.05)
            for (double up : {0.5, 1.0, 5.0, 50.0, 99.0, 101.0, 110.0}) {
                double u, w;
                slope_flow_at(flow, *s, x, site_ground_height(*s, x) + up, &u, &w);
                fastest = std::max(fastest, std::hypot(u, w));
            }
        EXPECT_LE(fastest, 3.0 + 1e-6) << (s == &spike ? "beside the spike" : "beside the wall");
    }
    TempDir dir;
    dir.write("seacliff.site", shipped_file("seacliff.site"));
    SiteFile cliff;
    std::string why;
    ASSERT_TRUE(read_site_file("seacliff.site", cliff, &why)) << why;
    SlopeFlow flow;
    ASSERT_TRUE(compute_slope_flow(cliff, flow, &why)) << why;
    for (double x : {99.0, 95.0, 91.0, 89.0, 85.0})  // over the beach to the toe at 90 ft, then up the face
        for (double up : {0.5, 1.0, 2.0, 5.0}) {
            double u, w;
            slope_flow_at(flow, cliff, x, site_ground_height(cliff, x) + up, &u, &w);
            EXPECT_GT(w, 0.0) << "rising at the toe, across " << x << ", " << up << " ft up";
        }
    const double first = flow.across.front(), last = flow.across.back();
    for (const auto& edge : {std::pair<double, double>{first + 1e-3, first - 1e-3}, {last - 1e-3, last + 1e-3}}) {
        double ui, wi, uo, wo;
        slope_flow_at(flow, cliff, edge.first, 60.0, &ui, &wi);
        slope_flow_at(flow, cliff, edge.second, 60.0, &uo, &wo);
        EXPECT_NEAR(ui, uo, 1e-3) << "across the grid's edge at " << edge.first;
        EXPECT_NEAR(wi, wo, 1e-3);
    }
    double ui, wi, uo, wo;
    slope_flow_at(flow, cliff, 40.0, site_ground_height(cliff, 40.0) + 1999.9, &ui, &wi);
    slope_flow_at(flow, cliff, 40.0, site_ground_height(cliff, 40.0) + 2000.1, &uo, &wo);
    EXPECT_NEAR(ui, uo, 1e-3) << "across the grid's top";
    EXPECT_NEAR(wi, wo, 1e-3);
}

// No corner's rounding reaches past 45 % of either stretch beside it, however short.
TEST(SlopeFlow, ACornersRoundingStaysWithinItsStretches) {
    SiteFile s;
    s.corner_radius = 200.0;
    s.profile = {{3000, 0, SURFACE_GRASS}, {300, 0, SURFACE_GRASS}, {290, 10, SURFACE_ROCK}, {0, 200, SURFACE_GRASS},
                 {-10, 195, SURFACE_GRASS}, {-3000, 210, SURFACE_GRASS}};
    const auto surface = slope_flow_surface(s);
    // Each point of the surface off the profile's corners lies on a fillet of one corner: within 45 %
    // of each stretch from it.
    for (std::size_t k = 1; k + 1 < s.profile.size(); ++k) {
        const SitePoint &before = s.profile[k - 1], &corner = s.profile[k], &after = s.profile[k + 1];
        const double l1 = std::hypot(corner.across - before.across, corner.height - before.height);
        const double l2 = std::hypot(after.across - corner.across, after.height - corner.height);
        for (const auto& p : surface) {
            const double d = std::hypot(p.first - corner.across, p.second - corner.height);
            if (d < 1e-6 || d > 0.5 * std::min(l1, l2)) continue;  // the corner itself, or another corner's
            EXPECT_LE(d, 0.45 * std::min(l1, l2) * 1.0001) << "a fillet point of corner " << k << " at " << p.first;
        }
    }
}

// Every site the reader takes solves in bounded work: its panels at most 1000 and the grid's
// evaluations at most 25 million, however many points, however steep or high. The time each took
// on this machine is printed as a figure only; the work is what is bounded.
TEST(SlopeFlow, AnyAcceptedSiteSolvesInBoundedWork) {
    const auto profile_of = [](int count, double (*height)(int), double spacing) {
        std::vector<SitePoint> p;
        for (int i = 0; i < count; ++i) p.push_back({spacing * (count / 2 - i), height(i), SURFACE_GRASS});
        return p;
    };
    const struct {
        const char* name;
        std::vector<SitePoint> profile;
    } cases[] = {
        {"61 points 200 ft apart, 0 and 900 ft high", profile_of(61, [](int i) { return i % 2 ? 900.0 : 0.0; }, 200.0)},
        {"2000 points 10 ft apart", profile_of(2000, [](int i) { return 100.0 + 80.0 * std::sin(0.05 * i) + (i % 7); }, 10.0)},
        {"heights at the bounds", {{5000, -1000, SURFACE_WATER}, {100, -1000, SURFACE_ROCK}, {0, 5000, SURFACE_ROCK},
                                   {-5000, 5000, SURFACE_GRASS}}},
        {"a deep valley", {{5000, 5000, SURFACE_GRASS}, {200, 5000, SURFACE_ROCK}, {100, -1000, SURFACE_ROCK},
                           {-100, -1000, SURFACE_ROCK}, {-200, 5000, SURFACE_ROCK}, {-5000, 5000, SURFACE_GRASS}}},
    };
    for (const auto& c : cases) {
        SiteFile s;
        s.corner_radius = 10.0;
        s.profile = c.profile;
        SlopeFlow flow;
        std::string why;
        const std::clock_t began = std::clock();
        ASSERT_TRUE(compute_slope_flow(s, flow, &why)) << c.name << ": " << why;
        const double cpu_s = double(std::clock() - began) / CLOCKS_PER_SEC;
        EXPECT_LE(flow.panel_count, 1000) << c.name;
        EXPECT_LE(double(flow.across.size()) * double(flow.above.size()) * flow.panel_count, 2.5e7) << c.name;
        std::printf("%s: %d panels, %zu x %zu grid, %.2f s\n", c.name, flow.panel_count, flow.across.size(),
                    flow.above.size(), cpu_s);
    }
}

}  // namespace

namespace {

SiteFile shipped_site(const char* file) {
    SiteFile s;
    std::string why;
    EXPECT_TRUE(read_site_file(source_path(std::string("data/") + file), s, &why)) << why;
    return s;
}

// Where the real air separates: behind an edge that turns the flow by more than 25 degrees a
// bubble of slow air (a sixth of the flow's speed along the ground, no rise) sized by the turn,
// the sea cliff's 62 degree edge shedding a far larger one than the ridge's 31 degrees; a gentle
// 15 degree slope none. With the wind from behind, the lee below the crest's level is a rotor of
// weak air back toward the crest, never the reversed potential flow's sink.
TEST(SlopeFlow, SteepEdgesShedASeparatedBubbleAndARotorInTheirLee) {
    const SiteFile ridge = shipped_site("ridge.site"), cliff = shipped_site("seacliff.site");
    SlopeFlow ridge_flow, cliff_flow, gentle_flow;
    std::string why;
    ASSERT_TRUE(compute_slope_flow(ridge, ridge_flow, &why)) << why;
    ASSERT_TRUE(compute_slope_flow(cliff, cliff_flow, &why)) << why;
    SiteFile gentle;
    gentle.corner_radius = 20.0;
    gentle.profile = {{3000, 0, SURFACE_GRASS}, {400, 0, SURFACE_GRASS}, {0, 107, SURFACE_GRASS}, {-3000, 110, SURFACE_GRASS}};
    ASSERT_TRUE(compute_slope_flow(gentle, gentle_flow, &why)) << why;
    EXPECT_TRUE(gentle_flow.separations.empty()) << "a 15 degree slope keeps its flow";
    ASSERT_EQ(ridge_flow.separations.size(), 1u);
    ASSERT_EQ(cliff_flow.separations.size(), 1u);
    const FlowSeparation &r = ridge_flow.separations[0], &c = cliff_flow.separations[0];
    EXPECT_EQ(r.crest_across, 0.0);
    EXPECT_EQ(c.crest_across, 0.0);
    EXPECT_GT(c.bubble_length, 4.0 * r.bubble_length);
    EXPECT_LT(c.bubble_length, 1.5 * c.relief);
    EXPECT_NEAR(c.bubble_height, c.bubble_length / 15.0, 1e-9);
    EXPECT_NEAR(c.lee_length, 6.0 * c.relief, 1e-9);
    // From the front, inside the cliff's bubble 40 ft behind its edge, 3 ft up.
    double out[3], u, w;
    const double z = site_ground_height(cliff, -40.0) + 3.0;
    site_flow_wind(cliff_flow, cliff, -40.0, z, 0.0, -30.0, out);
    slope_flow_at(cliff_flow, cliff, -40.0, z, &u, &w);
    EXPECT_EQ(slope_flow_separated(cliff_flow, cliff, -40.0, z, -30.0), 1.0);
    EXPECT_NEAR(out[1], 30.0 * u / 6.0, 1e-9);
    EXPECT_EQ(out[2], 0.0);
    // Well above the bubble the flow is the potential one.
    const double high = site_ground_height(cliff, -40.0) + 60.0;
    site_flow_wind(cliff_flow, cliff, -40.0, high, 0.0, -30.0, out);
    slope_flow_at(cliff_flow, cliff, -40.0, high, &u, &w);
    EXPECT_NEAR(out[2], 30.0 * w, 1e-9);
    // From behind (the wind toward rising across): 100 ft in front of the ridge's edge, 20 ft over
    // its face, the rotor's weak air goes back toward the crest.
    const double face = site_ground_height(ridge, 100.0) + 20.0;
    site_flow_wind(ridge_flow, ridge, 100.0, face, 0.0, 30.0, out);
    EXPECT_EQ(slope_flow_separated(ridge_flow, ridge, 100.0, face, 30.0), 1.0);
    EXPECT_NEAR(out[1], -6.0, 1e-9) << "a fifth of the wind back toward the crest";
    EXPECT_EQ(out[2], 0.0) << "no sink of the reversed potential flow";
    // From the front the same point is the face's lift, unchanged.
    site_flow_wind(ridge_flow, ridge, 100.0, face, 0.0, -30.0, out);
    slope_flow_at(ridge_flow, ridge, 100.0, face, &u, &w);
    EXPECT_NEAR(out[2], 30.0 * w, 1e-9);
    EXPECT_GT(out[2], 5.0);
}

}  // namespace

// A site's flow is solved once and kept in the cache folder: the next load reads it back whole;
// a damaged cache file, another solver's or another site text's is solved again, never trusted.
TEST(FlowCache, SolvedOnceReadBackAndNeverTrustedDamaged) {
    reset_all_state();
    TempDir dir;
    const std::string cache = dir.path() + "/cache";
    const char* const before_env = std::getenv("XDG_CACHE_HOME");
    const std::string cache_before = before_env ? before_env : "";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    dir.write("ridge.site", ridge_text);
    std::string why;
    const int before = slope_flow_solves;
    bool loaded = false;
    const std::string said = capture_stdout([&] { loaded = load_site_file_named("RIDGE", &why); });
    ASSERT_TRUE(loaded) << why;
    EXPECT_NE(said.find("Working out the wind's flow over RIDGE"), std::string::npos) << said;
    EXPECT_EQ(slope_flow_solves, before + 1);
    const SlopeFlow solved = flying_site_flow;
    const std::string kept = flow_cache_path(ridge_text);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.compare(0, cache.size() + 5, cache + "/f3f/"), 0) << kept;

    EXPECT_TRUE(load_site_file_named("RIDGE", &why)) << why;
    EXPECT_EQ(slope_flow_solves, before + 1) << "read from the cache";
    EXPECT_EQ(flying_site_flow.u, solved.u);
    EXPECT_EQ(flying_site_flow.w, solved.w);
    EXPECT_EQ(flying_site_flow.upstream, solved.upstream);
    EXPECT_EQ(flying_site_flow.across, solved.across);
    EXPECT_EQ(flying_site_flow.separations.size(), solved.separations.size());

    // Damaged: one byte changed, or the file cut short; each is solved again and kept anew.
    std::string bytes = read_text_file(kept);
    for (int damage = 0; damage < 2; ++damage) {
        std::string bad = bytes;
        if (damage == 0) bad[bad.size() / 2] ^= 0x10;
        else bad.resize(bad.size() - 9);
        std::ofstream(kept, std::ios::binary | std::ios::trunc) << bad;
        capture_stdout([&] { EXPECT_TRUE(load_site_file_named("RIDGE", &why)) << why; });
        EXPECT_EQ(slope_flow_solves, before + 2 + damage) << "damage " << damage;
        EXPECT_EQ(flying_site_flow.u, solved.u);
        EXPECT_EQ(read_text_file(kept), bytes) << "kept again whole";
    }
    // Another text of the site (a remark added) is another flow's key.
    dir.write("ridge.site", std::string(ridge_text) + "a remark at the end\n");
    capture_stdout([&] { EXPECT_TRUE(load_site_file_named("RIDGE", &why)) << why; });
    EXPECT_EQ(slope_flow_solves, before + 4);
    setenv("XDG_CACHE_HOME", cache_before.c_str(), 1);
}
