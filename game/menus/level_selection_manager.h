#pragma once
// The level selection screen: which levels of each mode are open (from the
// saved progress), the pick of the level to play, and a rewarded video that
// opens a locked level's badge for this visit.
#include <array>
#include <string>

#include "engine/core/engine.h"

namespace game {

class LevelSelectionManager : public eng::Component {
  FH_COMPONENT(LevelSelectionManager, eng::Component)
 public:
  // Parents of the level buttons of modes 1 to 4: child i is level i. A level
  // button's child 1 is an overlay (always hidden), child 2 its lock badge.
  eng::Ref<eng::GameObject> Levels_Mode1;
  eng::Ref<eng::GameObject> Levels_Mode2;
  eng::Ref<eng::GameObject> Levels_Mode3;
  eng::Ref<eng::GameObject> Levels_Mode4;
  std::array<std::string, 4> unlockPrefs{"Mode1UnlockLevels", "Mode2UnlockLevels", "Mode3UnlockLevels",
                                         "Mode4UnlockLevels"};
  std::string selectedLevelKey = "SelectedLevelIndex";
  std::string currentModePrefKey;
  int currentLevelIndex = 0;
  eng::Ref<eng::GameObject> currentModeLevels;

  void OnEnable() override;
  void Start() override;

  void UpdateAllModes();
  void UpdateLevelButtons(eng::GameObject* modeLevels, const std::string& prefKey);
  void UnlockNextLevel(std::string modePrefKey);
  void SelectLevel_CliffsideCargo_Farming(int levelIndex);
  void SelectLevel_DownHill_Desert(int levelIndex);
  void OnRewardedVideoCompleted();

  static void Bind(eng::TypeBuilder<LevelSelectionManager>& t);

 private:
  eng::Routine RewardRoutine();
  void RequestLevelVideo();
};

}  // namespace game
