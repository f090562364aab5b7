// Closest-hit ray queries: accuracy per shape, masks, triggers, colliders of
// compound bodies and poses changed between steps.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_scene.h"

namespace eng::phys {
namespace {

using testing::TestScene;

const glm::vec3 kDown{0.0f, -1.0f, 0.0f};

struct ShapeCase {
  const char* name;
  ShapeDesc shape;
  float top;  // height of the shape's top above its centre, under the ray
};

// The eight corners of a cube with half size h, as input for the convex hull.
std::vector<glm::vec3> CubeCorners(float h) {
  std::vector<glm::vec3> out;
  for (float x : {-h, h})
    for (float y : {-h, h})
      for (float z : {-h, h}) out.push_back({x, y, z});
  return out;
}

// Both triangles are wound so that their normals point up: for 0, 2, 1 the edges (20, 0, 20) and
// (20, 0, 0) have a cross product along +Y. The test's check for an upward normal depends on this
// order.
ShapeDesc Slab() {
  // Two triangles, 20 m square, at y = 0.
  return ShapeDesc::TriangleMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
}

class RaycastShapes : public ::testing::TestWithParam<ShapeCase> {};

// Down onto a shape centred at (3, 2, -1), turned a little about Y, from 10
// m above: exact to a millimetre, with an upward normal.
TEST_P(RaycastShapes, HitsTheTopSurface) {
  const ShapeCase c = GetParam();
  PhysicsWorld world;
  BodyDesc d;
  // A turn about Y does not change the height of the surface below the ray, so one `top` per shape
  // is enough.
  d.pose = {{3.0f, 2.0f, -1.0f}, glm::angleAxis(0.3f, glm::vec3(0, 1, 0))};
  const BodyId body = world.CreateBody(d);
  ColliderDesc col;
  col.shape = c.shape;
  col.userData = 42;
  const ColliderId id = world.AddCollider(body, col);
  // Starts 10 m above the centre. For the capsule, top = 0.3 + 1.2 / 2 = 0.9, so the hit is at y =
  // 2.9 after 9.1 m. For the mesh, the ray meets the diagonal edge that the two triangles share,
  // and must not slip through between them.
  const auto hit = world.Raycast({3.0f, 12.0f, -1.0f}, kDown, 20.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->body, body);
  EXPECT_EQ(hit->collider, id);
  EXPECT_EQ(hit->colliderUserData, 42u);
  EXPECT_NEAR(hit->point.y, 2.0f + c.top, 1e-3f);
  EXPECT_NEAR(hit->distance, 10.0f - c.top, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
  // This ray ends 1 m above the surface, so the maximum distance must be respected.
  EXPECT_FALSE(world.Raycast({3.0f, 12.0f, -1.0f}, kDown, 9.0f - c.top).has_value()) << "too short";
}

// The large box is 1 km wide and is held to the same millimetre as the small one, so a loss of
// precision with size would show here.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RaycastShapes,
    ::testing::Values(ShapeCase{"Box", ShapeDesc::Box({1.0f, 0.5f, 2.0f}), 0.5f},
                      ShapeCase{"LargeBox", ShapeDesc::Box({500.0f, 0.5f, 500.0f}), 0.5f},
                      ShapeCase{"Sphere", ShapeDesc::Sphere(0.7f), 0.7f},
                      ShapeCase{"Capsule", ShapeDesc::Capsule(0.3f, 1.2f), 0.9f},
                      ShapeCase{"Hull", ShapeDesc::ConvexHull(CubeCorners(0.5f)), 0.5f},
                      ShapeCase{"Mesh", Slab(), 0.0f}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(Raycast, ClosestOfSeveralRaysFromInsideSkipIt) {
  TestScene s;
  s.AddGround();
  const BodyId low = s.AddBox({0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, 2);
  s.AddBox({0.0f, 4.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, 3);
  auto hit = s.world.Raycast({0.0f, 10.0f, 0.0f}, kDown, 20.0f);
  ASSERT_TRUE(hit);
  // Both boxes and the ground are in the ray's path. The upper box was added last, so the answer
  // must depend on distance and not on creation order.
  EXPECT_EQ(hit->colliderUserData, 3u);
  hit = s.world.Raycast({0.0f, 4.0f, 0.0f}, kDown, 20.0f);  // from inside the upper box
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, low);
  // From y = 4 down to the lower box's top at 1.5.
  EXPECT_NEAR(hit->distance, 2.5f, 1e-4f);
  EXPECT_FALSE(s.world.Raycast({0.0f, 10.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 20.0f)) << "nothing above";
  EXPECT_FALSE(s.world.Raycast({0.0f, 10.0f, 0.0f}, glm::vec3(0.0f), 20.0f)) << "zero direction is refused";
}

TEST(Raycast, LayerMaskAndTriggers) {
  TestScene s;
  s.AddGround(/*layer=*/0);
  BodyDesc high;
  high.pose.position = {0.0f, 3.0f, 0.0f};
  high.layer = 5;
  const BodyId b = s.world.CreateBody(high);
  ColliderDesc c;
  // No shape is set, so this collider has the default one. From the top down, the ray can meet the
  // trigger at y = 7, this box and then the ground.
  c.userData = 7;
  s.world.AddCollider(b, c);
  s.AddBox({0.0f, 6.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, 8, /*trigger=*/true);

  auto hit = s.world.Raycast({0.0f, 10.0f, 0.0f}, kDown, 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->colliderUserData, 7u) << "triggers are skipped by default";
  hit = s.world.Raycast({0.0f, 10.0f, 0.0f}, kDown, 20.0f, kAllLayers, /*hitTriggers=*/true);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->colliderUserData, 8u);
  // All layers but the body's own. Triggers are off again in this call, so the ray passes both the
  // trigger and the box.
  hit = s.world.Raycast({0.0f, 10.0f, 0.0f}, kDown, 20.0f, ~(1u << 5));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->colliderUserData, 1u) << "layer 5 masked out: the ground";
}

TEST(Raycast, ReportsTheHitChildOfACompound) {
  PhysicsWorld world;
  BodyDesc d;
  d.mass = 1.0f;
  d.useGravity = false;
  const BodyId body = world.CreateBody(d);
  // Box, sphere and box at x = 0, 2 and 4, all with their top at y = 0.5, hence the same distance
  // of 4.5. Only the userData can tell which child was hit, and the mixed shapes make sure the
  // lookup does not depend on one shape type.
  for (int i = 0; i < 3; ++i) {
    ColliderDesc c;
    c.shape = i == 1 ? ShapeDesc::Sphere(0.5f) : ShapeDesc::Box({0.5f, 0.5f, 0.5f});
    c.localPose.position = {2.0f * static_cast<float>(i), 0.0f, 0.0f};
    c.userData = 10u + static_cast<uint64_t>(i);
    world.AddCollider(body, c);
  }
  for (int i = 0; i < 3; ++i) {
    const auto hit = world.Raycast({2.0f * static_cast<float>(i), 5.0f, 0.0f}, kDown, 10.0f);
    ASSERT_TRUE(hit) << i;
    EXPECT_EQ(hit->colliderUserData, 10u + static_cast<uint64_t>(i));
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
  }
}

TEST(Raycast, SeesPosesChangedSinceTheLastStep) {
  TestScene s;
  BodyDesc d;
  d.kinematic = true;
  const BodyId k = s.world.CreateBody(d);
  s.world.AddCollider(k, {});
  const BodyId falling = s.AddBox({10.0f, 5.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1.0f, 9);
  // Half a second, in which the box falls a little over 1 m and the world's stored positions for
  // both bodies get a chance to go out of date.
  s.Run(25);
  // No step follows before the ray: the query must already see the new pose, with the top of the
  // default box at 3.0 + 0.5.
  s.world.MoveKinematic(k, {{0.0f, 3.0f, 0.0f}, {}});
  auto hit = s.world.Raycast({0.0f, 10.0f, 0.0f}, kDown, 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 3.5f, 1e-4f);
  const float y = s.world.GetPose(falling).position.y;
  hit = s.world.Raycast({10.0f, 10.0f, 0.0f}, kDown, 20.0f);
  ASSERT_TRUE(hit);
  // The ray and GetPose() must agree on where a falling body is. A query that used an older
  // position than GetPose() reports would miss this tolerance.
  EXPECT_NEAR(hit->point.y, y + 0.5f, 1e-4f);
}

}  // namespace
}  // namespace eng::phys
