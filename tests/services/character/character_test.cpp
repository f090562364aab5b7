// The character package stand-in: a figure walked by the player's keys (the
// driving inputs) and by the joystick, standing on the ground, with its camera.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/physics_system.h"
#include "engine/render/model/render_model.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "services/character/on_foot_controls.h"
#include "services/character/third_person_camera.h"
#include "services/character/third_person_controller.h"
#include "services/vehicle/driving_input.h"

namespace svc {
namespace {

using eng::Vec3;

// Scene shared by the tests: a floor, a wall ahead, and a figure facing +Z with a camera that
// follows it. Everything is created inside one build scope, so the camera and the walker can be
// linked to each other before any frame runs.
class CharacterTest : public ::testing::Test {
 protected:
  CharacterTest() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::PhysicsSystem::Of(engine);
    eng::ui::UiSystem::Of(engine);
    DrivingInput::Clear();
    auto scope = engine.Build();
    eng::GameObject* ground = engine.CreateObject("Ground");
    auto* floor = ground->AddComponent<eng::BoxCollider>();
    floor->size = Vec3(200.f, 1.f, 200.f);
    // The box is 1 thick, so a centre at -0.5 puts its top face at y = 0, the ground height the
    // tests compare with.
    floor->center = Vec3(0.f, -0.5f, 0.f);
    wall = engine.CreateObject("Wall");
    // The wall is 1 thick, so the face the figure meets is at z = 12 - 0.5 = 11.5.
    wall->transform().SetPosition(Vec3(0.f, 1.5f, 12.f));
    wall->AddComponent<eng::BoxCollider>()->size = Vec3(10.f, 3.f, 1.f);
    figure = engine.CreateObject("Farmer");
    figure->transform().SetPosition(Vec3(0.f, 0.05f, 0.f));
    auto* rb = figure->AddComponent<eng::Rigidbody>();
    rb->mass = 80.f;
    rb->friction = 0.f;
    rb->constraints = eng::RigidbodyConstraints::kRotation;
    rb->neverSleep = true;
    auto* capsule = figure->AddComponent<eng::CapsuleCollider>();
    capsule->radius = 0.35f;
    capsule->height = 1.8f;
    // Half of the 1.8 height puts the capsule's bottom at the object's origin, so At().y is the
    // height of the feet.
    capsule->center = Vec3(0.f, 0.9f, 0.f);
    walker = figure->AddComponent<ThirdPersonController>();
    camera = engine.CreateObject("Camera");
    camera->AddComponent<eng::Camera>();
    view = camera->AddComponent<ThirdPersonCamera>();
    view->target = figure;
    walker->cameraObject = camera;
  }
  // The driving inputs are static and outlive the fixture; without clearing them, a throttle held
  // by one test would still walk the figure in the next.
  ~CharacterTest() override { DrivingInput::Clear(); }
  void Seconds(double s) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one; 0.5 s gives 30 frames.
    for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) engine.Frame(1.0 / 60.0);
  }
  Vec3 At() const { return figure->transform().position(); }
  float Yaw() const { return figure->transform().eulerAngles().y; }

  eng::Engine engine;
  eng::GameObject* wall = nullptr;
  eng::GameObject* figure = nullptr;
  ThirdPersonController* walker = nullptr;
  eng::GameObject* camera = nullptr;
  ThirdPersonCamera* view = nullptr;
};

TEST_F(CharacterTest, KeysWalkAheadTurnAndStopAtAWall) {
  // The figure starts 0.05 above the floor and needs a moment to settle before it counts as
  // grounded.
  Seconds(0.5);
  EXPECT_TRUE(walker->grounded);
  EXPECT_NEAR(At().z, 0.f, 0.05f);
  DrivingInput::Of(InputSource::Script).throttle = 1.f;
  Seconds(1.0);
  EXPECT_NEAR(walker->speed, walker->walkSpeed, 0.3f);
  EXPECT_GT(At().z, 3.f);
  EXPECT_NEAR(At().x, 0.f, 0.05f);
  Seconds(3.0);
  // With a radius of 0.35 the centre should stop near 11.5 - 0.35 = 11.15; the limit of 11.2
  // leaves a little room for contact.
  EXPECT_LT(At().z, 11.5f - 0.3f) << "the wall stops it";
  // An input keeps its value until it is overwritten, so the throttle is released here before
  // steering is tested alone.
  DrivingInput::Of(InputSource::Script) = DriveAxes{};
  DrivingInput::Of(InputSource::Script).steer = 1.f;
  Seconds(0.5);
  EXPECT_NEAR(Yaw(), walker->turnDegreesPerSecond * 0.5f, 3.f) << "steering turns it on the spot";
  DrivingInput::Of(InputSource::Script) = DriveAxes{};
  const Vec3 here = At();
  Seconds(0.5);
  EXPECT_LT(glm::length(At() - here), 0.2f) << "let go, it stops";
  EXPECT_TRUE(walker->grounded);
}

TEST_F(CharacterTest, StickWalksRelativeToTheCamera) {
  Seconds(0.5);
  eng::GameObject* stickObject = nullptr;
  OnFootJoystick* stick = nullptr;
  {
    auto scope = engine.Build();
    eng::ui::Canvas* canvas = eng::ui::MakeCanvas(engine, "Foot");
    stickObject = eng::ui::MakeImage(canvas->gameObject(), "Stick", eng::ui::Placement::At({0.f, 1.f}, {200.f, 200.f}, {0.f, 0.f}, {0.f, 1.f}))
                      ->gameObject();
    stick = stickObject->AddComponent<OnFootJoystick>();
  }
  Seconds(0.1);
  // Push the stick right: the figure (and camera) face +Z, so it walks to +X.
  auto& ui = eng::ui::UiSystem::Of(engine);
  const eng::ui::Layout layout = ui.ComputeLayout();
  const eng::ui::Rect r = layout.RectOf(stickObject).value();
  ui.PointerDown(r.center());
  // The push goes beyond the edge of the 200 wide stick, yet the value is expected to be 1, so the
  // stick limits its reach.
  ui.PointerMove(r.center() + eng::Vec2(200.f, 0.f));
  EXPECT_NEAR(stick->value.x, 1.f, 1e-3f);
  EXPECT_NEAR(stick->value.y, 0.f, 1e-3f);
  Seconds(1.5);
  EXPECT_GT(At().x, 2.f);
  // Yaw 0 faces +Z, so walking to +X means a yaw of 90.
  EXPECT_NEAR(Yaw(), 90.f, 5.f) << "it turned to where it walks";
  ui.PointerUp(r.center() + eng::Vec2(200.f, 0.f));
  EXPECT_EQ(stick->value, eng::Vec2(0.f)) << "the stick springs back";
}

TEST_F(CharacterTest, PlacedInTheGroundItStandsOnIt) {
  Seconds(0.3);
  figure->SetActive(false);
  figure->transform().SetPosition(Vec3(3.f, -2.f, 1.f));
  figure->SetActive(true);
  // No frame has run since the figure was switched on, so the lift has to happen during activation
  // itself.
  EXPECT_NEAR(At().y, 0.02f, 1e-3f) << "lifted as it comes back";
  EXPECT_NEAR(At().x, 3.f, 1e-4f);
  Seconds(0.5);
  EXPECT_TRUE(walker->grounded);
  figure->transform().SetPosition(Vec3(-3.f, -1.5f, 2.f));  // moved while active
  // A move while active triggers no activation, so here the correction has to come from the frames
  // that follow.
  Seconds(0.2);
  EXPECT_GT(At().y, -0.05f);
  EXPECT_LT(At().y, 0.1f);
}

TEST_F(CharacterTest, CameraBehindClearOfTheVehicle) {
  Seconds(0.3);
  const Vec3 cam = camera->transform().position();
  EXPECT_LT(cam.z, At().z - 3.f) << "behind the figure";
  EXPECT_GT(cam.y, At().y + 1.5f) << "and above";
  // A vehicle right behind the figure: after a snap the camera looks from a clear side.
  eng::GameObject* car = nullptr;
  {
    auto scope = engine.Build();
    car = engine.CreateObject("Car");
    // The box is 3 long and centred at z = -2.5, so it fills z -4 to -1, right where a camera
    // straight behind would look through.
    car->transform().SetPosition(Vec3(0.f, 1.f, -2.5f));
    car->AddComponent<eng::BoxCollider>()->size = Vec3(2.f, 2.f, 3.f);
  }
  Seconds(0.1);
  view->SnapBehind();
  const auto hit = eng::PhysicsSystem::Of(engine).world().Raycast(
      At() + Vec3(0.f, 1.f, 0.f), camera->transform().position() - (At() + Vec3(0.f, 1.f, 0.f)), 6.f,
      ~(1u << ThirdPersonController::kLayer));
  EXPECT_FALSE(hit) << "nothing between the camera and the figure";
}

}  // namespace
}  // namespace svc
