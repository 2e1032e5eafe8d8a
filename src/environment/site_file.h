// A slope site as data: a `*.site` file names the site, the slope's cross-section across the wind
// (extruded along the slope), the surface of each stretch, the pilot's place, the bases, the
// safety line and what stands at the ends. The simulation reads it; the drawing reads the record.
//
// Across is the field's y: positive in front of the slope (toward the wind, the sea or the valley
// floor), negative behind it (the plateau). Along is the field's x, the course's direction.
#pragma once

#include <string>
#include <vector>

enum SiteSurface { SURFACE_WATER, SURFACE_BEACH, SURFACE_SAND, SURFACE_GRASS, SURFACE_SCRUB, SURFACE_ROCK, site_surface_count };

// The file's word for a surface ("water", "beach", ...).
const char* site_surface_word(int surface);

struct SitePoint {
    double across, height;  // ft
    int surface;            // SiteSurface of the stretch from this point to the next
};

const double default_sun_azimuth = 200.0;     // degrees: early afternoon, from the south-south-west
const double default_sun_elevation = 45.0;
const double default_haze_distance = 6000.0;  // ft

// Objects scattered over a surface (`scatter SURFACE DENSITY`, per 10 000 ft²): bushes on grass
// and scrub, rocks on rock, sand and beach.
struct SiteScatter {
    int surface;
    double density;
};

struct SiteFile {
    std::string name;                // one word: letters, digits and '_'
    double length = 0.0;             // ft of slope along the course
    double reach = 0.0;              // ft the far ground reaches from the course's centre
    std::vector<SitePoint> profile;  // from far in front to far behind: across strictly falling
    double corner_radius = 0.0;      // ft: the flow's rounding of convex corners (0: none)
    double pilot_across = 0.0, pilot_along = 0.0;
    double base_distance = 0.0;      // ft between the bases, centred on along 0
    double markers_across = 0.0;     // where the base markers stand
    double safety_line = 0.0;        // across: the line the glider must not cross toward the land
    // Where the glider is thrown from (`launch ACROSS ALONG`; the pilot's place when the file has
    // none) and the landing area, a circle on the ground (`landing ACROSS ALONG RADIUS`; when the
    // file has none, 100 ft behind the pilot, 50 ft in radius).
    // The sun (`sun AZIMUTH ELEVATION`, degrees: from north clockwise, above the horizon) and the
    // haze (`haze DISTANCE`: ft at which the ground is half lost in it), with defaults.
    double sun_azimuth = default_sun_azimuth, sun_elevation = default_sun_elevation;
    double haze_distance = default_haze_distance;
    std::vector<SiteScatter> scatter;
    bool has_launch = false;
    double launch_across = 0.0, launch_along = 0.0;
    bool has_landing = false;
    double landing_across = 0.0, landing_along = 0.0, landing_radius = 0.0;
    // Pictures standing at the ends of the ground along the slope (left: at +along, on the pilot's
    // left facing the wind), or empty: each spans across from 600 ft behind the safety line to 900
    // ft in front and from 10 ft under the lowest ground to 20 % over the highest.
    std::string backdrop_left, backdrop_right;
};

// Reads a site file; false with a message naming the file, the line and what is wrong (the site
// is then refused whole). Every key but the backdrops must be there.
bool read_site_file(const std::string& path, SiteFile& out, std::string* error);

// The ground's height under an across position: the profile's straight stretches, level beyond
// its ends; with `slope`, its rise per ft of across there.
double site_ground_height(const SiteFile& site, double across, double* slope = nullptr);
// The surface of the ground under an across position (beyond the profile's ends, its end's).
int site_surface_at(const SiteFile& site, double across);
// The across limits of the straight stretch of ground under `across` (beyond the profile's ends,
// the level ground out to `far`).
void site_stretch_at(const SiteFile& site, double across, double far, double* back, double* front);
