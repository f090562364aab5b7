#pragma once
// Copying a vehicle's records into the gameplay controller's pick offer; the
// pick points and the vehicles' entry triggers do it the same way.
#include <vector>

#include "game/vehicle/vehicle_records.h"

namespace game {

// Entry n of the offer gets record n, as far as the offer has room; with no
// controller there is no offer to copy into.
void AssignOffer(const std::vector<OpenWorldTrackterData>& records);

}  // namespace game
