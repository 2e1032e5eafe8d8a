#include "coach/frame_end.h"

#include "coach/coach.h"
#include "recording/recording.h"

bool end_of_frame(double frame_s, double ghost_pose[6]) {
    const bool ghost = record_and_replay_step(ghost_pose);
    coach_frame(frame_s);
    write_frame_log_line();
    return ghost;
}
