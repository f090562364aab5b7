// The peer workload, run by our engine with our own objects, components and
// physics: a vehicle with a hitched trailer driving a 240 m circle through
// trigger volumes, among static props, kinematic pedestrians and spinning
// coins. Prints one BENCH line to compare with the same scene elsewhere.
//   peer_workload full | no_triggers | vehicle_only
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/joint.h"
#include "engine/physics/components/physics_system.h"
#include "bench/physics/peer_scene.h"
#include "engine/physics/vehicle.h"

namespace {

constexpr float kRadius = eng::phys::bench::kPeerRadius;
// The back end's calibrated angle; PEER_STEER overrides it for calibrating.
const float kSteerAngle =
    std::getenv("PEER_STEER") ? std::strtof(std::getenv("PEER_STEER"), nullptr) : eng::phys::bench::kPeerSteerAngle;
// At 1/60 s a frame this is 60 s of simulated time. It is also the divisor for the reported
// ms_per_frame.
constexpr int kFrames = 3600;
// Drag whose per-second damping is the scene's 0.3: 1 - exp(-drag) = 0.3.
const float kDragForDamping03 = -std::log(1.f - 0.3f);

// Shared by every TriggerCounter, so the two totals cover all the trigger volumes together; main
// prints them once the drive is over.
uint64_t g_enters = 0;
uint64_t g_exits = 0;

// Counts what crosses its trigger volume.
class TriggerCounter : public eng::Component {
  FH_COMPONENT(TriggerCounter, eng::Component)
 public:
  void OnTriggerEnter(eng::Collider&) override { ++g_enters; }
  void OnTriggerExit(eng::Collider&) override { ++g_exits; }
};

// Drives the vehicle: 6000 N on each rear wheel, front wheels at a fixed angle.
class PeerDriver : public eng::Component {
  FH_COMPONENT(PeerDriver, eng::Component)
 public:
  // Takes the Rigidbody from its own object, so BuildScene must have added one before the first
  // frame. Steering and engine force are set here once and not touched again: the vehicle holds
  // its circle with no per-frame control.
  void Start() override {
    auto* rb = gameObject()->GetComponent<eng::Rigidbody>();
    eng::phys::PhysicsWorld& w = eng::PhysicsSystem::Of(engine()).world();
    vehicle = w.CreateVehicle(rb->EnsureBody(), eng::phys::bench::PeerVehicleDesc());
    if (eng::phys::Vehicle* v = w.GetVehicle(vehicle)) {
      for (int i = 0; i < v->WheelCount(); ++i) {
        if (v->GetWheelDesc(i).steer) v->SetWheelSteering(i, kSteerAngle);
        if (v->GetWheelDesc(i).drive) v->SetWheelEngineForce(i, eng::phys::bench::kPeerDriveForce);
      }
    }
  }
  // Filled in by Start; main uses it after the run to look the vehicle up again and read its
  // speed.
  eng::phys::VehicleId vehicle;
};

// Walks a 3 m circle at 0.5 rad/s, moved every physics step.
class Pedestrian : public eng::Component {
  FH_COMPONENT(Pedestrian, eng::Component)
 public:
  // A point on the ground; the 0.9 m added to the walker's position is half the capsule's 1.8 m
  // height, which puts its feet at y = 0.
  eng::Vec3 centre{0.f};
  float phase = 0.f;
  // Looked up here and not at creation, because BuildScene adds the Rigidbody after this
  // component.
  void Start() override { body = gameObject()->GetComponent<eng::Rigidbody>(); }
  void FixedUpdate() override {
    // Time is summed from the fixed steps, so the path depends on the physics rate and not on the
    // frame rate. At 0.5 rad/s one round takes 2 * pi / 0.5, about 12.6 s.
    t += eng::Time::fixedDeltaTime();
    const float a = 0.5f * t + phase;
    body->MovePosition(centre + eng::Vec3(3.f * std::cos(a), 0.9f, 3.f * std::sin(a)));
  }
  eng::Rigidbody* body = nullptr;
  float t = 0.f;
};

// Turns its object 0.05 rad per frame about its own Y axis, whatever the frame's length: at 60
// frames a second, 3 rad/s. The coins get no collider or Rigidbody, so they add transform updates
// and no contacts.
class CoinSpin : public eng::Component {
  FH_COMPONENT(CoinSpin, eng::Component)
 public:
  void Update() override { transform().SetLocalRotation(transform().localRotation() * spin); }
  eng::Quat spin = glm::angleAxis(0.05f, eng::Vec3(0.f, 1.f, 0.f));
};

// Each variant is contained in the one before: NoTriggers drops only the trigger volumes, and
// VehicleOnly also drops props, pedestrians and coins.
enum class Variant { Full, NoTriggers, VehicleOnly };

// A box collider centred on pos and turned by yaw radians about Y, with no Rigidbody added. The
// ground shows the convention: centre y = -0.5 and height 1 put its top at y = 0.
eng::GameObject* Box(eng::Engine& e, const char* name, eng::Vec3 pos, float yaw, eng::Vec3 size, bool trigger) {
  eng::GameObject* go = e.CreateObject(name);
  go->transform().SetPositionAndRotation(pos, glm::angleAxis(yaw, eng::Vec3(0.f, 1.f, 0.f)));
  auto* c = go->AddComponent<eng::BoxCollider>();
  c->size = size;
  c->isTrigger = trigger;
  return go;
}

// Sets vehicleBody and driver before the early return for VehicleOnly, so main can use both in
// every variant.
void BuildScene(eng::Engine& e, Variant variant, eng::Rigidbody*& vehicleBody, PeerDriver*& driver) {
  auto scope = e.Build();
  Box(e, "Ground", eng::Vec3(0.f, -0.5f, 0.f), 0.f, eng::Vec3(1000.f, 1.f, 1000.f), false);

  eng::GameObject* car = e.CreateObject("Vehicle");
  car->transform().SetPosition(eng::Vec3(kRadius, 1.3f, 0.f));
  vehicleBody = car->AddComponent<eng::Rigidbody>();
  vehicleBody->mass = 2000.f;
  vehicleBody->drag = kDragForDamping03;
  vehicleBody->neverSleep = true;
  car->AddComponent<eng::BoxCollider>()->size = eng::Vec3(2.f, 1.5f, 4.f);
  driver = car->AddComponent<PeerDriver>();

  // The trailer's front face 0.3 m behind the hitch at (0, -0.4, -2.5).
  eng::GameObject* trailer = e.CreateObject("Trailer");
  // Counting back from the vehicle's centre: 2.5 m to the hitch, the 0.3 m gap, then half the
  // trailer's 3 m length, so z = -4.3.
  trailer->transform().SetPosition(eng::Vec3(kRadius, 0.5f, -2.5f - 0.3f - 1.5f));
  auto* tb = trailer->AddComponent<eng::Rigidbody>();
  tb->mass = 600.f;
  tb->drag = kDragForDamping03;
  tb->friction = 0.05f;
  tb->neverSleep = true;
  trailer->AddComponent<eng::BoxCollider>()->size = eng::Vec3(2.f, 1.f, 3.f);
  auto* joint = trailer->AddComponent<eng::ConfigurableJoint>();
  // Both anchors name the same world point at the start, so the joint begins unstretched: the
  // trailer's is y = 0.5 + 0.4 = 0.9, z = -4.3 + 1.8 = -2.5, and the vehicle's is y = 1.3 - 0.4 =
  // 0.9, z = -2.5.
  joint->anchor = eng::Vec3(0.f, 0.4f, 1.8f);
  joint->connectedAnchor = eng::Vec3(0.f, -0.4f, -2.5f);
  joint->angularXMotion = eng::JointMotion::Free;  // pitch
  joint->angularYMotion = eng::JointMotion::Free;  // yaw
  joint->angularZMotion = eng::JointMotion::Locked;
  joint->connectedBody = vehicleBody;
  if (variant == Variant::VehicleOnly) return;

  if (variant == Variant::Full) {
    for (int i = 0; i < 300; ++i) {
      // Centres lie 1.2 degrees apart, the first at 0.6. A yaw of -a carries +Z to (-sin a, 0, cos
      // a), the tangent for growing a.
      const float a = 2.f * glm::pi<float>() * (static_cast<float>(i) + 0.5f) / 300.f;
      // Turned to the path's tangent: the box's +Z along the direction of travel.
      eng::GameObject* t = Box(e, "Trigger", eng::Vec3(kRadius * std::cos(a), 1.05f, kRadius * std::sin(a)), -a,
                               eng::Vec3(4.f, 2.f, 4.f), true);
      t->AddComponent<TriggerCounter>();
    }
  }
  for (int i = 0; i < 200; ++i) {
    // The golden angle, about 137.5 degrees, spreads the props round the circle without lining
    // them up.
    const float a = 2.399963229728653f * static_cast<float>(i);
    // Offsets run from 15 to 33 m in 3 m steps, inside the circle for even i and outside for odd,
    // which keeps the props off the driven path. For i = 8 that is 18 m inside.
    const float off = 15.f + 3.f * static_cast<float>(i % 7);
    const float r = (i % 2 == 0) ? kRadius - off : kRadius + off;
    Box(e, "Prop", eng::Vec3(r * std::cos(a), 0.5f, r * std::sin(a)), 0.f, eng::Vec3(1.f), false);
  }
  for (int i = 0; i < 50; ++i) {
    const float a = 2.f * glm::pi<float>() * static_cast<float>(i) / 50.f + 0.05f;
    const float r = (i % 2 == 0) ? 190.f : 290.f;
    eng::GameObject* p = e.CreateObject("Pedestrian");
    auto* ped = p->AddComponent<Pedestrian>();
    ped->centre = eng::Vec3(r * std::cos(a), 0.f, r * std::sin(a));
    ped->phase = static_cast<float>(i);
    // The same formula as FixedUpdate at t = 0, so the first step does not make the walker jump.
    p->transform().SetPosition(ped->centre + eng::Vec3(3.f * std::cos(ped->phase), 0.9f, 3.f * std::sin(ped->phase)));
    auto* rb = p->AddComponent<eng::Rigidbody>();
    rb->isKinematic = true;
    auto* cap = p->AddComponent<eng::CapsuleCollider>();
    cap->radius = 0.3f;
    cap->height = 1.8f;  // a 1.2 m cylinder with its two caps
  }
  for (int i = 0; i < 200; ++i) {
    const float a = 2.f * glm::pi<float>() * static_cast<float>(i) / 200.f;
    eng::GameObject* c = e.CreateObject("Coin");
    c->transform().SetPosition(eng::Vec3(248.f * std::cos(a), 1.f, 248.f * std::sin(a)));
    c->AddComponent<CoinSpin>();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "full";
  Variant variant;
  if (std::strcmp(name, "full") == 0) {
    variant = Variant::Full;
  } else if (std::strcmp(name, "no_triggers") == 0) {
    variant = Variant::NoTriggers;
  } else if (std::strcmp(name, "vehicle_only") == 0) {
    variant = Variant::VehicleOnly;
  } else {
    std::fprintf(stderr, "usage: peer_workload full|no_triggers|vehicle_only\n");
    return 2;
  }
  eng::log::SetStderrLevel(eng::LogLevel::Warning);
  eng::Engine engine;
  eng::PhysicsSystem& physics = eng::PhysicsSystem::Of(engine);
  eng::Rigidbody* body = nullptr;
  PeerDriver* driver = nullptr;
  BuildScene(engine, variant, body, driver);
  engine.Frame(0.0);  // starts everything; no time passes

  const bool trace = std::getenv("PEER_TRACE") != nullptr;
  float worst = 0.f;
  // Taken after the zero-length frame, so building the scene and creating the vehicle are not in
  // the measured time.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    engine.Frame(1.0 / 60.0);
    // Samples the vehicle once per simulated second, 60 times in all, the last at i = 3540; the
    // final position is measured separately below.
    if (i % 60 == 0) {
      const eng::Vec3 q = body->transform().position();
      worst = std::max(worst, std::abs(std::hypot(q.x, q.z) - kRadius));
      if (trace) std::printf("# t=%5.1f r=%6.2f\n", (i + 1) / 60.0, std::hypot(q.x, q.z));
    }
  }
  const auto end = std::chrono::steady_clock::now();
  const double ms = std::chrono::duration<double, std::milli>(end - start).count();

  const eng::Vec3 p = body->transform().position();
  const eng::phys::Vehicle* v = physics.world().GetVehicle(driver->vehicle);
  const float speed = v ? v->State().speedKmh : 0.f;
  std::printf(
      "BENCH engine=farmhaul variant=%s frames=%d wall_ms=%.1f ms_per_frame=%.4f physics_steps=%llu trigger_enters=%llu "
      "trigger_exits=%llu tractor_pos=(%.1f,%.2f,%.1f) speed_kmh=%.1f\n",
      name, kFrames, ms, ms / kFrames, static_cast<unsigned long long>(engine.clock().physicsSteps),
      static_cast<unsigned long long>(g_enters), static_cast<unsigned long long>(g_exits), p.x, p.y, p.z, speed);
  const float radial = std::abs(std::hypot(p.x, p.z) - kRadius);
  // While the anchors meet, the two centres can be at most about 4.4 m apart (1.84 m plus 2.53 m),
  // so 7 m leaves slack for joint stretch yet tells a trailer left behind.
  std::printf("# radial error %.2f m (at most %.2f m), trailer hitched: %s\n", radial, worst,
              glm::length(engine.FindByPath("Trailer")->transform().position() - p) < 7.f ? "yes" : "no");
  return 0;
}
