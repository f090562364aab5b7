/*
 * Fills a progress bar by elapsed frame time in one coroutine begun at Start, then loads the next
 * scene.
 */
#include "game/menus/splash_manager.h"

#include <algorithm>

namespace game {

void SplashManager::Bind(eng::TypeBuilder<SplashManager>& t) {
  t.field("progressBar", &SplashManager::progressBar)
      .field("progressText", &SplashManager::progressText)
      .field("sceneToLoad", &SplashManager::sceneToLoad)
      .field("fillDuration", &SplashManager::fillDuration)
      .field("delayAfterCompletion", &SplashManager::delayAfterCompletion);
}

void SplashManager::Start() { StartCoroutine(FillProgressBar()); }

eng::Routine SplashManager::FillProgressBar() {
  float elapsed = 0.f;
  // Tested before the division below, so a fillDuration of 0 or less skips the loop and goes
  // straight to the full bar.
  while (elapsed < fillDuration) {
    elapsed += eng::Time::deltaTime();
    const float p = std::clamp(elapsed / fillDuration, 0.f, 1.f);
    progressBar->SetFillAmount(p);
    // Truncated, so the last filling frame can read 99%; only the end writes 100%.
    progressText->text = std::to_string(static_cast<int>(p * 100.f)) + "%";
    co_await eng::NextFrame();
  }
  progressBar->SetFillAmount(1.f);
  progressText->text = "100%";
  // The wait adds to the fill time: with the defaults, 3 s and 1 s, loading begins after about 4
  // s.
  co_await eng::WaitForSeconds(delayAfterCompletion);
  eng::SceneManager::LoadScene(sceneToLoad);
}

}  // namespace game
