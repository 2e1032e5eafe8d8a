// The flight log flight.txt: one line per displayed frame with the height, ground speed and
// track shown on screen, written in flight-recording mode.
#pragma once

const char* const flight_log_name = "flight.txt";

// Opens flight.txt for writing; when it cannot be opened says so and the lines are skipped.
void open_flight_log();
void write_flight_log_line(double height, double ground_speed, double track_angle);
void close_flight_log();
