// The USB method's arithmetic and its calibration flow, on numbers (no device).
#include <cmath>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>

#include "app/keys.h"
#include "common/test_support.h"
#include "input/controls.h"
#include "input/usb_calibration.h"
#include "input/usb_input.h"
#include "settings/settings.h"

namespace {

TEST(UsbInput, CalibratedEndsAndCentreGiveHalfTravelAndZero) {
    // Columns: raw, min, centre, max, expected position. A centre off the middle is centre 0.
    const double cases[][5] = {{-30000, -30000, 1200, 31000, -0.5}, {1200, -30000, 1200, 31000, 0.0},
                               {31000, -30000, 1200, 31000, 0.5},   {16100, -30000, 1200, 31000, 0.25},
                               {32767, -30000, 1200, 31000, 0.5},   {-32768, -30000, 1200, 31000, -0.5},
                               {5, 0, 0, 0, 0.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(usb_axis_position(int(c[0]), int(c[1]), int(c[2]), int(c[3])), c[4], 1e-6) << c[0];
}

TEST(UsbInput, DeadBandAroundTheCentreStaysContinuous) {
    // Columns: position, band (percent of the travel), expected.
    const float cases[][3] = {{0.005f, 2, 0.0f}, {-0.01f, 2, 0.0f}, {0.5f, 2, 0.5f}, {-0.5f, 2, -0.5f},
                              {0.255f, 2, 0.25f}, {0.2f, 0, 0.2f}};
    for (const auto& c : cases) EXPECT_NEAR(apply_deadband(c[0], c[1]), c[2], 1e-6) << c[0] << " " << c[1];
}

TEST(UsbInput, ExpoSoftensTheCentreAndRateScalesTheTravel) {
    // Columns: position, expo %, rate %, expected: the cubic blend (1-e)u + e·u³ of u = 2·position.
    const float cases[][4] = {{0.25f, 0, 100, 0.25f},  {0.5f, 50, 100, 0.5f},   {0.25f, 50, 100, 0.15625f},
                              {-0.25f, 100, 100, -0.0625f}, {0.5f, 0, 60, 0.3f}, {0.25f, 50, 50, 0.078125f}};
    for (const auto& c : cases) EXPECT_NEAR(shape_control(c[0], c[1], c[2]), c[3], 1e-6) << c[0] << " " << c[1] << " " << c[2];
}

TEST(UsbInput, MouseWithDefaultExpoAndRateIsTheWindowAsTheStickBox) {
    reset_all_state();
    apply_mouse_stick(0, 0, 800, 600);
    EXPECT_EQ(pilot_controls.elevator, 0.5f);
    EXPECT_EQ(pilot_controls.aileron, -0.5f);
    sim_settings.expo_aileron = 50.0f;
    sim_settings.rate_elevator = 50.0f;
    apply_mouse_stick(600, 150, 800, 600);  // aileron 0.25, elevator 0.25 before shaping
    EXPECT_NEAR(pilot_controls.aileron, 0.15625f, 1e-6);
    EXPECT_NEAR(pilot_controls.elevator, 0.125f, 1e-6);
}

// A scripted calibration: 5 axes, the transmitter sends aileron on axis 3, elevator on 1 (reversed),
// throttle on 0, no rudder; every axis centres off zero.
// The whole flow on numbers: the ends with the sticks centred and the throttle resting at idle,
// each control's axis and direction (the throttle idle to full, its step ended back at idle), then
// the switches, one skipped; what it found goes into the settings, the file and f3f.cfg.
TEST(UsbCalibration, ScriptedMovesFindEachControlsAxisTheThrottleAndTheSwitches) {
    reset_all_state();
    TempDir dir;
    dir.write("f3f.cfg", shipped_file("f3f.cfg"));
    calibration_begin(5);
    int raw[5] = {100, 100, 100, 100, 100};
    bool buttons[4] = {};
    auto feed = [&](int a, int v) {
        raw[a] = v;
        calibration_feed(raw, 5, buttons, 4);
    };
    for (int a = 0; a < 5; ++a) {  // every stick to both ends
        feed(a, -30000);
        feed(a, 31000);
        feed(a, 100);
    }
    feed(0, -30000);  // the throttle (axis 0) is left at idle, as a throttle stays
    EXPECT_STREQ(calibration_prompt(),
                 "Calibration: move every stick to both ends, then centre them, the throttle at idle, and press c");
    calibration_key('c');
    EXPECT_STREQ(calibration_prompt(), "Move the aileron stick to the right (s if there is none)");
    feed(3, 20000);
    EXPECT_STREQ(calibration_prompt(), "The aileron is axis 3: let it go back to the centre");
    feed(3, 300);
    feed(1, -25000);  // the elevator forward moves axis 1 down: reversed
    feed(1, 150);
    calibration_key('s');  // no rudder stick
    feed(0, 31000);        // the throttle to full
    EXPECT_STREQ(calibration_prompt(), "The throttle is axis 0: back to idle (or press c)");
    feed(0, 500);  // at half throttle the step goes on
    EXPECT_STREQ(calibration_prompt(), "The throttle is axis 0: back to idle (or press c)");
    feed(0, -29000);
    EXPECT_STREQ(calibration_prompt(), "Move the flap switch to camber (s if there is none)");
    feed(2, 31000);  // a three-place switch on axis 2, to camber and back to neutral
    EXPECT_STREQ(calibration_prompt(), "The flap switch is axis 2: back to neutral");
    feed(2, 100);
    EXPECT_STREQ(calibration_prompt(), "Flip the switch for reset (R) (s if there is none)");
    feed(0, -29000);
    buttons[2] = true;  // a switch flipped on
    feed(0, -29000);
    EXPECT_STREQ(calibration_prompt(), "Flip the switch for restart the run (F) (s if there is none)");
    feed(0, -29000);
    buttons[2] = false;  // the reset switch back off: taken already, not the restart
    feed(0, -29000);
    buttons[1] = true;
    feed(0, -29000);
    EXPECT_STREQ(calibration_prompt(), "Flip the switch for the second rates (s if there is none)");
    calibration_key('s');
    EXPECT_STREQ(calibration_prompt(), "Flip the switch for the launch (Space) (s if there is none)");
    EXPECT_EQ(capture_stdout([] { calibration_key('s'); }), "USB transmitter calibrated: usb_calibration.cfg written.\n");
    EXPECT_FALSE(calibration_active());
    const SimSettings& s = sim_settings;
    EXPECT_EQ(s.usb_axis_aileron, 3);
    EXPECT_EQ(s.usb_axis_elevator, 1);
    EXPECT_EQ(s.usb_reverse_elevator, 1);
    EXPECT_EQ(s.usb_axis_rudder, -1);
    EXPECT_EQ(s.usb_axis_throttle, 0);
    EXPECT_EQ(s.usb_reverse_throttle, 0);
    EXPECT_EQ(s.usb_axis_flap, 2);
    EXPECT_EQ(s.usb_reverse_flap, 0);
    EXPECT_EQ(s.usb_button_reset, 2);
    EXPECT_EQ(s.usb_button_restart, 1);
    EXPECT_EQ(s.usb_button_rates, -1);
    EXPECT_EQ(usb_calibration.centre[2], 100);
    EXPECT_EQ(usb_calibration.min[4], -30000);
    EXPECT_EQ(usb_calibration.max[4], 31000);
    // The throttle: idle is 0, full is 1, with no centre stored at idle.
    const UsbCalibration& c = usb_calibration;
    EXPECT_NEAR(usb_axis_position(-30000, c.min[0], c.centre[0], c.max[0]) + 0.5f, 0.0, 1e-6);
    EXPECT_NEAR(usb_axis_position(31000, c.min[0], c.centre[0], c.max[0]) + 0.5f, 1.0, 1e-6);
    EXPECT_NEAR(usb_axis_position(500, c.min[0], c.centre[0], c.max[0]) + 0.5f, 0.5, 1e-4);
    // The file is what the next start reads; f3f.cfg says the same mapping.
    const std::string file = dir.read(usb_calibration_file);
    EXPECT_NE(file.find("device none "), std::string::npos) << file;
    EXPECT_NE(file.find("usb_axis_aileron 3\n"), std::string::npos) << file;
    EXPECT_NE(file.find("usb_reverse_elevator TRUE\n"), std::string::npos);
    EXPECT_NE(file.find("usb_button_reset 2\n"), std::string::npos);
    EXPECT_NE(file.find("usb_axis_flap 2\n"), std::string::npos) << file;
    const std::string settings = dir.read("f3f.cfg");
    EXPECT_NE(settings.find("\nusb_axis_aileron 3 "), std::string::npos);
    EXPECT_NE(settings.find("\nusb_button_restart 1 "), std::string::npos);
    // The next start: f3f.cfg, then the calibration, applied when the device opens.
    reset_all_state();
    capture_stdout([] { read_config_file("f3f.cfg"); });
    EXPECT_EQ(capture_stdout([] { read_usb_calibration(); }), "");
    EXPECT_EQ(usb_calibration.max[0], 32767) << "nothing applies before a device opens";
    apply_usb_calibration("Any stick");  // made with no device named: any
    EXPECT_EQ(sim_settings.usb_axis_aileron, 3);
    EXPECT_EQ(sim_settings.usb_axis_rudder, -1);
    EXPECT_EQ(sim_settings.usb_axis_flap, 2);
    EXPECT_EQ(sim_settings.usb_button_reset, 2);
    EXPECT_EQ(usb_calibration.centre[1], 100);
    EXPECT_EQ(usb_calibration.max[0], 31000);
}

// A calibration belongs to its device; of two files that disagree on the mapping, the one changed
// last holds (the calibration and the menu write both, so a difference is a hand edit). A key that
// f3f.cfg has no line for disagrees with nothing: the program's own default never wins.
TEST(UsbCalibration, ItsDeviceOnlyAndWhatThePilotSetLastHolds) {
    TempDir dir;
    const std::string calibration_text = "device FrSky_Taranis_X9D calibrated with c\nusb_axis_aileron 4\nusb_axis_elevator 2\naxis1_min -20000\n";
    struct Case {
        const char* device;
        const char* settings;
        bool settings_newer;
        int aileron, elevator, axis1_min;
        const char* said;
    };
    const Case cases[] = {
        {"FrSky Taranis X9D", "usb_axis_aileron 6\n", false, 4, 2, -20000, ""},
        // f3f.cfg edited by hand after: the mapping it names holds, the one it does not name is the calibration's
        {"FrSky Taranis X9D", "usb_axis_aileron 6\n", true, 6, 2, -20000, ""},
        // another key edited by hand after: f3f.cfg names no axis, so the calibration's hold
        {"FrSky Taranis X9D", "wind_velocity 30\n", true, 4, 2, -20000, ""},
        {"Gamepad Pro", "usb_axis_aileron 6\n", false, 6, 1, -32768,
         "usb_calibration.cfg was made with FrSky_Taranis_X9D, not with Gamepad Pro: this transmitter is not calibrated "
         "(press c to calibrate it).\n"},
    };
    for (const Case& c : cases) {
        reset_all_state();
        dir.write("f3f.cfg", c.settings);
        dir.write(usb_calibration_file, calibration_text);
        const timespec older[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, c.settings_newer ? usb_calibration_file : "f3f.cfg", older, 0), 0);
        capture_stdout([] { read_config_file("f3f.cfg"); });
        read_usb_calibration();
        EXPECT_EQ(capture_stdout([&] { apply_usb_calibration(c.device); }), c.said) << c.device;
        EXPECT_EQ(sim_settings.usb_axis_aileron, c.aileron) << c.device << (c.settings_newer ? ", f3f.cfg newer: " : ": ") << c.settings;
        EXPECT_EQ(sim_settings.usb_axis_elevator, c.elevator) << c.device << ": " << c.settings;
        EXPECT_EQ(usb_calibration.min[1], c.axis1_min) << c.device;
    }
}

TEST(UsbCalibration, BadLinesOfTheFileAreNamedAndSkipped) {
    reset_all_state();
    TempDir dir;
    dir.write(usb_calibration_file, "device Stick\n\nusb_axis_aileron 9\nusb_reverse_rudder maybe\naxis2_min lots\nwobble 3\n"
                                    "axis1_max 20000\naxis0_min 30000\naxis0_max -30000\n");
    const std::string said = capture_stdout([] { read_usb_calibration(); });
    // Line numbers count the file's lines, the device line and the blank one among them.
    EXPECT_NE(said.find("usb_calibration.cfg line 3: usb_axis_aileron takes an axis 0 ... 7 or -1 (it is 9)."), std::string::npos) << said;
    EXPECT_NE(said.find("line 4: usb_reverse_rudder takes TRUE or FALSE (it is maybe)."), std::string::npos);
    EXPECT_NE(said.find("line 5: axis2_min takes a whole number"), std::string::npos);
    EXPECT_NE(said.find("line 6: wobble is not a key of the calibration"), std::string::npos);
    EXPECT_NE(said.find("usb_calibration.cfg: axis 0 has min 30000, centre 0, max -30000 (min must be below max, the "
                        "centre between them); it keeps the full range.\n"),
              std::string::npos)
        << said;
    apply_usb_calibration("Stick");
    EXPECT_EQ(sim_settings.usb_axis_aileron, 0) << "the bad value leaves the default";
    EXPECT_EQ(usb_calibration.max[1], 20000);
    EXPECT_EQ(usb_calibration.min[0], -32768);
    EXPECT_EQ(usb_calibration.max[0], 32767);
}

TEST(UsbCalibration, AFolderInPlaceOfTheFileIsTold) {
    reset_all_state();
    TempDir dir;
    EXPECT_EQ(capture_stdout([] { read_usb_calibration(); }), "") << "no file: not calibrated yet";
    ASSERT_EQ(mkdir(usb_calibration_file, 0700), 0);
    EXPECT_EQ(capture_stdout([] { read_usb_calibration(); }),
              "cannot read usb_calibration.cfg (Is a directory); the transmitter is not calibrated.\n");
}

}  // namespace
