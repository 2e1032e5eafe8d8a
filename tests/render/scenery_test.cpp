// The sites as the pilot sees them: sky, sea, beach, slope, hilltop, base markers at CAPE_COD,
// the field at DAVIS, with textures off and on.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/test_support.h"
#include "environment/flying_site.h"
#include "fdm/generic.h"
#include "render/display.h"
#include "render/render_support.h"
#include "render/scene.h"
#include "settings/settings.h"

namespace {

void site(int location, int textures) {
    reset_all_state();
    capture_stdout([&] { read_config_file(source_path("data/f3f.cfg").c_str()); });
    sim_settings.launch_mode = LAUNCH_AIR;  // the glider out over the course, not on the hand by the eye
    sim_settings.location = location;
    sim_settings.use_textures = textures;
    prepare_scene();
}

// A site file's slope with the shipped settings, without textures unless asked: its file written
// into the working folder, read and solved, the scene made.
void site_file(const TempDir& dir, const char* name, const char* file, const std::string& text, int textures = 0) {
    dir.write(file, text);
    capture_stdout([&] { read_config_file(source_path("data/f3f.cfg").c_str()); });
    sim_settings.location = SITE_FILE;
    sim_settings.site_name = name;
    sim_settings.use_textures = textures;
    capture_stdout([] { load_flying_site(); });
    ASSERT_TRUE(site_file_flown()) << name;
    prepare_scene();
}

// Puts the glider (field frame, ft) where the camera must look.
void look_at(double x, double y, double z) {
    generic_.field_position_v[0] = x;
    generic_.field_position_v[1] = y;
    generic_.field_position_v[2] = z;
}

std::string shot_name(const char* what, int textures) {
    return std::string(what) + (textures ? "_textured" : "_plain") + ".ppm";
}

bool bluish(const Rgb& c) { return c.b > c.r + 20 && c.b > 100; }

// The resident memory of the process, in MB.
double resident_mb() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    std::fclose(f);
    return read ? double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0.0;
}

// A change of site (the menu's) reads the site's images and makes its texture objects again: what
// the site before held is let go, so the memory after many changes is what it was after the first.
TEST(Scenery, ChangingSitesAgainAndAgainHoldsNoMoreMemory) {
    // The first changes fill the allocators' and the driver's pools; from there it must stay level
    // (each change held 16.7 MB of images and textures more when nothing was let go).
    for (int i = 0; i < 6; ++i) {
        site(i % 2 ? DAVIS : CAPE_COD, 1);
        draw_frame();
    }
    const double settled = resident_mb();
    double most = settled;
    for (int i = 0; i < 30; ++i) {
        site(i % 2 ? DAVIS : CAPE_COD, 1);
        draw_frame();
        most = std::max(most, resident_mb());
    }
    EXPECT_LT(most - settled, 5.0) << settled << " MB after 6 changes, up to " << most << " MB in 30 more";
}

TEST(Scenery, SeaCliffSeenFromTheHilltop) {
    for (int textures : {0, 1}) {
        site(CAPE_COD, textures);
        const int w = test_window_width, h = test_window_height;
        look_at(0.0, 600.0, 40.0);  // out to sea, a little below the eye: sky above the sea
        const Frame f = draw_frame();
        f.save_ppm(shot_name("cape_cod_sea", textures));
        EXPECT_TRUE(bluish(f.at(w / 2, h - 5))) << "sky at the top " << textures;
        EXPECT_GT(f.at(w / 2, h - 5).b, f.at(w / 2, h / 2 - 60).b) << "the sky is brighter than the sea";
        // Looking down the slope: the sea beyond the surf, the beach at the foot of the picture.
        look_at(0.0, 120.0, 40.0);
        const Frame down = draw_frame();
        down.save_ppm(shot_name("cape_cod_slope", textures));
        const Rgb sea = down.at(w / 2, h - 100);
        EXPECT_TRUE(bluish(sea)) << "sea " << sea.r << " " << sea.g << " " << sea.b << " textures " << textures;
        const Rgb beach = down.at(w / 2, 3);
        EXPECT_FALSE(bluish(beach)) << "beach " << beach.r << " " << beach.g << " " << beach.b;
        EXPECT_GT(beach.r, beach.b) << "sand is warm";
    }
}

TEST(Scenery, SeaCliffBaseMarkersStandAtTheBases) {
    for (int textures : {0, 1}) {
        site(CAPE_COD, textures);
        look_at(164.0, 0.0, 102.0);  // the marker pair at +164 ft
        const Frame f = draw_frame();
        f.save_ppm(shot_name("cape_cod_base", textures));
        const int w = test_window_width, h = test_window_height;
        auto marker = [&](const Rgb& c) {
            return textures ? (c.r > 150 && c.g < 60 && c.b < 60) : (c.r < 25 && c.g < 25 && c.b < 25);
        };
        EXPECT_GT(f.count(w / 2 - 40, h / 2 - 40, 80, 80, marker), 30) << "textures " << textures;
    }
}

TEST(Scenery, DavisField) {
    for (int textures : {0, 1}) {
        site(DAVIS, textures);
        look_at(0.0, 300.0, 2.0);  // east over the grass field
        const Frame f = draw_frame();
        f.save_ppm(shot_name("davis_field", textures));
        const int w = test_window_width, h = test_window_height;
        EXPECT_TRUE(bluish(f.at(w / 2, h - 5)));
        const Rgb ground = f.at(w / 2, 20);
        EXPECT_GT(ground.g, ground.b + 20) << "grass " << ground.r << " " << ground.g << " " << ground.b;
        EXPECT_GT(ground.g, 60);
    }
}

}  // namespace

namespace {

// The pictures kept in the README: the glider racing along each site, textured.
TEST(Scenery, ReferenceViews) {
    struct View {
        int location;
        double x, y, z, psi, phi;
        const char* name;
    };
    const View views[] = {{CAPE_COD, 70.0, 35.0, 99.0, 0.0, -0.5, "reference_cape_cod.ppm"},
                          {DAVIS, 60.0, 90.0, 25.0, 0.3, 0.6, "reference_davis.ppm"}};
    for (const View& v : views) {
        site(v.location, 1);
        look_at(v.x, v.y, v.z);
        generic_.euler_angles_v[0] = v.phi;
        generic_.euler_angles_v[1] = 0.05;
        generic_.euler_angles_v[2] = v.psi;
        draw_frame();
        const Frame f = draw_frame();
        f.save_ppm(v.name);
        const int w = test_window_width, h = test_window_height;
        EXPECT_TRUE(bluish(f.at(w / 2, h - 5))) << v.name << ": sky at the top";
        // The glider the camera follows, in its warm colours, at the middle of the picture.
        const int glider = f.count(w / 2 - 50, h / 2 - 50, 100, 100, [](const Rgb& c) { return c.r > c.b + 40; });
        EXPECT_GT(glider, 30) << v.name << ": the glider at the centre";
        // The ground at the foot of the picture: the sand of the slope, the grass of the field.
        const Rgb foot = f.at(w / 2, 15);
        EXPECT_FALSE(bluish(foot)) << v.name;
        if (v.location == CAPE_COD)
            EXPECT_GT(foot.r, foot.b + 20) << v.name << ": sand " << foot.r << " " << foot.g << " " << foot.b;
        else
            EXPECT_GT(foot.g, foot.b + 20) << v.name << ": grass " << foot.r << " " << foot.g << " " << foot.b;
        // Out to sea the sea fills the middle of the right half; over the field, the sky does.
        EXPECT_TRUE(bluish(f.at(w * 3 / 4, h / 2 - 60))) << v.name;
    }
}

}  // namespace

namespace {

// A site file's slope as the pilot sees it from the site's own standing place: the ridge's ground
// in the lower part of the picture in its surfaces' colours, the sky above, the base markers on
// the ridge.
TEST(Scenery, ASiteFilesSlopeIsDrawnFromItsPilotsPlace) {
    reset_all_state();
    TempDir dir;
    site_file(dir, "RIDGE", "ridge.site",
              "name RIDGE\nlength 4000\nreach 12000\ncorner_radius 20\n"
              "profile\npoint 3000 0 grass\npoint 340 0 grass\npoint 0 200 scrub\npoint -3000 210 grass\nend_profile\n"
              "pilot -30 0\nbases 400\nmarkers -25\nsafety_line -20\n");
    if (HasFatalFailure()) return;
    double eye[3];
    pilot_eye(eye);
    EXPECT_NEAR(eye[1], 200.0 + 0.1 + 4.0, 0.05) << "4 ft above the ridge's ground at the pilot's place";
    EXPECT_NEAR(eye[2], -32.5, 1e-9);
    look_at(190.0, 20.0, 200.0);  // toward the right base, over the edge
    const Frame f = draw_frame();
    f.save_ppm("site_ridge.ppm");
    const int w = test_window_width, h = test_window_height;
    EXPECT_TRUE(bluish(f.at(w / 2, h - 5))) << "sky at the top";
    const auto green = [](const Rgb& c) { return c.g > c.b + 15 && c.g >= c.r; };
    EXPECT_GT(f.count(0, 0, w, h / 6, green), w * h / 12) << "the ridge's grass and scrub below";
    const auto marker = [](const Rgb& c) { return c.r < 30 && c.g < 30 && c.b < 30; };  // black, untextured
    const auto flag_red = [](const Rgb& c) { return c.r > 150 && c.g < 80 && c.b < 80; };
    EXPECT_GT(f.count(0, h / 3, w, h / 3, flag_red), 20) << "the left base's red flags";
    // Low over the plateau behind the pilot, the glider's shadow lies on the ridge's ground, set
    // away from the site's sun by the slant of its light.
    look_at(60.0, -60.0, 212.0);
    draw_frame();
    const Frame low = draw_frame();
    float sun[3];
    sun_direction(sun);
    const double ground = 200.0 + 60.0 * 10.0 / 3000.0, drop = 212.0 - ground;
    const double shade[3] = {60.0 - drop * sun[0] / sun[1], ground, -60.0 - drop * sun[2] / sun[1]};
    int x, y;
    window_point(shade, &x, &y);
    ASSERT_TRUE(x > 20 && x < w - 20 && y > 20 && y < h - 20) << x << " " << y;
    EXPECT_GT(low.count(x - 12, y - 12, 24, 24, marker), 10) << "the shadow at " << x << ", " << y;

    // With textures the ground shows their detail: the grass's brightness varies where the plain
    // grass is one colour.
    const auto spread = [&](const Frame& frame) {
        double sum = 0, sum2 = 0;
        int n = 0;
        for (int j = 5; j < h / 6; j += 2)
            for (int i = 0; i < w; i += 2) {
                const Rgb c = frame.at(i, j);
                const double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
                sum += l, sum2 += l * l, ++n;
            }
        return std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
    };
    look_at(190.0, 20.0, 200.0);
    const Frame plain = draw_frame();
    sim_settings.use_textures = 1;
    prepare_scene();
    look_at(190.0, 20.0, 200.0);
    const Frame textured = draw_frame();
    textured.save_ppm("site_ridge_textured.ppm");
    EXPECT_GT(spread(textured), spread(plain) + 2.0) << "the grass's texture";
}

}  // namespace

namespace {
// A shipped site with a sun of its own and the pilot moved to where the face shows (the edge
// hides it from behind), flown without textures so that a surface's light is its colour's
// brightness.
void sunlit_site(const TempDir& dir, const char* name, const char* file, const char* pilot, const char* extra, double elevation) {
    reset_all_state();
    std::string text = shipped_file(file);
    const std::size_t at = text.find("\npilot ");
    text.replace(at + 1, text.find('\n', at + 1) - at - 1, pilot);
    char sun[64];
    std::snprintf(sun, sizeof sun, "sun 270 %.0f\n", elevation);  // from behind the slope: its face away
    site_file(dir, name, file, text + extra + sun);
}

// The brightness of the pixel of a ground point (field x along, y across), the glider (and so the
// view) put where it shows it.
double ground_brightness(double x, double y, const double glider[3], Rgb* colour = nullptr) {
    look_at(glider[0], glider[1], glider[2]);
    draw_frame();
    const Frame f = draw_frame();
    const double p[3] = {x, site_ground_height(flying_site, y) + 0.05, y};
    int px, py;
    window_point(p, &px, &py);
    EXPECT_TRUE(px >= 0 && px < test_window_width && py >= 0 && py < test_window_height) << px << " " << py;
    const Rgb c = f.at(std::max(0, std::min(test_window_width - 1, px)), std::max(0, std::min(test_window_height - 1, py)));
    if (colour) *colour = c;
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

double sky_distance(const Rgb& c) {
    // The horizon's haze: 0.613, 0.753, 0.933.
    const double dr = c.r - 156.3, dg = c.g - 192.0, db = c.b - 237.9;
    return std::sqrt(dr * dr + dg * dg + db * db);
}
}  // namespace

// Each site file is lit by its own sun: its ground brighter with the sun high than low, its face
// (here turned away from a sun behind the slope) and its level ground in different light, the far
// ground fading into the horizon's haze.
TEST(Scenery, ASiteIsLitByItsSunAndHazedTowardTheHorizon) {
    struct Case {
        const char* name;
        const char* file;
        const char* pilot;     // where the face shows: at the ridge's edge; on the cliff's beach
        const char* extra;     // the lines the site gains for it
        double face_y, level_y;  // across: on the face; on level ground (the top, the sea)
        double face_view[3], level_view[3];  // the glider put where each shows
    } cases[] = {
        {"RIDGE", "ridge.site", "pilot 0 0", "", 100.0, -150.0, {0.0, 160.0, 120.0}, {0.0, -210.0, 214.0}},
        {"SEACLIFF", "seacliff.site", "pilot 120 0", "safety_line 200\n", 40.0, 500.0, {0.0, 20.0, 110.0}, {0.0, 560.0, 3.0}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        double level[2], face[2];
        for (int k = 0; k < 2; ++k) {
            sunlit_site(dir, c.name, c.file, c.pilot, c.extra, k == 0 ? 60.0 : 15.0);
            level[k] = ground_brightness(0.0, c.level_y, c.level_view);
            face[k] = ground_brightness(0.0, c.face_y, c.face_view);
        }
        EXPECT_GT(level[0], level[1] + 20.0) << c.name << ": the level ground brighter with the sun 60 than 15 degrees up";
        EXPECT_GT(std::fabs(level[0] - face[0]), 8.0) << c.name << ": the face and the level ground in different light";
        // Out over the valley or the sea: the far ground nearer the sky's colour than the near.
        Rgb near, far;
        const double out[3] = {0.0, 3000.0, 60.0};
        sunlit_site(dir, c.name, c.file, c.pilot, c.extra, 45.0);
        ground_brightness(0.0, 1500.0, out, &near);
        ground_brightness(0.0, 6000.0, out, &far);
        EXPECT_LT(sky_distance(far), sky_distance(near) - 20.0) << c.name;
        std::printf("%s: level ground %.0f / %.0f, face %.0f / %.0f (sun 60 / 15 degrees up); from the sky's colour: "
                    "near %.0f, far %.0f\n",
                    c.name, level[0], level[1], face[0], face[1], sky_distance(near), sky_distance(far));
    }
}

// What stands on a site file's ground: each base's flags, the safety line's tape, the people at
// the pilot's place and the scattered bushes; a site without its scatter lines has no bushes.
TEST(Scenery, ASitesGroundCarriesItsFlagsTapePeopleAndScatter) {
    for (const bool scattered : {true, false}) {
        reset_all_state();
        TempDir dir;
        std::string text = shipped_file("ridge.site");
        if (!scattered) text.replace(text.find("scatter grass"), 7, "remark ");
        site_file(dir, "RIDGE", "ridge.site", text);
        ASSERT_FALSE(HasFatalFailure());
        // Toward the left base along the edge: its red flag, the red and white tape.
        look_at(164.0, 0.0, 204.0);
        draw_frame();
        const Frame along = draw_frame();
        along.save_ppm(scattered ? "ridge_along.ppm" : "ridge_along_bare.ppm");
        const auto red = [](const Rgb& c) { return c.r > 150 && c.g < 80 && c.b < 80; };
        const int w = test_window_width, h = test_window_height;
        EXPECT_GT(along.count(0, 0, w, h, red), 30) << "the flag and the tape";
        // Back over the top: the bushes, dark against the grass.
        look_at(0.0, -600.0, 200.0);
        draw_frame();
        const Frame back = draw_frame();
        back.save_ppm(scattered ? "ridge_back.ppm" : "ridge_back_bare.ppm");
        const auto dark_green = [](const Rgb& c) { return c.g > c.r && c.g > c.b && c.g < 80 && c.r < 60; };
        const int bushes = back.count(0, 0, w, h, dark_green);
        if (scattered) EXPECT_GT(bushes, 200) << "the bushes over the top";
        else EXPECT_LT(bushes, 20) << "no bushes without the scatter";
    }
}

// Every site from its pilot's place with the glider low over the course toward the left base, with
// scenery_light and without: a site file is lit by its sun either way; the program's own sites
// keep their light unless it asks. With F3F_PICTURES set to a folder the frames are kept there.
TEST(Scenery, EverySiteWithAndWithoutItsSunlight) {
    const struct {
        int location;
        const char* site;  // a site file's name, or none
        double z;          // the glider's height over the course (ft)
    } sites[] = {{CAPE_COD, nullptr, 120.0}, {DAVIS, nullptr, 25.0}, {ZAREROZI, nullptr, 25.0}, {SITE_FILE, "RIDGE", 215.0},
                 {SITE_FILE, "SEACLIFF", 165.0}};
    const char* folder = std::getenv("F3F_PICTURES");
    for (const auto& s : sites) {
        Frame frames[2];
        for (int lit = 0; lit < 2; ++lit) {
            reset_all_state();
            TempDir dir;
            if (s.site) dir.write(std::string(s.site == std::string("RIDGE") ? "ridge" : "seacliff") + ".site",
                                  shipped_file(s.site == std::string("RIDGE") ? "ridge.site" : "seacliff.site"));
            capture_stdout([&] { read_config_file(source_path("data/f3f.cfg").c_str()); });
            sim_settings.location = s.location;
            if (s.site) sim_settings.site_name = s.site;
            sim_settings.scenery_light = lit;
            sim_settings.thermal_density = 0;
            // The program's own sites in their plain colours, which their light shades.
            if (!s.site) sim_settings.use_textures = 0;
            if (s.site) capture_stdout([] { load_flying_site(); });
            prepare_scene();
            look_at(140.0, 40.0, s.z);
            draw_frame();
            frames[lit] = draw_frame();
            if (folder) {
                const std::string name = std::string(folder) + "/" + (s.site ? s.site : s.location == CAPE_COD ? "CAPE_COD" : s.location == DAVIS ? "DAVIS" : "ZAREROZI") +
                                         (lit ? "_lit" : "") + ".ppm";
                frames[lit].save_ppm(name);
            }
        }
        int differing = 0;
        for (std::size_t k = 0; k + 2 < frames[0].pixels.size(); k += 3) {
            int most = 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(frames[0].pixels[k + c]) - int(frames[1].pixels[k + c])));
            differing += most > 3;
        }
        if (s.site) EXPECT_EQ(differing, 0) << s.site << ": a site file is always lit by its sun";
        else EXPECT_GT(differing, s.location == ZAREROZI ? 20 : 1000)  // the empty field: only the glider to light
            << s.location << ": scenery_light lights the program's own site";
    }
}
