// Loose props knocked flying by the driven tractor, on real physics.
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/rigidbody.h"
#include "game/open_world/collision_handler.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

using eng::Vec3;

// Heavy blocks slide along +Z into props that face +X, so a prop thrown along its own axis can be
// told from one that was merely pushed. Prop builds the targets and Ram the blocks, and
// AttachCollisionScript has to be created after the props it should equip. The blocks stand still
// until a test gives the bodies collected in rams a velocity, and Steps then advances the
// simulation in fixed frames.
class PropsTest : public GameTest {
 protected:
  PropsTest() {
    auto scope = engine.Build();
    eng::GameObject* ground = engine.CreateObject("Ground");
    auto* floor = ground->AddComponent<eng::BoxCollider>();
    floor->size = Vec3(200.f, 1.f, 200.f);
    // The slab is 1 thick and centred at -0.5, so its top lies at y = 0, where the props stand.
    floor->center = Vec3(0.f, -0.5f, 0.f);
  }
  // A static prop whose forward axis points along +X.
  eng::GameObject* Prop(const char* name, float x, bool mesh = false) {
    auto scope = engine.Build();
    eng::GameObject* p = engine.CreateObject(name);
    p->SetTag("Collideable");
    // A yaw of 90 degrees turns the forward axis from +Z to +X, across the path of the block.
    p->transform().SetPositionAndRotation(Vec3(x, 0.f, 6.f), eng::QuatFromEuler(Vec3(0.f, 90.f, 0.f)));
    if (mesh) {
      auto* mc = p->AddComponent<eng::MeshCollider>();
      mc->vertices = {Vec3(-0.4f, 0.f, -0.4f), Vec3(0.4f, 0.f, -0.4f), Vec3(0.f, 0.f, 0.4f), Vec3(0.f, 0.8f, 0.f)};
      mc->indices = {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0};
    } else {
      auto* box = p->AddComponent<eng::BoxCollider>();
      // Lifting the 0.8 cube by half its height rests it on the ground. Its near face is then at z
      // = 5.6.
      box->size = Vec3(0.8f);
      box->center = Vec3(0.f, 0.4f, 0.f);
    }
    return p;
  }
  // A heavy block of `tag` sliding into the prop in front of it.
  void Ram(const char* tag, float x) {
    auto scope = engine.Build();
    eng::GameObject* b = engine.CreateObject(std::string(tag) + "Ram");
    b->SetTag(tag);
    // The block's front face is at z = 1, which leaves a gap of 4.6 to the prop. Its underside
    // starts 0.1 above the ground.
    b->transform().SetPosition(Vec3(x, 0.6f, 0.f));
    auto* rb = b->AddComponent<eng::Rigidbody>();
    rb->mass = 2000.f;
    // Without friction the block keeps its speed across the gap, and it must not fall asleep
    // before a test sets its velocity.
    rb->friction = 0.f;
    rb->neverSleep = true;
    auto* box = b->AddComponent<eng::BoxCollider>();
    box->size = Vec3(1.6f, 1.f, 2.f);
    rams.push_back(rb);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02);
  }
  // Borrowed pointers in the order of the Ram calls; the objects belong to the engine.
  std::vector<eng::Rigidbody*> rams;
};

// The lanes are 10 apart and a block is 1.6 wide, so each block meets just the prop in its own
// lane. The props differ in who hits them, in collider shape and in being active when the handlers
// are given out.
TEST_F(PropsTest, TractorKnocksPropsFlying) {
  eng::GameObject* byTractor = Prop("Crate", 0.f);
  eng::GameObject* byFarmer = Prop("Barrel", 10.f);
  eng::GameObject* byTruck = Prop("Can", 20.f);
  eng::GameObject* cone = Prop("Cone", 30.f, /*mesh=*/true);
  eng::GameObject* late = Prop("Late", 40.f);
  late->SetActive(false);
  {
    auto scope = engine.Build();
    engine.CreateObject("Attach")->AddComponent<AttachCollisionScript>();
  }
  late->SetActive(true);
  EXPECT_NE(byTractor->GetComponent<CollisionHandler>(), nullptr);
  EXPECT_EQ(late->GetComponent<CollisionHandler>(), nullptr) << "inactive at the start, it gets no handler";
  Ram("Player", 0.f);
  Ram("Farmer", 10.f);
  Ram("Hilux", 20.f);
  Ram("Player", 30.f);
  Steps(2);
  for (eng::Rigidbody* r : rams) r->SetVelocity(Vec3(0.f, 0.f, 8.f));
  // At 8 units per second the gap of 4.6 takes about 0.58 s. Forty steps make 0.8 s, so the hit
  // has happened but is still recent.
  Steps(40);
  ASSERT_NE(byTractor->GetComponent<eng::Rigidbody>(), nullptr) << "hit by the tractor, it became a body";
  EXPECT_EQ(byFarmer->GetComponent<eng::Rigidbody>(), nullptr) << "the farmer knocks nothing loose";
  EXPECT_EQ(byTruck->GetComponent<eng::Rigidbody>(), nullptr) << "nor does the pickup truck";
  // The block pushes along +Z, which would leave x near 0. Movement along x has to come from the
  // kick.
  EXPECT_GT(byTractor->transform().position().x, 1.f) << "flung along its own forward axis (+X), not just pushed ahead";
  EXPECT_NEAR(byFarmer->transform().position().x, 10.f, 1e-4f);
  ASSERT_NE(cone->GetComponent<eng::Rigidbody>(), nullptr);
  EXPECT_TRUE(cone->GetComponent<eng::MeshCollider>()->convex);
  EXPECT_GT(cone->transform().position().x, 31.f);
  EXPECT_TRUE(byTractor->activeSelf());
  // 260 steps add 5.2 s to the time already passed since the hit, which takes it past the 5 s
  // limit.
  Steps(260);
  EXPECT_FALSE(byTractor->activeSelf()) << "5 s after the hit it is gone";
  EXPECT_TRUE(byFarmer->activeSelf());
}

TEST_F(PropsTest, OnceLooseLaterHitsChangeNothing) {
  eng::GameObject* crate = Prop("Crate", 0.f);
  CollisionHandler* h = nullptr;
  {
    auto scope = engine.Build();
    engine.CreateObject("Attach")->AddComponent<AttachCollisionScript>();
  }
  h = crate->GetComponent<CollisionHandler>();
  Ram("Player", 0.f);
  Steps(1);
  // The hits are delivered by hand to fix their number at two. The block is given no velocity and
  // stays 4.6 away from the crate.
  eng::Collision hit;
  hit.gameObject = rams[0]->gameObject();
  h->OnCollisionEnter(hit);
  eng::Rigidbody* body = crate->GetComponent<eng::Rigidbody>();
  ASSERT_NE(body, nullptr);
  Steps(1);
  // Taken after a step, so the first kick is already part of the velocity that the second hit is
  // compared with.
  const Vec3 v = body->velocity();
  h->OnCollisionEnter(hit);
  EXPECT_EQ(crate->GetComponents<eng::Rigidbody>().size(), 1u);
  EXPECT_NEAR(body->velocity().x, v.x, 0.5f) << "no second kick";
}

}  // namespace
}  // namespace game::testing
