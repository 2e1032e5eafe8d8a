#include "pilot/racing_pilot.h"

#include <algorithm>
#include <cmath>

#include "aircraft/aircraft_file.h"
#include "f3f/f3f_run.h"
#include "environment/flying_site.h"
#include "environment/wind.h"
#include "fdm/flight_model.h"
#include "fdm/gear.h"
#include "fdm/generic.h"
#include "input/controls.h"
#include "input/model_memory.h"
#include "settings/settings.h"

RacingPilotGains racing_pilot_gains;

namespace {

const double pi = 3.141592653589793;
const double part_base_x = 164.0;  // ft: the bases at ±164 ft at the Part's sites
const double g0 = 32.174;     // ft/s²
// The landing: the approach at this much above the stall speed, and at least this much faster
// than the wind (ft/s); the circuit this high over the top; the final's middle sink (ft/s) and
// its gate this much further back for the turn onto it (ft); the final begun anyway below this
// height (ft). After the throw the pilot flies straight out into the wind for launch_out_s.
// In turbulence the approach is flown landing_rough_speed ft/s faster, and the glide path aimed
// landing_rough_aim ft further in, for each step of the day's roughness (the racing pilot's
// measure: 1 in light turbulence in a 30 ft/s wind): a gust's sink and the wind falling off near
// the ground take more from an approach than a gust's lift gives.
const double landing_approach_factor = 1.45;
const double landing_rough_speed = 1.23;
const double landing_rough_aim = 20.8;
const double launch_out_s = 3.0;
const double launch_clear_height = 25.0;  // ft over the ground: lower, no dive off the hand
// After a throw the glider closes on the face until the ground a moment further in would stand
// launch_face_rise ft above it (ft).
const double launch_face_rise = 10.0;
// Held off the ground below landing_hold_height (ft), or higher at landing_flare_per_sink ft per
// ft/s of sink: the sink let down at landing_hold_per_ft ft/s per ft of height, at most
// landing_hold_sink, at least landing_touchdown_sink, the pitch rate landing_flare_gain per ft/s
// off it. It is held off low and briskly: the wind falls off fast in the last feet over the
// ground, and its gusts are strongest there; a glider held off high and long loses its speed and
// drops onto its skids. The crow is landing_hold_crow more per ft/s over the approach speed, and at
// least landing_hold_lift_crow while it sinks 1 ft/s or more faster than it wants (in proportion
// below that). From there to the touchdown takes about landing_hold_s; the pilot reckons the
// skids' friction on the ground landing_skid_friction.
const double landing_hold_height = 2.0;
const double landing_flare_per_sink = 0.8;
const double landing_hold_per_ft = 0.926;
const double landing_hold_sink = 4.0;
const double landing_hold_crow = 0.06;
const double landing_hold_lift_crow = 0.8;
const double landing_hold_s = 2.3;
const double landing_skid_friction = 0.135;
// In the last landing_level_height ft the nose is brought up to landing_level_pitch (rad): the
// belly skid under the centre of gravity meets the ground first, not the nose skid, whose touch
// would pitch the glider up and slam its tail down.
// Held off beyond the centre (into the wind), the glider would float on over the far side of the
// area, and at a slope's top on toward the edge: it is put down, with at least
// landing_put_down_crow of crow and at least landing_put_down_sink ft/s of sink. Not in a wind it
// hangs in, where it comes down slowly over the ground and the crow's drag in the wind that falls
// off near the ground would drop it.
const double landing_put_down_crow = 0.7;
const double landing_put_down_sink = 3.0;
const double landing_level_height = 1.47;
const double landing_level_pitch = -0.029;
// Hanging in a strong wind with landing_hang_settle_speed times its slowest speed or more, the
// nose is brought up only to landing_hang_settle_pitch: held level a foot over the ground in the
// gusts there, the glider floats on, drifting back, until a lull drops it onto its skids.
const double landing_hang_settle_speed = 1.35;
const double landing_hang_settle_pitch = -0.15;
const double landing_bounce_s = 0.1;  // s off the ground after a touch: flown again
// Below landing_level_wings_height ft, moving over the ground slower than
// landing_level_wings_speed ft/s (into a strong wind), the wings are held level.
const double landing_level_wings_height = 6.0;
const double landing_level_wings_speed = 15.0;
// Into a wind of at least landing_hang_wind times its safe speed the glider hangs in it over the
// area; high over the area in any wind (landing_hang_above ft over the circuit's height) it hangs
// too. Hanging, it closes on its aim at most landing_hang_closing ft/s, sideways at
// landing_hang_side_gain ft/s per ft off the line through the centre, weaves landing_hang_weave ft
// either side of that line, with at most landing_hang_crow of crow; below landing_hang_lowest ft it
// flies the final, once within landing_hang_final_beside radii of that line (or below 12 ft): begun
// further to the side, the final has too little height left to come back to the line, the more
// so as the wings are held level in its last feet. The wind lost below landing_in_hand_height ft
// is flown in hand on the final.
const double landing_hang_wind = 0.9;
const double landing_hang_above = 13.46;
const double landing_hang_closing = 30.0;
const double landing_hang_side_gain = 0.3;
const double landing_hang_weave = 40.0;
const double landing_hang_crow = 0.5;
const double landing_hang_lowest = 30.0;
const double landing_hang_final_beside = 0.5;
const double landing_hang_aim = 0.35;  // radii short of the centre: the hang's aim
const double landing_hang_wind_s = 3.0;  // s: the mean wind a hang's final is flown for in a lull
const double landing_in_hand_height = 20.0;
const double landing_touchdown_sink = 2.0;
const double landing_flare_gain = 1.0;
const double landing_closing_speed = 8.0;
// The circuit begins above the height at which the final is begun anyway (landing_low_height):
// begun lower, the glider crossing a top the lift has not raised it over turns onto the final at
// once, on its way downwind, and drifts far behind the area.
const double landing_circuit_height = 40.0;
const double landing_circuit_most = 68.56;  // ft over the top: higher, crow on the downwind leg
const double landing_climb_reach = 300.0;
const double landing_middle_sink = 5.06;
const double landing_turn_allowance = 11.25;
const double landing_turn_bank = 0.8;       // rad: the circuit's turns
const double landing_touchdown_height = 4.0;  // ft the gate leaves for the last of the final
const double landing_low_height = 27.85;
// The downwind leg runs beside the area, landing_downwind_offset radii of the turn onto final to
// the side of the line through its centre along the wind, the glider steered onto it toward a
// point landing_downwind_lead ft further downwind; the final closes on that line toward a point
// landing_final_lead ft ahead (no further ahead than the centre, and at least
// landing_final_lead_least ft), its turns at most landing_final_bank (rad).
const double landing_downwind_offset = 1.937;
const double landing_downwind_lead = 350.0;
const double landing_final_lead = 45.0;
const double landing_final_lead_least = 10.0;
// The final's glide path is reckoned at the speed the glider closes on the centre along the wind,
// but at least landing_closing_share of the ground speed of a final flown into the wind at the
// approach speed.
const double landing_closing_share = 0.5;
const double landing_final_bank = 0.6;
const double landing_crow_middle = 0.3;   // the crow of the middle sink
const double landing_crow_per_ft = 0.04;  // more crow per ft above the glide path
const double landing_stretch_per_ft = 0.5;  // ft/s faster per ft below it, into a strong wind,
const double landing_stretch_most = 8.0;    // at most this much,
const double landing_stretch_lowest = 8.0;  // and no lower than this (ft)
const double landing_crow_rate = 0.5;     // of full crow per second, at most
const double landing_speed_gain = 0.03;   // rad of pitch per ft/s off the approach speed
const double landing_speed_s = 0.3;       // s the airspeed is judged over in the landing
const double landing_steepest = 0.25;     // rad: the lowest pitch on the final
// The rest of a base turn is reckoned in steps of turn_reckoning_s, for at most
// turn_reckoning_steps of them.
const double turn_reckoning_s = 0.02;
const int turn_reckoning_steps = 200;

struct PilotState {
    int direction = +1;       // +1: flying toward +x (north), -1 toward -x
    int turning = 0;          // the turn toward the sea is under way
    int turn_sign = 0;        // +1 turns right (heading grows), -1 left
    double q_integral = 0.0;  // elevator's accumulated pitch-rate error
    double trim_speed = 0.0;  // ft/s, hands-off speed estimate
    double speed_target = 0.0;  // ft/s on the legs, following the height
    double lift_y = 0.0;        // ft out from the safety line: the lane's place in the still-wind lift
    double lane_z = 0.0;        // ft: the lane's height and the least the pilot flies at, reckoned as
    double lowest_z = 0.0;      // the gains' (the edge 100 ft up)
    // The turn at a base, as the pilot judges it afterwards: how far beyond the base it carried
    // the glider, and how much later (ft) the next one begins for it.
    int base_turn = 0;          // the turn under way was begun to cross a base
    int turn_from = 0;          // the direction flown before it
    double turn_reach = 0.0;    // ft: furthest along turn_from reached in it
    double turn_late[2] = {0.0, 0.0};  // ft: the turns at each end (-x, +x) begin this much later
                                       // than the estimate says
    int turn_retried[2] = {0, 0};      // the last turn at that end fell short: the next is a second try
    // After the run, with a hand launch: the landing (LANDING_* stages) and which way round the
    // turn onto final goes.
    int landing = 0;
    int final_turn = 0;
    int crab_sign = 0;  // hanging in the wind: +1 crabs to the right of it, -1 to the left
    int downwind_side = 0;  // the downwind leg runs to the right (+1) of the area, facing the wind, or left
    int hanging = 0;        // the wind over the area is one to hang in: no circuit is flown
    double landing_wind = 0.0;   // the wind at the glider over landing_hang_wind_s
    double landing_speed = 0.0;  // the airspeed the landing is flown by, over landing_speed_s
    double speed_integral = 0.0;  // ft of the approach speed missed (its error's integral, ft/s·s)
    double flown_s = 0.0;  // since the flight began (the throw, with a hand launch)
    double off_ground_s = 0.0;  // since the skids last touched
};
PilotState state;

double wrap(double a) {
    while (a > pi) a -= 2 * pi;
    while (a < -pi) a += 2 * pi;
    return a;
}
double clamp(double v, double limit) { return std::max(-limit, std::min(limit, v)); }

// The inner loops every flight phase shares. The pilot knows the set-up: the stick it moves is
// the one that gives the surface wanted.
void roll_to(double bank) {
    const RacingPilotGains& k = racing_pilot_gains;
    const Generic& g = generic_;
    const double aileron = clamp(k.roll_gain * (bank - g.euler_angles_v[0]) - k.roll_damping * g.omega_body_v[0], 0.5);
    pilot_controls.aileron = stick_for_surface(float(aileron), model_memory.expo_aileron, model_memory.rate_aileron);
}

// Positive elevator pitches down.
// `most`: the most elevator the pilot gives.
void pitch_rate_to(double q_wanted, double dt_s, double most = 0.5) {
    const RacingPilotGains& k = racing_pilot_gains;
    const double q_error = q_wanted - generic_.omega_body_v[1];
    state.q_integral = clamp(state.q_integral + q_error * dt_s, most / k.pitch_rate_integral);
    const double elevator = clamp(-(k.pitch_rate_gain * q_error + k.pitch_rate_integral * state.q_integral), most);
    pilot_controls.elevator = stick_for_surface(float(elevator), model_memory.expo_elevator, model_memory.rate_elevator);
}

// The rudder keeps the glider straight into its own flight: against the sideslip.
void rudder_against_sideslip() {
    const double rudder = clamp(racing_pilot_gains.yaw_gain * generic_.beta, 0.5);
    pilot_controls.rudder = stick_for_surface(float(rudder), model_memory.expo_rudder, model_memory.rate_rudder);
}

// Pitch for a wanted speed (rad of pitch per ft/s off it), with the pitch rate a level turn at
// this bank needs; the elevator up to `most`.
void fly_speed(double wanted_speed, double speed, double dt_s, double speed_gain, double most, double lowest_pitch = -0.5) {
    const RacingPilotGains& k = racing_pilot_gains;
    const Generic& g = generic_;
    const double phi = g.euler_angles_v[0], theta = g.euler_angles_v[1];
    const double theta_wanted = std::max(lowest_pitch, clamp(speed_gain * (speed - wanted_speed), 0.5));
    const double c = std::max(0.2, std::cos(phi));
    const double turn_rate = g0 * (1.0 / c - c) / std::max(g.airspeed, 10.0);
    pitch_rate_to(turn_rate + k.pitch_gain * (theta_wanted - theta), dt_s, most);
}

// The heading whose ground track runs along the unit direction (dn, de) at airspeed v in the
// wind (wn, we): the wind's part across the track is flown against, the rest of the airspeed
// along it.
double track_heading(double dn, double de, double v, double wn, double we) {
    const double along = wn * dn + we * de;
    double cn = -(wn - along * dn), ce = -(we - along * de);
    const double cross = std::hypot(cn, ce), most = 0.9 * v;
    if (cross > most) cn *= most / cross, ce *= most / cross;
    const double a = std::sqrt(std::max(v * v - cn * cn - ce * ce, 0.0));
    return std::atan2(a * de + ce, a * dn + cn);
}

// The crow lever moved toward `wanted` no faster than landing_crow_rate (it lifts before it brakes).
double crow_toward(double wanted, double dt_s) {
    const double now = pilot_controls.crow, step = landing_crow_rate * dt_s;
    return std::max(now - step, std::min(now + step, wanted));
}

// The share of the wind at (x, y, z) the glider keeps down at the touchdown point (tx, ty), 2 ft
// over its ground, as a pilot knows the slope's air: the wind falls toward the ground, and in the
// separated air behind a steep edge falls far.
double wind_kept_down_to(double x, double y, double z, double tx, double ty, double un, double ue) {
    int surface = 0;
    const double points[2][3] = {{x, y, z}, {tx, ty, ground_under(tx, ty, &surface) + 2.0}};
    double w[2][3];
    wind_at_points(points, 2, w);
    shear_wind(points, w, 2);
    const double here = -(w[0][0] * un + w[0][1] * ue), down = -(w[1][0] * un + w[1][1] * ue);
    return here > 1.0 ? std::max(0.0, std::min(1.0, down / here)) : 1.0;
}

enum LandingStage { LANDING_NONE, LANDING_CLIMB, LANDING_DOWNWIND, LANDING_FINAL, LANDING_GROUND, LANDING_HANG };

// After the run the pilot lands in the landing area into the wind: first up over the edge on the
// speed the run left (or in the lift along the slope), then downwind beside the area to a gate
// as far back as the height asks, round onto the final approach into the wind along the line
// through the centre, and down it on the crow to a hold-off and the skids. Into a wind near its
// safe speed the glider is not flown round a circuit: it hangs in the wind, drifts back over the
// area and comes down there. `rough`: the day's roughness as the racing pilot reckons it.
void fly_landing(double dt_s, double base_x, double rough) {
    const Generic& g = generic_;
    const AircraftData& a = aircraft_data;
    const double x = g.field_position_v[0], y = g.field_position_v[1], z = g.field_position_v[2];
    const double psi = g.euler_angles_v[2];
    const LandingArea area = landing_area();
    int surface = 0;
    const double top = ground_under(area.x, area.y, &surface);
    const double h = z - ground_under(x, y, &surface);
    const double wn = g.wind_local_v[0], we = g.wind_local_v[1], wind = std::hypot(wn, we);
    // Into the wind (the sea's way when there is none).
    const double un = wind > 1.0 ? -wn / wind : 0.0, ue = wind > 1.0 ? -we / wind : 1.0;
    const double slowest = std::sqrt(g.mass * g0 / (0.5 * g.density * a.S_ref * std::max(a.CL_max, 0.3)));
    const double safe_speed = landing_approach_factor * slowest;
    // Hanging in a strong wind, the speed is flown for the wind of the last landing_hang_wind_s
    // seconds when a lull has taken the wind now below it: slowed with the lull, the glider came
    // down from its hang near its stall, and the lull's end or the next one dropped it.
    if (state.landing == LANDING_NONE) state.landing_wind = wind;
    state.landing_wind += (1.0 - std::exp(-dt_s / landing_hang_wind_s)) * (wind - state.landing_wind);
    const double wind_flown = state.hanging ? std::max(wind, state.landing_wind) : wind;
    const double approach = std::max(safe_speed, wind_flown + landing_closing_speed) + landing_rough_speed * rough;
    // The wind lost in the last of the way down to the touchdown, half a radius short of the
    // centre, is flown in hand: too late to dive for speed there.
    const double loss =
        wind * (1.0 - wind_kept_down_to(x, y, z - std::max(0.0, h - landing_in_hand_height), area.x - 0.5 * area.radius * un,
                                        area.y - 0.5 * area.radius * ue, un, ue));
    if (state.landing == LANDING_NONE) {
        state.landing = LANDING_CLIMB;
        state.landing_speed = g.airspeed;
    }
    // On the skids the stick goes forward. A glider that a bounce or a gust has put back in the
    // air is flown again, held off as on the final, not pushed into the ground.
    state.off_ground_s = gear_touching ? 0.0 : state.off_ground_s + dt_s;
    if (gear_touching) state.landing = LANDING_GROUND;
    else if (state.landing == LANDING_GROUND && state.off_ground_s > landing_bounce_s) state.landing = LANDING_FINAL;

    double heading = psi, wanted_speed = approach, bank_limit = landing_turn_bank;
    double crow = 0.0;
    const double tn = area.x - x, te = area.y - y, to_area = std::hypot(tn, te);
    const double ahead = tn * un + te * ue;  // the area's centre ahead along the final's direction
    const double beside = tn * ue - te * un;  // ft the glider lies to the right of the line through
                                              // the centre along the wind, facing into it
    if (state.landing == LANDING_CLIMB) {
        // Along the slope, a little out from it, slowing to climb; turned back toward the sea
        // beyond the ends of the course.
        if (state.direction * x > base_x + landing_climb_reach) state.direction = -state.direction;
        heading = std::atan2(0.2, double(state.direction));
        wanted_speed = 1.15 * approach;
        if (z > top + landing_circuit_height) {
            // Whether to hang or fly a circuit is judged by the wind over the area at the circuit's
            // height, not the wind at the glider: over a crest that is sped up, up to half as much
            // again as the day's wind.
            const double over_area[1][3] = {{area.x, area.y, top + landing_circuit_height}};
            double w[1][3];
            wind_at_points(over_area, 1, w);
            shear_wind(over_area, w, 1);
            state.hanging = std::hypot(w[0][0], w[0][1]) > landing_hang_wind * safe_speed;
            state.landing = state.hanging ? LANDING_HANG : LANDING_DOWNWIND;
        }
    }
    // Hanging in the wind: nose into it, the glider comes down on the crow, its airspeed and
    // heading those that move it over the ground toward a point `aim` ft ahead along the wind,
    // the higher it is, the slower.
    auto hang = [&](double aim, double crow_out_height) {
        const double across_off = -beside;  // ft the centre lies to the right of the wind
        const double along = clamp(aim * landing_middle_sink / std::max(h - 1.0, 4.0), landing_hang_closing);
        const double side = clamp(landing_hang_side_gain * across_off, landing_hang_closing);
        // The ground velocity wanted, less the wind: the air velocity to fly, into the wind and
        // to the right. Where that is slower than the glider may fly, it crabs at its safe speed:
        // the same way along the wind, the rest across it, toward the line through the centre,
        // weaving back and forth over it.
        const double into = along + wind;
        double right = side;
        if (std::hypot(into, right) < safe_speed) {
            if (std::fabs(across_off) > landing_hang_weave) state.crab_sign = across_off > 0.0 ? 1 : -1;
            if (state.crab_sign == 0) state.crab_sign = 1;
            right = state.crab_sign * std::sqrt(std::max(0.0, safe_speed * safe_speed - into * into));
        }
        heading = std::atan2(into * ue + right * un, into * un - right * ue);
        wanted_speed = std::max(safe_speed, std::hypot(into, right));
        // Half crow brings it down, less near the ground, none while the speed is short.
        const double allowed = 0.1 * (state.landing_speed - (safe_speed - 6.0));
        crow = crow_toward(std::max(0.0, std::min({landing_hang_crow, landing_crow_per_ft * (h - crow_out_height), allowed})), dt_s);
        bank_limit = h < 10.0 ? 0.25 : 0.5;
    };
    if (state.landing == LANDING_HANG) {
        // Into a wind near or over the glider's safe speed there is no circuit: it hangs in the
        // wind over the area toward landing_hang_aim radii short of the centre, and the last of
        // the way down is the final.
        hang(ahead - landing_hang_aim * area.radius, 5.0);
        // Carried on into the wind beyond the centre, it hangs on, drifting back, down to the last
        // feet.
        if (h < landing_hang_lowest && (ahead > -0.6 * area.radius || h < 12.0) &&
            (std::fabs(beside) < landing_hang_final_beside * area.radius || h < 12.0))
            state.landing = LANDING_FINAL;
    }
    if (state.landing == LANDING_DOWNWIND) {
        // The downwind leg: beside the area, on a line along the wind about two radii of the turn
        // onto final to the side the glider is on, so that the turn comes round onto the line
        // through the centre. It is a line the glider is steered onto, not a point: in rough air a
        // point missed to the side is circled and never reached.
        const double radius = approach * approach / (g0 * std::tan(landing_final_bank));
        if (state.downwind_side == 0) state.downwind_side = beside >= 0.0 ? 1 : -1;
        const double off_line = state.downwind_side * landing_downwind_offset * radius - beside;
        const double dn = -un * landing_downwind_lead - ue * off_line, de = -ue * landing_downwind_lead + un * off_line;
        const double d = std::hypot(dn, de);
        heading = track_heading(dn / d, de / d, g.airspeed, wn, we);
        wanted_speed = 1.15 * approach;
        // High over the top (a strong wind's lift carries the glider far up), the crow brings it
        // down to the circuit's height on the way, but only so far as the speed allows: slowed
        // under the approach into a strong wind aloft it would drift back far behind the area,
        // and with the nose down the height goes into speed instead.
        const double allowed = 0.1 * (state.landing_speed - (approach - 6.0));
        const double wanted_crow =
            std::max(0.0, std::min({1.0, landing_crow_per_ft * (z - top - landing_circuit_most), allowed}));
        crow = crow_toward(wanted_crow, dt_s);
        // Still high once over the area (the lift behind the edge can hold it there), it hangs
        // over the centre to come down, rather than fly on downwind to a gate ever further back.
        const double over_circuit = z - top - landing_circuit_height - landing_hang_above;
        if (over_circuit > 0.0 && ahead > -area.radius) hang(ahead, h - over_circuit);
        // The turn onto final begins at the gate, downwind of the centre as far as the final needs
        // to lose the height (at the approach's ground speed, the height over the top at a middle
        // sink), less the way the wind carries the glider downwind in the half circle of the turn.
        const double ground_speed = std::max(approach + loss - wind, landing_closing_speed);
        const double turn_s = pi * radius / approach;
        const double gate = ground_speed * std::max(0.0, z - top - landing_touchdown_height) / landing_middle_sink +
                            landing_turn_allowance - wind * turn_s;
        if (ahead > gate || h < landing_low_height) {
            state.landing = LANDING_FINAL;
            state.final_turn = 0;
            state.downwind_side = 0;
        }
    }
    if (state.landing == LANDING_FINAL) {
        // Into the wind along the line through the centre, closing on that line toward a point
        // landing_final_lead ft ahead on it: a gust that sets the glider aside is flown back onto
        // the line, not made good by a crab toward the centre from the side. Near the centre the
        // point is no further ahead than the centre: set aside there, a glider steered onto the
        // line beyond it came down beside the area or past it.
        const double lead = std::max(landing_final_lead_least, std::min(landing_final_lead, ahead));
        const double fn = un * lead + ue * beside, fe = ue * lead - un * beside;
        const double f = std::hypot(fn, fe);
        heading = track_heading(fn / f, fe / f, g.airspeed, wn, we);

        bank_limit = h < 10.0 ? 0.25 : landing_final_bank;
        // The glide path that reaches the ground at the centre at the middle sink, at the speed the
        // glider closes on it along the wind; above it more crow, below it less. The crow is brought
        // in and out slowly (it lifts before it brakes). A glider just round onto the final, or
        // still crossing the wind toward its line, closes slowly for the moment: reckoned at that
        // speed the path stood far above it, and it dived for speed deep below the path and came
        // down short of the area.
        const bool toward_centre = ahead > 10.0 && to_area > 10.0;
        const double closing = std::max({g.v_local_ground_v[0] * un + g.v_local_ground_v[1] * ue,
                                         landing_closing_share * (approach + loss - wind), 3.0});
        // It aims to touch down short of the centre by as far as it slides on its skids (a quarter
        // of the area's radius at least). The path ends where the glider is held off, as far short
        // again as it floats meanwhile.
        const double slide = std::max(0.25 * area.radius, closing * closing / (2.0 * landing_skid_friction * g0));
        const double aim = ahead - slide - closing * landing_hold_s + landing_rough_aim * rough;
        const double path = toward_centre ? landing_hold_height + landing_middle_sink * aim / closing : 0.0;
        double wanted_crow = landing_crow_middle + landing_crow_per_ft * (h - path);
        // Below the path into a strong wind the glider is stretched by flying faster: it closes on
        // the centre sooner for the height it has.
        if (wind > 0.5 * approach && toward_centre && h > landing_stretch_lowest)
            wanted_speed += std::min(landing_stretch_most, landing_stretch_per_ft * std::max(0.0, path - h));
        wanted_speed += loss;
        // Down to the ground at the approach speed: the wind falls off near the ground, and a glider
        // slowed there drops onto its skids.
        if (state.landing_speed < wanted_speed - 6.0) wanted_crow -= 0.1 * (wanted_speed - 6.0 - state.landing_speed);
        // Still heading downwind, in the turn onto the final, the glider is flown at the approach
        // speed with the crow as it is: the path is for a glider closing on the centre.
        if (std::cos(psi) * un + std::sin(psi) * ue < 0.0 && h > landing_stretch_lowest) {
            wanted_speed = approach + loss;
            wanted_crow = pilot_controls.crow;
        }
        wanted_crow = std::max(0.0, std::min(1.0, wanted_crow));
        crow = crow_toward(wanted_crow, dt_s);
        // Far beyond the centre and still high: round again, or in a wind to hang in, back to
        // hanging in it (a circuit flown downwind in so strong a wind ends far behind the area,
        // or, blown back out over the edge, on the beach).
        if (ahead < -0.6 * area.radius && h > 12.0) state.landing = state.hanging ? LANDING_HANG : LANDING_DOWNWIND;
    }
    if (state.landing == LANDING_GROUND) {
        // On the skids: wings level, the crow out (it lifts) and the stick forward, so that the
        // wind does not lift it off again, until it stops.
        roll_to(0.0);
        pilot_controls.elevator = 0.5f;
        rudder_against_sideslip();
        pilot_controls.crow = 0.0f;
        pilot_controls.flap = 0.0f;
        return;
    }
    // Near the ground and slow over it the wings are held level: a banked wing's tip, not the
    // skids, would meet the ground first, and so slow over the ground a turn gains little.
    if (h < landing_level_wings_height && std::hypot(g.v_local_ground_v[0], g.v_local_ground_v[1]) < landing_level_wings_speed)
        bank_limit = 0.0;
    double error = wrap(heading - psi);
    // A turn onto a heading behind goes one way round until it is done.
    if (std::fabs(error) > 2.0) {
        if (state.final_turn == 0) state.final_turn = error > 0.0 ? 1 : -1;
        if (error * state.final_turn < 0.0) error += state.final_turn * 2 * pi;
    } else {
        state.final_turn = 0;
    }
    roll_to(clamp(racing_pilot_gains.heading_gain * error, bank_limit));
    state.landing_speed += (1.0 - std::exp(-dt_s / landing_speed_s)) * (g.airspeed - state.landing_speed);
    const double sink = g.v_local_ground_v[2];
    if (state.landing == LANDING_FINAL && h < std::max(landing_hold_height, landing_flare_per_sink * sink)) {
        // Low on the final the glider is held off: the elevator lets it down toward the ground
        // at a sink that falls with the height, to a touch of the skids; the speed in hand goes on
        // the crow's drag, not on a climb away from the ground.
        const bool put_down = ahead < 0.0 && !state.hanging;
        double wanted_sink = std::max(landing_touchdown_sink, std::min(landing_hold_sink, landing_hold_per_ft * h));
        if (put_down) wanted_sink = std::max(wanted_sink, landing_put_down_sink);
        double q_hold = clamp(landing_flare_gain * (sink - wanted_sink), 1.0);
        const double level_pitch = state.hanging && state.landing_speed > landing_hang_settle_speed * slowest
                                       ? landing_hang_settle_pitch
                                       : landing_level_pitch;
        if (h < landing_level_height)
            q_hold = std::max(q_hold, racing_pilot_gains.pitch_gain * (level_pitch - g.euler_angles_v[1]));
        pitch_rate_to(q_hold, dt_s, 0.9);
        double hold_crow = landing_crow_middle + landing_hold_crow * (state.landing_speed - approach);
        if (put_down) {
            hold_crow = std::max(hold_crow, landing_put_down_crow);
        } else {
            // Sinking faster than it wants, it is held up on the crow too: the flaps far down lift
            // more than the wing alone can at that speed, short of its stall.
            hold_crow = std::max(hold_crow, landing_hold_lift_crow * std::min(1.0, std::max(0.0, sink - wanted_sink)));
        }
        crow = crow_toward(std::max(0.0, std::min(1.0, hold_crow)), dt_s);
    } else {
        // The speed held with its error's integral too (crow's drag asks a nose well down), read
        // over a short time only: a lagging speed in rough air would dive the glider late and
        // deep. The integral gathers only near the speed wanted; on the final the nose never
        // goes further down than a steep glide.
        const double error_now = state.landing_speed - wanted_speed;
        if (std::fabs(error_now) < 8.0) state.speed_integral = clamp(state.speed_integral + error_now * dt_s, 8.0);
        fly_speed(wanted_speed - 0.5 * state.speed_integral, state.landing_speed, dt_s, landing_speed_gain, 0.9,
                  state.landing == LANDING_FINAL || h < landing_low_height ? -landing_steepest : -0.5);
    }
    rudder_against_sideslip();
    pilot_controls.crow = float(crow);
    pilot_controls.flap = 0.0f;
}

// At a site file's slope: where the lane lies in the wind's flow over the slope, in ft out from
// the safety line (y_edge) at the lane's height z. The pilot keeps to the outer side of the best
// lift, the furthest out where it still gives nearly its best: there the turns, which the wind
// carries toward the land, keep clear of the safety line at little cost in lift. The Part's
// sites have their lift band, whose best lift the lane's own constant holds.
double lift_lane_out(double y_edge, double z) {
    const RacingPilotGains& k = racing_pilot_gains;
    double lift[64];
    const int n = 64;
    const double step = (k.lift_search_out - k.safety_margin_y) / (n - 1);
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
        double u = 0.0;
        slope_flow_at(flying_site_flow, flying_site, y_edge + k.safety_margin_y + i * step, z, &u, &lift[i]);
        best = std::max(best, lift[i]);
    }
    int i_best = 0;
    while (i_best < n - 1 && lift[i_best] < best) ++i_best;
    int i_lane = i_best;
    while (i_lane < n - 1 && lift[i_lane + 1] >= k.lane_lift_kept * best) ++i_lane;
    return k.safety_margin_y + i_lane * step;
}

// The estimate of a base turn's carry is a level circle at the speed it began with; how the glider
// pulls up and slows in it differs by glider, speed and slope. The pilot corrects the next turn's
// start at that end by what this one missed (ft short of the aim) or overshot.
void learn_from_base_turn(double missed) {
    const RacingPilotGains& k = racing_pilot_gains;
    double& late = state.turn_late[state.turn_from > 0];
    const double beyond = -missed - k.turn_overshoot_kept;
    // A second try at a base is flown from a slow turn back: how far it carries says nothing of
    // the next turn at speed.
    int& retried = state.turn_retried[state.turn_from > 0];
    if (missed > 0.0) late = std::min(late + k.turn_learning * missed, k.turn_late_limit);
    else if (beyond > 0.0 && !retried) late = std::max(late - k.turn_learning_over * beyond, -k.turn_early_limit);
    retried = missed > 0.0;
    state.base_turn = 0;
}

}  // namespace

void reset_racing_pilot() { state = PilotState{}; }

void racing_pilot_fly(double dt_s) {
    const RacingPilotGains& k = racing_pilot_gains;
    const Generic& g = generic_;
    // The lane and its heights are reckoned from the sea cliff's edge (the safety line, 100 ft up):
    // at a site file's slope, from its own safety line and the ground's height there.
    const bool site = site_file_flown();
    const double base_x = site ? 0.5 * flying_site.base_distance : part_base_x;
    const double y_edge = site ? flying_site.safety_line : 0.0;
    const double z_edge = site ? site_ground_height(flying_site, y_edge) - 100.0 : 0.0;
    const double x = g.field_position_v[0], y = g.field_position_v[1] - y_edge, z = g.field_position_v[2] - z_edge;
    const double phi = g.euler_angles_v[0], theta = g.euler_angles_v[1], psi = g.euler_angles_v[2];
    const double v = g.airspeed;
    const AircraftData& a = aircraft_data;
    // In turbulence the pilot keeps further from the ground and watches its base turns: the day's
    // gusts (a tenth of the wind times the turbulence setting) are known, and how rough they are
    // against light turbulence in a 30 ft/s wind.
    const double day_gusts = 0.1 * sim_settings.wind_velocity * std::max(0.0f, sim_settings.turbulence);
    const double rough = day_gusts > 0.0 ? std::pow(day_gusts / 3.0, k.turbulence_power) : 0.0;
    if (state.trim_speed == 0.0) {
        // The glider's hands-off speed, as its pilot knows it: lift at CL_0 carries the weight.
        const double lift_per_v2 = 0.5 * g.density * a.S_ref * a.CL_0;
        state.trim_speed = lift_per_v2 > 0.0 ? std::sqrt(g.mass * g0 / lift_per_v2) : 50.0;
        state.speed_target = k.leg_speed_factor * state.trim_speed;
        state.lift_y = k.lane_y;
        state.lane_z = k.lane_z;
        state.lowest_z = k.lowest_z;
        if (site) {
            // The lane's place across from the lift at the cliff lane's height; over a site
            // file's face the lift is strongest low down, so the lane itself lies below the edge,
            // but never nearer the ground under it than the pilot dares.
            state.lift_y = lift_lane_out(y_edge, z_edge + k.lane_z);
            const double ground = site_ground_height(flying_site, y_edge + state.lift_y) - z_edge;
            state.lane_z = std::max(100.0 - k.site_lane_below_edge, ground + k.lane_clearance + k.turbulence_lane_raise * rough);
            state.lowest_z = state.lane_z - (k.lane_z - k.lowest_z);
        }
    }

    // The pilot flies by the wind and the airspeed as it meets them, gusts and all: one slow to see
    // a gust's airspeed would dive or climb on it late.
    const double wind_north = g.wind_local_v[0], wind_east = g.wind_local_v[1];
    // The glider's level velocity in the air; and of a circle flown from here toward the sea, the
    // share of its radius that still carries the glider along the course, flying `direction` (+1
    // along +x): 1 - sin α, α the heading in the air off the course toward the sea.
    const double air_x = g.v_local_ground_v[0] - wind_north, air_y = g.v_local_ground_v[1] - wind_east;
    const auto circle_still_along = [&](int direction) {
        return 1.0 - std::sin(clamp(std::atan2(air_y, direction * air_x), 0.5 * pi));
    };
    // A wandering wind's lulls leave less lift: more height in hand for them, unless the gusts'
    // margin already gives more. That margin is set for each turbulence setting, in proportion
    // between them.
    const double lulls = sim_settings.wind_velocity * 0.01 * std::max(0.0f, sim_settings.wind_wander_speed);
    const double setting = sim_settings.turbulence;
    const double gusts_clearance =
        setting <= 1.0   ? k.light_turbulence_clearance
        : setting <= 2.0 ? k.light_turbulence_clearance + (setting - 1.0) * (k.turbulence_clearance - k.light_turbulence_clearance)
        : setting <= 3.0 ? k.turbulence_clearance + (setting - 2.0) * (k.strong_turbulence_clearance - k.turbulence_clearance)
                         : k.strong_turbulence_clearance;
    const double clearance = k.ground_clearance + std::max(gusts_clearance * rough, k.wander_clearance * lulls);
    // The turns are aimed this far beyond the base (in turbulence turbulence_turn_margin more: none
    // as the gains stand, the turns the air would cut short being opened out instead). In light
    // and moderate turbulence the pilot reckons the rest of each base turn as it will fly it
    // (below), and aims its start reckoned_turn_margin further (short of the base): begun early, the
    // turn is opened out as it goes to carry the glider just across the base. In light turbulence
    // that makes the runs 2.6 % slower than in smooth air where turns on the circle made them 8.0 %
    // (seeds 481-800, the three slopes, 20 to 60 ft/s). Elsewhere the turns are flown on the circle:
    // in a wandering wind alone, and in strong turbulence, where more runs crash reckoned. So is the
    // turn at the last base, where the run ends as the glider crosses it: the landing after the run
    // is set up from a turn begun there as the circle has it. Begun early and reckoned, it ended the
    // run further out and higher over the face, heading out to sea (at RIDGE in 20 ft/s about 10 ft
    // further out and 10 ft higher), and in light air 1 to 2 in 100 fewer landings ended in the area.
    const bool reckons_turns = setting > 0.0 && setting <= 2.0 && leg_count < legs_per_run - 1;
    const double turn_margin = k.turn_margin + (reckons_turns ? k.reckoned_turn_margin : k.turbulence_turn_margin) * rough;
    // The slowest the pilot flies: well above the trim speed, and well faster than the wind, or
    // a wind near the glider's own speed would blow it back over the land.
    const double wind = std::hypot(wind_north, wind_east);
    const double slowest = std::max(1.15 * state.trim_speed, k.wind_speed_factor * wind);
    // The speed a turn is slowed to (a tighter turn), never slower than that.
    const double turn_speed = std::max(k.turn_speed_factor * state.trim_speed, slowest);
    // The pull of a turn at a speed: its load factor, within the lift the wing has there.
    auto turn_pull = [&](double speed) {
        const double most = k.turn_lift_used * a.CL_max * 0.5 * g.density * speed * speed * a.S_ref / (g.mass * g0);
        return std::max(1.5, std::min(k.turn_load, most));
    };

    if (run_finished && sim_settings.launch_mode == LAUNCH_HAND) {
        fly_landing(dt_s, base_x, rough);
        return;
    }
    state.flown_s += dt_s;
    if (sim_settings.launch_mode == LAUNCH_HAND && state.flown_s < launch_out_s) {
        // Off the hand: wings level, straight out into the wind, gathering speed, but with the nose
        // no lower than the horizon while the ground is near (a dive off the hand meets it).
        roll_to(0.0);
        int surface = 0;
        const double over_ground = g.field_position_v[2] - ground_under(g.field_position_v[0], g.field_position_v[1], &surface);
        fly_speed(k.wind_speed_factor * wind, v, dt_s, 0.03, 0.5, over_ground < launch_clear_height ? 0.0 : -0.5);
        rudder_against_sideslip();
        pilot_controls.crow = 0.0f;
        pilot_controls.flap = 0.0f;
        return;
    }

    // 1. Which way: out beyond the start base first, then toward the base the run expects next.
    // Each end turns toward the sea (+y): flying north that is a right turn, flying south a left
    // one. The turn begins a little before the base: the turn carries the glider across it.
    const int before = state.direction;
    const double start_base = sim_settings.start_side == 1 ? base_x : -base_x;
    if (run_started == 0 && run_armed == 0) {
        const int out = start_base > 0 ? +1 : -1;
        state.direction = out * x > base_x + k.turn_start ? -out : out;
    } else if (run_started == 0) {
        state.direction = start_base > 0 ? -1 : +1;  // armed: back into the course
    } else if (run_finished == 0) {
        state.direction = next_base == 1 ? +1 : -1;
        // The turn begins where it will just carry the glider across the base: the roll-in and
        // the turn's radius take it on beyond the point where it starts.
        // In the air the turn is a circle at the turn's bank, pulled at the glider's speed v, the
        // level part of the air speed (a glider diving into its turn carries less of its speed
        // across the ground), while the pilot slows it toward the turn's own speed (a little
        // below it, as the pull overshoots): a radius of v·v_turn/(g tan φ). Moving at α toward
        // the sea off the line of flight in the air, it carries the glider r (1 - sin α) further
        // along x (the wind from the sea only drifts it across).
        const double vx = g.v_local_ground_v[0];
        const double level = std::sqrt(air_x * air_x + air_y * air_y);
        const double slowed_to =
            std::min(level, std::max(0.5 * turn_speed, turn_speed - k.turn_slowing_overshoot * (level - turn_speed)));
        const double n_turn = turn_pull(level);
        const double radius = k.turn_load > 0.0 ? level * level / (g0 * std::sqrt(n_turn * n_turn - 1.0))
                                                : level * slowed_to / (g0 * std::tan(k.turn_bank));
        const double carried = 0.5 * std::fabs(vx) * k.roll_in_s + radius * circle_still_along(state.direction);
        if (!state.turning && state.direction * vx > 0.0 &&
            state.direction * x > base_x + turn_margin + state.turn_late[state.direction > 0] - carried) {
            state.direction = -state.direction;
            state.base_turn = 1;
            state.turn_reach = before * x;
        }
        if (state.turning) state.direction = before;  // a turn under way is finished first
        // A base turn that has carried the glider round without crossing the base (a gust cut it
        // short) is given up as soon as it turns away from the base: the glider goes straight
        // back toward it, a quarter of a circle, where finishing the turn and coming round again
        // would take three quarters.
        if (state.turning && state.base_turn && state.turn_from * vx < 0.0 &&
            state.turn_reach < base_x && state.direction == -state.turn_from && (next_base == 1 ? +1 : -1) == state.turn_from) {
            learn_from_base_turn(base_x + turn_margin - state.turn_reach);
            state.turning = 0;
            state.direction = state.turn_from;
        }
    }
    if (state.direction != before) {
        state.turning = 1;
        state.turn_sign = before > 0 ? +1 : -1;
        state.turn_from = before;
    }
    if (state.turning && state.base_turn) state.turn_reach = std::max(state.turn_reach, state.turn_from * x);

    // 2. The ground track wanted: along the slope, steered onto the lane, never toward the
    // safety line near it; then the heading that makes it good against the wind.
    // Stronger wind pushes the turns toward the land: the lane moves out with it.
    const double lane = std::max(state.lift_y + k.lane_per_wind * wind, k.safety_margin_y);
    const double leg_speed = std::max(state.speed_target, v);
    // In rough air or a wandering wind a lull can slow the glider far below its leg speed: it then
    // closes on the lane at no more than across_most of its airspeed, not pointed at the slope.
    const bool unsteady = day_gusts > 0.0 || lulls > 0.0;
    double across = clamp(k.track_gain * (lane - y), unsteady ? std::min(0.5 * leg_speed, k.across_most * v) : 0.5 * leg_speed);
    if (y < k.safety_margin_y) across = std::max(across, 0.3 * leg_speed);
    const auto ground_at = [&](double gx, double gy) { return site ? site_ground_height(flying_site, gy) : ground_height(gx, gy); };
    // In rough air, or in a wandering wind's lulls, a turn can sink the glider far under its lane,
    // out over the low face. Closing on the slope from there it would meet the rising ground before
    // the lane: it flies along the slope where it is until the ground a moment further in lies far
    // enough under it. So too on the way into the course from a start in the air. After a throw
    // the dive off the hand bottoms out low over the beach or the foot of the face, where only the
    // face lifts: the glider closes on it until the ground a moment further in would stand
    // launch_face_rise ft above it. Held out over the beach it sank there; left to close on the
    // face at any height, at CAPE_COD in 45 ft/s a gust's sink put it into the face on its way to
    // the first base.
    const bool thrown = sim_settings.launch_mode == LAUNCH_HAND && !run_started;
    if (unsteady && across < 0.0 &&
        ground_at(x, g.field_position_v[1] + across * k.face_look_in_s) - z_edge >
            z - (thrown ? -launch_face_rise : k.ground_clearance))
        across = 0.0;
    // The air velocity that makes good the crossing track first (the wind blows toward the
    // land); what the airspeed leaves goes along the slope.
    const double air_across = across - wind_east;
    const double air_along = std::sqrt(std::max(v * v - air_across * air_across, 0.04 * v * v));
    const double heading = std::atan2(air_across, state.direction * air_along);
    double error = wrap(heading - psi);
    if (state.turning) {
        // The turn goes the sea's way round until the new heading is near.
        if (error * state.turn_sign < 0.0 && std::fabs(error) > 0.5 * pi) error += state.turn_sign * 2 * pi;
        if (std::fabs(error) < 0.35) {
            state.turning = 0;
            // The pilot corrects the next turn's start by what this one missed or overshot.
            if (state.base_turn) learn_from_base_turn(base_x + turn_margin - state.turn_reach);
        }
    }
    // The pilot also keeps clear of the ground under the glider: the face below the lane, and at
    // a site file's slope the plateau behind its edge; under it now and where it will be a moment
    // ahead, at the height it will have then.
    const double ahead_s = k.ground_lookahead_s;
    const double ground_under =
        std::max(ground_at(x, g.field_position_v[1]),
                 ground_at(x + g.v_local_ground_v[0] * ahead_s, g.field_position_v[1] + g.v_local_ground_v[1] * ahead_s));
    const double lowest_z = std::max(state.lowest_z, ground_under - z_edge + clearance);
    // Thrown from the hand high over the slope, the glider dives a long way to its lane before
    // the run: the height a moment further ahead, so that the pull-out comes in time.
    // In turbulence, a little ahead too: a gust's sink shows in time.
    const double z_ahead_s = std::max(ahead_s, thrown ? k.throw_lookahead_s : day_gusts > 0.0 ? k.turbulence_lookahead_s : 0.0);
    const double z_low = std::min(z, z - g.v_local_ground_v[2] * z_ahead_s);
    // A turn banks no steeper than its pull can hold the height at, and a little more.
    const double level_bank = std::acos(1.0 / turn_pull(v));
    // Below the least height, no steeper than that.
    const double over_level = z_low < lowest_z ? 0.0 : k.turn_bank_over_level;
    // In turbulence or a wandering wind a base turn is watched as it goes: where the circle it is on
    // at the turn's pull would fall short of turn_widen_aim past the base (a gust or a lull has
    // slowed it or set it back), it is opened out, banked no steeper and pulled no harder than the
    // level turn whose radius carries it that far. Reckoned from the turn's start, whose learning
    // begins it early, that circle mostly falls short, so nearly every turn is opened out; that still
    // costs less than aiming every turn further beyond the base. In steady air the turn-start
    // learning alone takes the turns to the base.
    // In light and moderate turbulence the pilot reckons the rest of the turn as it will fly, to
    // reckoned_widen_aim past the base: the bank still coming in at the glider's roll rate, the
    // pull growing with the bank, the speed and the wind as they are now. The circle, flown at
    // the opened pull from here as if the bank were already in, carries the glider on average 11 ft
    // further than it aims.
    const double turn_bank_limit = std::min(k.turn_bank, level_bank + over_level);
    // The turn's load factor at a bank: a pull begun as the bank comes in, whole at the turn's bank,
    // at most most_load, and never less than holds the height.
    const auto turn_load = [&](double banked, double pull, double most_load) {
        const double ramp = std::max(0.0, std::min(1.0, (banked - k.pull_from_bank) / (k.turn_bank - k.pull_from_bank)));
        return std::max(std::min(1.0 + (pull - 1.0) * ramp, most_load), 1.0 / std::max(0.2, std::cos(banked)));
    };
    // How far along the course the rest of the turn still carries the glider, pulled at most most_load.
    const auto still_carried = [&](double most_load) {
        const double speed = std::max(std::hypot(air_x, air_y), 10.0);
        const double pull = turn_pull(speed), bank_wanted = std::min(turn_bank_limit, std::acos(1.0 / most_load));
        const double wind_along = state.turn_from * wind_north;
        double heading_off = std::atan2(air_y, state.turn_from * air_x), banked = state.turn_sign * phi;
        double along = 0.0, furthest = 0.0;
        for (int i = 0; i < turn_reckoning_steps; ++i) {
            banked += clamp(k.roll_rate_per_bank * (bank_wanted - banked), k.roll_rate_most) * turn_reckoning_s;
            heading_off += g0 * turn_load(banked, pull, most_load) * std::sin(banked) / speed * turn_reckoning_s;
            const double moving = speed * std::cos(heading_off) + wind_along;
            if (moving < 0.0) break;
            along += moving * turn_reckoning_s;
            furthest = std::max(furthest, along);
        }
        return furthest;
    };
    double opened_load = 0.0;  // the load factor of the opened-out turn; 0: flown as it is
    if (unsteady && state.turning && state.base_turn && state.turn_reach < base_x &&
        state.turn_from * g.v_local_ground_v[0] > 0.0) {
        if (reckons_turns) {
            const double still_to_go = base_x + k.reckoned_widen_aim - state.turn_from * x;
            const double pull = turn_pull(v);
            if (still_to_go > 0.0 && still_carried(pull) < still_to_go) {
                // The hardest pull that still carries the glider that far (the reach falls as the pull grows).
                double carries = 1.02, falls_short = pull;
                for (int i = 0; i < 10; ++i) {
                    const double load = 0.5 * (carries + falls_short);
                    if (still_carried(load) < still_to_go) falls_short = load;
                    else carries = load;
                }
                opened_load = carries;
            }
        } else {
            const double left = circle_still_along(state.turn_from);
            const double still_to_go = base_x + k.turn_widen_aim - state.turn_from * x;
            if (still_to_go > 0.0 && left > 0.05) {
                const double v_squared_over_g_r = (air_x * air_x + air_y * air_y) * left / (g0 * still_to_go);
                opened_load = std::sqrt(1.0 + v_squared_over_g_r * v_squared_over_g_r);
            }
        }
    }
    double bank_limit = state.turning ? turn_bank_limit : k.leg_bank;
    if (opened_load > 0.0) bank_limit = std::min(bank_limit, std::acos(1.0 / opened_load));
    // In rough air a gust's sink, or a turn that has lost its height, can put the glider below its
    // least height diving: the pilot pulls out at once, harder the steeper and faster it dives and
    // the nearer the ground. Levelling a path at γ below the horizon over a height h takes a load
    // factor of 1 + v²(1 - cos γ) / (g h); the pilot pulls pull_out_factor times that.
    double pull_out = 0.0;  // the load factor of the pull-out; 0: none
    const double descent = g.v_local_ground_v[2];
    if (setting > 1.0 && z_low < lowest_z && descent > 0.0) {
        const double over = std::max(z - (ground_under - z_edge) - k.pull_out_keep, 1.0);
        const double speed = std::max(v, 10.0);
        const double gamma = std::asin(std::min(1.0, descent / speed));
        pull_out = 1.0 + speed * speed * (1.0 - std::cos(gamma)) / (g0 * over);
        if (pull_out > k.pull_out_bank_from) bank_limit = std::min(bank_limit, k.pull_out_bank);
    }
    const double bank = clamp(k.heading_gain * error, bank_limit);
    roll_to(bank);

    // 3. Energy: the speed wanted follows the height, so that the height the lift gives is
    // spent as speed: the longer the glider stays above its lane the faster it is flown.
    const double fastest = std::max((run_started ? k.top_speed_factor : k.entry_speed_factor) * state.trim_speed, 1.2 * slowest);
    // Before the run the pilot climbs above the lane: the height is spent as speed in the course.
    const double lane_z = run_started ? state.lane_z : state.lane_z + k.entry_climb;
    state.speed_target = std::max(slowest, std::min(fastest, state.speed_target + k.speed_adapt * (z - lane_z) * dt_s));
    double wanted_speed = state.speed_target + k.extra_speed_per_ft * (z - lane_z);
    if (z_low < lowest_z) wanted_speed -= 2.0 * (lowest_z - z_low);
    wanted_speed = std::max(wanted_speed, std::max(1.1 * state.trim_speed, k.wind_speed_factor * wind));
    if (state.turning) wanted_speed = std::min(wanted_speed, turn_speed);
    double theta_wanted = clamp(k.speed_gain * (v - wanted_speed), 0.5);
    // Below the least height the ground comes first: the nose no lower than a climb for what is missing.
    if (z_low < lowest_z) theta_wanted = std::max(theta_wanted, std::min(0.5, k.ground_pitch * (lowest_z - z_low)));
    // Pitch rate of a level turn at this bank, plus the pitch correction.
    const double c = std::max(0.2, std::cos(phi));
    const double turn_rate = g0 * (1.0 / c - c) / std::max(v, 10.0);
    double q_wanted = turn_rate + k.pitch_gain * (theta_wanted - theta);
    // The pitch rate that pulls a load factor n at this attitude.
    const auto pitch_rate_for_load = [&](double n) { return g0 * (n - std::cos(theta) * std::cos(phi)) / std::max(v, 10.0); };
    if (state.turning && k.turn_load > 0.0) {
        // The turn is a pull at its load factor, begun as the bank comes in.
        q_wanted = pitch_rate_for_load(turn_load(std::fabs(phi), turn_pull(v), opened_load > 0.0 ? opened_load : HUGE_VAL));
    }
    if (pull_out > 0.0) q_wanted = std::max(q_wanted, pitch_rate_for_load(std::min(turn_pull(v), k.pull_out_factor * pull_out)));
    pitch_rate_to(q_wanted, dt_s);
    rudder_against_sideslip();
    // The flap switch: reflex for the legs' speed; in the turns the snap-flap mix adds its camber
    // to the pull.
    pilot_controls.flap = float(state.turning ? k.turn_flap : k.leg_flap);
    pilot_controls.crow = 0.0f;
}
