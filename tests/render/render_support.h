// Drawing tests: one toolkit window of known size, frames drawn by the program's own display
// callback and read back with glReadPixels.
#pragma once

#include <string>
#include <vector>

const int test_window_width = 800;
const int test_window_height = 600;

struct Rgb {
    int r, g, b;
};

struct Frame {
    std::vector<unsigned char> pixels;  // RGB rows from the bottom
    Rgb at(int x, int y_from_bottom) const;
    // Counts the pixels in a rectangle (lower-left corner, size) for which the test holds.
    template <typename F>
    int count(int x, int y, int w, int h, F test) const {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) n += test(at(i, j)) ? 1 : 0;
        return n;
    }
    void save_ppm(const std::string& path) const;
};

// Start-up of the scene for the current settings (textures read from the run folder when on),
// the shipped glider, the flight started, one idle call; then one frame is drawn and read.
void prepare_scene();
Frame draw_frame();
// What has been drawn so far into the back buffer (after glFinish), without showing it.
Frame read_back_buffer();

bool is_white(const Rgb& c);

// The window pixel of a scene point (x, y up, z), through the camera of the frame just drawn.
void window_point(const double p[3], int* x, int* y);
