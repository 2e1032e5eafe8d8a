// Everything the force models, the rendering and the F3F task need from the integrated state.
#include <cmath>

#include "fdm/atmosphere.h"
#include "fdm/flight_model.h"
#include "fdm/generic.h"
#include "fdm/geodesy.h"

void compute_ground_track() {
    Generic& g = generic_;
    const double vn = g.v_local_v[0];
    const double eg = g.v_local_ground_v[1];
    g.ground_speed = std::sqrt(vn * vn + eg * eg);
    if (vn == 0.0 && eg == 0.0) {
        g.track_angle = 0.0;
    } else {
        g.track_angle = std::atan2(eg, vn);
        if (g.track_angle < 0.0) g.track_angle += 2.0 * pi_value;
    }
}

void compute_auxiliaries() {
    Generic& g = generic_;
    const double lat = g.geocentric_position_v[0];
    const double r = g.geocentric_position_v[2];
    const double (*t)[3] = g.local_to_body_m;

    // 1-2. Geodetic position.
    geocentric_to_geodetic(lat, r, &g.geodetic_position_v[0], &g.geodetic_position_v[2],
                           &g.sea_level_radius);
    g.geodetic_position_v[1] = g.geocentric_position_v[1] - g.earth_position_angle;

    // 3-4. Over the ground and through the air (local axes).
    g.v_local_ground_v[0] = g.v_local_v[0];
    // The ground under the aircraft turns with the earth at the aircraft's own radius: with the
    // sea-level radius a glider at rest on the 100 ft hilltop crept west at 0.007 ft/s unseen
    // by the gear.
    g.v_local_ground_v[1] = g.v_local_v[1] - earth_rotation_rate * r * latitude_trig(lat).cos;
    g.v_local_ground_v[2] = g.v_local_v[2];
    for (int k = 0; k < 3; ++k) g.v_local_air_v[k] = g.v_local_ground_v[k] - g.wind_local_v[k];

    // 5-8. Body axes, airspeed, angles of attack and sideslip.
    for (int i = 0; i < 3; ++i)
        g.v_body_air_v[i] =
            t[i][0] * g.v_local_air_v[0] + t[i][1] * g.v_local_air_v[1] + t[i][2] * g.v_local_air_v[2];
    const double u = g.v_body_air_v[0], v = g.v_body_air_v[1], w = g.v_body_air_v[2];
    g.airspeed = std::sqrt(u * u + v * v + w * w);
    // The cosines and sine follow from the velocity itself: cos α = u / √(u² + w²),
    // sin α = w / √(u² + w²), cos β = √(u² + w²) / V.
    const double in_plane = std::sqrt(u * u + w * w);
    if (u == 0.0) {
        g.alpha = 0.0;
        g.cos_alpha = 1.0;
        g.sin_alpha = 0.0;
    } else {
        g.alpha = std::atan2(w, u);
        const double inv_in_plane = 1.0 / in_plane;
        g.cos_alpha = u * inv_in_plane;
        g.sin_alpha = w * inv_in_plane;
    }
    if (g.airspeed == 0.0) {
        g.beta = 0.0;
        g.cos_beta = 1.0;
    } else {
        const double inv_airspeed = 1.0 / g.airspeed;
        g.beta = std::asin(clamp_unit(v * inv_airspeed));
        g.cos_beta = in_plane * inv_airspeed;
    }

    // 11-12. Gravity and air density.
    gravity_model(r, lat, &g.gravity);
    atmosphere_lookup(g.geodetic_position_v[2], &g.density_ratio);
    g.density = g.density_ratio * reference_density;

    // 13-14. Site and field position: the site origin is at latitude 0, longitude 0,
    // altitude 0 and the field's x axis points north.
    const double r_origin = 0.0 + g.sea_level_radius;
    g.site_position_v[0] = (g.geodetic_position_v[0] - 0.0) * r_origin;
    g.site_position_v[1] = (g.geodetic_position_v[1] - 0.0) * std::cos(0.0) * r_origin;
    g.site_position_v[2] = r - r_origin;
    g.field_position_v[0] = g.site_position_v[0];
    g.field_position_v[1] = g.site_position_v[1];
    g.field_position_v[2] = g.site_position_v[2];
}
