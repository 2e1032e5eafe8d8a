// Frame time of the display callback at 1024 × 768 under the software renderer, against the
// same window's empty frame (clear and swap only).
//   frame_bench <CAPE_COD|DAVIS|a site file's name> <textures 0|1> [frames]
// Run it in the run folder (the shipped files and the generated textures).
#include <GL/freeglut.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/headless.h"
#include "app/idle_loop.h"
#include "app/keys.h"
#include "environment/flying_site.h"
#include "environment/thermals.h"
#include "fdm/flight_model.h"
#include "render/display.h"
#include "render/scene.h"
#include "settings/settings.h"

namespace {

double milliseconds_per_frame(int frames, void (*draw)()) {
    for (int i = 0; i < 20; ++i) draw();  // warm up
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) draw();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

void empty_frame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
    glFinish();
}

void full_frame() {
    display_callback();
    glFinish();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame_bench <CAPE_COD|DAVIS|a site file's name> <textures 0|1> [frames]\n");
        return 2;
    }
    const int location = std::strcmp(argv[1], "DAVIS") == 0 ? DAVIS : std::strcmp(argv[1], "CAPE_COD") == 0 ? CAPE_COD : SITE_FILE;
    const int textures = std::atoi(argv[2]);
    const int frames = argc > 3 ? std::atoi(argv[3]) : 200;
    if (!std::freopen("/dev/null", "w", stdout)) return 1;  // the program's messages; results go to stderr

    char arg0[] = "frame_bench";
    char* start_argv[] = {arg0};
    headless_start(1, start_argv);  // settings, aircraft, thermals, flight and run start
    sim_settings.location = location;
    sim_settings.use_textures = textures;
    if (location == SITE_FILE) {
        sim_settings.site_name = argv[1];
        load_flying_site();
        if (!site_file_flown()) {
            std::fprintf(stderr, "frame_bench: no site %s\n", argv[1]);
            return 1;
        }
        reset_flight();
    }

    int toolkit_argc = 1;
    glutInit(&toolkit_argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(1024, 768);
    glutCreateWindow("frame benchmark");
    glutDisplayFunc([] {});
    init_scene();
    init_sky_geometry();
    window_width = 1024;
    window_height = 768;
    update_projection();
    for (int i = 0; i < 100; ++i) glutMainLoopEvent();
    for (int i = 0; i < 200; ++i) headless_frame(10);  // the glider in flight, the view on it

    const double empty = milliseconds_per_frame(frames, empty_frame);
    const double full = milliseconds_per_frame(frames, full_frame);
    std::fprintf(stderr, "%s textures %d: frame %.3f ms, empty frame %.3f ms, ratio %.2f\n", argv[1], textures, full,
                 empty, full / empty);
    return 0;
}
