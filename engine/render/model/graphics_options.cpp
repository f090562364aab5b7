/*
 * Corrects a requested graphics quality to allowed values, stores it and tells a listener. Set
 * compares the corrected request with the stored choice, so a bad value that corrects to the
 * current one logs a warning but makes no onChange call.
 */
#include "engine/render/model/graphics_options.h"

#include <algorithm>

#include "engine/core/log.h"

namespace eng {

GraphicsQuality Sanitised(GraphicsQuality q, std::string* problems) {
  std::string why;
  // Rounds down to a known level: 3 becomes 2, 8 becomes 4, a negative becomes 0.
  const int aa = q.antiAliasing >= 4 ? 4 : q.antiAliasing >= 2 ? 2 : q.antiAliasing == kFxaa ? kFxaa : 0;
  if (aa != q.antiAliasing) {
    why += Cat("anti-aliasing ", q.antiAliasing, " is not 0, ", kFxaa, " (FXAA), 2 or 4 (using ", aa, "); ");
  }
  q.antiAliasing = aa;
  const int scale = std::clamp(q.resolutionScale, kMinResolutionScale, kMaxResolutionScale);
  if (scale != q.resolutionScale) {
    why += Cat("resolution scale ", q.resolutionScale, "% is outside ", kMinResolutionScale, "-", kMaxResolutionScale,
               "% (using ", scale, "%); ");
  }
  q.resolutionScale = scale;
  // Drops the "; " left after the last entry.
  if (!why.empty()) why.resize(why.size() - 2);
  if (problems) *problems = why;
  return q;
}

std::string AntiAliasingName(int samples) {
  if (samples == kFxaa) return "FXAA";
  return samples >= 2 ? Cat(samples, "x") : std::string("off");
}

bool GraphicsOptions::Offers(int samples) const {
  return std::find(offeredAntiAliasing.begin(), offeredAntiAliasing.end(), samples) != offeredAntiAliasing.end();
}

void GraphicsOptions::Set(const GraphicsQuality& q) {
  std::string problems;
  const GraphicsQuality s = Sanitised(q, &problems);
  if (!problems.empty()) LogWarning(Cat("graphics: ", problems));
  if (s == quality_) return;
  // Stored before the call, so a listener reading quality() sees the new value.
  quality_ = s;
  if (onChange) onChange(quality_);
}

}  // namespace eng
