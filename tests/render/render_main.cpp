// The drawing tests need a window and its graphics context before any test runs.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "render/render_support.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(test_window_width, test_window_height);
    glutCreateWindow("drawing tests");
    glutDisplayFunc([] {});
    for (int i = 0; i < 10; ++i) glutMainLoopEvent();
    return RUN_ALL_TESTS();
}
