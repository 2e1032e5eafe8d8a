// Texture images: uncompressed 4-channel SGI RGB files and headerless one-byte images whose
// size follows from their name ("terrain..." 256 × 256, "clouds..." 128 × 128).
#pragma once

#include <cstddef>
#include <string>

struct TextureImage {
    unsigned char* data = nullptr;  // RGBA texels, or one byte per texel
    unsigned width = 0;
    unsigned height = 0;
};

// The twenty images of the settings, each named after its setting.
struct TextureImages {
    TextureImage grass_texture, grasss_texture, grasst_texture, pine_texture, decid_texture,
        eastern_view, netrees_tex, dirt_texture, water_texture, beachsand_texture, scrub_texture,
        scrubedge_texture, south_texture, hilledge_texture, waves_texture, sand_texture,
        outhouse_tex, freq_texture, ground_texture, sky_texture;
};

extern TextureImages texture_images;

// None (nullptr) when the file cannot be opened or is no SGI file; ends the program with its
// message (status 1) for an SGI file it cannot use.
unsigned char* read_sgi_rgba(const std::string& path, unsigned* width, unsigned* height);
// The texels that are clear (alpha 0) take the mean colour of the visible ones (weighted by their
// alpha): filtered and mipmapped, a picture's edge against the sky blends toward its own colour,
// never toward the black of its clear texels (dark streaks along a distant picture's outline).
// read_sgi_rgba does it to every image it reads.
void colour_clear_texels(unsigned char* rgba, std::size_t texels);
// None when the file cannot be opened; the size comes from the name (else stays as passed).
unsigned char* read_raw_image(const std::string& path, unsigned* width, unsigned* height);
// Reads the twenty images and drops the faint cloud texels.
void load_textures();
