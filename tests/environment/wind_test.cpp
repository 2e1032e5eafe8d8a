#include <cmath>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "environment/thermals.h"
#include "environment/wind.h"
#include "settings/settings.h"

namespace {

Thermal thermal_a, thermal_b;

// A thermal entered by hand in the cell of its centre.
Thermal* place(Thermal& t, float x, float y, float radius, float strength) {
    t = Thermal{};
    set_thermal_now(&t, x, y, 0.0f);
    t.radius = radius;
    t.ring_width = radius * 0.2f;
    t.strength = strength;
    t.row = int((x + 6400) * 0.01f);
    t.column = int((y + 6400) * 0.01f);
    set_thermal_cell(t.row, t.column, &t);
    return &t;
}

void air(int location, int dynamic) {
    reset_all_state();
    sim_settings.location = location;
    sim_settings.dynamic_soaring = dynamic;
    sim_settings.wind_velocity = 20.0f;
    sim_settings.wind_direction = dynamic ? 90.0f : 270.0f;
}

struct Wind {
    double north, east, down;
};
Wind at(double x, double y, double z) {
    Wind w;
    wind_at(x, y, z, &w.north, &w.east, &w.down);
    return w;
}

const double tolerance = 1e-4;  // ft/s: single-precision sums of the wind function

TEST(Wind, WithoutThermalsOutsideTheSlopeBandIsTheWindOfTheDay) {
    air(DAVIS, 0);
    const Wind w = at(100, 300, 50);
    EXPECT_NEAR(w.north, 0.0, tolerance);
    EXPECT_NEAR(w.east, -20.0, tolerance);  // from the sea onto the land
    EXPECT_EQ(w.down, 0.0);
}

TEST(Wind, AtAThermalCentreNoInflowAndRisingReducedNearTheGround) {
    air(DAVIS, 0);
    place(thermal_a, 1000, 1000, 50, 4);
    // Columns: height (ft), expected down (ft/s).
    const double cases[][2] = {{0, 0.0}, {25, -2.0}, {50, -4.0}, {400, -4.0}};
    for (const auto& c : cases) {
        const Wind w = at(1000, 1000, c[0]);
        EXPECT_NEAR(w.down, c[1], tolerance) << c[0];
        EXPECT_NEAR(w.east, -20.0, tolerance) << c[0];
    }
}

TEST(Wind, RingTurnsTheRiseIntoTheSinkAndTheSinkBalancesTheLift) {
    air(DAVIS, 0);
    place(thermal_a, 1000, 1000, 50, 4);
    const double a = 3.14159265 * 50 * 50;
    const double sink = a * 4 / (1210000 - a);
    EXPECT_NEAR(at(1000 + 55, 1000, 300).down, -4 + 0.5 * (sink + 4), 1e-4);  // half way across the ring
    EXPECT_NEAR(at(1000 + 200, 1000, 300).down, sink, 1e-6);
    // Inflow toward the centre: at 2 r east of it, v_in / 4 toward the west.
    const Wind w = at(1000, 1100, 300);
    EXPECT_NEAR(w.east - (-20.0), -(4 * 50 * 0.01) / 4 * (1000 - 300) / 950.0, 1e-4);
}

TEST(Wind, OfTwoOverlappingThermalsTheLaterVisitedDecides) {
    air(DAVIS, 0);
    place(thermal_a, 1000, 1000, 150, 2);   // row 74, column 74
    place(thermal_b, 1000, 1120, 150, 5);   // same row, later column
    EXPECT_NEAR(at(1000, 1060, 300).down, -5.0, tolerance);
}

TEST(Wind, ThermalsBeyondTheWindowHaveNoEffect) {
    air(DAVIS, 0);
    place(thermal_a, 1000, 1000, 900, 5);  // huge, but six cells away
    const Wind w = at(1600, 1000, 300);
    EXPECT_NEAR(w.north, 0.0, tolerance);
    EXPECT_EQ(w.down, 0.0);
}

// A row's cells are found by two words of bits, columns 0-63 and 64-127: a window that ends
// at either side of that line takes the thermals on its own side only.
TEST(Wind, WindowEndsAtTheLineBetweenTheRowsTwoWords) {
    const double a = 3.14159265 * 30 * 30;
    const double sink = a * 4 / (1210000 - a);
    // Columns: thermal's y (ft; -50 is column 63, 50 column 64), point's y, expected in its window.
    const double cases[][3] = {{-50, 550, 0}, {50, 550, 1}, {-50, -550, 1}, {50, -550, 0}};
    for (const auto& c : cases) {
        air(DAVIS, 0);
        place(thermal_a, 1000, float(c[0]), 30, 4);
        EXPECT_NEAR(at(1000, c[1], 300).down, c[2] == 1 ? sink : 0.0, 1e-6) << c[0] << " " << c[1];
    }
}

TEST(Wind, ZeroOrNegativeRadiusThermalAddsNothing) {
    // A negative radius counts as no thermal in both passes: no area, no flux, so no sink
    // elsewhere in its window either.
    for (const float radius : {0.0f, -40.0f}) {
        air(DAVIS, 0);
        place(thermal_a, 1000, 1000, radius, 5);
        for (const double y : {1000.0, 1300.0}) {
            const Wind w = at(1000, y, 300);
            EXPECT_NEAR(w.north, 0.0, tolerance) << radius;
            EXPECT_NEAR(w.east, -20.0, tolerance) << radius;
            EXPECT_EQ(w.down, 0.0) << radius << " at y " << y;
        }
    }
}

TEST(Wind, SlopeLiftAtTheSeaCliff) {
    air(CAPE_COD, 0);
    // Columns: y (ft), height (ft), expected down (ft/s) with V = 20.
    const double cases[][3] = {{50, 60, -8.0}, {-40, 60, 0.0}, {140, 60, 0.0}, {50, 175, -4.0}, {50, 250, 0.0},
                               {50, 400, 0.0}, {200, 60, 0.0}};
    for (const auto& c : cases) EXPECT_NEAR(at(0, c[0], c[1]).down, c[2], tolerance) << c[0] << " " << c[1];
}

TEST(Wind, ThermalOverTheSlopeFadesBackInAboveTheSlopeLift) {
    // A thermal core (rising 4 ft/s) over the slope face: its value fades out with the slope
    // lift from 100 to 250 ft and back in from 250 to 400 ft, with no step in height.
    air(CAPE_COD, 0);
    place(thermal_a, 0, 50, 60, 4);
    // Columns: height (ft), expected down (ft/s): below 100 ft the thermal and the slope add.
    const double cases[][2] = {{60, -12.0}, {175, -6.0}, {250, 0.0}, {325, -2.0}, {400, -4.0}, {600, -4.0}};
    for (const auto& c : cases) EXPECT_NEAR(at(0, 50, c[0]).down, c[1], tolerance) << c[0];
    // Continuous: no jump across 250 ft.
    EXPECT_NEAR(at(0, 50, 249.99).down, at(0, 50, 250.01).down, 0.01);
}

TEST(Wind, DynamicSoaringLayerReversesTheWindBelowTheCliff) {
    air(CAPE_COD, 1);
    // Columns: y (ft), height (ft), expected east (ft/s); the wind of the day blows east at 20.
    const double cases[][3] = {{50, 93, 0.0}, {50, 50, -20.0}, {50, 96.5, 10.0}, {50, 100, 20.0}, {-10, 50, 20.0}};
    for (const auto& c : cases) EXPECT_NEAR(at(0, c[0], c[1]).east, c[2], tolerance) << c[0] << " " << c[1];
}

TEST(Wind, OutsideTheServedAreaStillGivesTheWindAndTheSlopeTerms) {
    air(CAPE_COD, 0);
    const Wind far = at(-6000, 50, 60);
    EXPECT_NEAR(far.east, -20.0, tolerance);
    EXPECT_NEAR(far.down, -8.0, tolerance);
}

// The idle call's four samples in one go give exactly what wind_at gives point by point, also when
// the points fall in different cells (one across a cell's edge, one outside the served area) and
// the window must be gathered again.
TEST(Wind, SeveralPointsInOneGoEqualWindAtPointByPoint) {
    air(CAPE_COD, 0);
    set_thermal_field(1e-5f);
    capture_stdout([] { init_thermals(); });
    ASSERT_GT(thermal_count, 1000);
    const double points[][3] = {{99.95, 20.0, 150.0}, {100.05, 20.0, 150.0}, {100.05, 20.1, 30.0},
                                {100.05, 20.1, 30.0}, {5850.0, 0.0, 300.0},  {-250.0, 199.97, 600.0},
                                {-250.0, 200.07, 600.0}};
    const int n = sizeof points / sizeof points[0];
    double winds[n][3];
    wind_at_points(points, n, winds);
    for (int k = 0; k < n; ++k) {
        const Wind w = at(points[k][0], points[k][1], points[k][2]);
        EXPECT_EQ(winds[k][0], w.north) << "point " << k;
        EXPECT_EQ(winds[k][1], w.east) << "point " << k;
        EXPECT_EQ(winds[k][2], w.down) << "point " << k;
    }
}

}  // namespace
