// Geodesy, gravity and the atmosphere table.
#include <cmath>
#include <gtest/gtest.h>

#include "fdm/atmosphere.h"
#include "fdm/geodesy.h"

namespace {

TEST(Geodesy, RoundTripKeepsLatitudeAndAltitude) {
    // Columns: geodetic latitude (rad), altitude (ft).
    const double cases[][2] = {{0.0, 0.0}, {2.0e-6, 100.0}, {0.7, 5000.0}, {-1.2, 30000.0}, {1.5, -100.0}};
    for (const auto& c : cases) {
        double sea_level_radius, lat_gc, lat, alt, radius2;
        geodetic_to_geocentric(c[0], c[1], &sea_level_radius, &lat_gc);
        geocentric_to_geodetic(lat_gc, sea_level_radius + c[1], &lat, &alt, &radius2);
        // The closed-form conversions are approximations: within 0.1 ft and 3e-7 rad up to
        // 30 000 ft at any latitude, and far closer near the equator where the sites lie.
        const double scale = std::fabs(c[0]) < 1e-3 ? 1e-3 : 1.0;
        EXPECT_NEAR(lat, c[0], 3e-7 * scale) << c[0];
        EXPECT_NEAR(alt, c[1], 0.1 * scale) << c[0];
        EXPECT_NEAR(radius2, sea_level_radius, 0.05 * scale) << c[0];
    }
}

// The same closed form with the library's functions throughout.
void geodetic_by_library(double lat_gc, double radius, double* lat, double* alt, double* slr) {
    const double one_minus_e2 = 0.9933056133617186, e2 = 0.006694384925046841;
    const double mu = std::atan(std::tan(lat_gc) / one_minus_e2);
    const double s = std::sin(lat_gc);
    const double r_alpha =
        radius - polar_radius / std::sqrt(one_minus_e2 * (1.0 - s * s) + s * s);
    *alt = r_alpha * std::cos(mu - lat_gc);
    const double k = 1.0 - e2 * std::sin(mu) * std::sin(mu);
    *lat = mu - std::atan2(r_alpha * std::sin(mu - lat_gc), 19213529.61808135 / std::pow(k, 1.5) + *alt);
    const double ts = one_minus_e2 * std::tan(*lat);
    *slr = std::sqrt(equatorial_radius_sq / (1.0 + 0.006739503480328812 * ts * ts / (1.0 + ts * ts)));
}

TEST(Geodesy, OverTheFieldWithinRoundingOfTheLibraryFunctions) {
    // Across the field and beyond it, on both sides of the angle where the small-angle series
    // hand over to the library (2^-10 rad), from below sea level to high above the slope.
    for (double lat_gc : {0.0, 1e-9, -3e-6, 2.4e-4, -9.7e-4, 0.0009765625, -0.00098, 0.002, 0.3}) {
        for (double alt : {-5.0, 0.0, 100.1, 3000.0}) {
            const double radius = equatorial_radius * (1.0 - 0.0033 * lat_gc * lat_gc) + alt;
            double lat, a, slr, lat_ref, a_ref, slr_ref;
            geocentric_to_geodetic(lat_gc, radius, &lat, &a, &slr);
            geodetic_by_library(lat_gc, radius, &lat_ref, &a_ref, &slr_ref);
            EXPECT_NEAR(lat, lat_ref, 2e-15 * std::fabs(lat_ref)) << lat_gc << " " << alt;
            EXPECT_NEAR(a, a_ref, 1e-8) << lat_gc << " " << alt;          // ft
            EXPECT_NEAR(slr, slr_ref, 1e-8) << lat_gc << " " << alt;      // ft
            const LatitudeTrig& trig = latitude_trig(lat_gc);
            EXPECT_NEAR(trig.sin, std::sin(lat_gc), 2e-16 * std::fabs(lat_gc) + 1e-300);
            EXPECT_NEAR(trig.cos, std::cos(lat_gc), 2.3e-16);
        }
    }
}

TEST(Geodesy, EquatorSeaLevelRadiusIsTheEquatorialRadius) {
    double sea_level_radius, lat_gc;
    geodetic_to_geocentric(0.0, 0.0, &sea_level_radius, &lat_gc);
    EXPECT_DOUBLE_EQ(sea_level_radius, equatorial_radius);
    EXPECT_DOUBLE_EQ(lat_gc, 0.0);
}

TEST(Geodesy, WithinAnArcSecondOfAPoleAltitudeIsFromThePolarRadius) {
    double lat, alt, slr;
    const double near_pole = 1.5707963267948966 - 1e-6;
    geocentric_to_geodetic(near_pole, polar_radius + 250.0, &lat, &alt, &slr);
    EXPECT_EQ(lat, near_pole);
    EXPECT_NEAR(alt, 250.0, 1e-6);
    EXPECT_EQ(slr, polar_radius);
    geocentric_to_geodetic(-near_pole, polar_radius, &lat, &alt, &slr);
    EXPECT_EQ(lat, -near_pole);
}

TEST(Gravity, SeaLevelAtTheEquator) {
    double g;
    gravity_model(equatorial_radius, 0.0, &g);
    EXPECT_NEAR(g, 32.1988, 5e-4);
    double g_high;
    gravity_model(equatorial_radius + 10000.0, 0.0, &g_high);
    EXPECT_LT(g_high, g);  // weaker with height
}

double density_at(double altitude) {
    double ratio;
    atmosphere_lookup(altitude, &ratio);
    return ratio * reference_density;
}

TEST(Atmosphere, ListedRowsAreBinding) {
    // Columns: row, density (slug/ft³).
    const double listed[][2] = {{0, 0.00237701},  {1, 0.00224098},  {2, 0.00211099}, {3, 0.00198684},
                                {5, 0.00175537},  {10, 0.00126649}, {18, 0.0007086}, {30, 0.000223765},
                                {50, 3.2696e-05}, {100, 5.1932e-07}, {120, 1.0827e-07}};
    for (const auto& row : listed) {
        const AtmosphereRow& r = atmosphere_table[int(row[0])];
        EXPECT_EQ(r.altitude, 2000.0 * row[0]);
        EXPECT_EQ(r.density, row[1]) << "row " << row[0];
    }
}

TEST(Atmosphere, DensitiesFallSmoothlyAndFollowTheSplineRule) {
    const double h = 2000.0;
    for (int i = 1; i < atmosphere_row_count; ++i) {
        EXPECT_LT(atmosphere_table[i].density, atmosphere_table[i - 1].density) << "row " << i;
    }
    // Smooth: the ratio of neighbouring densities changes slowly (no step between model rows and
    // listed rows); the tropopause kink at 36 089 ft is the largest change.
    for (int i = 1; i + 1 < atmosphere_row_count; ++i) {
        const double r1 = std::log(atmosphere_table[i].density / atmosphere_table[i - 1].density);
        const double r2 = std::log(atmosphere_table[i + 1].density / atmosphere_table[i].density);
        EXPECT_NEAR(r1, r2, 0.02) << "row " << i;
    }
    EXPECT_EQ(atmosphere_table[0].second_derivative, 0.0);
    EXPECT_EQ(atmosphere_table[120].second_derivative, 0.0);
    for (int i = 1; i + 1 < atmosphere_row_count; ++i) {
        const AtmosphereRow* t = atmosphere_table;
        const double lhs = t[i - 1].second_derivative + 4 * t[i].second_derivative + t[i + 1].second_derivative;
        const double rhs = 6 * (t[i + 1].density - 2 * t[i].density + t[i - 1].density) / (h * h);
        EXPECT_NEAR(lhs, rhs, 1e-9 * std::fabs(rhs) + 1e-22) << "row " << i;
    }
}

TEST(Atmosphere, LookupAtTheTellingAltitudes) {
    EXPECT_NEAR(density_at(0.0), 0.00237701, 1e-13);
    // Between rows 0 and 1 the spline follows the standard atmosphere's troposphere, worked from
    // its own constants: ρ/ρ0 = (T/T0)^(g0/(R L) - 1), T = T0 - L h, T0 288.15 K, L 0.0065 K/m,
    // g0 9.80665 m/s², R 287.05287 J/(kg K); 1000 ft = 304.8 m.
    const double lapse = 0.0065, t0 = 288.15;
    const double ratio = std::pow((t0 - lapse * 304.8) / t0, 9.80665 / (287.05287 * lapse) - 1.0);
    EXPECT_NEAR(density_at(1000.0), 0.00237701 * ratio, 0.00237701 * ratio * 2e-4);
    EXPECT_NEAR(ratio, 0.9711, 5e-5);  // as the standard atmosphere tables print it for 1000 ft
    EXPECT_NEAR(density_at(-500.0), 0.00237701, 1e-13);
    EXPECT_NEAR(density_at(240000.0), 1.0827e-07, 1e-15);
    EXPECT_NEAR(density_at(1e9), 1.0827e-07, 1e-15);
    EXPECT_NEAR(density_at(60000.0), 0.000223765, 1e-12);
}

}  // namespace
