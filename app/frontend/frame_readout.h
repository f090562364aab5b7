#pragma once
// The frame-time readout that F3 shows and hides: milliseconds a frame (and the
// frame rate they make), draw calls and the physics steps' milliseconds, as medians
// of the last second so the numbers can be read. Drawn over everything in the
// HUD's look (a dark rounded card, outlined white text), at the bottom centre where
// no HUD control sits, scaled like the rest of the UI.
#include <array>
#include <string>

namespace eng::gl {
class Renderer;
}

namespace app::frontend {

class FrameReadout {
 public:
  static constexpr int kFrames = 60;

  void Toggle() { visible_ = !visible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool visible() const { return visible_; }

  // Once a frame: the wall time since the last one, the draw calls it made and
  // the time its physics steps took.
  void Record(double frameMs, int drawCalls, double physicsMs);
  int frames() const { return count_; }
  double MedianFrameMs() const { return Median(frame_); }
  double MedianPhysicsMs() const { return Median(physics_); }
  int lastDrawCalls() const { return drawCalls_; }
  // "16.7 ms a frame (60 fps), 42 draw calls, physics 0.31 ms".
  std::string Summary() const;

  // Between BeginFrame and EndFrame, after the UI; nothing while hidden.
  void Draw(eng::gl::Renderer& renderer, float width, float height) const;

 private:
  double Median(const std::array<double, kFrames>& ring) const;

  std::array<double, kFrames> frame_{}, physics_{};
  int next_ = 0, count_ = 0, drawCalls_ = 0;
  bool visible_ = false;
};

}  // namespace app::frontend
