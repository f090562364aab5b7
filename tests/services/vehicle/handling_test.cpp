// How the vehicles handle on the test ground, measured as a player would
// drive them (throttle, brake, steer), with the figures printed:
// full-lock circles, a slalom, braking from top speed with the trolley,
// reversing at a walk, pulling away, and how the follow camera frames it all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "content/prefabs/vehicles.h"
#include "engine/render/model/render_model.h"
#include "services/vehicle/follow_camera.h"
#include "services/vehicle/path_driver.h"
#include "services/vehicle/trailer.h"
#include "tests/services/vehicle/test_ground_fixture.h"

namespace svc {
namespace {

using test::TestGround;

// Selects what Use() puts on the ground. Trolley figures such as the hitch angle and the trolley's
// wheels are taken for TractorAndTrolley alone, through towing().
enum class Rig { TractorAndTrolley, Tractor, PickupTruck };

// GoogleTest allows just letters, digits and underscores in a parameter's test name, so the
// printed name "tractor+trolley" would not do here.
std::string RigId(Rig r) {
  switch (r) {
    case Rig::TractorAndTrolley: return "TractorTrolley";
    case Rig::Tractor: return "Tractor";
    case Rig::PickupTruck: return "Pickup";
  }
  return "Rig";
}

const char* RigName(Rig r);
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Rig.
// RigName is declared ahead because its body comes later.
void PrintTo(Rig r, std::ostream* os) { *os << RigName(r); }

const char* RigName(Rig r) {
  switch (r) {
    case Rig::TractorAndTrolley: return "tractor+trolley";
    case Rig::Tractor: return "tractor";
    case Rig::PickupTruck: return "pickup";
  }
  return "?";
}

// Unsigned angle from 0 to 180 degrees between two directions on the ground plane, height ignored.
// For (0,0,1) and (1,0,1) the dot product is 0.707, which gives 45 degrees.
float FlatAngleDegrees(eng::Vec3 a, eng::Vec3 b) {
  const glm::vec2 fa(a.x, a.z), fb(b.x, b.z);
  // A direction that points straight up or down has no heading, and normalizing its zero ground
  // part would divide by zero. It counts as no deviation.
  if (glm::length(fa) < 1e-4f || glm::length(fb) < 1e-4f) return 0.f;
  const float c = glm::dot(glm::normalize(fa), glm::normalize(fb));
  // Rounding can push the dot product just past 1, where acos gives NaN. The std::max calls in
  // Sample() would then drop that frame without a word.
  return glm::degrees(std::acos(std::clamp(c, -1.f, 1.f)));
}

// The handling figures of one run.
struct Figures {
  // Starts above any real reading so that the first sample replaces it. A run that took no sample
  // keeps 99 and fails the check for 4.
  int minWheelsDown = 99;
  float maxRoll = 0.f;    // degrees
  float maxHitch = 0.f;   // degrees between trolley and tractor headings
  float maxSlip = 0.f;    // degrees between the rear axle's motion and the heading
  float maxCameraOff = 0.f;
  int framesOutOfView = 0;
};

// Use() has to come first, since the measuring helpers read the body and vehicle it sets. After
// that a test repeats one cycle per frame: set the inputs, call Frame(), then measure the new
// state.
class Handling : public TestGround {
 protected:
  // Puts the chosen vehicle at `at` facing `yaw`; the others are put away.
  void Use(Rig rig, eng::Vec3 at, float yaw = 0.f) {
    rig_ = rig;
    if (rig == Rig::PickupTruck) {
      tractor->SetActive(false);
      trolley->SetActive(false);
      {
        auto scope = engine.Build();
        truck_ = content::BuildPickupTruck(engine, "Hilux", at + eng::Vec3(0.f, 0.4f, 0.f), yaw);
      }
      body = truck_.root;
      vehicle = truck_.controller;
      // The tractor has just been put away, so the camera needs the truck as its new target before
      // RigInView() and CameraOff() mean anything.
      FollowCamera::Instance->SetTarget(body);
    } else {
      if (rig == Rig::Tractor) {
        // Unhooked before it is put away, so that the tractor runs without its load.
        trolley->GetComponent<Trailer>()->Detach();
        trolley->SetActive(false);
      }
      // The new pose is set while the tractor is switched off. No pose is set here for the
      // trolley, even when it stays hitched.
      tractor->SetActive(false);
      tractor->transform().SetPositionAndRotation(at + eng::Vec3(0.f, 0.6f, 0.f), eng::QuatFromEuler(eng::Vec3(0.f, yaw, 0.f)));
      tractor->SetActive(true);
      body = tractor;
      vehicle = car;
      FollowCamera::Instance->ResetFocus();
    }
    // The vehicle starts 0.4 or 0.6 m above its spot and gets 1.5 s to drop and settle before
    // anything is measured. The inputs are left as they are, so a test that has already driven
    // must clear them before calling Use() again.
    Seconds(1.5);
  }
  bool towing() const { return rig_ == Rig::TractorAndTrolley; }

  // Signed: negative while rolling backwards, which Hold() relies on for reversing. Without a
  // vehicle state it reads 0.
  float Kmh() const { return vehicle->State() ? vehicle->State()->forwardSpeed * 3.6f : 0.f; }
  // Takes the height of the body's sideways unit axis: 0.26 up or down is about 15 degrees. The
  // range is -90 to 90, so a body lying on its roof reads near 0 again and shows up in the wheel
  // count instead.
  float Roll() const {
    const eng::Quat q = body->transform().rotation();
    return glm::degrees(std::asin(std::clamp((q * eng::Vec3(1, 0, 0)).y, -1.f, 1.f)));
  }
  float Tilt() const {
    return glm::degrees(std::acos(std::clamp((body->transform().rotation() * eng::Vec3(0, 1, 0)).y, -1.f, 1.f)));
  }
  float Hitch() const {
    if (!towing()) return 0.f;
    return FlatAngleDegrees(body->transform().forward(), trolley->transform().forward());
  }
  // Wheels off the ground, the trolley's too; 4 when all are down.
  int WheelsDown() const {
    // Lifted wheels are counted and taken from 4, so a rig with more wheels also gives 4 when all
    // are down. One tractor wheel and one trolley wheel in the air give 2.
    int up = 0;
    auto count = [&](const eng::phys::Vehicle* v) {
      for (int i = 0; v && i < v->WheelCount(); ++i) up += v->GetWheel(i).grounded ? 0 : 1;
    };
    count(vehicle->vehicle());
    if (towing()) count(trolley->GetComponent<Trailer>()->axle());
    return 4 - up;
  }
  // At the rear axle's centre, where a car that grips moves along its heading.
  float Slip() const {
    auto* rb = body->GetComponent<eng::Rigidbody>();
    eng::Vec3 rear(0.f);
    int n = 0;
    const eng::phys::Vehicle* veh = vehicle->vehicle();
    for (int i = 0; veh && i < veh->WheelCount(); ++i) {
      // Leaving out the steered wheels makes the average below the position of the unsteered axle.
      // Should all wheels steer, the sum stays zero and the body's origin is used.
      if (veh->GetWheelDesc(i).steer) continue;
      rear += veh->GetWheelDesc(i).connection;
      ++n;
    }
    if (n > 0) rear /= static_cast<float>(n);
    // Just the lengthwise offset is kept, which puts the measured point on the body's centre line.
    const eng::Vec3 arm = body->transform().rotation() * eng::Vec3(0.f, 0.f, rear.z);
    // The velocity of a point on a turning body is its linear velocity plus spin cross arm. With
    // the body unrotated, a yaw rate of 0.5 rad/s and an arm of -1.5 m in z add -0.75 m/s in x.
    const eng::Vec3 v = rb->velocity() + glm::cross(rb->angularVelocity(), arm);
    // Below 1 m/s the direction of motion is mostly jitter and would give large false angles.
    if (glm::length(glm::vec2(v.x, v.z)) < 1.f) return 0.f;
    const float a = FlatAngleDegrees(v, body->transform().forward());
    // Driving backwards, motion and heading point opposite ways, so 175 degrees is folded to a
    // slip of 5. The result cannot exceed 90.
    return std::min(a, 180.f - a);
  }

  // Every corner of every drawn part of the rig inside the camera's view.
  bool RigInView() const {
    eng::GameObject* camObj = FollowCamera::Instance->gameObject();
    const eng::Camera* cam = camObj->GetComponent<eng::Camera>();
    const eng::Transform& ct = camObj->transform();
    // Half the view's height at a depth of 1; the width follows from a 16:9 screen. A field of
    // view of 60 degrees gives 0.577 and 1.026.
    const float tanY = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    const float tanX = tanY * 16.f / 9.f;
    auto inside = [&](eng::GameObject& root) {
      for (eng::MeshRenderer* r : root.GetComponentsInChildren<eng::MeshRenderer>()) {
        if (!r->mesh) continue;
        const eng::Mat4 m = r->transform().localToWorldMatrix();
        const eng::Vec3 lo = r->mesh->data.boundsMin, hi = r->mesh->data.boundsMax;
        // The three bits of k choose low or high for x, y and z: k = 5 is high x, low y, high z. A
        // box reaches beyond the mesh inside it, so this asks for slightly more room than the
        // drawn shape needs.
        for (int k = 0; k < 8; ++k) {
          const eng::Vec3 c((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
          const eng::Vec3 p = ct.InverseTransformPoint(eng::Vec3(m * eng::Vec4(c, 1.f)));
          // Must come before the side checks, which compare against p.z and make sense just for
          // points in front of the camera.
          if (p.z < cam->nearClip) return false;
          if (std::abs(p.x) > p.z * tanX || std::abs(p.y) > p.z * tanY) return false;
        }
      }
      return true;
    };
    return inside(*body) && (!towing() || inside(*trolley));
  }
  float CameraOff() const {
    return FlatAngleDegrees(FollowCamera::Instance->transform().forward(), body->transform().forward());
  }

  // Throttle and brake to hold `kmh` (negative: backwards), as a player's thumb would.
  void Hold(float kmh, float steer) {
    // Sets the inputs from the speed at this moment, so it has to be called again before each
    // Frame() to keep holding the speed.
    DriveAxes& in = input();
    in.steer = steer;
    const float v = Kmh();
    const float err = kmh - v;
    in.brake = 0.f;
    if (kmh >= 0.f) {
      // Full throttle from about 3.3 km/h below the target, easing off closer to it: 1 km/h short
      // gives 0.3. The speed therefore tends to settle a little under the target.
      in.throttle = std::clamp(err * 0.3f, 0.f, 1.f);
      // The 2 km/h margin keeps throttle and brake from alternating around the target. At 5 km/h
      // too fast the brake is 0.5.
      if (err < -2.f) in.brake = std::clamp(-err * 0.1f, 0.f, 1.f);
    } else {
      // Mirrored for reverse: from a standstill with a target of -5 the throttle is -1. The brake
      // stays positive in both directions, so -9 km/h gives 0.4.
      in.throttle = std::clamp(err * 0.3f, -1.f, 0.f);
      if (err > 2.f) in.brake = std::clamp(err * 0.1f, 0.f, 1.f);
    }
  }
  // Folds the state after the latest Frame() into the run's worst values. Roll is taken without
  // its sign, so leaning left and right count alike.
  void Sample(Figures& f) const {
    f.minWheelsDown = std::min(f.minWheelsDown, WheelsDown());
    f.maxRoll = std::max(f.maxRoll, std::abs(Roll()));
    f.maxHitch = std::max(f.maxHitch, Hitch());
    f.maxSlip = std::max(f.maxSlip, Slip());
    f.maxCameraOff = std::max(f.maxCameraOff, CameraOff());
    if (!RigInView()) ++f.framesOutOfView;
  }

  Rig rig_ = Rig::TractorAndTrolley;
  content::VehicleParts truck_;
  // Null until Use() points these two at the tractor or the truck.
  eng::GameObject* body = nullptr;
  CarController* vehicle = nullptr;
};

// --- full-lock circles ---------------------------------------------------------------

struct CircleCase {
  Rig rig;
  float kmh;
};
void PrintTo(const CircleCase& c, std::ostream* os) { *os << RigName(c.rig) << " at " << c.kmh << " km/h"; }

class FullLockCircle : public Handling, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(FullLockCircle, StaysFlat) {
  const CircleCase c = GetParam();
  Use(c.rig, eng::Vec3(130.f, 0.f, -60.f));
  // Up to speed on a straight, then full right lock, holding the speed.
  for (int i = 0; i < 60 * 12 && Kmh() < c.kmh - 0.5f; ++i) {
    // The loop accepts 0.5 km/h below the target because Hold() eases off as it gets there, and it
    // gives up after 12 s.
    Hold(c.kmh, 0.f);
    Frame();
  }
  Figures f;
  float yaw = 0.f, dist = 0.f, speedSum = 0.f;
  int n = 0;
  // Zero along +Z and 90 along +X, so turning right makes it grow.
  auto heading = [&] {
    const eng::Vec3 f = body->transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  };
  float lastHeading = heading();
  eng::Vec3 last = body->transform().position();
  for (int i = 0; i < 60 * 14; ++i) {
    Hold(c.kmh, 1.f);
    Frame();
    // The first 4 s are not measured, but the reference heading and position keep moving along.
    // The first measured step then covers one frame instead of the whole run-in.
    if (i < 60 * 4) {  // into the circle first
      lastHeading = heading();
      last = body->transform().position();
      continue;
    }
    Sample(f);
    const float h = heading();
    // The heading jumps at 180 degrees: from 179 to -179 the raw difference is -358, which the
    // loops below turn into 2. Summed with its sign, the total can pass a full circle.
    float d = h - lastHeading;
    while (d > 180.f) d -= 360.f;
    while (d < -180.f) d += 360.f;
    yaw += d;
    lastHeading = h;
    const eng::Vec3 p = body->transform().position();
    dist += glm::length(glm::vec2(p.x - last.x, p.z - last.z));
    last = p;
    speedSum += Kmh();
    ++n;

  }
  // Arc length over angle in radians: 30 m driven while turning 172 degrees (3 rad) is a radius of
  // 10 m. With under 1 degree of turn the path counts as straight, and the huge value avoids
  // dividing by almost zero.
  const float radius = std::abs(yaw) > 1.f ? dist / glm::radians(std::abs(yaw)) : 1e9f;
  std::printf("[ figures  ] circle %-15s %4.0f km/h: held %.1f km/h, radius %.1f m, wheels down >= %d, roll <= %.1f deg, "
              "slip <= %.1f deg, hitch <= %.1f deg\n",
              RigName(c.rig), c.kmh, speedSum / static_cast<float>(std::max(n, 1)), radius, f.minWheelsDown, f.maxRoll,
              f.maxSlip, f.maxHitch);
  EXPECT_EQ(f.minWheelsDown, 4) << "every wheel stays on the ground";
  EXPECT_LT(f.maxRoll, 15.f);
  EXPECT_GT(yaw, 0.f) << "full right lock turns right";
  // Applies to the 5 km/h cases; at 15 and 30 km/h the radius is printed but not checked.
  if (c.kmh <= 6.f) {
    EXPECT_LT(radius, 9.f) << "at a crawl full lock is a tight circle";
  }
  EXPECT_LT(f.maxSlip, 20.f) << "a circle, not a spin";
}

INSTANTIATE_TEST_SUITE_P(Lock, FullLockCircle,
                         ::testing::Values(CircleCase{Rig::TractorAndTrolley, 5.f}, CircleCase{Rig::TractorAndTrolley, 15.f},
                                           CircleCase{Rig::TractorAndTrolley, 30.f}, CircleCase{Rig::Tractor, 5.f},
                                           CircleCase{Rig::Tractor, 15.f}, CircleCase{Rig::Tractor, 30.f},
                                           CircleCase{Rig::PickupTruck, 5.f}, CircleCase{Rig::PickupTruck, 15.f},
                                           CircleCase{Rig::PickupTruck, 30.f}),
                         [](const ::testing::TestParamInfo<CircleCase>& info) {
                           // The cast keeps a decimal point out of the test name, as in
                           // TractorTrolley_5. Two speeds of one rig with the same whole part
                           // would clash.
                           return RigId(info.param.rig) + "_" + std::to_string(static_cast<int>(info.param.kmh));
                         });

// --- slalom ------------------------------------------------------------------------------

class Slalom : public Handling, public ::testing::WithParamInterface<Rig> {};

TEST_P(Slalom, StaysFlatAndInView) {
  Use(GetParam(), eng::Vec3(130.f, 0.f, -150.f));
  // Gates 12 m apart, 3.5 m either side of the line, driven by the path
  // follower with a player's inputs.
  std::vector<PathPoint> path{{{130.f, 0.f, -150.f}, 0.f}, {{130.f, 0.f, -135.f}, 0.f}};
  for (int g = 0; g < 10; ++g) {
    // Even gates lie at x = 133.5 and odd ones at 126.5, from z = -123 to z = -15.
    path.push_back({{130.f + ((g % 2) ? -3.5f : 3.5f), 0.f, -123.f + 12.f * static_cast<float>(g)}, 0.f});
  }
  path.push_back({{130.f, 0.f, 10.f}, 0.f});
  auto* driver = body->AddComponent<PathDriver>();
  driver->settings.cruiseKmh = 25.f;
  driver->SetPath(path);
  Figures f;
  float top = 0.f;
  for (int i = 0; i < 60 * 40 && !driver->finished; ++i) {
    Frame();
    // The first 20 m are left out as run-up. The first gate is about 27 m along, so the turn
    // toward it is already measured.
    if (driver->progress < 20.f) continue;
    Sample(f);
    top = std::max(top, Kmh());
  }
  std::printf("[ figures  ] slalom %-15s top %.1f km/h: wheels down >= %d, roll <= %.1f deg, hitch <= %.1f deg, "
              "camera off heading <= %.1f deg, frames with the rig out of view %d\n",
              RigName(GetParam()), top, f.minWheelsDown, f.maxRoll, f.maxHitch, f.maxCameraOff, f.framesOutOfView);
  EXPECT_TRUE(driver->finished);
  EXPECT_EQ(f.minWheelsDown, 4);
  EXPECT_LT(f.maxRoll, 15.f);
  EXPECT_EQ(f.framesOutOfView, 0) << "tractor and trolley in view in every frame";
}

INSTANTIATE_TEST_SUITE_P(Rigs, Slalom, ::testing::Values(Rig::TractorAndTrolley, Rig::Tractor, Rig::PickupTruck),
                         [](const ::testing::TestParamInfo<Rig>& info) { return RigId(info.param); });

// --- the trolley on its hitch ---------------------------------------------------------------

// Straight, and in a gentle bend where the trolley has swung out a little.
class FullBraking : public Handling, public ::testing::WithParamInterface<float> {};

TEST_P(FullBraking, KeepsTheTrolleyInLine) {
  const float steer = GetParam();
  Use(Rig::TractorAndTrolley, eng::Vec3(130.f, 0.f, -150.f));
  input().throttle = 1.f;
  Seconds(10);
  input().steer = steer;
  Seconds(3);
  const float top = Kmh();
  // The steering input is left as it was, so the bend case brakes with the wheels still turned.
  input().throttle = 0.f;
  input().brake = 1.f;
  Figures f;
  const eng::Vec3 from = body->transform().position();
  const float before = Hitch();
  for (int i = 0; i < 60 * 8; ++i) {
    Frame();
    Sample(f);
  }
  // Straight-line distance from where braking began; the 8 s include any time spent standing.
  const float distance = glm::length(body->transform().position() - from);
  std::printf("[ figures  ] full brake from %.1f km/h, steer %.1f: stopped in %.1f m, hitch %.1f deg before, <= %.1f deg "
              "braking, wheels down >= %d\n",
              top, steer, distance, before, f.maxHitch, f.minWheelsDown);
  EXPECT_LT(f.maxHitch, 20.f);
  EXPECT_LT(std::abs(Kmh()), 0.5f) << "it stops";
  EXPECT_LT(distance, 30.f);
  EXPECT_EQ(f.minWheelsDown, 4);
}

INSTANTIATE_TEST_SUITE_P(Steer, FullBraking, ::testing::Values(0.f, 0.3f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return std::string(info.param > 0.f ? "InABend" : "Straight");
                         });

// Pulled up out of a bend first, so the trolley starts out of line as it
// would in play: a little, and well out after a full-lock turn.
class Reversing : public Handling, public ::testing::WithParamInterface<float> {};

TEST_P(Reversing, TwentyMetres) {
  Use(Rig::TractorAndTrolley, eng::Vec3(130.f, 0.f, -60.f));
  for (int i = 0; i < 60 * 4; ++i) {
    // Two seconds of turning, then two straight, which lets the trolley swing partly back into
    // line.
    Hold(6.f, i < 60 * 2 ? GetParam() : 0.f);
    Frame();
  }
  // Picks out the full-lock case: one more second of turning just before the stop leaves the
  // trolley well out of line.
  if (GetParam() > 0.9f) {
    for (int i = 0; i < 60; ++i) {
      Hold(6.f, 1.f);
      Frame();
    }
  }
  input() = DriveAxes{};
  input().brake = 1.f;
  Seconds(2);
  const float start = Hitch();
  const eng::Vec3 from = body->transform().position();
  Figures f;
  int frames = 0;
  // Measured as the crow flies, so a rig that folds up and circles does not get there and runs
  // into the 40 s limit. At 5 km/h, 20 m takes about 14.4 s.
  while (glm::length(body->transform().position() - from) < 20.f && frames < 60 * 40) {
    Hold(-5.f, 0.f);
    Frame();
    Sample(f);
    ++frames;
  }
  std::printf("[ figures  ] reversing 20 m at 5 km/h: %.1f s, hitch %.1f deg at the start, <= %.1f deg, wheels down >= %d\n",
              frames / 60.f, start, f.maxHitch, f.minWheelsDown);
  EXPECT_LT(frames, 60 * 40) << "it backs up 20 m";
  EXPECT_LT(f.maxHitch, 60.f);
  EXPECT_EQ(f.minWheelsDown, 4);
}

INSTANTIATE_TEST_SUITE_P(At, Reversing, ::testing::Values(0.5f, 1.f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return std::string(info.param > 0.9f ? "WellOutOfLine" : "SlightlyOutOfLine");
                         });

TEST_F(Handling, TheTrolleyFollowsTheTractorsPathThroughATurn) {
  Use(Rig::TractorAndTrolley, eng::Vec3(130.f, 0.f, -60.f));
  Figures f;
  for (int i = 0; i < 60 * 6; ++i) {
    // Three seconds straight, then three of turning. The six straight seconds that follow are not
    // sampled, so the printed maximum belongs to the turn.
    Hold(12.f, i < 60 * 3 ? 0.f : 0.6f);
    Frame();
    Sample(f);
  }
  for (int i = 0; i < 60 * 6; ++i) {
    Hold(12.f, 0.f);
    Frame();
  }
  std::printf("[ figures  ] turn at 12 km/h: hitch <= %.1f deg in the turn, %.1f deg after 6 s straight\n", f.maxHitch,
              Hitch());
  EXPECT_LT(Hitch(), 5.f) << "it lines up again behind the tractor";
}

// --- pulling away ------------------------------------------------------------------------------

TEST_F(Handling, PullsAwayBriskly) {
  // Returns the seconds until 20 km/h, counting the frame just run: reached at i = 119 it is 2.0
  // s. The throttle is still pressed on return.
  auto zeroTo20 = [&]() {
    input().throttle = 1.f;
    for (int i = 0; i < 60 * 10; ++i) {
      Frame();
      if (Kmh() >= 20.f) return (i + 1) / 60.f;
    }
    // Far above the limits below, so a vehicle that does not reach the speed fails the checks.
    return 99.f;
  };
  Use(Rig::TractorAndTrolley, eng::Vec3(130.f, 0.f, -150.f));
  const float loaded = zeroTo20();
  // Otherwise the truck would already pull away under full throttle while Use() lets it settle,
  // and its time would come out too short.
  input() = DriveAxes{};
  Use(Rig::PickupTruck, eng::Vec3(160.f, 0.f, -150.f));
  const float truck = zeroTo20();
  std::printf("[ figures  ] 0-20 km/h: tractor with the loaded trolley %.2f s, pickup truck %.2f s\n", loaded, truck);
  // Together with the next check this is a window: the loaded tractor may be neither sluggish nor
  // unrealistically quick.
  EXPECT_LT(loaded, 2.4f);
  EXPECT_GT(loaded, 1.4f);
  EXPECT_LT(truck, loaded);
}

// --- the follow camera --------------------------------------------------------------------------

TEST_F(Handling, CameraIsBackBehindWithinASecondAfterATurn) {
  Use(Rig::TractorAndTrolley, eng::Vec3(130.f, 0.f, -60.f));
  Figures f;
  for (int i = 0; i < 60 * 8; ++i) {
    Hold(15.f, i < 60 * 2 ? 0.f : 1.f);
    Frame();
    if (!RigInView()) ++f.framesOutOfView;
    f.maxCameraOff = std::max(f.maxCameraOff, CameraOff());
  }
  const float inTurn = f.maxCameraOff;
  // Exactly one second of straight driving. CameraOff() is read once at its end, while frames out
  // of view are still counted throughout.
  for (int i = 0; i < 60; ++i) {
    Hold(15.f, 0.f);
    Frame();
    if (!RigInView()) ++f.framesOutOfView;
  }
  const float after = CameraOff();
  std::printf("[ figures  ] camera: off heading <= %.1f deg in a full-lock turn, %.1f deg 1 s after it, rig out of view in %d "
              "frames\n",
              inTurn, after, f.framesOutOfView);
  EXPECT_LT(after, 30.f);
  EXPECT_EQ(f.framesOutOfView, 0);
}

}  // namespace
}  // namespace svc
