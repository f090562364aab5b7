#pragma once
// Desktop keyboard driving: arrows or WASD, space for the handbrake. Keys are
// tracked from key events (not SDL's key state), so synthetic events drive too, and
// everything lets go when the window loses focus.
#include "services/vehicle/driving_input.h"

namespace app::frontend {

enum class DriveKey { Ahead, Back, Left, Right, Handbrake, Count };

class KeyboardDriving {
 public:
  void Set(DriveKey key, bool down);
  bool IsDown(DriveKey key) const;
  void ReleaseAll();
  // Ahead throttles, Back reverses (the car controller brakes first while it still
  // rolls forward), opposite keys cancel, the handbrake brakes fully.
  svc::DriveAxes Axes() const;

 private:
  bool down_[static_cast<int>(DriveKey::Count)] = {};
};

}  // namespace app::frontend
