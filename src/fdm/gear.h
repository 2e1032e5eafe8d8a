// Landing gear: springs, dampers and friction at the gear points in contact with the ground.
#pragma once

void gear_model();

// Ground height (ft) of the sea-cliff profile at a point; north is ignored.
double ground_height(double north, double east);
