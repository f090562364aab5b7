/*
 * Builds a small open-world scene around one controller and gives tests the means to put it into
 * either state, driving or on foot. The constructor wires the objects, MakeVehicle builds the
 * driven and the offered vehicle the same way, and the pick point carries the data of the offered
 * one. Offers are written by calling the pick point's trigger handler directly, and the state
 * helpers then read the objects' active flags. Tests share the scene through the fixture's
 * pointers, which do not own what they point to.
 */
#pragma once
// A controller wired as an open-world scene would wire it: the presentation
// objects of both states, the pick panels, a vehicle left standing and one
// offered at a pick point (each with its entry trigger on the first child),
// the follow camera, the vehicle manager, the arrows and one mission level.
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/rigidbody.h"
#include "game/open_world/enter_exit_tractor.h"
#include "game/open_world/trackter_data.h"
#include "game/vehicle/paintable_mesh_set.h"
#include "game/vehicle/vehicle_manager.h"
#include "services/arrows/target_arrows.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/follow_camera.h"
#include "tests/game/game_test_support.h"

namespace game::testing {

// The scene starts in the driving state, with the driven vehicle at the origin and the offered one
// inactive at the pick point. A test that needs the farmer calls ShowOnFoot or OfferOnFoot first.
class OpenWorldTest : public GameTest {
 protected:
  // Shortcuts to the parts of one built vehicle. All of them live on the root or its children, so
  // they are valid for as long as the root exists.
  struct Vehicle {
    eng::GameObject* root = nullptr;
    eng::Rigidbody* body = nullptr;
    svc::CarController* car = nullptr;
    Enter_ExitTractor* entry = nullptr;
    eng::GameObject* camera = nullptr;
    eng::GameObject* cutScene = nullptr;
  };

  OpenWorldTest() {
    // Stored before the controller is made, so the value is already there while it is being
    // created.
    eng::Prefs::SetInt("SceneValue", 1);
    gm = MakeController();
    // The scope stays open until the constructor returns, so everything below is wired within a
    // single build.
    auto scope = engine.Build();
    auto object = [&](const char* name, bool active) {
      eng::GameObject* go = engine.CreateObject(name);
      go->SetActive(active);
      return go;
    };
    gm->RccCanvas_Parent = object("RccCanvasParent", true);
    gm->RccCam = object("RccCam", true);
    follow = gm->RccCam->AddComponent<svc::FollowCamera>();
    gm->Canvas_Player = object("CanvasPlayer", false);
    gm->Camera_Player = object("CameraPlayer", false);
    gm->Player = object("Farmer", false);
    gm->Player->SetTag("Farmer");
    gm->Direction_Indicator = object("DirectionIndicator", true);
    gm->Enter_Door = object("EnterDoor", false);
    gm->NotEnoughCoins_Hilux = object("NotEnoughCoins", false);
    gm->PickTractor_Popup = object("PickTractorPopup", false);
    gm->OpenWorldTracterSelectPopupPanel = object("TracterSelect", false);
    gm->OpenWorldVehiclePick = object("VehiclePick", false);
    gm->OpenWorldHiluxPick = object("HiluxPickPanel", false);
    gm->Levels_Particles = object("LevelsParticles", true);
    gm->OpenWorldTracter_PickUps = object("PickUps", true);
    // Two records, matching the two that each vehicle carries and the two in the vehicle manager's
    // Car_Data.
    gm->currentTriggerTrackterData.resize(2);

    eng::GameObject* ground = engine.CreateObject("Ground");
    auto* floor = ground->AddComponent<eng::BoxCollider>();
    floor->size = eng::Vec3(200.f, 1.f, 200.f);
    floor->center = eng::Vec3(0.f, -0.5f, 0.f);

    driven = MakeVehicle("Driven", nullptr, eng::Vec3(0.f, 0.f, 0.f));
    gm->Tracketer = driven.root;
    // As a child of the pickups object, the pick point is also out of the scene whenever that
    // parent is switched off.
    pickPoint = engine.CreateObject("PickPoint", gm->OpenWorldTracter_PickUps.get());
    pickPoint->transform().SetPosition(eng::Vec3(30.f, 0.f, 0.f));
    auto* zone = pickPoint->AddComponent<eng::BoxCollider>();
    zone->isTrigger = true;
    // The zone spans x from 27 to 33, far from the driven vehicle at the origin, so the simulation
    // makes no offer before a test asks for one.
    zone->size = eng::Vec3(6.f, 3.f, 6.f);
    pick = pickPoint->AddComponent<TrackterData>();
    offered = MakeVehicle("Offered", pickPoint, eng::Vec3(0.f, 0.f, 0.f));
    offered.root->SetActive(false);
    pick->Trackter = offered.root;
    pick->isTractor = true;
    pick->Camera_Customization = offered.camera;
    pick->WinCutScene = offered.cutScene;
    // The pick point offers the same records as the vehicle's own entry trigger, so both routes to
    // a pick name the same car.
    pick->openWorldTrackterData = offered.entry->openWorldTrackterData;

    eng::GameObject* vmObject = engine.CreateObject("VehicleManager");
    vm = vmObject->AddComponent<VehicleManager>();
    vm->ColorController = vmObject->AddComponent<PaintableMeshSet>();
    vm->Car_Data.resize(2);
    // Both records begin with the driven vehicle, which makes a later copy of the offered one
    // visible.
    for (PlayerData& d : vm->Car_Data) d.Car = driven.root;
    gm->vehicleManager = vm;
    arrows = engine.CreateObject("Arrows")->AddComponent<svc::TargetArrowRegistry>();

    gm->LevelManagerRef->Levels.push_back(object("Mission", false));
    // Limits and levels go by the same index: level 0, the mission object, gets 120 s.
    gm->LevelManagerRef->levelTimeLimits = {120.f};
  }

  // Opens no build scope of its own, so call it while one is open, as the constructor does. The
  // position is local to the parent, which puts the offered vehicle at the pick point's world
  // position.
  Vehicle MakeVehicle(const std::string& name, eng::GameObject* parent, eng::Vec3 at) {
    Vehicle v;
    v.root = engine.CreateObject(name, parent);
    v.root->SetTag("Player");
    // Half the body's height of 1 is added, so the vehicle stands on the ground at y = 0.
    v.root->transform().SetLocalPosition(at + eng::Vec3(0.f, 0.5f, 0.f));
    v.body = v.root->AddComponent<eng::Rigidbody>();
    v.body->mass = 1000.f;
    v.root->AddComponent<eng::BoxCollider>()->size = eng::Vec3(1.6f, 1.f, 3.f);
    v.car = v.root->AddComponent<svc::CarController>();
    // Keep this the first object created under the root, because the entry trigger has to be child
    // 0.
    eng::GameObject* trigger = engine.CreateObject("EnterExit", v.root);
    auto* box = trigger->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    // Larger than the body, the trigger reaches 1.7 past each side and 1.5 past each end.
    box->size = eng::Vec3(5.f, 2.5f, 6.f);
    v.entry = trigger->AddComponent<Enter_ExitTractor>();
    v.entry->Driver = engine.CreateObject("Driver", v.root);
    v.entry->Driver->SetActive(false);
    v.camera = engine.CreateObject("CustomizationCamera", v.root);
    v.camera->SetActive(false);
    v.cutScene = engine.CreateObject("WinCutScene", v.root);
    v.cutScene->SetActive(false);
    v.entry->Trackter = v.root;
    v.entry->Camera_Customization = v.camera;
    v.entry->WinCutScene = v.cutScene;
    OpenWorldTrackterData record;
    record.Car = v.root;
    v.entry->openWorldTrackterData = {record, record};
    return v;
  }

  // The offer a driven vehicle's entry into the pick point writes.
  void OfferFromPickPoint() {
    // The handler is called directly, so the driven vehicle can stay at the origin, 30 away from
    // the zone.
    eng::Collider* body = driven.root->GetComponent<eng::BoxCollider>();
    pick->OnTriggerEnter(*body);
  }
  // The offer the farmer's entry into the pick point writes.
  void OfferOnFoot() {
    // The scene must be on foot before the entry, as it would be when a farmer walks in.
    ShowOnFoot();
    pick->OnTriggerEnter(*FarmerCollider());
  }
  // Sets the flags itself and does not go through ExitVehicle, so no exit routine is left running
  // to change the scene later in a test.
  void ShowOnFoot() {
    gm->RccCanvas_Parent->SetActive(false);
    gm->RccCam->SetActive(false);
    gm->Canvas_Player->SetActive(true);
    gm->Camera_Player->SetActive(true);
    gm->Player->SetActive(true);
    driven.car->SetEnabled(false);
  }
  eng::Collider* FarmerCollider() {
    // Added on first use and then reused, so entering and leaving can be reported for the same
    // collider.
    if (!farmerCollider) {
      auto scope = engine.Build();
      farmerCollider = gm->Player->AddComponent<eng::CapsuleCollider>();
    }
    return farmerCollider;
  }
  // All five objects must agree. A half-finished switch makes both Driving and OnFoot false, so a
  // false result here does not by itself mean on foot.
  bool Driving() const {
    return gm->RccCanvas_Parent->activeSelf() && gm->RccCam->activeSelf() && !gm->Canvas_Player->activeSelf() &&
           !gm->Camera_Player->activeSelf() && !gm->Player->activeSelf();
  }
  bool OnFoot() const {
    return !gm->RccCanvas_Parent->activeSelf() && !gm->RccCam->activeSelf() && gm->Canvas_Player->activeSelf() &&
           gm->Camera_Player->activeSelf() && gm->Player->activeSelf();
  }
  // Reads the saved balance and not a number on screen. A balance that was never stored counts as
  // 0.
  int Coins() const { return eng::Prefs::GetInt("coin", 0); }

  GameManager* gm = nullptr;
  svc::FollowCamera* follow = nullptr;
  Vehicle driven, offered;
  eng::GameObject* pickPoint = nullptr;
  TrackterData* pick = nullptr;
  VehicleManager* vm = nullptr;
  svc::TargetArrowRegistry* arrows = nullptr;
  // Null until FarmerCollider is first called.
  eng::CapsuleCollider* farmerCollider = nullptr;
};

}  // namespace game::testing
