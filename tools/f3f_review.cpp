// f3f-review: a picture of a stored run (a Record file or a best-run file) as a coach would
// show it.
//
//   f3f-review RECORD [--best FILE] [-o OUT.png] [--size WxH] [--site NAME]
#include <cstdio>
#include <string>

#include "review/run_review.h"

namespace {
int usage(const char* problem) {
    std::fprintf(stderr, "f3f-review: %s\nusage: f3f-review RECORD [--best FILE] [-o OUT.png] [--size WxH] [--site NAME]\n",
                 problem);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string record, best_path, out, site;
    ReviewOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--best") {
            const char* v = value();
            if (!v) return usage("--best needs a file");
            best_path = v;
        } else if (a == "-o") {
            const char* v = value();
            if (!v) return usage("-o needs a file");
            out = v;
        } else if (a == "--site") {
            const char* v = value();
            if (!v) return usage("--site needs a name");
            site = v;
            if (site != "DAVIS" && site != "ZAREROZI" && site != "CAPE_COD")
                return usage(("--site takes DAVIS, ZAREROZI or CAPE_COD (not " + site + ")").c_str());
        } else if (a == "--size") {
            const char* v = value();
            char tail = 0;
            if (!v || std::sscanf(v, "%dx%d%c", &options.width, &options.height, &tail) != 2 || options.width < 320 ||
                options.height < 240 || options.width > 8000 || options.height > 8000)
                return usage("--size takes WxH, from 320x240 to 8000x8000");
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else if (record.empty()) {
            record = a;
        } else {
            return usage("only one record");
        }
    }
    if (record.empty()) return usage("a record is needed");
    if (out.empty()) {
        const auto dot = record.rfind('.'), slash = record.rfind('/');
        out = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? record.substr(0, dot) : record) + ".png";
    }
    options.site = site;
    RecordFile run, best;
    std::string error;
    if (!read_record_file(record, run, &error)) {
        std::fprintf(stderr, "f3f-review: %s; no picture written.\n", error.c_str());
        return 1;
    }
    if (!best_path.empty() && !read_record_file(best_path, best, &error)) {
        std::fprintf(stderr, "f3f-review: %s; no picture written.\n", error.c_str());
        return 1;
    }
    if (!draw_review(run, best_path.empty() ? nullptr : &best, options, record, out, &error)) {
        std::fprintf(stderr, "f3f-review: %s\n", error.c_str());
        return 1;
    }
    std::printf("Review of %s written to %s\n", record.c_str(), out.c_str());
    return 0;
}
