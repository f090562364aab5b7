#include "app/frontend/ui_drawer.h"

#include <algorithm>
#include <cmath>

#include "app/frontend/camera_math.h"
#include "app/frontend/indicator_layout.h"
#include "app/gl/procedural_textures.h"
#include "engine/core/log.h"
#include "engine/ui/widgets.h"
#include "services/arrows/target_arrows.h"
#include "services/vehicle/mobile_controls.h"

namespace app::frontend {
namespace {

using eng::ui::OwnerKind;
using eng::ui::VisibleWidget;
using eng::ui::WidgetKind;

glm::vec4 Rgba(const eng::Color& c) { return glm::vec4(c.r, c.g, c.b, c.a); }

eng::gl::Rect ToGl(const eng::ui::Rect& r) { return eng::gl::Rect{r.x, r.y, r.width, r.height}; }

eng::gl::FillDirection DirectionOf(eng::ui::FillMethod m) {
  switch (m) {
    case eng::ui::FillMethod::Horizontal: return eng::gl::FillDirection::LeftToRight;
    // The renderer has no radial fill; a rising fill reads the same for a gauge.
    case eng::ui::FillMethod::Vertical:
    case eng::ui::FillMethod::Radial360: return eng::gl::FillDirection::BottomToTop;
  }
  return eng::gl::FillDirection::LeftToRight;
}

eng::gl::TextAlign AlignOf(eng::ui::TextAlign a) {
  switch (a) {
    case eng::ui::TextAlign::Left: return eng::gl::TextAlign::Left;
    case eng::ui::TextAlign::Center: return eng::gl::TextAlign::Center;
    case eng::ui::TextAlign::Right: return eng::gl::TextAlign::Right;
  }
  return eng::gl::TextAlign::Center;
}

bool IsButton(const VisibleWidget& w) { return w.owner == OwnerKind::Button; }

}  // namespace

UiDrawer::UiDrawer(eng::gl::Renderer& renderer) : renderer_(renderer) {}

UiDrawer::~UiDrawer() {
  if (!renderer_.Initialized()) return;
  for (auto& [name, t] : sprites_) renderer_.Destroy(t);
}

eng::gl::TextureHandle UiDrawer::Sprite(std::string_view name) {
  auto it = sprites_.find(std::string(name));
  if (it != sprites_.end()) return it->second;
  eng::gl::TextureHandle t;
  const eng::gl::Image img = eng::gl::texgen::SpriteByName(name);
  if (img.rgba.empty()) {
    eng::LogWarning(eng::Cat("frontend: no UI sprite called '", name, "'; drawing a plain image"));
  } else {
    t = renderer_.UploadTexture(img, eng::gl::TextureOptions{.repeat = false, .smooth = true});
  }
  sprites_.emplace(std::string(name), t);
  return t;
}

void UiDrawer::Draw(const eng::Engine& engine, float width, float height, double time) {
  if (width <= 0.f || height <= 0.f) return;
  // Pointers to destroyed texts can come back for new ones: the entry's source text is
  // compared anyway, so a stale entry only costs memory until this trims it.
  if (wraps_.size() > 1024) wraps_.clear();
  // The layout keeps its storage from frame to frame.
  layout_.Compute(engine, width, height);
  eng::ui::ForEachVisible(layout_, [this, time](const VisibleWidget& w) { DrawWidget(w, time); }, owners_);
}

void UiDrawer::DrawWidget(const VisibleWidget& w, double time) {
  eng::gl::Rect rect = ToGl(w.rect);
  // A pressed button drops as a whole, label and icon with it.
  if (IsButton(w) && w.state.pressed) rect.y += 2.f * w.scale;
  if (w.clipped) renderer_.PushClipRect(ToGl(w.clip));
  if (w.kind == WidgetKind::Image) {
    DrawImage(w, rect);
  } else {
    DrawText(w, rect, time);
  }
  if (w.clipped) renderer_.PopClipRect();
}

void UiDrawer::DrawImage(const VisibleWidget& w, const eng::gl::Rect& rect) {
  const glm::vec4 color = Rgba(w.color);
  // A panel's "Shadow" layer is drawn soft rather than as a flat rectangle.
  if (w.sprite.empty() && w.object && w.object->name() == "Shadow") {
    renderer_.DrawShadow(rect, glm::vec4(color.r, color.g, color.b, std::min(1.f, color.a * 1.2f)), w.cornerRadius,
                         14.f * w.scale);
    return;
  }
  // The on-screen steering wheel turns as it is dragged; it keeps the image's
  // translucency and draws in the wheel sprite's own greys.
  if (w.object) {
    if (const auto* wheel = w.object->GetComponent<svc::SteeringWheel>()) {
      renderer_.DrawImageRotated(rect, Sprite("steering_wheel"), glm::vec4(1.f, 1.f, 1.f, std::min(1.f, color.a * 1.4f)),
                                 glm::radians(wheel->angle));
      return;
    }
  }
  const eng::gl::TextureHandle texture = w.sprite.empty() ? eng::gl::TextureHandle{} : Sprite(w.sprite);
  // A sprite turned on its object (the tutorial's pointing hands) draws turned;
  // it keeps its upright rectangle for layout and the pointer.
  if (w.object && !w.sprite.empty()) {
    const float turn = w.object->transform().localEulerAngles().z;
    if (std::abs(turn) > 0.01f) {
      renderer_.DrawImageRotated(rect, texture, color, glm::radians(turn));
      return;
    }
  }
  // A button's own graphic stands on a darker 3 px edge that goes when pressed.
  if (IsButton(w) && w.ownGraphic && !w.state.pressed && w.sprite.empty()) {
    eng::gl::Rect edge = rect;
    edge.y += 3.f * w.scale;
    const glm::vec4 edgeColor(glm::vec3(color) * 0.68f, color.a);
    if (color.a >= 1.f && w.fillAmount >= 1.f) {
      // Under an opaque button only the edge's lower rim shows: the rest would be
      // drawn and then covered.
      const float from = rect.y + rect.h - std::max(w.cornerRadius, 0.f) - 1.f;
      renderer_.DrawRectPart(edge, edgeColor, w.cornerRadius, {edge.x - 1.f, from, edge.w + 2.f, edge.y + edge.h + 1.f - from});
    } else {
      renderer_.DrawRect(edge, edgeColor, w.cornerRadius);
    }
  }
  renderer_.DrawImage(rect, texture, color, w.fillAmount, DirectionOf(w.fillMethod), w.cornerRadius);
}

void UiDrawer::DrawText(const VisibleWidget& w, const eng::gl::Rect& rect, double time) {
  if (w.fontSize <= 0.5f) return;
  const std::string_view shown = w.kind == WidgetKind::Text ? std::string_view(WrappedText(w, rect.w)) : w.text;
  eng::gl::TextStyle style;
  style.bold = w.bold;
  style.align = AlignOf(w.alignment);
  if (w.outline) {
    style.effect = eng::gl::TextEffect::Outline;
    style.effectColor = glm::vec4(0.08f, 0.06f, 0.04f, 0.6f * w.color.a);
    style.effectSize = std::clamp(w.fontSize / 22.f, 1.f, 3.f);
  }
  const glm::vec2 size = shown.empty() ? glm::vec2(0.f, w.fontSize * 1.17f) : renderer_.MeasureText(shown, w.fontSize, w.bold);
  float x = rect.x;
  if (style.align == eng::gl::TextAlign::Center) x = rect.x + rect.w * 0.5f;
  if (style.align == eng::gl::TextAlign::Right) x = rect.x + rect.w;
  const float y = rect.y + (rect.h - size.y) * 0.5f;
  if (!shown.empty()) renderer_.DrawText(shown, {x, y}, w.fontSize, Rgba(w.color), style);
  if (w.kind == WidgetKind::InputText && w.state.focused && std::fmod(time, 1.0) < 0.6) {
    const float caretX = (w.placeholder ? rect.x : rect.x + size.x) + 2.f * w.scale;
    const float h = w.fontSize * 1.1f;
    const auto* field = dynamic_cast<const eng::ui::InputField*>(w.component);
    const glm::vec4 caret = field ? Rgba(field->textColor) : glm::vec4(0.13f, 0.13f, 0.13f, 1.f);
    renderer_.DrawRect({caretX, rect.y + (rect.h - h) * 0.5f, std::max(2.f, 2.f * w.scale), h}, caret);
  }
}

const std::string& UiDrawer::WrappedText(const VisibleWidget& w, float width) {
  WrapEntry& e = wraps_[w.component];
  if (e.source != w.text || e.size != w.fontSize || e.width != width || e.bold != w.bold) {
    e.source.assign(w.text);
    e.size = w.fontSize;
    e.width = width;
    e.bold = w.bold;
    e.wrapped = Wrap(w.text, w.fontSize, w.bold, width);
  }
  return e.wrapped;
}

std::string UiDrawer::Wrap(std::string_view text, float pixelSize, bool bold, float width) {
  if (width <= 0.f || renderer_.MeasureText(text, pixelSize, bold).x <= width) return std::string(text);
  std::string out;
  std::size_t lineStart = 0;  // in `out`
  std::size_t i = 0;
  while (i <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \n", i), text.size());
    const std::string_view word = text.substr(i, end - i);
    if (word.empty()) {
      if (end < text.size() && text[end] == '\n') {
        out += '\n';
        lineStart = out.size();
      }
      i = end + 1;
      continue;
    }
    const bool lineEmpty = out.size() == lineStart;
    scratch_.assign(out, lineStart);
    if (!lineEmpty) scratch_ += ' ';
    scratch_ += word;
    if (!lineEmpty && renderer_.MeasureText(scratch_, pixelSize, bold).x > width) {
      out += '\n';
      lineStart = out.size();
      out += word;
    } else {
      if (!lineEmpty) out += ' ';
      out += word;
    }
    if (end < text.size() && text[end] == '\n') {
      out += '\n';
      lineStart = out.size();
    }
    i = end + 1;
  }
  return out;
}

void UiDrawer::DrawTargetIndicators(const CameraView& camera, float width, float height) {
  if (!camera.present || width <= 0.f || height <= 0.f) return;
  svc::TargetArrowRegistry* reg = svc::TargetArrowRegistry::Instance.get();
  if (!reg || !reg->isActiveAndEnabled()) return;
  const float scale = eng::ui::CanvasScale(width, height);
  eng::gl::TextStyle label;
  label.bold = true;
  label.align = eng::gl::TextAlign::Center;
  label.effect = eng::gl::TextEffect::Outline;
  label.effectColor = glm::vec4(0.08f, 0.06f, 0.04f, 0.7f);
  label.effectSize = 1.5f;
  const glm::vec4 shadow(0.f, 0.f, 0.f, 0.3f);
  for (const svc::Indicator& ind : reg->indicators()) {
    const eng::GameObject* target = ind.target.get();
    if (!target || !target->activeInHierarchy()) continue;
    const glm::vec4 color(ind.color.r, ind.color.g, ind.color.b, ind.color.a);
    const std::optional<float> distance = reg->DistanceTo(ind);
    scratch_ = distance ? eng::Cat(static_cast<int>(std::lround(*distance)), " m") : std::string();
    const eng::Vec3 anchor = target->transform().position() + eng::Vec3(0.f, ind.height, 0.f);
    // Edge arrows stay clear of the HUD: its top row and its button columns.
    const EdgeInsets insets{190.f * scale, 140.f * scale, 190.f * scale, 60.f * scale};
    IndicatorPlacement at = PlaceIndicator(camera.view, camera.projection, anchor, {width, height}, insets);
    if (!at.onScreen) {
      const float size = 60.f * scale;
      const eng::gl::Rect rect{at.position.x - size * 0.5f, at.position.y - size * 0.5f, size, size};
      const eng::gl::TextureHandle arrow = Sprite("arrow");
      renderer_.DrawImageRotated({rect.x + 2.f * scale, rect.y + 3.f * scale, rect.w, rect.h}, arrow, shadow, at.heading);
      renderer_.DrawImageRotated(rect, arrow, color, at.heading);
      // The distance sits on the screen side of the arrow.
      const glm::vec2 inward = glm::vec2(-std::sin(at.heading), std::cos(at.heading)) * (size * 0.85f);
      if (!scratch_.empty()) {
        renderer_.DrawText(scratch_, {at.position.x + inward.x, at.position.y + inward.y - 12.f * scale}, 24.f * scale,
                           glm::vec4(1.f), label);
      }
      continue;
    }
    if (ind.kind == svc::IndicatorKind::Arrow) continue;
    if (ind.kind == svc::IndicatorKind::Box) {
      const float side = 90.f * scale;
      const eng::gl::Rect box{at.position.x - side * 0.5f, at.position.y - side * 0.5f, side, side};
      renderer_.DrawRectOutline(box, color, 4.f * scale);
      if (!scratch_.empty()) {
        renderer_.DrawText(scratch_, {at.position.x, box.y + box.h + 2.f * scale}, 24.f * scale, glm::vec4(1.f), label);
      }
      continue;
    }
    // Waypoint: a pin whose point rests on the spot above the target, kept
    // below the HUD's top row (a far target sits on the horizon, under the timer).
    const float w = 46.f * scale, h = 58.f * scale;
    at.position.y = std::max(at.position.y, 96.f * scale + h);
    const eng::gl::Rect pin{at.position.x - w * 0.5f, at.position.y - h, w, h};
    const eng::gl::TextureHandle marker = Sprite("marker");
    renderer_.DrawImage({pin.x + 2.f * scale, pin.y + 3.f * scale, pin.w, pin.h}, marker, shadow);
    renderer_.DrawImage(pin, marker, color);
    // The distance under the pin's point: the sky above a far target is where
    // the HUD's pills sit.
    if (!scratch_.empty()) {
      renderer_.DrawText(scratch_, {at.position.x, at.position.y + 4.f * scale}, 26.f * scale, glm::vec4(1.f), label);
    }
  }
}

}  // namespace app::frontend
