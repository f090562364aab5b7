// Tractor and trolley placement, the reset button and the short freezes.
#include "game/common/guards.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/sound/sound_manager.h"
#include "game/ads/max_ads_manager.h"
#include "game/vehicle/vehicle_manager.h"
#include "services/analytics/analytics.h"
#include "services/vehicle/follow_camera.h"

namespace game {

// The saved index is read from the level key of CurrentSceneIndex. When that scene has no key,
// Trackter_Position keeps the value it had. Tracter_Attaching_Trolly and ResetTracter_Position
// reuse this stored index without reading the save again, so this has to run first for them to use
// the current level's spot.
void GameManager::Tracter_Position() {
  if (const char* levelKey = LevelKeyFor(CurrentSceneIndex)) Trackter_Position = eng::Prefs::GetInt(levelKey, 0);
  eng::GameObject* spot = SpotAt(Tracker_Poisiton, Trackter_Position, "Tracker_Poisiton");
  // The tractor is switched off for the move and back on afterwards. With no spot for the index it
  // comes back on where it stood.
  Tracketer->SetActive(false);
  if (spot) {
    // Relative to its parent, from the spot's world values: the same as a
    // world placement while the tractor has no parent.
    Tracketer->transform().SetLocalPositionAndRotation(spot->transform().position(), spot->transform().rotation());
  }
  Tracketer->SetActive(true);
}

void GameManager::ActiveTrolly(int /*index*/) { Tracter_Position(); }

// Throws before touching the tractor when the target is absent, so a failed call leaves it active
// and in place. On success the body stays kinematic: unlike the two methods that start
// ReleaseAfter, this one schedules no release.
void GameManager::Tracter_Dummy_Position(eng::GameObject* DummyPoistionRotaion) {
  if (!DummyPoistionRotaion) eng::ThrowNullReference(typeid(eng::Transform));
  Tracketer->SetActive(false);
  Tracketer->transform().SetPositionAndRotation(DummyPoistionRotaion->transform().position(),
                                                DummyPoistionRotaion->transform().rotation());
  Tracketer->SetActive(true);
  BodyOf(Tracketer).SetKinematic(true);
}

// Freezes the body before moving it, then holds it for half a second. The release is started even
// when no attaching spot exists, so the freeze still ends.
void GameManager::Tracter_Attaching_Trolly() {
  BodyOf(Tracketer).SetKinematic(true);
  if (eng::GameObject* spot = SpotAt(Tracker_Poisiton_Attaching, Trackter_Position, "Tracker_Poisiton_Attaching")) {
    Tracketer->transform().SetPositionAndRotation(spot->transform().position(), spot->transform().rotation());
  }
  StartCoroutine(ReleaseAfter(0.5f));
}

// The trolley's index comes from the drift level key on each call, not from Trackter_Position, so
// it does not depend on Tracter_Position having run.
void GameManager::MyTrolly_Position_Rotation() {
  const int index = eng::Prefs::GetInt(keys::kDriftLevels, 0);
  if (eng::GameObject* spot = SpotAt(Trolly_Poisiton, index, "Trolly_Poisiton")) {
    MyTrolly->transform().SetPositionAndRotation(spot->transform().position(), spot->transform().rotation());
  }
}

void GameManager::ResetTracter_Position() {
  ButtonClick();
  if (eng::GameObject* spot = SpotAt(Tracker_Poisiton, Trackter_Position, "Tracker_Poisiton")) {
    Tracketer->transform().SetPositionAndRotation(spot->transform().position(), spot->transform().rotation());
  }
  BodyOf(Tracketer).SetKinematic(true);
  StartCoroutine(ReleaseAfter(0.5f));
  if (MaxAdsManager::instance) MaxAdsManager::instance->ShowInterstitial();
  svc::Analytics::LogEvent("ResetTracter_Position");
}

// The body is looked up after the wait, so the release goes to whatever Tracketer refers to by
// then.
eng::Routine GameManager::ReleaseAfter(float seconds) {
  co_await eng::WaitForSeconds(seconds);
  BodyOf(Tracketer).SetKinematic(false);
}

void GameManager::TracterKinematicTrue() { BodyOf(Tracketer).SetKinematic(false); }

// Brakes the selected car with heavy drag instead of making it kinematic, so it still takes part
// in physics. The drag lasts until ReleaseVehiclesAfterCustomization lowers it two seconds later.
void GameManager::Vehicle_MotionStop() {
  if (VehicleManager::Instance) {
    const int selected = eng::Prefs::GetInt(keys::kSelectedCar, 0);
    BodyOf(eng::At(VehicleManager::Instance->Car_Data, selected).Car).SetDrag(50.f);
  }
  StartCoroutine(ReleaseVehiclesAfterCustomization());
}

eng::Routine GameManager::ReleaseVehiclesAfterCustomization() {
  co_await eng::WaitForSeconds(2.0);
  // Checked again because the manager can disappear during the wait. Each record is released, not
  // just the selected one, so a change of selection in those two seconds leaves no car braked.
  // Drag becomes a fixed 0.1, whatever it was before.
  if (VehicleManager::Instance) {
    for (const PlayerData& record : VehicleManager::Instance->Car_Data) {
      eng::Rigidbody& body = BodyOf(record.Car);
      body.SetKinematic(false);
      body.SetDrag(0.1f);
    }
  }
}

void GameManager::ResetCam() {
  if (svc::FollowCamera::Instance) svc::FollowCamera::Instance->ResetFocus();
}

}  // namespace game
