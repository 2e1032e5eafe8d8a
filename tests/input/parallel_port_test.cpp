#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "common/test_support.h"
#include "input/controls.h"
#include "input/parallel_port.h"
#include "input/simulated_box.h"
#include "settings/settings.h"
#include "app/startup.h"

namespace {

void box_with(std::vector<std::vector<unsigned>> frames) {
    reset_all_state();
    reset_parallel_port();
    use_simulated_box();
    simulated_box.frames = std::move(frames);
    sim_settings.input_method = INPUT_PARALLEL1;
}

TEST(ParallelPort, NibbleFromTheStatusLines) {
    // A box that presents one chosen status byte with acknowledge low.
    struct Case {
        unsigned value;
        int nibble;
    };
    // Status 0x28: bits 3 and 5 set, bit 7 clear (nibble bit 3 is its inverse) gives 13;
    // status 0xB8 gives 7. Sent as the first nibble of a value.
    for (const Case& c : {Case{13, 13}, Case{7, 7}}) {
        box_with({{c.value}});
        parallel_status_port = 0x379;
        parallel_control_port = 0x37A;
        simulated_box.presenting = true;
        EXPECT_EQ(port_io.read_port(0x379), c.value == 13 ? 0x28 : 0xB8);
        simulated_box.presenting = false;
        bool marker = false;
        EXPECT_EQ(parallel_port_transfer(false, &marker), c.nibble);
        EXPECT_EQ(simulated_box.control & 0x04, 0x04) << "the other control bits are kept";
    }
}

TEST(ParallelPort, ThreeNibblesLeastSignificantFirst) {
    box_with({{0x3A5}});
    parallel_status_port = 0x379;
    parallel_control_port = 0x37A;
    bool marker = false;
    const int a = parallel_port_transfer(true, &marker);
    EXPECT_FALSE(marker);
    const int b = parallel_port_transfer(true, &marker);
    const int c = parallel_port_transfer(true, &marker);
    EXPECT_TRUE(marker);
    EXPECT_EQ(a + 16 * b + 256 * c, 933);
}

TEST(ParallelPort, StartSynchronisesCalibratesAndPrintsItsFigures) {
    box_with({{1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900}});
    const std::string output = capture_stdout([] { parallel_port_start(1); });
    EXPECT_EQ(parallel_status_port, 0x379);
    EXPECT_EQ(parallel_control_port, 0x37A);
    // 150 frames: 150 of each of the values 1 ... 9 and 149 of the tenth (the sums are taken
    // when the ninth value of a frame is stored, the tenth then still from the frame before).
    const char* sums = "150000.000000 165000.000000 180000.000000 195000.000000 210000.000000 225000.000000 "
                       "240000.000000 255000.000000 270000.000000 \n";
    const double total = (1000 + 1100 + 1200 + 1300 + 1400 + 1500 + 1600 + 1700) * 150.0 + 8.0 * 1900 * 149;
    const double seconds = 150 * 0.0225;
    char figures[256];
    std::snprintf(figures, sizeof figures, "%f\nParallel Port Micro-controller Clock Frequency: %f MHz\n", total,
                  float(total / seconds) * 0.000001);
    EXPECT_EQ(output, std::string("Received parallel interface sync pulse.\n"
                                  "Calibrating Parallel Port micro-controller clock frequency.\n") +
                          sums + figures + "Parallel port interface calibrated.\n");
    EXPECT_EQ(sim_settings.input_method, INPUT_PARALLEL1);
}

TEST(ParallelPort, FrameReadConvertsCountsToMillisecondsFromNeutral) {
    box_with({{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}});
    capture_stdout([] { parallel_port_start(1); });
    ASSERT_GT(micro_clock_hz, 0.0f);
    micro_clock_hz = 1000000.0f;  // 1 MHz: a count is a microsecond
    simulated_box.frames = {{1520, 1020, 2020, 1520}};
    simulated_box.frames_sent = 0;
    simulated_box.nibble_index = 0;
    for (int i = 0; i < channel_value_count; ++i) channel_values[i] = 9.0f;
    parallel_port_read_frame(channel_values);
    EXPECT_NEAR(channel_values[0], 0.0f, 1e-6);
    EXPECT_NEAR(channel_values[1], -0.5f, 1e-6);
    EXPECT_NEAR(channel_values[2], 0.5f, 1e-6);
    EXPECT_NEAR(channel_values[3], 0.0f, 1e-6);
    for (int i = 4; i < channel_value_count; ++i) EXPECT_EQ(channel_values[i], 9.0f) << "channel " << i + 1;
}

TEST(ParallelPort, AcknowledgeLowMeansNoTransfer) {
    box_with({{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}});
    capture_stdout([] { parallel_port_start(1); });
    simulated_box.presenting = true;  // the box is busy presenting a nibble
    const long long reads = simulated_box.status_reads;
    const int index = simulated_box.nibble_index;
    channel_values[0] = 4.0f;
    parallel_port_read_frame(channel_values);
    EXPECT_EQ(simulated_box.status_reads, reads + 1);
    EXPECT_EQ(simulated_box.nibble_index, index);
    EXPECT_EQ(channel_values[0], 4.0f);
}

TEST(ParallelPort, SilentBoxTimesOutAndTheStartGivesUpToTheMouse) {
    box_with({{1000}});
    simulated_box.silent = true;
    const std::string output = capture_stdout([] { parallel_port_start(2); });
    EXPECT_EQ(parallel_status_port, 0x279);
    EXPECT_NE(output.find("Communications time-out with RC transmitter interface.\n"), std::string::npos);
    EXPECT_NE(output.find("No RC transmitter interface: no interface box answered (no sync pulse); reverting to mouse input.\n"),
              std::string::npos);
    EXPECT_EQ(sim_settings.input_method, INPUT_MOUSE);
    EXPECT_LE(simulated_box.status_reads, 25000 * 12);  // a bounded number of waits
}

TEST(ParallelPort, FloatingStatusLinesAreNoBoxAndTheStartGivesUpSoon) {
    // Nothing on the port: every status line floats high, so acknowledge never falls and the
    // marker line always reads set. Marker-like reads must not keep the start waiting.
    box_with({{1000}});
    simulated_box.floating = true;
    const std::string output = capture_stdout([] { parallel_port_start(1); });
    EXPECT_NE(output.find("No RC transmitter interface: no interface box answered (no sync pulse); reverting to mouse input.\n"),
              std::string::npos)
        << output.substr(0, 400);
    EXPECT_EQ(output.find("calibrated"), std::string::npos);
    EXPECT_EQ(sim_settings.input_method, INPUT_MOUSE);
    EXPECT_LE(simulated_box.status_reads, 25000 * 12);
}

TEST(ParallelPort, NoPortDeviceGivesUpAtOnce) {
    box_with({{1000}});
    simulated_box.can_open = false;
    const std::string output = capture_stdout([] { parallel_port_start(1); });
    EXPECT_EQ(output, "No RC transmitter interface: /dev/parport0: No such file or directory; reverting to mouse input.\n");
    EXPECT_EQ(sim_settings.input_method, INPUT_MOUSE);
}

TEST(ParallelPort, ElevenValuesInACalibrationFrameAreAReadError) {
    box_with({std::vector<unsigned>(11, 1000)});
    const std::string output = capture_stdout([] { parallel_port_start(3); });
    EXPECT_EQ(parallel_status_port, 0x3F9);
    EXPECT_NE(output.find("RC Transmitter Interface Read Error.\n"), std::string::npos);
}

TEST(ParallelPort, TheSettingsFileAsksAndTheStartUpStartsThePortAfterReadingIt) {
    box_with({{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}});
    sim_settings.input_method = 0;
    TempDir dir;
    dir.write("f3f.cfg", "dt 0.01\ninput_method PARALLEL2\nlocation DAVIS\n");
    // Reading the file only records which port is wanted: the box is not touched.
    const std::string read = capture_stdout([] { read_config_file("f3f.cfg"); });
    EXPECT_EQ(parallel_port_asked, 2);
    EXPECT_EQ(simulated_box.status_reads, 0);
    EXPECT_EQ(read.find("sync pulse"), std::string::npos);
    // The start-up starts it right after the file, before the aircraft file is read.
    reset_sim_settings();
    std::string path = source_path("data/k2-f3f.air");
    char program[] = "f3f";
    char* argv[] = {program, &path[0]};
    const std::string output = capture_stdout([&] { read_startup_files(2, argv); });
    EXPECT_EQ(parallel_status_port, 0x279);
    const size_t port = output.find("Received parallel interface sync pulse.\n");
    const size_t file = output.find("Read in Aerolark configuration file sucessfully.\n");
    const size_t aircraft = output.find("Read in airplane data file successfully.\n");
    ASSERT_NE(port, std::string::npos) << output;
    EXPECT_LT(file, port);
    EXPECT_LT(port, aircraft);
}

}  // namespace
