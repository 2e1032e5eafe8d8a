// Reading Record files back (the stored runs, the autopilot's and the best-run files): one sample
// a line "x height y heading pitch roll ms"; a best-run file starts with its "# best run:" header.
#pragma once

#include <string>
#include <vector>

struct RecordSample {
    double x, height, y, psi, theta, phi;  // ft, ft, ft, rad, rad, rad
    int time_ms;                           // run clock
};

struct RecordFile {
    std::vector<RecordSample> samples;
    bool has_header = false;  // a best-run file
    std::string site;         // from the header
    int wind = 0, direction = 0, time_ms = 0, penalties = 0;
    int crossings[11] = {};
};

// Reads one sample line "x height y heading pitch roll ms"; false with what is wrong when it is not
// one ("not a sample ...", "a number that is not finite", ...): seven numbers, each finite, the position within the flying field's reach (|x|, |y| up to
// 50 000 ft, the height -1000 ... 50 000 ft), angles within ±100 rad, the run clock a whole number
// of ms from 0.
bool parse_record_sample(const std::string& line, RecordSample& s, std::string* what);

// False with a message naming the file and the line when the file cannot be read, holds no
// sample, has a line that is not a sample, or a run clock that goes back.
bool read_record_file(const std::string& path, RecordFile& out, std::string* error);

// The run's legs found again from the samples by the course's rules: the run clock at each base
// crossing (entry 0 is 0) and the penalties; false when fewer than ten legs are in it.
bool legs_of_record(const RecordFile& r, int crossings[11], int* penalties);
