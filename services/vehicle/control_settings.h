#pragma once
// Stand-in for the vehicle-physics package's settings: how the player steers.
namespace svc {

class ControlSettings {
 public:
  static constexpr int kTouchButtons = 0;
  static constexpr int kSteeringWheel = 2;
  static int mobileController;  // kTouchButtons or kSteeringWheel
};

}  // namespace svc
