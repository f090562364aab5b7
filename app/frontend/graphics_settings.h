#pragma once
// The player's graphics quality in the front end's settings file, and the short
// measurement that picks it at the first start: the first frames of 3D are timed at
// the best look, and while a frame takes longer than the budget the next cheaper
// step is tried (4x, 2x, FXAA, no anti-aliasing, then a lower resolution), so a software
// renderer ends up with a playable frame rate; when none is in budget the quickest
// wins. The choice is stored, so it runs once.
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/pref_store.h"
#include "engine/render/model/graphics_options.h"

namespace app::frontend {

// The stored choice; nullopt when nothing was ever chosen (a first start). Bad
// values are sanitised and named in `problems`.
std::optional<eng::GraphicsQuality> LoadGraphics(const eng::PrefStore& store, std::string* problems = nullptr);
void SaveGraphics(eng::PrefStore& store, const eng::GraphicsQuality& q);
// "4x anti-aliasing, 100% resolution, vsync on".
std::string Describe(const eng::GraphicsQuality& q);

class GraphicsTuner {
 public:
  // Render milliseconds a frame may take: 60 frames a second with room for the game.
  static constexpr double kBudgetMs = 12.0;
  // Frames left alone after each change (new buffers, first use) and frames timed.
  static constexpr int kSettleFrames = 6;
  static constexpr int kTimedFrames = 15;
  // With no step in budget, a better look within this factor of the quickest wins.
  static constexpr double kCloseEnough = 1.1;

  // `offered`: the anti-aliasing levels the renderer can draw; the others are not tried.
  GraphicsTuner(bool vsync, const std::vector<int>& offered = {0, eng::kFxaa, 2, 4});
  // What to render the next frame with.
  const eng::GraphicsQuality& trying() const;
  // The render time of a frame drawn with trying(); true once the choice is made.
  bool AddFrame(double milliseconds);
  bool done() const { return done_; }
  const eng::GraphicsQuality& chosen() const { return trying(); }
  // Each step tried and its median time, for the log.
  const std::string& report() const { return report_; }

 private:
  std::vector<eng::GraphicsQuality> ladder_;
  std::size_t step_ = 0;
  int seen_ = 0;
  std::vector<double> times_;
  std::vector<double> medians_;  // of each step tried, in ladder order
  bool done_ = false;
  std::string report_;
};

}  // namespace app::frontend
