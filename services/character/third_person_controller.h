#pragma once
// Stand-in for the third-person character package: walks a capsule figure
// (the farmer) over the ground with its own inputs and camera. The game only
// activates and deactivates the figure, its on-screen controls and its camera.
//
// The figure's object carries a Rigidbody (dynamic, rotations frozen) and a
// CapsuleCollider; the controller sets the body's ground speed every physics
// step and leaves falling to gravity. Inputs:
//   - the joystick moves relative to the camera's heading, turning the figure
//     towards where it walks;
//   - the player's keys and the scenario `drive` command (the driving inputs,
//     shared with the vehicles, which are switched off while walking) walk it
//     ahead or back along its own heading and turn it.
// Placed somewhere by game code (an exit from a vehicle), it stands on the
// surface under that point, also when the point is inside the ground.
#include "engine/core/engine.h"
#include "engine/physics/components/rigidbody.h"

namespace svc {

class ThirdPersonController : public eng::Component {
  FH_COMPONENT(ThirdPersonController, eng::Component)
 public:
  // The figure's own collision layer, left out of its ground queries.
  static constexpr uint8_t kLayer = 8;

  eng::Ref<eng::GameObject> cameraObject;  // the joystick walks relative to its heading
  float walkSpeed = 4.f;                   // m/s at full input
  float backSpeedFactor = 0.5f;            // walking backwards on the keys
  float turnDegreesPerSecond = 150.f;      // keys' turn rate at full steer
  float faceDegreesPerSecond = 540.f;      // how fast it turns to where the joystick points
  float acceleration = 18.f;               // m/s² towards the wanted ground speed

  // Read-outs.
  float speed = 0.f;  // m/s over the ground
  bool grounded = false;
  bool walkingByStick = false;  // the joystick moved it last (the camera then stays put)

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  // Stands the figure on the highest surface under it (from 3 m above its
  // feet), when that surface is above its feet; never moves it down.
  void PlaceOnGround();
  static void Bind(eng::TypeBuilder<ThirdPersonController>& t);

 private:
  eng::Rigidbody* Body();
  bool TeleportedSinceLastStep();
};

}  // namespace svc
