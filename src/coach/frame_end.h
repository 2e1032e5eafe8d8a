// What every displayed frame does besides drawing, shared by the display and f3f-sim so that
// both walk the same path: the recording sample and the replay ghost, the coach, then the line of
// the flight log (with flight_record_mode TRUE).
#pragma once

// frame_s: simulated seconds of this frame (the coach's sound file follows it). True when the
// ghost is to be drawn, with its pose (x, height, y, ψ, θ, φ).
bool end_of_frame(double frame_s, double ghost_pose[6]);
