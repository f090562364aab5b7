/*
 * Gives each test its own engine with the test ground loaded, finds the two vehicles by path and
 * runs one second of frames, so a test starts with the car at rest. Tests then set the axes
 * through input() and step time with Frame() or Seconds(). The axes are reached through static
 * calls rather than the engine, so they are cleared at both ends to keep one test's pedals out of
 * the next.
 */
#pragma once
// The "TestGround" scene with the tractor and its trolley, stepped headless
// at 60 frames a second, for the vehicle tests.
#include <gtest/gtest.h>

#include "content/register.h"
#include "engine/audio/components/audio_source.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/physics/components/physics_system.h"
#include "engine/ui/ui_system.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/driving_input.h"

namespace svc::test {

class TestGround : public ::testing::Test {
 protected:
  TestGround() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::PhysicsSystem::Of(engine);
    engine.AddModule(std::make_unique<eng::AudioSystem>(std::make_unique<eng::audio::RecordingBackend>()));
    eng::ui::UiSystem::Of(engine);
    content::RegisterScenes(engine);
    engine.scenes().Load(content::kTestGround);
    engine.Frame(1.0 / 60.0);
    tractor = engine.FindByPath("Tractor");
    trolley = engine.FindByPath("Trolly");
    car = tractor->GetComponent<CarController>();
    DrivingInput::Clear();
    Seconds(1.0);  // settle on the suspension
  }
  ~TestGround() override { DrivingInput::Clear(); }
  void Frame() { engine.Frame(1.0 / 60.0); }
  // Rounds to whole frames: 0.5 s gives 30.5, cut to 30. The added half keeps a product just under
  // a whole number from losing a frame.
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) Frame();
  }
  DriveAxes& input() { return DrivingInput::Of(InputSource::Script); }
  eng::Vec3 Pos() const { return tractor->transform().position(); }
  float Heading() const { return tractor->transform().eulerAngles().y; }

  eng::Engine engine;
  eng::GameObject* tractor = nullptr;
  eng::GameObject* trolley = nullptr;
  CarController* car = nullptr;
};

}  // namespace svc::test
