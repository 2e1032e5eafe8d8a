// The racing autopilot: a pilot that flies F3F runs closed-loop at the sea cliff or at a site
// file's slope (its lane taken from that slope's own lift), reading the flight state as an
// instrumented pilot would (position, attitude, rates, airspeed, the wind at the glider) and
// setting pilot_controls once per frame, before the steps, like any input.
// It flies out beyond the start base, back into the course and ten fast legs in the lift band
// (at the sea cliff below the edge, where the face lifts more, but clear of the ground), turning
// toward the sea at each end, each turn begun to just cross the base (and the next begun later
// or earlier by what this one missed or overshot), keeping off the safety line.
#pragma once

// Every gain of the pilot, in one place.
struct RacingPilotGains {
    double lane_y = 28.82;          // ft: the lane over the slope face, in the best lift (at a
                                   // site file's slope, found in its flow at lane_z)
    double lift_search_out = 306.6;  // ft out from the safety line the lift is looked at
    double lane_lift_kept = 0.7041;   // the lane: furthest out where the lift is this much of its best
    double site_lane_below_edge = 23.22;  // ft: at a site file's slope the lane lies this far below the edge,
    double lane_clearance = 20.0;   // ft: but at least this high over the ground under it,
    double ground_clearance = 10.0; // ft: the pilot never lets the glider sink nearer the ground under it
    double ground_lookahead_s = 0.0; // s: the ground and the height are judged this far ahead
    double throw_lookahead_s = 1.0;  // s: and from a throw until the run, this far: the dive off
                                     // the launch into the course is pulled out in time
    // In turbulence the pilot keeps more in hand, by how rough the day is: its gusts (a tenth of
    // the wind times the turbulence setting) against the 3 ft/s of light turbulence in a 30 ft/s
    // wind, to the power turbulence_power. Rougher air asks for more, but far from in proportion:
    // the stronger wind that makes it also lifts more.
    double turbulence_power = 0.37;
    // ft more clearance over the ground in those gusts: in light turbulence (setting 1) and below,
    // where the landing after the run asks the run to end high enough; in moderate (setting 2),
    // where the pull-out below guards the glider; in strong (setting 3) and above, where less lets
    // its gusts put the glider into the ground and more leaves it slower in weaker lift and no
    // safer. Between the settings in proportion.
    double light_turbulence_clearance = 30.0;
    double turbulence_clearance = 25.0;
    double strong_turbulence_clearance = 30.0;
    // In rough air (beyond light turbulence), below the least height and sinking, the pilot pulls
    // out of the descent: pull_out_factor times the load factor that would level the path over
    // the height left over the ground less pull_out_keep ft, within the wing's lift; where that
    // asks more than pull_out_bank_from g, no more bank than pull_out_bank, so that the pull lifts.
    double pull_out_factor = 4.0;
    double pull_out_keep = 5.0;
    double pull_out_bank_from = 1.5;
    double pull_out_bank = 0.6;
    double turbulence_lane_raise = 7.8;  // ft higher a site file's lane over the ground under it
    double turbulence_turn_margin = 0.0; // ft further beyond the base (0: a turn a gust would cut
                                         // short is opened out instead, to turn_widen_aim)
    double turn_widen_aim = 4.0;    // ft past the base an opened-out turn in unsteady air is to carry
    // In light and moderate turbulence: the turn's start aimed this much (times the day's
    // roughness) further beyond the base, short of it, and the turn, reckoned as it will fly,
    // opened out to carry reckoned_widen_aim ft past it.
    double reckoned_turn_margin = -12.4;
    double reckoned_widen_aim = 0.62;
    double turbulence_lookahead_s = 0.25; // s: the height judged this far ahead, as after a throw
    double wander_clearance = 2.4;     // ft more clearance per ft/s of the wind's wander (the
                                       // turbulence's clearance in its place where that is more)
    double face_look_in_s = 1.0;       // s: in turbulence or a wandering wind the glider closes on
                                       // the slope only while the ground it would be over this
                                       // much later lies the ground clearance under it (from the
                                       // start in the air, or the run after a throw)
    double ground_pitch = 0.0;      // rad of climb per ft below the least height (0: the nose held level)
    double lane_z = 72.95;          // ft: height of the lane, below the edge (the hilltop is at 100 ft),
                                   // where the cliff's face lifts more
    double entry_climb = 2.415;      // ft above the lane the glider climbs to before the run
    double lowest_z = 56.43;        // ft: below this the pilot trades speed for height
    double safety_margin_y = 15.78; // ft: the lane is never nearer the safety line than this
    double leg_speed_factor = 0.2;   // first legs at this times the hands-off trim speed
    double top_speed_factor = 5.88;   // never more than this times the trim speed in the course
    double entry_speed_factor = 5.509; // nor than this before it is entered
    double wind_speed_factor = 2.326;  // never slower than this times the wind
    double speed_adapt = 0.1944;       // ft/s of leg speed per ft above the lane, each second
    double extra_speed_per_ft = 0.333; // ft/s more for each foot above the lane (height to speed)
    double turn_speed_factor = 1.273; // the turns at most this times the trim speed (a tighter turn)
    double turn_start = 9.775;       // ft beyond the start base where the glider turns back in
    double turn_margin = 0.7901;      // ft: the turn is timed to carry the glider this far past the base
    double turn_slowing_overshoot = 0.1507;  // in a turn the glider slows below the turn's speed by
                                             // this much of what it slowed from
    double turn_learning = 0.5719;    // of what a turn fell short of the base by, the next begins later
    double turn_learning_over = 0.5709;  // of what it carried beyond it, the next begins earlier
    double turn_late_limit = 137.1; // ft: at most this much later than the estimate
    double turn_early_limit = 21.37; // ft: at most this much earlier
    double turn_overshoot_kept = 0.0; // ft beyond the aim a turn may carry before the next begins earlier
    double roll_in_s = 0.3485;        // s the glider takes to roll into its turn
    double roll_rate_per_bank = 5.32; // rad/s of roll rate per rad of bank still to come, as the
    double roll_rate_most = 4.5;      // pilot reckons the rest of a turn; at most this (rad/s)
    double lane_per_wind = 0.0948;   // ft further out per ft/s of wind
    double track_gain = 0.5424;     // ft/s of sideways ground speed per ft off the lane
    double across_most = 0.5;       // of the airspeed at most to close on the lane in rough air or
                                    // a wandering wind: slowed by a lull, the glider is not
                                    // pointed straight at the slope
    double heading_gain = 2.692;     // rad of bank per rad of heading error
    double leg_bank = 1.35;        // rad: most bank on a leg
    double turn_bank = 1.653;       // rad: bank in a turn
    double roll_gain = 0.9336;       // aileron per rad of bank error
    double roll_damping = 0.08278;   // aileron per rad/s of roll rate
    double speed_gain = 0.008232;     // rad of pitch per ft/s of speed error
    double pitch_gain = 1.84;      // rad/s of pitch rate per rad of pitch error
    double pitch_rate_gain = 0.5381; // elevator per rad/s of pitch-rate error
    double pitch_rate_integral = 0.2132; // elevator per rad of accumulated pitch-rate error
    double yaw_gain = 31.95;         // rudder per rad of sideslip
    double turn_bank_over_level = 0.2; // rad a turn may bank beyond the bank its pull holds the height at
    double turn_load = 18.0;        // g: the pull of a turn (0: a level turn at the turn's bank)
    double turn_lift_used = 0.7765;   // of the wing's most lift at the turn's speed, at most
    double pull_from_bank = 0.9499;   // rad: the pull begins at this bank and is whole at the turn's bank
    double leg_flap = -0.4839;         // the flap switch on the legs (-1 reflex ... 1 camber)
    double turn_flap = -1.0;        // and in the turns
};

extern RacingPilotGains racing_pilot_gains;

// Back to the start of a run: the hands-off trim speed is measured again at the first frames.
void reset_racing_pilot();

// One frame: reads the state, sets pilot_controls. dt_s: seconds of this frame.
void racing_pilot_fly(double dt_s);
