#pragma once
// The frame's UI on the CPU: quads in window pixels, in call order, grouped into
// draw calls that break only when the texture or the clip changes.
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "app/gl/font.h"

namespace eng::gl {

// Window pixels, origin top left, y down.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};

enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

struct UiVertex {
  glm::vec2 position;
  glm::vec2 uv;
  glm::vec4 color;
  glm::vec4 shape;   // offset from the shape's centre, half size
  glm::vec4 params;  // corner radius, outline thickness, mode, softness
};

struct UiBatch {
  uint32_t texture = 0;  // GL texture name; 0 while only flat quads are in it
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  bool clipped = false;
  Rect clip;
};

class UiBatcher {
 public:
  void Clear();
  void FillRect(const Rect& rect, const glm::vec4& color, float cornerRadius);
  void OutlineRect(const Rect& rect, const glm::vec4& color, float thickness, float cornerRadius);
  void Shadow(const Rect& rect, const glm::vec4& color, float cornerRadius, float blur);
  void Image(const Rect& rect, uint32_t texture, const glm::vec4& color, float fillAmount,
             FillDirection direction, float cornerRadius);
  // The whole image turned `radians` clockwise (y runs down) about the rectangle's centre.
  void RotatedImage(const Rect& rect, uint32_t texture, const glm::vec4& color, float radians);
  // Glyph quads from a layout, placed at `origin` (snapped to whole pixels).
  void Glyphs(const TextLayout& layout, glm::vec2 origin, uint32_t texture, const glm::vec4& color);
  void PushClip(const Rect& rect);
  void PopClip();
  std::size_t ClipDepth() const { return clips_.size(); }

  std::span<const UiVertex> Vertices() const { return vertices_; }
  std::span<const UiBatch> Batches() const { return batches_; }

 private:
  enum Mode { kFlat = 0, kImage = 1, kText = 2 };
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            const glm::vec4& color, const Rect& shape, const glm::vec4& params, uint32_t texture);
  UiBatch& BatchFor(uint32_t texture);

  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
  std::vector<Rect> clips_;
};

}  // namespace eng::gl
