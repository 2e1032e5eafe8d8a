// The window's size in pixels as the reshape callback last stored it (0 before the window exists
// and in the headless tool). The projection, the texts, the mouse stick and the mouse zoom read it.
#pragma once

extern int window_width;
extern int window_height;
