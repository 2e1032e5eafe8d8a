/*
 * Reads the scenery's images from disk into the pixel blocks held in texture_images. load_textures
 * frees the blocks of an earlier load, then sends eighteen of the settings' file names through
 * read_sgi_rgba and the ground and sky names through read_raw_image. Both readers open their file
 * with open_image, where a missing file gives a null block and other trouble ends the program. SGI
 * colour planes are interleaved to RGBA and passed through colour_clear_texels before the caller
 * gets them.
 */
#include "render/texture_images.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <vector>

#include "settings/settings.h"
#include "platform/file_places.h"
#include "util/fatal.h"

// Owns the pixel blocks: each data pointer comes from new[] in a reader and is freed with delete[]
// by the next load_textures, so a pointer copied out of here goes stale then.
TextureImages texture_images;

namespace {

// SGI headers are big-endian: the bytes 1 and 218 give 256 + 218 = 474, the magic number
// read_sgi_rgba tests for.
unsigned read_be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }

// The nothrow form turns a failed allocation into a message that names the image instead of an
// exception.
unsigned char* allocate_image(std::size_t bytes, const std::string& path) {
    unsigned char* block = new (std::nothrow) unsigned char[bytes];
    if (!block) fatal_error("Texture image %s: Error allocating image.\n", path.c_str());
    return block;
}

// Reads exactly n bytes; a file that ends early cannot be used.
void read_exactly(std::FILE* f, unsigned char* out, std::size_t n, const std::string& path) {
    if (std::fread(out, 1, n, f) != n) {
        std::fclose(f);
        fatal_error("Texture image %s ends before its image is complete.\n", path.c_str());
    }
}

// Opens an image file. A missing file leaves its surface untextured (said once); anything else
// that stops it from being read (a folder, no permission, a loop of links) makes it unusable.
std::FILE* open_image(const std::string& path) {
    if (path.empty()) return nullptr;
    struct stat st;
    // On Linux fopen can open a folder for reading and only the first read would fail, so folders
    // are caught here. When stat itself fails, fopen below meets the trouble and its errno
    // decides.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fatal_error("Texture image %s is a folder, not an image.\n", path.c_str());
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) return f;
    if (errno == ENOENT) {
        std::printf("Texture image %s is missing; its surface is drawn without it.\n", path.c_str());
        return nullptr;
    }
    fatal_error("Texture image %s cannot be read (%s).\n", path.c_str(), std::strerror(errno));
}

// The file's own name, without its folders: a headerless image's size follows from it.
std::string base_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

unsigned char* read_sgi_rgba(const std::string& path, unsigned* width, unsigned* height) {
    std::FILE* f = open_image(path);
    if (!f) return nullptr;
    unsigned char header[512];
    // The magic number is read apart from the rest: a file of another kind, or one shorter than
    // two bytes, is only reported and skipped, while a short file after this point is fatal.
    if (std::fread(header, 1, 2, f) != 2 || read_be16(header) != 474) {
        std::printf("File %s doesn't appear to be an SGI rgb file!\n", path.c_str());
        std::fclose(f);
        return nullptr;
    }
    read_exactly(f, header + 2, 10, path);
    if (header[2] != 0) {
        std::fclose(f);
        fatal_error("Texture image %s: RLE encoded SGI files are not supported.\n", path.c_str());
    }
    if (read_be16(header + 4) != 3) {
        std::fclose(f);
        fatal_error("Texture image %s: Not a useable RGB file.\n", path.c_str());
    }
    *width = read_be16(header + 6);
    *height = read_be16(header + 8);
    // Each side can be up to 65535, and four channels of such a plane do not fit in 32 bits, so
    // the product is formed as size_t.
    const std::size_t plane = std::size_t(*width) * *height;
    if (plane == 0) {
        std::fclose(f);
        fatal_error("Texture image %s: Error allocating image.\n", path.c_str());
    }
    if (read_be16(header + 10) != 4) {
        std::fclose(f);
        fatal_error("Texture image %s: This file isn't a 4 channel RGBA file.\n", path.c_str());
    }
    // A file too short for its header and planes is refused before its image is allocated, so
    // a header that claims a huge image cannot exhaust memory.
    const long here = std::ftell(f);
    // Twelve header bytes are read by now, so 500 of the 512 remain before the planes. A 256 x 128
    // image needs 500 + 4 * 32768 = 131572 more bytes. The second seek puts the position back for
    // the reads below.
    if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) - here < long(500 + 4 * plane) ||
        std::fseek(f, here, SEEK_SET) != 0) {
        std::fclose(f);
        fatal_error("Texture image %s ends before its image is complete.\n", path.c_str());
    }
    std::unique_ptr<unsigned char[]> image(allocate_image(plane * 4, path));
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(plane);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        fatal_error("Texture image %s: Error allocating image.\n", path.c_str());
    }
    // Nothing in these bytes is used; reading them moves the file to the first plane at byte 512.
    read_exactly(f, header + 12, 500, path);
    for (int channel = 0; channel < 4; ++channel) {
        read_exactly(f, buffer.data(), plane, path);
        // The file holds all red values, then all green, blue and alpha; texels need the four side
        // by side. Channel 2 of texel 5 goes to byte 4 * 5 + 2 = 22.
        for (std::size_t i = 0; i < plane; ++i) image[4 * i + channel] = buffer[i];
    }
    std::fclose(f);
    colour_clear_texels(image.get(), plane);
    // The caller now owns the block and must free it with delete[].
    return image.release();
}

// Works in two passes: the first sums each colour times its alpha, the second fills the clear
// texels. A value 100 at alpha 255 and a value 200 at alpha 85 give (25500 + 17000) / 340 = 125.
void colour_clear_texels(unsigned char* rgba, std::size_t texels) {
    double sum[3] = {0.0, 0.0, 0.0}, weight = 0.0;
    for (std::size_t i = 0; i < texels; ++i) {
        const double a = rgba[4 * i + 3];
        for (int k = 0; k < 3; ++k) sum[k] += a * rgba[4 * i + k];
        weight += a;
    }
    // A wholly clear image has no visible colour to take a mean of and stays as it is; this also
    // keeps the division below from dividing by zero.
    if (!(weight > 0.0)) return;
    unsigned char mean[3];
    for (int k = 0; k < 3; ++k) mean[k] = static_cast<unsigned char>(sum[k] / weight + 0.5);
    for (std::size_t i = 0; i < texels; ++i)
        if (rgba[4 * i + 3] == 0)
            for (int k = 0; k < 3; ++k) rgba[4 * i + k] = mean[k];
}

unsigned char* read_raw_image(const std::string& path, unsigned* width, unsigned* height) {
    std::FILE* f = open_image(path);
    if (!f) return nullptr;
    const std::string name = base_name(path);
    // Only the start of the name counts and case matters, so "terrain2.raw" is taken as 256 x 256.
    if (name.compare(0, 7, "terrain") == 0) {
        *width = 256;
        *height = 256;
    } else if (name.compare(0, 6, "clouds") == 0) {
        *width = 128;
        *height = 128;
    } else {
        std::fclose(f);
        fatal_error("Texture image %s: a headerless image's name must begin with terrain (256 x 256) or clouds "
                    "(128 x 128).\n",
                    path.c_str());
    }
    // One byte per texel; bytes after the last texel are not looked at.
    const std::size_t bytes = std::size_t(*width) * *height;
    std::unique_ptr<unsigned char[]> image(allocate_image(bytes, path));
    read_exactly(f, image.get(), bytes, path);
    std::fclose(f);
    return image.release();
}

void load_textures() {
    const SimSettings& s = sim_settings;
    TextureImages& t = texture_images;
    struct Entry {
        const std::string* name;
        TextureImage* image;
    };
    const Entry rgba[] = {
        {&s.grass_texture, &t.grass_texture},         {&s.grasss_texture, &t.grasss_texture},
        {&s.grasst_texture, &t.grasst_texture},       {&s.pine_texture, &t.pine_texture},
        {&s.decid_texture, &t.decid_texture},         {&s.eastern_view, &t.eastern_view},
        {&s.netrees_tex, &t.netrees_tex},             {&s.dirt_texture, &t.dirt_texture},
        {&s.water_texture, &t.water_texture},         {&s.beachsand_texture, &t.beachsand_texture},
        {&s.scrub_texture, &t.scrub_texture},         {&s.scrubedge_texture, &t.scrubedge_texture},
        {&s.south_texture, &t.south_texture},         {&s.hilledge_texture, &t.hilledge_texture},
        {&s.waves_texture, &t.waves_texture},         {&s.sand_texture, &t.sand_texture},
        {&s.outhouse_tex, &t.outhouse_tex},           {&s.freq_texture, &t.freq_texture},
    };
    // A new site reads its images again: the ones read before are let go first.
    for (TextureImage* image : {&t.grass_texture, &t.grasss_texture, &t.grasst_texture, &t.pine_texture,
                                &t.decid_texture, &t.eastern_view, &t.netrees_tex, &t.dirt_texture, &t.water_texture,
                                &t.beachsand_texture, &t.scrub_texture, &t.scrubedge_texture, &t.south_texture,
                                &t.hilledge_texture, &t.waves_texture, &t.sand_texture, &t.outhouse_tex,
                                &t.freq_texture, &t.ground_texture, &t.sky_texture}) {
        // delete[] on a null pointer does nothing, so the first load passes here too. The reset
        // also zeroes the sizes, which a reader that finds no file leaves alone.
        delete[] image->data;
        *image = TextureImage{};
    }
    for (const Entry& e : rgba)
        e.image->data = read_sgi_rgba(settings_or_data_file(*e.name), &e.image->width, &e.image->height);
    t.ground_texture.data =
        read_raw_image(settings_or_data_file(s.ground_texture), &t.ground_texture.width, &t.ground_texture.height);
    t.sky_texture.data = read_raw_image(settings_or_data_file(s.sky_texture), &t.sky_texture.width, &t.sky_texture.height);
    if (t.sky_texture.data) {
        const std::size_t n = std::size_t(t.sky_texture.width) * t.sky_texture.height;
        // Values 0 to 24 become 0 and the rest stay: 24 turns into 0, 25 remains 25.
        for (std::size_t i = 0; i < n; ++i)
            if (t.sky_texture.data[i] < 25) t.sky_texture.data[i] = 0;
    }
}
