#pragma once
#include "engine/core/engine.h"

namespace content {

// The splash (build number 0): title, progress bar and percentage; loads the menu.
void BuildSplashScene(eng::Engine& engine);

// Build number 1 until the full main menu lands: says that it is a
// placeholder and offers the three gameplay scenes.
void BuildPlaceholderMenu(eng::Engine& engine);

class PlaceholderMenu : public eng::Component {
  FH_COMPONENT(PlaceholderMenu, eng::Component)
 public:
  eng::Ref<eng::GameObject> LoadingScreen;
  void Start() override;
  void PlayFarmingForest();
  void PlayOpenWorld();
  void PlayDesert();
  static void Bind(eng::TypeBuilder<PlaceholderMenu>& t);

 private:
  void Play(int sceneValue, const char* scene);
  eng::Routine LoadAfterDelay(std::string scene);
};

}  // namespace content
