#pragma once
// The frame's UI on the CPU: quads in window pixels, grouped into draw calls by what
// draws them (flat shapes, images, text; the texture; the clip). Quads are drawn in
// call order wherever they overlap; quads that do not overlap may move into an
// earlier call of their kind, so a HUD of buttons and labels takes a few calls, and
// each kind gets a shader that does only its own work.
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

// What a call draws: rounded shapes with a flat colour, images (texture times colour,
// rounded too), text (the atlas's coverage times the colour), or text outlines (the
// eight offset copies of each glyph's coverage that make its outline, in one quad).
enum class UiKind : uint8_t { Shape, Image, Text, TextOutline };

struct UiBatch {
  UiKind kind = UiKind::Shape;
  uint32_t texture = 0;  // GL texture name; 0 for shapes
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  bool clipped = false;
  Rect clip;
};

class UiBatcher {
 public:
  void Clear();
  void FillRect(const Rect& rect, const glm::vec4& color, float cornerRadius);
  // Only the part of the filled shape inside `part` (what shows past whatever covers
  // the rest): the same pixels there, none elsewhere.
  void FillRectPart(const Rect& rect, const glm::vec4& color, float cornerRadius, const Rect& part);
  void OutlineRect(const Rect& rect, const glm::vec4& color, float thickness, float cornerRadius);
  void Shadow(const Rect& rect, const glm::vec4& color, float cornerRadius, float blur);
  void Image(const Rect& rect, uint32_t texture, const glm::vec4& color, float fillAmount,
             FillDirection direction, float cornerRadius);
  // The whole image turned `radians` clockwise (y runs down) about the rectangle's centre.
  void RotatedImage(const Rect& rect, uint32_t texture, const glm::vec4& color, float radians);
  // Glyph quads from a layout, placed at `origin` (snapped to whole pixels).
  void Glyphs(const TextLayout& layout, glm::vec2 origin, uint32_t texture, const glm::vec4& color);
  // The outline of the same glyphs: what Glyphs would draw at `origin` plus each of
  // the eight offsets `size` pixels out (left, right, up, down and the diagonals),
  // blended over one another in `color`, as one quad a glyph that reads the atlas
  // at each offset. Draw Glyphs at `origin` after it for the letters themselves.
  void GlyphOutlines(const TextLayout& layout, glm::vec2 origin, uint32_t texture, const glm::vec4& color,
                     float size);
  void PushClip(const Rect& rect);
  void PopClip();
  std::size_t ClipDepth() const { return clips_.size(); }

  // The calls, in drawing order, and their vertices (six a quad).
  std::span<const UiVertex> Vertices() const;
  std::span<const UiBatch> Batches() const;

 private:
  enum Mode { kFlat = 0, kImage = 1, kText = 2, kTextOutline = 3 };
  struct QuadInfo {
    UiKind kind;
    bool clipped;
    uint32_t texture;
    Rect clip;
    float x0, y0, x1, y1;  // bounds on screen
  };
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            const glm::vec4& color, const Rect& shape, const glm::vec4& params, uint32_t texture);
  void Record(const UiVertex* six, uint32_t texture, Mode mode);
  void Build() const;

  std::vector<UiVertex> quadVertices_;  // in call order
  std::vector<QuadInfo> quads_;
  std::vector<Rect> clips_;
  // Built on demand; reused so a steady frame allocates nothing.
  mutable bool built_ = true;
  mutable std::vector<UiVertex> vertices_;
  mutable std::vector<UiBatch> batches_;
  mutable std::vector<uint32_t> batchOf_, cursor_;
  mutable std::vector<uint16_t> cells_;
};

}  // namespace eng::gl
