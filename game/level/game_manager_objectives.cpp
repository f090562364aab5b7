// Objectives typed into the objective panel, the hint text, the target arrow
// and the first-play tutorial that shows the gameplay buttons one at a time.
#include <algorithm>

#include "game/ads/max_ads_manager.h"
#include "game/common/guards.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/level/level_manager.h"
#include "game/sound/sound_manager.h"
#include "game/ui/typing_steps.h"
#include "game/vehicle/vehicle_manager.h"
#include "services/analytics/analytics.h"
#include "services/arrows/target_arrows.h"

namespace game {
namespace {

constexpr float kMinTypingDelay = 0.05f;
constexpr int kNextCarPressesPerStep = 7;
constexpr const char* kFollowUpObjective = "Great work! Let's discover more exciting missions!";

bool TutorialFinished() { return eng::Prefs::GetInt(keys::kTutorial, 0) != 0; }

void SetAll(const std::vector<eng::Ref<eng::GameObject>>& objects, bool active) {
  for (const auto& o : objects) o->SetActive(active);
}

}  // namespace

void GameManager::BindObjectives(eng::TypeBuilder<GameManager>& t) {
  t.op("DeliverMsg", &GameManager::DeliverMsg)
      .op("ObjectiveClose", &GameManager::ObjectiveClose)
      .op("Set_Hint", &GameManager::Set_Hint)
      .op("GirlSound", &GameManager::GirlSound)
      .op("SetDirectionIndicator", &GameManager::SetDirectionIndicator)
      .op("DelayforNextObjective", &GameManager::DelayforNextObjective)
      .op("TutorialManager", &GameManager::TutorialManager)
      .op("OnGamePlayTutorial", &GameManager::OnGamePlayTutorial)
      .op("NextCarChangeTutorial", &GameManager::NextCarChangeTutorial)
      .op("OFFGamePlayTutorial", &GameManager::OFFGamePlayTutorial)
      .op("Clear_Indicator", &GameManager::Clear_Indicator)
      .op("ActivateRccTutorial", &GameManager::ActivateRccTutorial);
}

// --- Objective messages ------------------------------------------------------------------

void GameManager::DeliverMsg(std::string Msg) {
  if (isMessageRunning) {
    eng::LogInfo("Another message is currently being displayed.");
    return;
  }
  // Within the first second (before typing begins) a new message replaces the old.
  if (messageCoroutine) {
    StopCoroutine(messageCoroutine);
    messageCoroutine = {};
  }
  messageCoroutine = StartCoroutine(TypeMessage(std::move(Msg)));
}

eng::Routine GameManager::TypeMessage(std::string Msg) {
  co_await eng::WaitForSeconds(1.0);
  isMessageRunning = true;
  ObjectivePanel->SetActive(true);
  if (SoundManager::Instance) SoundManager::Instance->GirlSoundHiPlay();
  ObjectiveDescription->text.clear();
  const float delay = std::max(timeLapse, kMinTypingDelay);
  std::string shown;
  shown.reserve(Msg.size());
  for (const std::string& piece : TypingSteps(Msg)) {
    shown += piece;
    ObjectiveDescription->text = shown;
    if (SoundManager::Instance) SoundManager::Instance->Typing();
    co_await eng::WaitForSeconds(delay);
  }
  OkBtn->SetActive(true);
  if (SoundManager::Instance && SoundManager::Instance->TypingSound) SoundManager::Instance->TypingSound->Stop();
  isMessageRunning = false;
}

void GameManager::ObjectiveClose() {
  if (SoundManager::Instance) SoundManager::Instance->GotitSoundClick();
  ObjectivePanel->SetActive(false);
  RccCanvas->SetActive(true);
  TracterKinematicTrue();
  if (MaxAdsManager::instance) {
    MaxAdsManager::instance->ShowInterstitial();
  } else {
    eng::LogInfo("ObjectiveClose: no ad service, interstitial skipped");
  }
  svc::Analytics::LogEvent("ObjectiveClose");
}

void GameManager::Set_Hint(std::string hint) { hint_Text->text = std::move(hint); }

void GameManager::GirlSound() {
  if (SoundManager::Instance) SoundManager::Instance->GirlSoundHiPlay();
}

void GameManager::SetDirectionIndicator(eng::GameObject* target) {
  svc::TargetArrowRegistry* arrows = svc::TargetArrowRegistry::Instance.get();
  if (!arrows) return;
  // One arrow at a time: the newest target replaces the last.
  arrows->ClearAll();
  arrows->CreateIndicator(target, svc::IndicatorKind::Waypoint);
}

void GameManager::DelayforNextObjective() { StartCoroutine(NextObjective()); }

eng::Routine GameManager::NextObjective() {
  co_await eng::WaitForSeconds(5.0);
  LoadingPanel->SetActive(false);
  DeliverMsg(kFollowUpObjective);
  hint_Text->text = kFollowUpObjective;
  // Up at once; the message itself types from a second later.
  ObjectivePanel->SetActive(true);
}

void GameManager::Clear_Indicator() {}
void GameManager::ActivateRccTutorial() {}

// --- First-play tutorial ------------------------------------------------------------------

void GameManager::TutorialManager(int Index) {
  if (TutorialFinished()) return;
  SetAll(AllGamePlayButtons, false);
  SetAll(AnimatedHand, false);
  eng::At(AllGamePlayButtons, Index)->SetActive(true);
  eng::At(AnimatedHand, Index)->SetActive(true);
  // The tractor waits while the player follows the hands, and the end of the
  // tutorial starts the level afresh: hold the countdown meanwhile, so a slow
  // first read of the buttons does not lose the level.
  if (LevelManager::Instance) LevelManager::Instance->isTimerRunning = false;
  if (Index == 2) OnGamePlayTutorial();
}

void GameManager::OnGamePlayTutorial() {
  if (TutorialFinished()) return;
  SetAll(AllGamePlayButtons, true);
}

void GameManager::NextCarChangeTutorial() {
  if (TutorialFinished()) return;
  Cars = Cars + 1;
  if (Cars == kNextCarPressesPerStep) {
    TutorialManager(3);
    Cars = 0;
    for (int i : {13, 14, 15}) eng::At(AllGamePlayButtons, i)->SetActive(true);
  }
}

void GameManager::OFFGamePlayTutorial() {
  if (TutorialFinished()) return;
  SetAll(AllGamePlayButtons, true);
  SetAll(AnimatedHand, false);
  if (!VehicleManager::Instance) return;  // not marked finished: it runs again next time
  // Once per record, as designed: the level start runs again each time and
  // ends in the same state.
  for (const PlayerData& record : VehicleManager::Instance->Car_Data) {
    BodyOf(record.Car).SetKinematic(false);
    eng::Prefs::SetInt(keys::kTutorial, 1);
    if (LevelManager::Instance) LevelManager::Instance->Levels_ToPlay();
  }
}

}  // namespace game
