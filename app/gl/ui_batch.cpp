/*
 * Turns shape, image and text calls into textured triangles and sorts them into as few draw calls
 * as the drawing order allows. Each drawing method works out a quad whose vertices carry its shape
 * and mode, and Record stores it with its kind, texture and the clip in force at that moment.
 * Nothing is grouped until Vertices or Batches is asked for; Build then fills both lists from the
 * recorded quads, and built_ tells whether they are still current. Clear starts a new frame, and
 * clips must be pushed before the quads they cut.
 */
#include "app/gl/ui_batch.h"

#include <algorithm>
#include <cmath>

namespace eng::gl {
namespace {

// An infinite coordinate would spread into the bounds Build takes over the whole frame, and its
// cast to a cell index would then be undefined, so callers drop such rectangles first.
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

// Open clips are dropped too, so an unmatched PushClip cannot cut the next frame. With no quads
// the empty lists are already the right result, hence built_ is true.
void UiBatcher::Clear() {
  quadVertices_.clear();
  quads_.clear();
  clips_.clear();
  vertices_.clear();
  batches_.clear();
  built_ = true;
}

// The clip is copied into the quad, so later pushes and pops do not change what is already
// recorded.
void UiBatcher::Record(const UiVertex* six, uint32_t texture, Mode mode) {
  QuadInfo q{};
  q.kind = mode == kText          ? UiKind::Text
           : mode == kTextOutline ? UiKind::TextOutline
           : mode == kImage       ? UiKind::Image
                                  : UiKind::Shape;
  // Shapes are stored with texture 0, so a texture name cannot keep two of them out of the same
  // call.
  q.texture = q.kind == UiKind::Shape ? 0 : texture;
  q.clipped = !clips_.empty();
  if (q.clipped) q.clip = clips_.back();
  // The bounds start inside out, so the first vertex sets all four; for a turned image they end as
  // the upright box around its corners.
  q.x0 = q.y0 = 1e30f;
  q.x1 = q.y1 = -1e30f;
  for (int i = 0; i < 6; ++i) {
    q.x0 = std::min(q.x0, six[i].position.x);
    q.y0 = std::min(q.y0, six[i].position.y);
    q.x1 = std::max(q.x1, six[i].position.x);
    q.y1 = std::max(q.y1, six[i].position.y);
  }
  quads_.push_back(q);
  quadVertices_.insert(quadVertices_.end(), six, six + 6);
  built_ = false;
}

// The span points into vertices_, so it holds only until the next Clear or rebuild.
std::span<const UiVertex> UiBatcher::Vertices() const {
  if (!built_) Build();
  return vertices_;
}

std::span<const UiBatch> UiBatcher::Batches() const {
  if (!built_) Build();
  return batches_;
}

// Each quad joins the first call of its kind at or after the last call holding a quad
// it overlaps, or opens a new call at the end. Overlaps are found on a coarse grid
// (a cell remembers the latest call drawn into it), which can only see more overlaps
// than there are: it may cost a call, never the order.
void UiBatcher::Build() const {
  built_ = true;
  vertices_.clear();
  batches_.clear();
  batchOf_.clear();
  if (quads_.empty()) return;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const QuadInfo& q : quads_) {
    x0 = std::min(x0, q.x0);
    y0 = std::min(y0, q.y0);
    x1 = std::max(x1, q.x1);
    y1 = std::max(y1, q.y1);
  }
  constexpr int kMaxCells = 64;
  // Cells are 32 pixels or larger, growing to keep about 64 an axis: bounds 3840 wide give
  // 60-pixel cells. The far edge then divides to exactly 64, which is why one more column is
  // allowed.
  const float cell = std::max({32.0f, (x1 - x0) / kMaxCells, (y1 - y0) / kMaxCells});
  const int columns = std::clamp(static_cast<int>((x1 - x0) / cell) + 1, 1, kMaxCells + 1);
  const int rows = std::clamp(static_cast<int>((y1 - y0) / cell) + 1, 1, kMaxCells + 1);
  cells_.assign(static_cast<std::size_t>(columns * rows), 0);  // latest call + 1, 0: none
  // Both ends are inclusive, so a quad ending exactly on a cell border also counts in the next
  // cell.
  auto range = [&](float lo, float hi, float origin, int count) {
    const int a = std::clamp(static_cast<int>((lo - origin) / cell), 0, count - 1);
    const int b = std::clamp(static_cast<int>((hi - origin) / cell), 0, count - 1);
    return std::pair<int, int>{a, b};
  };
  // Clip rectangles are compared only for clipped quads.
  auto sameCall = [](const UiBatch& b, const QuadInfo& q) {
    return b.kind == q.kind && b.texture == q.texture && b.clipped == q.clipped &&
           (!q.clipped || (b.clip.x == q.clip.x && b.clip.y == q.clip.y && b.clip.w == q.clip.w && b.clip.h == q.clip.h));
  };
  for (const QuadInfo& q : quads_) {
    const auto [cx0, cx1] = range(q.x0, q.x1, x0, columns);
    const auto [cy0, cy1] = range(q.y0, q.y1, y0, rows);
    uint32_t lower = 0;
    for (int y = cy0; y <= cy1; ++y) {
      for (int x = cx0; x <= cx1; ++x) lower = std::max<uint32_t>(lower, cells_[static_cast<std::size_t>(y * columns + x)]);
    }
    // Cells hold index + 1, so this gives the latest overlapped call itself. Joining that one is
    // allowed, because quads within a call keep their recorded order. With buttons in call 0 and
    // labels in call 1, a separate button joins call 0, but one over a label starts at call 1 and
    // opens call 2.
    if (lower > 0) --lower;
    uint32_t b = lower;
    while (b < batches_.size() && !sameCall(batches_[b], q)) ++b;
    if (b == batches_.size()) batches_.push_back(UiBatch{q.kind, q.texture, 0, 0, q.clipped, q.clip});
    batches_[b].vertexCount += 6;
    batchOf_.push_back(b);
    const auto mark = static_cast<uint16_t>(std::min<uint32_t>(b + 1, 0xFFFF));
    for (int y = cy0; y <= cy1; ++y) {
      for (int x = cx0; x <= cx1; ++x) {
        uint16_t& c = cells_[static_cast<std::size_t>(y * columns + x)];
        c = std::max(c, mark);
      }
    }
  }
  // Running totals place the calls one after another: counts of 12 and 6 start at vertices 0 and
  // 12.
  cursor_.resize(batches_.size());
  uint32_t first = 0;
  for (std::size_t b = 0; b < batches_.size(); ++b) {
    batches_[b].firstVertex = first;
    cursor_[b] = first;
    first += batches_[b].vertexCount;
  }
  vertices_.resize(first);
  for (std::size_t i = 0; i < quads_.size(); ++i) {
    // Each call's cursor moves on as its quads are copied in recorded order, which keeps later
    // quads on top within the call.
    uint32_t& at = cursor_[batchOf_[i]];
    std::copy_n(quadVertices_.begin() + static_cast<std::ptrdiff_t>(i * 6), 6, vertices_.begin() + at);
    at += 6;
  }
}

void UiBatcher::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     const glm::vec4& color, const Rect& shape, const glm::vec4& params,
                     uint32_t texture) {
  // Written as negated comparisons so that NaN corners are rejected along with empty or reversed
  // ones.
  if (!(x1 > x0) || !(y1 > y0) || color.a <= 0.0f) return;
  if (!clips_.empty() && (clips_.back().w <= 0.0f || clips_.back().h <= 0.0f)) return;
  // Offsets are measured from the shape's centre, not the quad's, so a quad that is cropped or
  // widened still describes the same shape.
  const glm::vec2 centre(shape.x + shape.w * 0.5f, shape.y + shape.h * 0.5f);
  const glm::vec2 half(shape.w * 0.5f, shape.h * 0.5f);
  auto v = [&](float x, float y, float u, float t) {
    return UiVertex{{x, y}, {u, t}, color, {x - centre.x, y - centre.y, half.x, half.y}, params};
  };
  const UiVertex a = v(x0, y0, u0, v0), b = v(x1, y0, u1, v0), c = v(x1, y1, u1, v1), d = v(x0, y1, u0, v1);
  const UiVertex six[6] = {a, b, c, a, c, d};
  // The mode travels to the shader as a float in params.z; the same value picks the kind here, so
  // the two cannot disagree.
  Record(six, texture, static_cast<Mode>(static_cast<int>(params.z)));
}

void UiBatcher::FillRect(const Rect& rect, const glm::vec4& color, float cornerRadius) {
  if (!Finite(rect)) return;
  // One pixel of margin so the antialiased edge is not cut off.
  Quad(rect.x - 1, rect.y - 1, rect.x + rect.w + 1, rect.y + rect.h + 1, 0, 0, 0, 0, color, rect,
       {Radius(cornerRadius), 0.0f, kFlat, 1.0f}, 0);
}

void UiBatcher::FillRectPart(const Rect& rect, const glm::vec4& color, float cornerRadius, const Rect& part) {
  if (!Finite(rect) || !Finite(part)) return;
  // Cuts the quad FillRect would draw, margin included, and leaves the shape whole, so no new edge
  // or corner appears at the cut. If nothing is left, Quad drops it.
  const Rect q = Intersect(Rect{rect.x - 1, rect.y - 1, rect.w + 2, rect.h + 2}, part);
  Quad(q.x, q.y, q.x + q.w, q.y + q.h, 0, 0, 0, 0, color, rect, {Radius(cornerRadius), 0.0f, kFlat, 1.0f}, 0);
}

void UiBatcher::OutlineRect(const Rect& rect, const glm::vec4& color, float thickness, float cornerRadius) {
  // Zero thickness is what FillRect sends, so letting it through would fill the rectangle instead
  // of outlining it.
  if (!Finite(rect) || !(thickness > 0.0f)) return;
  Quad(rect.x - 1, rect.y - 1, rect.x + rect.w + 1, rect.y + rect.h + 1, 0, 0, 0, 0, color, rect,
       {Radius(cornerRadius), thickness, kFlat, 1.0f}, 0);
}

void UiBatcher::Shadow(const Rect& rect, const glm::vec4& color, float cornerRadius, float blur) {
  if (!Finite(rect)) return;
  // The blur widens the quad, rounds the corners and sets the softness: radius 6 with blur 8 gives
  // 8 pixels of margin, radius 10 and softness 16.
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
  // Position and texture coordinates are cut together, so the picture is cropped rather than
  // squeezed. At width 200 and fill 0.25, LeftToRight keeps the first 50 pixels with u 0..0.25,
  // RightToLeft the last 50 with u 0.75..1.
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
  // Turned corners do not fit Quad's upright form, so this goes straight to Record and must repeat
  // Quad's checks for size, alpha and empty clip.
  if (!Finite(rect) || !std::isfinite(radians) || !(rect.w > 0.0f) || !(rect.h > 0.0f) || color.a <= 0.0f) return;
  if (!clips_.empty() && (clips_.back().w <= 0.0f || clips_.back().h <= 0.0f)) return;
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
  const UiVertex six[6] = {a, b, d2, a, d2, e};
  Record(six, texture, texture != 0 ? kImage : kFlat);
}

void UiBatcher::Glyphs(const TextLayout& layout, glm::vec2 origin, uint32_t texture, const glm::vec4& color) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || texture == 0) return;
  // Snapping the origin first keeps letter spacing the same wherever the text lands: origin 10.4
  // with a glyph at 0.4 gives 10, where rounding the plain sum would give 11.
  const glm::vec2 o(std::round(origin.x), std::round(origin.y));
  for (const PlacedGlyph& g : layout.glyphs) {
    // Whole-pixel glyph corners keep small text crisp.
    const float x = std::round(o.x + g.x0), y = std::round(o.y + g.y0);
    Quad(x, y, x + (g.x1 - g.x0), y + (g.y1 - g.y0), g.u0, g.v0, g.u1, g.v1, color,
         Rect{x, y, g.x1 - g.x0, g.y1 - g.y0}, {0.0f, 0.0f, kText, 1.0f}, texture);
  }
}

// The copies' offsets, as Glyphs places them: each copy's origin is snapped on its
// own, so a diagonal step of 0.7 × size comes out one or two pixels by where the
// origin falls. Packed as four 6-bit fields a float (exact below 2^24); the shader
// unpacks them.
void UiBatcher::GlyphOutlines(const TextLayout& layout, glm::vec2 origin, uint32_t texture, const glm::vec4& color,
                              float size) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || texture == 0) return;
  // The cap of 16 keeps each step plus 32 inside its 6-bit field at ordinary screen positions.
  const float e = std::isfinite(size) ? std::clamp(size, 0.0f, 16.0f) : 0.0f;
  if (e <= 0.0f) return;
  const float d = e * 0.7071f;
  const glm::vec2 o(std::round(origin.x), std::round(origin.y));
  // Left, right, then the diagonal's negative and positive step, per axis.
  const float steps[4] = {-e, e, -d, d};
  int dx[4], dy[4];
  float packedX = 0.0f, packedY = 0.0f, scale = 1.0f;
  // Starting from zero keeps the glyph's own area inside the widened quad.
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    // For origin 10 and size 2 the steps become -2, 2, -1 and 1, stored as 30, 34, 31 and 33,
    // lowest field first.
    dx[i] = static_cast<int>(std::round(origin.x + steps[i]) - o.x);
    dy[i] = static_cast<int>(std::round(origin.y + steps[i]) - o.y);
    minX = std::min(minX, dx[i]);
    maxX = std::max(maxX, dx[i]);
    minY = std::min(minY, dy[i]);
    maxY = std::max(maxY, dy[i]);
    packedX += static_cast<float>(dx[i] + 32) * scale;
    packedY += static_cast<float>(dy[i] + 32) * scale;
    scale *= 64.0f;
  }
  for (const PlacedGlyph& g : layout.glyphs) {
    const float x = std::round(o.x + g.x0), y = std::round(o.y + g.y0);
    const float w = g.x1 - g.x0, h = g.y1 - g.y0;
    // Must come before the divisions below; Quad would not catch an empty glyph, since the widened
    // quad still has a size.
    if (!(w > 0.0f) || !(h > 0.0f)) continue;
    // The atlas read at a pixel of the wider quad, as the glyph's own quad maps it.
    const float du = (g.u1 - g.u0) / w, dv = (g.v1 - g.v0) / h;
    const float x0 = x + static_cast<float>(minX), x1 = x + w + static_cast<float>(maxX);
    const float y0 = y + static_cast<float>(minY), y1 = y + h + static_cast<float>(maxY);
    // Text has no corners or outline width, so those params carry the packed steps, and the
    // softness slot carries the u step of one pixel.
    Quad(x0, y0, x1, y1, g.u0 + (x0 - x) * du, g.v0 + (y0 - y) * dv, g.u0 + (x1 - x) * du, g.v0 + (y1 - y) * dv,
         color, Rect{x, y, w, h}, {packedX, packedY, kTextOutline, du}, texture);
  }
}

void UiBatcher::PushClip(const Rect& rect) {
  // A bad rectangle becomes an empty clip that hides what follows, and is still pushed so the
  // matching PopClip removes the right entry.
  Rect r = Finite(rect) ? Rect{rect.x, rect.y, std::max(rect.w, 0.0f), std::max(rect.h, 0.0f)} : Rect{};
  // A nested clip can only shrink the one around it.
  if (!clips_.empty()) r = Intersect(clips_.back(), r);
  clips_.push_back(r);
}

void UiBatcher::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

}  // namespace eng::gl
