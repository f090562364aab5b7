/*
 * Lays out a driving scene in the constructor and then advances it one fixed step per call to
 * Step. Positions come from loop indexes and formulas, with no random numbers, so two scenes built
 * with the same arguments start out alike. The variant decides how far the constructor goes:
 * ground, car and trailer come first, then the trigger boxes, then props and walkers. Step drives
 * the walkers from the scene's clock, steps the world and adds up trigger events, while the
 * position, radius and speed readers look at the state the last step left.
 */
#include "bench/physics/peer_scene.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace eng::phys::bench {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint8_t kWorldLayer = 0;
constexpr uint8_t kVehicleLayer = 1;
constexpr uint8_t kTriggerLayer = 2;
constexpr uint8_t kPedestrianLayer = 3;

glm::quat Yaw(float radians) { return glm::angleAxis(radians, glm::vec3(0.0f, 1.0f, 0.0f)); }

// Even walkers stand on a 190 m ring and odd ones on 290 m, 50 m either side of the car's path.
// The divisor 50 has to match the walker count in the constructor for even spacing. For i = 0 the
// angle is 0.05, which gives about (189.8, 0.9, 9.5).
glm::vec3 PedestrianCentre(int i) {
  const double angle = 2.0 * kPi * i / 50.0 + 0.05;
  const double radius = i % 2 == 0 ? 190.0 : 290.0;
  return {static_cast<float>(radius * std::cos(angle)), 0.9f, static_cast<float>(radius * std::sin(angle))};
}

// The point depends on absolute time, so rounding does not build up from step to step. At half a
// radian a second a 3 m circle takes about 12.6 s, a walking speed of 1.5 m/s; adding i puts
// neighbours out of phase.
glm::vec3 PedestrianPoint(glm::vec3 centre, int i, double t) {
  const float phase = static_cast<float>(0.5 * t + i);
  return centre + glm::vec3(3.0f * std::cos(phase), 0.0f, 3.0f * std::sin(phase));
}

BodyId StaticBox(PhysicsWorld& world, glm::vec3 centre, glm::vec3 half, glm::quat rotation,
                 uint8_t layer, uint32_t mask, bool trigger) {
  BodyDesc body;
  body.pose = {centre, rotation};
  body.layer = layer;
  body.collidesWith = mask;
  const BodyId id = world.CreateBody(body);
  ColliderDesc collider;
  collider.shape = ShapeDesc::Box(half);
  collider.isTrigger = trigger;
  world.AddCollider(id, collider);
  return id;
}

}  // namespace

VehicleDesc PeerVehicleDesc() {
  VehicleDesc desc;
  desc.directControl = true;
  // Front wheels are pushed first, so indexes 0 and 1 steer and 2 and 3 drive.
  for (float z : {1.3f, -1.3f}) {
    for (float x : {0.9f, -0.9f}) {
      WheelDesc w;
      w.connection = {x, -0.5f, z};
      w.restLength = 0.3f;
      w.maxTravel = 0.3f;
      w.radius = 0.5f;
      w.suspensionStiffness = 50.0f;
      w.maxSuspensionForce = 20000.0f;
      w.dampingCompression = 2.0f;
      w.dampingRelaxation = 3.0f;
      w.frictionSlip = 10.5f;
      w.steer = z > 0.0f;
      w.drive = z < 0.0f;
      desc.wheels.push_back(w);
    }
  }
  return desc;
}

PeerScene::PeerScene(PeerVariant variant, float steerAngle) {
  StaticBox(world, {0.0f, -0.5f, 0.0f}, {500.0f, 0.5f, 500.0f}, Yaw(0.0f), kWorldLayer, kAllLayers, false);

  BodyDesc car;
  // At angle 0 of the circle the path runs along z, the car's long axis. The height puts the tyres
  // on the ground at rest length: 1.3 - 0.5 - 0.3 - 0.5 = 0.
  car.pose.position = {kPeerRadius, 1.3f, 0.0f};
  car.mass = 2000.0f;
  car.neverSleep = true;
  car.linearDamping = 0.3f;
  car.layer = kVehicleLayer;
  vehicleBody = world.CreateBody(car);
  ColliderDesc chassis;
  chassis.shape = ShapeDesc::Box({1.0f, 0.75f, 2.0f});
  world.AddCollider(vehicleBody, chassis);

  vehicle = world.CreateVehicle(vehicleBody, PeerVehicleDesc());
  Vehicle* v = world.GetVehicle(vehicle);
  // Force and steering are set once here and Step does not repeat them. With two driven wheels the
  // total push is 12000.
  for (int i = 0; i < v->WheelCount(); ++i) {
    if (v->GetWheelDesc(i).drive) v->SetWheelEngineForce(i, kPeerDriveForce);
    if (v->GetWheelDesc(i).steer) v->SetWheelSteering(i, steerAngle);
  }

  BodyDesc cart;
  // The sum is -4.3, so the box's front face is at -2.8 and the hitch at -2.5, half a metre behind
  // the chassis. The cart has no wheels: its underside rests at y = 0 and slides on the low
  // friction below.
  cart.pose.position = {kPeerRadius, 0.5f, -2.5f - 0.3f - 1.5f};
  cart.mass = 600.0f;
  cart.friction = 0.05f;
  cart.linearDamping = 0.3f;
  cart.neverSleep = true;
  cart.layer = kVehicleLayer;
  trailer = world.CreateBody(cart);
  ColliderDesc box;
  box.shape = ShapeDesc::Box({1.0f, 0.5f, 1.5f});
  world.AddCollider(trailer, box);

  JointDesc joint;
  joint.body = trailer;
  joint.connected = vehicleBody;
  joint.frameInBody.position = {0.0f, 0.4f, 1.8f};  // the hitch, 0.3 m ahead of the front face
  joint.autoConnectedFrame = true;
  joint.axes[3] = {AxisMotion::Free};  // pitch
  joint.axes[4] = {AxisMotion::Free};  // yaw
  hitch = world.CreateJoint(joint);

  // The pedestrian lists stay empty in this variant, so Step's walker loop does nothing.
  if (variant == PeerVariant::VehicleOnly) return;

  if (variant == PeerVariant::Full) {
    for (int i = 0; i < 300; ++i) {
      // The half step centres the first box about 2.5 m along the path from the car's start.
      // Centres are about 5 m apart and boxes 4 m long, which leaves gaps of roughly 1 m, so a
      // body can leave one box before it enters the next.
      const double a = 2.0 * kPi * (i + 0.5) / 300.0;
      const glm::vec3 centre(static_cast<float>(kPeerRadius * std::cos(a)), 1.05f,
                             static_cast<float>(kPeerRadius * std::sin(a)));
      // Turning by -a points the box's x axis along the radius and its z axis along the path. The
      // mask holds the vehicle layer alone, which the trailer shares with the car.
      StaticBox(world, centre, {2.0f, 1.0f, 2.0f}, Yaw(static_cast<float>(-a)), kTriggerLayer,
                1u << kVehicleLayer, true);
    }
  }
  for (int i = 0; i < 200; ++i) {
    const double a = 2.399963229728653 * i;
    // Offsets run from 15 to 33 m, so props stay clear of the path. For i = 8 the offset is 18 and
    // the radius 222.
    const double offset = 15.0 + 3.0 * (i % 7);
    const double r = i % 2 == 0 ? kPeerRadius - offset : kPeerRadius + offset;
    StaticBox(world, {static_cast<float>(r * std::cos(a)), 0.5f, static_cast<float>(r * std::sin(a))},
              {0.5f, 0.5f, 0.5f}, Yaw(0.0f), kWorldLayer, kAllLayers, false);
  }
  for (int i = 0; i < 50; ++i) {
    BodyDesc walker;
    walker.pose.position = PedestrianPoint(PedestrianCentre(i), i, 0.0);
    walker.mass = 70.0f;
    walker.kinematic = true;
    walker.layer = kPedestrianLayer;
    const BodyId id = world.CreateBody(walker);
    ColliderDesc capsule;
    capsule.shape = ShapeDesc::Capsule(0.3f, 1.2f);
    world.AddCollider(id, capsule);
    pedestrians.push_back(id);
    // Pushed together with the body, because Step pairs the two lists by index and reuses that
    // index as the phase.
    pedestrianCentres.push_back(PedestrianCentre(i));
  }
}

void PeerScene::Step() {
  // Walkers are aimed at where they should be when the step ends, so they must be moved before the
  // world is stepped.
  const double next = time + kPeerStep;
  for (size_t i = 0; i < pedestrians.size(); ++i) {
    world.MoveKinematic(pedestrians[i],
                        {PedestrianPoint(pedestrianCentres[i], static_cast<int>(i), next), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
  }
  const StepEvents& events = world.Step(kPeerStep);
  for (const TriggerEvent& e : events.triggers) {
    if (e.phase == ContactPhase::Enter) ++enters;
    if (e.phase == ContactPhase::Exit) ++exits;
  }
  time = next;
  ++steps;
}

glm::vec3 PeerScene::VehiclePosition() const { return world.GetPose(vehicleBody).position; }

// Height is ignored and the sign is dropped: a radius of 239 and one of 241 both give 1.
float PeerScene::RadialError() const {
  const glm::vec3 p = VehiclePosition();
  return std::abs(std::sqrt(p.x * p.x + p.z * p.z) - kPeerRadius);
}

float PeerScene::SpeedKmh() const { return world.GetVehicle(vehicle)->State().speedKmh; }

}  // namespace eng::phys::bench
