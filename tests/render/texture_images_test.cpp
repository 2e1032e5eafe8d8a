#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "render/scene.h"
#include "render/texture_images.h"
#include "settings/settings.h"

namespace {

// An SGI file: header fields as given, then the planes.
std::string sgi_file(int magic, int storage, int dimension, int width, int height, int channels,
                     const std::vector<unsigned char>& planes) {
    std::string s(512, '\0');
    auto be16 = [&](int at, int v) {
        s[at] = char(v >> 8);
        s[at + 1] = char(v & 0xff);
    };
    be16(0, magic);
    s[2] = char(storage);
    s[3] = 1;
    be16(4, dimension);
    be16(6, width);
    be16(8, height);
    be16(10, channels);
    s.append(planes.begin(), planes.end());
    return s;
}

// 2 × 2 texels; plane values: red 10 + i, green 20 + i, blue 30 + i, alpha 40 + i, bottom row first.
std::vector<unsigned char> planes_2x2() {
    std::vector<unsigned char> p;
    for (int channel = 0; channel < 4; ++channel)
        for (int i = 0; i < 4; ++i) p.push_back(static_cast<unsigned char>(10 * (channel + 1) + i));
    return p;
}

TEST(SgiReader, GoodFileInterleavesThePlanesBottomRowFirst) {
    TempDir dir;
    dir.write("good.rgba", sgi_file(474, 0, 3, 2, 2, 4, planes_2x2()));
    unsigned w = 0, h = 0;
    unsigned char* image = read_sgi_rgba("good.rgba", &w, &h);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 2u);
    for (int i = 0; i < 4; ++i)
        for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(image[4 * i + channel], 10 * (channel + 1) + i);
    delete[] image;
}

// A picture's clear texels (black in the file) take the mean colour of its visible ones, weighted
// by their alpha; the visible ones and every alpha stay as they are.
TEST(SgiReader, ClearTexelsTakeThePicturesOwnColour) {
    TempDir dir;
    // Red 100, 200, 0 (clear), 50; green and blue likewise; alpha 255, 255, 0, 0 (clear but coloured).
    const std::vector<unsigned char> planes = {100, 200, 0, 50, 10, 30, 0, 90, 0, 60, 0, 20, 255, 255, 0, 0};
    dir.write("picture.rgba", sgi_file(474, 0, 3, 2, 2, 4, planes));
    unsigned w = 0, h = 0;
    unsigned char* image = read_sgi_rgba("picture.rgba", &w, &h);
    ASSERT_NE(image, nullptr);
    const unsigned char expected[4][4] = {{100, 10, 0, 255}, {200, 30, 60, 255}, {150, 20, 30, 0}, {150, 20, 30, 0}};
    for (int i = 0; i < 4; ++i)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(image[4 * i + channel], expected[i][channel]) << "texel " << i << " channel " << channel;
    delete[] image;
}

TEST(SgiReader, MissingFileIsToldAndWrongMagicGoesOn) {
    TempDir dir;
    unsigned w = 0, h = 0;
    std::string output = capture_stdout([&] { EXPECT_EQ(read_sgi_rgba("none.rgba", &w, &h), nullptr); });
    EXPECT_EQ(output, "Texture image none.rgba is missing; its surface is drawn without it.\n");
    dir.write("bad.rgba", sgi_file(475, 0, 3, 2, 2, 4, planes_2x2()));
    output = capture_stdout([&] { EXPECT_EQ(read_sgi_rgba("bad.rgba", &w, &h), nullptr); });
    EXPECT_EQ(output, "File bad.rgba doesn't appear to be an SGI rgb file!\n");
    EXPECT_EQ(w, 0u);
}

TEST(SgiReader, UnusableFilesEndTheProgramWithTheirMessage) {
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    };
    std::vector<unsigned char> planes = planes_2x2();
    std::vector<unsigned char> short_planes(planes.begin(), planes.end() - 3);
    const Case cases[] = {
        {"run-length encoded", sgi_file(474, 1, 3, 2, 2, 4, planes), "^Texture image cut.rgba: RLE encoded SGI files are not supported.\n$"},
        {"two dimensions", sgi_file(474, 0, 2, 2, 2, 4, planes), "^Texture image cut.rgba: Not a useable RGB file.\n$"},
        {"three channels", sgi_file(474, 0, 3, 2, 2, 3, planes), "^Texture image cut.rgba: This file isn't a 4 channel RGBA file.\n$"},
        {"no texels", sgi_file(474, 0, 3, 0, 2, 4, planes), "^Texture image cut.rgba: Error allocating image.\n$"},
        {"truncated planes", sgi_file(474, 0, 3, 2, 2, 4, short_planes),
         "^Texture image cut.rgba ends before its image is complete.\n$"},
        {"huge image, short file", sgi_file(474, 0, 3, 65535, 65535, 4, planes),
         "^Texture image cut.rgba ends before its image is complete.\n$"},
        {"truncated header", sgi_file(474, 0, 3, 2, 2, 4, planes).substr(0, 100),
         "^Texture image cut.rgba ends before its image is complete.\n$"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("cut.rgba", c.file);
        unsigned w = 0, h = 0;
        EXPECT_EXIT({ dup2(2, 1); read_sgi_rgba("cut.rgba", &w, &h); }, testing::ExitedWithCode(1), c.message) << c.name;
    }
}

TEST(RawReader, SizeComesFromTheBeginningOfTheName) {
    TempDir dir;
    dir.write("clouds.raw", std::string(128 * 128, '\x40'));
    dir.write("terrain_a.raw", std::string(256 * 256, '\x20'));
    dir.write("other.raw", std::string(16, '\x10'));
    ASSERT_EQ(system("mkdir sub && cp clouds.raw sub/clouds.raw"), 0);
    // Columns: path, expected width = height.
    const std::pair<const char*, unsigned> cases[] = {{"clouds.raw", 128}, {"terrain_a.raw", 256},
                                                       {"sub/clouds.raw", 128}};
    for (const auto& c : cases) {
        unsigned w = 0, h = 0;
        unsigned char* image = read_raw_image(c.first, &w, &h);
        EXPECT_NE(image, nullptr) << c.first;
        EXPECT_EQ(w, c.second) << c.first;
        EXPECT_EQ(h, c.second) << c.first;
        delete[] image;
    }
    unsigned w = 7, h = 9;
    EXPECT_EQ(read_raw_image("clouds_missing.raw", &w, &h), nullptr);
    EXPECT_EQ(w, 7u);
}

// An image that is there but cannot be read stops the program with its name: a folder, a loop of
// links, a headerless image whose name gives no size.
TEST(ImageReaders, AnImageThatCannotBeReadEndsTheProgramNamingTheFile) {
    TempDir dir;
    ASSERT_EQ(system("mkdir folder.rgba clouds_folder.raw && ln -s loop_b.rgba loop_a.rgba && ln -s loop_a.rgba "
                     "loop_b.rgba"),
              0);
    dir.write("other.raw", std::string(16, '\x10'));
    // Columns: the reader (SGI or headerless), the path, the message.
    const struct {
        bool sgi;
        const char* path;
        const char* message;
    } cases[] = {
        {true, "folder.rgba", "^Texture image folder.rgba is a folder, not an image.\n$"},
        {false, "clouds_folder.raw", "^Texture image clouds_folder.raw is a folder, not an image.\n$"},
        {true, "loop_a.rgba", "^Texture image loop_a.rgba cannot be read \\(Too many levels of symbolic links\\).\n$"},
        {false, "other.raw", "^Texture image other.raw: a headerless image's name must begin with terrain \\(256 x 256\\) "
                             "or clouds \\(128 x 128\\).\n$"},
    };
    for (const auto& c : cases) {
        unsigned w = 0, h = 0;
        EXPECT_EXIT(
            {
                dup2(2, 1);
                c.sgi ? read_sgi_rgba(c.path, &w, &h) : read_raw_image(c.path, &w, &h);
            },
            testing::ExitedWithCode(1), c.message)
            << c.path;
    }
}

TEST(RawReader, TruncatedFileEndsTheProgram) {
    TempDir dir;
    dir.write("clouds.raw", std::string(1000, '\x40'));
    unsigned w = 0, h = 0;
    EXPECT_EXIT({ dup2(2, 1); read_raw_image("clouds.raw", &w, &h); }, testing::ExitedWithCode(1),
                "^Texture image clouds.raw ends before its image is complete.\n$");
}

TEST(LoadTextures, FaintCloudTexelsAreCleared) {
    reset_all_state();
    TempDir dir;
    std::string clouds(128 * 128, char(24));
    clouds[0] = char(25);
    clouds[128 * 128 - 2] = char(25);
    clouds[128 * 128 - 1] = char(24);  // the last texel too
    dir.write("clouds.raw", clouds);
    sim_settings.sky_texture = "clouds.raw";
    capture_stdout([] { load_textures(); });
    const TextureImage& t = texture_images.sky_texture;
    ASSERT_NE(t.data, nullptr);
    EXPECT_EQ(t.data[0], 25);
    EXPECT_EQ(t.data[1], 0);
    EXPECT_EQ(t.data[128 * 128 - 2], 25);
    EXPECT_EQ(t.data[128 * 128 - 1], 0);
}

void project(const float m[16], const float p[3], float out[3]) {
    float r[4];
    for (int row = 0; row < 4; ++row) r[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    for (int k = 0; k < 3; ++k) out[k] = r[k] / r[3];
}

TEST(ShadowMatrix, FlattensAlongTheLight) {
    const float ground[4] = {0, 1, 0, 0}, slope[4] = {0, 1, 1, -100.1f};
    const float davis_light[4] = {0, 5000, -3000, 0}, cape_light[4] = {0, 5000, 0, 0};
    float m[16], out[3];
    const float point[3] = {10, 100, 20};
    make_shadow_matrix(ground, davis_light, m);
    project(m, point, out);
    EXPECT_NEAR(out[0], 10, 1e-3);
    EXPECT_NEAR(out[1], 0, 1e-3);
    EXPECT_NEAR(out[2], 80, 1e-3);  // 60 ft further in +Z for 100 ft of height
    make_shadow_matrix(ground, cape_light, m);
    project(m, point, out);
    EXPECT_NEAR(out[0], 10, 1e-3);
    EXPECT_NEAR(out[1], 0, 1e-3);
    EXPECT_NEAR(out[2], 20, 1e-3);  // straight down
    const float over_slope[3] = {5, 120, 50};
    make_shadow_matrix(slope, cape_light, m);
    project(m, over_slope, out);
    EXPECT_NEAR(out[1] + out[2], 100.1f, 1e-3);  // on the plane Y + Z = 100.1
    EXPECT_NEAR(out[2], 50, 1e-3);
}

TEST(SkyGeometry, RingPointsAndTextureCoordinates) {
    init_sky_geometry();
    // Columns: ring, radius, height.
    const float rings[][3] = {{0, 4000, 6928.2f}, {1, 6928.2f, 4000}, {2, 8000, 0}, {3, 8000, -200}};
    for (const auto& r : rings) {
        const float* p0 = sky_rings.point[int(r[0])][0];
        const float* p3 = sky_rings.point[int(r[0])][3];
        EXPECT_NEAR(p0[0], r[1], 0.1f);
        EXPECT_NEAR(p0[2], 0.0f, 1e-3f);
        EXPECT_NEAR(p0[1], r[2], 0.1f);
        EXPECT_NEAR(p3[0], 0.0f, 0.01f);
        EXPECT_NEAR(p3[2], r[1], 0.1f);
        EXPECT_NEAR(sky_rings.texcoord[int(r[0])][3][0], 0.5f, 1e-5f);
        EXPECT_NEAR(sky_rings.texcoord[int(r[0])][3][1], r[1] / 8000 + 0.5f, 1e-5f);
    }
}

}  // namespace
