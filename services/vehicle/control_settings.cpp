/*
 * Holds the steering choice, which returns to the steering wheel at each process reset.
 */
#include "services/vehicle/control_settings.h"
#include "engine/core/process_state.h"

namespace svc {
int ControlSettings::mobileController = ControlSettings::kSteeringWheel;
FH_ON_PROCESS_RESET(ControlSettings) { ControlSettings::mobileController = ControlSettings::kSteeringWheel; }
}
