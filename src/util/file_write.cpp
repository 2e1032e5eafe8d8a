#include "util/file_write.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason(const std::string& what, const std::string& path, int error) {
    return what + " " + path + " (" + std::strerror(error) + ")";
}

// The file a name finally stands for: links followed one by one (the target need not exist yet).
bool resolve_links(const std::string& path, std::string* target, std::string* why) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat s;
        if (lstat(at.c_str(), &s) != 0 || !S_ISLNK(s.st_mode)) {
            *target = at;
            return true;
        }
        char buffer[PATH_MAX];
        const ssize_t n = readlink(at.c_str(), buffer, sizeof buffer - 1);
        if (n < 0) {
            *why = reason("cannot follow the link", at, errno);
            return false;
        }
        buffer[n] = '\0';
        at = buffer[0] == '/' ? std::string(buffer) : folder_of(at) + "/" + buffer;
    }
    *why = reason("cannot follow the link", path, ELOOP);
    return false;
}

bool write_all(int fd, const std::string& contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Writes `contents` to a fresh scratch file beside `target`, flushed to the disk, with `mode`.
// The scratch file's name goes to *scratch; nothing is left behind on failure.
bool write_scratch(const std::string& target, const std::string& contents, mode_t mode, std::string* scratch,
                   std::string* why) {
    std::string name = target + ".XXXXXX";
    const int fd = mkstemp(&name[0]);
    if (fd < 0) {
        *why = reason("cannot write in the folder of", target, errno);
        return false;
    }
    bool ok = fchmod(fd, mode) == 0 && write_all(fd, contents) && fsync(fd) == 0;
    const int error = errno;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(name.c_str());
        *why = reason("cannot write", target, error ? error : EIO);
        return false;
    }
    *scratch = name;
    return true;
}

void sync_folder(const std::string& file) {
    const int fd = open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool replace_file(const std::string& path, const std::string& contents, std::string* why) {
    std::string target;
    if (!resolve_links(path, &target, why)) return false;
    mode_t mode = new_file_mode();
    struct stat s;
    if (stat(target.c_str(), &s) == 0) {
        if (!S_ISREG(s.st_mode)) {
            *why = path + " is not a plain file";
            return false;
        }
        // No write bit at all counts as read-only even for root, who could write it anyway.
        if ((s.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) {
            *why = path + " is read-only";
            return false;
        }
        mode = s.st_mode & 07777;
    }
    std::string scratch;
    if (!write_scratch(target, contents, mode, &scratch, why)) return false;
    if (rename(scratch.c_str(), target.c_str()) != 0) {
        *why = reason("cannot replace", path, errno);
        unlink(scratch.c_str());
        return false;
    }
    sync_folder(target);
    return true;
}

bool create_new_file(const std::string& path, const std::string& contents, std::string* used, std::string* why) {
    std::string scratch;
    if (!write_scratch(path, contents, new_file_mode(), &scratch, why)) return false;
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    const bool has_ext = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
    const std::string stem = has_ext ? path.substr(0, dot) : path, ext = has_ext ? path.substr(dot) : "";
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? path : stem + "_" + std::to_string(n) + ext;
        // link() never replaces a file: a name taken meanwhile is simply the next one tried.
        if (link(scratch.c_str(), name.c_str()) == 0) {
            unlink(scratch.c_str());
            sync_folder(name);
            *used = name;
            return true;
        }
        if (errno != EEXIST) {
            *why = reason("cannot write", name, errno);
            unlink(scratch.c_str());
            return false;
        }
    }
    unlink(scratch.c_str());
    *why = "no free name for " + path;
    return false;
}

bool append_line(const std::string& path, const std::string& line, std::string* why) {
    const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT, 0666);
    if (fd < 0) {
        *why = reason("cannot open", path, errno);
        return false;
    }
    std::string text = line;
    struct stat s;
    char last = '\n';
    if (fstat(fd, &s) == 0 && s.st_size > 0 && pread(fd, &last, 1, s.st_size - 1) == 1 && last != '\n')
        text.insert(text.begin(), '\n');
    bool ok = write_all(fd, text);
    const int error = errno;
    ok = close(fd) == 0 && ok;
    if (!ok) *why = reason("cannot write", path, error ? error : EIO);
    return ok;
}
