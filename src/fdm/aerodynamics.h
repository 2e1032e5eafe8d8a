// The aerodynamic model (linear derivatives, three wing sections that stall independently,
// rates relative to a non-uniform wind) and the engine model (thrust along body x).
#pragma once

extern int wing_stalled;  // 1 when a wing section was outside CL_min ... CL_max on the last call

void aerodynamic_model();
void engine_model();
