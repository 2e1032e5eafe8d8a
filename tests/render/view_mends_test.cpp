// What the pilot sees, checked pixel by pixel: the sky's clouds, the grass's detail, a smooth sky
// under flat shading, the shadow over the hill's edge, no gaps along the edge, the surf behind
// the backdrops, training aids at a distance, the glider from below, and textures that tile.
#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "environment/thermals.h"
#include "fdm/aerodynamics.h"
#include "fdm/generic.h"
#include "render/render_support.h"
#include "render/scene.h"
#include "render/texture_images.h"
#include "settings/settings.h"

namespace {

const int w = test_window_width, h = test_window_height;

void site(int location, int textures, int shading = SHADING_SMOOTH) {
    reset_all_state();
    capture_stdout([&] { read_config_file(source_path("data/f3f.cfg").c_str()); });
    sim_settings.location = location;
    sim_settings.use_textures = textures;
    sim_settings.shading = shading;
    sim_settings.thermal_density = 0;
    prepare_scene();
}

void look_at(double x, double y, double z) {
    generic_.field_position_v[0] = x;
    generic_.field_position_v[1] = y;
    generic_.field_position_v[2] = z;
    generic_.euler_angles_v[0] = generic_.euler_angles_v[1] = 0.0;
    generic_.euler_angles_v[2] = 0.0;
}

int luminance(const Rgb& c) { return (c.r * 30 + c.g * 59 + c.b * 11) / 100; }

TEST(ViewMends, CloudsAddToTheSkyAndLeaveItAsItIsWhereThereIsNoCloud) {
    site(CAPE_COD, 0);
    look_at(0.0, 600.0, 300.0);  // up over the sea: sky only
    const Frame plain = draw_frame();
    site(CAPE_COD, 1);
    look_at(0.0, 600.0, 300.0);
    const Frame clouded = draw_frame();
    clouded.save_ppm("sky_clouds.ppm");
    int least_gain = 255, darker = 0;
    for (int x = 0; x < w; x += 4)
        for (int y = h / 2; y < h - 120; y += 4) {
            const int gain = luminance(clouded.at(x, y)) - luminance(plain.at(x, y));
            least_gain = std::min(least_gain, gain);
            darker += gain < -2;
        }
    EXPECT_LE(least_gain, 2) << "somewhere there is no cloud, and there the sky is the plain band colour";
    EXPECT_EQ(darker, 0) << "clouds only lighten the sky";
}

TEST(ViewMends, SkyStaysSmoothUnderFlatShading) {
    site(CAPE_COD, 0, SHADING_FLAT);
    look_at(0.0, 600.0, 300.0);
    const Frame f = draw_frame();
    int largest_step = 0;
    for (int x = 40; x < w; x += 80)
        for (int y = h / 3; y < h - 120; ++y)
            largest_step = std::max(largest_step, std::abs(luminance(f.at(x, y + 1)) - luminance(f.at(x, y))));
    EXPECT_LE(largest_step, 3) << "a gradient, not flat-coloured triangles";
}

TEST(ViewMends, GrassShowsItsTexture) {
    site(DAVIS, 0);
    look_at(60.0, 0.0, 1.0);
    const Frame plain = draw_frame();
    site(DAVIS, 1);
    look_at(60.0, 0.0, 1.0);
    const Frame textured = draw_frame();
    textured.save_ppm("grass.ppm");
    auto spread = [](const Frame& f) {
        double sum = 0, sum2 = 0;
        int n = 0;
        for (int x = 0; x < w; x += 2)
            for (int y = 0; y < h / 4; y += 2) {
                const double l = luminance(f.at(x, y));
                sum += l;
                sum2 += l * l;
                ++n;
            }
        const double mean = sum / n;
        return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
    };
    // The grass texture's own spread of brightness, as the lit grass carries it.
    unsigned tw = 0, th = 0;
    unsigned char* texels = read_sgi_rgba(run_path("grass.rgba"), &tw, &th);
    ASSERT_NE(texels, nullptr);
    double sum = 0, sum2 = 0;
    for (unsigned i = 0; i < tw * th; ++i) {
        const double l = (texels[4 * i] * 30 + texels[4 * i + 1] * 59 + texels[4 * i + 2] * 11) / 100.0;
        sum += l;
        sum2 += l * l;
    }
    const double mean = sum / (tw * th), texture_ratio = std::sqrt(sum2 / (tw * th) - mean * mean) / mean;
    double frame_mean = 0;
    for (int x = 0; x < w; x += 2)
        for (int y = 0; y < h / 4; y += 2) frame_mean += luminance(textured.at(x, y));
    frame_mean /= (w / 2) * (h / 8);
    EXPECT_GE(spread(textured), 0.5 * texture_ratio * frame_mean) << "the detail of the texture under the light";
    EXPECT_GT(spread(textured), 2.0 * spread(plain) + 2.0);
}

TEST(ViewMends, NoBlackGapsAlongTheHillEdge) {
    site(CAPE_COD, 1);
    look_at(70.0, 35.0, 99.0);  // the start view along the edge
    generic_.euler_angles_v[1] = 0.05;
    const Frame f = draw_frame();
    f.save_ppm("hill_edge.ppm");
    int black = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h / 2; ++y) {
            const Rgb c = f.at(x, y);
            black += c.r < 12 && c.g < 12 && c.b < 12;
        }
    EXPECT_EQ(black, 0) << "the clear colour shows through the edge";
}

TEST(ViewMends, ShadowStaysOnTheGroundAcrossTheHillEdge) {
    // A slow pass over the edge, 1.5 ft over the hilltop: the shadow is there in every frame,
    // also where the edge strip lies in the shadow's own plane.
    int frames_without = 0;
    for (double y = -7.0; y <= -0.5; y += 0.5) {
        site(CAPE_COD, 1);
        look_at(30.0, y, 101.6);
        const Frame f = draw_frame();
        // The shadow falls straight down at the sea cliff: under the glider, dark against scrub.
        int dark = 0;
        for (int x = w / 2 - 60; x < w / 2 + 60; ++x)
            for (int yy = 0; yy < h / 2 - 4; ++yy) dark += luminance(f.at(x, yy)) < 28;
        if (dark < 20) ++frames_without;
    }
    EXPECT_EQ(frames_without, 0);
}

TEST(ViewMends, SurfRunsOnBehindTheBackdrops) {
    site(CAPE_COD, 1);
    look_at(2700.0, 175.0, 3.5);  // along the beach, past the backdrop at x = 2500
    const Frame f = draw_frame();
    f.save_ppm("surf_behind_backdrop.ppm");
    int foam = 0;
    for (int x = 0; x < w; ++x)
        for (int y = h / 2 - 40; y < h / 2 + 40; ++y) {
            const Rgb c = f.at(x, y);
            foam += c.r > 180 && c.g > 180 && c.b > 180;
        }
    EXPECT_GT(foam, 30) << "the surf beyond the backdrop's clear sky";
}

TEST(ViewMends, TrainingAidsStayVisibleFarAway) {
    site(CAPE_COD, 1);
    sim_settings.training_mode = 1;
    look_at(0.0, 330.0, 140.0);  // the glider 330 ft out, stalled
    wing_stalled = 1;
    const Frame f = draw_frame();
    f.save_ppm("stall_marker_far.ppm");
    int red = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const Rgb c = f.at(x, y);
            red += c.r > 200 && c.g < 60 && c.b < 60;
        }
    EXPECT_GE(red, 50) << "at least 8 pixels across";
    wing_stalled = 0;
}

TEST(ViewMends, GliderFromBelowShowsItsColours) {
    site(CAPE_COD, 1);
    look_at(20.0, 30.0, 160.0);  // high above the pilot: its underside
    generic_.euler_angles_v[2] = 1.0;
    const Frame f = draw_frame();
    f.save_ppm("glider_from_below.ppm");
    int glider = 0, lit = 0;
    for (int x = w / 2 - 150; x < w / 2 + 150; ++x)
        for (int y = h / 2 - 100; y < h / 2 + 100; ++y) {
            const Rgb c = f.at(x, y);
            if (c.b > c.r + 20 && c.b > 120) continue;  // sky
            ++glider;
            lit += luminance(c) > 60;
        }
    ASSERT_GT(glider, 100);
    EXPECT_GT(lit, glider / 2) << "not a black silhouette";
}

// The textures that repeat over the ground and the sea join without a seam: the step from the
// last column (row) to the first is like any step between neighbours.
TEST(ViewMends, GroundTexturesTileWithoutSeams) {
    for (const char* name : {"water.rgba", "beach.rgba", "dune.rgba", "scrub.rgba", "grass.rgba", "dirt.rgba", "hedge_top.rgba"}) {
        unsigned tw = 0, th = 0;
        unsigned char* t = read_sgi_rgba(run_path(name), &tw, &th);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_GE(tw, 512u) << name;
        auto at = [&](unsigned x, unsigned y) { return int(t[4 * (y * tw + x) + 1]); };
        double inner = 0, seam = 0, inner_rows = 0, seam_rows = 0;
        for (unsigned y = 0; y < th; ++y) {
            for (unsigned x = 0; x + 1 < tw; ++x) inner += std::abs(at(x + 1, y) - at(x, y));
            seam += std::abs(at(0, y) - at(tw - 1, y));
        }
        for (unsigned x = 0; x < tw; ++x) {
            for (unsigned y = 0; y + 1 < th; ++y) inner_rows += std::abs(at(x, y + 1) - at(x, y));
            seam_rows += std::abs(at(x, 0) - at(x, th - 1));
        }
        inner /= double(th) * (tw - 1);
        seam /= th;
        inner_rows /= double(tw) * (th - 1);
        seam_rows /= tw;
        EXPECT_LT(seam, 2.0 * inner + 1.0) << name << " across";
        // The beach runs once from dry to wet sand across its width: it repeats along the shore only.
        if (std::string(name) != "beach.rgba") {
            EXPECT_LT(seam_rows, 2.0 * inner_rows + 1.0) << name << " along";
        }
    }
    // The pine line's tiles end between two crowns: clear above the undergrowth at whole and half
    // tiles, and solid below it, so that two tiles side by side leave no slit of sky to the ground.
    unsigned tw = 0, th = 0;
    unsigned char* p = read_sgi_rgba(run_path("pines.rgba"), &tw, &th);
    ASSERT_NE(p, nullptr);
    for (unsigned x : {0u, tw / 2, tw - 1}) {
        for (unsigned y = 0; y < th * 3 / 10; ++y) EXPECT_EQ(p[4 * (y * tw + x) + 3], 255) << "column " << x << " row " << y;
        for (unsigned y = th / 2; y < th; ++y) EXPECT_LT(p[4 * (y * tw + x) + 3], 8) << "column " << x << " row " << y;
    }
    // The panorama's hills sink to the plain at its ends (s 0 and 0.98), with no step between
    // neighbouring columns: no vertical cut where a panel ends against the sky.
    unsigned char* view = read_sgi_rgba(run_path("panorama.rgba"), &tw, &th);
    ASSERT_NE(view, nullptr);
    std::vector<int> height(tw, 0);
    for (unsigned x = 0; x < tw; ++x)
        for (unsigned y = 0; y < th; ++y) height[x] += view[4 * (y * tw + x) + 3] > 128;
    const unsigned last = unsigned(0.98 * (tw - 1));
    EXPECT_LT(height[0], int(th / 20));
    EXPECT_LT(height[last], int(th / 20));
    EXPECT_GT(height[tw / 2], int(th * 4 / 10));
    for (unsigned x = 1; x <= last; ++x) EXPECT_LE(std::abs(height[x] - height[x - 1]), 3) << "column " << x;
}

// At DAVIS the tree line at the far end of the field is whole from its foot up to the crowns: no
// slit of sky between its tiles (rows just above the grass, across the whole view).
TEST(ViewMends, TheTreeLineShowsNoSeamsOfSky) {
    site(DAVIS, 1);
    look_at(0.0, 300.0, 60.0);  // the start view, toward the trees
    const Frame f = draw_frame();
    f.save_ppm("davis_tree_line.ppm");
    // The row of the tree line's foot: find the grass's top edge in the middle column.
    int grass_top = -1;
    for (int y = 0; y < h / 2; ++y) {
        const Rgb c = f.at(w / 2, y);
        if (c.g > 100 && c.r < 140 && c.b < 60) grass_top = y;
    }
    ASSERT_GT(grass_top, 0);
    const auto sky = [](const Rgb& c) { return c.b > 180 && c.b > c.g && c.g > c.r; };
    for (int y = grass_top + 3; y < grass_top + 12; ++y) {
        int sky_pixels = 0;
        for (int x = 0; x < w; ++x) sky_pixels += sky(f.at(x, y));
        EXPECT_EQ(sky_pixels, 0) << "row " << y << " above the grass's top at " << grass_top;
    }
}

}  // namespace

namespace {

// The lip of the hill lies on the slope's own face, the scrub's ragged edge on the hilltop: each is
// drawn over its surface, never fighting it for the depth (which shows as dark streaks along the
// lip). With the lip texture made one bright colour, the lip's band is whole along the edge in the
// start view.
TEST(ViewMends, TheHillLipIsDrawnWholeOverTheSlope) {
    site(CAPE_COD, 1);
    const unsigned char magenta[4] = {255, 0, 255, 255};
    glBindTexture(GL_TEXTURE_2D, texture_objects.hilledge_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, magenta);
    look_at(41.85, -10.46, 110.0);  // where the flight starts
    const Frame f = draw_frame();
    f.save_ppm("hill_lip.ppm");
    const auto lip = [](const Rgb& c) { return c.r > 200 && c.g < 80 && c.b > 200; };
    const auto pole = [](const Rgb& c) { return c.r > 150 && c.g < 60 && c.b < 60; };  // the bases stand before it
    int first = w, last = -1, whole = 0;
    std::vector<int> in_column(w, 0), poles(w, 0);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h - 120; ++y) in_column[x] += lip(f.at(x, y)), poles[x] += pole(f.at(x, y));
        if (in_column[x] > 0) first = std::min(first, x), last = std::max(last, x);
    }
    ASSERT_GT(last - first, w / 8) << "the lip runs across the view";
    for (int x = first; x <= last; ++x) whole += in_column[x] > 0 || poles[x] > 0;
    EXPECT_GE(whole, 0.99 * (last - first + 1)) << "columns where the lip shows, of " << last - first + 1;
}

}  // namespace

namespace {

// The coast pictures beyond the cliff's ends stand far off along the hill's lip in the start view:
// filtered and mipmapped there, their outline against the sky and their edges stay in their own
// colours, with no dark streaks (the black of their clear texels, the far edge wrapped round).
TEST(ViewMends, NoDarkStreaksOverTheFarHillLip) {
    site(CAPE_COD, 1);
    look_at(41.85, -10.46, 110.0);  // where the flight starts
    const Frame f = draw_frame();
    f.save_ppm("far_lip.ppm");
    // The sky's rows over the hilltop's far edge: from the horizon up 40 rows, across the view.
    int horizon = -1;
    for (int y = 0; y < h - 120 && horizon < 0; ++y) {
        const Rgb c = f.at(w / 4, y);
        if (c.b > c.r + 40) horizon = y;  // the first sky row over the hilltop
    }
    ASSERT_GT(horizon, 0);
    int dark = 0;
    for (int y = horizon + 2; y < horizon + 40; ++y)  // over the hilltop's own edge row
        for (int x = 0; x < w; ++x) {
            const Rgb c = f.at(x, y);
            const Rgb above = f.at(x, y + 3);
            const bool pole = c.r > c.g + 40 && c.r > c.b + 40;  // the red base markers stand up into the sky
            dark += !pole && luminance(c) + 10 < luminance(above);
        }
    EXPECT_EQ(dark, 0) << "pixels of the sky over the far lip darker than the sky above them, from row " << horizon;
}

}  // namespace
