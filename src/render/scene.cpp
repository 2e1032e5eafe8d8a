#include "render/scene.h"

#include "environment/flying_site.h"

#include <GL/gl.h>
#include <GL/gle.h>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "render/sites.h"
#include "render/texture_images.h"
#include "settings/settings.h"

float shadow_ground[16];
float shadow_slope[16];
float shadow_hilltop[16];
float shadow_light[4] = {0.0f, 5000.0f, -3000.0f, 0.0f};
TextureObjects texture_objects;
GLUquadricObj* scene_quadric = nullptr;
SkyRings sky_rings;

void make_shadow_matrix(const float plane[4], const float light[4], float matrix[16]) {
    const float dot = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) matrix[4 * c + r] = (r == c ? dot : 0.0f) - light[r] * plane[c];
}

namespace {

GLuint create_texture(const TextureImage& image, GLint internal_format, GLenum format, bool mipmapped) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    // Ground seen at a grazing angle stays sharp where the driver filters anisotropically.
    static float anisotropy = -1.0f;
    if (anisotropy < 0.0f) {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        anisotropy = 0.0f;
        // A software rasteriser filters anisotropically at a cost of seconds a frame: not there.
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const bool software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                                           std::strstr(renderer, "swrast"));
        if (!software && extensions && std::strstr(extensions, "GL_EXT_texture_filter_anisotropic")) {
            glGetFloatv(0x84FF /* GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT */, &anisotropy);
            if (anisotropy > 8.0f) anisotropy = 8.0f;
        }
    }
    if (mipmapped && anisotropy > 1.0f) glTexParameterf(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY_EXT */, anisotropy);
    if (image.data && image.width > 0 && image.height > 0) {
        if (mipmapped)
            gluBuild2DMipmaps(GL_TEXTURE_2D, internal_format, GLint(image.width), GLint(image.height), format,
                              GL_UNSIGNED_BYTE, image.data);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, internal_format, GLsizei(image.width), GLsizei(image.height), 0,
                         format, GL_UNSIGNED_BYTE, image.data);
    }
    return name;
}

// The site textures: the environment mode is not part of a texture object, so only the last
// setting counts (and the sky pass replaces it every frame).
GLuint create_site_texture(const TextureImage& image, GLint internal_format, GLenum format, bool mipmapped) {
    const GLuint name = create_texture(image, internal_format, format, mipmapped);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return name;
}

}  // namespace

GLuint create_picture_texture(const std::string& path, std::string* why) {
    TextureImage image;
    image.data = read_sgi_rgba(path, &image.width, &image.height);
    if (!image.data) {
        *why = "it cannot be read as an RGBA picture";
        return 0;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLuint name = create_site_texture(image, GL_RGBA, GL_RGBA, true);
    // A picture stands once, never repeated: its filtering at the edges must not reach round to
    // the other side (a line of the ground along the top of a distant picture).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    std::free(image.data);
    return name;
}

void init_scene() {
    const SimSettings& s = sim_settings;
    const float light[4] = {0.0f, 5000.0f, s.location == CAPE_COD ? 0.0f : -3000.0f, 0.0f};
    for (int k = 0; k < 4; ++k) shadow_light[k] = light[k];
    const float ground_plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    const float slope_plane[4] = {0.0f, 1.0f, 1.0f, -100.1f};
    const float hilltop_plane[4] = {0.0f, 1.0f, 0.0f, -100.1f};
    make_shadow_matrix(ground_plane, light, shadow_ground);
    make_shadow_matrix(slope_plane, light, shadow_slope);
    make_shadow_matrix(hilltop_plane, light, shadow_hilltop);

    gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_JN_CAP);  // 18: no facet normals
    // A pixel-wide crack where two ground quads meet shows the haze of the horizon, not black.
    glClearColor(0.613f, 0.753f, 0.933f, 1.0f);
    if (s.shading == SHADING_FLAT) {
        glShadeModel(GL_FLAT);
        std::printf("Using flat shading.\n");
    }

    const float light_position[4] = {0.0f, 5000.0f, 3000.0f, 0.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float diffuse[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);

    if (s.use_textures == 1) {
        load_textures();
        const TextureImages& img = texture_images;
        TextureObjects& t = texture_objects;
        // A new site makes its texture objects again: those of the site before are deleted.
        GLuint* objects = reinterpret_cast<GLuint*>(&t);
        const std::size_t object_count = sizeof t / sizeof(GLuint);
        static_assert(sizeof(TextureObjects) % sizeof(GLuint) == 0, "texture objects are names only");
        glDeleteTextures(GLsizei(object_count), objects);
        t = TextureObjects{};
        const bool mip = s.use_mipmaps == 1;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        t.sky_texture = create_texture(img.sky_texture, 1, GL_LUMINANCE, false);
        // Each site's texture objects in the order they are created, with how each is uploaded.
        enum Mipmaps { NEVER, BY_SETTING, ALWAYS };
        struct SiteTexture {
            GLuint* object;
            const TextureImage* image;
            Mipmaps mipmaps;
            bool alpha_only;  // one channel uploaded as alpha, else RGBA
        };
        const SiteTexture davis[] = {
            {&t.ground_texture, &img.ground_texture, BY_SETTING, true},
            {&t.grass_texture, &img.grass_texture, BY_SETTING, false},
            {&t.grasss_texture, &img.grasss_texture, BY_SETTING, false},
            {&t.grasst_texture, &img.grasst_texture, BY_SETTING, false},
            {&t.eastern_view, &img.eastern_view, NEVER, false},
            {&t.netrees_tex, &img.netrees_tex, NEVER, false},
            {&t.dirt_texture, &img.dirt_texture, NEVER, false},
            {&t.outhouse_tex, &img.outhouse_tex, NEVER, false},
            {&t.freq_texture, &img.freq_texture, NEVER, false},
            {&t.pine_texture, &img.pine_texture, NEVER, false},
            {&t.decid_texture, &img.decid_texture, NEVER, false},
        };
        const SiteTexture cape_cod[] = {
            {&t.water_texture, &img.water_texture, ALWAYS, false},
            {&t.beachsand_texture, &img.beachsand_texture, ALWAYS, false},
            {&t.scrub_texture, &img.scrub_texture, ALWAYS, false},
            {&t.scrubedge_texture, &img.scrubedge_texture, ALWAYS, false},
            {&t.south_texture, &img.south_texture, ALWAYS, false},
            {&t.hilledge_texture, &img.hilledge_texture, ALWAYS, false},
            {&t.waves_texture, &img.waves_texture, ALWAYS, false},
            {&t.sand_texture, &img.sand_texture, ALWAYS, false},
        };
        auto create_all = [&](const SiteTexture* textures, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                const SiteTexture& st = textures[i];
                const bool mipmapped = st.mipmaps == ALWAYS || (st.mipmaps == BY_SETTING && mip);
                *st.object = st.alpha_only ? create_site_texture(*st.image, 4, GL_ALPHA, mipmapped)
                                           : create_site_texture(*st.image, GL_RGBA, GL_RGBA, mipmapped);
            }
        };
        // A site file's surfaces take their textures from both sites' sets.
        if (s.location == DAVIS || s.location == SITE_FILE) create_all(davis, sizeof davis / sizeof davis[0]);
        if (s.location == CAPE_COD || s.location == SITE_FILE) create_all(cape_cod, sizeof cape_cod / sizeof cape_cod[0]);
        if (s.location == SITE_FILE) prepare_site_backdrops();
        // The pictures that stand once (the coast beyond the cliff's ends, the panorama, the tree
        // panels) are never repeated: their filtering must not reach round to the other edge.
        for (const GLuint picture : {t.south_texture, t.eastern_view, t.netrees_tex}) {
            if (!picture) continue;
            glBindTexture(GL_TEXTURE_2D, picture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }
    if (s.location == SITE_FILE && site_file_flown()) prepare_site_objects();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    if (!scene_quadric) scene_quadric = gluNewQuadric();
}

namespace {
const float horizon_colour[4] = {0.613f, 0.753f, 0.933f, 1.0f};
const float eye_light_position[4] = {0.0f, 5000.0f, 3000.0f, 0.0f};
}  // namespace

bool scene_hazed = false;

bool scene_sunlit() { return site_file_flown() || sim_settings.scenery_light == 1; }

void sun_direction(float out[3]) {
    const bool site = site_file_flown();
    const double az = (site ? flying_site.sun_azimuth : default_sun_azimuth) * 0.017453292519943295;
    const double el = (site ? flying_site.sun_elevation : default_sun_elevation) * 0.017453292519943295;
    // Azimuth from north (x) toward east (across, z), elevation above the horizon.
    out[0] = float(std::cos(el) * std::cos(az));
    out[1] = float(std::sin(el));
    out[2] = float(std::cos(el) * std::sin(az));
}

void place_scene_light() {
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float picture_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    if (!scene_sunlit()) {
        glPushMatrix();
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, eye_light_position);
        glPopMatrix();
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, picture_ambient);
        glDisable(GL_FOG);
        scene_hazed = false;
        return;
    }
    // A directional light set under the view's matrix stays with the world as the view turns.
    float sun[3];
    sun_direction(sun);
    const float position[4] = {sun[0], sun[1], sun[2], 0.0f};
    static const float sunlight[4] = {0.78f, 0.78f, 0.74f, 1.0f};
    static const float skylight[4] = {0.34f, 0.35f, 0.38f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, sunlight);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, skylight);
    for (int k = 0; k < 3; ++k) shadow_light[k] = 5000.0f * sun[k];
    shadow_light[3] = 0.0f;
    // The haze: exp(-(d/D)^2 ln 2) of the ground's own colour at the distance d, half at the
    // site's haze distance D (it is worked out at the corners of what is drawn: the ground is
    // drawn in tiles while it is on).
    const double half = site_file_flown() ? flying_site.haze_distance : default_haze_distance;
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, float(0.8325546 / half));
    glFogfv(GL_FOG_COLOR, horizon_colour);
    glHint(GL_FOG_HINT, GL_NICEST);
    glEnable(GL_FOG);
    scene_hazed = true;
}

void end_scene_haze() {
    glDisable(GL_FOG);
    scene_hazed = false;
}

void init_sky_geometry() {
    const float r = sky_radius;
    const float angle30 = 0.52359876f, angle60 = 1.04719752f;
    const float radius[4] = {r * std::sin(angle30), r * std::sin(angle60), r, r};
    const float height[4] = {r * std::cos(angle30), r * std::cos(angle60), 0.0f, -200.0f};
    for (int i = 0; i < 12; ++i) {
        const float a = i * 30 * 0.017453292f;
        for (int ring = 0; ring < 4; ++ring) {
            float* p = sky_rings.point[ring][i];
            p[0] = radius[ring] * std::cos(a);
            p[1] = height[ring];
            p[2] = radius[ring] * std::sin(a);
            sky_rings.texcoord[ring][i][0] = p[0] / r + 0.5f;
            sky_rings.texcoord[ring][i][1] = p[2] / r + 0.5f;
        }
    }
}
