// make-textures: writes this project's own texture images into a folder: eighteen 4-channel
// SGI RGB images and the two headerless images (clouds and terrain), all drawn from seeded
// noise, so every build makes the same files.
//
//   make-textures <folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Colour {
    float r, g, b, a;
};

Colour mix(const Colour& p, const Colour& q, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}
Colour scale(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Colour rgb(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
const Colour clear = {0, 0, 0, 0};

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float saturate(float t) { return std::clamp(t, 0.0f, 1.0f); }
float ramp(float a, float b, float v) { return saturate((v - a) / (b - a)); }

std::uint32_t hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 374761393u + std::uint32_t(x) * 668265263u + std::uint32_t(y) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
float lattice(int x, int y, std::uint32_t seed) { return (hash(x, y, seed) & 0xffffff) / float(0xffffff); }

// Value noise on a lattice of period (px, py) cells, so that an image of whole periods tiles.
float noise(float x, float y, int px, int py, std::uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = smooth(x - x0), fy = smooth(y - y0);
    auto at = [&](int i, int j) { return lattice(((i % px) + px) % px, ((j % py) + py) % py, seed); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise 0 ... 1 over u, v in 0 ... 1 (one tile), starting with cells × cells lattice.
float fbm(float u, float v, int cells_x, int cells_y, int octaves, std::uint32_t seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        const int cx = cells_x << o, cy = cells_y << o;
        sum += amplitude * noise(u * cx, v * cy, cx, cy, seed + 17u * o);
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

struct Image {
    int width, height;
    std::vector<Colour> texels;  // row 0 is the bottom row
    Image(int w, int h) : width(w), height(h), texels(std::size_t(w) * h, clear) {}
    Colour& at(int x, int y) { return texels[std::size_t(y) * width + x]; }
    template <typename F>
    void paint(F f) {  // f(u, v) with u, v the texel centre in 0 ... 1, v up
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) at(x, y) = f((x + 0.5f) / width, (y + 0.5f) / height);
    }
};

unsigned char byte(float v) { return static_cast<unsigned char>(std::lround(saturate(v) * 255.0f)); }

bool write_sgi(const std::string& path, const Image& image) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    unsigned char header[512] = {};
    auto be16 = [&](int at, int v) {
        header[at] = static_cast<unsigned char>(v >> 8);
        header[at + 1] = static_cast<unsigned char>(v);
    };
    be16(0, 474);
    header[2] = 0;  // verbatim
    header[3] = 1;  // one byte per channel
    be16(4, 3);
    be16(6, image.width);
    be16(8, image.height);
    be16(10, 4);
    header[19] = 255;  // pixmax
    std::snprintf(reinterpret_cast<char*>(header + 24), 80, "f3f simulator texture");
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    std::vector<unsigned char> plane(image.texels.size());
    for (int channel = 0; channel < 4 && ok; ++channel) {
        for (std::size_t i = 0; i < plane.size(); ++i) {
            const Colour& c = image.texels[i];
            plane[i] = byte(channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a);
        }
        ok = std::fwrite(plane.data(), 1, plane.size(), f) == plane.size();
    }
    return std::fclose(f) == 0 && ok;
}

bool write_raw(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// ---- CAPE_COD ----

Image water() {  // 250 ft of open sea: swell, ripples and glints; whole noise periods, so it tiles
    Image im(512, 512);
    const Colour deep = rgb(38, 84, 120), light = rgb(86, 138, 168);
    im.paint([&](float u, float v) {
        const float swell = fbm(u, v, 4, 6, 4, 11);
        const float ripple = fbm(u, v, 16, 32, 4, 12);
        Colour c = mix(deep, light, 0.25f + 0.6f * swell * ripple);
        if (ripple > 0.72f) c = mix(c, rgb(220, 232, 240), (ripple - 0.72f) * 3.0f);
        return c;
    });
    return im;
}

Image beach() {  // dry sand at the foot of the slope (bottom) to wet sand at the water (top)
    Image im(512, 512);
    im.paint([&](float u, float v) {
        const float grain = fbm(u, v, 32, 8, 5, 21);
        const float ripples = 0.5f + 0.5f * std::sin((v * 24.0f + 2.0f * fbm(u, v, 8, 2, 2, 22)) * 6.2831853f);
        const Colour dry = rgb(202, 186, 150), wet = rgb(132, 118, 92);
        Colour c = mix(dry, wet, smooth(v));
        c = scale(c, 0.88f + 0.16f * grain + 0.04f * ripples);
        if (v > 0.8f) c = mix(c, rgb(170, 170, 160), 0.4f * ramp(0.8f, 1.0f, v) * ripples);  // water film
        return c;
    });
    return im;
}

Image surf() {  // foam lines breaking along the beach, clear water between them
    Image im(256, 64);
    im.paint([&](float u, float v) {
        const float edge = fbm(u, v, 16, 2, 3, 31);
        float foam = 0.0f;
        for (int line = 0; line < 3; ++line) {
            const float centre = 0.2f + 0.28f * line + 0.08f * (fbm(u, 0.3f * line, 8, 1, 2, 32 + line) - 0.5f);
            const float width = 0.05f + 0.04f * edge;
            foam = std::max(foam, 1.0f - std::fabs(v - centre) / width);
        }
        const float streaks = fbm(u, v, 64, 4, 2, 33);
        const float alpha = saturate(foam * 1.4f) * (0.6f + 0.4f * streaks);
        return Colour{0.95f, 0.96f, 0.97f, alpha * 0.9f};
    });
    return im;
}

Image dune() {  // the sand of the slope with sparse dune grass
    Image im(512, 512);
    im.paint([&](float u, float v) {
        const float grain = fbm(u, v, 32, 32, 5, 41);
        const float wind_lines = 0.5f + 0.5f * std::sin((v * 12.0f + 1.5f * fbm(u, v, 4, 4, 2, 42)) * 6.2831853f);
        Colour c = scale(rgb(196, 180, 142), 0.86f + 0.14f * grain + 0.05f * wind_lines);
        const float tufts = fbm(u, v, 8, 8, 3, 43);
        if (tufts > 0.64f) c = mix(c, rgb(110, 118, 70), (tufts - 0.64f) * 4.0f);
        return c;
    });
    return im;
}

Image rock() {  // a cliff's rock: strata of grey and buff beds, cracks across them, lichen
    Image im(512, 512);
    im.paint([&](float u, float v) {
        const float bend = 0.04f * fbm(u, v, 4, 4, 3, 71);
        const float bed = fbm(0.0f, v + bend, 1, 24, 3, 72);  // one value along each bed
        const float grain = fbm(u, v, 48, 48, 4, 73);
        Colour c = mix(rgb(118, 112, 104), rgb(168, 156, 134), bed);
        const float joint = std::fabs(std::sin((v + bend) * 24.0f * 3.1415927f));
        c = scale(c, 0.78f + 0.22f * grain - 0.25f * ramp(0.93f, 1.0f, 1.0f - joint));  // the beds' partings
        const float cracks = fbm(u, v, 12, 3, 2, 74);
        if (cracks > 0.78f) c = scale(c, 0.7f);
        const float lichen = fbm(u, v, 10, 10, 3, 75);
        if (lichen > 0.7f) c = mix(c, rgb(150, 150, 96), (lichen - 0.7f) * 2.0f);
        return c;
    });
    return im;
}

Colour scrub_colour(float u, float v, std::uint32_t seed) {
    const float bushes = fbm(u, v, 8, 8, 4, seed);
    const float leaves = fbm(u, v, 64, 64, 2, seed + 5);
    Colour c = mix(rgb(112, 100, 70), rgb(70, 86, 46), ramp(0.35f, 0.6f, bushes));  // sand between bushes
    c = mix(c, rgb(52, 66, 36), ramp(0.6f, 0.8f, bushes));
    return scale(c, 0.8f + 0.3f * leaves);
}

Image scrub() {  // the hilltop: low bushes, heather and bare sand
    Image im(512, 512);
    im.paint([&](float u, float v) { return scrub_colour(u, v, 51); });
    return im;
}

Image scrub_edge() {  // where the scrub ends at the lip: ragged bushes thinning out to sand at the
                      // lip (bottom row), fading into the hilltop's scrub on the other side (top row)
    Image im(512, 64);
    im.paint([&](float u, float v) {
        Colour c = scrub_colour(u, v * 0.25f, 51);  // the hilltop's own scrub
        const float ragged = 0.25f + 0.45f * fbm(u, v, 16, 2, 4, 62);
        c.a = ramp(ragged - 0.15f, ragged + 0.15f, v) * (1.0f - smooth(ramp(0.7f, 1.0f, v)));
        return c;
    });
    return im;
}

Image hill_lip() {  // the lip of the hill: grass roots over eroded sand (top) to bare face (bottom)
    Image im(256, 64);
    im.paint([&](float u, float v) {
        const float roots = fbm(u, v, 32, 4, 3, 71);
        Colour sand = scale(rgb(176, 154, 112), 0.85f + 0.2f * fbm(u, v, 64, 8, 2, 72));
        Colour turf = scale(rgb(78, 90, 50), 0.8f + 0.3f * roots);
        return mix(sand, turf, ramp(0.45f, 0.8f, v + 0.25f * (roots - 0.5f)));
    });
    return im;
}

// The coast beyond the end of the slope, seen along it: land on the left (s small, away from
// the sea), the cliff falling to the beach, clear where the sky and the sea are.
Image backdrop() {
    Image im(512, 256);
    im.paint([&](float u, float v) {
        // Height of the land profile (in v) across the picture: a hilltop at v 0.86 over the
        // land, falling over the cliff between u 0.44 and 0.56 to the beach at v 0.17.
        const float hills = 0.86f + 0.05f * (fbm(u, 0.5f, 6, 1, 3, 81) - 0.5f) + 0.03f * std::sin(u * 9.0f);
        const float cliff = smooth(ramp(0.42f, 0.57f, u));
        const float profile = hills * (1.0f - cliff) + 0.165f * cliff;
        if (u > 0.6f) return clear;  // over the sea
        if (v > profile) return clear;
        const float depth = (profile - v) / std::max(0.05f, profile);
        Colour c = scrub_colour(u * 2.0f, v * 2.0f, 82);
        const Colour face = scale(rgb(190, 168, 124), 0.85f + 0.2f * fbm(u, v, 32, 16, 2, 83));
        if (cliff > 0.05f) c = mix(c, face, ramp(0.0f, 0.4f, cliff) * ramp(0.02f, 0.1f, depth));
        c = mix(c, rgb(150, 165, 180), 0.25f);  // haze of the distance
        c.a = ramp(0.0f, 0.01f, profile - v);
        return c;
    });
    return im;
}

// The ridge seen along its length, beyond its end: the ridge going on into the distance, its
// grass face falling from the plateau (left, behind) to the valley floor (right, in front), clear
// above. The picture spans the site's backdrop (across -600 ... +900 from the edge, heights from
// -10 to 1.2 times the highest ground).
Image ridge_end() {
    Image im(512, 256);
    im.paint([&](float u, float v) {
        const float across = -600.0f + 1500.0f * u;                       // ft from the edge
        const float ground = across < 0.0f ? 200.0f : across < 330.0f ? 200.0f * (1.0f - across / 330.0f) : 0.0f;
        const float distant = 0.6f * ground + 60.0f * fbm(u, 0.3f, 5, 1, 3, 191);  // farther hills, lower
        const float height = -10.0f + (1.2f * 220.0f + 10.0f) * v;
        if (height > distant) return clear;
        Colour c = mix(rgb(92, 120, 60), rgb(120, 140, 80), fbm(u, v, 16, 8, 3, 192));
        c = mix(c, rgb(150, 165, 180), 0.35f);  // haze of the distance
        c.a = ramp(0.0f, 3.0f, distant - height);
        return c;
    });
    return im;
}

// ---- DAVIS ----

Image grass() {  // light, so that the lit grass it modulates keeps its colour and gains the detail
    Image im(512, 512);
    im.paint([&](float u, float v) {
        const float patches = fbm(u, v, 4, 4, 4, 91);
        const float blades = fbm(u, v, 64, 64, 3, 92);
        Colour c = mix(rgb(200, 214, 170), rgb(250, 252, 236), patches);
        return scale(c, 0.72f + 0.36f * blades);
    });
    return im;
}

Colour leaves(float u, float v, int cells, std::uint32_t seed) {
    const float clumps = fbm(u, v, cells, cells, 3, seed);
    const float detail = fbm(u, v, cells * 8, cells * 8, 2, seed + 3);
    return scale(mix(rgb(40, 66, 28), rgb(92, 124, 54), clumps), 0.7f + 0.45f * detail);
}

Image hedge_side() {  // dense leaves, a dark foot at the ground (bottom)
    Image im(256, 32);
    im.paint([&](float u, float v) { return scale(leaves(u, v * 0.125f, 8, 101), 0.6f + 0.4f * v); });
    return im;
}

Image hedge_top() {
    Image im(512, 512);
    im.paint([&](float u, float v) { return leaves(u, v, 8, 111); });
    return im;
}

// A tree line: crowns above trunks, clear sky above the ragged top.
template <typename CrownHeight>
Image tree_line(int w, int h, std::uint32_t seed, CrownHeight crown_top, bool pines) {
    Image im(w, h);
    im.paint([&](float u, float v) {
        const float top = crown_top(u);
        if (v > top) return clear;
        Colour c = leaves(u, v, pines ? 16 : 8, seed);
        if (pines) c = mix(c, rgb(30, 52, 36), 0.5f);
        const float trunk_band = 0.12f;
        if (v < trunk_band && fbm(u, 0.5f, pines ? 48 : 24, 1, 1, seed + 9) > 0.55f)
            c = scale(rgb(70, 56, 44), 0.8f + 0.3f * fbm(u, v, 64, 8, 1, seed + 10));
        c.a = ramp(0.0f, 0.015f, top - v);
        return c;
    });
    return im;
}

Image pines() {
    return tree_line(512, 256, 121, [](float u) {
        // Overlapping conical crowns of uneven height, a dozen in the width of the image.
        float top = 0.0f;
        for (int tree = 0; tree < 14; ++tree) {
            const float centre = (tree + 0.2f + 0.6f * lattice(tree, 0, 122)) / 14.0f;
            const float height = 0.6f + 0.35f * lattice(tree, 1, 122);
            float d = std::fabs(u - centre);
            d = std::min(d, 1.0f - d);
            const float ragged = 0.02f * fbm(u, 0.0f, 64, 1, 2, 123);
            top = std::max(top, height - d * 9.0f + ragged);
        }
        top = std::max(top, 0.35f + 0.05f * fbm(u, 0.2f, 8, 1, 2, 124));
        // The tree lines end at whole and half tiles: a gap between crowns there, so that a
        // line ends with a tree, not a cut through one; the undergrowth below runs on through it,
        // so that tiles side by side show no slit of sky down to the ground.
        for (const float end : {0.0f, 0.5f, 1.0f}) {
            const float d = std::fabs(u - end);
            if (d < 0.014f) top = std::min(top, 0.33f + 40.0f * d);
        }
        return top;
    }, true);
}

Image broadleaf() {
    return tree_line(256, 128, 131, [](float u) {
        return 0.6f + 0.35f * fbm(u, 0.3f, 6, 1, 4, 132);
    }, false);
}

Image tree_panel() {
    return tree_line(256, 256, 141, [](float u) {
        return 0.5f + 0.4f * fbm(u, 0.7f, 4, 1, 4, 142);
    }, false);
}

// Far away on all sides: fields and hedgerows rising to wooded hills, clear sky above.
Image panorama() {
    Image im(1024, 256);
    im.paint([&](float u, float v) {
        // The hills sink to the plain at both ends of the picture (it is drawn from s 0 to 0.98):
        // where a panel ends against the sky, the hill does not end in a vertical cut.
        const float taper = smooth(ramp(0.0f, 0.12f, std::min(u, 0.98f - u)));
        const float ridge = 0.03f + taper * (0.39f + 0.22f * fbm(u, 0.1f, 5, 1, 4, 151));
        if (v > ridge) return clear;
        const float woods = fbm(u, v, 64, 16, 3, 152);
        Colour fields = mix(rgb(128, 146, 72), rgb(168, 160, 96), fbm(u, v, 24, 6, 2, 153));
        Colour c = mix(fields, rgb(60, 84, 48), ramp(0.5f, 0.65f, woods + 0.6f * (v / ridge) - 0.3f));
        c = mix(c, rgb(160, 176, 196), 0.35f + 0.4f * (v / ridge));  // distance haze
        c.a = ramp(0.0f, 0.01f, ridge - v);
        return c;
    });
    return im;
}

Image dirt() {
    Image im(512, 512);
    im.paint([&](float u, float v) {
        const float soil = fbm(u, v, 8, 8, 5, 161);
        const float stones = fbm(u, v, 64, 64, 1, 162);
        Colour c = scale(mix(rgb(150, 126, 92), rgb(186, 166, 128), soil), 0.9f + 0.15f * stones);
        if (stones > 0.8f) c = mix(c, rgb(210, 204, 190), 0.6f);
        return c;
    });
    return im;
}

Image outhouse() {  // weathered boards, a door with a crescent moon
    Image im(128, 256);
    im.paint([&](float u, float v) {
        const float board = std::fmod(u * 8.0f, 1.0f);
        const float grain = fbm(u * 0.25f, v, 8, 32, 3, 171);
        Colour c = scale(rgb(120, 140, 150), 0.75f + 0.35f * grain);
        if (board < 0.06f) c = scale(c, 0.5f);
        const bool door = u > 0.2f && u < 0.8f && v > 0.02f && v < 0.85f;
        if (door) c = scale(mix(c, rgb(110, 90, 70), 0.6f), 0.95f);
        if (door && (std::fabs(u - 0.2f) < 0.02f || std::fabs(u - 0.8f) < 0.02f || std::fabs(v - 0.85f) < 0.01f))
            c = rgb(50, 44, 40);
        const float du = u - 0.5f, dv = (v - 0.72f) * 0.5f;
        const float du2 = u - 0.535f, dv2 = (v - 0.735f) * 0.5f;
        if (du * du + dv * dv < 0.0045f && du2 * du2 + dv2 * dv2 > 0.0035f) c = rgb(20, 18, 16);  // the moon
        if (std::fabs(u - 0.72f) < 0.025f && std::fabs(v - 0.45f) < 0.012f) c = rgb(180, 170, 120);  // handle
        return c;
    });
    return im;
}

Image freq_board() {  // white board: a header and rows of frequency slots, some with pins
    Image im(128, 256);
    im.paint([&](float u, float v) {
        Colour c = rgb(236, 236, 230);
        if (u < 0.04f || u > 0.96f || v < 0.02f || v > 0.98f) return rgb(60, 60, 60);
        if (v > 0.86f) return (std::fabs(std::fmod(u * 6.0f, 1.0f) - 0.5f) < 0.3f && v > 0.9f && v < 0.95f)
                                  ? rgb(30, 30, 120) : rgb(200, 40, 40);  // header with lettering
        const int row = int((0.86f - v) / 0.07f), column = int((u - 0.04f) / 0.46f);
        const float fy = std::fmod((0.86f - v) / 0.07f, 1.0f), fx = std::fmod((u - 0.04f) / 0.46f, 1.0f);
        if (fy < 0.12f) c = rgb(150, 150, 150);                       // ruling between the rows
        if (fx > 0.1f && fx < 0.45f && fy > 0.35f && fy < 0.7f) c = rgb(40, 40, 40);  // channel number
        if ((hash(row, column, 181) & 3) == 0 && fx > 0.6f && fx < 0.85f && fy > 0.25f && fy < 0.8f) {
            const Colour pins[3] = {rgb(230, 180, 20), rgb(30, 140, 60), rgb(200, 40, 40)};
            c = pins[hash(row, column, 182) % 3];                       // a pilot's pin
        }
        return c;
    });
    return im;
}

// ---- Headerless images ----

std::vector<unsigned char> clouds() {  // 128 × 128 luminance: soft cumulus, clear sky between
    std::vector<unsigned char> out(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float n = fbm((x + 0.5f) / 128, (y + 0.5f) / 128, 4, 4, 5, 191);
            out[std::size_t(y) * 128 + x] = byte(smooth(ramp(0.56f, 0.8f, n)) * 0.85f);
        }
    return out;
}

std::vector<unsigned char> terrain() {  // 256 × 256 ground alpha map
    std::vector<unsigned char> out(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) out[std::size_t(y) * 256 + x] = byte(fbm((x + 0.5f) / 256, (y + 0.5f) / 256, 8, 8, 4, 201));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-textures <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Named {
        const char* name;
        Image (*make)();
    };
    const Named images[] = {
        {"water.rgba", water},           {"beach.rgba", beach},       {"surf.rgba", surf},
        {"dune.rgba", dune},             {"scrub.rgba", scrub},       {"scrub_edge.rgba", scrub_edge},
        {"hill_lip.rgba", hill_lip},     {"backdrop.rgba", backdrop}, {"grass.rgba", grass}, {"ridge_end.rgba", ridge_end},
        {"hedge_side.rgba", hedge_side}, {"hedge_top.rgba", hedge_top}, {"panorama.rgba", panorama},
        {"tree_panel.rgba", tree_panel}, {"dirt.rgba", dirt},         {"outhouse.rgba", outhouse},
        {"freq_board.rgba", freq_board}, {"pines.rgba", pines},       {"broadleaf.rgba", broadleaf},
        {"rock.rgba", rock},
    };
    bool ok = true;
    for (const Named& n : images) {
        const std::string path = folder + "/" + n.name;
        if (!write_sgi(path, n.make())) {
            std::fprintf(stderr, "make-textures: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    ok = write_raw(folder + "/clouds.raw", clouds()) && ok;
    ok = write_raw(folder + "/terrain.raw", terrain()) && ok;
    return ok ? 0 : 1;
}
