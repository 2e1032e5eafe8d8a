// Writing the pilot's files so that nothing is lost: a file is written whole as a scratch file
// in its own folder, flushed to the disk and only then renamed over the old one, so a full disk
// or a crash leaves the old file as it was.
#pragma once

#include <string>

// Replaces the file at `path` with `contents`. A symbolic link is written through to its target;
// a file that exists keeps its mode; a file without write permission is refused. False with the
// reason (naming the file) when nothing was replaced.
bool replace_file(const std::string& path, const std::string& contents, std::string* why);

// Writes a new file that replaces none: `path` itself, or when that name is taken `stem_2.ext`,
// `stem_3.ext`, ... The name used goes to *used. False with the reason when nothing was written.
bool create_new_file(const std::string& path, const std::string& contents, std::string* used, std::string* why);

// Appends one line to a text file (created when missing), first ending an unfinished last line
// so the new line stands on its own. False with the reason.
bool append_line(const std::string& path, const std::string& line, std::string* why);
