/*
 * Keeps the last 60 frame and physics times in two rings that share one write position, and shows
 * their medians as text or as a card. Record has to run once a frame to keep them current, and it
 * does so whether or not the card is visible. The draw call count is simply the latest one.
 */
#include "app/frontend/frame_readout.h"

#include <algorithm>
#include <cmath>

#include "app/gl/renderer.h"
#include "engine/core/log.h"
#include "engine/ui/layout.h"

namespace app::frontend {
namespace {

std::string Fixed(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const long long whole = std::llround(v * scale);
  std::string digits = std::to_string(std::llabs(whole));
  while (static_cast<int>(digits.size()) <= decimals) digits.insert(digits.begin(), '0');
  if (decimals > 0) digits.insert(digits.end() - decimals, '.');
  return whole < 0 ? "-" + digits : digits;
}

}  // namespace

// Negative or non-finite times are stored as 0, since a NaN would break the ordering that Median
// relies on.
void FrameReadout::Record(double frameMs, int drawCalls, double physicsMs) {
  frame_[static_cast<std::size_t>(next_)] = std::isfinite(frameMs) ? std::max(frameMs, 0.0) : 0.0;
  physics_[static_cast<std::size_t>(next_)] = std::isfinite(physicsMs) ? std::max(physicsMs, 0.0) : 0.0;
  next_ = (next_ + 1) % kFrames;
  count_ = std::min(count_ + 1, kFrames);
  drawCalls_ = drawCalls;
}

// Works on a copy because nth_element reorders its input. Until the ring is full only the first
// count_ slots hold data. An even count takes the upper middle, index 30 of 60.
double FrameReadout::Median(const std::array<double, kFrames>& ring) const {
  if (count_ == 0) return 0.0;
  std::array<double, kFrames> sorted = ring;
  const auto end = sorted.begin() + count_;
  std::nth_element(sorted.begin(), sorted.begin() + count_ / 2, end);
  return sorted[static_cast<std::size_t>(count_ / 2)];
}

std::string FrameReadout::Summary() const {
  const double ms = MedianFrameMs();
  return eng::Cat(Fixed(ms, 1), " ms a frame (", ms > 0 ? static_cast<int>(std::lround(1000.0 / ms)) : 0, " fps), ",
                  drawCalls_, " draw calls, physics ", Fixed(MedianPhysicsMs(), 2), " ms");
}

void FrameReadout::Draw(eng::gl::Renderer& renderer, float width, float height) const {
  if (!visible_ || width <= 0.f || height <= 0.f) return;
  const float s = eng::ui::CanvasScale(width, height);
  const float cardW = 330.f * s, cardH = 118.f * s;
  const eng::gl::Rect card{(width - cardW) * 0.5f, height - cardH - 16.f * s, cardW, cardH};
  renderer.DrawShadow(card, glm::vec4(0.f, 0.f, 0.f, 0.35f), 16.f * s, 10.f * s);
  renderer.DrawRect(card, glm::vec4(0.10f, 0.09f, 0.08f, 0.78f), 16.f * s);
  eng::gl::TextStyle style;
  style.bold = true;
  style.effect = eng::gl::TextEffect::Outline;
  style.effectColor = glm::vec4(0.f, 0.f, 0.f, 0.6f);
  style.effectSize = std::max(1.f, 1.5f * s);
  const double ms = MedianFrameMs();
  // A zero median shows 0 fps instead of dividing by it.
  const int fps = ms > 0 ? static_cast<int>(std::lround(1000.0 / ms)) : 0;
  const float size = 26.f * s;
  const float x = card.x + 20.f * s;
  float y = card.y + 12.f * s;
  // The limit of 17 ms leaves a little slack above the 16.7 ms of a 60 fps frame.
  const glm::vec4 white(1.f), gold(1.f, 0.84f, 0.35f, 1.f);
  // Gold when a frame misses 60 a second.
  renderer.DrawText(eng::Cat("frame ", Fixed(ms, 1), " ms  (", fps, " fps)"), {x, y}, size, ms > 17.0 ? gold : white, style);
  y += 32.f * s;
  renderer.DrawText(eng::Cat("draw calls ", drawCalls_), {x, y}, size, white, style);
  y += 32.f * s;
  renderer.DrawText(eng::Cat("physics ", Fixed(MedianPhysicsMs(), 2), " ms"), {x, y}, size, white, style);
}

}  // namespace app::frontend
