/*
 * Stores the graphics choice as three integer preferences and finds a first choice by timing
 * frames. GraphicsTuner walks a ladder from the best look to the cheapest: the caller draws with
 * trying() and passes each render time to AddFrame() until that returns true. step_ then stays on
 * the chosen entry; saving it is left to the caller.
 */
#include "app/frontend/graphics_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace app::frontend {
namespace {

constexpr const char* kAntiAliasing = "graphics.antiAliasing";
constexpr const char* kResolutionScale = "graphics.resolutionScale";
constexpr const char* kVsync = "graphics.vsync";

}  // namespace

std::optional<eng::GraphicsQuality> LoadGraphics(const eng::PrefStore& store, std::string* problems) {
  if (problems) problems->clear();
  // One stored key is enough to count as a choice; the missing ones take GraphicsQuality's
  // defaults below.
  if (!store.HasKey(kAntiAliasing) && !store.HasKey(kResolutionScale) && !store.HasKey(kVsync)) return std::nullopt;
  eng::GraphicsQuality q;
  q.antiAliasing = store.GetInt(kAntiAliasing, q.antiAliasing);
  q.resolutionScale = store.GetInt(kResolutionScale, q.resolutionScale);
  q.vsync = store.GetInt(kVsync, q.vsync ? 1 : 0) != 0;
  return eng::Sanitised(q, problems);
}

void SaveGraphics(eng::PrefStore& store, const eng::GraphicsQuality& q) {
  store.SetInt(kAntiAliasing, q.antiAliasing);
  store.SetInt(kResolutionScale, q.resolutionScale);
  store.SetInt(kVsync, q.vsync ? 1 : 0);
}

std::string Describe(const eng::GraphicsQuality& q) {
  // FXAA is tested before the sample counts so that its marker value is never printed as a
  // multiple.
  const std::string aa = q.antiAliasing == eng::kFxaa ? std::string("FXAA anti-aliasing")
                         : q.antiAliasing >= 2       ? eng::Cat(q.antiAliasing, "x anti-aliasing")
                                                     : std::string("no anti-aliasing");
  return eng::Cat(aa, ", ",
                  q.resolutionScale, "% resolution, vsync ", q.vsync ? "on" : "off");
}

GraphicsTuner::GraphicsTuner(bool vsync, const std::vector<int>& offered) {
  for (const auto& [aa, scale] : {std::pair{4, 100}, {2, 100}, {eng::kFxaa, 100}, {0, 100}, {0, 85}, {0, 70}, {0, 50}}) {
    // Steps without anti-aliasing stay even if 0 is not in the offered list, so the ladder is
    // never empty and trying() has an entry to return.
    if (aa != 0 && std::find(offered.begin(), offered.end(), aa) == offered.end()) continue;
    ladder_.push_back(eng::GraphicsQuality{aa, scale, vsync});
  }
}

const eng::GraphicsQuality& GraphicsTuner::trying() const { return ladder_[step_]; }

bool GraphicsTuner::AddFrame(double milliseconds) {
  if (done_) return true;
  // With 6 settling and 15 timed frames, frames 1 to 6 are dropped, 7 to 21 are timed, and the
  // 21st decides.
  if (++seen_ <= kSettleFrames) return false;
  // A NaN would break the sort's ordering. A dropped time still uses up its frame.
  if (std::isfinite(milliseconds) && milliseconds >= 0) times_.push_back(milliseconds);
  if (seen_ < kSettleFrames + kTimedFrames) return false;
  std::vector<double> sorted = times_;
  std::sort(sorted.begin(), sorted.end());
  // With 15 times this is index 7, the middle one, so a few stalled frames do not sway the result.
  const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
  const eng::GraphicsQuality& q = ladder_[step_];
  if (!report_.empty()) report_ += "; ";
  report_ += eng::Cat(eng::AntiAliasingName(q.antiAliasing), " at ", q.resolutionScale, "%: ",
                      static_cast<int>(std::lround(median * 10.0)) / 10.0, " ms");
  medians_.push_back(median);
  if (median <= kBudgetMs) {
    done_ = true;
    return true;
  }
  if (step_ + 1 == ladder_.size()) {
    // Nothing fits: the quickest step, unless a better look is about as quick (a
    // software renderer may gain nothing from fewer pixels, and a busy machine
    // makes the times noisy).
    const double quickest = *std::min_element(medians_.begin(), medians_.end());
    // Every step has a median by now, so an index here is also a ladder index. With a quickest of
    // 20 ms the limit is 22 ms, and medians of 30, 21 and 20 pick the second step. The loop ends
    // at the quickest step at the latest.
    std::size_t pick = 0;
    while (medians_[pick] > quickest * kCloseEnough) ++pick;
    step_ = pick;
    done_ = true;
    return true;
  }
  ++step_;
  // The new step settles and is timed afresh; medians_ is kept for the final comparison.
  seen_ = 0;
  times_.clear();
  return false;
}

}  // namespace app::frontend
