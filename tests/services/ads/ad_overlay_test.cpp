/*
 * Checks where adverts are laid out in a window and which presses they take from the game. The
 * layout is worked out from the SDK's current state at each call, so the tests move time forward,
 * lay out again and compare. A press goes through the same state: a banner takes only presses
 * inside its rectangle, while a fullscreen advert takes the pointer until it is closed.
 */
#include "services/ads/ad_overlay.h"

#include "tests/services/ads/sdk_test_support.h"

namespace svc::ads::testing {
namespace {

TEST(AdOverlay, ViewsSitAtTheirNineAnchors) {
  // 1280x720: a point is 1.6 pixels, a banner 512x80, the MREC 480x400.
  const struct {
    Anchor anchor;
    float x, y;
  } rows[] = {{Anchor::TopLeft, 0, 0},          {Anchor::TopCenter, 384, 0},       {Anchor::TopRight, 768, 0},
              {Anchor::Centered, 384, 320},     {Anchor::CenterLeft, 0, 320},      {Anchor::CenterRight, 768, 320},
              {Anchor::BottomLeft, 0, 640},     {Anchor::BottomCenter, 384, 640},  {Anchor::BottomRight, 768, 640}};
  // Centring halves the free space, (1280 - 512) / 2 = 384 and (720 - 80) / 2 = 320; the far edges
  // use all of it, 768 and 640.
  for (const auto& r : rows) {
    const OverlayRect rect = ViewRect(AdFormat::Banner, r.anchor, 1280, 720);
    EXPECT_NEAR(rect.x, r.x, 0.01f) << static_cast<int>(r.anchor);
    EXPECT_NEAR(rect.y, r.y, 0.01f) << static_cast<int>(r.anchor);
    EXPECT_NEAR(rect.w, 512, 0.01f);
    EXPECT_NEAR(rect.h, 80, 0.01f);
  }
  const OverlayRect mrec = ViewRect(AdFormat::MRec, Anchor::BottomLeft, 1280, 720);
  EXPECT_NEAR(mrec.w, 480, 0.01f);
  EXPECT_NEAR(mrec.h, 400, 0.01f);
  EXPECT_NEAR(mrec.y, 320, 0.01f);
  // Twice the window, twice the size.
  EXPECT_NEAR(ViewRect(AdFormat::Banner, Anchor::TopLeft, 2560, 1440).w, 1024, 0.01f);
}

TEST_F(SdkTest, APressReachesTheCloseButtonOnlyOnceItShows) {
  sdk.LoadInterstitial("i");
  sdk.CreateBanner("b", Anchor::BottomCenter);
  Seconds(0.6);
  sdk.ShowBanner("b");
  Frames(1);
  OverlayLayout l = LayOutAdverts(sdk, 1280, 720);
  ASSERT_EQ(l.views.size(), 1u);
  EXPECT_FALSE(l.fullscreen);
  // The banner covers x 384 to 896 and y 640 to 720, so y 700 hits it and y 300 misses.
  EXPECT_TRUE(PressAdvertAt(sdk, 640, 700, 1280, 720)) << "the banner takes the tap";
  EXPECT_FALSE(PressAdvertAt(sdk, 640, 300, 1280, 720)) << "the game gets the rest";

  sdk.ShowInterstitial("i");
  Seconds(1);
  l = LayOutAdverts(sdk, 1280, 720);
  ASSERT_TRUE(l.fullscreen);
  EXPECT_FALSE(l.fullscreen->closeShown);
  // One second of the five-second wait has gone. The press below must be taken without closing
  // anything.
  EXPECT_EQ(l.fullscreen->secondsToClose, 4);
  const OverlayRect close = l.fullscreen->close;
  EXPECT_TRUE(AdvertTakesPointer(sdk));
  EXPECT_TRUE(PressAdvertAt(sdk, close.x + 2, close.y + 2, 1280, 720)) << "taken, but not closing yet";
  EXPECT_NE(sdk.fullscreen(), nullptr);
  Seconds(4.1);
  l = LayOutAdverts(sdk, 1280, 720);
  EXPECT_TRUE(l.fullscreen->closeShown);
  EXPECT_TRUE(PressAdvertAt(sdk, close.x + 2, close.y + 2, 1280, 720));
  EXPECT_EQ(sdk.fullscreen(), nullptr);
  EXPECT_FALSE(AdvertTakesPointer(sdk));
}

TEST_F(SdkTest, ARewardedVideoCountsDownToItsReward) {
  // With scripted settings the reward comes at the end of the video only when a player is present.
  sdk.SetInteractive(true);
  SdkSettings s = SdkSettings::ScriptedDefaults();
  s.rewardedSeconds = 10;
  sdk.Configure(s);
  sdk.LoadRewardedAd("r");
  Seconds(0.6);
  sdk.ShowRewardedAd("r");
  Seconds(0.1);
  EXPECT_EQ(LayOutAdverts(sdk, 1280, 720).fullscreen->secondsToReward, 10);
  Seconds(6.5);
  // About 3.5 of the ten seconds remain, shown as 4: part seconds are rounded up.
  EXPECT_EQ(LayOutAdverts(sdk, 1280, 720).fullscreen->secondsToReward, 4);
  Seconds(4);
  const OverlayLayout l = LayOutAdverts(sdk, 1280, 720);
  EXPECT_TRUE(l.fullscreen->rewardEarned);
  EXPECT_EQ(l.fullscreen->secondsToReward, 0);
}

}  // namespace
}  // namespace svc::ads::testing
