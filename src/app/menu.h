// The in-program menu (Dear ImGui over the toolkit's window): the site, the wind and thermals,
// the glider, the controls, the view, the sound and the runs, edited in the one settings record.
// Tab opens and closes it; while it is open the flight and the F3F clock stand still.
#pragma once

extern bool menu_open;
extern void (*menu_idle_function)();  // the idle call registered again when the menu closes

// Once the window exists.
void menu_init();
// Tab: open or close. Opening pauses the flight like the right mouse button; closing applies what
// needs a new start and resumes.
void toggle_menu();
// Drawn after the frame, before it is shown.
void draw_menu();

// The toolkit's events while the menu is open (true when the menu took the event).
bool menu_keyboard(unsigned char key, int x, int y);
bool menu_special(int key, int x, int y);
bool menu_mouse(int button, int state, int x, int y);
bool menu_motion(int x, int y);
void menu_reshape(int width, int height);
