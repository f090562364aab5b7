// Trigger pairs: enter/stay/exit order and counts, ends forced by disabling
// or destroying, what triggers pair with, and solid collision enters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/engine/physics/physics_test_scene.h"

namespace eng::phys {
namespace {

using testing::kStep;
using testing::PairHistory;
using testing::TestScene;

// Kept apart from 1, the userData of the ground collider, so that Pair() cannot confuse them.
constexpr uint64_t kZone = 100;
constexpr uint64_t kCrate = 200;

// Enter once, then only stays, then exit once, on consecutive steps.
void ExpectOneVisit(const PairHistory& h, int minStays, int maxStays) {
  // Stops here when there are too few events, since front() and back() below need a filled vector.
  ASSERT_GE(h.phases.size(), 2u);
  EXPECT_EQ(h.phases.front(), ContactPhase::Enter);
  EXPECT_EQ(h.phases.back(), ContactPhase::Exit);
  EXPECT_EQ(h.Count(ContactPhase::Enter), 1);
  EXPECT_EQ(h.Count(ContactPhase::Exit), 1);
  const int stays = h.Count(ContactPhase::Stay);
  EXPECT_GE(stays, minStays);
  EXPECT_LE(stays, maxStays);
  // Step numbers without a gap or repeat mean the pair was reported exactly once in each step of
  // the visit. As Enter and Exit are at the ends and occur once, the events between them are
  // stays.
  for (size_t i = 1; i < h.steps.size(); ++i) EXPECT_EQ(h.steps[i], h.steps[i - 1] + 1) << "one event per step";
}

// A static 2 m zone on the ground; a 1 m crate sliding across it at 2 m/s
// overlaps it for 3 m, i.e. 75 steps.
class TriggerZone : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without gravity the crate slides level and straight. Its front face starts at x = -2.5 and
    // reaches the zone's edge at -1 after about 37 steps; its rear face leaves at +1 after about
    // 112. That is where the 75 steps come from.
    WorldSettings noGravity;
    noGravity.gravity = glm::vec3(0.0f);
    scene = std::make_unique<TestScene>(noGravity);
    zone = scene->AddBox({0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, kZone, /*trigger=*/true);
    crate = scene->AddBox({-3.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1.0f, kCrate);
    scene->world.SetLinearVelocity(crate, {2.0f, 0.0f, 0.0f});
  }
  PairHistory History() const { return scene->Pair(kZone, kCrate); }

  // Held by pointer because the scene needs its settings when it is constructed, and they are
  // first made in SetUp().
  std::unique_ptr<TestScene> scene;
  BodyId zone, crate;
};

TEST_F(TriggerZone, PushedThroughOneEnterStaysOneExit) {
  scene->Run(200);
  // 75 overlapping steps give one enter and about 74 stays. The margin allows for the exact step
  // in which the edges meet and part.
  ExpectOneVisit(History(), 70, 78);
  EXPECT_EQ(scene->TriggerEvents(ContactPhase::Enter), 1) << "no other pairs";
}

TEST_F(TriggerZone, KinematicDrivenThroughSameVisit) {
  scene->world.SetKinematic(crate, true);
  for (int i = 1; i <= 200; ++i) {
    // The same 0.04 m per step as the sliding crate, so the same visit is expected although the
    // body is now moved by its pose and not by its velocity.
    scene->world.MoveKinematic(crate, {{-3.0f + 0.04f * static_cast<float>(i), 1.0f, 0.0f}, {}});
    scene->Run(1);
  }
  ExpectOneVisit(History(), 70, 78);
}

TEST_F(TriggerZone, EventsCarryIdsAndUserData) {
  scene->Run(60);
  const PairHistory h = History();
  ASSERT_FALSE(h.phases.empty());
  // The crate is inside by step 60 and nothing else can pair with the zone, so the first event is
  // the crate's enter.
  const TriggerEvent& e = scene->triggers.front();
  EXPECT_EQ(e.triggerBody, zone);
  EXPECT_EQ(e.otherBody, crate);
  EXPECT_EQ(scene->world.GetColliderUserData(e.trigger), kZone);
  EXPECT_EQ(scene->world.GetColliderUserData(e.other), kCrate);
  EXPECT_EQ(scene->world.GetColliderBody(e.other), crate);
}

struct EndCase {
  const char* name;
  // Gets both bodies and both colliders so that each case can pick the one it acts on. A plain
  // function pointer, so the lambdas in the table cannot capture anything.
  void (*end)(PhysicsWorld&, BodyId zone, BodyId crate, ColliderId crateCollider, ColliderId zoneCollider);
  // Whether both collider ids can still be used afterwards: true when something was disabled or
  // changed, false when a collider is gone.
  bool idsStayValid;
};

// TriggerZone is already a ::testing::Test, so the parameter is added through WithParamInterface.
// TestWithParam would bring in a second Test base.
class TriggerEnds : public TriggerZone, public ::testing::WithParamInterface<EndCase> {};

// Whatever takes a collider out while it overlaps, its pair exits on the
// next step, once, with the userData it had.
TEST_P(TriggerEnds, OneExit) {
  // 60 steps of 0.04 m bring the crate's centre to x = -0.6, with about 50 steps of overlap left.
  // An exit in the next step can then come from nothing but the change made here.
  scene->Run(60);  // well inside
  ASSERT_EQ(History().phases.back(), ContactPhase::Stay);
  // A copy, because `triggers` grows in the next Run() and a reference into it could be left
  // dangling.
  const TriggerEvent inside = scene->triggers.back();
  GetParam().end(scene->world, zone, crate, inside.other, inside.trigger);
  // Taken before stepping: ending the pair after step 60 must give an exit in step 61.
  const uint64_t endedAt = scene->world.StepCount();
  scene->Run(1);
  const PairHistory h = History();
  EXPECT_EQ(h.phases.back(), ContactPhase::Exit);
  EXPECT_EQ(h.steps.back(), endedAt + 1);
  EXPECT_EQ(h.Count(ContactPhase::Exit), 1);
  // One lost id is enough to make the left side false, so the cases that destroy just one of the
  // two bodies fit as well.
  EXPECT_EQ(scene->world.IsValid(inside.other) && scene->world.IsValid(inside.trigger),
            GetParam().idsStayValid);
  // These steps are still within the time the crate would have been inside, so a pair that was
  // wrongly kept or started again would add events.
  scene->Run(30);
  EXPECT_EQ(History().phases.size(), h.phases.size()) << "nothing more for the ended pair";
}

// Covers both sides of the pair, at collider and at body level. In the last case nothing is
// removed and the shapes still overlap, yet the pair must end because the zone is no longer a
// trigger.
INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerEnds,
    ::testing::Values(
        EndCase{"DisableOtherCollider",
                [](PhysicsWorld& w, BodyId, BodyId, ColliderId c, ColliderId) { w.SetColliderEnabled(c, false); },
                true},
        EndCase{"DisableTriggerCollider",
                [](PhysicsWorld& w, BodyId, BodyId, ColliderId, ColliderId t) { w.SetColliderEnabled(t, false); },
                true},
        EndCase{"DisableOtherBody",
                [](PhysicsWorld& w, BodyId, BodyId crate, ColliderId, ColliderId) { w.SetBodyEnabled(crate, false); },
                true},
        EndCase{"DisableTriggerBody",
                [](PhysicsWorld& w, BodyId zone, BodyId, ColliderId, ColliderId) { w.SetBodyEnabled(zone, false); },
                true},
        EndCase{"DestroyOtherBody",
                [](PhysicsWorld& w, BodyId, BodyId crate, ColliderId, ColliderId) { w.DestroyBody(crate); }, false},
        EndCase{"DestroyTriggerBody",
                [](PhysicsWorld& w, BodyId zone, BodyId, ColliderId, ColliderId) { w.DestroyBody(zone); }, false},
        EndCase{"RemoveOtherCollider",
                [](PhysicsWorld& w, BodyId, BodyId, ColliderId c, ColliderId) { w.RemoveCollider(c); }, false},
        EndCase{"TriggerBecomesSolid",
                [](PhysicsWorld& w, BodyId, BodyId, ColliderId, ColliderId t) { w.SetColliderTrigger(t, false); },
                true}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(TriggerZone, ReEnabledInsideEntersAgainAfterExit) {
  scene->Run(60);
  const ColliderId c = scene->triggers.back().other;
  scene->world.SetColliderEnabled(c, false);
  // Off and on again with no step between. The break must not be lost: the old visit is closed and
  // a new one opened in the same step, exit first, so code that counts visitors stays balanced.
  scene->world.SetColliderEnabled(c, true);
  scene->Run(1);
  const std::vector<TriggerEvent>& last = scene->world.LastEvents().triggers;
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].phase, ContactPhase::Exit);
  EXPECT_EQ(last[1].phase, ContactPhase::Enter);
}

TEST(Triggers, StaticTriggersSeeMovingCollidersOnlyIfAsked) {
  TestScene s;
  s.AddGround();
  // A static trigger lying on the ground: never pairs with it.
  s.AddBox({0.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, kZone, true);
  // Two kinematic bodies carrying only a trigger each, half sunk into the
  // ground; one sees static colliders.
  auto sensorBody = [&](float x, bool seesStatic, uint64_t id) {
    BodyDesc d;
    // The ground's top is at y = 0, so the box reaches 0.5 m into it and overlaps from the first
    // step to the last.
    d.pose.position = {x, 0.0f, 0.0f};
    d.kinematic = true;
    const BodyId b = s.world.CreateBody(d);
    ColliderDesc c;
    c.shape = ShapeDesc::Box({0.5f, 0.5f, 0.5f});
    c.isTrigger = true;
    c.triggerSeesStatic = seesStatic;
    c.userData = id;
    s.world.AddCollider(b, c);
    return b;
  };
  // Placed 10 m apart so that the sensors touch neither each other nor the static zone at the
  // origin.
  sensorBody(10.0f, false, 300);
  sensorBody(20.0f, true, 301);
  s.Run(80);
  EXPECT_TRUE(s.Pair(kZone, 1).phases.empty()) << "static trigger vs ground";
  EXPECT_TRUE(s.Pair(300, 1).phases.empty()) << "moving trigger vs ground, not asked";
  const PairHistory asked = s.Pair(301, 1);
  ASSERT_FALSE(asked.phases.empty());
  EXPECT_EQ(asked.phases.front(), ContactPhase::Enter);
  EXPECT_EQ(asked.Count(ContactPhase::Enter), 1);
  // Nothing moves, so after the enter the pair must go on staying up to the last step.
  EXPECT_EQ(asked.phases.back(), ContactPhase::Stay);
}

TEST(Triggers, TwoTriggersPairOnceWithTheLowerIdAsTrigger) {
  WorldSettings noGravity;
  noGravity.gravity = glm::vec3(0.0f);
  TestScene s(noGravity);
  // Created first, so its collider has the lower id and must be reported as the trigger. The
  // second one is on a kinematic body, because two static triggers would leave nothing that can
  // move.
  const BodyId a = s.AddBox({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, 10, true);
  BodyDesc d;
  d.pose.position = {0.5f, 0.0f, 0.0f};
  d.kinematic = true;
  const BodyId b = s.world.CreateBody(d);
  ColliderDesc c;
  c.isTrigger = true;
  c.userData = 11;
  s.world.AddCollider(b, c);
  s.Run(3);
  // Three steps, one event each. Reporting the pair once from either side would give six.
  ASSERT_EQ(s.triggers.size(), 3u);
  EXPECT_EQ(s.triggers[0].phase, ContactPhase::Enter);
  EXPECT_EQ(s.triggers[0].triggerBody, a);
  EXPECT_EQ(s.triggers[0].otherBody, b);
}

TEST(Triggers, LayerMasksFilterTriggers) {
  WorldSettings noGravity;
  noGravity.gravity = glm::vec3(0.0f);
  TestScene s(noGravity);
  BodyDesc zone;
  zone.layer = 2;
  // Bit n stands for layer n, so 1 << 1 lets in layer 1 and leaves out layer 3.
  zone.collidesWith = 1u << 1;  // only layer 1
  const BodyId z = s.world.CreateBody(zone);
  ColliderDesc c;
  c.shape = ShapeDesc::Box({2.0f, 2.0f, 2.0f});
  c.isTrigger = true;
  c.userData = kZone;
  s.world.AddCollider(z, c);
  // Both bodies sit at the origin, well inside the zone, and differ in nothing but their layer.
  // The layer is also their userData, which is how the checks below tell them apart.
  for (uint8_t layer : {uint8_t{1}, uint8_t{3}}) {
    BodyDesc body;
    body.mass = 1.0f;
    body.layer = layer;
    const BodyId id = s.world.CreateBody(body);
    ColliderDesc bc;
    bc.userData = layer;
    s.world.AddCollider(id, bc);
  }
  s.Run(2);
  EXPECT_EQ(s.Pair(kZone, 1).Count(ContactPhase::Enter), 1);
  EXPECT_TRUE(s.Pair(kZone, 3).phases.empty());
}

TEST(Triggers, EachColliderOfACompoundBodyIsItsOwnPair) {
  WorldSettings noGravity;
  noGravity.gravity = glm::vec3(0.0f);
  TestScene s(noGravity);
  s.AddBox({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, kZone, true);
  BodyDesc d;
  d.pose.position = {-4.0f, 0.0f, 0.0f};
  d.mass = 1.0f;
  const BodyId body = s.world.CreateBody(d);
  ColliderDesc front, back;
  front.shape = back.shape = ShapeDesc::Box({0.4f, 0.4f, 0.4f});
  // The parts lie 1 m apart along the direction of travel, so at 0.04 m per step they enter about
  // 25 steps after one another: the front near step 40, the middle one near 68 and the back near
  // 90.
  front.localPose.position = {1.0f, 0.0f, 0.0f};
  front.userData = 1;
  back.localPose.position = {-1.0f, 0.0f, 0.0f};
  back.userData = 2;
  s.world.AddCollider(body, front);
  s.world.AddCollider(body, back);
  // And one sphere child, tested through Bullet's general contact path.
  ColliderDesc ball;
  ball.shape = ShapeDesc::Capsule(0.3f, 0.2f);
  ball.localPose.position = {0.0f, 0.0f, 0.0f};
  ball.userData = 3;
  s.world.AddCollider(body, ball);
  s.world.SetLinearVelocity(body, {2.0f, 0.0f, 0.0f});
  s.Run(200);
  for (uint64_t part : {1u, 2u, 3u}) {
    // The boxes overlap the zone for 2 + 0.8 m, or 70 steps, and the capsule, 0.6 m wide, for 65.
    // One range covers both.
    ExpectOneVisit(s.Pair(kZone, part), 60, 85);
  }
  // The front part gets in first and out first.
  EXPECT_LT(s.Pair(kZone, 1).steps.front(), s.Pair(kZone, 3).steps.front());
  EXPECT_LT(s.Pair(kZone, 3).steps.front(), s.Pair(kZone, 2).steps.front());
}

TEST(Triggers, ABodyThatFallsAsleepInsideKeepsStaying) {
  TestScene s;
  s.AddGround();
  s.AddBox({0.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 2.0f}, 0.0f, kZone, true);
  // Starts resting on the ground, with its lower face at y = 0, so it can fall asleep soon. It is
  // inside the zone from the first step.
  const BodyId crate = s.AddBox({0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1.0f, kCrate);
  s.Run(300);
  // If the crate were still awake, the checks below would say nothing about sleeping bodies.
  ASSERT_TRUE(s.world.IsSleeping(crate));
  const PairHistory h = s.Pair(kZone, kCrate);
  EXPECT_EQ(h.Count(ContactPhase::Enter), 1);
  EXPECT_EQ(h.Count(ContactPhase::Exit), 0);
  EXPECT_EQ(h.phases.back(), ContactPhase::Stay);
  // The last stay belongs to the latest step, so events did not stop when the body went to sleep.
  EXPECT_EQ(h.steps.back(), s.world.StepCount());
}

TEST(Collisions, LandingGivesOneEnterWithTheImpactVelocity) {
  TestScene s;
  s.AddGround();
  const BodyId crate = s.AddBox({0.0f, 3.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1.0f, kCrate);
  // The fall takes about 0.7 s, or 36 of these steps. The others are resting contact, which must
  // stay silent.
  s.Run(150);
  ASSERT_EQ(s.collisions.size(), 1u) << "resting contact does not enter again";
  const CollisionEvent& e = s.collisions.front();
  // Ground collider (userData 1) was created first: it is `a`.
  EXPECT_EQ(e.userDataA, 1u);
  EXPECT_EQ(e.userDataB, kCrate);
  EXPECT_EQ(e.bodyB, crate);
  // Fell 2.5 m: about 7 m/s; a minus b = ground minus crate points up.
  EXPECT_NEAR(e.relativeVelocity.y, std::sqrt(2.0f * 9.81f * 2.5f), 0.4f);
  EXPECT_NEAR(e.point.y, 0.0f, 0.2f) << "within one step of penetration";
  // Just the axis is checked; either direction along it is accepted.
  EXPECT_NEAR(std::abs(e.normal.y), 1.0f, 1e-3f);

  // Lift and drop again: a new enter.
  s.world.SetPose(crate, {{0.0f, 2.0f, 0.0f}, {}});
  // From a centre at y = 2 the lower face has 1.5 m to fall, about 28 steps, so the second landing
  // is well within the run.
  s.Run(100);
  EXPECT_EQ(s.collisions.size(), 2u);
}

TEST(Collisions, TriggersKinematicStaticPairsNeverCollide) {
  TestScene s;
  s.AddGround();
  // In the falling crate's way, from y = 2.5 to 3.5. A solid box here would stop the crate and add
  // a collision.
  s.AddBox({0.0f, 3.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, kZone, true);
  BodyDesc k;
  k.kinematic = true;
  k.pose.position = {5.0f, 0.0f, 0.0f};  // sunk into the ground
  const BodyId kin = s.world.CreateBody(k);
  s.world.AddCollider(kin, {});
  const BodyId crate = s.AddBox({0.0f, 4.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1.0f, kCrate);
  s.Run(100);
  // The crate passes the trigger and lands, while the kinematic body overlaps the static ground
  // all the time. One event means neither of those overlaps was reported as a collision.
  ASSERT_EQ(s.collisions.size(), 1u);
  EXPECT_EQ(s.collisions.front().bodyB, crate) << "only the crate landing";
  EXPECT_NEAR(s.world.GetPose(crate).position.y, 0.5f, 0.05f) << "fell through the trigger";
}

}  // namespace
}  // namespace eng::phys
