#pragma once
// Where the adverts the SDK stand-in has on screen sit in a window of a given
// size, and what a tap there does. The window front end draws from this
// layout; tests check it headless.
//
// Sizes follow a landscape phone: a banner is 320x50 device points, the MREC
// 300x250, a point being 1.6 reference pixels of the game's 1280x720 canvas.
// Full-screen adverts cover the window: a card marked "Advert (test)" with its
// close button once the format allows it (rewarded videos count down to their
// reward first).
#include <optional>
#include <string>
#include <vector>

#include "services/ads/mediation_sdk.h"

namespace svc::ads {

struct OverlayRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct ViewLayout {
  std::string unit;
  AdFormat format = AdFormat::Banner;
  OverlayRect rect;
  eng::Color background;
  AdInfo info;
};

struct FullscreenLayout {
  std::string unit;
  AdFormat format = AdFormat::Interstitial;
  AdInfo info;
  OverlayRect card;
  OverlayRect close;        // the close button ("X", or "Continue" for app-open)
  bool closeShown = false;
  int secondsToClose = 0;   // while the button is not shown yet
  int secondsToReward = 0;  // rewarded: the countdown
  bool rewardEarned = false;
  bool opening = false;     // asked to show, not displayed yet
};

struct OverlayLayout {
  float scale = 1.f;  // window pixels per device point
  std::vector<ViewLayout> views;  // only those showing an advert, bottom first
  std::optional<FullscreenLayout> fullscreen;
};

OverlayLayout LayOutAdverts(const MediationSdk& sdk, float width, float height);

// Where a view of `format` at `anchor` sits.
OverlayRect ViewRect(AdFormat format, Anchor anchor, float width, float height);

// A pointer press at (x, y) in window pixels: the close button closes the
// full-screen advert, the rest of it is a click on the advert (and nothing
// underneath hears it); a view showing an advert takes a click. False when no
// advert was there.
bool PressAdvertAt(MediationSdk& sdk, float x, float y, float width, float height);
// True while a full-screen advert takes every pointer event.
bool AdvertTakesPointer(const MediationSdk& sdk);

}  // namespace svc::ads
