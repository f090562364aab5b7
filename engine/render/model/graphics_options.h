#pragma once
// The graphics quality a player chooses on a desktop, where the window front end
// draws the game: the front end adds this module to the engine when it has a
// renderer, applies every change and keeps the choice in its own file. Headless
// there is none, so a settings panel that finds no module leaves its rows out.
//
//   if (auto* g = eng::GraphicsOptions::Find(engine)) {
//     eng::GraphicsQuality q = g->quality();
//     q.antiAliasing = 2;
//     g->Set(q);   // sanitised, then handed to the front end
//   }
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

struct GraphicsQuality {
  int antiAliasing = 4;       // 0 (off), kFxaa, or multisampling with 2 or 4 samples
  int resolutionScale = 100;  // percent of the window's pixels the 3D view renders at
  bool vsync = true;
  friend bool operator==(const GraphicsQuality&, const GraphicsQuality&) = default;
};

// The smoothing post pass instead of multisampling: about half the cost of 4x on a
// software renderer, which draws 2x as 4x.
inline constexpr int kFxaa = 1;
inline constexpr int kMinResolutionScale = 50;
inline constexpr int kMaxResolutionScale = 100;

// Anti-aliasing down to the nearest of 0, kFxaa, 2 and 4; the scale clamped to 50..100.
// Each value it had to change is named in `problems` (when given).
GraphicsQuality Sanitised(GraphicsQuality q, std::string* problems = nullptr);
// "off", "FXAA", "2x", "4x".
std::string AntiAliasingName(int samples);

class GraphicsOptions : public EngineModule {
 public:
  explicit GraphicsOptions(GraphicsQuality q = {}) : quality_(Sanitised(q)) {}
  static GraphicsOptions* Find(const Engine& engine) { return engine.GetModule<GraphicsOptions>(); }

  const GraphicsQuality& quality() const { return quality_; }
  // Sanitises (with a warning for a value it changed) and tells the listener
  // when anything changed.
  void Set(const GraphicsQuality& q);
  // What the front end shows without a change of choice (its first-start
  // measurement settles the defaults): no listener call.
  void Show(const GraphicsQuality& q) { quality_ = Sanitised(q); }

  std::function<void(const GraphicsQuality&)> onChange;
  // The anti-aliasing levels the renderer can really draw (a software renderer
  // may offer 4x alone, and round 2x up to it): a panel offers only these.
  std::vector<int> offeredAntiAliasing{0, kFxaa, 2, 4};
  bool Offers(int samples) const;

 private:
  GraphicsQuality quality_;
};

}  // namespace eng
