#include <algorithm>
#include <cmath>
#include <string>
#include <gtest/gtest.h>

#include "aircraft/aircraft_file.h"
#include "app/headless.h"
#include "app/restart.h"
#include "common/test_support.h"
#include "environment/thermals.h"
#include "platform/random_source.h"
#include "settings/settings.h"

namespace {

void thermal_settings(float density) {
    reset_all_state();
    set_thermal_field(density);
    sim_settings.wind_velocity = 20;
    sim_settings.wind_direction = 270;
}

int grid_entries() {
    int n = 0;
    for (auto& row : thermal_grid)
        for (Thermal* cell : row) n += cell != nullptr;
    return n;
}

void empty_grid() {
    for (int r = 0; r < thermal_grid_size; ++r)
        for (int c = 0; c < thermal_grid_size; ++c) set_thermal_cell(r, c, nullptr);
}

// The cell of a coordinate, worked out the way the grid does it.
int cell_of(float coordinate) { return std::min(127, int((coordinate + 6400.0f) * 0.01f)); }

// Every thermal where it belongs now: in the cell of its current centre, entered there (with the
// row's bit), inside the field and not past its lifetime; nothing else in the grid.
void expect_population_in_order(const char* when) {
    int listed = 0;
    for (const Thermal* t = thermal_list; t; t = t->next) {
        ++listed;
        const float x = thermal_x(*t), y = thermal_y(*t);
        ASSERT_TRUE(x >= -6400.0f && x < 6400.0f && y >= -6400.0f && y < 6400.0f) << when;
        // (A replacement drawn with a negative lifetime lives until the next frame.)
        ASSERT_LE(thermal_age(*t), std::max(t->lifetime, 0.0f)) << when;
        ASSERT_EQ(t->row, cell_of(x)) << when;
        ASSERT_EQ(t->column, cell_of(y)) << when;
        ASSERT_EQ(thermal_grid[t->row][t->column], t) << when;
    }
    ASSERT_EQ(grid_entries(), listed) << when;
    for (int r = 0; r < thermal_grid_size; ++r)
        for (int c = 0; c < thermal_grid_size; ++c)
            ASSERT_EQ(((thermal_grid_rows[r][c >> 6] >> (c & 63)) & 1) == 1, thermal_grid[r][c] != nullptr) << when;
}

// A thermal made by hand at (x, y), entered in cell (row, column) and alone in the list.
void hand_made(Thermal& t, float x, float y, float lifetime, int row, int column) {
    t = Thermal{};
    set_thermal_now(&t, x, y, 0.0f);
    t.lifetime = lifetime;
    t.radius = 10;
    t.row = row;
    t.column = column;
    set_thermal_cell(row, column, &t);
    thermal_list = &t;
}

TEST(Thermals, DensityZeroGivesNone) {
    thermal_settings(0.0f);
    init_thermals();
    EXPECT_EQ(thermal_count, 0);
    EXPECT_EQ(thermal_list, nullptr);
    thermal_settings(1.0f / 163840000.0f * 0.99f);
    init_thermals();
    EXPECT_EQ(thermal_count, 0);
}

TEST(Thermals, PlacedApartInsideTheFieldWithTheirCells) {
    thermal_settings(1e-6f);
    init_thermals();
    EXPECT_EQ(thermal_count, 163);
    int listed = 0;
    for (const Thermal* t = thermal_list; t; t = t->next) {
        ++listed;
        EXPECT_EQ(thermal_grid[t->row][t->column], t);
        EXPECT_GE(t->row, 1);
        EXPECT_LE(t->row, 126);
        EXPECT_EQ(t->row, int((thermal_x(*t) + 6400) * 0.01f));
        EXPECT_NEAR(t->ring_width, t->radius * 0.2f, 1e-4);
        EXPECT_GE(thermal_age(*t), 0.0f);
        EXPECT_LT(thermal_age(*t), t->lifetime);
    }
    EXPECT_EQ(listed, 163);
    EXPECT_EQ(grid_entries(), 163);
}

TEST(Thermals, DriftTogetherWithTheWind) {
    thermal_settings(1e-6f);
    sim_settings.thermal_lifetime_mean = 1e6f;  // nobody ages out during the test
    init_thermals();
    const Thermal* t = thermal_list;
    const float x0 = thermal_x(*t), y0 = thermal_y(*t);
    update_thermals(1000.0);  // one second at 20 ft/s toward -y (direction 270)
    EXPECT_NEAR(thermal_x(*t), x0, 1e-3);
    EXPECT_NEAR(thermal_y(*t), y0 - 20.0f, 1e-3);
    EXPECT_EQ(grid_entries(), thermal_count);
}

TEST(Thermals, FieldEdgeAndLifetimeRespawn) {
    thermal_settings(0.0f);
    init_thermals();
    static Thermal t;
    // Columns: x (ft), lifetime (s), expected respawned.
    const float cases[][3] = {{6400.0f, 100, 1}, {-6400.0f, 100, 0}, {0.0f, 0.0f, 1}, {0.0f, -5.0f, 1}};
    for (const auto& c : cases) {
        empty_grid();
        sim_settings.wind_velocity = 0;
        // x = 6400 has drifted out of row 127.
        hand_made(t, c[0], 0, c[1], std::min(127, int((c[0] + 6400) * 0.01f)), 64);
        rebuild_thermal_events();
        update_thermals(10.0);
        const bool respawned = thermal_age(t) == 0.0f;
        EXPECT_EQ(respawned, c[2] == 1) << c[0] << " " << c[1];
        if (!respawned) {
            EXPECT_EQ(t.row, 0);  // x = -6400 is in the field, in row 0
        }
        EXPECT_EQ(thermal_grid[t.row][t.column], &t);
    }
}

// Over a few minutes of short lives and drift every thermal is respawned at least once; the grid
// then still holds each thermal once, in its own cell, and nothing else.
TEST(Thermals, RespawnedThermalsLeaveTheirOldCells) {
    thermal_settings(1e-6f);
    sim_settings.thermal_lifetime_mean = 20;
    sim_settings.thermal_lifetime_sigma = 5;
    init_thermals();
    ASSERT_EQ(thermal_count, 163);
    for (int frame = 0; frame < 600; ++frame) {
        capture_stdout([] { update_thermals(100.0); });  // drifting into a taken cell is reported
        if (frame % 100 != 99) continue;
        ASSERT_EQ(grid_entries(), thermal_count) << "after " << (frame + 1) * 0.1 << " s";
        for (const Thermal* t = thermal_list; t; t = t->next) ASSERT_EQ(thermal_grid[t->row][t->column], t);
    }
    for (const Thermal* t = thermal_list; t; t = t->next) EXPECT_LT(thermal_age(*t), 60.0f) << "every one respawned";
}

// A frame looks only at the thermals whose event has come; after every frame of a dense field
// drifting across cells (on a slant, so both indices turn) and replaced on short lives, through
// a change of the wind, each thermal is still where a look at every thermal would put it.
TEST(Thermals, EveryFrameEachThermalIsInTheCellOfItsCentre) {
    thermal_settings(1e-5f);
    sim_settings.thermal_lifetime_mean = 8;
    sim_settings.thermal_lifetime_sigma = 3;
    sim_settings.wind_velocity = 45;
    sim_settings.wind_direction = 37;
    capture_stdout([] { init_thermals(); });
    ASSERT_GT(thermal_count, 1000);
    const Thermal* watched = thermal_list;
    for (int frame = 0; frame < 1500; ++frame) {
        if (frame == 700) {
            // The wind turns: each thermal goes on from where it is, with the new drift.
            const float x = thermal_x(*watched), y = thermal_y(*watched), age = thermal_age(*watched);
            sim_settings.wind_direction = 200;
            sim_settings.wind_velocity = 15;
            capture_stdout([] { update_thermals(10.0); });
            if (thermal_age(*watched) > age) {  // not replaced in this frame
                const double d = 200 * 3.141592653589793 / 180;
                EXPECT_NEAR(thermal_x(*watched), x + 0.15 * std::cos(d), 1e-3);
                EXPECT_NEAR(thermal_y(*watched), y + 0.15 * std::sin(d), 1e-3);
            }
        } else {
            capture_stdout([frame] { update_thermals(frame % 7 == 0 ? 33.0 : 10.0); });
        }
        expect_population_in_order(("frame " + std::to_string(frame)).c_str());
        if (HasFatalFailure()) return;
    }
}

TEST(Thermals, GaussRandomReturnsBothValuesOfAPair) {
    reset_all_state();
    // The first accepted pair of the random source, by the polar method.
    double u1, u2, s;
    reset_random_source();
    do {
        u1 = random_int() * (1.0 / 32767.0) * 2.0 - 1.0;
        u2 = random_int() * (1.0 / 32767.0) * 2.0 - 1.0;
        s = u1 * u1 + u2 * u2;
    } while (s >= 1.0 || s == 0.0);
    const double factor = std::sqrt(-2.0 * std::log(s) / s);
    reset_random_source();
    EXPECT_DOUBLE_EQ(gauss_random(), u1 * factor);
    EXPECT_DOUBLE_EQ(gauss_random(), u2 * factor);
}

TEST(Thermals, GaussRandomHasUnitSpread) {
    reset_all_state();
    double sum = 0, sum2 = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double v = gauss_random();
        sum += v;
        sum2 += v * v;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.03);            // 4 standard errors
    EXPECT_NEAR(sum2 / n, 1.0, 0.04);
}

// A density above what the field holds (the menu takes any) is bound to it with one message, and
// every thermal still finds a cell with free neighbours.
TEST(Thermals, TooDenseFieldIsBoundToWhatTheFieldHolds) {
    thermal_settings(1e-4f);  // 16384 thermals asked
    const std::string output = capture_stdout([] { init_thermals(); });
    EXPECT_EQ(output, "Thermal density 0.0001 is more than the field can hold; 1638 thermals are placed.\n");
    EXPECT_EQ(thermal_count, 1638);
}

TEST(Thermals, AFullGridSaysSoOnceAndUsesTheCentreCell) {
    thermal_settings(0.0f);
    init_thermals();
    static Thermal filler;
    for (auto& row : thermal_grid)
        for (Thermal*& cell : row) cell = &filler;
    const std::string output = capture_stdout([] {
        for (int i = 0; i < 3; ++i) {
            float x, y;
            int row, column;
            find_free_cell(&x, &y, &row, &column);
            EXPECT_EQ(row, 64);
            EXPECT_EQ(column, 64);
            EXPECT_EQ(x, 0.0f);
        }
    });
    EXPECT_EQ(output, "Thermal density is set way too high!\n");
    for (auto& row : thermal_grid)
        for (Thermal*& cell : row) cell = nullptr;
}

TEST(Thermals, MovingIntoAnOccupiedCellIsReported) {
    thermal_settings(0.0f);
    init_thermals();
    static Thermal a, b;
    hand_made(b, 150.0f, 0.0f, 1000, 65, 64);
    hand_made(a, 49.0f, 0.0f, 1000, 64, 64);
    a.next = &b;
    thermal_list = &a;
    sim_settings.wind_velocity = 60;
    sim_settings.wind_direction = 0;  // toward +x: a moves into b's cell
    rebuild_thermal_events();
    const std::string output = capture_stdout([] { update_thermals(1000.0); });
    EXPECT_EQ(output, "Error: multiple thermals in one location!\n");  // said once, though b meets a again
    EXPECT_EQ(a.row, 65);
    EXPECT_EQ(thermal_grid[64][64], nullptr);
    // b moves on into the next cell and leaves a where it went.
    EXPECT_EQ(b.row, 66);
    EXPECT_EQ(thermal_grid[65][64], &a);
}

}  // namespace

namespace {

TEST(Thermals, CentreJustInsideTheFieldEdgeStaysInTheGrid) {
    thermal_settings(0.0f);
    init_thermals();
    static Thermal t;
    // (x + 6400) · 0.01 rounds up to 128 in single precision.
    hand_made(t, 6399.9995f, 100.0f, 100, 126, 65);
    sim_settings.wind_velocity = 0;
    rebuild_thermal_events();
    update_thermals(10.0);
    EXPECT_EQ(t.row, 127);
    EXPECT_EQ(thermal_grid[127][65], &t);
}

}  // namespace

namespace {

// The menu's Apply with thermals turned on (from none) and then denser: each time the field holds
// as many thermals as the density gives, each in the cell of its centre, and keeps them in order
// as the flight goes on.
TEST(Thermals, TheMenusApplyFillsTheFieldAsItsDensityGives) {
    TempDir dir;
    std::string settings = shipped_file("f3f.cfg");
    settings.replace(settings.find("thermal_density 0.000001"), 24, "thermal_density 0       ");
    start_headless(dir, settings, shipped_file("k2-f3f.air"));
    ASSERT_EQ(thermal_count, 0);
    for (const float density : {1e-6f, 5e-6f}) {
        const StartSettings before = current_start_settings();
        sim_settings.thermal_density = density;
        capture_stdout([&] { restart_with_settings(before, aircraft_file_name); });
        int listed = 0;
        for (const Thermal* t = thermal_list; t; t = t->next) ++listed;
        EXPECT_EQ(listed, int(std::trunc(163840000.0 * density))) << density;
        EXPECT_EQ(thermal_count, listed);
        expect_population_in_order("after Apply");
        capture_stdout([] {
            for (int i = 0; i < 300; ++i) headless_frame(10);
        });
        expect_population_in_order("3 s after Apply");
    }
}

}  // namespace
