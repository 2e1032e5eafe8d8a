// Landing gear: springs, dampers and friction at the gear points in contact with the ground.
#pragma once

void gear_model();

// How hard the ground was met in the last step: the greatest speed of a gear point into the
// ground along the ground's normal, and the greatest speed of a point touching the ground
// (ft/s, relative to the ground); 0 when no point touched.
extern double contact_normal_speed;
extern double contact_speed;
// A gear point touched the ground in the last step.
extern bool gear_touching;

// Ground height (ft) of the sea-cliff profile at a point; north is ignored.
double ground_height(double north, double east);

// A site file's ground, when one is flown (set by the site's loader): its height under an east
// (across) position and its rise per ft there; its highest point. None: the Part's sites.
extern double (*site_ground)(double east, double* slope);
extern double site_ground_highest;
// Where a flight starts there (east, ft): behind its safety line as at the sea cliff.
extern double site_start_east;
// Where the glider is thrown from (field x along, y across, ft): the site's launch point (set by
// its loader; the sea cliff's edge and the flat fields' pilot's place are the origin's line).
extern double launch_along, launch_across;
