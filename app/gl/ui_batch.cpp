#include "app/gl/ui_batch.h"

#include <algorithm>
#include <cmath>

namespace eng::gl {
namespace {

bool Finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

float Radius(float r) { return std::isfinite(r) ? std::max(r, 0.0f) : 0.0f; }

}  // namespace

void UiBatcher::Clear() {
  vertices_.clear();
  batches_.clear();
  clips_.clear();
}

UiBatch& UiBatcher::BatchFor(uint32_t texture) {
  const bool clipped = !clips_.empty();
  const Rect clip = clipped ? clips_.back() : Rect{};
  if (!batches_.empty()) {
    UiBatch& last = batches_.back();
    const bool sameClip = last.clipped == clipped &&
                          (!clipped || (last.clip.x == clip.x && last.clip.y == clip.y &&
                                        last.clip.w == clip.w && last.clip.h == clip.h));
    // Flat quads ignore the texture, so they join whatever batch is open.
    if (sameClip && (texture == 0 || last.texture == 0 || last.texture == texture)) {
      if (texture != 0) last.texture = texture;
      return last;
    }
  }
  batches_.push_back(UiBatch{texture, static_cast<uint32_t>(vertices_.size()), 0, clipped, clip});
  return batches_.back();
}

void UiBatcher::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     const glm::vec4& color, const Rect& shape, const glm::vec4& params,
                     uint32_t texture) {
  if (!(x1 > x0) || !(y1 > y0) || color.a <= 0.0f) return;
  if (!clips_.empty() && (clips_.back().w <= 0.0f || clips_.back().h <= 0.0f)) return;
  UiBatch& batch = BatchFor(texture);
  const glm::vec2 centre(shape.x + shape.w * 0.5f, shape.y + shape.h * 0.5f);
  const glm::vec2 half(shape.w * 0.5f, shape.h * 0.5f);
  auto v = [&](float x, float y, float u, float t) {
    return UiVertex{{x, y}, {u, t}, color, {x - centre.x, y - centre.y, half.x, half.y}, params};
  };
  const UiVertex a = v(x0, y0, u0, v0), b = v(x1, y0, u1, v0), c = v(x1, y1, u1, v1), d = v(x0, y1, u0, v1);
  vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
  batch.vertexCount += 6;
}

void UiBatcher::FillRect(const Rect& rect, const glm::vec4& color, float cornerRadius) {
  if (!Finite(rect)) return;
  // One pixel of margin so the antialiased edge is not cut off.
  Quad(rect.x - 1, rect.y - 1, rect.x + rect.w + 1, rect.y + rect.h + 1, 0, 0, 0, 0, color, rect,
       {Radius(cornerRadius), 0.0f, kFlat, 1.0f}, 0);
}

void UiBatcher::OutlineRect(const Rect& rect, const glm::vec4& color, float thickness, float cornerRadius) {
  if (!Finite(rect) || !(thickness > 0.0f)) return;
  Quad(rect.x - 1, rect.y - 1, rect.x + rect.w + 1, rect.y + rect.h + 1, 0, 0, 0, 0, color, rect,
       {Radius(cornerRadius), thickness, kFlat, 1.0f}, 0);
}

void UiBatcher::Shadow(const Rect& rect, const glm::vec4& color, float cornerRadius, float blur) {
  if (!Finite(rect)) return;
  blur = std::isfinite(blur) ? std::max(blur, 1.0f) : 1.0f;
  const float m = blur;
  Quad(rect.x - m, rect.y - m, rect.x + rect.w + m, rect.y + rect.h + m, 0, 0, 0, 0, color, rect,
       {Radius(cornerRadius) + blur * 0.5f, 0.0f, kFlat, blur * 2.0f}, 0);
}

void UiBatcher::Image(const Rect& rect, uint32_t texture, const glm::vec4& color, float fillAmount,
                      FillDirection direction, float cornerRadius) {
  if (!Finite(rect)) return;
  const float fill = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f;
  if (fill <= 0.0f) return;
  float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.w, y1 = rect.y + rect.h;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  switch (direction) {
    case FillDirection::LeftToRight: x1 = x0 + rect.w * fill; u1 = fill; break;
    case FillDirection::RightToLeft: x0 = x1 - rect.w * fill; u0 = 1.0f - fill; break;
    case FillDirection::TopToBottom: y1 = y0 + rect.h * fill; v1 = fill; break;
    case FillDirection::BottomToTop: y0 = y1 - rect.h * fill; v0 = 1.0f - fill; break;
  }
  // The shape stays the whole rectangle, so a partly filled bar keeps its rounded start.
  Quad(x0, y0, x1, y1, u0, v0, u1, v1, color, rect,
       {Radius(cornerRadius), 0.0f, texture != 0 ? kImage : kFlat, 1.0f}, texture);
}

void UiBatcher::RotatedImage(const Rect& rect, uint32_t texture, const glm::vec4& color, float radians) {
  if (!Finite(rect) || !std::isfinite(radians) || !(rect.w > 0.0f) || !(rect.h > 0.0f) || color.a <= 0.0f) return;
  if (!clips_.empty() && (clips_.back().w <= 0.0f || clips_.back().h <= 0.0f)) return;
  UiBatch& batch = BatchFor(texture);
  const glm::vec2 centre(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f);
  const glm::vec2 half(rect.w * 0.5f, rect.h * 0.5f);
  const float c = std::cos(radians), s = std::sin(radians);
  // The shape offsets stay in the image's own frame, so the edge test is that of an
  // upright rectangle whichever way it is turned.
  const glm::vec4 params{0.0f, 0.0f, texture != 0 ? kImage : kFlat, 1.0f};
  auto v = [&](float lx, float ly, float u, float t) {
    const glm::vec2 p = centre + glm::vec2(lx * c - ly * s, lx * s + ly * c);
    return UiVertex{p, {u, t}, color, {lx, ly, half.x, half.y}, params};
  };
  const UiVertex a = v(-half.x, -half.y, 0, 0), b = v(half.x, -half.y, 1, 0), d2 = v(half.x, half.y, 1, 1),
                 e = v(-half.x, half.y, 0, 1);
  vertices_.insert(vertices_.end(), {a, b, d2, a, d2, e});
  batch.vertexCount += 6;
}

void UiBatcher::Glyphs(const TextLayout& layout, glm::vec2 origin, uint32_t texture, const glm::vec4& color) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || texture == 0) return;
  const glm::vec2 o(std::round(origin.x), std::round(origin.y));
  for (const PlacedGlyph& g : layout.glyphs) {
    // Whole-pixel glyph corners keep small text crisp.
    const float x = std::round(o.x + g.x0), y = std::round(o.y + g.y0);
    Quad(x, y, x + (g.x1 - g.x0), y + (g.y1 - g.y0), g.u0, g.v0, g.u1, g.v1, color,
         Rect{x, y, g.x1 - g.x0, g.y1 - g.y0}, {0.0f, 0.0f, kText, 1.0f}, texture);
  }
}

void UiBatcher::PushClip(const Rect& rect) {
  Rect r = Finite(rect) ? Rect{rect.x, rect.y, std::max(rect.w, 0.0f), std::max(rect.h, 0.0f)} : Rect{};
  if (!clips_.empty()) r = Intersect(clips_.back(), r);
  clips_.push_back(r);
}

void UiBatcher::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

}  // namespace eng::gl
