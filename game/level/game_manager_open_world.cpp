// The open world: taking the offered vehicle (from a driven vehicle for a
// rewarded video or for coins, on foot for free or for coins), leaving the
// driven vehicle, the pick point's sleep after a close, and the level-complete
// panel's ways back to roaming.
#include "game/ads/max_ads_manager.h"
#include "game/common/guards.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/level/level_manager.h"
#include "game/open_world/enter_exit_tractor.h"
#include "game/sound/sound_manager.h"
#include "services/analytics/analytics.h"
#include "services/arrows/target_arrows.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/follow_camera.h"

namespace game {
namespace {

constexpr int kVehiclePrice = 2000;

// A purchase needs more than the price: 2001 buys, 2000 does not.
bool CanAffordVehicle() { return eng::Prefs::GetInt(keys::kCoin, 0) > kVehiclePrice; }

svc::CarController& ControllerOf(const eng::Ref<eng::GameObject>& vehicle) {
  svc::CarController* car = vehicle->GetComponent<svc::CarController>();
  if (!car) eng::ThrowNullReference(typeid(svc::CarController));
  return *car;
}

}  // namespace

void GameManager::BindOpenWorld(eng::TypeBuilder<GameManager>& t) {
  t.op("pickOpenWorldTractor", &GameManager::pickOpenWorldTractor)
      .op("pickOpenWorldTractor_Coins", &GameManager::pickOpenWorldTractor_Coins)
      .op("pickOpenWorldTractor_ByCharacter", &GameManager::pickOpenWorldTractor_ByCharacter)
      .op("pickOpenWorldTractor_ByCharacter_WithCoins", &GameManager::pickOpenWorldTractor_ByCharacter_WithCoins)
      .op("closePickOpenWorldTracterPanel", &GameManager::closePickOpenWorldTracterPanel)
      .op("closePickOpenWorldTracterPanel_WhenCoinsNotAvailable",
          &GameManager::closePickOpenWorldTracterPanel_WhenCoinsNotAvailable)
      .op("ExitVehicle", &GameManager::ExitVehicle)
      .op("Next_OpenWorld", &GameManager::Next_OpenWorld)
      .op("Next_OpenWorld_WatchVideo", &GameManager::Next_OpenWorld_WatchVideo);
}

// --- Handover --------------------------------------------------------------------------

void GameManager::RunHandover(std::initializer_list<Handover> steps) {
  for (Handover step : steps) {
    switch (step) {
      case Handover::H1: Tracketer->SetActive(false); break;
      case Handover::H2: currentOpenWorldSelectedTracter->SetActive(true); break;
      case Handover::H3:
        currentTractorPickTrigger->SetActive(false);
        currentTractorPickTrigger.reset();
        break;
      case Handover::H4: currentOpenWorldSelectedTracter->SetParent(nullptr, /*worldPositionStays=*/true); break;
      case Handover::H5:
        Cam_Customization = CurrecntCustomizationCamera;
        CurrecntCustomizationCamera.reset();
        WinCutScene = OpenWorld_WinCutScene;
        OpenWorld_WinCutScene.reset();
        break;
      case Handover::H6:
        if (auto* car = currentOpenWorldSelectedTracter->GetComponent<svc::CarController>()) {
          if (auto* follow = RccCam->GetComponent<svc::FollowCamera>()) follow->SetTarget(car->gameObject());
          car->SetEnabled(true);
        }
        break;
      case Handover::H7:
        Tracketer = currentOpenWorldSelectedTracter;
        currentOpenWorldSelectedTracter.reset();
        if (svc::TargetArrowRegistry::Instance) svc::TargetArrowRegistry::Instance->SetPlayerReference(Tracketer.get());
        break;
      case Handover::H8:
        assignCurrentOpenWorldTrackterDataToVehicleManager();
        resetCurrentOpenWorldTrackterData();
        break;
      case Handover::H9:
        if (Enter_ExitTractor* entry = Enter_ExitTractor::Of(Tracketer.get()); entry && entry->Driver) {
          entry->Driver->SetActive(true);
        }
        break;
      case Handover::H10:
        if (HiluxPick) {
          if (LevelManager::Instance) LevelManager::Instance->PlayLevel_OpenWorld(Hilux_Level);
          HiluxPick = false;
        }
        break;
      case Handover::H11: Direction_Indicator->SetActive(true); break;
      case Handover::F1:
        RccCanvas_Parent->SetActive(true);
        RccCam->SetActive(true);
        Canvas_Player->SetActive(false);
        Camera_Player->SetActive(false);
        Player->SetActive(false);
        break;
      case Handover::F2: ControllerOf(Tracketer).SetEnabled(true); break;
      case Handover::F3:
        if (Enter_ExitTractor* entry = Enter_ExitTractor::Of(Tracketer.get())) entry->gameObject()->SetActive(false);
        break;
      case Handover::P:
        eng::Prefs::AddInt(keys::kCoin, -kVehiclePrice);
        StartCoroutine(UpdateTextCoroutine());
        break;
    }
  }
}

bool GameManager::OfferStands(const char* pick) {
  if (currentOpenWorldSelectedTracter) return true;
  // A panel left up after its offer was withdrawn (another trigger took the
  // offer and gave it back empty): handing over nothing would leave the
  // player with no vehicle and no farmer, so the panels just close.
  eng::LogWarning(eng::Cat(pick, ": no vehicle is on offer; nothing is handed over"));
  closePickOpenWorldTracterPanel();
  return false;
}

void GameManager::pickOpenWorldTractor() {
  using enum Handover;
  if (!OfferStands("pickOpenWorldTractor")) return;
  // The vehicle is handed over at once; the video's reward does nothing.
  if (MaxAdsManager::instance) {
    MaxAdsManager::instance->ShowRewardedVideo([gm = eng::Ref<GameManager>(this)] {
      if (gm) gm->Rewards();
    });
  }
  RunHandover({H1, H2, H3, H4, H5, H6, H7, H8, H9, H10, H11});
  closePickOpenWorldTracterPanel();
}

void GameManager::pickOpenWorldTractor_Coins() {
  using enum Handover;
  if (!OfferStands("pickOpenWorldTractor_Coins")) return;
  if (CanAffordVehicle()) {
    RunHandover({H1, H2, H3, H4, H5, H6, H7, H8, H9, H10, H11, P});
  } else {
    NotEnoughCoins_Hilux->SetActive(true);
  }
  closePickOpenWorldTracterPanel_WhenCoinsNotAvailable();
}

void GameManager::pickOpenWorldTractor_ByCharacter() {
  using enum Handover;
  if (!OfferStands("pickOpenWorldTractor_ByCharacter")) return;
  Enter_Door->SetActive(false);
  OpenWorldVehiclePick->SetActive(false);
  RunHandover({F1});
  // An offer whose pick point is no longer named has none to wake or put to sleep.
  if (currentTractorPickTrigger) RunHandover({H2, H3, H4});
  RunHandover({H5, H6, H7, F2, F3, H9, H8, H11});
  closePickOpenWorldTracterPanel();
}

void GameManager::pickOpenWorldTractor_ByCharacter_WithCoins() {
  using enum Handover;
  if (!OfferStands("pickOpenWorldTractor_ByCharacter_WithCoins")) return;
  if (CanAffordVehicle()) {
    OpenWorldVehiclePick->SetActive(false);
    RunHandover({F1, H2, H3, H4, H5, H6, H7, F2, H8, H9, H11, P});
  } else {
    NotEnoughCoins_Hilux->SetActive(true);
  }
  closePickOpenWorldTracterPanel();
}

// --- Closing the pick panels -------------------------------------------------------------

void GameManager::closePickOpenWorldTracterPanel() {
  OpenWorldTracterSelectPopupPanel->SetActive(false);
  OpenWorldVehiclePick->SetActive(false);
  OpenWorldHiluxPick->SetActive(false);
  // Closing withdraws a pickup-truck offer too: its mission must not start
  // with the next pick of another vehicle.
  HiluxPick = false;
  if (currentTractorPickTrigger) currentTractorPickTrigger->SetActive(false);
  StartCoroutine(delayactiveAgain());
}

void GameManager::closePickOpenWorldTracterPanel_WhenCoinsNotAvailable() {
  if (currentTractorPickTrigger) currentTractorPickTrigger->SetActive(false);
  StartCoroutine(delayactiveAgain());
}

eng::Routine GameManager::delayactiveAgain() {
  co_await eng::WaitForSeconds(3.0);
  BodyOf(Tracketer).SetKinematic(false);
  co_await eng::WaitForSeconds(20.0);
  // Whatever the field holds now: a successful pick has emptied it for good.
  if (currentTractorPickTrigger) currentTractorPickTrigger->SetActive(true);
}

// --- Leaving the vehicle -------------------------------------------------------------------

void GameManager::ExitVehicle() {
  BodyOf(Tracketer).SetKinematic(true);
  ControllerOf(Tracketer).SetEnabled(false);
  Tracketer->transform().SetRotation(eng::QuatIdentity());
  SetPlayerExitPosition(Tracketer->transform(), Player->transform());
  StartCoroutine(Delyfor_Tracketer());
  Direction_Indicator->SetActive(false);
}

void GameManager::SetPlayerExitPosition(eng::Transform& vehicle, eng::Transform& player) {
  player.SetPosition(vehicle.position() + eng::Vec3(-2.f, -2.f, 1.f));
  player.SetRotation(eng::QuatFromEuler(eng::Vec3(0.f, -40.f, 0.f)));
}

eng::Routine GameManager::Delyfor_Tracketer() {
  RccCanvas_Parent->SetActive(false);
  RccCam->SetActive(false);
  Canvas_Player->SetActive(true);
  Camera_Player->SetActive(true);
  Player->SetActive(true);
  if (Enter_ExitTractor* entry = Enter_ExitTractor::Of(Tracketer.get()); entry && entry->Driver) {
    entry->Driver->SetActive(false);
  }
  co_await eng::WaitForSeconds(0.1);
  BodyOf(Tracketer).SetKinematic(false);
  co_await eng::WaitForSeconds(5.0);
  // The farmer can climb back in.
  if (Tracketer->childCount() > 0) {
    Tracketer->GetChild(0)->SetActive(true);
  } else {
    eng::LogWarning(eng::Cat("Vehicle '", Tracketer->name(), "' has no entry trigger to bring back"));
  }
}

// --- After an open-world mission -------------------------------------------------------------

void GameManager::Next_OpenWorld() {
  isNativeAdPanelAppeard = false;
  ButtonClick();
  LevelComplete->SetActive(false);
  RccCanvas->SetActive(true);
  LoadingPanel->SetActive(true);
  BodyOf(Tracketer).SetKinematic(false);
  WinCutScene->SetActive(false);
  DelayforNextObjective();
  Levels_Particles->SetActive(true);
  OpenWorldTracter_PickUps->SetActive(true);
  RequestInterstitial();
  svc::Analytics::LogEvent("Next_OpenWorld");
}

void GameManager::Next_OpenWorld_WatchVideo() {
  isNativeAdPanelAppeard = false;
  ButtonClick();
  LevelComplete->SetActive(false);
  RccCanvas->SetActive(true);
  BodyOf(Tracketer).SetKinematic(false);
  WinCutScene->SetActive(false);
  Levels_Particles->SetActive(true);
  OpenWorldTracter_PickUps->SetActive(true);
  // An interstitial, as the button's name notwithstanding.
  RequestInterstitial();
  svc::Analytics::LogEvent("Next_OpenWorld_WatchVideo");
}

}  // namespace game
