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

  // Puts the number and the full time of the level that Levels_ToPlay will
  // start on the HUD, so the scene's first frames (the sequencer is held back
  // for 0.5 s) do not show another level's. Activates nothing.
  void ShowLevelToPlay();

  // "mm:ss" of a countdown, both at least two digits.
  static std::string FormatTime(float seconds);

  static void Bind(eng::TypeBuilder<LevelManager>& t);

 private:
  eng::Routine CutSceneRoutine();
  // The countdown of level number `level` (levelTimeLimits, 60 s past its end).
  float LimitFor(int level) const;
};

}  // namespace game
