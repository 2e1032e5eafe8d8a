#include "environment/flying_site.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "environment/flow_cache.h"
#include "fdm/gear.h"
#include "settings/settings.h"

SiteFile flying_site;
SlopeFlow flying_site_flow;

namespace {
bool flown = false;

double flown_ground(double east, double* slope) { return site_ground_height(flying_site, east, slope); }
}  // namespace

bool site_file_flown() { return flown && sim_settings.location == SITE_FILE; }

void reset_flying_site() {
    flown = false;
    site_ground = nullptr;
    site_ground_highest = 0.0;
    site_start_east = 0.0;
    launch_along = launch_across = 0.0;
    flying_site = SiteFile{};
    flying_site_flow = SlopeFlow{};
}

bool load_site_file_named(const std::string& name, std::string* why) {
    reset_flying_site();
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string path = site_file_path(name);
    SiteFile site;
    SlopeFlow flow;
    why->clear();
    if (path.empty()) {
        *why = "there is no site file " + lower + ".site in the settings folder or the installed data";
    } else if (read_site_file(path, site, why)) {
        if (!site_names_match(site.name, name))
            *why = path + " is the site " + site.name + ", not " + name;
        else
            site_flow_from_cache_or_solver(path, site, flow, why);
    }
    if (!why->empty()) return false;
    flying_site = std::move(site);
    flying_site_flow = std::move(flow);
    flown = true;
    // The glider's gear meets this ground.
    site_ground = flown_ground;
    site_start_east = flying_site.safety_line - 10.4628;
    launch_along = flying_site.has_launch ? flying_site.launch_along : flying_site.pilot_along;
    launch_across = flying_site.has_launch ? flying_site.launch_across : flying_site.pilot_across;
    site_ground_highest = flying_site.profile.front().height;
    for (const SitePoint& p : flying_site.profile) site_ground_highest = std::max(site_ground_highest, p.height);
    return true;
}

void pilot_place(double* x, double* y) {
    if (site_file_flown()) {
        *x = flying_site.pilot_along;
        *y = flying_site.pilot_across;
    } else {
        *x = 0.0;
        *y = sim_settings.location == CAPE_COD ? sim_settings.rc_pilot_pos : 0.0;
    }
}

namespace {
const double default_landing_radius = 50.0;  // ft: a circle 30 m across
const double landing_behind_pilot = 100.0;   // ft: clear of the lift over the edge
}  // namespace

LandingArea landing_area() {
    if (site_file_flown()) {
        const SiteFile& s = flying_site;
        if (s.has_landing) return {s.landing_along, s.landing_across, s.landing_radius};
        // On the top behind the pilot, within the profile.
        const double back = s.profile.back().across;
        return {s.pilot_along, std::max(back, s.pilot_across - landing_behind_pilot), default_landing_radius};
    }
    // The sea cliff's plateau behind the edge; in front of the pilot on the flat fields.
    if (sim_settings.location == CAPE_COD) return {0.0, -landing_behind_pilot, default_landing_radius};
    return {0.0, landing_behind_pilot, default_landing_radius};
}

const char* ground_place_name(double x, double y) {
    int surface = SURFACE_GRASS;
    ground_under(x, y, &surface);
    if (site_file_flown()) {
        if (y <= flying_site.safety_line) return "on the top";
        double slope = 0.0;
        site_ground_height(flying_site, y, &slope);
        if (std::fabs(slope) > 0.18) return "on the face";  // steeper than about 10 degrees
    } else if (sim_settings.location == CAPE_COD) {
        if (y < 0.0) return "on the top";
        if (y <= 100.0) return "on the face";
    } else {
        return "on the field";
    }
    if (surface == SURFACE_WATER) return "in the sea";
    if (surface == SURFACE_BEACH || surface == SURFACE_SAND) return "on the beach";
    return "in the valley";
}

void load_flying_site() {
    reset_flying_site();
    SimSettings& s = sim_settings;
    if (s.location != SITE_FILE) return;
    std::string why;
    if (!load_site_file_named(s.site_name, &why)) {
        std::printf("The site %s cannot be flown: %s. Flying CAPE_COD instead.\n", s.site_name.c_str(), why.c_str());
        s.location = CAPE_COD;
    }
}

std::string location_name() {
    switch (sim_settings.location) {
    case DAVIS: return "DAVIS";
    case ZAREROZI: return "ZAREROZI";
    case SITE_FILE:
        if (site_file_flown()) return flying_site.name;
        return "CAPE_COD";
    default: return "CAPE_COD";
    }
}

double ground_under(double north, double east, int* surface) {
    if (site_file_flown()) {
        *surface = site_surface_at(flying_site, east);
        return site_ground_height(flying_site, east);
    }
    if (sim_settings.location != CAPE_COD) {
        *surface = SURFACE_GRASS;
        return 0.0;
    }
    // The sea cliff: scrub on the plateau, dune sand down the face, the beach, then the sea.
    *surface = east < 0.0 ? SURFACE_SCRUB : east <= 100.0 ? SURFACE_SAND : east <= 150.0 ? SURFACE_BEACH : SURFACE_WATER;
    return ground_height(north, east);
}
