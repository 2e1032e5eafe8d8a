#include "platform/file_places.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include "util/file_write.h"
#include "util/text_scanner.h"

#ifndef F3F_INSTALL_DATA_DIR
#define F3F_INSTALL_DATA_DIR "/usr/local/share/f3f"
#endif

FilePlaces file_places;

void reset_file_places() { file_places = FilePlaces{}; }

namespace {

bool is_file(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// Makes a folder and the folders above it that are missing.
bool make_folders(const std::string& path, std::string* why) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            *why = "cannot make the folder " + part + " (" + std::strerror(errno) + ")";
            return false;
        }
    }
    return true;
}

// The user's home folder: $HOME when it is an absolute path, else the one the user database
// gives; empty when neither does.
std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* user = getpwuid(getuid());
    if (user && user->pw_dir && user->pw_dir[0] == '/') return user->pw_dir;
    return "";
}

// $VARIABLE when it is set to an absolute path (the rule for the XDG folders), else ~/fallback;
// empty when there is no home folder to hold it.
std::string user_folder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return std::string(value) + "/f3f";
    const std::string home = home_folder();
    return home.empty() ? "" : home + "/" + fallback + "/f3f";
}

// The folder of the program itself.
std::string program_folder() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    std::string path = self;
    return path.substr(0, path.rfind('/'));
}

std::string installed_data_folder() {
    const std::string own = program_folder();
    // bin/ and libexec/f3f/ of an installed tree, the build's run folder, the configured prefix.
    const std::string candidates[] = {own + "/../share/f3f", own + "/../../share/f3f", own, F3F_INSTALL_DATA_DIR};
    // The shipped settings or the shipped racer mark it: a folder without its f3f.cfg still holds
    // the textures and the gliders.
    for (const std::string& folder : candidates)
        if (!folder.empty() && (is_file(folder + "/f3f.cfg") || is_file(folder + "/k2-f3f.air"))) {
            char real[PATH_MAX];
            return realpath(folder.c_str(), real) ? std::string(real) : folder;
        }
    return "";
}

std::string in_folder(const std::string& folder, const std::string& name) {
    if (file_places.working_folder || name.empty() || name[0] == '/') return name;
    return folder + "/" + name;
}

}  // namespace

bool choose_file_places(std::string* why) {
    reset_file_places();
    if (is_file("f3f.cfg")) {
        remove_stale_scratch_files(".");
        return true;
    }
    FilePlaces places;
    places.working_folder = false;
    places.settings = user_folder("XDG_CONFIG_HOME", ".config");
    places.runs = user_folder("XDG_DATA_HOME", ".local/share");
    places.data = installed_data_folder();
    if (places.settings.empty() || places.runs.empty()) {
        *why = "no f3f.cfg in the working folder, and no home folder for your settings and runs (HOME is not set, "
               "nor XDG_CONFIG_HOME and XDG_DATA_HOME)";
        return false;
    }
    const std::string settings = places.settings + "/f3f.cfg";
    if (!is_file(settings)) {
        if (places.data.empty() || !is_file(places.data + "/f3f.cfg")) {
            *why = "no f3f.cfg in the working folder, in " + places.settings + " or in the installed data";
            return false;
        }
        std::string text;
        if (!make_folders(places.settings, why) || !read_whole_file(places.data + "/f3f.cfg", &text, why) ||
            !replace_file(settings, text, why))
            return false;
        std::printf("First start: your settings are %s, a copy of the shipped ones.\n", settings.c_str());
    }
    // Without a runs folder the program still flies; what it would store there is said as it fails.
    std::string no_runs;
    if (!make_folders(places.runs, &no_runs))
        std::printf("Your runs cannot be kept: %s.\n", no_runs.c_str());
    std::printf("Settings in %s, runs in %s, data from %s.\n", places.settings.c_str(), places.runs.c_str(),
                places.data.empty() ? "(none found)" : places.data.c_str());
    file_places = places;
    remove_stale_scratch_files(places.settings);
    remove_stale_scratch_files(places.runs);
    return true;
}

std::string settings_file(const std::string& name) { return in_folder(file_places.settings, name); }

std::string runs_file(const std::string& name) { return in_folder(file_places.runs, name); }

std::string cache_file(const std::string& name) {
    const std::string folder = user_folder("XDG_CACHE_HOME", ".cache");
    std::string why;
    if (folder.empty() || !make_folders(folder, &why)) return "";
    return folder + "/" + name;
}

std::string settings_or_data_file(const std::string& name) {
    if (file_places.working_folder || name.empty() || name.find('/') != std::string::npos) return name;
    const std::string own = file_places.settings + "/" + name;
    if (is_file(own) || file_places.data.empty()) return own;
    return file_places.data + "/" + name;
}

std::string settings_and_data_folders(int index) {
    if (file_places.working_folder) return index == 0 ? "." : "";
    if (index == 0) return file_places.settings;
    if (index == 1) return file_places.data;
    return "";
}

std::vector<std::string> readable_files_in(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (!d) return names;
    while (const dirent* e = readdir(d)) {
        const std::string path = file_in_folder(folder, e->d_name);
        if (is_file(path) && access(path.c_str(), R_OK) == 0) names.push_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::string file_in_folder(const std::string& folder, const std::string& name) {
    return folder == "." ? name : folder + "/" + name;
}

std::vector<std::string> files_ending_in(const std::string& ending) {
    std::vector<std::string> found;
    std::string folder;
    for (int i = 0; !(folder = settings_and_data_folders(i)).empty(); ++i) {
        for (const std::string& name : readable_files_in(folder))
            if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
                std::find(found.begin(), found.end(), name) == found.end())
                found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}
