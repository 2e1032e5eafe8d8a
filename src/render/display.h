// One frame: camera, sky, glider, ghost, shadow, site and texts.
#pragma once

void display_callback();
// Shows the finished frame (the toolkit's buffer swap; drawing tests read the frame first).
extern void (*show_frame)();
// Drawn over the finished frame before it is shown (the program puts its menu here).
extern void (*draw_over_frame)();
// Viewport and perspective for the window size and field of view; a zero-sized window keeps
// the last projection.
void update_projection();
// The eye of the pilot at the current site (scene frame, ft).
void pilot_eye(double eye[3]);
