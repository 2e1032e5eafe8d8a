// The USB method on SDL2's own virtual joysticks (there is no USB device here): finding a device by
// name, any axis to any control, reversal, the dead band, plugging in and out, no device, and the
// calibration driven by a script of stick moves.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string>

#include "app/idle_loop.h"
#include "app/keys.h"
#include "fdm/flight_model.h"
#include "common/test_support.h"
#include "input/controls.h"
#include "recording/recording.h"
#include "f3f/f3f_run.h"
#include "input/usb_calibration.h"
#include "input/usb_input.h"
#include "settings/settings.h"

void use_sdl_usb_joystick();  // platform/sdl_usb_joystick.cpp

namespace {

// A transmitter in joystick mode, made by SDL itself.
struct VirtualTransmitter {
    int index = -1;
    SDL_Joystick* handle = nullptr;
    explicit VirtualTransmitter(const char* name, int axes = 6, int buttons = 0) {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = Uint16(axes);
        d.nbuttons = Uint16(buttons);
        d.name = name;
        index = SDL_JoystickAttachVirtualEx(&d);
        handle = SDL_JoystickOpen(index);
    }
    void set(int axis, int value) {
        SDL_JoystickSetVirtualAxis(handle, axis, Sint16(value));
        SDL_JoystickUpdate();
    }
    void press(int button, bool down) {
        SDL_JoystickSetVirtualButton(handle, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    void unplug() {
        SDL_JoystickClose(handle);
        handle = nullptr;
        SDL_JoystickDetachVirtual(index);
        index = -1;
    }
    ~VirtualTransmitter() {
        if (index >= 0) unplug();
    }
};

void usb_settings(const char* device) {
    reset_all_state();
    use_sdl_usb_joystick();
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    sim_settings.input_method = INPUT_USB;
    sim_settings.usb_device = device;
    sim_settings.dt = 0.01f;
}

void frames(int n) {
    for (int i = 0; i < n; ++i) usb_read_controls();
}

TEST(UsbDevice, AnyAxisDrivesAnyControlReversedAndWithADeadBand) {
    usb_settings("taranis");  // a part of the name, in any case
    VirtualTransmitter other("Gamepad Pro", 4);
    VirtualTransmitter tx("FrSky Taranis X9D", 6);
    SimSettings& s = sim_settings;
    s.usb_axis_aileron = 3;
    s.usb_axis_elevator = 1;
    s.usb_reverse_elevator = 1;
    s.usb_axis_throttle = 0;
    s.usb_axis_rudder = 5;
    s.usb_deadband = 2.0f;
    EXPECT_EQ(capture_stdout([] { usb_start(); }), "USB transmitter: FrSky Taranis X9D (6 axes).\n");
    ASSERT_TRUE(usb_device_present());
    // Columns: axis 3 (aileron), 1 (elevator, reversed), 0 (throttle), 5 (rudder); then the
    // expected aileron, elevator, throttle, rudder.
    const double cases[][8] = {{32767, 32767, -32768, 0, 0.5, -0.5, 0.0, 0.0},
                               {-32768, -32768, 32767, 32767, -0.5, 0.5, 1.0, 0.5},
                               {300, -300, 0, 16384, 0.0, 0.0, 0.5, 0.2449},  // inside the dead band
                               {16384, 0, 16384, -16384, 0.2449, 0.0, 0.75, -0.2449}};
    for (const auto& c : cases) {
        tx.set(3, int(c[0]));
        tx.set(1, int(c[1]));
        tx.set(0, int(c[2]));
        tx.set(5, int(c[3]));
        usb_read_controls();
        EXPECT_NEAR(pilot_controls.aileron, c[4], 0.002) << c[0];
        EXPECT_NEAR(pilot_controls.elevator, c[5], 0.002) << c[1];
        EXPECT_NEAR(pilot_controls.throttle, c[6], 0.002) << c[2];
        EXPECT_NEAR(pilot_controls.rudder, c[7], 0.002) << c[3];
    }
    // A wide dead band with expo and a reduced rate: the band acts on the stick first (a quarter of
    // the travel out is 0.25 - 0.05 of 0.45, 0.2222), then expo 50 % (0.5 u + 0.5 u^3 of u = 0.4444,
    // 0.2661) and the rate 80 %: 0.1064. Taken the other way round it would be 0.0833.
    s.usb_deadband = 10.0f;
    s.expo_aileron = 50.0f;
    s.rate_aileron = 80.0f;
    tx.set(3, 16384);
    usb_read_controls();
    EXPECT_NEAR(pilot_controls.aileron, 0.1064, 0.0005);
    usb_joystick.close();
}

// A flap switch on an axis: its three places are reflex, neutral and camber, reversed when the
// switch is mounted the other way; a slider's places between them are flown in between.
TEST(UsbDevice, TheFlapSwitchOnAnAxisIsReflexNeutralAndCamber) {
    usb_settings("Taranis");
    VirtualTransmitter tx("FrSky Taranis X9D", 6);
    SimSettings& s = sim_settings;
    s.usb_axis_flap = 4;
    s.usb_deadband = 2.0f;
    capture_stdout([] { usb_start(); });
    ASSERT_TRUE(usb_device_present());
    // Columns: reversed, the axis, the flap switch.
    const double cases[][3] = {{0, -32768, -1.0}, {0, 0, 0.0}, {0, 32767, 1.0}, {0, 16384, 0.4898},
                               {1, -32768, 1.0}, {1, 32767, -1.0}};
    for (const auto& c : cases) {
        s.usb_reverse_flap = int(c[0]);
        tx.set(4, int(c[1]));
        usb_read_controls();
        EXPECT_NEAR(pilot_controls.flap, c[2], 0.002) << c[1] << (c[0] ? " reversed" : "");
    }
    usb_joystick.close();
}

// The rates switch may be any button, the first one too, and with it on each control takes its
// own second rate.
TEST(UsbDevice, TheRatesSwitchOnAnyButtonGivesEachControlItsOwnSecondRate) {
    usb_settings("Taranis");
    VirtualTransmitter tx("FrSky Taranis X9D", 4, 2);
    SimSettings& s = sim_settings;
    s.usb_axis_aileron = 0;
    s.usb_axis_elevator = 1;
    s.usb_axis_rudder = 2;
    s.usb_axis_throttle = -1;
    s.usb_button_rates = 0;
    s.rate2_aileron = 40.0f;
    s.rate2_elevator = 60.0f;
    s.rate2_rudder = 80.0f;
    capture_stdout([] { usb_start(); });
    ASSERT_TRUE(usb_device_present());
    for (int axis = 0; axis < 3; ++axis) tx.set(axis, 32767);
    // Columns: the switch, then the aileron, elevator and rudder at full stick.
    const struct {
        bool on;
        double aileron, elevator, rudder;
    } cases[] = {{false, 0.5, 0.5, 0.5}, {true, 0.2, 0.3, 0.4}, {false, 0.5, 0.5, 0.5}};
    for (const auto& c : cases) {
        tx.press(0, c.on);
        capture_stdout([] { usb_read_controls(); });
        EXPECT_NEAR(pilot_controls.aileron, c.aileron, 1e-3) << (c.on ? "second rates" : "first rates");
        EXPECT_NEAR(pilot_controls.elevator, c.elevator, 1e-3) << (c.on ? "second rates" : "first rates");
        EXPECT_NEAR(pilot_controls.rudder, c.rudder, 1e-3) << (c.on ? "second rates" : "first rates");
    }
    usb_joystick.close();
}

TEST(UsbDevice, PluggedInLaterIsPickedUpAndUnpluggedIsSaidOnce) {
    usb_settings("Taranis");
    EXPECT_EQ(capture_stdout([] { usb_start(); }),
              "No USB transmitter (looked for a device named like \"Taranis\"); the mouse flies until one is plugged in.\n");
    EXPECT_FALSE(usb_device_present());
    // Meanwhile the mouse flies.
    window_width = 800;
    window_height = 600;
    restart_clock = 0;
    apply_pointer(0, 0);
    EXPECT_EQ(pilot_controls.aileron, -0.5f);
    {
        VirtualTransmitter tx("Taranis", 4);
        const std::string said = capture_stdout([] { frames(60); });
        EXPECT_EQ(said, "USB transmitter: Taranis (4 axes).\n");
        ASSERT_TRUE(usb_device_present());
        tx.set(0, 16384);
        usb_read_controls();
        EXPECT_NEAR(pilot_controls.aileron, 0.2449, 0.002);
        apply_pointer(0, 0);  // the mouse no longer flies
        EXPECT_NEAR(pilot_controls.aileron, 0.2449, 0.002);
        tx.unplug();
        const std::string gone = capture_stdout([] { frames(5); });
        EXPECT_EQ(gone, "USB transmitter Taranis was unplugged; the controls hold their values.\n");
        EXPECT_NEAR(pilot_controls.aileron, 0.2449, 0.002) << "held";
        EXPECT_EQ(capture_stdout([] { frames(120); }), "") << "said once";
    }
}

TEST(UsbDevice, NoDeviceIsSaidOnceByIndex) {
    usb_settings("0");
    EXPECT_EQ(capture_stdout([] {
                  usb_start();
                  frames(100);
              }),
              "No USB transmitter (looked for device 0); the mouse flies until one is plugged in.\n");
}

TEST(UsbDevice, CalibrationFollowsAScriptOfStickMoves) {
    usb_settings("0");
    TempDir dir;
    VirtualTransmitter tx("Spektrum DX6e", 4, 4);
    // The program's start with the shipped files, the USB method chosen: the glider flies once the
    // calibration is done.
    std::string settings = shipped_file("f3f.cfg");
    settings.replace(settings.find("input_method MOUSE"), 18, "input_method USB  ");
    start_headless(dir, settings, shipped_file("k2-f3f.air"));
    ASSERT_TRUE(usb_device_present());
    int now = 0;
    auto frame = [&] { run_idle_frame(now += 10); };
    apply_key('c');
    ASSERT_TRUE(calibration_active());
    EXPECT_EQ(simulation_paused, 1) << "the flight is held";
    // Every stick to its ends (this transmitter's ends are short of the full range), then centred,
    // the throttle (axis 1) left at idle.
    for (int a = 0; a < 4; ++a) {
        for (int v : {-28000, 29000, a == 1 ? -28000 : 500}) {
            tx.set(a, v);
            frame();
        }
    }
    apply_key('c');
    // Aileron on axis 2, elevator on axis 3, rudder on axis 0 (reversed), throttle on axis 1 (to
    // full and back to idle); then the switches: reset on button 2, restart on 0, the rates on 1,
    // the launch on 3.
    const int script[][2] = {{2, 25000}, {2, 500}, {3, 20000}, {3, 500}, {0, -26000}, {0, 500}, {1, 29000}, {1, -27000}};
    const std::string said = capture_stdout([&] {
        for (const auto& m : script) {
            tx.set(m[0], m[1]);
            frame();
        }
        apply_key('s');  // no flap switch on this transmitter
        for (int b : {2, 0, 1, 3}) {
            frame();
            tx.press(b, true);
            frame();
            tx.press(b, false);
        }
        frame();
    });
    EXPECT_EQ(said, "USB transmitter calibrated: usb_calibration.cfg written.\n");
    EXPECT_FALSE(calibration_active());
    EXPECT_EQ(simulation_paused, 0) << "the flight goes on";
    EXPECT_EQ(sim_settings.usb_axis_aileron, 2);
    EXPECT_EQ(sim_settings.usb_axis_elevator, 3);
    EXPECT_EQ(sim_settings.usb_axis_rudder, 0);
    EXPECT_EQ(sim_settings.usb_reverse_rudder, 1);
    EXPECT_EQ(sim_settings.usb_axis_throttle, 1);
    EXPECT_EQ(sim_settings.usb_button_reset, 2);
    EXPECT_EQ(sim_settings.usb_button_restart, 0);
    EXPECT_EQ(sim_settings.usb_button_rates, 1);
    EXPECT_EQ(sim_settings.usb_button_launch, 3);
    EXPECT_EQ(start_from_ground, 1) << "the switch flips of the calibration are not keys";
    // The calibrated ends and centre now give ±0.5 and 0; the throttle idle to full.
    tx.set(2, 29000);
    tx.set(0, -28000);
    tx.set(1, 500);
    frame();
    EXPECT_NEAR(pilot_controls.aileron, 0.5, 1e-4);
    EXPECT_NEAR(pilot_controls.rudder, 0.5, 1e-4) << "reversed: its negative end is right rudder";
    EXPECT_NEAR(pilot_controls.throttle, 0.5, 1e-4);
    tx.set(1, -28000);
    frame();
    EXPECT_NEAR(pilot_controls.throttle, 0.0, 1e-4);
    const std::string file = dir.read(usb_calibration_file);
    EXPECT_NE(file.find("device Spektrum_DX6e "), std::string::npos) << file;
    EXPECT_NE(file.find("axis2_max 29000"), std::string::npos);

    // The switches fly: restart the run (F), reset (R), once each as they go on; the rates switch
    // selects the second rates while on, and the screen says so.
    sim_settings.rate2_aileron = 50.0f;
    tx.press(0, true);
    frame();
    EXPECT_EQ(start_from_ground, 0) << "F";
    frame();
    tx.press(0, false);
    tx.press(2, true);
    frame();
    EXPECT_EQ(start_from_ground, 1) << "R";
    start_from_ground = 0;
    frame();
    EXPECT_EQ(start_from_ground, 0) << "held on, it acts once";
    tx.set(2, 29000);
    const std::string rates = capture_stdout([&] {
        tx.press(1, true);
        frame();
    });
    EXPECT_EQ(rates, "Rates: second set (rate2_*)\n");
    EXPECT_STREQ(stored_file_label, "Rates: second set (rate2_*)");
    EXPECT_NEAR(pilot_controls.aileron, 0.25, 1e-4);
    capture_stdout([&] {
        tx.press(1, false);
        frame();
    });
    EXPECT_NEAR(pilot_controls.aileron, 0.5, 1e-4);
    EXPECT_STREQ(stored_file_label, "Rates: first set (rate_*)");
    // The launch switch throws a glider held on the hand.
    sim_settings.launch_mode = LAUNCH_HAND;
    apply_key('R');
    frame();
    EXPECT_EQ(flight_phase, PHASE_ON_HAND);
    tx.press(3, true);
    frame();
    EXPECT_EQ(flight_phase, PHASE_FLYING) << "thrown by its switch";
    tx.press(3, false);
    usb_joystick.close();

    // Another transmitter is not given this one's calibration.
    tx.unplug();
    VirtualTransmitter other("FrSky Taranis X9D", 4);
    const std::string told = capture_stdout([&] { frames(60); });
    EXPECT_NE(told.find("usb_calibration.cfg was made with Spektrum_DX6e, not with FrSky Taranis X9D: this transmitter "
                        "is not calibrated (press c to calibrate it).\n"),
              std::string::npos)
        << told;
    EXPECT_EQ(usb_calibration.max[2], 32767);
    usb_joystick.close();
}

}  // namespace
