#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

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
        EXPECT_EQ(t->row, int((t->x + 6400) * 0.01f));
        EXPECT_NEAR(t->ring_width, t->radius * 0.2f, 1e-4);
        EXPECT_GE(t->age, 0.0f);
        EXPECT_LT(t->age, t->lifetime);
    }
    EXPECT_EQ(listed, 163);
    EXPECT_EQ(grid_entries(), 163);
}

TEST(Thermals, DriftTogetherWithTheWind) {
    thermal_settings(1e-6f);
    sim_settings.thermal_lifetime_mean = 1e6f;  // nobody ages out during the test
    init_thermals();
    const Thermal* t = thermal_list;
    const float x0 = t->x, y0 = t->y;
    update_thermals(1000.0);  // one second at 20 ft/s toward -y (direction 270)
    EXPECT_NEAR(t->x, x0, 1e-3);
    EXPECT_NEAR(t->y, y0 - 20.0f, 1e-3);
    EXPECT_EQ(grid_entries(), thermal_count);
}

TEST(Thermals, FieldEdgeAndLifetimeRespawn) {
    thermal_settings(0.0f);
    init_thermals();
    static Thermal t;
    t = Thermal{};
    t.lifetime = 100;
    t.radius = 10;
    thermal_list = &t;
    // Columns: x (ft), lifetime (s), expected respawned.
    const float cases[][3] = {{6400.0f, 100, 1}, {-6400.0f, 100, 0}, {0.0f, 0.0f, 1}, {0.0f, -5.0f, 1}};
    for (const auto& c : cases) {
        for (auto& row : thermal_grid)
            for (Thermal*& cell : row) cell = nullptr;
        sim_settings.wind_velocity = 0;
        t.x = c[0];
        t.y = 0;
        t.age = 0;
        t.lifetime = c[1];
        t.row = std::min(127, int((t.x + 6400) * 0.01f));  // x = 6400 drifted out of row 127
        t.column = 64;
        thermal_grid[t.row][t.column] = &t;
        update_thermals(10.0);
        const bool respawned = t.age == 0.0f;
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
    for (const Thermal* t = thermal_list; t; t = t->next) EXPECT_LT(t->age, 60.0f) << "every one respawned";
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

TEST(Thermals, TooDenseFieldSaysSoAndUsesTheCentreCell) {
    thermal_settings(4e-5f);  // 6553 thermals: more than the field holds 3 cells apart
    std::string output = capture_stdout([] { init_thermals(); });
    EXPECT_NE(output.find("Thermal density is set way too high!\n"), std::string::npos);
    int centred = 0;
    for (const Thermal* t = thermal_list; t; t = t->next) centred += (t->row == 64 && t->column == 64 && t->x == 0.0f);
    EXPECT_GT(centred, 0);
}

TEST(Thermals, MovingIntoAnOccupiedCellIsReported) {
    thermal_settings(0.0f);
    init_thermals();
    static Thermal a, b;
    a = Thermal{};
    b = Thermal{};
    a.x = 49.0f;  b.x = 150.0f;
    a.y = b.y = 0.0f;
    a.lifetime = b.lifetime = 1000;
    a.row = 64;  a.column = 64;
    b.row = 65;  b.column = 64;
    thermal_grid[64][64] = &a;
    thermal_grid[65][64] = &b;
    b.next = nullptr;
    a.next = &b;
    thermal_list = &a;
    sim_settings.wind_velocity = 60;
    sim_settings.wind_direction = 0;  // toward +x: a moves into b's cell
    const std::string output = capture_stdout([] { update_thermals(1000.0); });
    EXPECT_EQ(output.substr(0, 42), "Error: multiple thermals in one location!\n");
    EXPECT_EQ(a.row, 65);
    EXPECT_EQ(thermal_grid[64][64], nullptr);
}

}  // namespace

namespace {

TEST(Thermals, CentreJustInsideTheFieldEdgeStaysInTheGrid) {
    thermal_settings(0.0f);
    init_thermals();
    static Thermal t;
    t = Thermal{};
    t.x = 6399.9995f;  // (x + 6400) · 0.01 rounds up to 128 in single precision
    t.y = 100.0f;
    t.lifetime = 100;
    t.radius = 10;
    t.row = 126;
    t.column = 65;
    thermal_grid[126][65] = &t;
    thermal_list = &t;
    sim_settings.wind_velocity = 0;
    update_thermals(10.0);
    EXPECT_EQ(t.row, 127);
    EXPECT_EQ(thermal_grid[127][65], &t);
}

}  // namespace
