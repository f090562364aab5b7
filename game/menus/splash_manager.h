#pragma once
// The splash: fills a progress bar over a fixed time, shows the percentage,
// waits a moment at 100% and loads the main menu. The bar measures time,
// not loading work.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {

class SplashManager : public eng::Component {
  FH_COMPONENT(SplashManager, eng::Component)
 public:
  eng::Ref<eng::ui::Image> progressBar;
  eng::Ref<eng::ui::Text> progressText;
  std::string sceneToLoad;
  float fillDuration = 3.f;
  float delayAfterCompletion = 1.f;

  void Start() override;
  eng::Routine FillProgressBar();
  static void Bind(eng::TypeBuilder<SplashManager>& t);
};

}  // namespace game
