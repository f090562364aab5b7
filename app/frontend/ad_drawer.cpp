/*
 * Paints test adverts over the game from a layout that is worked out afresh on each Draw call, so
 * no advert state is kept here. Draw paints the views first and the full-screen advert after them,
 * so that it covers them. Both painters take their colours and wording from a product picked by
 * the creative's id, and multiply their fixed sizes by the layout's scale. Later shapes cover
 * earlier ones, so the order is always background, panel, then text. The one member that changes
 * is a scratch string for the countdown labels.
 */
#include "app/frontend/ad_drawer.h"

#include <algorithm>
#include <functional>

namespace app::frontend {
namespace {

using svc::ads::AdFormat;
using svc::ads::OverlayRect;

eng::gl::Rect ToGl(const OverlayRect& r) { return eng::gl::Rect{r.x, r.y, r.w, r.h}; }
// Unpacks 0xRRGGBB into channels from 0 to 1. For example 0xFFD54F gives 255, 213 and 79, so about
// (1.0, 0.835, 0.310), with alpha taken from the second argument.
glm::vec4 Rgba(uint32_t rgb, float a = 1.f) {
  return glm::vec4(static_cast<float>((rgb >> 16) & 0xFF) / 255.f, static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
                   static_cast<float>(rgb & 0xFF) / 255.f, a);
}

// A made-up product per creative, so successive adverts look different.
struct Product {
  const char* name;
  const char* line;
  uint32_t color;
};
// The hash modulo the table's length picks the entry, so one id keeps its product for the whole
// run, while two ids may share one. The table is static, which keeps the returned reference valid
// after the call.
const Product& ProductOf(const std::string& creativeId) {
  static const Product products[] = {
      {"Harvest Heroes", "Grow, sell, repeat. Play free!", 0x8E24AA},
      {"Tiny Tractor Tycoon", "Build the biggest farm in town", 0xF4511E},
      {"Orchard Match", "Match fruit, win prizes", 0x00897B},
      {"Pixel Farm Puzzle", "500 levels of barnyard brain teasers", 0x3949AB},
  };
  return products[std::hash<std::string>{}(creativeId) % (sizeof products / sizeof products[0])];
}

const glm::vec4 kWhite(1.f);
const glm::vec4 kInk = Rgba(0x212121);
const glm::vec4 kBadge = Rgba(0xFFD54F);

}  // namespace

// What x means depends on the alignment: callers pass a box's middle for Center, the text's left
// edge for Left and its right edge for Right.
void AdDrawer::Label(const std::string& text, float x, float y, float size, const glm::vec4& color, bool bold,
                     eng::gl::TextAlign align) {
  eng::gl::TextStyle s;
  s.bold = bold;
  s.align = align;
  renderer_.DrawText(text, {x, y}, size, color, s);
}

// An empty window is turned away before any layout is computed. The scale from the layout is
// handed on so that paddings and text grow with the boxes.
void AdDrawer::Draw(const svc::ads::MediationSdk& sdk, float width, float height) {
  if (width <= 0.f || height <= 0.f) return;
  const svc::ads::OverlayLayout l = svc::ads::LayOutAdverts(sdk, width, height);
  for (const svc::ads::ViewLayout& v : l.views) DrawView(v, l.scale);
  if (l.fullscreen) DrawFullscreen(*l.fullscreen, width, height, l.scale);
}

// The background colour fills the whole rectangle and stays visible as a border 4 units wide
// around the pale inner panel. Everything after that is placed from the inner panel.
void AdDrawer::DrawView(const svc::ads::ViewLayout& v, float s) {
  const eng::gl::Rect r = ToGl(v.rect);
  const Product& p = ProductOf(v.info.creativeId);
  renderer_.DrawRect(r, glm::vec4(v.background.r, v.background.g, v.background.b, v.background.a));
  const float pad = 4.f * s;
  const eng::gl::Rect inner{r.x + pad, r.y + pad, r.w - 2 * pad, r.h - 2 * pad};
  renderer_.DrawRect(inner, Rgba(0xFAFAFA), 6.f * s);
  // With a 300 by 250 rectangle at scale 1 the inner panel is 292 by 242. The picture then runs
  // from 26 to 147 below its top, the line of text starts at 157 and the button spans 194 to 232.
  // The 26 units above the picture leave room for the badge drawn last.
  if (v.format == AdFormat::MRec) {
    // A picture, a name, a line and an install button.
    const eng::gl::Rect picture{inner.x + 8 * s, inner.y + 26 * s, inner.w - 16 * s, inner.h * 0.5f};
    renderer_.DrawRect(picture, Rgba(p.color), 8.f * s);
    Label(p.name, picture.x + picture.w * 0.5f, picture.y + picture.h * 0.5f - 14.f * s, 24.f * s, kWhite, true,
          eng::gl::TextAlign::Center);
    Label(p.line, inner.x + 10 * s, picture.y + picture.h + 10 * s, 14.f * s, kInk, false);
    const eng::gl::Rect cta{inner.x + inner.w * 0.25f, inner.y + inner.h - 48 * s, inner.w * 0.5f, 38 * s};
    renderer_.DrawRect(cta, Rgba(0x43A047), 19.f * s);
    Label("Install", cta.x + cta.w * 0.5f, cta.y + 9 * s, 18.f * s, kWhite, true, eng::gl::TextAlign::Center);
  } else {
    // Sizes follow the panel's height: a 50 unit banner has an inner height of 42, so the icon is
    // a 32 unit square and the text column starts 46 from the left.
    const eng::gl::Rect icon{inner.x + 6 * s, inner.y + 5 * s, inner.h - 10 * s, inner.h - 10 * s};
    renderer_.DrawRect(icon, Rgba(p.color), 6.f * s);
    const float tx = icon.x + icon.w + 8 * s;
    // This badge heads the text column, ending at 13 units, just where the name begins, so it does
    // not cover the icon.
    const eng::gl::Rect badge{tx, inner.y + 2 * s, 70 * s, 11 * s};
    renderer_.DrawRect(badge, kBadge, 3.f * s);
    Label("Advert (test)", badge.x + badge.w * 0.5f, badge.y + 0.5f * s, 8.5f * s, kInk, true, eng::gl::TextAlign::Center);
    Label(p.name, tx, inner.y + 13 * s, 14.f * s, kInk, true);
    Label(p.line, tx, inner.y + 29 * s, 10.f * s, kInk, false);
    const eng::gl::Rect cta{inner.x + inner.w - 78 * s, inner.y + 8 * s, 70 * s, inner.h - 16 * s};
    renderer_.DrawRect(cta, Rgba(0x43A047), 6.f * s);
    // The offset centres a 14 unit line in the button: with a height of 26 it is 6.
    Label("Install", cta.x + cta.w * 0.5f, cta.y + (cta.h - 14 * s) * 0.5f, 13.f * s, kWhite, true, eng::gl::TextAlign::Center);
    // The banner has drawn its own badge, so it leaves before the corner badge below, which would
    // land on the icon.
    return;
  }
  // Marked as an advert, never mistaken for game UI.
  const eng::gl::Rect badge{inner.x, inner.y, 86 * s, 14 * s};
  renderer_.DrawRect(badge, kBadge, 3.f * s);
  Label("Advert (test)", badge.x + badge.w * 0.5f, badge.y + 1 * s, 10.f * s, kInk, true, eng::gl::TextAlign::Center);
}

// An app-open advert is a card over a dimmed window, while the other formats fill their card with
// a dark colour. The format is tested again at each step where the two looks differ.
void AdDrawer::DrawFullscreen(const svc::ads::FullscreenLayout& f, float width, float height, float s) {
  const Product& p = ProductOf(f.info.creativeId);
  const eng::gl::Rect card = ToGl(f.card);
  if (f.format == AdFormat::AppOpen) {
    renderer_.DrawRect({0, 0, width, height}, glm::vec4(0.f, 0.f, 0.f, 0.7f));
    renderer_.DrawShadow(card, glm::vec4(0.f, 0.f, 0.f, 0.5f), 18.f * s, 16.f * s);
    renderer_.DrawRect(card, Rgba(0xFAFAFA), 18.f * s);
  } else {
    renderer_.DrawRect(card, Rgba(0x121212));
  }
  // The advert itself: a coloured stage with the product's name.
  const float inset = f.format == AdFormat::AppOpen ? 20.f * s : 0.f;
  // For app-open the stage starts 56 units down, clear of the badge that ends at 40. Otherwise the
  // top comes from the window's height and the size from the card's: with both 1000 high and the
  // card at 0, it spans 120 to 740.
  const eng::gl::Rect stage{card.x + inset, card.y + (f.format == AdFormat::AppOpen ? 56.f * s : height * 0.12f),
                            card.w - 2 * inset, card.h * (f.format == AdFormat::AppOpen ? 0.55f : 0.62f)};
  renderer_.DrawRect(stage, Rgba(p.color), f.format == AdFormat::AppOpen ? 12.f * s : 0.f);
  Label(p.name, stage.x + stage.w * 0.5f, stage.y + stage.h * 0.36f, 44.f * s, kWhite, true, eng::gl::TextAlign::Center);
  Label(p.line, stage.x + stage.w * 0.5f, stage.y + stage.h * 0.36f + 64.f * s, 22.f * s, kWhite, false, eng::gl::TextAlign::Center);

  // Text outside the stage has to contrast with the card, which is pale for app-open and dark
  // otherwise.
  const glm::vec4 text = f.format == AdFormat::AppOpen ? kInk : kWhite;
  const eng::gl::Rect badge{card.x + 16 * s, card.y + 14 * s, 130 * s, 26 * s};
  renderer_.DrawRect(badge, kBadge, 5.f * s);
  Label("Advert (test)", badge.x + badge.w * 0.5f, badge.y + 3 * s, 16.f * s, kInk, true, eng::gl::TextAlign::Center);
  const char* kind = f.format == AdFormat::Rewarded ? "Rewarded video" : f.format == AdFormat::AppOpen ? "App-open advert" : "Interstitial";
  Label(kind, badge.x + badge.w + 12 * s, badge.y + 3 * s, 16.f * s, text, false);
  if (f.opening) Label("Opening...", card.x + card.w * 0.5f, stage.y + stage.h + 20 * s, 20.f * s, text, false, eng::gl::TextAlign::Center);

  if (f.format == AdFormat::Rewarded) {
    scratch_ = f.rewardEarned ? std::string("Reward earned") : eng::Cat("Reward in ", f.secondsToReward, " s");
    // Half of the 260 width is taken off the middle to centre the pill, and its bottom edge sits
    // 16 units above the stage's.
    const eng::gl::Rect pill{card.x + card.w * 0.5f - 130 * s, stage.y + stage.h - 56 * s, 260 * s, 40 * s};
    renderer_.DrawRect(pill, f.rewardEarned ? Rgba(0x43A047) : glm::vec4(0.f, 0.f, 0.f, 0.6f), 20.f * s);
    Label(scratch_, pill.x + pill.w * 0.5f, pill.y + 8 * s, 22.f * s, kWhite, true, eng::gl::TextAlign::Center);
  }
  if (f.format != AdFormat::AppOpen) {
    const eng::gl::Rect cta{card.x + card.w * 0.5f - 150 * s, stage.y + stage.h + 40 * s, 300 * s, 64 * s};
    renderer_.DrawRect(cta, Rgba(0x43A047), 32.f * s);
    Label("Install now", cta.x + cta.w * 0.5f, cta.y + 18 * s, 26.f * s, kWhite, true, eng::gl::TextAlign::Center);
  }

  const eng::gl::Rect close = ToGl(f.close);
  if (f.format == AdFormat::AppOpen) {
    // App-open has no countdown: its wide button simply stays absent until closing is allowed.
    if (f.closeShown) {
      renderer_.DrawRect(close, Rgba(0x1E88E5), close.h * 0.5f);
      Label("Continue to app", close.x + close.w * 0.5f, close.y + close.h * 0.22f, close.h * 0.42f, kWhite, true,
            eng::gl::TextAlign::Center);
    }
    return;
  }
  // A corner radius of half the height makes a square close area a circle.
  renderer_.DrawRect(close, glm::vec4(0.f, 0.f, 0.f, 0.55f), close.h * 0.5f);
  renderer_.DrawRectOutline(close, glm::vec4(1.f, 1.f, 1.f, 0.8f), 2.f * s, close.h * 0.5f);
  // The scratch string can be reused because the reward label has already been drawn.
  scratch_ = f.closeShown ? std::string("X") : eng::Cat(f.secondsToClose);
  Label(scratch_, close.x + close.w * 0.5f, close.y + close.h * 0.18f, close.h * 0.55f, kWhite, true, eng::gl::TextAlign::Center);
  // Warns only while closing is possible and would still cost the reward. The text ends 10 units
  // left of the button.
  if (f.closeShown && f.format == AdFormat::Rewarded && !f.rewardEarned) {
    Label("Close now and lose the reward", close.x - 10 * s, close.y + close.h * 0.28f, 16.f * s, kWhite, false,
          eng::gl::TextAlign::Right);
  }
}

}  // namespace app::frontend
