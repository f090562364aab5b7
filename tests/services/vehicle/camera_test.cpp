// The follow camera on the test ground: behind the rig, clear of scenery,
// sensible while the tractor lies on its side, and showcasing the rig for a
// result panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/physics/components/colliders.h"
#include "engine/render/model/render_model.h"
#include "services/vehicle/follow_camera.h"
#include "services/vehicle/trailer.h"
#include "tests/services/vehicle/test_ground_fixture.h"

namespace svc {
namespace {

class Camera : public test::TestGround {
 protected:
  FollowCamera& cam() const { return *FollowCamera::Instance; }
  eng::Vec3 CamPos() const { return cam().transform().position(); }
  // Where a world point lands on screen: x, y as shares of the width and
  // height from the top left; z the depth in front of the camera.
  eng::Vec3 Screen(eng::Vec3 world) const {
    const eng::Camera* c = cam().gameObject()->GetComponent<eng::Camera>();
    const float tanY = std::tan(glm::radians(c->fieldOfView) * 0.5f);
    const eng::Vec3 p = cam().transform().InverseTransformPoint(world);
    return {0.5f + 0.5f * p.x / (p.z * tanY * 16.f / 9.f), 0.5f - 0.5f * p.y / (p.z * tanY), p.z};
  }
  float HeadingDegrees() const {
    const eng::Vec3 f = tractor->transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
  eng::GameObject* Wall(eng::Vec3 centre, eng::Vec3 size) {
    auto scope = engine.Build();
    eng::GameObject* wall = engine.CreateObject("Wall");
    wall->transform().SetPosition(centre);
    wall->AddComponent<eng::BoxCollider>()->size = size;
    return wall;
  }
};

TEST_F(Camera, SitsBehindAndAboveLookingDown) {
  input().throttle = 0.6f;
  Seconds(3);
  const eng::Vec3 back = CamPos() - Pos();
  EXPECT_LT(glm::dot(back, tractor->transform().forward()), -5.f) << "behind";
  EXPECT_GT(back.y, 3.f) << "above";
  const float pitch = glm::degrees(std::asin(-cam().transform().forward().y));
  EXPECT_GT(pitch, 7.f);
  EXPECT_LT(pitch, 30.f);
  EXPECT_GT(Screen(trolley->transform().position()).z, 0.f) << "the trolley in front of it";
}

TEST_F(Camera, PullsInFrontOfAWallBehindTheRig) {
  // A barn-sized wall across the line of sight, 8 m behind the tractor.
  Wall(eng::Vec3(0.f, 3.f, -8.f), eng::Vec3(20.f, 6.f, 1.f));
  cam().ResetFocus();
  Seconds(0.5);
  const eng::Vec3 c = CamPos();
  EXPECT_GT(c.z, -7.5f + 0.3f) << "on the rig's side of the wall, clear of it";
  EXPECT_LT(c.z, Pos().z) << "still behind the tractor";
  // Gone again: it eases back out.
  const float pulled = glm::length(c - Pos());
  engine.Destroy(engine.FindByPath("Wall"));
  Seconds(3);
  EXPECT_GT(glm::length(CamPos() - Pos()), pulled + 2.f);
}

TEST_F(Camera, OnItsRoofItKeepsLookingFromAboveAndBehind) {
  input().throttle = 0.5f;
  input().steer = 0.4f;
  Seconds(3);
  input() = DriveAxes{};
  input().brake = 1.f;
  Seconds(2);
  const float heading = HeadingDegrees();
  const eng::Vec3 fwd = tractor->transform().forward();
  // Unhooked first: the hitch's roll stop would right it again.
  trolley->GetComponent<Trailer>()->Detach();
  trolley->SetActive(false);
  // Over onto its roof, as a roll-over would leave it.
  tractor->transform().SetPositionAndRotation(Pos() + eng::Vec3(0.f, 2.f, 0.f),
                                              tractor->transform().rotation() * eng::QuatFromEuler(eng::Vec3(0.f, 0.f, 180.f)));
  input() = DriveAxes{};
  for (int i = 0; i < 60 * 4; ++i) {
    Frame();
    const eng::Vec3 back = CamPos() - Pos();
    ASSERT_LT(glm::dot(glm::vec2(back.x, back.z), glm::vec2(fwd.x, fwd.z)), -3.f) << "frame " << i << ": behind the old heading";
    ASSERT_GT(back.y, 2.f) << "frame " << i << ": above it";
    float off = cam().yaw() - heading;
    while (off > 180.f) off -= 360.f;
    while (off < -180.f) off += 360.f;
    ASSERT_LT(std::abs(off), 5.f) << "frame " << i << ": it does not swing round with the body";
  }
}

TEST_F(Camera, ShowcaseFramesTheRigInTheBandBelowAPanel) {
  cam().showcaseTop = 0.7f;
  cam().showcaseBottom = 0.98f;
  cam().SetShowcase(true);
  for (int i = 0; i < 60 * 6; ++i) {
    Frame();
    if (i < 60 * 3) continue;  // glides over first
    for (eng::GameObject* part : {tractor, trolley}) {
      const eng::Vec3 s = Screen(part->transform().position() + eng::Vec3(0.f, 1.f, 0.f));
      ASSERT_GT(s.z, 0.f);
      ASSERT_GT(s.y, 0.7f) << "frame " << i << ": " << part->name() << " below the panel";
      ASSERT_LT(s.y, 1.f) << "frame " << i;
      ASSERT_GT(s.x, 0.05f) << "frame " << i;
      ASSERT_LT(s.x, 0.95f) << "frame " << i;
    }
  }
  cam().SetShowcase(false);
  Seconds(2);
  EXPECT_LT(glm::dot(CamPos() - Pos(), tractor->transform().forward()), -5.f) << "back behind it";
}

}  // namespace
}  // namespace svc
