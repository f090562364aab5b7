#pragma once
// The UI layer of a frame, drawn from eng::ui::ForEachVisible in the look of
// docs/art.md: rounded images with sprites and fills, outlined texts (wrapped to their
// rectangle), buttons with a darker bottom edge that drop when pressed, soft card
// shadows, clipped scroll views and a blinking caret in a focused field. Also the
// target indicators: an arrow at the screen edge towards an off-screen target, a
// marker over one in view, each with its distance in metres.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/frontend/scene_drawer.h"
#include "app/gl/renderer.h"
#include "engine/core/engine.h"
#include "engine/ui/visible_widgets.h"

namespace app::frontend {

class UiDrawer {
 public:
  explicit UiDrawer(eng::gl::Renderer& renderer);
  ~UiDrawer();
  UiDrawer(const UiDrawer&) = delete;
  UiDrawer& operator=(const UiDrawer&) = delete;

  // Between BeginFrame and EndFrame, after the world. `time` drives the caret.
  void Draw(const eng::Engine& engine, float width, float height, double time);
  // Every indicator of the target-arrow registry (nothing without a camera or
  // a registry), under the UI so panels cover them.
  void DrawTargetIndicators(const CameraView& camera, float width, float height);

  // A UI sprite by name; none (logged once) for an unknown name.
  eng::gl::TextureHandle Sprite(std::string_view name);
  // `text` broken at spaces into lines no wider than `width` at that size.
  std::string Wrap(std::string_view text, float pixelSize, bool bold, float width);

 private:
  void DrawWidget(const eng::ui::VisibleWidget& w, double time);
  void DrawImage(const eng::ui::VisibleWidget& w, const eng::gl::Rect& rect);
  void DrawText(const eng::ui::VisibleWidget& w, const eng::gl::Rect& rect, double time);
  const std::string& WrappedText(const eng::ui::VisibleWidget& w, float width);

  struct WrapEntry {
    std::string source;
    float size = 0.f, width = 0.f;
    bool bold = false;
    std::string wrapped;
  };
  eng::gl::Renderer& renderer_;
  std::unordered_map<std::string, eng::gl::TextureHandle> sprites_;
  std::unordered_map<const eng::Component*, WrapEntry> wraps_;
  std::string scratch_;
  eng::ui::Layout layout_;
  std::vector<const eng::ui::Selectable*> owners_;
};

}  // namespace app::frontend
