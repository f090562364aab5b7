// Opening and closing the customization screens: the body or the rims, the
// showroom camera, and the way home for a customization asked for in the
// main menu.
#include "engine/render/model/render_model.h"
#include "engine/tween/tween.h"
#include "game/ads/max_ads_manager.h"
#include "game/customization/change_color.h"
#include "game/customization/customization_ui_manager.h"
#include "game/foundation/game_constants.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/sound/sound_manager.h"
#include "game/vehicle/vehicle_manager.h"
#include "services/analytics/analytics.h"

namespace game {
namespace {

// Showroom view of Cam_Customization, local to its parent, and the resting
// view it snaps back to when customization closes.
constexpr eng::Vec3 kShowroomPosition{-5.f, 1.f, 4.5f};
constexpr eng::Vec3 kShowroomEuler{10.f, 132.f, 0.f};
constexpr float kShowroomSeconds = 1.25f;
constexpr eng::Vec3 kRestPosition{-6.f, 1.5f, -2.5f};
constexpr eng::Vec3 kRestEuler{15.5f, 63.f, 0.f};
constexpr float kRestSeconds = 0.1f;

void Click() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonClickSOund();
}

void Interstitial() {
  if (MaxAdsManager::instance) MaxAdsManager::instance->ShowInterstitial();
}

// Colour list open, the other two closed, on the screen that every gameplay
// scene offering customization must have.
void OpenColourList() {
  CustomizationUiManager& ui = *CustomizationUiManager::Instance;
  ui.ShowColorScrollview(true);
  ui.ShowDecalsScrollview(false);
  ui.ShowShadersScrollview(false);
}

}  // namespace

void GameManager::BindCustomization(eng::TypeBuilder<GameManager>& t) {
  t.op("Body_Customization", &GameManager::Body_Customization)
      .op("Rims_Customization", &GameManager::Rims_Customization)
      .op("Customization", &GameManager::Customization)
      .op("ChangeCamera_Customization", &GameManager::ChangeCamera_Customization)
      .op("BackfromCustomizaiton", &GameManager::BackfromCustomizaiton)
      .op("Go_Home", &GameManager::Go_Home)
      .op("Customization_Tutorial", &GameManager::Customization_Tutorial)
      .op("CUSTOMIZATION_STOP_ANIMATION", &GameManager::CUSTOMIZATION_STOP_ANIMATION);
}

void GameManager::OpenCustomization(int selectedCar) {
  Customization_On = false;
  eng::Prefs::SetInt(keys::kSelectedCar, selectedCar);
  // The editor's list now holds the body's or the rims' renderers.
  if (VehicleManager::Instance) VehicleManager::Instance->GetSetCarBodyMeshes();
  Click();
  if (CustomizationUiManager::Instance) CustomizationUiManager::Instance->CustomizatioinCanvas->SetActive(true);
  RccCanvas->SetActive(false);
  GerenraCanvas->SetActive(false);
  OpenColourList();
}

void GameManager::Body_Customization() {
  OpenCustomization(0);
  // A customization asked for in the menu never returns to the level behind
  // it (leaving goes home), so no level starts there: no objective card over
  // the garage, no countdown running out into a failure. The sequencer, held
  // back at scene start, stays so.
  if (GameConstants::isMainMenu_Customization && IsRunning(delayForLevels_)) StopCoroutine(delayForLevels_);
  svc::Analytics::LogEvent("Body_Customization");
  Vehicle_MotionStop();
  ChangeCamera_Customization(true);
}

void GameManager::Rims_Customization() {
  OpenCustomization(1);
  Vehicle_MotionStop();
  ChangeCamera_Customization(true);
  svc::Analytics::LogEvent("Rims_Customization");
}

void GameManager::Customization() {
  Click();
  if (CustomizationUiManager::Instance) CustomizationUiManager::Instance->CustomizatioinCanvas->SetActive(true);
  RccCanvas->SetActive(false);
  OpenColourList();
  Interstitial();
  svc::Analytics::LogEvent("Customization");
}

void GameManager::ChangeCamera_Customization(bool status) {
  RccCam->SetActive(!status);
  Cam_Customization->SetActive(status);
  eng::GameObject* cam = Cam_Customization.get();
  auto& tweens = eng::tween::Tweens::Of(engine());
  // A new request replaces the running one where it stands.
  tweens.Kill(cam, false);
  eng::tween::TweenOptions local;
  local.local = true;
  if (status) {
    tweens.Move(cam, kShowroomPosition, kShowroomSeconds, local);
    tweens.Rotate(cam, eng::QuatFromEuler(kShowroomEuler), kShowroomSeconds, local);
  } else {
    tweens.Move(cam, kRestPosition, kRestSeconds, local);
    tweens.Rotate(cam, eng::QuatFromEuler(kRestEuler), kRestSeconds, local);
  }
}

void GameManager::BackfromCustomizaiton() {
  Interstitial();
  svc::Analytics::LogEvent("BackfromCustomizaiton");
  Click();
  CustomizationPanel->SetActive(false);
  RccCanvas->SetActive(true);
  GerenraCanvas->SetActive(true);
  ChangeCamera_Customization(false);
}

void GameManager::Go_Home() {
  eng::Time::SetTimeScale(1.f);
  Click();
  LoadingPanel->SetActive(true);
  Fail = false;
  StartCoroutine(ReturnHome());
  isNativeAdPanelAppeard = false;
  svc::Analytics::LogEvent("Go_Home_Customization");
}

void GameManager::Customization_Tutorial() {
  if (eng::Prefs::GetInt(keys::kTutorial, 0) != 0) return;
  if (ChangeColor::instacne) ChangeColor::instacne->TutorialManager(0);
  eng::At(AllGamePlayButtons, 0)->SetActive(false);
  // The gameplay tutorial's hands arrive with its own screen; none yet is no fault.
  if (!AnimatedHand.empty()) AnimatedHand[0]->SetActive(false);
}

void GameManager::CUSTOMIZATION_STOP_ANIMATION() {
  eng::Animator* animator = CUSTOMIZATION->GetComponent<eng::Animator>();
  if (!animator) eng::ThrowNullReference(typeid(eng::Animator));
  animator->SetEnabled(false);
}

}  // namespace game
