// The wind's flow over a site file's slope, kept between starts: per unit wind it depends only on
// the site file's contents and on the solver, so a flow worked out once is read back from the
// cache folder at every later start (the program, f3f-sim and f3f-review alike). A cache file is
// named by a hash of the contents and holds the whole contents' hash, their length, the solver's
// version and a checksum of itself: anything that does not match is solved again, never trusted.
#pragma once

#include <cstdint>
#include <string>

#include "environment/slope_flow.h"

// Bumped whenever the solver's results change: the flows kept before are solved again.
const std::uint32_t slope_flow_solver_version = 1;

// The 64-bit FNV-1a hash of a text.
std::uint64_t text_hash(const std::string& text);

// The cache file of a site file's contents (empty when there is no cache folder).
std::string flow_cache_path(const std::string& site_text);
// The flow kept for these contents at `path`; false when there is none or it is damaged.
bool read_flow_cache(const std::string& path, const std::string& site_text, SlopeFlow& flow);
// Keeps the flow worked out from these contents; false with the reason when it cannot.
bool write_flow_cache(const std::string& path, const std::string& site_text, const SlopeFlow& flow, std::string* why);

// The flow over a site read from `path`: read from the cache, or solved (said on the console) and
// kept there. False with the reason when it cannot be solved.
bool site_flow_from_cache_or_solver(const std::string& path, const SiteFile& site, SlopeFlow& flow, std::string* why);

// Flows solved (not read from the cache) since the program started.
extern int slope_flow_solves;
