// The F3F coach: the base calls of a real contest on the sound device, the best run of the site
// and wind as the ghost and as the run to beat, the splits at each base and the table of the
// legs after the finish. It watches the F3F run once per frame (events in) and gives cues and
// texts (out).
#pragma once

extern char coach_split_text[64];   // beside the leg line: the difference to the best run here
extern int coach_split_ahead;       // at the last base: 1 ahead of the best run, -1 behind, 0 level
const int coach_table_rows = 14;
extern char coach_table[coach_table_rows][96];  // after the finish: the legs against the best run
extern int coach_table_count;       // rows in use; 0 while there is no table
extern int coach_new_best;          // the finished run became the best run

void reset_coach();

// Start-up, after the F3F run is reset: opens the sound device (when the settings ask for
// sound) and reads the best run of the site and wind.
void coach_start();

// Once per frame, after the recording step: cues for what happened in the run since the last
// frame, the splits, the best run at the finish; then the sound of the frame (frame_s seconds
// of simulated time, for a file).
void coach_frame(double frame_s);

// At the end: the sound device closed (a WAV file gets its sizes).
void coach_stop();
