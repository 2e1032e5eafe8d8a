#include "app/headless.h"

#include "app/idle_loop.h"
#include "app/startup.h"
#include "coach/coach.h"
#include "input/usb_input.h"
#include "environment/thermals.h"
#include "f3f/f3f_run.h"
#include "fdm/flight_model.h"
#include "platform/clock.h"
#include "settings/settings.h"

void headless_start(int argc, char** argv, void (*adjust)(), bool hand_launch) {
    reset_program_state();
    use_simulated_clock_from_wall_time();
    console_questions_allowed = false;
    read_startup_files(argc, argv);
    sim_settings.launch_mode = hand_launch ? LAUNCH_HAND : LAUNCH_AIR;
    if (adjust) adjust();
    choose_window_title();
    rctran_fallback();
    init_thermals();
    reset_flight();
    reset_f3f_run();
    coach_start();
    if (sim_settings.input_method == INPUT_USB) usb_start();
}

int headless_frame(int frame_ms) {
    advance_simulated_clock(frame_ms);
    return run_idle_frame(platform_clock.elapsed_ms());
}

double headless_time_s() { return simulated_clock_ms() * 0.001; }
