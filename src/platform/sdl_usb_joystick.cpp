// USB joysticks through SDL2's joystick subsystem only: the window stays the toolkit's.
#include <SDL2/SDL.h>

#include "platform/usb_joystick.h"

namespace {

SDL_Joystick* joystick = nullptr;

bool start(std::string* why) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // the window is not SDL's
    // SDL would take SIGINT and SIGTERM for its own quit event, which nothing here reads: they end
    // the program as they do without SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        *why = SDL_GetError();
        return false;
    }
    SDL_JoystickEventState(SDL_IGNORE);  // polled, not through events
    return true;
}
void update() { SDL_JoystickUpdate(); }
int device_count() { return SDL_NumJoysticks(); }
std::string device_name(int index) {
    const char* name = SDL_JoystickNameForIndex(index);
    return name ? name : "";
}
void close() {
    if (joystick) SDL_JoystickClose(joystick);
    joystick = nullptr;
}
bool open(int index) {
    close();
    joystick = SDL_JoystickOpen(index);
    return joystick != nullptr;
}
bool attached() { return joystick && SDL_JoystickGetAttached(joystick) == SDL_TRUE; }
int axis_count() { return joystick ? SDL_JoystickNumAxes(joystick) : 0; }
int axis(int a) { return joystick ? SDL_JoystickGetAxis(joystick, a) : 0; }
int button_count() { return joystick ? SDL_JoystickNumButtons(joystick) : 0; }
bool button(int b) { return joystick && SDL_JoystickGetButton(joystick, b) != 0; }

}  // namespace

void use_sdl_usb_joystick() {
    usb_joystick = {start, update, device_count, device_name, open, attached, axis_count, axis, button_count, button, close, true};
}
