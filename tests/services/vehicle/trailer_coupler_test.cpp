// The coupling trigger at a trailer's drawbar: a driven vehicle's hitch that
// backs into it hooks the trailer up; a parked one or an unhooked-for-good
// trailer does not.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/physics_system.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/trailer_coupler.h"

namespace svc {
namespace {

using eng::Vec3;

// Builds a bare car and trailer in code instead of loading a scene. With gravity off and no
// ground, the bodies stay where they are placed, and the tests decide when the trigger fires.
class CouplerTest : public ::testing::Test {
 protected:
  CouplerTest() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::PhysicsSystem::Of(engine);
    auto scope = engine.Build();
    car = engine.CreateObject("Car");
    car->AddComponent<eng::Rigidbody>()->useGravity = false;
    car->AddComponent<eng::BoxCollider>();
    controller = car->AddComponent<CarController>();
    eng::GameObject* hitchObject = engine.CreateObject("Hitch", car);
    hitchObject->transform().SetLocalPosition(Vec3(0.f, 0.f, -1.f));
    hitch = hitchObject->AddComponent<TrailerAttachPoint>();
    auto* sensor = hitchObject->AddComponent<eng::BoxCollider>();
    sensor->isTrigger = true;
    hitchSensor = sensor;
    eng::GameObject* t = engine.CreateObject("Trailer");
    // Along z, the hitch sits at -1, the joint anchor at -3 + 1.5 = -1.5 and the drawbar zone at
    // -3 + 1.6 = -1.4, so the coupling points start about half a metre apart.
    t->transform().SetPosition(Vec3(0.f, 0.f, -3.f));
    t->AddComponent<eng::Rigidbody>()->useGravity = false;
    t->AddComponent<eng::BoxCollider>();
    joint = t->AddComponent<eng::ConfigurableJoint>();
    joint->anchor = Vec3(0.f, 0.f, 1.5f);
    trailer = t->AddComponent<Trailer>();
    eng::GameObject* drawbar = engine.CreateObject("Drawbar", t);
    drawbar->transform().SetLocalPosition(Vec3(0.f, 0.f, 1.6f));
    auto* zone = drawbar->AddComponent<eng::BoxCollider>();
    zone->isTrigger = true;
    drawbarZone = zone;
    drawbar->AddComponent<TrailerCoupler>()->trailer = trailer;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  // Hands the Enter contact straight to the physics system, so nothing has to drive. The drawbar's
  // zone goes first and the hitch's sensor second.
  void BackIn() { eng::PhysicsSystem::Of(engine).DeliverTrigger(eng::phys::ContactPhase::Enter, *drawbarZone, *hitchSensor); }

  eng::Engine engine;
  eng::GameObject* car = nullptr;
  CarController* controller = nullptr;
  TrailerAttachPoint* hitch = nullptr;
  eng::Collider* hitchSensor = nullptr;
  eng::Collider* drawbarZone = nullptr;
  eng::ConfigurableJoint* joint = nullptr;
  Trailer* trailer = nullptr;
};

TEST_F(CouplerTest, DrivenVehicleHooksUp) {
  Frames(1);
  BackIn();
  EXPECT_TRUE(trailer->attached());
  EXPECT_EQ(trailer->attachedTo.get(), hitch);
  // Being attached is more than a flag: the joint must also hold the car's own rigidbody, or
  // nothing would pull the trailer.
  EXPECT_EQ(joint->connectedBody.get(), car->GetComponent<eng::Rigidbody>());
}

TEST_F(CouplerTest, ParkedVehicleOrDeliveredTrailerStaysApart) {
  Frames(1);
  // A disabled controller is what marks the vehicle as parked; its hitch and sensor stay as they
  // were.
  controller->SetEnabled(false);
  BackIn();
  EXPECT_FALSE(trailer->attached()) << "nobody drives the parked vehicle";
  // Each case switches the previous condition back on, so a refusal can only come from the one
  // being tested.
  controller->SetEnabled(true);
  trailer->SetEnabled(false);
  BackIn();
  EXPECT_FALSE(trailer->attached()) << "a trailer switched off was unhooked for good";
  trailer->SetEnabled(true);
  // Everything is enabled again, but the contact now comes from the car's body collider, whose
  // object carries no attach point.
  eng::PhysicsSystem::Of(engine).DeliverTrigger(eng::phys::ContactPhase::Enter, *drawbarZone,
                                                *car->GetComponent<eng::BoxCollider>());
  EXPECT_FALSE(trailer->attached()) << "only an attach point hooks up";
}

}  // namespace
}  // namespace svc
