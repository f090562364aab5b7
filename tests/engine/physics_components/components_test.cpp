// Rigidbody, colliders and joints as components: notifications reach both
// sides' components, and switching things off behaves as documented.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/joint.h"
#include "engine/physics/components/physics_system.h"

namespace eng {
namespace {

using ::testing::ElementsAre;

std::vector<std::string>* g_journal = nullptr;

class Listener : public Component {
  FH_COMPONENT(Listener, Component)
 public:
  int stays = 0;
  void OnTriggerEnter(Collider& o) override { Note("enter", o); }
  void OnTriggerStay(Collider&) override { ++stays; }
  void OnTriggerExit(Collider& o) override { Note("exit", o); }
  void OnCollisionEnter(const Collision& c) override {
    if (g_journal) g_journal->push_back(name() + " hit " + c.gameObject->name());
  }

 private:
  void Note(const char* what, Collider& o) {
    if (g_journal) g_journal->push_back(name() + " " + what + " " + o.gameObject()->name());
  }
};

// Takes no contact calls of its own type; the subclass below shares its record
// (no FH_COMPONENT of its own) and takes them all.
class Quiet : public Component {
  FH_COMPONENT(Quiet, Component)
};
class LoudQuiet : public Quiet {
 public:
  void OnTriggerEnter(Collider& o) override { Note("enter", o); }
  void OnTriggerStay(Collider&) override { ++stays; }
  void OnTriggerExit(Collider& o) override { Note("exit", o); }
  void OnCollisionEnter(const Collision& c) override {
    if (g_journal) g_journal->push_back(name() + " (shared record) hit " + c.gameObject->name());
  }
  int stays = 0;

 private:
  void Note(const char* what, Collider& o) {
    if (g_journal) g_journal->push_back(name() + " (shared record) " + what + " " + o.gameObject()->name());
  }
};
// Only entering.
class EnterOnly : public Component {
  FH_COMPONENT(EnterOnly, Component)
 public:
  void OnTriggerEnter(Collider& o) override {
    if (g_journal) g_journal->push_back(name() + " (enter only) enter " + o.gameObject()->name());
  }
};

class PhysicsComponents : public ::testing::Test {
 protected:
  PhysicsComponents() {
    log::SetStderrLevel(LogLevel::Off);
    g_journal = &journal;
    PhysicsSystem::Of(engine);
    auto scope = engine.Build();
    GameObject* ground = engine.CreateObject("Ground");
    auto* g = ground->AddComponent<BoxCollider>();
    g->size = Vec3(200.f, 1.f, 200.f);
    g->center = Vec3(0.f, -0.5f, 0.f);
  }
  ~PhysicsComponents() override { g_journal = nullptr; }
  void Steps(int n) {
    // 3 frames of 1/60 s hold 2.5 steps; step by whole frames of 0.02 s instead.
    for (int i = 0; i < n; ++i) engine.Frame(0.02);
  }
  GameObject* Trigger(Vec3 pos, Vec3 size) {
    auto scope = engine.Build();
    GameObject* t = engine.CreateObject("Zone");
    t->transform().SetPosition(pos);
    auto* box = t->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    t->AddComponent<Listener>();
    return t;
  }
  GameObject* Body(const char* name, Vec3 pos, float mass = 1.f, bool gravity = true) {
    auto scope = engine.Build();
    GameObject* b = engine.CreateObject(name);
    b->transform().SetPosition(pos);
    auto* rb = b->AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->useGravity = gravity;
    rb->neverSleep = true;
    b->AddComponent<BoxCollider>();
    b->AddComponent<Listener>();
    return b;
  }
  std::vector<std::string> journal;
  Engine engine;
};

TEST_F(PhysicsComponents, BodyThroughTriggerEntersStaysLeaves) {
  GameObject* zone = Trigger(Vec3(0.f, 1.f, 10.f), Vec3(4.f, 2.f, 4.f));
  GameObject* box = Body("Box", Vec3(0.f, 1.f, 0.f), 1.f, false);
  Steps(1);
  box->GetComponent<Rigidbody>()->SetVelocity(Vec3(0.f, 0.f, 10.f));
  Steps(150);
  EXPECT_THAT(journal, ElementsAre("Zone enter Box", "Box enter Zone", "Zone exit Box", "Box exit Zone"));
  // Through 5 m of overlap (4 m zone + 1 m box) at 10 m/s: about 25 steps.
  const int stays = zone->GetComponent<Listener>()->stays;
  EXPECT_GT(stays, 20);
  EXPECT_LT(stays, 30);
  EXPECT_EQ(box->GetComponent<Listener>()->stays, stays) << "both sides hear every stay";
}

// Contacts go only to components whose type takes them; a subclass that shares its
// base's type record is not known to and hears everything.
TEST_F(PhysicsComponents, ContactsReachEveryTypeThatTakesThem) {
  GameObject* zone = Trigger(Vec3(0.f, 1.f, 10.f), Vec3(4.f, 2.f, 4.f));
  GameObject* box = Body("Box", Vec3(0.f, 1.f, 0.f), 1.f, false);
  {
    auto scope = engine.Build();
    zone->AddComponent<Quiet>();
    zone->AddComponent<EnterOnly>();
    box->AddComponent<LoudQuiet>();
  }
  Steps(1);
  box->GetComponent<Rigidbody>()->SetVelocity(Vec3(0.f, 0.f, 10.f));
  Steps(150);
  EXPECT_THAT(journal, ElementsAre("Zone enter Box", "Zone (enter only) enter Box", "Box enter Zone",
                                   "Box (shared record) enter Zone", "Zone exit Box", "Box exit Zone",
                                   "Box (shared record) exit Zone"));
  auto* loud = dynamic_cast<LoudQuiet*>(box->GetComponent<Quiet>());
  ASSERT_NE(loud, nullptr);
  EXPECT_EQ(loud->stays, zone->GetComponent<Listener>()->stays);
  journal.clear();
  GameObject* falling = Body("Falling", Vec3(30.f, 3.f, 0.f));
  {
    auto scope = engine.Build();
    falling->AddComponent<LoudQuiet>();
  }
  Steps(60);
  EXPECT_THAT(journal, ElementsAre("Falling hit Ground", "Falling (shared record) hit Ground"));
}

TEST_F(PhysicsComponents, DisabledInsideTellsBothItLeft) {
  GameObject* zone = Trigger(Vec3(0.f, 1.f, 0.f), Vec3(4.f, 2.f, 4.f));
  GameObject* box = Body("Box", Vec3(0.f, 1.f, 0.f), 1.f, false);
  Steps(3);
  ASSERT_THAT(journal, ElementsAre("Zone enter Box", "Box enter Zone"));
  journal.clear();
  zone->GetComponent<BoxCollider>()->SetEnabled(false);
  Steps(3);
  EXPECT_THAT(journal, ElementsAre("Zone exit Box", "Box exit Zone"));
  journal.clear();
  const int stays = box->GetComponent<Listener>()->stays;
  Steps(5);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(box->GetComponent<Listener>()->stays, stays) << "a disabled collider is silent";
  zone->GetComponent<BoxCollider>()->SetEnabled(true);
  Steps(2);
  EXPECT_THAT(journal, ElementsAre("Zone enter Box", "Box enter Zone"));
}

TEST_F(PhysicsComponents, InactiveHearsNothingOtherHearsExit) {
  Trigger(Vec3(0.f, 1.f, 0.f), Vec3(4.f, 2.f, 4.f));
  GameObject* box = Body("Box", Vec3(0.f, 1.f, 0.f), 1.f, false);
  Steps(3);
  journal.clear();
  box->SetActive(false);
  Steps(3);
  EXPECT_THAT(journal, ElementsAre("Zone exit Box"));
}

TEST_F(PhysicsComponents, KinematicIsHeldUntilReleased) {
  GameObject* box = Body("Box", Vec3(0.f, 5.f, 0.f));
  auto* rb = box->GetComponent<Rigidbody>();
  rb->SetKinematic(true);
  Steps(50);
  EXPECT_NEAR(box->transform().position().y, 5.f, 1e-4f);
  rb->SetKinematic(false);
  Steps(25);
  EXPECT_LT(box->transform().position().y, 4.f);
}

TEST_F(PhysicsComponents, VelocityChangeIgnoresMassImpulseNot) {
  GameObject* light = Body("Light", Vec3(-5.f, 1.f, 0.f), 1.f, false);
  GameObject* heavy = Body("Heavy", Vec3(5.f, 1.f, 0.f), 100.f, false);
  Steps(1);
  light->GetComponent<Rigidbody>()->AddForce(Vec3(0.f, 0.f, 3.f), ForceMode::VelocityChange);
  heavy->GetComponent<Rigidbody>()->AddForce(Vec3(0.f, 0.f, 3.f), ForceMode::VelocityChange);
  EXPECT_NEAR(light->GetComponent<Rigidbody>()->velocity().z, 3.f, 1e-3f);
  EXPECT_NEAR(heavy->GetComponent<Rigidbody>()->velocity().z, 3.f, 1e-3f);
  heavy->GetComponent<Rigidbody>()->AddForce(Vec3(0.f, 0.f, 100.f), ForceMode::Impulse);
  EXPECT_NEAR(heavy->GetComponent<Rigidbody>()->velocity().z, 4.f, 1e-3f);
}

TEST_F(PhysicsComponents, ConstraintsFreezeOnlyTheNamedAxes) {
  const struct {
    uint8_t flags;
    bool movesX, movesY;
  } cases[] = {{RigidbodyConstraints::kNone, true, true},
               {RigidbodyConstraints::kPositionX, false, true},
               {RigidbodyConstraints::kPositionY, true, false},
               {static_cast<uint8_t>(RigidbodyConstraints::kPositionX | RigidbodyConstraints::kPositionY), false, false}};
  for (const auto& c : cases) {
    GameObject* box = Body("Box", Vec3(0.f, 20.f, 0.f), 1.f, true);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->SetConstraints(c.flags);
    Steps(1);
    rb->SetVelocity(Vec3(2.f, rb->velocity().y, 0.f));
    Steps(10);
    const Vec3 p = box->transform().position();
    EXPECT_EQ(std::abs(p.x) > 0.1f, c.movesX) << int(c.flags);
    EXPECT_EQ(p.y < 19.9f, c.movesY) << int(c.flags);
    rb->SetConstraints(RigidbodyConstraints::kNone);
    Steps(10);
    EXPECT_LT(box->transform().position().y, p.y) << "cleared constraints let it fall";
    engine.Destroy(box);
    Steps(1);
  }
}

TEST_F(PhysicsComponents, MovedObjectsTeleportBeforeNextStep) {
  GameObject* zone = Trigger(Vec3(50.f, 1.f, 0.f), Vec3(4.f, 2.f, 4.f));
  GameObject* box = Body("Box", Vec3(0.f, 1.f, 0.f), 1.f, false);
  Steps(2);
  box->transform().SetPosition(Vec3(50.f, 1.f, 0.f));
  Steps(2);
  EXPECT_THAT(journal, ElementsAre("Zone enter Box", "Box enter Zone"));
  zone->transform().SetPosition(Vec3(-50.f, 1.f, 0.f));
  Steps(2);
  EXPECT_THAT(journal, ElementsAre("Zone enter Box", "Box enter Zone", "Zone exit Box", "Box exit Zone"));
}

// Static colliders grouped under parents: moving a grandparent, a parent or one
// collider moves exactly the colliders below it, before the next step.
TEST_F(PhysicsComponents, StaticsFollowEveryLevelAboveThem) {
  GameObject* fence = nullptr;
  GameObject* rows[2] = {nullptr, nullptr};
  {
    auto scope = engine.Build();
    fence = engine.CreateObject("Fence");
    for (int r = 0; r < 2; ++r) {
      rows[r] = engine.CreateObject("Row" + std::to_string(r), fence);
      rows[r]->transform().SetLocalPosition(Vec3(0.f, 0.f, 10.f * static_cast<float>(r)));
      for (int i = 0; i < 3; ++i) {
        GameObject* post = engine.CreateObject("Post" + std::to_string(r) + std::to_string(i), rows[r]);
        post->transform().SetLocalPosition(Vec3(4.f * static_cast<float>(i), 1.f, 0.f));
        auto* box = post->AddComponent<BoxCollider>();
        box->isTrigger = true;
        post->AddComponent<Listener>();
      }
    }
  }
  Body("Box", Vec3(100.f, 1.f, 0.f), 1.f, false);
  Steps(2);
  ASSERT_TRUE(journal.empty());
  fence->transform().SetPosition(Vec3(96.f, 0.f, 0.f));  // Post01 lands on the box
  Steps(2);
  EXPECT_THAT(journal, ElementsAre("Post01 enter Box", "Box enter Post01"));
  journal.clear();
  rows[1]->transform().SetLocalPosition(Vec3(0.f, 0.f, 0.f));  // Post11 joins it
  Steps(2);
  EXPECT_THAT(journal, ElementsAre("Post11 enter Box", "Box enter Post11"));
  journal.clear();
  rows[0]->GetChild(1)->transform().SetLocalPosition(Vec3(0.f, 1.f, 30.f));  // only Post01 leaves
  Steps(2);
  EXPECT_THAT(journal, ElementsAre("Post01 exit Box", "Box exit Post01"));
  journal.clear();
  // Re-parented, a collider follows its new parent; one added later follows its own.
  GameObject* post00 = rows[0]->GetChild(0);
  post00->SetParent(rows[1], false);
  Steps(2);
  ASSERT_TRUE(journal.empty());
  rows[1]->transform().SetLocalPosition(Vec3(4.f, 0.f, 0.f));  // Post00 and Post10 onto the box, Post11 off it
  Steps(2);
  EXPECT_THAT(journal, ElementsAre("Post11 exit Box", "Box exit Post11", "Post00 enter Box", "Box enter Post00",
                                   "Post10 enter Box", "Box enter Post10"));
  journal.clear();
  {
    auto scope = engine.Build();
    GameObject* late = engine.CreateObject("Late", rows[0]);
    late->transform().SetLocalPosition(Vec3(0.f, 1.f, 50.f));
    late->AddComponent<BoxCollider>()->isTrigger = true;
    late->AddComponent<Listener>();
  }
  Steps(2);
  ASSERT_TRUE(journal.empty());
  rows[0]->transform().SetLocalPosition(Vec3(4.f, 0.f, -50.f));  // Late onto the box
  Steps(2);
  EXPECT_THAT(journal, ElementsAre("Late enter Box", "Box enter Late"));
}

// A stay nobody takes is not delivered, but every one that somebody takes still is:
// on the body of a collider that sits on a child, and on a listener added later.
TEST_F(PhysicsComponents, StaysReachWhoeverTakesThem) {
  GameObject* zone = nullptr;
  GameObject* cart = nullptr;
  {
    auto scope = engine.Build();
    zone = engine.CreateObject("Zone");
    zone->transform().SetPosition(Vec3(0.f, 1.f, 0.f));
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(4.f, 2.f, 4.f);
    cart = engine.CreateObject("Cart");
    cart->transform().SetPosition(Vec3(0.f, 1.f, 0.f));
    auto* rb = cart->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->neverSleep = true;
    cart->AddComponent<Listener>();
    GameObject* bed = engine.CreateObject("Bed", cart);
    bed->AddComponent<BoxCollider>();
  }
  Steps(5);
  EXPECT_THAT(journal, ElementsAre("Cart enter Zone"));
  const int stays = cart->GetComponent<Listener>()->stays;
  EXPECT_GE(stays, 3) << "the body's object hears its child collider's stays";
  Listener* late = nullptr;
  {
    auto scope = engine.Build();
    late = zone->AddComponent<Listener>();
  }
  Steps(4);
  EXPECT_EQ(late->stays, 4);
  EXPECT_EQ(cart->GetComponent<Listener>()->stays, stays + 4);

  // A pair that nobody heard: a listener added to either side hears its stays from then on.
  GameObject* field = nullptr;
  {
    auto scope = engine.Build();
    GameObject* plain = engine.CreateObject("Plain");
    plain->transform().SetPosition(Vec3(30.f, 1.f, 0.f));
    auto* rb = plain->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->neverSleep = true;
    plain->AddComponent<BoxCollider>();
    field = engine.CreateObject("Field");
    field->transform().SetPosition(Vec3(30.f, 1.f, 0.f));
    auto* box = field->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(4.f, 2.f, 4.f);
  }
  Steps(3);
  Listener* added = nullptr;
  {
    auto scope = engine.Build();
    added = field->AddComponent<Listener>();
  }
  Steps(3);
  EXPECT_EQ(added->stays, 3);
}

// A body at rest is not written back while its pose stands (its transform's
// stamp stays), but it is as soon as anything could read the stamp: a body
// added below it. Moving it still teleports it, and its transform always
// matches the simulated pose.
TEST_F(PhysicsComponents, RestingBodyWrittenOnlyWhenItMatters) {
  GameObject* crate = nullptr;
  {
    auto scope = engine.Build();
    crate = engine.CreateObject("Crate");
    crate->transform().SetPosition(Vec3(0.f, 0.5f, 0.f));
    crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>();
  }
  phys::PhysicsWorld& world = PhysicsSystem::Of(engine).world();
  const phys::BodyId body = crate->GetComponent<Rigidbody>()->body();
  for (int i = 0; i < 300 && !world.IsSleeping(body); ++i) Steps(1);
  ASSERT_TRUE(world.IsSleeping(body));
  Steps(2);
  const uint64_t stamp = crate->transform().ownChangeStamp();
  Steps(5);
  EXPECT_EQ(crate->transform().ownChangeStamp(), stamp) << "at rest: nothing written";
  EXPECT_EQ(crate->transform().position(), world.GetPose(body).position);

  // A kinematic body below follows its parent's stamp: the crate is written again.
  GameObject* lamp = nullptr;
  {
    auto scope = engine.Build();
    lamp = engine.CreateObject("Lamp", crate);
    lamp->transform().SetLocalPosition(Vec3(0.f, 1.f, 0.f));
    auto* rb = lamp->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* s = lamp->AddComponent<SphereCollider>();
    s->isTrigger = true;
  }
  Steps(2);
  const uint64_t withLamp = crate->transform().ownChangeStamp();
  Steps(2);
  EXPECT_NE(crate->transform().ownChangeStamp(), withLamp) << "a body below reads the stamp";
  engine.Destroy(lamp);
  Steps(3);
  const uint64_t alone = crate->transform().ownChangeStamp();
  Steps(2);
  EXPECT_EQ(crate->transform().ownChangeStamp(), alone);

  // Moved by game code while asleep: teleported there and written from then on.
  crate->transform().SetPosition(Vec3(5.f, 0.5f, 0.f));
  Steps(3);
  EXPECT_NEAR(world.GetPose(body).position.x, 5.f, 0.01f);
  EXPECT_EQ(crate->transform().position(), world.GetPose(body).position);
}

// A zone destroyed around a body and another made in its place: the new one is
// heard as itself (it takes the old one's physics slot).
TEST_F(PhysicsComponents, ZoneRemadeInPlaceHeardAsItself) {
  GameObject* zone = Trigger(Vec3(0.f, 1.f, 0.f), Vec3(4.f, 2.f, 4.f));
  Body("Box", Vec3(0.f, 1.f, 0.f), 1.f, false);
  Steps(3);
  ASSERT_THAT(journal, ElementsAre("Zone enter Box", "Box enter Zone"));
  journal.clear();
  const uint32_t slotBefore = zone->GetComponent<BoxCollider>()->collider().index;
  engine.Destroy(zone);
  Steps(2);
  journal.clear();
  GameObject* again = nullptr;
  {
    auto scope = engine.Build();
    again = engine.CreateObject("Again");
    again->transform().SetPosition(Vec3(0.f, 1.f, 0.f));
    auto* ball = again->AddComponent<SphereCollider>();
    ball->isTrigger = true;
    ball->radius = 2.f;
    again->AddComponent<Listener>();
  }
  ASSERT_EQ(again->GetComponent<SphereCollider>()->collider().index, slotBefore);
  Steps(3);
  EXPECT_THAT(journal, ElementsAre("Again enter Box", "Box enter Again"));
  EXPECT_EQ(again->GetComponent<Listener>()->stays, 2);
}

TEST_F(PhysicsComponents, CollisionsTellBothSidesWhatTheyHit) {
  Body("Falling", Vec3(0.f, 3.f, 0.f));
  Steps(60);
  EXPECT_THAT(journal, ElementsAre("Falling hit Ground"));
}

TEST_F(PhysicsComponents, JointTowsAndUnhookingLeavesItBehind) {
  GameObject* car = Body("Car", Vec3(0.f, 0.5f, 0.f), 100.f, true);
  GameObject* cart = Body("Cart", Vec3(0.f, 0.5f, -2.f), 20.f, true);
  {
    auto scope = engine.Build();
    auto* j = cart->AddComponent<ConfigurableJoint>();
    j->anchor = Vec3(0.f, 0.f, 1.f);
    j->connectedAnchor = Vec3(0.f, 0.f, -1.f);
    j->connectedBody = car->GetComponent<Rigidbody>();
  }
  Steps(5);
  for (int i = 0; i < 50; ++i) {
    car->GetComponent<Rigidbody>()->AddForce(Vec3(0.f, 0.f, 1500.f));
    Steps(1);
  }
  const float gap = glm::length(cart->transform().position() - car->transform().position());
  EXPECT_NEAR(gap, 2.f, 0.3f);
  EXPECT_GT(cart->transform().position().z, 1.f) << "the cart was pulled along";
  cart->GetComponent<ConfigurableJoint>()->SetConnectedBody(nullptr);
  for (int i = 0; i < 50; ++i) {
    car->GetComponent<Rigidbody>()->AddForce(Vec3(0.f, 0.f, 1500.f));
    Steps(1);
  }
  // Unhooked, the cart only coasts on its own and falls behind.
  EXPECT_GT(glm::length(cart->transform().position() - car->transform().position()), 6.f);
  EXPECT_LT(cart->GetComponent<Rigidbody>()->velocity().z, 0.5f * car->GetComponent<Rigidbody>()->velocity().z);
}

TEST_F(PhysicsComponents, LateBodyTakesOverStaticColliders) {
  // A prop standing on its own static colliders (one on a child) that gets a
  // body at run time moves with all of it: nothing is left standing behind.
  GameObject* prop = nullptr;
  {
    auto scope = engine.Build();
    prop = engine.CreateObject("Prop");
    prop->transform().SetPosition(Vec3(0.f, 0.5f, 0.f));
    prop->AddComponent<BoxCollider>();
    GameObject* lid = engine.CreateObject("Lid", prop);
    lid->transform().SetLocalPosition(Vec3(0.f, 0.6f, 0.f));
    lid->AddComponent<BoxCollider>()->size = Vec3(1.f, 0.2f, 1.f);
  }
  Steps(2);
  auto* rb = prop->AddComponent<Rigidbody>();
  rb->AddForce(Vec3(0.f, 0.f, 6.f), ForceMode::VelocityChange);
  Steps(20);
  EXPECT_GT(prop->transform().position().z, 1.5f);
  for (Collider* c : prop->GetComponentsInChildren<Collider>()) EXPECT_EQ(c->attachedRigidbody(), rb) << c->name();
  // Nothing static is left where the prop stood: a ray down the old spot reaches the ground.
  const auto hit = PhysicsSystem::Of(engine).world().Raycast(Vec3(0.f, 3.f, 0.f), Vec3(0.f, -1.f, 0.f), 5.f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.f, 1e-3f);
}

TEST_F(PhysicsComponents, MeshPropMadeConvexThenGivenABody) {
  // A static triangle mesh made convex, then given a body, moves as a hull
  // with no complaint about a dynamic triangle mesh.
  GameObject* cone = nullptr;
  MeshCollider* mc = nullptr;
  {
    auto scope = engine.Build();
    cone = engine.CreateObject("Cone");
    cone->transform().SetPosition(Vec3(0.f, 0.5f, 0.f));
    mc = cone->AddComponent<MeshCollider>();
    mc->vertices = {Vec3(-0.5f, 0.f, -0.5f), Vec3(0.5f, 0.f, -0.5f), Vec3(0.f, 0.f, 0.5f), Vec3(0.f, 1.f, 0.f)};
    mc->indices = {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0};
  }
  Steps(2);
  log::Clear();
  mc->SetConvex(true);
  cone->AddComponent<Rigidbody>()->AddForce(Vec3(4.f, 0.f, 0.f), ForceMode::VelocityChange);
  Steps(20);
  EXPECT_GT(cone->transform().position().x, 0.8f);
  for (const LogLine& l : log::Lines()) EXPECT_EQ(l.text.find("triangle mesh"), std::string::npos) << l.text;
}

}  // namespace
}  // namespace eng
