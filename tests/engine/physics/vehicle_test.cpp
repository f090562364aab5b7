// The raycast vehicle: engine model and gearbox on their own, then a tractor
// on flat ground driven through its inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/vehicle.h"
#include "tests/engine/physics/physics_test_scene.h"

namespace eng::phys {
namespace {

using testing::kStep;
using testing::TestScene;

// --- engine model -------------------------------------------------------------

constexpr float kWheelRadius = 0.5f;

// Holds the speed fixed for 200 updates so that the engine's own state (gear, revs, steer angle)
// stops changing, then returns the last output. The engine keeps that state between calls, so a
// second Settle on the same engine starts from where the first one ended.
DriveOutput Settle(VehicleEngine& engine, const VehicleInputs& in, const VehicleTuning& t, float speed) {
  DriveOutput out;
  for (int i = 0; i < 200; ++i) out = engine.Update(in, t, speed, kWheelRadius, kStep);
  return out;
}

struct GearCase {
  float speedKmh;
  int gear;
};

class EngineGears : public ::testing::TestWithParam<GearCase> {};

// The model is told the speed and never computes it, so full throttle cannot carry a case out of
// its band. An upshift point is 0.9 * 35 / ratio: 31.5 / 2.5 = 12.6 km/h, so 10 stays in first and
// 15 settles in second.
TEST_P(EngineGears, PicksTheGearForTheSpeed) {
  VehicleEngine engine;
  const VehicleTuning t;  // 35 km/h top, ratios 2.5 / 1.7 / 1.25 / 1
  VehicleInputs in;
  in.throttle = 1.0f;
  Settle(engine, in, t, GetParam().speedKmh / 3.6f);
  EXPECT_EQ(engine.Gear(), GetParam().gear);
  EXPECT_GE(engine.Rpm(), t.idleRpm);
  EXPECT_LE(engine.Rpm(), t.maxRpm);
}

// Upshifts at 90% revs: 12.6, 18.5, 25.2 km/h.
INSTANTIATE_TEST_SUITE_P(Speeds, EngineGears,
                         ::testing::Values(GearCase{0.0f, 1}, GearCase{10.0f, 1}, GearCase{15.0f, 2},
                                           GearCase{22.0f, 3}, GearCase{30.0f, 4}, GearCase{34.0f, 4}),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores here, and names
                           // must be unique. The cast drops the fraction, so 15.0 and 15.5 would
                           // both become "Kmh15" and clash.
                           return "Kmh" + std::to_string(static_cast<int>(info.param.speedKmh));
                         });

TEST(VehicleEngine, ForceFadesAtTopSpeedBrakeBeatsThrottle) {
  VehicleEngine engine;
  VehicleTuning t;
  VehicleInputs in;
  in.throttle = 1.0f;
  // 1 m/s is 3.6 km/h, well inside first gear. The value is kept as the baseline for the doubled
  // engine at the end of the test.
  const float low = Settle(engine, in, t, 1.0f).driveForce;
  EXPECT_GT(low, 5000.0f);
  EXPECT_FLOAT_EQ(Settle(engine, in, t, 35.0f / 3.6f).driveForce, 0.0f);
  // The throttle stays at 1 from above, so both pedals are down in this check.
  in.brake = 1.0f;
  const DriveOutput braking = Settle(engine, in, t, 5.0f);
  EXPECT_FLOAT_EQ(braking.driveForce, 0.0f);
  EXPECT_FLOAT_EQ(braking.brakeTorque, t.brakeTorque);

  // Reverse: backwards force, gear -1, its own speed limit.
  VehicleEngine back;
  in = {};
  in.throttle = 1.0f;
  in.reverse = true;
  // Throttle stays positive in reverse; the flag alone turns the force round. The speed passed in
  // is signed, negative when rolling backwards.
  EXPECT_LT(Settle(back, in, t, -1.0f).driveForce, 0.0f);
  EXPECT_EQ(back.Gear(), -1);
  EXPECT_FLOAT_EQ(Settle(back, in, t, -t.reverseTopSpeedKmh / 3.6f).driveForce, 0.0f);

  // A stronger engine pushes harder in the same gear.
  VehicleEngine strong;
  // Tuning is passed on each update, so this affects only the calls below; low was measured before
  // it.
  t.engineTorque *= 2.0f;
  in = {};
  in.throttle = 1.0f;
  EXPECT_NEAR(Settle(strong, in, t, 1.0f).driveForce, 2.0f * low, 1.0f);
}

TEST(VehicleEngine, SteeringTurnsAtSteerSpeedToTheMaximum) {
  VehicleEngine engine;
  VehicleTuning t;
  t.maxSteerAngle = 0.5f;
  t.steerSpeed = 1.0f;
  VehicleInputs in;
  in.steering = 1.0f;
  // One step of 0.1 s at 1 rad/s moves the wheel 0.1 rad, not straight to the 0.5 rad limit.
  engine.Update(in, t, 0.0f, kWheelRadius, 0.1f);
  EXPECT_NEAR(engine.SteerAngle(), 0.1f, 1e-6f);
  for (int i = 0; i < 20; ++i) engine.Update(in, t, 0.0f, kWheelRadius, 0.1f);
  EXPECT_NEAR(engine.SteerAngle(), 0.5f, 1e-6f);
  in.steering = -3.0f;  // clamped to -1
  // From +0.5 to -0.5 is 1 rad, or 10 steps, so 20 leave room to spare. Without the clamp the
  // target would be -1.5 rad and the check would fail.
  for (int i = 0; i < 20; ++i) engine.Update(in, t, 0.0f, kWheelRadius, 0.1f);
  EXPECT_NEAR(engine.SteerAngle(), -0.5f, 1e-6f);
  in.steering = NAN;  // bad input centres the wheel
  for (int i = 0; i < 20; ++i) engine.Update(in, t, 0.0f, kWheelRadius, 0.1f);
  EXPECT_NEAR(engine.SteerAngle(), 0.0f, 1e-6f);
}

// The expected lock is atan(cornerAccel * wheelbase / v²), capped at maxSteerAngle. At 15 km/h
// that is atan(11 / 17.4) = 0.56 rad, so the 0.5 cap still holds; at 20 km/h it is atan(11 / 30.9)
// = 0.34 rad and the speed limit takes over.
TEST(VehicleEngine, SteeringLockFallsWithSpeed) {
  VehicleTuning t;
  t.maxSteerAngle = 0.5f;
  t.cornerAccel = 5.0f;
  const float wheelbase = 2.2f;
  EXPECT_FLOAT_EQ(SteerLock(t, 0.0f, wheelbase), 0.5f) << "full lock at a standstill";
  EXPECT_FLOAT_EQ(SteerLock(t, 5.0f / 3.6f, wheelbase), 0.5f) << "and at a crawl";
  float last = 0.5f;
  EXPECT_FLOAT_EQ(SteerLock(t, 15.0f / 3.6f, wheelbase), 0.5f) << "and still at 15 km/h for this car";
  // The speeds must rise, since each lock is compared with the one before, and must start above
  // the speed where the cap ends, or the first would equal 0.5 and fail.
  for (float kmh : {20.0f, 30.0f, 45.0f, 60.0f}) {
    const float v = kmh / 3.6f;
    const float lock = SteerLock(t, v, wheelbase);
    EXPECT_LT(lock, last) << kmh << " km/h";
    // A turn at that lock asks for no more than cornerAccel.
    EXPECT_NEAR(v * v * std::tan(lock) / wheelbase, 5.0f, 1e-3f) << kmh << " km/h";
    EXPECT_FLOAT_EQ(SteerLock(t, -v, wheelbase), lock) << "the same backwards";
    last = lock;
  }
  EXPECT_LT(SteerLock(t, 35.0f / 3.6f, wheelbase), 0.3f * t.maxSteerAngle) << "a fraction at a tractor's top speed";
  t.cornerAccel = 0.0f;
  // Put straight into the formula, a zero here or for the wheelbase would give a lock of 0 and a
  // car that cannot steer, so both zeros mean "no limit" instead.
  EXPECT_FLOAT_EQ(SteerLock(t, 20.0f, wheelbase), 0.5f) << "0 keeps full lock";
  t.cornerAccel = 5.0f;
  EXPECT_FLOAT_EQ(SteerLock(t, 20.0f, 0.0f), 0.5f) << "no wheelbase known: full lock";
  EXPECT_FLOAT_EQ(SteerLock(t, NAN, wheelbase), 0.5f);

  // The engine model steers toward the lock of the moment, and back smoothly.
  VehicleEngine engine;
  VehicleInputs in;
  in.steering = 1.0f;
  // The wheelbase is the optional last argument; the speed-dependent lock needs it, and the
  // earlier tests leave it out.
  for (int i = 0; i < 50; ++i) engine.Update(in, t, 30.0f / 3.6f, kWheelRadius, kStep, wheelbase);
  EXPECT_NEAR(engine.SteerAngle(), SteerLock(t, 30.0f / 3.6f, wheelbase), 1e-5f);
  in.steering = 0.0f;
  engine.Update(in, t, 30.0f / 3.6f, kWheelRadius, kStep, wheelbase);
  EXPECT_GT(engine.SteerAngle(), 0.0f) << "it returns at the steer speed, not at once";
  for (int i = 0; i < 50; ++i) engine.Update(in, t, 30.0f / 3.6f, kWheelRadius, kStep, wheelbase);
  EXPECT_FLOAT_EQ(engine.SteerAngle(), 0.0f);
}

// --- on the ground --------------------------------------------------------------

// A 2 t tractor-sized car (2 x 1.5 x 4 m, wheelbase 2.6 m) facing +Z on a
// 2 km slab, driven through the engine model with default tuning.
class Tractor : public ::testing::Test {
 protected:
  // The order matters: the vehicle needs an existing dynamic body, and the wheels need ground
  // below them before the settling run. A failed ASSERT here makes gtest skip the test body, so
  // tests can use car_ without a null check.
  void SetUp() override {
    scene.AddGround(0, 1000.0f);
    BodyDesc car;
    car.pose.position = {0.0f, 1.3f, -150.0f};
    car.mass = 2000.0f;
    car.layer = 1;
    body = scene.world.CreateBody(car);
    ColliderDesc chassis;
    // Half extents: this is the 2 x 1.5 x 4 m box.
    chassis.shape = ShapeDesc::Box({1.0f, 0.75f, 2.0f});
    scene.world.AddCollider(body, chassis);
    VehicleDesc desc;
    testing::AddFourWheels(desc);
    id = scene.world.CreateVehicle(body, desc);
    car_ = scene.world.GetVehicle(id);
    ASSERT_NE(car_, nullptr);
    scene.Run(50);  // settle on the springs
  }
  // Replaces all the inputs at once and holds them for the whole run. They stay in force
  // afterwards, so a later scene.Run goes on with the same pedals.
  void Drive(float throttle, float brake, float steering, float seconds, bool reverse = false) {
    VehicleInputs in;
    in.throttle = throttle;
    in.brake = brake;
    in.steering = steering;
    in.reverse = reverse;
    car_->SetInputs(in);
    // Adding 0.5 rounds to the nearest step; plain truncation could lose one when the division
    // lands just below a whole number.
    scene.Run(static_cast<int>(seconds / kStep + 0.5f));
  }
  // Yaw in radians from the body's forward axis: 0 along +Z, positive toward +X. It wraps at ±pi,
  // so comparing two headings works only for turns that stay short of that.
  float Heading() const {
    const glm::vec3 f = scene.world.GetPose(body).rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    return std::atan2(f.x, f.z);
  }
  const VehicleState& State() const { return car_->State(); }

  TestScene scene;
  BodyId body;
  VehicleId id;
  // Borrowed from scene.world and gone once the body is destroyed, so a test must not use it after
  // that.
  Vehicle* car_ = nullptr;
};

TEST_F(Tractor, SettlesOnItsWheelsAtRest) {
  EXPECT_EQ(State().wheelsOnGround, 4);
  EXPECT_LT(State().speedKmh, 0.1f);
  EXPECT_EQ(State().direction, 0);
  for (int i = 0; i < car_->WheelCount(); ++i) {
    const WheelState w = car_->GetWheel(i);
    EXPECT_TRUE(w.grounded);
    EXPECT_NEAR(w.pose.position.y, 0.5f, 0.02f) << "wheel centre one radius above the ground";
    EXPECT_NEAR(w.contactPoint.y, 0.0f, 1e-3f);
    // Each wheel carries about a quarter of the weight, 2000 * 9.81 / 4 = 4905; the tolerance
    // leaves room for an uneven split between the axles.
    EXPECT_NEAR(w.suspensionForce, 2000.0f * 9.81f / 4.0f, 300.0f);
  }
}

TEST_F(Tractor, FullThrottleReachesATractorTopSpeedInTopGear) {
  Drive(1.0f, 0.0f, 0.0f, 20.0f);
  EXPECT_GT(State().speedKmh, 31.0f);
  EXPECT_LT(State().speedKmh, 36.0f);
  EXPECT_EQ(State().gear, 4);
  EXPECT_EQ(State().direction, 1);
  EXPECT_GT(State().engineRpm, 0.8f * car_->Tuning().maxRpm);
  EXPECT_NEAR(Heading(), 0.0f, 0.01f) << "drives straight";
}

TEST_F(Tractor, BrakeStopsItQuicklyAndCoastingSlowsItDown) {
  Drive(1.0f, 0.0f, 0.0f, 15.0f);
  const float start = scene.world.GetPose(body).position.z;
  Drive(0.0f, 1.0f, 0.0f, 3.0f);
  EXPECT_LT(State().speedKmh, 0.5f);
  EXPECT_LT(scene.world.GetPose(body).position.z - start, 15.0f) << "stopping distance";
  // The brake input is still held after the stop, so its torque is still reported.
  EXPECT_GT(State().brakeTorque, 0.0f);
  EXPECT_EQ(State().gear, 1) << "back in first after the stop";

  Drive(1.0f, 0.0f, 0.0f, 15.0f);
  const float cruising = State().speedKmh;
  Drive(0.0f, 0.0f, 0.0f, 5.0f);
  EXPECT_LT(State().speedKmh, cruising - 3.0f) << "rolling resistance and drag";
  Drive(0.0f, 0.0f, 0.0f, 40.0f);
  EXPECT_LT(State().speedKmh, 0.5f) << "comes to rest on its own";
}

TEST_F(Tractor, SteeringTurnsTowardPlusXOnAPlausibleCircle) {
  // Creep in first gear with the wheels at half lock (0.3 rad).
  VehicleTuning slow = car_->Tuning();
  slow.topSpeedKmh = 8.0f;
  car_->SetTuning(slow);
  // Half input at this low speed gives 0.3 rad, so the full lock is 0.6 rad.
  Drive(1.0f, 0.0f, 0.5f, 6.0f);
  EXPECT_NEAR(State().steerAngle, 0.3f, 1e-4f);
  const float omega = scene.world.GetAngularVelocity(body).y;
  const float speed = glm::length(scene.world.GetLinearVelocity(body));
  // Radius is speed over yaw rate. A car that fails to turn gives a huge or infinite radius and
  // fails the upper bound.
  const float radius = speed / std::abs(omega);
  const float geometric = 2.6f / std::tan(0.3f);  // 8.4 m
  EXPECT_GT(radius, 0.8f * geometric);
  EXPECT_LT(radius, 1.3f * geometric);
  EXPECT_GT(omega, 0.0f) << "turning from +Z toward +X";
  // At about 2.2 m/s on an 8.4 m circle, 6 s turn the car by about 1.6 rad at most, short of the
  // wrap in Heading, so the comparison below holds.
  const float before = Heading();
  Drive(1.0f, 0.0f, -0.5f, 3.0f);
  EXPECT_LT(Heading(), before) << "and back the other way";
}

TEST_F(Tractor, ReverseDrivesBackwardsUpToItsOwnLimit) {
  Drive(1.0f, 0.0f, 0.0f, 8.0f, /*reverse=*/true);
  EXPECT_EQ(State().direction, -1);
  EXPECT_EQ(State().gear, -1);
  EXPECT_GT(State().speedKmh, 9.0f) << "speed is never negative";
  EXPECT_LT(State().speedKmh, car_->Tuning().reverseTopSpeedKmh + 0.5f);
  EXPECT_LT(State().forwardSpeed, 0.0f);
}

TEST_F(Tractor, TuningChangesApplyWhileDriving) {
  Drive(1.0f, 0.0f, 0.0f, 15.0f);
  VehicleTuning t = car_->Tuning();
  t.topSpeedKmh = 20.0f;
  car_->SetTuning(t);
  // The throttle stays fully down: above the new limit the engine gives no drive, so only
  // resistance slows the car.
  Drive(1.0f, 0.0f, 0.0f, 25.0f);  // coasts down to the new limit
  EXPECT_GT(State().speedKmh, 17.0f);
  EXPECT_LT(State().speedKmh, 20.5f);

  // Almost no traction: from rest the drive wheels spin instead of pushing.
  auto gainFromRest = [&](float traction) {
    VehicleTuning tuning = car_->Tuning();
    // Full traction comes back before braking, so that a slippery run cannot spoil the stop and
    // both trials start from rest. The 20 km/h limit set above stays in force for both.
    tuning.tractionScale = 1.0f;
    car_->SetTuning(tuning);
    Drive(0.0f, 1.0f, 0.0f, 5.0f);
    tuning.tractionScale = traction;
    car_->SetTuning(tuning);
    Drive(1.0f, 0.0f, 0.0f, 1.0f);
    return State().speedKmh;
  };
  const float grippy = gainFromRest(1.0f);
  // This trial must come last, because the wheel grip checked below is what it leaves behind.
  const float slippery = gainFromRest(0.02f);
  EXPECT_GT(grippy, 10.0f);
  EXPECT_LT(slippery, 0.5f * grippy);
  EXPECT_LT(car_->GetWheel(2).grip, 1.0f) << "a driven wheel spins";
}

TEST_F(Tractor, PullsAHitchedTrailerAndTheTrailerTracksIt) {
  BodyDesc cart;
  // The box is 1 m tall, so at y = 0.5 it rests on the ground and slides along without wheels;
  // hence the low friction.
  cart.pose.position = {0.0f, 0.5f, -150.0f - 4.3f};
  cart.mass = 600.0f;
  cart.friction = 0.05f;
  cart.neverSleep = true;
  const BodyId trailer = scene.world.CreateBody(cart);
  ColliderDesc box;
  box.shape = ShapeDesc::Box({1.0f, 0.5f, 1.5f});
  scene.world.AddCollider(trailer, box);
  JointDesc j;
  j.body = trailer;
  j.connected = body;
  j.frameInBody.position = {0.0f, 0.4f, 1.8f};
  j.autoConnectedFrame = true;
  j.axes[3] = {AxisMotion::Free};
  j.axes[4] = {AxisMotion::Free};
  ASSERT_TRUE(scene.world.IsValid(scene.world.CreateJoint(j)));

  Drive(1.0f, 0.0f, 0.0f, 20.0f);
  EXPECT_GT(State().speedKmh, 25.0f);
  const glm::vec3 car = scene.world.GetPose(body).position;
  const glm::vec3 cart2 = scene.world.GetPose(trailer).position;
  EXPECT_GT(cart2.z, -150.0f + 100.0f) << "the trailer came along";
  // The centres start 4.3 m apart along z with the tractor about 0.78 m higher: sqrt(4.3² + 0.78²)
  // = 4.37. The hitch should keep that distance while pulling straight.
  EXPECT_NEAR(glm::length(car - cart2), 4.37f, 0.1f);
  // A gentle turn with the trailer keeps the car near its geometric circle
  // (full lock at every speed here: this measures the tyres, not the lock).
  VehicleTuning t = car_->Tuning();
  t.cornerAccel = 0.0f;
  car_->SetTuning(t);
  // A tenth of the 0.6 rad lock is 0.06 rad, a circle of 2.6 / tan(0.06) = 43 m; the bounds allow
  // about 30 to 56 m.
  Drive(0.5f, 0.0f, 0.1f, 5.0f);
  const float omega = scene.world.GetAngularVelocity(body).y;
  const float radius = glm::length(scene.world.GetLinearVelocity(body)) / std::abs(omega);
  EXPECT_GT(radius, 0.7f * 2.6f / std::tan(0.06f));
  EXPECT_LT(radius, 1.3f * 2.6f / std::tan(0.06f));
}

TEST_F(Tractor, WheelRaysSkipTriggersKinematicChassisStops) {
  std::vector<float> lengths;
  for (int i = 0; i < 4; ++i) lengths.push_back(car_->GetWheel(i).suspensionLength);
  // A ground-level trigger slab under all four wheels.
  const BodyId zone = scene.AddBox({0.0f, 0.15f, -150.0f}, {3.0f, 0.15f, 4.0f}, 0.0f, 77, true);
  scene.Run(20);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(car_->GetWheel(i).suspensionLength, lengths[i], 1e-3f);
  EXPECT_TRUE(scene.Pair(77, 0).phases.empty()) << "the chassis is above it";
  scene.world.DestroyBody(zone);

  scene.world.SetKinematic(body, true);
  // Throttle is held on a kinematic body: the wheel forces must not move it at all, and the
  // vehicle must still drive once it is released.
  Drive(1.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(scene.world.GetLinearVelocity(body), glm::vec3(0.0f));
  scene.world.SetKinematic(body, false);
  Drive(1.0f, 0.0f, 0.0f, 2.0f);
  EXPECT_GT(State().speedKmh, 5.0f);
}

TEST_F(Tractor, DirectControlDrivesEachWheelAsTold) {
  car_->SetDirectControl(true);
  // Set once, the forces hold for every step of the run. Two wheels at 3000 give the 6000 expected
  // below, or 3 m/s² on 2000 kg.
  for (int i : {2, 3}) car_->SetWheelEngineForce(i, 3000.0f);
  scene.Run(100);
  EXPECT_GT(State().forwardSpeed, 3.0f);
  EXPECT_FLOAT_EQ(State().driveForce, 6000.0f);
  for (int i : {2, 3}) {
    // The engine force lasts until it is overwritten, so it is zeroed before braking or it would
    // work against the brake.
    car_->SetWheelEngineForce(i, 0.0f);
    car_->SetWheelBrakeForce(i, 20000.0f);
  }
  scene.Run(100);
  EXPECT_LT(State().speedKmh, 0.5f);
  // There are only four wheels; the check is simply that the call returns without harm.
  car_->SetWheelEngineForce(9, 1.0f);  // logged, ignored
}

TEST(Vehicles, OnlyDynamicBodiesCarryOneGoingWithTheBody) {
  PhysicsWorld world;
  const BodyId ground = world.CreateBody({});
  // A default BodyDesc makes a body that is not dynamic, and the refusal shows as an invalid id.
  EXPECT_FALSE(world.IsValid(world.CreateVehicle(ground, {})));
  BodyDesc d;
  d.mass = 100.0f;
  const BodyId car = world.CreateBody(d);
  world.AddCollider(car, {});
  const VehicleId v = world.CreateVehicle(car, {});
  ASSERT_TRUE(world.IsValid(v));
  // A body carries at most one vehicle; the second request is refused and the first stays valid.
  EXPECT_FALSE(world.IsValid(world.CreateVehicle(car, {})));
  EXPECT_EQ(world.GetVehicle(v)->Chassis(), car);
  // Destroying the body takes the vehicle with it: the old id turns invalid and looks up as null
  // instead of a stale pointer.
  world.DestroyBody(car);
  EXPECT_FALSE(world.IsValid(v));
  EXPECT_EQ(world.GetVehicle(v), nullptr);
}

}  // namespace
}  // namespace eng::phys
