/*
 * Shows which levels are open and records the one the player picks. UpdateAllModes turns the saved
 * progress of a mode into button and badge states, on enable and at start. A SelectLevel operation
 * stores the pick, remembers the level's object in currentModeLevels and then calls
 * RequestLevelVideo, which asks for a video if the lock badge is showing. The reward ends in
 * RewardRoutine, which hides the badge of the level held in currentModeLevels at that time.
 */
#include "game/menus/level_selection_manager.h"

#include "engine/ui/widgets.h"
#include "game/ads/max_ads_manager.h"
#include "game/foundation/pref_keys.h"
#include "services/analytics/analytics.h"

namespace game {

void LevelSelectionManager::Bind(eng::TypeBuilder<LevelSelectionManager>& t) {
  t.field("Levels_Mode1", &LevelSelectionManager::Levels_Mode1)
      .field("Levels_Mode2", &LevelSelectionManager::Levels_Mode2)
      .field("Levels_Mode3", &LevelSelectionManager::Levels_Mode3)
      .field("Levels_Mode4", &LevelSelectionManager::Levels_Mode4)
      .field("selectedLevelKey", &LevelSelectionManager::selectedLevelKey)
      .field("currentModePrefKey", &LevelSelectionManager::currentModePrefKey)
      .field("currentLevelIndex", &LevelSelectionManager::currentLevelIndex)
      .field("currentModeLevels", &LevelSelectionManager::currentModeLevels)
      .op("UpdateAllModes", &LevelSelectionManager::UpdateAllModes)
      .op("UnlockNextLevel", &LevelSelectionManager::UnlockNextLevel)
      .op("SelectLevel_CliffsideCargo_Farming", &LevelSelectionManager::SelectLevel_CliffsideCargo_Farming)
      .op("SelectLevel_DownHill_Desert", &LevelSelectionManager::SelectLevel_DownHill_Desert)
      .op("OnRewardedVideoCompleted", &LevelSelectionManager::OnRewardedVideoCompleted);
}

// Reopening the screen shows the saved progress again.
void LevelSelectionManager::OnEnable() { UpdateAllModes(); }
void LevelSelectionManager::Start() { UpdateAllModes(); }

void LevelSelectionManager::UpdateAllModes() {
  // A missing parent throws in UpdateLevelButtons, so the modes after it keep their previous look.
  UpdateLevelButtons(Levels_Mode1.get(), keys::kMode1UnlockLevels);
  UpdateLevelButtons(Levels_Mode2.get(), keys::kMode2UnlockLevels);
  UpdateLevelButtons(Levels_Mode3.get(), keys::kMode3UnlockLevels);
}

void LevelSelectionManager::UpdateLevelButtons(eng::GameObject* modeLevels, const std::string& prefKey) {
  if (!modeLevels) eng::ThrowNullReference(typeid(eng::GameObject));
  const int progress = eng::Prefs::GetInt(prefKey, 0);
  for (std::size_t i = 0; i < modeLevels->childCount(); ++i) {
    eng::GameObject* level = modeLevels->GetChild(i);
    // Progress is the highest open index: 2 opens levels 0, 1 and 2, and an unsaved 0 opens only
    // the first. The signed comparison matters for a negative progress, which as an unsigned
    // number would be huge and open everything.
    if (static_cast<long long>(i) <= progress) {
      if (auto* button = level->GetComponent<eng::ui::Button>()) button->interactable = true;
      // A level object must have at least three children for these two calls.
      level->GetChild(1)->SetActive(false);
      level->GetChild(2)->SetActive(false);
    } else {
      // A locked level keeps the interactable state the scene gave it.
      level->GetChild(1)->SetActive(false);
      level->GetChild(2)->SetActive(true);
    }
  }
}

void LevelSelectionManager::UnlockNextLevel(std::string modePrefKey) {
  // The buttons show the new progress only after UpdateAllModes runs again.
  eng::Prefs::AddInt(modePrefKey, 1);
  eng::Prefs::Save();
}

void LevelSelectionManager::SelectLevel_CliffsideCargo_Farming(int levelIndex) {
  currentModePrefKey = keys::kMode3UnlockLevels;
  // Stored before the lock check: a locked level is the level to play
  // whether or not its video is watched.
  eng::Prefs::SetInt(keys::kMode3UnlockLevels, levelIndex);
  currentLevelIndex = levelIndex;
  // Holds the one chosen level, not the mode's parent: index 3 gives child 3. RequestLevelVideo
  // reads it, so it must be set first.
  currentModeLevels = Levels_Mode3->GetChild(static_cast<std::size_t>(levelIndex < 0 ? -1 : levelIndex));
  svc::Analytics::LogEvent("CliffsideCargo_Farming_Levels" + std::to_string(levelIndex));
  RequestLevelVideo();
}

void LevelSelectionManager::SelectLevel_DownHill_Desert(int levelIndex) {
  currentModePrefKey = keys::kMode2UnlockLevels;
  currentLevelIndex = levelIndex;
  eng::Prefs::SetInt(keys::kMode2UnlockLevels, levelIndex);
  currentModeLevels = Levels_Mode2->GetChild(static_cast<std::size_t>(levelIndex < 0 ? -1 : levelIndex));
  svc::Analytics::LogEvent("DownHill_Desert_Levels" + std::to_string(levelIndex));
  RequestLevelVideo();
}

void LevelSelectionManager::RequestLevelVideo() {
  if (!currentModeLevels->GetChild(2)->activeSelf()) return;
  if (!MaxAdsManager::instance) return;
  // The video can outlast this screen, so the callback holds a Ref and does nothing if the
  // component is gone.
  eng::Ref<LevelSelectionManager> self(this);
  MaxAdsManager::instance->ShowRewardedVideo([self] {
    if (LevelSelectionManager* m = self.get()) m->StartCoroutine(m->RewardRoutine());
  });
}

void LevelSelectionManager::OnRewardedVideoCompleted() { StartCoroutine(RewardRoutine()); }

eng::Routine LevelSelectionManager::RewardRoutine() {
  co_await eng::WaitForEndOfFrame();
  eng::GameObject* level = currentModeLevels.get();
  // More than two children means index 2 exists; a level destroyed in the meantime takes the
  // warning branch as well.
  if (level && level->childCount() > 2) {
    level->GetChild(2)->SetActive(false);
    eng::LogInfo(eng::Cat("Child at index 2 of level ", currentLevelIndex, " deactivated."));
    eng::LogError("Rewarded");
  } else {
    eng::LogWarning("Level does not have a child at index 2.");
  }
}

}  // namespace game
