// The window toolkit's callbacks.
#pragma once

void idle_callback();
void reshape_callback(int width, int height);
void keyboard_callback(unsigned char key, int x, int y);
void keyboard_up_callback(unsigned char key, int x, int y);
void special_callback(int key, int x, int y);
void mouse_callback(int button, int state, int x, int y);
void motion_callback(int x, int y);
void joystick_callback(unsigned int buttons, int x, int y, int z);
