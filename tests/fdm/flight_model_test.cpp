// The flight start, the integrator, the auxiliary quantities, the equations of motion and the
// aerodynamic and engine models.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "aircraft/aircraft_file.h"
#include "common/test_support.h"
#include "fdm/aerodynamics.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "input/controls.h"
#include "settings/settings.h"

namespace {

const double two_pi = 2 * 3.141592653589793;

void load_shipped_glider() {
    reset_all_state();
    capture_stdout([] { read_airplane_file(source_path("data/k2-f3f.air").c_str()); });
}

void start(int location, float wind_direction, float dt = 0.005f) {
    load_shipped_glider();
    sim_settings.location = location;
    sim_settings.wind_direction = wind_direction;
    sim_settings.dt = dt;
    reset_flight();
}

TEST(FlightStart, HeadingFacesIntoTheWindAndSpeedPointsAlongIt) {
    // Columns: stored wind direction (deg), expected heading (rad).
    const double cases[][2] = {{270, 0.5 * 3.141592653589793}, {90, 1.5 * 3.141592653589793}};
    for (const auto& c : cases) {
        start(DAVIS, float(c[0]));
        EXPECT_NEAR(generic_.euler_angles_v[2], c[1], 1e-12);
        const double v0 = aircraft_data.initial_velocity;
        EXPECT_NEAR(generic_.v_local_ground_v[0], v0 * std::cos(c[1]), 1e-6);
        EXPECT_NEAR(generic_.v_local_ground_v[1], v0 * std::sin(c[1]), 1e-6);
        EXPECT_NEAR(generic_.airspeed, v0, 1e-6);  // flies forward, never backwards
    }
}

TEST(FlightStart, StartPointOfEachSite) {
    start(CAPE_COD, 270);
    EXPECT_NEAR(generic_.field_position_v[0], 41.85, 0.01);
    EXPECT_NEAR(generic_.field_position_v[1], -10.46, 0.01);
    EXPECT_NEAR(generic_.field_position_v[2], aircraft_data.initial_altitude + 100.0, 1e-6);
    start(DAVIS, 270);
    EXPECT_NEAR(generic_.field_position_v[0], 0.0, 1e-9);
    EXPECT_NEAR(generic_.field_position_v[1], 20.93, 0.01);
    EXPECT_NEAR(generic_.field_position_v[2], aircraft_data.initial_altitude, 1e-6);
}

// Ballast at the centre of gravity in a tube along the joiner: its mass, a rod's inertia in roll
// and yaw and none in pitch, the same at every start (never added twice), and none when removed.
TEST(FlightStart, BallastAddsItsMassAndARodsInertiaOnceAStart) {
    start(DAVIS, 270);
    const double mass = generic_.mass, ixx = generic_.i_xx, iyy = generic_.i_yy, izz = generic_.i_zz;
    sim_settings.ballast = 3.3f;  // lb, 1.5 kg
    for (int k = 0; k < 2; ++k) {
        reset_flight();
        const double m = 3.3 / 32.174, rod = m * 0.5 * 0.5 / 12.0;
        EXPECT_NEAR(generic_.mass, mass + m, 1e-6);
        EXPECT_NEAR(generic_.i_xx, ixx + rod, 1e-6);
        EXPECT_NEAR(generic_.i_zz, izz + rod, 1e-6);
        EXPECT_EQ(generic_.i_yy, iyy);
        EXPECT_NEAR(ballast_carried_lb, 3.3, 1e-6);
    }
    sim_settings.ballast = 0.0f;
    reset_flight();
    EXPECT_EQ(generic_.mass, mass);
    EXPECT_EQ(generic_.i_xx, ixx);
    EXPECT_EQ(ballast_carried_lb, 0.0);
}

TEST(FlightStart, ReplacesStallDragThetaAndAltitudeOfTheFile) {
    load_shipped_glider();
    aircraft_data.CD_stall = 3.0;
    generic_.euler_angles_v[1] = 0.4;
    generic_.geodetic_position_v[2] = 9999.0;
    sim_settings.dt = 0.005f;
    sim_settings.wind_direction = 270;
    reset_flight();
    EXPECT_EQ(aircraft_data.CD_stall, 0.05);
    EXPECT_EQ(generic_.euler_angles_v[1], 0.0);
    EXPECT_NEAR(generic_.geodetic_position_v[2], aircraft_data.initial_altitude, 1e-6);
}

TEST(Integrator, FirstStepAfterPrimingIsAPlainEulerStep) {
    start(DAVIS, 270);
    double v0[3], a0[3], w0[3], wd0[3];
    for (int k = 0; k < 3; ++k) {
        v0[k] = generic_.v_local_v[k];
        a0[k] = generic_.v_dot_local_v[k];
        w0[k] = generic_.omega_body_v[k];
        wd0[k] = generic_.omega_dot_body_v[k];
    }
    integrate_state(0.005, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(generic_.v_local_v[k], v0[k] + 0.005 * a0[k], 1e-9);
        EXPECT_NEAR(generic_.omega_body_v[k], w0[k] + 0.005 * wd0[k], 1e-12);
    }
}

TEST(Integrator, InertialEastVelocityTestAddsTheSurfaceSpeedOnce) {
    start(DAVIS, 270);
    const double inertial_east = generic_.v_local_v[1];
    EXPECT_NEAR(inertial_east - aircraft_data.initial_velocity, 1521.8, 0.1);
    // Priming again with the surface speed already in the east velocity leaves it alone.
    integrate_state(0.0, 1);
    EXPECT_DOUBLE_EQ(generic_.v_local_v[1], inertial_east);
}

TEST(Integrator, QuaternionStaysUnitAndHeadingInRange) {
    start(DAVIS, 270);
    surface_controls.aileron = 0.5f;  // a fast roll through every attitude
    surface_controls.rudder = 0.3f;
    for (int frame = 0; frame < 400; ++frame) {
        run_flight_steps(2);
        const double(*t)[3] = generic_.local_to_body_m;
        for (int i = 0; i < 3; ++i) {
            double row = 0.0;
            for (int j = 0; j < 3; ++j) row += t[i][j] * t[i][j];
            ASSERT_NEAR(row, 1.0, 1e-9);  // orthonormal rows follow from a unit quaternion
        }
        ASSERT_GE(generic_.euler_angles_v[2], 0.0);
        ASSERT_LT(generic_.euler_angles_v[2], two_pi);
    }
}

TEST(Integrator, EulerAnglesHoldAtExactQuarterTurns) {
    // Columns: local-to-body matrix, expected roll, pitch, heading (rad). Matrices whose divisor
    // entry is exactly 0 once read as north at east and as level at a 90 degree bank.
    const double h = pi_value / 2;
    const struct {
        const char* name;
        double t[3][3];
        double phi, theta, psi;
    } cases[] = {
        {"level, heading east", {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, 0, 0, h},
        {"level, heading west", {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, 0, 0, 3 * h},
        {"heading north, banked 90 degrees right", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, h, 0, 0},
        {"heading north, banked 90 degrees left", {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, -h, 0, 0},
        {"a hair west of north", {{1, -1e-17, 0}, {1e-17, 1, 0}, {0, 0, 1}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        double e[3];
        euler_angles_from_matrix(c.t, e);
        EXPECT_NEAR(e[0], c.phi, 1e-15) << c.name;
        EXPECT_NEAR(e[1], c.theta, 1e-15) << c.name;
        EXPECT_NEAR(e[2], c.psi, 1e-15) << c.name;
        EXPECT_LT(e[2], two_pi) << c.name;
    }
    // A broken matrix gives a broken pitch, not a clean 90 degrees.
    const double broken[3][3] = {{1, 0, std::nan("")}, {0, 1, 0}, {0, 0, 1}};
    double e[3];
    euler_angles_from_matrix(broken, e);
    EXPECT_TRUE(std::isnan(e[1]));
}

TEST(Integrator, RunFlightStepsWithZeroStepsOnlyCopiesControls) {
    start(DAVIS, 270);
    const double x = generic_.field_position_v[1];
    surface_controls.elevator = 0.25f;  // the surfaces the glider's set-up made of the sticks
    EXPECT_EQ(run_flight_steps(0), 1);
    EXPECT_EQ(model_controls.elevator, 0.25f);
    EXPECT_EQ(generic_.field_position_v[1], x);
}

TEST(Auxiliaries, AtRestOnTheGroundInStillAir) {
    start(DAVIS, 270);
    generic_.v_local_v[0] = 0.0;
    // At rest over the ground: turning with the earth at its own radius, not the sea level's.
    ASSERT_GT(generic_.geocentric_position_v[2] - generic_.sea_level_radius, 5.0);
    generic_.v_local_v[1] = earth_rotation_rate * generic_.geocentric_position_v[2] * std::cos(generic_.geocentric_position_v[0]);
    generic_.v_local_v[2] = 0.0;
    compute_auxiliaries();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(generic_.v_local_ground_v[k], 0.0, 1e-9);
        EXPECT_NEAR(generic_.v_body_air_v[k], 0.0, 1e-9);
    }
}

TEST(Auxiliaries, ZeroSpeedGivesZeroAnglesAndTrackWraps) {
    start(DAVIS, 270);
    const double surface = generic_.v_local_v[1] - generic_.v_local_ground_v[1];
    generic_.v_local_v[0] = 0.0;
    generic_.v_local_v[1] = surface;
    generic_.v_local_v[2] = 0.0;
    compute_auxiliaries();
    EXPECT_EQ(generic_.alpha, 0.0);
    EXPECT_EQ(generic_.beta, 0.0);
    // Columns: north, east ground speed (ft/s), expected track (rad).
    const double tracks[][3] = {{0, -30, 1.5 * 3.141592653589793}, {30, 0, 0.0}, {-30, 0, 3.141592653589793},
                                {10, -10, 1.75 * 3.141592653589793}};
    for (const auto& c : tracks) {
        generic_.v_local_v[0] = c[0];
        generic_.v_local_v[1] = surface + c[1];
        compute_auxiliaries();
        compute_frame_angles();
        EXPECT_NEAR(generic_.track_angle, c[2], 1e-6);
        EXPECT_GE(generic_.track_angle, 0.0);
    }
}

TEST(EquationsOfMotion, ForceFreeBodyAtInertialRestFallsWithGravity) {
    reset_all_state();
    Generic& g = generic_;
    g.mass = 1.0;
    g.i_xx = g.i_yy = g.i_zz = 1.0;
    g.geocentric_position_v[2] = 20925650.0;
    g.gravity = 32.2;
    for (int i = 0; i < 3; ++i) g.local_to_body_m[i][i] = 1.0;
    compute_accelerations();
    EXPECT_EQ(g.v_dot_local_v[2], 32.2);
    EXPECT_EQ(g.v_dot_local_v[0], 0.0);
    for (double w : g.omega_dot_body_v) EXPECT_EQ(w, 0.0);
    // Moving east at the surface speed: the centripetal term of about 0.11 ft/s² upward.
    g.v_local_v[1] = 1521.8;
    compute_accelerations();
    EXPECT_NEAR(32.2 - g.v_dot_local_v[2], 0.1107, 1e-3);
}

TEST(EquationsOfMotion, WithoutProductOfInertiaRollAndYawDecouple) {
    reset_all_state();
    Generic& g = generic_;
    g.mass = 1.0;
    g.i_xx = 2.0;
    g.i_yy = 3.0;
    g.i_zz = 5.0;
    g.geocentric_position_v[2] = 20925650.0;
    for (int i = 0; i < 3; ++i) g.local_to_body_m[i][i] = 1.0;
    g.omega_body_v[0] = 0.3;
    g.omega_body_v[1] = 0.7;
    g.omega_body_v[2] = -0.2;
    g.aero_moment_v[0] = 1.5;
    g.aero_moment_v[2] = -0.5;
    compute_accelerations();
    EXPECT_NEAR(g.omega_dot_body_v[0], ((3.0 - 5.0) * 0.7 * -0.2 + 1.5) / 2.0, 1e-12);
    EXPECT_NEAR(g.omega_dot_body_v[2], ((2.0 - 3.0) * 0.3 * 0.7 - 0.5) / 5.0, 1e-12);
}

// The aerodynamic model on a hand-set state: level, body axes = local axes.
void set_air_state(double speed, double alpha, double p) {
    Generic& g = generic_;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.local_to_body_m[i][j] = (i == j) ? 1.0 : 0.0;
    g.airspeed = speed;
    g.alpha = alpha;
    g.cos_alpha = std::cos(alpha);
    g.sin_alpha = std::sin(alpha);
    g.beta = 0.0;
    g.cos_beta = 1.0;
    g.density = 0.00237701;
    g.omega_body_v[0] = p;
    g.omega_body_v[1] = 0.0;
    g.omega_body_v[2] = 0.0;
    for (double& w : g.wind_gradient_v) w = 0.0;
    model_controls = ModelControls{};
}

TEST(Aerodynamics, NoAirspeedNoForces) {
    load_shipped_glider();
    set_air_state(0.0, 0.7, 2.0);
    aerodynamic_model();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(generic_.aero_force_v[k], 0.0);
        EXPECT_EQ(generic_.aero_moment_v[k], 0.0);
    }
}

TEST(Aerodynamics, SymmetricStallLosesLiftWithoutRollOrYaw) {
    load_shipped_glider();
    aircraft_data.CD_stall = 0.05;
    const AircraftData& a = aircraft_data;
    const double alpha = (a.CL_max - a.CL_0) / a.CL_a + 0.1;  // every section above CL_max
    set_air_state(50.0, alpha, 0.0);
    aerodynamic_model();
    EXPECT_EQ(wing_stalled, 1);
    EXPECT_NEAR(generic_.aero_moment_v[0], 0.0, 1e-9);
    EXPECT_NEAR(generic_.aero_moment_v[2], 0.0, 1e-9);
    // Lift of CL_max - CL_drop: Z = -Q (sin α CD + cos α CL_F), CL_F = (CL_max - CL_drop) cos α.
    const double q = 0.5 * 0.00237701 * 2500 * a.S_ref;
    const double lift = -generic_.aero_force_v[2] * std::cos(alpha) + generic_.aero_force_v[0] * std::sin(alpha);
    EXPECT_NEAR(lift / q, (a.CL_max - a.CL_drop) * std::cos(alpha), 1e-9);
}

TEST(Aerodynamics, RightSectionStallRollsRightAndYawsRight) {
    load_shipped_glider();
    aircraft_data.CD_stall = 0.05;
    const AircraftData& a = aircraft_data;
    // A roll rate lifts the right section only above CL_max: alpha just below the middle's stall.
    const double alpha = (a.CL_max - a.CL_0) / a.CL_a - 0.02;
    const double p = 2.0 * 50.0 * 0.1 / (a.eta_loc * a.B_ref);  // outer sections ±0.1 rad
    set_air_state(50.0, alpha, p);
    aircraft_data.Cl_p = 0.0;  // isolate the stall moment from the roll damping
    aircraft_data.Cn_p = 0.0;
    aerodynamic_model();
    EXPECT_EQ(wing_stalled, 1);
    EXPECT_GT(generic_.aero_moment_v[0], 0.0);  // right wing down
    EXPECT_GT(generic_.aero_moment_v[2], 0.0);  // nose right
}

// The wing feels its rotation relative to the air. A glider held still in a linear wind field
// meets the air exactly as a glider turning in still air: air whose vertical (body z) speed grows
// across the span at the rate k is the roll rate p = -k (the wing going down meets rising air),
// growing along the fuselage it is the pitch rate q = k, a crosswind (body y) growing along the
// fuselage is the yaw rate r = -k. The field is laid in the ground frame as the idle call samples
// it (derivatives per foot of north, east and height) at an attitude off north with pitch and roll,
// where every body axis has a part along every ground axis.
TEST(Aerodynamics, ALinearWindFieldActsAsTheBodyRateItStandsFor) {
    const double d = 3.141592653589793 / 180.0;
    const double cp = std::cos(47 * d), sp = std::sin(47 * d), ct = std::cos(12 * d), st = std::sin(12 * d);
    const double cf = std::cos(-25 * d), sf = std::sin(-25 * d);
    const double t[3][3] = {{ct * cp, ct * sp, -st},
                            {sf * st * cp - cf * sp, sf * st * sp + cf * cp, sf * ct},
                            {cf * st * cp + sf * sp, cf * st * sp - sf * cp, cf * ct}};
    // Columns: body rate (0 p, 1 q, 2 r); the air's body component that grows (0 u, 1 v, 2 w) and the
    // body axis it grows along (0 x, 1 y, 2 z); the rate that growth stands for per unit of it.
    const int cases[][4] = {{0, 2, 1, -1}, {1, 2, 0, +1}, {2, 1, 0, -1}};
    for (const auto& c : cases) {
        load_shipped_glider();
        const double k = 0.4;  // 1/s
        set_air_state(60.0, 0.05, 0.0);
        std::memcpy(generic_.local_to_body_m, t, sizeof t);
        generic_.omega_body_v[c[0]] = c[3] * k;
        aerodynamic_model();
        double by_rate[6];
        for (int i = 0; i < 3; ++i) by_rate[i] = generic_.aero_force_v[i], by_rate[3 + i] = generic_.aero_moment_v[i];
        // The body-axes gradient E (one entry k) in the ground frame: the wind (north, east, down)
        // at a displacement s (north, east, down) is Tᵀ E T s; per foot of height, up, it is the
        // negative of the down column.
        double e[3][3] = {};
        e[c[1]][c[2]] = k;
        generic_.omega_body_v[c[0]] = 0.0;
        for (int n = 0; n < 3; ++n)
            for (int j = 0; j < 3; ++j) {
                double sum = 0.0;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) sum += t[a][n] * e[a][b] * t[b][j];
                generic_.wind_gradient_v[3 * n + j] = j == 2 ? -sum : sum;
            }
        aerodynamic_model();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(generic_.aero_force_v[i], by_rate[i], 1e-9 + 1e-9 * std::fabs(by_rate[i])) << "rate " << c[0];
            EXPECT_NEAR(generic_.aero_moment_v[i], by_rate[3 + i], 1e-9 + 1e-9 * std::fabs(by_rate[3 + i]))
                << "rate " << c[0] << " moment " << i;
        }
        EXPECT_GT(std::fabs(by_rate[3 + c[0]]), 0.1) << "the rate is damped: the case is not empty";
    }
}

TEST(Aerodynamics, SectionExactlyAtALimitDoesNotStall) {
    load_shipped_glider();
    aircraft_data.CL_0 = aircraft_data.CL_max;  // at alpha_e = 0 the lift coefficient is CL_max exactly
    set_air_state(50.0, aircraft_data.Alpha_0, 0.0);
    aerodynamic_model();
    EXPECT_EQ(wing_stalled, 0);
    aircraft_data.CL_0 = aircraft_data.CL_min;
    aerodynamic_model();
    EXPECT_EQ(wing_stalled, 0);
}

TEST(Aerodynamics, ProfileDragScalesWithSpeedOnlyAboveATenthOfAFootPerSecond) {
    load_shipped_glider();
    AircraftData& a = aircraft_data;
    a.CL_a = 0.0;  // drag only, no lift or induced drag at alpha 0
    a.CL_0 = 1e-9;
    a.CD_CLsq = 0.0;
    a.Uexp_CD = 1.0;
    a.U_ref = 10.0;
    // Columns: airspeed (ft/s), expected drag coefficient.
    const double cases[][2] = {{0.1, a.CD_prof}, {0.05, a.CD_prof}, {20.0, a.CD_prof * 2.0}};
    for (const auto& c : cases) {
        set_air_state(c[0], 0.0, 0.0);
        aerodynamic_model();
        const double q = 0.5 * 0.00237701 * c[0] * c[0] * a.S_ref;
        EXPECT_NEAR(-generic_.aero_force_v[0] / q, c[1], 1e-6) << c[0];
    }
}

TEST(Engine, ThrottleBelowThresholdGivesNoThrust) {
    load_shipped_glider();
    aircraft_data.max_thrust = 4.0f;
    // Columns: throttle command, expected thrust (lb).
    const float cases[][2] = {{0.19f, 0.0f}, {0.2f, 0.8f}, {1.0f, 4.0f}};
    for (const auto& c : cases) {
        model_controls.throttle_command = c[0];
        engine_model();
        EXPECT_FLOAT_EQ(float(generic_.engine_force_v[0]), c[1]);
        EXPECT_EQ(model_controls.throttle_command, model_controls.throttle_position);
    }
}

}  // namespace

// The air from behind (a glider on the ground with the wind at its tail, or tumbling): the wing
// meets it at the angle mirrored about the right angle. No angle pushes harder than broadside on,
// the force has no jump at the right angle, and near half a turn it is a wing's, not the 14 times
// the dynamic pressure and area that blew a landed glider along in a breeze.
TEST(Aerodynamics, AirFromBehindPushesNoHarderThanBroadsideOn) {
    load_shipped_glider();
    aircraft_data.CD_stall = 0.05;
    const double pi = 3.141592653589793, speed = 10.0;
    const double qs = 0.5 * 0.00237701 * speed * speed * aircraft_data.S_ref;
    const auto force = [&](double alpha) {
        set_air_state(speed, alpha, 0.0);
        aerodynamic_model();
        const double* f = generic_.aero_force_v;
        return std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]) / qs;
    };
    const double broadside = force(0.5 * pi);
    EXPECT_GT(broadside, 1.0);
    for (int i = -314; i <= 314; ++i) EXPECT_LE(force(0.01 * i), 1.05 * broadside) << 0.01 * i << " rad";
    for (const double side : {1.0, -1.0}) {
        EXPECT_NEAR(force(side * (0.5 * pi + 1e-6)), force(side * (0.5 * pi - 1e-6)), 1e-3) << side;
        EXPECT_LT(force(side * (pi - 0.05)), 1.0) << side;
    }
}
