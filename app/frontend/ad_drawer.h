#pragma once
// The adverts of the SDK stand-in, drawn over the game's UI from its overlay
// layout (services/ads/ad_overlay.h): banners and the MREC at their anchors on
// their background colour, full-screen cards marked "Advert (test)" with the
// close button once allowed (before it, the seconds to wait), a rewarded
// video's countdown and "Reward earned", and the app-open card.
#include <string>

#include "app/gl/renderer.h"
#include "services/ads/ad_overlay.h"

namespace app::frontend {

class AdDrawer {
 public:
  explicit AdDrawer(eng::gl::Renderer& renderer) : renderer_(renderer) {}
  void Draw(const svc::ads::MediationSdk& sdk, float width, float height);

 private:
  void DrawView(const svc::ads::ViewLayout& v, float scale);
  void DrawFullscreen(const svc::ads::FullscreenLayout& f, float width, float height, float scale);
  void Label(const std::string& text, float x, float y, float size, const glm::vec4& color, bool bold,
             eng::gl::TextAlign align = eng::gl::TextAlign::Left);

  eng::gl::Renderer& renderer_;
  std::string scratch_;
};

}  // namespace app::frontend
