/*
 * Renders the program's frames into the test window and hands their pixels to the tests.
 * prepare_scene builds the scene from the current settings; after it a test may move the glider,
 * and draw_frame runs the display callback with a hook that copies the back buffer. window_point
 * rebuilds that frame's camera from the same glider position, so it must be called before the
 * glider moves again.
 */
#include "render/render_support.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "aircraft/aircraft_file.h"
#include "app/idle_loop.h"
#include "app/keys.h"
#include "common/test_support.h"
#include "environment/thermals.h"
#include "f3f/f3f_run.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "render/display.h"
#include "render/scene.h"
#include "settings/settings.h"

Rgb Frame::at(int x, int y) const {
    // Three bytes per pixel, rows from the bottom: x 2, y 1 gives 3 * (800 + 2) = 2406.
    // Coordinates are not range-checked.
    const std::size_t i = 3 * (std::size_t(y) * test_window_width + std::size_t(x));
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

void Frame::save_ppm(const std::string& name) const {
    // Screenshots go where F3F_SHOT_DIR says, or into the working folder.
    const char* folder = std::getenv("F3F_SHOT_DIR");
    const std::string path = folder ? std::string(folder) + "/" + name : name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", test_window_width, test_window_height);
    // PPM stores the top row first, the buffer the bottom one, so rows go out in reverse.
    for (int y = test_window_height - 1; y >= 0; --y)
        std::fwrite(&pixels[3 * std::size_t(y) * test_window_width], 1, 3 * std::size_t(test_window_width), f);
    std::fclose(f);
}

bool is_white(const Rgb& c) { return c.r > 240 && c.g > 240 && c.b > 240; }

void prepare_scene() {
    // Texture images are read from the run folder, where the build puts them.
    char cwd[4096];
    const bool have_cwd = getcwd(cwd, sizeof cwd) != nullptr;
    if (chdir(F3F_RUN_DIR) != 0) std::perror("run folder");
    capture_stdout([] {
        read_airplane_file("k2-f3f.air");
        init_scene();
        init_thermals();
        init_sky_geometry();
        reset_flight();
        reset_f3f_run();
    });
    if (have_cwd && chdir(cwd) != 0) std::perror("back");
    window_width = test_window_width;
    window_height = test_window_height;
    update_projection();
    run_idle_frame(platform_clock.elapsed_ms());
}

Frame read_back_buffer() {
    glFinish();
    Frame f;
    f.pixels.resize(3 * std::size_t(test_window_width) * test_window_height);
    glReadBuffer(GL_BACK);
    // Rows without padding, as at() expects; the default alignment of 4 would pad widths such as
    // 801.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, test_window_width, test_window_height, GL_RGB, GL_UNSIGNED_BYTE, f.pixels.data());
    return f;
}

namespace {
Frame* frame_being_read = nullptr;

// Reads the finished frame from the back buffer, then swaps as the program does.
void read_then_swap() {
    *frame_being_read = read_back_buffer();
    glutSwapBuffers();
}
}  // namespace

Frame draw_frame() {
    glutMainLoopEvent();
    Frame f;
    // Points at a local, so it is valid only while display_callback runs.
    frame_being_read = &f;
    show_frame = read_then_swap;
    display_callback();
    frame_being_read = nullptr;
    return f;
}

void window_point(const double p[3], int* x, int* y) {
    double eye[3];
    pilot_eye(eye);
    const Generic& g = generic_;
    // Acts on the current matrix stack, so modelview mode must be selected.
    glPushMatrix();
    glLoadIdentity();
    // Field height is index 2 but scene height is y: field (60, 50, 70) becomes scene (60, 70,
    // 50).
    gluLookAt(eye[0], eye[1], eye[2], g.field_position_v[0], g.field_position_v[2], g.field_position_v[1], 0, 1, 0);
    double model[16], projection[16], wx, wy, wz;
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPopMatrix();
    gluProject(p[0], p[1], p[2], model, projection, viewport, &wx, &wy, &wz);
    *x = int(wx);
    *y = int(wy);
}
