/*
 * Simulates an advert mediation SDK on the engine's unscaled clock. Calls from the game update the
 * state of a unit or view, and most notifications are queued with Schedule for a later Tick.
 * Full-screen units move from Idle through Loading and Ready to Showing and back to Idle, with one
 * fullscreen_ slot shared by them all. Banner and MREC views live in views_ and refresh on their
 * own timers. FrameUpdate sets now_ before Tick runs the due work, then handles rewards, automatic
 * closing and view reloads.
 */
#include "services/ads/mediation_sdk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input_tap.h"

namespace svc::ads {
namespace {

constexpr std::size_t kMaxCalls = 20000;
constexpr double kCollapseAfter = 1.0;  // a clicked banner's landing page stays this long


}  // namespace

namespace {
// A seed from the run's generator that leaves it where it was, so adding the
// SDK changes no other random choice of the run.
uint64_t SeedFromRun(eng::Engine& engine) {
  std::mt19937_64 copy = engine.rng();
  return copy() ^ 0x9E3779B97F4A7C15ull;
}
}  // namespace

MediationSdk::MediationSdk(eng::Engine& engine) : engine_(engine), settings_(SdkSettings::ScriptedDefaults()) {
  now_ = engine.clock().unscaledTime;
  rng_.seed(SeedFromRun(engine_));
}

// Creates the module on first use, so Current() returns null only when there is no current engine.
MediationSdk& MediationSdk::Of(eng::Engine& engine) {
  if (auto* sdk = engine.GetModule<MediationSdk>()) return *sdk;
  return *engine.AddModule(std::make_unique<MediationSdk>(engine));
}

MediationSdk* MediationSdk::Current() {
  eng::Engine* e = eng::Engine::CurrentOrNull();
  return e ? &Of(*e) : nullptr;
}

// Work already pending keeps the due time and load fault it was given under the old settings.
// Reseeding makes the following draws repeat for the same seed.
void MediationSdk::Configure(const SdkSettings& settings) {
  settings_ = settings;
  rng_.seed(settings.seed ? *settings.seed : SeedFromRun(engine_));
}

// --- Helpers -------------------------------------------------------------------------

void MediationSdk::Record(const char* op, const std::string& unit) {
  // At 20000 entries the oldest 10000 are dropped in one go, which keeps the log bounded without
  // shifting it on each call. LoadRequests therefore counts only what is still in the log.
  if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(kMaxCalls / 2));
  calls_.push_back(Call{op, unit, now_, engine_.clock().time});
}

int MediationSdk::LoadRequests(const std::string& unit) const {
  int n = 0;
  for (const Call& c : calls_) n += c.op == "load" && c.unit == unit;
  return n;
}

// Even a zero delay waits for a Tick, so the callback does not run inside the caller. The growing
// seq_ orders work that falls due at the same time.
void MediationSdk::Schedule(double delay, std::function<void()> run) {
  pending_.push_back(Pending{now_ + std::max(0.0, delay), ++seq_, std::move(run)});
}

void MediationSdk::WarnOnce(const std::string& key, const std::string& text) {
  if (warned_.insert(key).second) eng::LogWarning(text);
}

// Each handler gets its own Guarded call. ForEach iterates over a copy of the list, so a handler
// may register others meanwhile.
template <class N, class... A>
void MediationSdk::Raise(const N& n, const char* what, const A&... args) {
  n.ForEach([&](const auto& handler) { engine_.Guarded(nullptr, what, [&] { handler(args...); }); });
}

// The hook sees the value already decided and may replace it. A NaN or infinite answer is ignored,
// so callers can rely on a finite number when their own value is finite.
double MediationSdk::Decide(Chance chance, const std::string& unit, double decided) {
  if (!chanceHook_) return decided;
  const double v = chanceHook_(chance, unit, decided);
  return std::isfinite(v) ? v : decided;
}

double MediationSdk::Latency(const std::string& unit, AdFormat format) {
  const FormatSettings& f = settings_.of(format);
  double latency = f.latencyMin;
  // A fixed latency draws no random number, so it does not shift the later choices of the run. The
  // clamp below also covers a negative answer from the hook.
  if (f.latencyMax > f.latencyMin) latency = std::uniform_real_distribution<double>(f.latencyMin, f.latencyMax)(rng_);
  return std::max(0.0, Decide(Chance::Latency, unit, latency));
}

bool MediationSdk::WillFill(const std::string& unit, AdFormat format) {
  bool fills = true;
  switch (fill_) {
    case Fill::All: fills = true; break;
    case Fill::None: fills = false; break;
    case Fill::Only: fills = fillOnly_.count(unit) > 0; break;
    case Fill::Settings:
      // Scripted mode fills without drawing, thanks to the short circuit. Otherwise the draw lies
      // in [0, 1), so a rate of 0 does not fill and a rate of 1 does.
      fills = settings_.mode == SdkMode::Scripted ||
              std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < settings_.of(format).fillRate;
      break;
  }
  return Decide(Chance::Fill, unit, fills ? 1.0 : 0.0) != 0.0;
}

std::optional<AdError> MediationSdk::LoadFault(const std::string& unit, AdFormat format) {
  if (auto it = failLoads_.find(unit); it != failLoads_.end()) {
    // A count of 2 fails two loads: 2 becomes 1, then 1 becomes 0 and the entry goes, leaving the
    // third load to WillFill. A negative count is not decremented and fails every load until it is
    // removed.
    if (it->second > 0 && --it->second == 0) failLoads_.erase(it);
    return AdError{AdErrorCode::LoadFailed, "Ad load failed"};
  }
  if (!WillFill(unit, format)) return AdError{AdErrorCode::NoFill, "No Fill"};
  return std::nullopt;
}

AdInfo MediationSdk::NewCreative(const std::string& unit, AdFormat format) {
  const uint64_t n = ++creatives_;
  AdInfo info;
  info.adUnitId = unit;
  info.format = FormatLabel(format);
  const auto& nets = settings_.networks;
  std::size_t network = 0;
  double factor = 1.0;
  // Only simulated mode draws here; scripted mode proposes the first network and a factor of 1.
  // The hook can still change both below.
  if (settings_.mode == SdkMode::Simulated) {
    if (!nets.empty()) network = std::uniform_int_distribution<std::size_t>(0, nets.size() - 1)(rng_);
    factor = std::uniform_real_distribution<double>(0.5, 1.5)(rng_);
  }
  const double chosen = Decide(Chance::Network, unit, static_cast<double>(network));
  // The bounds are checked before the cast. With three networks, 2.7 selects index 2, while 3 or
  // -1 falls back to 0; an empty list also gives 0, and the name stays empty.
  network = chosen >= 0 && chosen < static_cast<double>(nets.size()) ? static_cast<std::size_t>(chosen) : 0;
  info.networkName = nets.empty() ? std::string() : nets[network];
  // eCPM is a price per thousand impressions: 2.0 with a factor of 1.5 earns 0.003 for this one.
  const double revenue = settings_.of(format).ecpm / 1000.0 * std::max(0.0, Decide(Chance::Revenue, unit, factor));
  info.networkPlacement = eng::Cat(FormatKey(format), "_placement_", n);
  info.revenue = revenue;
  info.creativeId = eng::Cat("creative-", n);
  return info;
}

// Whatever is not rewarded or app-open lands in the interstitial set, so pass full-screen formats
// only; views use ViewEventsOf.
FullscreenNotifications& MediationSdk::EventsOf(AdFormat format) {
  if (format == AdFormat::Rewarded) return rewarded;
  if (format == AdFormat::AppOpen) return appOpen;
  return interstitial;
}

ViewNotifications& MediationSdk::ViewEventsOf(AdFormat format) { return format == AdFormat::MRec ? mrec : banner; }

// A fault is used up by the first caller that asks for it and finds it.
bool MediationSdk::Take(Fault fault) {
  auto it = faults_.find(fault);
  if (it == faults_.end()) return false;
  faults_.erase(it);
  return true;
}

void MediationSdk::SendRevenue(UnitNotification& n, const std::string& unit, const AdInfo& info) {
  // Drop is asked first, so when both revenue faults are injected, the duplicate one waits for the
  // next revenue.
  if (Take(Fault::DropRevenue)) return;
  const int times = Take(Fault::DuplicateRevenue) ? 2 : 1;
  for (int i = 0; i < times; ++i) Raise(n, "ad revenue notification", unit, info);
}

// --- Start-up ---------------------------------------------------------------------------

void MediationSdk::SetSdkKey(std::string key) {
  Record("set key", {});
  sdkKey_ = std::move(key);
}

void MediationSdk::InitializeSdk() {
  Record("initialize", {});
  if (initializeCalled_) return;
  // This return comes before initializeCalled_ is set, so the game can set a key and call again.
  // After a call that got through, repeats are only logged.
  if (sdkKey_.empty()) {
    eng::LogError("Ad SDK: initialise was called without an SDK key; the SDK does not initialise");
    return;
  }
  initializeCalled_ = true;
  Schedule(settings_.initDelay, [this] {
    // Set before the handlers run, so loads they start do not trigger the pre-initialisation
    // warning.
    initialized_ = true;
    Raise(initialized, "ad SDK initialised notification", true);
  });
}

// --- Full-screen units --------------------------------------------------------------------

void MediationSdk::LoadFullscreen(const std::string& unit, AdFormat format) {
  Record("load", unit);
  if (!initialized_) WarnOnce("preinit", "Ad SDK: adverts are being loaded before the SDK was initialised");
  Unit& u = units_[unit];
  if (u.state != UnitState::Idle && u.format != format) {
    WarnOnce("format:" + unit, eng::Cat("Ad SDK: unit '", unit, "' is used for two advert formats"));
  }
  // A repeated load is logged but raises no notification of its own; the first one's result serves
  // both.
  if (u.state != UnitState::Idle) return;  // loading, loaded or on screen already
  u.format = format;
  u.state = UnitState::Loading;
  // The injected fault and the fill are settled at the request, while the connection is checked
  // when the answer arrives. The fault is drawn before the latency, and swapping them would change
  // seeded runs.
  const std::optional<AdError> fault = LoadFault(unit, format);
  Schedule(Latency(unit, format), [this, unit, format, fault] {
    auto it = units_.find(unit);
    if (it == units_.end() || it->second.state != UnitState::Loading) return;
    std::optional<AdError> error = fault;
    if (!error && !engine_.app().internetReachable()) error = AdError{AdErrorCode::NoNetwork, "No internet connection"};
    FullscreenNotifications& n = EventsOf(format);
    if (error) {
      // Idle before the handlers run, so one that retries from loadFailed gets a new load instead
      // of being ignored. Ready is set before the loaded handlers for the same reason: they may
      // show at once.
      it->second.state = UnitState::Idle;
      Raise(n.loadFailed, "ad load-failed notification", unit, *error);
      return;
    }
    it->second.state = UnitState::Ready;
    it->second.creative = NewCreative(unit, format);
    // Handlers get a copy, because the unit's own record can change while they run.
    const AdInfo info = it->second.creative;
    Raise(n.loaded, "ad loaded notification", unit, info);
  });
}

bool MediationSdk::IsReady(const std::string& unit, AdFormat format) const {
  // Uses find, not operator[], so asking about an unknown unit does not create it.
  auto it = units_.find(unit);
  return it != units_.end() && it->second.state == UnitState::Ready && it->second.format == format;
}

void MediationSdk::ShowFullscreen(const std::string& unit, AdFormat format, const std::string& placement) {
  Record("show", unit);
  FullscreenNotifications& n = EventsOf(format);
  auto it = units_.find(unit);
  AdInfo info;
  info.adUnitId = unit;
  info.format = FormatLabel(format);
  auto fail = [&](AdError error, double delay) {
    // The info is copied when fail is called: the two early refusals carry only unit and format, a
    // failed display carries the full creative. Capturing n by reference works because it is a
    // member of this object.
    Schedule(delay, [this, &n, unit, error, info] { Raise(n.displayFailed, "ad display-failed notification", unit, error, info); });
  };
  if (it == units_.end() || it->second.state != UnitState::Ready || it->second.format != format) {
    fail(AdError{AdErrorCode::NotReady, "Ad not ready"}, 0.0);
    return;
  }
  // The refused unit stays Ready and can be shown once the other advert is gone.
  if (fullscreen_) {
    fail(AdError{AdErrorCode::AlreadyShowing, "Another ad is showing"}, 0.0);
    return;
  }
  Unit& u = it->second;
  info = u.creative;
  info.placement = placement;
  // Erasing uses up the request made by FailNextDisplay. A forced failure also skips the random
  // draw below.
  bool failed = failDisplay_.erase(unit) > 0;
  if (!failed && settings_.mode == SdkMode::Simulated) {
    failed = std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < settings_.of(format).displayFailRate;
  }
  failed = Decide(Chance::DisplayFail, unit, failed ? 1.0 : 0.0) != 0.0;
  if (failed) {
    u.state = UnitState::Idle;  // the advert is spent
    fail(AdError{AdErrorCode::DisplayFailed, "Ad failed to display"}, settings_.displayDelay);
    return;
  }
  // The slot is taken here, before Display runs, so another show during the display delay is
  // refused as already showing.
  u.state = UnitState::Showing;
  fullscreen_ = Fullscreen{unit, format, info, now_, false, 0, false};
  Schedule(settings_.displayDelay, [this] { Display(); });
}

void MediationSdk::Display() {
  // CloseFullscreen and EarnReward can display an advert ahead of its scheduled callback; this
  // test keeps it from being announced twice.
  if (!fullscreen_ || fullscreen_->displayed) return;
  fullscreen_->displayed = true;
  fullscreen_->displayedAt = now_;
  // The notifications below use a copy, since a handler may close the advert and empty
  // fullscreen_.
  const Fullscreen shown = *fullscreen_;
  if (settings_.fullscreenTakesFocus) {
    engine_.app().NotifyFocus(false);
    engine_.app().NotifyPause(true);
  }
  FullscreenNotifications& n = EventsOf(shown.format);
  Raise(n.displayed, "ad displayed notification", shown.unit, shown.info);
  SendRevenue(n.revenuePaid, shown.unit, shown.info);
}

void MediationSdk::LoadInterstitial(const std::string& unit) { LoadFullscreen(unit, AdFormat::Interstitial); }
void MediationSdk::LoadRewardedAd(const std::string& unit) { LoadFullscreen(unit, AdFormat::Rewarded); }
void MediationSdk::LoadAppOpenAd(const std::string& unit) { LoadFullscreen(unit, AdFormat::AppOpen); }
bool MediationSdk::IsInterstitialReady(const std::string& unit) const { return IsReady(unit, AdFormat::Interstitial); }
bool MediationSdk::IsRewardedAdReady(const std::string& unit) const { return IsReady(unit, AdFormat::Rewarded); }
bool MediationSdk::IsAppOpenAdReady(const std::string& unit) const { return IsReady(unit, AdFormat::AppOpen); }
void MediationSdk::ShowInterstitial(const std::string& unit, const std::string& placement, const std::string& /*customData*/) {
  ShowFullscreen(unit, AdFormat::Interstitial, placement);
}
void MediationSdk::ShowRewardedAd(const std::string& unit, const std::string& placement, const std::string& /*customData*/) {
  ShowFullscreen(unit, AdFormat::Rewarded, placement);
}
void MediationSdk::ShowAppOpenAd(const std::string& unit, const std::string& placement, const std::string& /*customData*/) {
  ShowFullscreen(unit, AdFormat::AppOpen, placement);
}

bool MediationSdk::CloseFullscreen() {
  if (!fullscreen_) return false;
  eng::InputTap::Scope tap([] { return eng::InputEvent::Of(eng::InputKind::AdClose); });
  Record("close", fullscreen_->unit);
  // An advert closed while still opening is displayed first, so its displayed notification comes
  // before hidden.
  if (!fullscreen_->displayed) Display();
  const Fullscreen closed = *fullscreen_;
  // The slot and the unit are freed now and hidden is raised on a later Tick, so its handlers can
  // load the same unit again or show another.
  fullscreen_.reset();
  if (auto it = units_.find(closed.unit); it != units_.end()) it->second.state = UnitState::Idle;
  Schedule(0.0, [this, closed] {
    if (settings_.fullscreenTakesFocus) {
      // Undoes Display's steps in reverse order: resume first, then focus. This precedes the
      // DropHidden test, so the game resumes even when the notification is dropped.
      engine_.app().NotifyPause(false);
      engine_.app().NotifyFocus(true);
    }
    if (Take(Fault::DropHidden)) return;
    Raise(EventsOf(closed.format).hidden, "ad hidden notification", closed.unit, closed.info);
  });
  return true;
}

bool MediationSdk::EarnReward() {
  // One reward per showing: rewardEarned turns a second call away.
  if (!fullscreen_ || fullscreen_->format != AdFormat::Rewarded || fullscreen_->rewardEarned) return false;
  eng::InputTap::Scope tap([] { return eng::InputEvent::Of(eng::InputKind::AdReward); });
  if (!fullscreen_->displayed) Display();
  fullscreen_->rewardEarned = true;
  Record("reward", fullscreen_->unit);
  const Fullscreen shown = *fullscreen_;
  // If the advert closes in the same update, the reward still arrives before hidden: both are due
  // at the same time and this one has the lower sequence number.
  Schedule(0.0, [this, shown] {
    if (Take(Fault::DropReward)) return;
    const int times = Take(Fault::DuplicateReward) ? 2 : 1;
    const AdReward reward{"coins", 1};
    for (int i = 0; i < times; ++i) Raise(rewarded.rewardReceived, "ad reward notification", shown.unit, reward, shown.info);
  });
  return true;
}

bool MediationSdk::ClickFullscreen() {
  if (!fullscreen_ || !fullscreen_->displayed) return false;
  eng::InputTap::Scope tap([] { return eng::InputEvent::Of(eng::InputKind::AdClick); });
  Record("click", fullscreen_->unit);
  const Fullscreen shown = *fullscreen_;
  // A click leaves the advert open; only CloseFullscreen takes it down.
  Schedule(0.0, [this, shown] { Raise(EventsOf(shown.format).clicked, "ad clicked notification", shown.unit, shown.info); });
  return true;
}

// Counts from the show call, so the display delay is included; the reward countdown uses
// displayedAt instead.
double MediationSdk::SecondsShown() const { return fullscreen_ ? now_ - fullscreen_->openedAt : 0.0; }

bool MediationSdk::CloseAllowed() const {
  return fullscreen_ && fullscreen_->displayed && SecondsShown() + 1e-9 >= settings_.of(fullscreen_->format).closeButtonAfter;
}

// --- Banners and the MREC ----------------------------------------------------------------

void MediationSdk::CreateView(const std::string& unit, Anchor anchor, AdFormat format) {
  Record("create", unit);
  // A unit has at most one view, so creating it again replaces the old one. The new view goes to
  // the end of views_, which the overlay treats as topmost.
  DestroyView(unit, format);
  ViewState v;
  v.view.unit = unit;
  v.view.format = format;
  v.view.anchor = anchor;
  // Tells this view from an earlier one of the same unit, so a load started for the old view
  // cannot fill the new one.
  v.generation = ++seq_;
  views_.emplace_back(unit, std::move(v));
  LoadView(unit);
}

void MediationSdk::DestroyView(const std::string& unit, AdFormat /*format*/) {
  views_.erase(std::remove_if(views_.begin(), views_.end(), [&](const auto& p) { return p.first == unit; }), views_.end());
}

void MediationSdk::LoadView(const std::string& unit) {
  auto it = std::find_if(views_.begin(), views_.end(), [&](const auto& p) { return p.first == unit; });
  if (it == views_.end() || it->second.loading) return;
  ViewState& v = it->second;
  Record("load", unit);
  if (!initialized_) WarnOnce("preinit", "Ad SDK: adverts are being loaded before the SDK was initialised");
  v.loading = true;
  // A negative nextLoad means no load is planned. The answer sets the next time, by the retry
  // interval or the refresh interval.
  v.nextLoad = -1;
  const AdFormat format = v.view.format;
  const uint64_t generation = v.generation;
  const std::optional<AdError> fault = LoadFault(unit, format);
  Schedule(Latency(unit, format), [this, unit, format, generation, fault] {
    auto vit = std::find_if(views_.begin(), views_.end(), [&](const auto& p) { return p.first == unit; });
    if (vit == views_.end() || vit->second.generation != generation) return;  // destroyed meanwhile
    ViewState& view = vit->second;
    view.loading = false;
    std::optional<AdError> error = fault;
    if (!error && !engine_.app().internetReachable()) error = AdError{AdErrorCode::NoNetwork, "No internet connection"};
    ViewNotifications& n = ViewEventsOf(format);
    if (error) {
      // Only the timer changes on failure: loaded and info are left alone, so a view that already
      // had an advert keeps it during the retries.
      view.nextLoad = now_ + settings_.bannerRetrySeconds;
      Raise(n.loadFailed, "ad load-failed notification", unit, *error);
      return;
    }
    view.view.loaded = true;
    view.view.info = NewCreative(unit, format);
    // Each filled load is a new creative and earns its own impression.
    view.impressionCounted = false;
    view.nextLoad = now_ + settings_.bannerRefreshSeconds;
    const AdInfo info = view.view.info;
    Raise(n.loaded, "ad loaded notification", unit, info);
    // A handler may have destroyed the view.
    auto again = std::find_if(views_.begin(), views_.end(), [&](const auto& p) { return p.first == unit; });
    if (again != views_.end() && again->second.generation == generation) CountImpression(again->second);
  });
}

void MediationSdk::CountImpression(ViewState& v) {
  // Called after a load and after a show, so whichever comes second counts the impression. Hiding
  // and showing the same creative again does not count twice.
  if (v.impressionCounted || !v.view.loaded || !v.view.visible) return;
  v.impressionCounted = true;
  const std::string unit = v.view.unit;
  const AdInfo info = v.view.info;
  const AdFormat format = v.view.format;
  // Works from copies, so the revenue is still reported if the view is destroyed before the next
  // update.
  Schedule(0.0, [this, unit, info, format] { SendRevenue(ViewEventsOf(format).revenuePaid, unit, info); });
}

void MediationSdk::ShowView(const std::string& unit, AdFormat format, bool show) {
  Record(show ? "show" : "hide", unit);
  auto it = std::find_if(views_.begin(), views_.end(), [&](const auto& p) { return p.first == unit; });
  if (it == views_.end()) {
    WarnOnce("nocreate:" + unit, eng::Cat("Ad SDK: ", format == AdFormat::MRec ? "MREC" : "banner", " '", unit,
                                        "' was ", show ? "shown" : "hidden", " before it was created"));
    return;
  }
  ViewState& v = it->second;
  v.view.visible = show;
  // Hiding leaves nextLoad alone; Tick parks the timer when it runs out on a hidden, loaded view.
  if (!show) return;
  CountImpression(v);
  // A banner that stood hidden refreshes again once shown.
  if (v.nextLoad < 0 && !v.loading) v.nextLoad = now_ + settings_.bannerRefreshSeconds;
}

void MediationSdk::CreateBanner(const std::string& unit, Anchor anchor) { CreateView(unit, anchor, AdFormat::Banner); }
void MediationSdk::DestroyBanner(const std::string& unit) {
  Record("destroy", unit);
  DestroyView(unit, AdFormat::Banner);
}
void MediationSdk::SetBannerBackgroundColor(const std::string& unit, eng::Color color) {
  Record("background", unit);
  for (auto& [id, v] : views_) {
    if (id == unit) v.view.background = color;
  }
}
void MediationSdk::ShowBanner(const std::string& unit) { ShowView(unit, AdFormat::Banner, true); }
void MediationSdk::HideBanner(const std::string& unit) { ShowView(unit, AdFormat::Banner, false); }
void MediationSdk::CreateMRec(const std::string& unit, Anchor anchor) { CreateView(unit, anchor, AdFormat::MRec); }
void MediationSdk::DestroyMRec(const std::string& unit) {
  Record("destroy", unit);
  DestroyView(unit, AdFormat::MRec);
}
void MediationSdk::ShowMRec(const std::string& unit) { ShowView(unit, AdFormat::MRec, true); }
void MediationSdk::HideMRec(const std::string& unit) { ShowView(unit, AdFormat::MRec, false); }

std::vector<MediationSdk::View> MediationSdk::views() const {
  std::vector<View> out;
  out.reserve(views_.size());
  for (const auto& [id, v] : views_) out.push_back(v.view);
  return out;
}

bool MediationSdk::ViewOnScreen(const std::string& unit) const {
  for (const auto& [id, v] : views_) {
    if (id == unit) return v.view.visible && v.view.loaded;
  }
  return false;
}

bool MediationSdk::ClickView(const std::string& unit) {
  auto it = std::find_if(views_.begin(), views_.end(), [&](const auto& p) { return p.first == unit; });
  // A view takes clicks under the same condition as it is laid out: visible and loaded.
  if (it == views_.end() || !it->second.view.visible || !it->second.view.loaded) return false;
  eng::InputTap::Scope tap([&] { return eng::InputEvent::Text(eng::InputKind::AdClickView, unit); });
  Record("click", unit);
  const AdInfo info = it->second.view.info;
  const AdFormat format = it->second.view.format;
  Schedule(0.0, [this, unit, info, format] {
    ViewNotifications& n = ViewEventsOf(format);
    Raise(n.clicked, "ad clicked notification", unit, info);
    Raise(n.expanded, "ad expanded notification", unit, info);
  });
  // A click at 10.0 makes clicked and expanded due at 10.0 and collapsed at 11.0. The callbacks
  // hold copies, so collapsed follows even if the view is gone by then.
  Schedule(kCollapseAfter, [this, unit, info, format] { Raise(ViewEventsOf(format).collapsed, "ad collapsed notification", unit, info); });
  return true;
}

// --- Faults ----------------------------------------------------------------------------------

void MediationSdk::FillBySettings() {
  fill_ = Fill::Settings;
  fillOnly_.clear();
}
void MediationSdk::FillAll() {
  fill_ = Fill::All;
  fillOnly_.clear();
}
void MediationSdk::FillNone() {
  fill_ = Fill::None;
  fillOnly_.clear();
}
void MediationSdk::FillOnly(std::set<std::string> units) {
  fill_ = Fill::Only;
  fillOnly_ = std::move(units);
}
void MediationSdk::FailLoads(const std::string& unit, int count) {
  // Zero cancels the fault instead of being stored, because LoadFault fails a load for any entry
  // it finds.
  if (count == 0) failLoads_.erase(unit);
  else failLoads_[unit] = count;
}
// Stays set until a show gets past the ready and already-showing checks; refused shows do not use
// it up.
void MediationSdk::FailNextDisplay(const std::string& unit) { failDisplay_.insert(unit); }
void MediationSdk::Inject(Fault fault) { faults_.insert(fault); }
// The fill choice is separate and stays as it was; FillBySettings restores that.
void MediationSdk::ClearFaults() {
  failLoads_.clear();
  failDisplay_.clear();
  faults_.clear();
}

// --- The update ----------------------------------------------------------------------------------

void MediationSdk::FrameUpdate(double /*realDt*/) {
  // Must come before Tick, since due times, countdowns and newly scheduled work are all measured
  // from now_. Unscaled time keeps adverts running when game time is slowed or stopped.
  now_ = engine_.clock().unscaledTime;
  Tick();
}

void MediationSdk::Tick() {
  // What is due, in order; work scheduled while it runs waits for the next update.
  const uint64_t limit = seq_;
  // Due work is moved out before any of it runs, because callbacks may add to pending_ and
  // invalidate the iterator.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due <= now_ + 1e-9 && it->seq <= limit) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Work due at 5.0 runs before work due at 5.2 even if it was scheduled later; equal times keep
  // the order of scheduling.
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (Pending& p : due) p.run();

  if (fullscreen_ && fullscreen_->displayed) {
    const Fullscreen& f = *fullscreen_;
    // A scripted headless run gets no reward by itself and has to call EarnReward.
    const bool autoReward = interactive_ || settings_.mode == SdkMode::Simulated;
    if (f.format == AdFormat::Rewarded && autoReward && !f.rewardEarned && now_ + 1e-9 >= f.displayedAt + settings_.rewardedSeconds) {
      EarnReward();
    }
    const double closeAfter = settings_.of(f.format).headlessCloseAfter;
    // Zero or less leaves the advert up until something closes it. An interactive run also waits
    // for the player.
    if (fullscreen_ && !interactive_ && closeAfter > 0 && now_ + 1e-9 >= fullscreen_->displayedAt + closeAfter) {
      CloseFullscreen();
    }
  }
  for (std::size_t i = 0; i < views_.size(); ++i) {
    ViewState& v = views_[i].second;
    if (v.nextLoad < 0 || now_ + 1e-9 < v.nextLoad) continue;
    // Only a loaded view is parked while hidden. One without an advert keeps retrying, so it can
    // be ready when it is shown.
    if (v.view.loaded && !v.view.visible) {
      v.nextLoad = -1;  // refreshes when it is shown again
      continue;
    }
    LoadView(views_[i].first);
  }
}

}  // namespace svc::ads
