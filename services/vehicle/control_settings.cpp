#include "services/vehicle/control_settings.h"

namespace svc {
int ControlSettings::mobileController = ControlSettings::kSteeringWheel;
}
