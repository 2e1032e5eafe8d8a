// Where the program's files live, asked by every reader and writer so that no file name is made
// twice.
//
// A working folder that holds f3f.cfg is used for everything, as it is (the development run
// folder and the tests work that way). Otherwise the pilot's own files live in the user's folders
// and survive every rebuild and reinstall:
//   settings: f3f.cfg, the calibration and the pilot's gliders in $XDG_CONFIG_HOME/f3f
//             (~/.config/f3f), f3f.cfg copied there from the shipped one on the first start;
//   runs:     scores, records, best runs, review pictures and the flight log in $XDG_DATA_HOME/f3f
//             (~/.local/share/f3f);
//   data:     what is shipped (textures, gliders, the shipped f3f.cfg) in the installed data
//             folder: beside the program's own folder in share/f3f, the program's own folder (the
//             build's run folder), or the folder the build was configured to install to.
#pragma once

#include <string>
#include <vector>

struct FilePlaces {
    bool working_folder = true;  // everything in the working folder, as named
    std::string settings;        // folders, without a trailing slash
    std::string runs;
    std::string data;
};

extern FilePlaces file_places;

// Back to the working folder for everything.
void reset_file_places();

// Chooses the places at start-up. With the user's folders: makes them when missing, copies the
// shipped f3f.cfg on the first start, and says once on the console which folders are used. False
// with the reason when there is no working f3f.cfg and no installed data to start from.
bool choose_file_places(std::string* why);

// A file of the pilot's settings folder (f3f.cfg, usb_calibration.cfg).
std::string settings_file(const std::string& name);
// A file of the pilot's runs (f3f_score.txt, Record_..., best_....rec, flight.txt).
std::string runs_file(const std::string& name);
// A file of the cache folder ($XDG_CACHE_HOME/f3f, ~/.cache/f3f), the folder made when missing;
// empty (nothing to keep) when there is no such folder and it cannot be made. Results worked out
// from a file's contents (a site's flow) are kept there, whatever folder the program runs in.
std::string cache_file(const std::string& name);
// A file the pilot may have a copy of (a glider, a texture): a path is taken as it is; a bare name
// from the settings folder when it is there, else from the installed data.
std::string settings_or_data_file(const std::string& name);
// The folders that hold files of the pilot's or the shipped (the gliders the menu lists), the
// pilot's first; one folder (".") with the working folder.
std::string settings_and_data_folders(int index);  // empty past the last
// The names of the readable plain files in a folder, sorted (links followed: a link to a folder,
// a dangling link or a loop of links is none).
std::vector<std::string> readable_files_in(const std::string& folder);
// A file of that folder named by `name`: the folder's own path for it ("." leaves the name bare).
std::string file_in_folder(const std::string& folder, const std::string& name);
// The readable files of the settings folder and of the installed data whose names end in
// `ending` (the gliders, the site files), each name once, sorted.
std::vector<std::string> files_ending_in(const std::string& ending);
