#include "input/model_memory.h"

#include <algorithm>

#include "input/controls.h"
#include "input/usb_input.h"

ModelMemory model_memory;

void reset_model_memory() { model_memory = ModelMemory{}; }

namespace {
const float radians_per_degree = 0.017453292519943295f;
}  // namespace

SurfaceControls surfaces_from_sticks(const PilotControls& s, const ModelMemory& m) {
    SurfaceControls out;
    out.elevator = std::min(shape_control(s.elevator, m.expo_elevator, m.rate_elevator), 0.005f * m.elevator_down_limit);
    out.aileron = shape_control(s.aileron, m.expo_aileron, m.rate_aileron);
    out.rudder = shape_control(s.rudder, m.expo_rudder, m.rate_rudder) + 0.01f * m.aileron_rudder * out.aileron;
    out.throttle = s.throttle;
    // The flap switch: reflex below neutral, camber above, in between in proportion.
    const float flap = std::clamp(s.flap, -1.0f, 1.0f);
    float flap_deg = flap < 0.0f ? -flap * m.reflex : flap * m.camber;
    // Snap-flap: flaps down with up elevator (negative stick) past the dead band.
    const float band = 0.005f * std::clamp(m.snap_deadband, 0.0f, 99.0f);  // of the half travel 0.5
    const float pull = -s.elevator;
    if (m.snap_flap != 0.0f && pull > band) flap_deg += m.snap_flap * std::min(1.0f, (pull - band) / (0.5f - band));
    const float droop_deg = 0.01f * m.camber_aileron * flap_deg;
    // Crow: flaps down, ailerons up, the elevator holding the trim.
    float crow = std::clamp(s.crow, 0.0f, 1.0f);
    if (m.crow_on_throttle) crow = std::max(crow, std::clamp(s.throttle, 0.0f, 1.0f));
    if (m.crow_flap == 0.0f && m.crow_aileron == 0.0f) crow = 0.0f;  // a glider without crow
    out.elevator += crow * m.crow_elevator;
    out.flap = (flap_deg + crow * m.crow_flap) * radians_per_degree;
    out.droop = (droop_deg - crow * m.crow_aileron) * radians_per_degree;
    out.crow = crow;
    out.crow_flap = crow * m.crow_flap * radians_per_degree;
    out.crow_droop = -crow * m.crow_aileron * radians_per_degree;
    if (m.crow_on_throttle) out.throttle = 0.0f;  // the lever is the crow's, no motor's
    return out;
}

float stick_for_surface(float surface, float expo_percent, float rate_percent) {
    if (rate_percent <= 0.0f) return 0.0f;
    // The curve rises from -0.5 to 0.5 over the stick: halved until it is found.
    float low = -0.5f, high = 0.5f;
    for (int i = 0; i < 24; ++i) {
        const float mid = 0.5f * (low + high);
        (shape_control(mid, expo_percent, rate_percent) < surface ? low : high) = mid;
    }
    return 0.5f * (low + high);
}

void apply_model_memory() { surface_controls = surfaces_from_sticks(pilot_controls, model_memory); }
