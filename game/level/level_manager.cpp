/*
 * Activates one level, shows its number and runs a countdown that fails the level at zero. In the
 * farming forest and desert scenes Start goes to Levels_ToPlay, which turns the zero-based saved
 * key into the one-based CurrentLevel before On_LevelStart shows it and StartTimer loads its
 * limit. Update then counts down and hands the expiry to GameManagerRef through LevelFailed.
 * Open-world missions enter through PlayLevel_OpenWorld with an index from the caller and show no
 * number.
 */
#include "game/level/level_manager.h"
#include "engine/core/process_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/sound/sound_manager.h"

namespace game {

eng::Ref<LevelManager> LevelManager::Instance;
FH_ON_PROCESS_RESET(LevelManager) { LevelManager::Instance.reset(); }

void LevelManager::Bind(eng::TypeBuilder<LevelManager>& t) {
  t.singleton(&LevelManager::Instance)
      .field("GameManagerRef", &LevelManager::GameManagerRef)
      .field("Levels", &LevelManager::Levels)
      .field("CurrentScene", &LevelManager::CurrentScene)
      .field("CutScene", &LevelManager::CutScene)
      .field("CutSceneWaitTime", &LevelManager::CutSceneWaitTime)
      .field("levelTimeLimits", &LevelManager::levelTimeLimits)
      .field("timerText", &LevelManager::timerText)
      .field("remainingTime", &LevelManager::remainingTime)
      .field("isTimerRunning", &LevelManager::isTimerRunning)
      .field("Timer", &LevelManager::Timer)
      .field("CurrentLevel", &LevelManager::CurrentLevel)
      .field("LevelNumber", &LevelManager::LevelNumber)
      .field("Level", &LevelManager::Level)
      .op("Levels_ToPlay", &LevelManager::Levels_ToPlay)
      .op("PlayLevel_OpenWorld", &LevelManager::PlayLevel_OpenWorld)
      .op("OnOpenWorld_LevelStart", &LevelManager::OnOpenWorld_LevelStart)
      .op("On_LevelStart", &LevelManager::On_LevelStart)
      .op("StartTimer", &LevelManager::StartTimer)
      .op("UpdateTimerUI", &LevelManager::UpdateTimerUI)
      .op("LevelFailed", &LevelManager::LevelFailed)
      .op("GameCutScene", &LevelManager::GameCutScene);
}

void LevelManager::Awake() {
  // The first component to wake keeps the role; a second one in the same scene does not replace
  // it.
  if (!Instance) Instance = this;
}

void LevelManager::Start() {
  CurrentScene = eng::Prefs::GetInt(keys::kSceneValue, 0);
  if (CurrentScene == scene_value::kFarmingForest || CurrentScene == scene_value::kDesert) Levels_ToPlay();
}

// Leaves one level active and switches the others off. With 10 levels, a key of 3 activates index
// 3 and shows number 4, while a key of 10 activates index 9 and shows number 10.
void LevelManager::Levels_ToPlay() {
  const char* levelKey = LevelKeyFor(CurrentScene);
  if (levelKey) {
    const int count = static_cast<int>(Levels.size());
    for (int i = 0; i < count; ++i) {
      int key = eng::Prefs::GetInt(levelKey, 0);
      // After the last level of a mode is won the key runs past the end:
      // play the last level again rather than none (the key stays as saved).
      // Only a damaged save holds a negative key: play the first level.
      if (key >= count) {
        // The key is read again for each level, so the warning is tied to the first pass to appear
        // once per call.
        if (i == 0) {
          eng::LogWarning(eng::Cat("Level key ", levelKey, " = ", key, " is past the last of ", count,
                                   " levels; playing the last level"));
        }
        key = count - 1;
      } else if (key < 0) {
        if (i == 0) {
          eng::LogWarning(eng::Cat("Level key ", levelKey, " = ", key, " is negative; playing the first level"));
        }
        key = 0;
      }
      if (i == key) {
        CurrentLevel = i;
        Levels[static_cast<std::size_t>(i)]->SetActive(true);
      } else {
        Levels[static_cast<std::size_t>(i)]->SetActive(false);
      }
    }
  }
  // From here CurrentLevel is the one-based number, which is also the index into levelTimeLimits:
  // saved key 3 gives number 4 and the limit at index 4. This step runs even when the scene has no
  // level key, raising the earlier value by one.
  CurrentLevel = CurrentLevel + 1;
  On_LevelStart();
  if (GameManager::Instance) GameManager::Instance->Tracter_Position();
}

void LevelManager::PlayLevel_OpenWorld(int LevelIndex) {
  // Everything goes off first, so a mission started earlier does not stay active beside the new
  // one.
  for (const auto& level : Levels) level->SetActive(false);
  eng::At(Levels, LevelIndex)->SetActive(true);
  if (GameManager::Instance) {
    GameManager::Instance->Levels_Particles->SetActive(false);
    GameManager::Instance->OpenWorldTracter_PickUps->SetActive(false);
  }
  OnOpenWorld_LevelStart();
}

void LevelManager::OnOpenWorld_LevelStart() {
  Level->SetActive(false);
  StartTimer();
}

void LevelManager::On_LevelStart() {
  Level->SetActive(true);
  LevelNumber->text = std::to_string(CurrentLevel);
  StartTimer();
}

// Always restarts from the full limit, also when a countdown is already running. CurrentLevel must
// be set before the call.
void LevelManager::StartTimer() {
  Timer->SetActive(true);
  remainingTime = LimitFor(CurrentLevel);
  isTimerRunning = true;
}

// The negative test comes before the cast, which would otherwise turn -1 into a huge index. With
// five limits, level 4 reads the last one and level 5 falls back to 60 seconds.
float LevelManager::LimitFor(int level) const {
  return level >= 0 && static_cast<std::size_t>(level) < levelTimeLimits.size()
             ? levelTimeLimits[static_cast<std::size_t>(level)]
             : 60.f;
}

void LevelManager::ShowLevelToPlay() {
  const char* levelKey = LevelKeyFor(eng::Prefs::GetInt(keys::kSceneValue, 0));
  if (!levelKey) return;
  // Levels_ToPlay's choice: past the end the last level, below 0 the first; with
  // no levels at all the number is CurrentLevel + 1.
  const int count = static_cast<int>(Levels.size());
  // The count is tested first because std::clamp needs its lower bound not to exceed its upper
  // one, and an empty list would give 0 and -1. With 10 levels and a key of 12, the clamp gives 9
  // and the number is 10.
  const int number = count > 0 ? std::clamp(eng::Prefs::GetInt(levelKey, 0), 0, count - 1) + 1 : CurrentLevel + 1;
  if (LevelNumber) LevelNumber->text = std::to_string(number);
  if (timerText) timerText->text = FormatTime(LimitFor(number));
}

void LevelManager::Update() {
  if (!isTimerRunning) return;
  remainingTime -= eng::Time::deltaTime();
  if (remainingTime <= 0.f) {
    // The time is pinned to zero so the final display is 00:00, and the flag is cleared before
    // LevelFailed because that method fails the level only when the timer is stopped. The cleared
    // flag also makes later updates return early, so expiry is handled once.
    remainingTime = 0.f;
    isTimerRunning = false;
    LevelFailed();
  }
  UpdateTimerUI();
}

std::string LevelManager::FormatTime(float seconds) {
  // Level files bound the limits; this keeps any other value (a script's, a NaN)
  // from overflowing the conversion to int.
  seconds = std::isnan(seconds) ? 0.f : std::clamp(seconds, 0.f, 1e6f);
  // Both parts round down: 125.7 seconds gives 2 minutes and 5 seconds, shown as 02:05, and the
  // last fraction of a second already reads 00:00. The upper bound of 1e6 gives 16666:40, which
  // fits the buffer easily.
  const int minutes = static_cast<int>(std::floor(seconds / 60.f));
  const int secs = static_cast<int>(std::floor(std::fmod(seconds, 60.f)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, secs);
  return buf;
}

void LevelManager::UpdateTimerUI() {
  if (timerText) timerText->text = FormatTime(remainingTime);
}

void LevelManager::LevelFailed() {
  if (!isTimerRunning) {
    Timer->SetActive(false);
    isTimerRunning = false;
    GameManagerRef->LevelFailed();
  }
  if (SoundManager::Instance) SoundManager::Instance->LevelWinClip->Play();
}

void LevelManager::GameCutScene() {
  CutScene->SetActive(true);
  if (GameManager::Instance) GameManager::Instance->RccCanvas->SetActive(false);
  StartCoroutine(CutSceneRoutine());
}

// The controls hidden by GameCutScene return only after the wait, and the tutorial's step 0 starts
// after them. GameManager is looked up again because it may have gone in the meantime.
eng::Routine LevelManager::CutSceneRoutine() {
  co_await eng::WaitForSeconds(CutSceneWaitTime);
  CutScene->SetActive(false);
  if (GameManager::Instance) {
    GameManager::Instance->RccCanvas->SetActive(true);
    GameManager::Instance->TutorialManager(0);
  }
}

}  // namespace game
