// Writing f3f.cfg back: nothing but the changed values moves.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "common/test_support.h"
#include "settings/settings.h"

namespace {

void read(const char* name) {
    capture_stdout([&] { read_config_file(name); });
}

TEST(SettingsWriter, UnchangedSettingsGiveTheSameFileByteForByte) {
    // Columns: the file (the shipped one, odd spacing, CRLF, unknown lines and remarks).
    const std::string shipped = shipped_file("f3f.cfg");
    const std::string cases[] = {
        shipped,
        "  location   DAVIS\t\tthe field\nwind_velocity 25\nmystery_key 7 kept as it is\nA remark.\n\ndt 0.01",
        "location CAPE_COD  sea\r\nwind_velocity 0x1e  hexadecimal\r\nwind_direction 0 from the sea\r\ndt 0.005 step\r\n",
    };
    for (const std::string& file : cases) {
        reset_all_state();
        TempDir dir;
        dir.write("f3f.cfg", file);
        read("f3f.cfg");
        std::string why;
        ASSERT_TRUE(write_config_file("f3f.cfg", &why)) << why;
        EXPECT_TRUE(dir.read("f3f.cfg") == file) << dir.read("f3f.cfg");
    }
}

TEST(SettingsWriter, ChangedValuesReplaceTheirWordsAndKeepTheComments) {
    reset_all_state();
    TempDir dir;
    const std::string file =
        "Remark line first.\r\nlocation CAPE_COD             flying site\r\nwind_velocity 30              ft/s\r\n"
        "wind_direction 0              from the sea\r\nradio_style US  stick mode\r\nunknown_words here\r\ndt 0.005\r\n";
    dir.write("f3f.cfg", file);
    read("f3f.cfg");
    sim_settings.location = DAVIS;
    sim_settings.wind_velocity = 42.5f;
    set_wind_direction_given(15.0f);
    sim_settings.radio_style = RADIO_MODE2;  // the same code as US: the file's word stays
    sim_settings.sound_volume = 35;          // not in the file: added
    std::string why;
    ASSERT_TRUE(write_config_file("f3f.cfg", &why)) << why;
    EXPECT_EQ(dir.read("f3f.cfg"),
              "Remark line first.\r\nlocation DAVIS                flying site\r\nwind_velocity 42.5            ft/s\r\n"
              "wind_direction 15             from the sea\r\nradio_style US  stick mode\r\nunknown_words here\r\ndt 0.005\r\n"
              "sound_volume 35  set in the menu\r\n");
    // Read back, it gives the same settings.
    const SimSettings written = sim_settings;
    reset_all_state();
    read("f3f.cfg");
    EXPECT_EQ(sim_settings.location, written.location);
    EXPECT_EQ(sim_settings.wind_velocity, written.wind_velocity);
    EXPECT_EQ(sim_settings.wind_direction, written.wind_direction);
    EXPECT_EQ(sim_settings.sound_volume, 35);
}

TEST(SettingsWriter, AFileThatCannotBeWrittenIsSaidAndLeftAsItWas) {
    reset_all_state();
    TempDir dir;
    EXPECT_FALSE([] {
        std::string why;
        return write_config_file("missing.cfg", &why);
    }());
    dir.write("f3f.cfg", "wind_velocity 30\n");
    read("f3f.cfg");
    sim_settings.wind_velocity = 10.0f;
    ASSERT_EQ(mkdir("f3f.cfg.new", 0700), 0);  // a folder where the new file would go: it cannot be made, even by root
    std::string why;
    EXPECT_FALSE(write_config_file("f3f.cfg", &why));
    EXPECT_EQ(why, "cannot write f3f.cfg; it is left as it was");
    EXPECT_EQ(dir.read("f3f.cfg"), "wind_velocity 30\n");
}

}  // namespace
