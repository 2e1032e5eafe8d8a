#include "environment/flow_cache.h"

#include <cstdio>
#include <cstring>

#include "platform/file_places.h"
#include "util/file_write.h"
#include "util/text_scanner.h"

int slope_flow_solves = 0;

namespace {
const char magic[8] = {'F', '3', 'F', 'F', 'L', 'O', 'W', '\n'};
const std::size_t most_cells = std::size_t(1) << 24;  // far beyond any grid the solver makes
const std::size_t most_cache_bytes = std::size_t(1) << 28;

// The file's bytes, written and read in order.
struct Bytes {
    std::string data;
    std::size_t at = 0;
    bool ok = true;
    template <typename T>
    void put(const T& v) { data.append(reinterpret_cast<const char*>(&v), sizeof v); }
    template <typename T>
    void put_all(const std::vector<T>& v) {
        put(std::uint64_t(v.size()));
        if (!v.empty()) data.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
    }
    template <typename T>
    T get() {
        T v{};
        if (!ok || data.size() - at < sizeof v) {
            ok = false;
            return v;
        }
        std::memcpy(&v, data.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
    template <typename T>
    void get_all(std::vector<T>& v) {
        const std::uint64_t n = get<std::uint64_t>();
        if (!ok || n > most_cells || (data.size() - at) / sizeof(T) < n) {
            ok = false;
            return;
        }
        v.resize(std::size_t(n));
        if (n) std::memcpy(v.data(), data.data() + at, std::size_t(n) * sizeof(T));
        at += std::size_t(n) * sizeof(T);
    }
};

std::string hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}
}  // namespace

std::uint64_t text_hash(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

std::string flow_cache_path(const std::string& site_text) {
    return cache_file("flow-" + hex(text_hash(site_text)) + "-v" + std::to_string(slope_flow_solver_version) + ".bin");
}

bool write_flow_cache(const std::string& path, const std::string& site_text, const SlopeFlow& flow, std::string* why) {
    Bytes b;
    b.data.append(magic, sizeof magic);
    b.put(slope_flow_solver_version);
    b.put(text_hash(site_text));
    b.put(std::uint64_t(site_text.size()));
    b.put_all(flow.across);
    b.put_all(flow.above);
    b.put_all(flow.u);
    b.put_all(flow.w);
    b.put_all(flow.upstream);
    b.put(std::int64_t(flow.panel_count));
    b.put(flow.blend_across);
    b.put(flow.blend_above);
    b.put(std::uint64_t(flow.separations.size()));
    for (const FlowSeparation& s : flow.separations) {
        for (double v : {s.crest_across, s.crest_height, s.relief, s.bubble_length, s.bubble_height, s.lee_length}) b.put(v);
    }
    b.put(text_hash(b.data));
    return replace_file(path, b.data, why);
}

bool read_flow_cache(const std::string& path, const std::string& site_text, SlopeFlow& out) {
    Bytes b;
    std::string why;
    if (path.empty() || !read_whole_file(path, &b.data, &why, most_cache_bytes)) return false;
    // The checksum over everything before it, first: a file cut short or changed is not read on.
    if (b.data.size() < sizeof magic + sizeof(std::uint64_t)) return false;
    std::uint64_t sum;
    std::memcpy(&sum, b.data.data() + b.data.size() - sizeof sum, sizeof sum);
    b.data.resize(b.data.size() - sizeof sum);
    if (sum != text_hash(b.data) || b.data.compare(0, sizeof magic, magic, sizeof magic) != 0) return false;
    b.at = sizeof magic;
    if (b.get<std::uint32_t>() != slope_flow_solver_version || b.get<std::uint64_t>() != text_hash(site_text) ||
        b.get<std::uint64_t>() != site_text.size())
        return false;
    SlopeFlow flow;
    b.get_all(flow.across);
    b.get_all(flow.above);
    b.get_all(flow.u);
    b.get_all(flow.w);
    b.get_all(flow.upstream);
    flow.panel_count = int(b.get<std::int64_t>());
    flow.blend_across = b.get<double>();
    flow.blend_above = b.get<double>();
    const std::uint64_t separations = b.get<std::uint64_t>();
    if (!b.ok || separations > 1000) return false;
    for (std::uint64_t k = 0; k < separations; ++k) {
        FlowSeparation s;
        for (double* v : {&s.crest_across, &s.crest_height, &s.relief, &s.bubble_length, &s.bubble_height, &s.lee_length})
            *v = b.get<double>();
        flow.separations.push_back(s);
    }
    const std::size_t cells = flow.across.size() * flow.above.size();
    if (!b.ok || b.at != b.data.size() || flow.across.size() < 2 || flow.above.size() < 2 || flow.u.size() != cells ||
        flow.w.size() != cells || flow.upstream.size() != cells)
        return false;
    out = std::move(flow);
    return true;
}

bool site_flow_from_cache_or_solver(const std::string& path, const SiteFile& site, SlopeFlow& flow, std::string* why) {
    std::string text, unread;
    if (!read_whole_file(path, &text, &unread)) text.clear();
    const std::string cache = text.empty() ? "" : flow_cache_path(text);
    if (read_flow_cache(cache, text, flow)) return true;
    std::printf("Working out the wind's flow over %s (kept for the next start)...\n", site.name.c_str());
    std::fflush(stdout);
    if (!compute_slope_flow(site, flow, why)) return false;
    ++slope_flow_solves;
    std::string not_kept;
    if (!cache.empty() && !write_flow_cache(cache, text, flow, &not_kept))
        std::printf("The flow over %s is not kept: %s.\n", site.name.c_str(), not_kept.c_str());
    return true;
}
