// The site file's slope being flown (location SITE_FILE): its record and the wind's flow over it,
// read and solved once at start-up or when the menu changes the site.
#pragma once

#include <string>

#include "environment/site_file.h"
#include "environment/slope_flow.h"

extern SiteFile flying_site;
extern SlopeFlow flying_site_flow;

// location SITE_FILE and its site read and solved.
bool site_file_flown();

// Reads the site named in the settings (its file <name>.site, as named or in lower case, from the
// settings folder or the installed data) and solves its flow. A site that cannot be read or
// solved is refused whole: the message says why and the settings fall back to CAPE_COD.
void load_flying_site();

void reset_flying_site();

// The site file of that name read and solved as the site flown (site_file_flown() once location
// is SITE_FILE); false with the reason, and no site, when it cannot be.
bool load_site_file_named(const std::string& name, std::string* why);

// The ground under a field point of the site flown (ft) and its surface (SiteSurface): the site
// file's profile, the sea cliff's plateau, face, beach and sea, the flat fields' grass.
double ground_under(double north, double east, int* surface);

// Places on the ground of the site flown, in the field frame (x along the slope, y across,
// toward the wind positive): where the pilot stands and the landing area. At CAPE_COD the pilot
// stands where rc_pilot_pos puts him, at the flat fields by the start point. (Where the glider is
// thrown from is the loader's launch_along, launch_across.)
void pilot_place(double* x, double* y);
struct LandingArea {
    double x, y, radius;  // ft
};
LandingArea landing_area();
// Where a point of the ground lies, as a pilot says it: "on the top" (behind the edge), "on the
// face", "on the beach", "in the sea", "in the valley" or, at the flat fields, "on the field".
const char* ground_place_name(double x, double y);

// The name of the site flown: DAVIS, ZAREROZI, CAPE_COD or the site file's own.
std::string location_name();
