#pragma once
// The physics half of the peer workload scene (see the peer workload page):
// ground, a vehicle with a hitched trailer driving a 240 m circle, optional
// trigger boxes along the path, static props and kinematic pedestrians.
#include <cstdint>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics/vehicle.h"

namespace eng::phys::bench {

enum class PeerVariant { VehicleOnly, NoTriggers, Full };

// Front-wheel angle that keeps the vehicle on the circle (found with
// physics_peer_calibrate).
inline constexpr float kPeerSteerAngle = -0.010868f;
inline constexpr float kPeerRadius = 240.0f;
inline constexpr float kPeerStep = 0.02f;
inline constexpr float kPeerDriveForce = 6000.0f;

// The peer vehicle's four wheels (radius 0.5, rest length and travel 0.3,
// stiffness 50, 20 kN, damping 2/3, slip 10.5; front steer, rear drive) under
// direct control.
VehicleDesc PeerVehicleDesc();

class PeerScene {
 public:
  explicit PeerScene(PeerVariant variant, float steerAngle = kPeerSteerAngle);
  // One physics step: pedestrians moved, world stepped, trigger events counted.
  void Step();

  glm::vec3 VehiclePosition() const;
  float RadialError() const;  // distance from the circle, metres
  float SpeedKmh() const;

  PhysicsWorld world;
  BodyId vehicleBody;
  BodyId trailer;
  VehicleId vehicle;
  JointId hitch;
  std::vector<BodyId> pedestrians;
  std::vector<glm::vec3> pedestrianCentres;
  double time = 0.0;
  uint64_t steps = 0;
  uint64_t enters = 0;
  uint64_t exits = 0;
};

}  // namespace eng::phys::bench
