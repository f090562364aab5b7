#pragma once
// The level sequencer of a gameplay scene: activates the level the saved
// level key names, shows its number and runs its countdown; in the open
// world it runs one mission level on request.
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {

class GameManager;

class LevelManager : public eng::Component {
  FH_COMPONENT(LevelManager, eng::Component)
 public:
  eng::Ref<GameManager> GameManagerRef;
  std::vector<eng::Ref<eng::GameObject>> Levels;
  int CurrentScene = 0;
  eng::Ref<eng::GameObject> CutScene;
  float CutSceneWaitTime = 0.f;
  std::vector<float> levelTimeLimits;
  eng::Ref<eng::ui::Text> timerText;
  float remainingTime = 0.f;
  bool isTimerRunning = false;
  eng::Ref<eng::GameObject> Timer;
  int CurrentLevel = 0;
  eng::Ref<eng::ui::Text> LevelNumber;
  eng::Ref<eng::GameObject> Level;
  static eng::Ref<LevelManager> Instance;

  void Awake() override;
  void Start() override;
  void Update() override;

  void Levels_ToPlay();
  void PlayLevel_OpenWorld(int LevelIndex);
  void OnOpenWorld_LevelStart();
  void On_LevelStart();
  void StartTimer();
  void UpdateTimerUI();
  void LevelFailed();
  void GameCutScene();

  // "mm:ss" of a countdown, both at least two digits.
  static std::string FormatTime(float seconds);

  static void Bind(eng::TypeBuilder<LevelManager>& t);

 private:
  eng::Routine CutSceneRoutine();
};

}  // namespace game
