/*
 * Registers two scenario commands: `ads` changes how the advert SDK behaves or acts on the advert
 * on screen, and `expect ad` checks the outcome. Both find the SDK through the engine of the
 * current context and translate role names to ad unit identifiers with the same helper. They share
 * one counter, raised by the reward action of `ads rewarded` and read by `expect ad rewards`. Bad
 * input comes back as a failed CommandResult with a usage line or a reason.
 */
#include "app/runner/ads_commands.h"

#include <memory>

#include "app/runner/script_runner.h"
#include "game/ads/max_ads_manager.h"
#include "services/ads/mediation_sdk.h"

namespace app {
namespace {

using eng::Cat;
using svc::ads::MediationSdk;

// An ad unit by its identifier or by its role in the ad service.
std::string Unit(const std::string& word) {
  // Without an ad service there are no roles to look up, so the word passes through unchanged; the
  // same happens to a word that matches no role.
  game::MaxAdsManager* m = game::MaxAdsManager::instance.get();
  if (!m) return word;
  // Holds pointers into the manager, rebuilt at each call, so an identifier changed at run time is
  // picked up.
  const struct {
    const char* role;
    const std::string* id;
  } roles[] = {{"banner", &m->bannerAdUnitId},
               {"banner2", &m->Sec_bannerAdUnitId},
               {"mrec", &m->mrecAdUnitId},
               {"interstitial", &m->Interstitial_id},
               {"acting", &m->Interstitial_ActingAppOpen_id},
               {"forced", &m->ForcedInterstitial_id},
               {"rewarded", &m->RewardedVideo_id},
               {"appopen", &m->AppOpenAdUnitId}};
  for (const auto& r : roles) {
    if (word == r.role) return *r.id;
  }
  return word;
}

CommandResult Usage(const char* usage) { return CommandResult::Fail(Cat("usage: ", usage)); }

CommandResult AdsCommand(ScriptContext& ctx, int* rewards) {
  const auto& w = ctx.words;
  if (w.size() < 2) return Usage("ads fill|fail|duplicate|drop|close|reward|click|internet|menu|mode|rewarded ...");
  MediationSdk& sdk = MediationSdk::Of(ctx.engine);
  const std::string& what = w[1];
  // From here on each subcommand returns from its own block, so reaching the end means the word
  // was not recognised.
  if (what == "fill") {
    if (w.size() < 3) return Usage("ads fill all|none|settings|UNIT...");
    if (w[2] == "all") sdk.FillAll();
    else if (w[2] == "none") sdk.FillNone();
    else if (w[2] == "settings") sdk.FillBySettings();
    else {
      // The set drops repeats, such as a role and its identifier given together. The three
      // keywords above count only as the first word.
      std::set<std::string> units;
      for (std::size_t i = 2; i < w.size(); ++i) units.insert(Unit(w[i]));
      sdk.FillOnly(std::move(units));
    }
    return CommandResult::Ok();
  }
  if (what == "fail") {
    // Needs exactly three words; `ads fail clear x` falls through to the usage line.
    if (w.size() == 3 && w[2] == "clear") {
      sdk.ClearFaults();
      return CommandResult::Ok();
    }
    if (w.size() < 4 || (w[2] != "load" && w[2] != "display")) return Usage("ads fail load UNIT [N] / ads fail display UNIT / ads fail clear");
    if (w[2] == "display") {
      sdk.FailNextDisplay(Unit(w[3]));
      return CommandResult::Ok();
    }
    // -1 stands for no limit. `ads fail load rewarded 2` passes 2, while 0 is refused below
    // instead of being taken as a limit.
    int count = -1;
    if (w.size() >= 5) {
      std::string error;
      auto n = ctx.runner.ParseArgument(eng::ValueKind::Int, w[4], &error);
      if (!n || n->AsInt() < 1) return CommandResult::Fail(n ? "N must be at least 1" : error);
      count = n->AsInt();
    }
    sdk.FailLoads(Unit(w[3]), count);
    return CommandResult::Ok();
  }
  if (what == "duplicate" || what == "drop") {
    using F = MediationSdk::Fault;
    const bool dup = what == "duplicate";
    const std::string kind = w.size() >= 3 ? w[2] : "";
    if (kind == "reward") sdk.Inject(dup ? F::DuplicateReward : F::DropReward);
    else if (kind == "revenue") sdk.Inject(dup ? F::DuplicateRevenue : F::DropRevenue);
    else if (kind == "hidden" && !dup) sdk.Inject(F::DropHidden);
    else return Usage(dup ? "ads duplicate reward|revenue" : "ads drop reward|revenue|hidden");
    return CommandResult::Ok();
  }
  if (what == "close") {
    if (!sdk.CloseFullscreen()) return CommandResult::Fail("no full-screen advert is on screen");
    return CommandResult::Ok();
  }
  if (what == "reward") {
    if (!sdk.EarnReward()) return CommandResult::Fail("no rewarded video is on screen, or it has earned its reward already");
    return CommandResult::Ok();
  }
  if (what == "click") {
    // With a UNIT the tap goes to a view such as a banner; without one it goes to the full-screen
    // advert.
    const bool ok = w.size() >= 3 ? sdk.ClickView(Unit(w[2])) : sdk.ClickFullscreen();
    if (!ok) return CommandResult::Fail("no such advert is on screen");
    return CommandResult::Ok();
  }
  if (what == "internet" || what == "menu") {
    if (w.size() < 3 || (w[2] != "on" && w[2] != "off")) return Usage(what == "internet" ? "ads internet on|off" : "ads menu on|off");
    if (what == "internet") ctx.engine.app().SetInternetReachable(w[2] == "on");
    else game::MaxAdsManager::isMainmenu = w[2] == "on";
    return CommandResult::Ok();
  }
  if (what == "mode") {
    if (w.size() < 3 || (w[2] != "scripted" && w[2] != "simulated")) return Usage("ads mode scripted|simulated");
    svc::ads::SdkSettings s = w[2] == "simulated" ? svc::ads::SdkSettings::SimulatedDefaults() : svc::ads::SdkSettings::ScriptedDefaults();
    // The defaults would bring their own seed, so the current one is carried over before the
    // settings are replaced.
    s.seed = sdk.settings().seed;
    sdk.Configure(s);
    return CommandResult::Ok();
  }
  if (what == "rewarded") {
    game::MaxAdsManager* m = game::MaxAdsManager::instance.get();
    if (!m) return CommandResult::Fail("no ad service in this run (it comes with the splash scene)");
    // The command succeeds once the video is asked for. The count rises only when the manager runs
    // the action, so a script checks it separately.
    m->ShowRewardedVideo([rewards] {
      ++*rewards;
      eng::LogInfo("Scenario reward action ran");
    });
    return CommandResult::Ok();
  }
  return CommandResult::Fail(Cat("unknown ads command '", what, "'"));
}

CommandResult ExpectAd(ScriptContext& ctx, const int* rewards) {
  const auto& w = ctx.words;
  if (w.size() < 3) return Usage("expect ad showing|none|UNIT / ready|notready|onscreen|offscreen UNIT / loads N UNIT / reports N / rewards N");
  MediationSdk& sdk = MediationSdk::Of(ctx.engine);
  const std::string& what = w[2];
  const MediationSdk::Fullscreen* f = sdk.fullscreen();
  // Used for failures of both directions, so it reports what is on screen, not what was wanted.
  auto describe = [&] { return f ? Cat("'", f->unit, "' is on screen") : std::string("no full-screen advert is on screen"); };
  std::string error;
  auto number = [&](std::size_t i) { return i < w.size() ? ctx.runner.ParseArgument(eng::ValueKind::Int, w[i], &error) : std::nullopt; };

  if (what == "showing") return f ? CommandResult::Ok() : CommandResult::Fail(describe());
  if (what == "none") return f ? CommandResult::Fail(describe()) : CommandResult::Ok();
  if (what == "ready" || what == "notready") {
    if (w.size() < 4) return Usage("expect ad ready|notready UNIT");
    const std::string unit = Unit(w[3]);
    // The unit's kind is not known here, so all three formats are asked and one holding an advert
    // is enough.
    const bool ready = sdk.IsInterstitialReady(unit) || sdk.IsRewardedAdReady(unit) || sdk.IsAppOpenAdReady(unit);
    if (ready != (what == "ready")) return CommandResult::Fail(Cat("'", unit, "' is ", ready ? "ready" : "not ready"));
    return CommandResult::Ok();
  }
  if (what == "onscreen" || what == "offscreen") {
    if (w.size() < 4) return Usage("expect ad onscreen|offscreen UNIT");
    const std::string unit = Unit(w[3]);
    const bool shown = sdk.ViewOnScreen(unit);
    if (shown != (what == "onscreen")) return CommandResult::Fail(Cat("'", unit, "' is ", shown ? "on screen" : "not on screen"));
    return CommandResult::Ok();
  }
  if (what == "loads") {
    auto n = number(3);
    if (!n || w.size() < 5) return n ? Usage("expect ad loads N UNIT") : CommandResult::Fail(error);
    const int found = sdk.LoadRequests(Unit(w[4]));
    if (found != n->AsInt()) return CommandResult::Fail(Cat("found ", found, " load requests"));
    return CommandResult::Ok();
  }
  if (what == "reports" || what == "rewards") {
    auto n = number(3);
    // A missing word leaves the error empty, so the word count decides between the usage line and
    // the parse error.
    if (!n) return w.size() < 4 ? Usage("expect ad reports|rewards N") : CommandResult::Fail(error);
    int found = *rewards;
    if (what == "reports") {
      game::MaxAdsManager* m = game::MaxAdsManager::instance.get();
      // No ad service means no impressions, so `expect ad reports 0` passes without one.
      found = m ? m->impressionsReported() : 0;
    }
    if (found != n->AsInt()) return CommandResult::Fail(Cat("found ", found));
    return CommandResult::Ok();
  }
  // Any other word is taken as a unit. `expect ad rewarded` therefore checks the advert on screen,
  // whereas `expect ad rewards 1` checks the counter.
  const std::string unit = Unit(what);
  if (!f || f->unit != unit) return CommandResult::Fail(describe());
  return CommandResult::Ok();
}

}  // namespace

void AddAdsCommands(ScriptRunner& runner, eng::Engine& /*engine*/) {
  // Both handlers own the counter jointly, so it outlives this function for as long as either
  // command is registered.
  auto rewards = std::make_shared<int>(0);
  runner.AddCommand("ads", [rewards](ScriptContext& ctx) { return AdsCommand(ctx, rewards.get()); });
  runner.AddCommand("expect ad", [rewards](ScriptContext& ctx) { return ExpectAd(ctx, rewards.get()); });
}

}  // namespace app
