/*
 * Turns a site's text file into a checked SiteFile record and answers questions about the ground
 * from its profile. Reading goes key by key: each key's values are parsed from the rest of its own
 * line, the points of the profile are gathered in an inner loop, and the rules that tie several
 * values together are tested once the whole file is in. The first failure writes one message and
 * ends the reading, and the caller's record is replaced only on success. The ground queries lean
 * on what the reading enforces, that points fall strictly across, so they can bisect and divide by
 * a stretch's width.
 */
#include "environment/site_file.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "util/text_scanner.h"

namespace {

// Indexed by SiteSurface, so the order must match the enum: the position where a word is found is
// stored as the surface.
const char* const surface_words[site_surface_count] = {"water", "beach", "sand", "grass", "scrub", "rock"};
const int most_points = 2000;

// A key with a single number: the member it fills and its inclusive limits.
struct NumberKey {
    const char* key;
    double SiteFile::*field;
    double least, most;
};
// Every key here is required. A row added to the table is parsed, range-checked and demanded
// without further code, as long as the table fits in the `seen` array of read().
const NumberKey number_keys[] = {
    {"length", &SiteFile::length, 100.0, 50000.0},
    {"reach", &SiteFile::reach, 1000.0, 100000.0},
    {"corner_radius", &SiteFile::corner_radius, 0.0, 500.0},
    {"bases", &SiteFile::base_distance, 50.0, 2000.0},
    {"markers", &SiteFile::markers_across, -100000.0, 100000.0},
    {"safety_line", &SiteFile::safety_line, -100000.0, 100000.0},
};

// Parses one file. Each step returns false once fail() has written the message, and callers pass
// that straight up, so the first error is the one reported.
class Reader {
public:
    Reader(const std::string& path, std::string* error) : path_(path), error_(error) {}

    bool fail(int line, const std::string& what) {
        char at[32] = "";
        if (line > 0) std::snprintf(at, sizeof at, " line %d", line);
        *error_ = path_ + at + ": " + what;
        return false;
    }

    // The next number of a line's values; false (with the message) when there is none or it is
    // not a finite number.
    bool number(TextScanner& values, int line, const char* what, double* out) {
        double v;
        std::string word;
        const bool any = values.peek_word(word);  // the value as written, for a message
        if (!values.read_double(v) || !values.at_blank_or_end()) {
            if (any) return fail(line, std::string(what) + " is not a number (it is " + word + ")");
            return fail(line, std::string(what) + " is missing");
        }
        if (!std::isfinite(v)) return fail(line, std::string(what) + " is not a finite number");
        *out = v;
        return true;
    }

    // The values of the key just read: the rest of its line.
    static TextScanner values_of(TextScanner& in) {
        // A scanner of its own for the line keeps a missing value from being filled by the next
        // line's key. Words left after the values are dropped with it, so "length 500 ft" reads as
        // 500.
        TextScanner values;
        values.load_text(in.rest_of_line());
        return values;
    }

    // Keys may come in any order, so completeness and the rules between values wait until the loop
    // ends. A repeated key overwrites the earlier value, except that scatter lines add up and a
    // second profile is refused. On failure `s` may be left half filled.
    bool read(SiteFile& s) {
        TextScanner in;
        std::string why;
        if (!in.load_file(path_, &why)) {
            *error_ = why;
            return false;
        }
        s = SiteFile{};
        // Marks rows of number_keys by their index, so its size must be at least the table's.
        bool seen[16] = {};
        bool profile = false, pilot = false;
        std::string word;
        while (in.read_word(word)) {
            // Taken before the rest of the line is consumed, so that messages name the line the
            // key stands on.
            const int line = in.line_number();
            bool known = false;
            for (const NumberKey& k : number_keys) {
                if (word != k.key) continue;
                known = true;
                double v;
                TextScanner values = values_of(in);
                if (!number(values, line, k.key, &v)) return false;
                if (!(v >= k.least && v <= k.most)) {
                    char range[96];
                    std::snprintf(range, sizeof range, "%s must be from %g to %g (it is %g)", k.key, k.least, k.most, v);
                    return fail(line, range);
                }
                s.*k.field = v;
                // `k` is a reference into the table, which makes the pointer difference its row
                // number; a copy of the row would break this.
                seen[&k - number_keys] = true;
            }
            if (known) continue;
            if (word == "name") {
                TextScanner values = values_of(in);
                if (!values.read_word(s.name)) return fail(line, "name is missing");
                // The cast matters: isalnum is undefined for a negative char, which a non-ASCII
                // byte can be.
                for (char c : s.name)
                    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                        return fail(line, "the name is one word of letters, digits and _ (it is " + s.name + ")");
                if (s.name.size() > 40) return fail(line, "the name is longer than 40 characters");
            } else if (word == "pilot") {
                TextScanner values = values_of(in);
                if (!number(values, line, "the pilot's place across", &s.pilot_across) ||
                    !number(values, line, "the pilot's place along", &s.pilot_along))
                    return false;
                pilot = true;
            } else if (word == "scatter") {
                TextScanner values = values_of(in);
                std::string surface;
                // Surface -1 marks a word not yet matched; it must not reach the record, where it
                // would be used as a SiteSurface.
                SiteScatter sc{-1, 0.0};
                if (!values.read_word(surface)) return fail(line, "scatter names no surface");
                for (int k = 0; k < site_surface_count; ++k)
                    if (surface == surface_words[k]) sc.surface = k;
                if (sc.surface < 0) return fail(line, "the surface " + surface + " is not water, beach, sand, grass, scrub or rock");
                if (!number(values, line, "the scatter's density", &sc.density)) return false;
                if (!(sc.density >= 0.0 && sc.density <= 100.0))
                    return fail(line, "the scatter's density must be from 0 to 100 objects per 10000 square feet");
                s.scatter.push_back(sc);
            } else if (word == "sun") {
                TextScanner values = values_of(in);
                if (!number(values, line, "the sun's azimuth", &s.sun_azimuth) ||
                    !number(values, line, "the sun's elevation", &s.sun_elevation))
                    return false;
                if (!(s.sun_azimuth >= 0.0 && s.sun_azimuth <= 360.0)) return fail(line, "the sun's azimuth must be from 0 to 360 degrees");
                if (!(s.sun_elevation >= 1.0 && s.sun_elevation <= 90.0))
                    return fail(line, "the sun's elevation must be from 1 to 90 degrees");
            } else if (word == "haze") {
                TextScanner values = values_of(in);
                if (!number(values, line, "the haze's distance", &s.haze_distance)) return false;
                if (!(s.haze_distance >= 500.0 && s.haze_distance <= 1000000.0))
                    return fail(line, "the haze's distance must be from 500 to 1000000 ft");
            } else if (word == "launch") {
                TextScanner values = values_of(in);
                if (!number(values, line, "the launch point across", &s.launch_across) ||
                    !number(values, line, "the launch point along", &s.launch_along))
                    return false;
                // The flag tells a launch point given as 0 0 from none given, since both leave
                // zeros in the fields.
                s.has_launch = true;
            } else if (word == "landing") {
                TextScanner values = values_of(in);
                if (!number(values, line, "the landing area's centre across", &s.landing_across) ||
                    !number(values, line, "the landing area's centre along", &s.landing_along) ||
                    !number(values, line, "the landing area's radius", &s.landing_radius))
                    return false;
                if (!(s.landing_radius >= 5.0 && s.landing_radius <= 1000.0))
                    return fail(line, "the landing area's radius must be from 5 to 1000 ft");
                s.has_landing = true;
            } else if (word == "backdrop_left" || word == "backdrop_right") {
                std::string& name = word == "backdrop_left" ? s.backdrop_left : s.backdrop_right;
                TextScanner values = values_of(in);
                if (!values.read_word(name)) return fail(line, word + " names no picture");
            } else if (word == "profile") {
                if (profile) return fail(line, "a second profile");
                profile = true;
                // Drops anything after the word, which the point loop would otherwise take for a
                // profile line.
                in.rest_of_line();
                if (!read_profile(in, s)) return false;
            } else {
                // The whole line goes, so that a key's name inside a remark is not taken for a
                // key. A misspelt required key also lands here and is then reported as missing.
                in.rest_of_line();  // a remark
            }
        }
        if (s.name.empty()) return fail(0, "the site has no name");
        for (const NumberKey& k : number_keys)
            if (!seen[&k - number_keys]) return fail(0, std::string("there is no ") + k.key + " line");
        if (!profile) return fail(0, "there is no profile");
        if (!pilot) return fail(0, "there is no pilot line");
        return check(s);
    }

    // Takes over the scanner after the `profile` line and hands it back after `end_profile`.
    // Remarks are not allowed in between: any other word than `point` is an error.
    bool read_profile(TextScanner& in, SiteFile& s) {
        std::string word;
        while (in.read_word(word)) {
            const int line = in.line_number();
            if (word == "end_profile") {
                in.rest_of_line();
                return true;
            }
            if (word == "profile") return fail(line, "a second profile inside the first");
            if (word != "point") return fail(line, "a profile line is point ACROSS HEIGHT SURFACE, or end_profile (it is " + word + ")");
            SitePoint p{};
            TextScanner values = values_of(in);
            if (!number(values, line, "the point's distance across", &p.across) ||
                !number(values, line, "the point's height", &p.height))
                return false;
            std::string surface;
            if (!values.read_word(surface)) return fail(line, "the point's surface is missing");
            p.surface = -1;
            for (int k = 0; k < site_surface_count; ++k)
                if (surface == surface_words[k]) p.surface = k;
            if (p.surface < 0) return fail(line, "the surface " + surface + " is not water, beach, sand, grass, scrub or rock");
            if (!(std::fabs(p.across) <= 100000.0)) return fail(line, "the point is farther than 100000 ft across");
            if (!(p.height >= -1000.0 && p.height <= 5000.0)) return fail(line, "the point's height must be from -1000 to 5000 ft");
            // Strict falling rules out two points at the same across, so a vertical cliff needs a
            // small step: after 120, another 120 is refused and 119.5 is taken. The height and
            // slope divisions depend on it.
            if (!s.profile.empty() && !(p.across < s.profile.back().across))
                return fail(line, "the points go from far in front to far behind: each is less far across than the one before");
            // Tested before the point is added, so the 2000th is accepted and the 2001st refused.
            if (int(s.profile.size()) == most_points) return fail(line, "a profile holds at most 2000 points");
            s.profile.push_back(p);
        }
        return fail(in.line_number(), "the profile has no end_profile");
    }

    // Rules between values, which need the complete record. The ends of the profile count as
    // inside it.
    bool check(const SiteFile& s) {
        if (s.profile.size() < 2) return fail(0, "the profile needs at least two points");
        const double front = s.profile.front().across, back = s.profile.back().across;
        const auto inside = [&](double a) { return a <= front && a >= back; };
        if (!inside(s.safety_line)) return fail(0, "the safety line is outside the profile");
        if (!inside(s.markers_across)) return fail(0, "the base markers stand outside the profile");
        if (!inside(s.pilot_across)) return fail(0, "the pilot stands outside the profile");
        if (!(s.pilot_across <= s.safety_line)) return fail(0, "the pilot stands in front of the safety line");
        // Along is measured from the middle of the slope, so a length of 1000 allows -500 to 500.
        if (!(std::fabs(s.pilot_along) <= 0.5 * s.length)) return fail(0, "the pilot stands beyond the slope's length");
        if (s.has_launch && !inside(s.launch_across)) return fail(0, "the launch point is outside the profile");
        if (s.has_launch && !(std::fabs(s.launch_along) <= 0.5 * s.length))
            return fail(0, "the launch point is beyond the slope's length");
        // Only the centre is held to the profile; the circle itself may reach past its end.
        if (s.has_landing && !inside(s.landing_across)) return fail(0, "the landing area's centre is outside the profile");
        if (s.has_landing && !(std::fabs(s.landing_along) <= 0.5 * s.length))
            return fail(0, "the landing area's centre is beyond the slope's length");
        if (!(s.base_distance < s.length)) return fail(0, "the bases are farther apart than the slope is long");
        if (!(s.reach >= 0.5 * s.length)) return fail(0, "the ground reaches less far than the slope's ends");
        return true;
    }

private:
    std::string path_;
    // Not owned; it is written without a null test and only on failure.
    std::string* error_;
};

}  // namespace

// An index outside the enum gives an empty string, never null.
const char* site_surface_word(int surface) {
    return surface >= 0 && surface < site_surface_count ? surface_words[surface] : "";
}

// Reads into a local record so that `out` keeps its former contents when the file is refused.
bool read_site_file(const std::string& path, SiteFile& out, std::string* error) {
    SiteFile read;
    Reader reader(path, error);
    if (!reader.read(read)) return false;
    out = std::move(read);
    return true;
}

namespace {
// The stretch holding `across`, strictly inside the profile: the index of its front point (points
// fall across), by bisection.
std::size_t stretch_index(const std::vector<SitePoint>& p, double across) {
    // Keeps p[low].across >= across > p[high].across until the two are neighbours. With points at
    // 300, 100, 0 and -200, across 50 moves low to 1, then high to 2, and returns 1. A position
    // exactly on a point belongs to the stretch behind it.
    std::size_t low = 0, high = p.size() - 1;
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        if (p[mid].across >= across) low = mid;
        else high = mid;
    }
    return low;
}
}  // namespace

double site_ground_height(const SiteFile& site, double across, double* slope) {
    const std::vector<SitePoint>& p = site.profile;
    // Set first so that the early returns, for an empty profile and the level ground at and beyond
    // the ends, report no slope.
    if (slope) *slope = 0.0;
    if (p.empty()) return 0.0;
    if (across >= p.front().across) return p.front().height;
    if (across <= p.back().across) return p.back().height;
    const std::size_t low = stretch_index(p, across), high = low + 1;
    // The fraction of the way back from the front point. From (100, 0) to (0, 50), across 25 gives
    // f = 0.75, height 37.5 and slope -0.5: ground rising toward the back has a negative slope.
    const double f = (p[low].across - across) / (p[low].across - p[high].across);
    if (slope) *slope = (p[high].height - p[low].height) / (p[high].across - p[low].across);
    return p[low].height + f * (p[high].height - p[low].height);
}

// At a bend the surface is that of the stretch behind it; the last point's surface serves only
// from the back end on.
int site_surface_at(const SiteFile& site, double across) {
    const std::vector<SitePoint>& p = site.profile;
    if (p.empty()) return SURFACE_GRASS;
    if (across >= p.front().across) return p.front().surface;
    if (across <= p.back().across) return p.back().surface;
    return p[stretch_index(p, across)].surface;
}

// Starts from the widest limits and narrows them: at or beyond an end of the profile one limit
// moves to that end and the other stays at `far`. An empty profile leaves both at plus and minus
// `far`.
void site_stretch_at(const SiteFile& site, double across, double far, double* back, double* front) {
    const std::vector<SitePoint>& p = site.profile;
    *back = -far;
    *front = far;
    if (p.empty()) return;
    if (across >= p.front().across) {
        *back = p.front().across;
        return;
    }
    if (across <= p.back().across) {
        *front = p.back().across;
        return;
    }
    const std::size_t k = stretch_index(p, across);
    *front = p[k].across;
    *back = p[k + 1].across;
}
