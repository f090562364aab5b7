/*
 * Keeps a held flag per driving key and works out the axes from those flags on each call, so
 * opposite keys held together give 0.
 */
#include "app/frontend/keyboard_driving.h"

namespace app::frontend {

void KeyboardDriving::Set(DriveKey key, bool down) {
  // Count is the array's size, so using it as an index would write past the end.
  if (key != DriveKey::Count) down_[static_cast<int>(key)] = down;
}

bool KeyboardDriving::IsDown(DriveKey key) const { return key != DriveKey::Count && down_[static_cast<int>(key)]; }

void KeyboardDriving::ReleaseAll() {
  for (bool& d : down_) d = false;
}

svc::DriveAxes KeyboardDriving::Axes() const {
  svc::DriveAxes a;
  a.throttle = (IsDown(DriveKey::Ahead) ? 1.f : 0.f) - (IsDown(DriveKey::Back) ? 1.f : 0.f);
  a.steer = (IsDown(DriveKey::Right) ? 1.f : 0.f) - (IsDown(DriveKey::Left) ? 1.f : 0.f);
  a.handbrake = IsDown(DriveKey::Handbrake);
  a.brake = a.handbrake ? 1.f : 0.f;
  return a;
}

}  // namespace app::frontend
