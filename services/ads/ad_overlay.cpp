/*
 * Computes where adverts sit in the window and turns presses into SDK calls. LayOutAdverts reads
 * the SDK's state without changing it, and PressAdvertAt builds the same layout again for its hit
 * test, so both work from the same rectangles. Sizes come from one scale factor taken from the
 * window size.
 */
#include "services/ads/ad_overlay.h"

#include <algorithm>
#include <cmath>

namespace svc::ads {
namespace {

constexpr float kPointInReference = 1.6f;

// A 1280x720 window gives 1.6 and 2560x1440 gives 3.2, so a 320x50 banner measures 512x80 and
// 1024x160 pixels.
float PointScale(float width, float height) {
  // The geometric mean of both ways, like the game's phone canvas.
  return std::sqrt((width / 1280.f) * (height / 720.f)) * kPointInReference;
}

}  // namespace

// Example: a banner at BottomCenter (7) in 1280x720 has column 1 and row 2, so x = (1280 - 512) /
// 2 = 384 and y = 720 - 80 = 640.
OverlayRect ViewRect(AdFormat format, Anchor anchor, float width, float height) {
  const float s = PointScale(width, height);
  const float w = (format == AdFormat::MRec ? 300.f : 320.f) * s;
  const float h = (format == AdFormat::MRec ? 250.f : 50.f) * s;
  const int a = static_cast<int>(anchor);
  // Columns and rows of the nine anchors: 0 left, 1 centre, 2 right; 0 top, 1 middle, 2 bottom.
  static const int kColumn[kAnchorCount] = {0, 1, 2, 1, 0, 2, 0, 1, 2};
  static const int kRow[kAnchorCount] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  // An anchor value outside the nine falls back to bottom centre instead of reading past the
  // tables.
  const int col = a >= 0 && a < kAnchorCount ? kColumn[a] : 1;
  const int row = a >= 0 && a < kAnchorCount ? kRow[a] : 2;
  OverlayRect r;
  r.w = w;
  r.h = h;
  r.x = col == 0 ? 0.f : col == 1 ? (width - w) * 0.5f : width - w;
  r.y = row == 0 ? 0.f : row == 1 ? (height - h) * 0.5f : height - h;
  return r;
}

OverlayLayout LayOutAdverts(const MediationSdk& sdk, float width, float height) {
  OverlayLayout out;
  out.scale = PointScale(width, height);
  for (const MediationSdk::View& v : sdk.views()) {
    if (!v.visible || !v.loaded) continue;
    out.views.push_back(ViewLayout{v.unit, v.format, ViewRect(v.format, v.anchor, width, height), v.background, v.info});
  }
  if (const MediationSdk::Fullscreen* f = sdk.fullscreen()) {
    FullscreenLayout l;
    l.unit = f->unit;
    l.format = f->format;
    l.info = f->info;
    l.opening = !f->displayed;
    const float s = out.scale;
    const float margin = 24.f * s;
    if (f->format == AdFormat::AppOpen) {
      // A card over the dimmed game.
      l.card = OverlayRect{width * 0.18f, height * 0.12f, width * 0.64f, height * 0.76f};
      l.close = OverlayRect{l.card.x + l.card.w * 0.5f - 110.f * s, l.card.y + l.card.h - 70.f * s, 220.f * s, 52.f * s};
    } else {
      l.card = OverlayRect{0.f, 0.f, width, height};
      const float size = 44.f * s;
      l.close = OverlayRect{width - margin - size, margin, size, size};
    }
    const FormatSettings& fs = sdk.settings().of(f->format);
    const double shown = sdk.SecondsShown();
    l.closeShown = sdk.CloseAllowed();
    // Rounds up, so 1.8 seconds left reads 2. The 1e-9 keeps float noise just above a whole second
    // from adding one more, and max stops at 0.
    l.secondsToClose = std::max(0, static_cast<int>(std::ceil(fs.closeButtonAfter - shown - 1e-9)));
    if (f->format == AdFormat::Rewarded) {
      // The reward countdown starts at display, so it stands at its full length while the advert
      // is still opening.
      const double played = f->displayed ? sdk.now() - f->displayedAt : 0.0;
      l.secondsToReward = std::max(0, static_cast<int>(std::ceil(sdk.settings().rewardedSeconds - played - 1e-9)));
      l.rewardEarned = f->rewardEarned;
    }
    out.fullscreen = l;
  }
  return out;
}

bool AdvertTakesPointer(const MediationSdk& sdk) { return sdk.fullscreen() != nullptr; }

bool PressAdvertAt(MediationSdk& sdk, float x, float y, float width, float height) {
  const OverlayLayout l = LayOutAdverts(sdk, width, height);
  if (l.fullscreen) {
    // The close button lies inside the card, so it must be tested first or its presses would count
    // as clicks.
    if (l.fullscreen->closeShown && l.fullscreen->close.Contains(x, y)) {
      sdk.CloseFullscreen();
    } else if (l.fullscreen->card.Contains(x, y)) {
      sdk.ClickFullscreen();
    }
    return true;  // the game underneath hears nothing
  }
  // The topmost view first.
  for (auto it = l.views.rbegin(); it != l.views.rend(); ++it) {
    if (it->rect.Contains(x, y)) {
      sdk.ClickView(it->unit);
      return true;
    }
  }
  return false;
}

}  // namespace svc::ads
