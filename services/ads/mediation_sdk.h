#pragma once
// Stand-in for the ad-mediation SDK: SDK key and initialisation, banners at
// nine anchors with a background colour, a medium rectangle (MREC), and
// load / ready test / show for interstitial, rewarded and app-open units.
// It runs on the engine's real time as a module: loads take their latency
// and fill by the settings (sdk_settings.h), and every notification is
// delivered on the main thread at the module's update, after the frame's
// late per-frame calls. A unit is not ready while its advert is on screen or
// reloading. Full-screen adverts take the app's focus and pause it while they
// are up, as on a phone.
//
// The window draws what is on screen (ad_overlay.h) and sends it the
// player's taps; without a player, adverts close and earn their reward by
// script (CloseFullscreen, EarnReward) or after the times in the settings.
// Faults can be injected for tests: no fill, load and display failures,
// notifications sent twice or not at all.
//
// The SDK key is handed over and checked, never logged or shown.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "services/ads/ad_types.h"
#include "services/ads/sdk_settings.h"

namespace svc::ads {

class MediationSdk final : public eng::EngineModule {
 public:
  explicit MediationSdk(eng::Engine& engine);
  // The engine's SDK, added (with the scripted defaults) the first time.
  static MediationSdk& Of(eng::Engine& engine);
  // The current engine's SDK, or null when no engine runs.
  static MediationSdk* Current();

  // --- Settings ---------------------------------------------------------------
  // Takes effect for loads and shows from now on; reseeds the generator.
  void Configure(const SdkSettings& settings);
  const SdkSettings& settings() const { return settings_; }
  // A player is at the window: adverts wait for the close button and a
  // rewarded video plays to its end. Without one, times come from the settings.
  void SetInteractive(bool interactive) { interactive_ = interactive; }
  bool interactive() const { return interactive_; }

  // --- Start-up ---------------------------------------------------------------
  void SetSdkKey(std::string key);
  // Reports "initialised" after the settings' delay; without a key it never does.
  void InitializeSdk();
  bool IsInitialized() const { return initialized_; }
  Notification<bool> initialized;  // the configuration: whether it succeeded

  // --- Banners and the MREC ---------------------------------------------------
  void CreateBanner(const std::string& unit, Anchor anchor);
  void DestroyBanner(const std::string& unit);
  void SetBannerBackgroundColor(const std::string& unit, eng::Color color);
  void ShowBanner(const std::string& unit);
  void HideBanner(const std::string& unit);
  void CreateMRec(const std::string& unit, Anchor anchor);
  void DestroyMRec(const std::string& unit);
  void ShowMRec(const std::string& unit);
  void HideMRec(const std::string& unit);
  ViewNotifications banner;
  ViewNotifications mrec;

  // --- Full-screen units ------------------------------------------------------
  void LoadInterstitial(const std::string& unit);
  bool IsInterstitialReady(const std::string& unit) const;
  void ShowInterstitial(const std::string& unit, const std::string& placement = {}, const std::string& customData = {});
  void LoadRewardedAd(const std::string& unit);
  bool IsRewardedAdReady(const std::string& unit) const;
  void ShowRewardedAd(const std::string& unit, const std::string& placement = {}, const std::string& customData = {});
  void LoadAppOpenAd(const std::string& unit);
  bool IsAppOpenAdReady(const std::string& unit) const;
  void ShowAppOpenAd(const std::string& unit, const std::string& placement = {}, const std::string& customData = {});
  FullscreenNotifications interstitial;
  FullscreenNotifications rewarded;
  FullscreenNotifications appOpen;

  // --- What is on screen ------------------------------------------------------
  struct Fullscreen {
    std::string unit;
    AdFormat format = AdFormat::Interstitial;
    AdInfo info;
    double openedAt = 0;       // the show call (real seconds of the SDK's clock)
    bool displayed = false;    // "displayed" sent
    double displayedAt = 0;
    bool rewardEarned = false;
  };
  // The full-screen advert opening or on screen, if any.
  const Fullscreen* fullscreen() const { return fullscreen_ ? &*fullscreen_ : nullptr; }
  struct View {
    std::string unit;
    AdFormat format = AdFormat::Banner;
    Anchor anchor = Anchor::BottomCenter;
    eng::Color background{0, 0, 0, 0};
    bool visible = false;  // asked to show
    bool loaded = false;   // holds an advert
    AdInfo info;
  };
  // Banners and MRECs that exist, in creation order.
  std::vector<View> views() const;
  // A view asked to show that holds an advert: what the screen shows.
  bool ViewOnScreen(const std::string& unit) const;
  double now() const { return now_; }

  // --- The player or a script -------------------------------------------------
  // Closes the full-screen advert (the close button); false when none is up.
  bool CloseFullscreen();
  // The rewarded video on screen earns its reward now; false when none is up
  // or it has earned it already.
  bool EarnReward();
  // A tap on the full-screen advert / on a view showing an advert.
  bool ClickFullscreen();
  bool ClickView(const std::string& unit);
  // Seconds the full-screen advert has been up; the close button shows once
  // it reaches the format's closeButtonAfter.
  double SecondsShown() const;
  bool CloseAllowed() const;

  // --- Chances -----------------------------------------------------------------
  // Every outcome the SDK decides for an advert passes through the hook when one
  // is set: whether a load fills (1 or 0), how long it takes (seconds), whether a
  // show fails to display (1 or 0), the network's index in the settings and the
  // revenue's factor on the format's eCPM. The hook gets what the SDK decided and
  // returns what happens: a recording keeps the values, a replay puts its own in.
  enum class Chance { Fill = 0, Latency, DisplayFail, Network, Revenue };
  using ChanceHook = std::function<double(Chance chance, const std::string& unit, double decided)>;
  void SetChanceHook(ChanceHook hook) { chanceHook_ = std::move(hook); }

  // --- Faults for tests -------------------------------------------------------
  // Which loads fill: as the settings say (scripted: all), all, none, or only these units.
  void FillBySettings();
  void FillAll();
  void FillNone();
  void FillOnly(std::set<std::string> units);
  // The next `count` loads of `unit` fail (not a no-fill); -1: all until cleared.
  void FailLoads(const std::string& unit, int count = -1);
  // The next show of `unit` fails to display.
  void FailNextDisplay(const std::string& unit);
  enum class Fault { DuplicateReward, DuplicateRevenue, DropReward, DropRevenue, DropHidden };
  // Applies to the next notification of its kind.
  void Inject(Fault fault);
  void ClearFaults();

  // --- Record of the calls the game made, for tests --------------------------
  struct Call {
    std::string op;       // "load", "show", "create", ...
    std::string unit;
    double realTime = 0;  // the SDK's clock
    double gameTime = 0;  // the engine's scaled time
  };
  const std::vector<Call>& calls() const { return calls_; }
  int LoadRequests(const std::string& unit) const;
  void ClearCalls() { calls_.clear(); }

  void FrameUpdate(double realDt) override;

 private:
  enum class UnitState { Idle, Loading, Ready, Showing };
  struct Unit {
    AdFormat format = AdFormat::Interstitial;
    UnitState state = UnitState::Idle;
    AdInfo creative;
  };
  struct ViewState {
    View view;
    bool created = true;
    bool loading = false;
    bool impressionCounted = false;
    double nextLoad = -1;  // refresh or retry time; < 0: none
    uint64_t generation = 0;
  };
  struct Pending {
    double due;
    uint64_t seq;
    std::function<void()> run;
  };

  void Record(const char* op, const std::string& unit);
  void Schedule(double delay, std::function<void()> run);
  double Latency(const std::string& unit, AdFormat format);
  bool WillFill(const std::string& unit, AdFormat format);
  double Decide(Chance chance, const std::string& unit, double decided);
  std::optional<AdError> LoadFault(const std::string& unit, AdFormat format);
  AdInfo NewCreative(const std::string& unit, AdFormat format);
  FullscreenNotifications& EventsOf(AdFormat format);
  ViewNotifications& ViewEventsOf(AdFormat format);
  bool Take(Fault fault);
  template <class N, class... A>
  void Raise(const N& n, const char* what, const A&... args);

  void LoadFullscreen(const std::string& unit, AdFormat format);
  bool IsReady(const std::string& unit, AdFormat format) const;
  void ShowFullscreen(const std::string& unit, AdFormat format, const std::string& placement);
  void Display();
  void SendRevenue(UnitNotification& n, const std::string& unit, const AdInfo& info);
  void CreateView(const std::string& unit, Anchor anchor, AdFormat format);
  void DestroyView(const std::string& unit, AdFormat format);
  void ShowView(const std::string& unit, AdFormat format, bool show);
  void LoadView(const std::string& unit);
  void CountImpression(ViewState& v);
  void Tick();
  void WarnOnce(const std::string& key, const std::string& text);

  eng::Engine& engine_;
  SdkSettings settings_;
  std::mt19937_64 rng_;
  bool interactive_ = false;
  double now_ = 0;
  std::string sdkKey_;
  bool initializeCalled_ = false;
  bool initialized_ = false;
  std::map<std::string, Unit, std::less<>> units_;
  std::vector<std::pair<std::string, ViewState>> views_;
  std::optional<Fullscreen> fullscreen_;
  std::vector<Pending> pending_;
  uint64_t seq_ = 0;
  uint64_t creatives_ = 0;

  enum class Fill { Settings, All, None, Only } fill_ = Fill::Settings;
  std::set<std::string> fillOnly_;
  std::map<std::string, int> failLoads_;
  std::set<std::string> failDisplay_;
  std::multiset<Fault> faults_;
  std::set<std::string> warned_;
  std::vector<Call> calls_;
  ChanceHook chanceHook_;
};

}  // namespace svc::ads
