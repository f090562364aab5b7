#include "content/ads/ads_content.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "content/level_data.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_builder.h"
#include "game/ads/ad_loading_guard.h"
#include "game/ads/main_thread_queue.h"
#include "game/ads/max_ads_manager.h"
#include "game/ads/timer_ad_forced_ad.h"
#include "game/ads/timer_checker.h"
#include "game/level/game_manager.h"

namespace content {
namespace {

using nlohmann::json;
namespace ui = eng::ui;
namespace style = eng::ui::style;
using eng::ui::Placement;

constexpr std::size_t kMaxBytes = 64 * 1024;
constexpr std::size_t kMaxIdLength = 256;

int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

struct Reader {
  std::vector<std::string>* problems;
  void Problem(const std::string& key, const char* what) {
    if (problems) problems->push_back(key + " " + what + "; the built-in value is used");
  }
  void Text(const json& obj, const char* key, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_string() || it->get_ref<const std::string&>().empty() || it->get_ref<const std::string&>().size() > kMaxIdLength) {
      Problem(key, "should be a text of 1 to 256 characters");
      return;
    }
    out = it->get<std::string>();
  }
  void Flag(const json& obj, const char* key, bool& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_boolean()) {
      Problem(key, "should be true or false");
      return;
    }
    out = it->get<bool>();
  }
  void Anchor(const json& obj, const char* key, int& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 8) {
      Problem(key, "should be an anchor from 0 to 8");
      return;
    }
    out = static_cast<int>(it->get<int64_t>());
  }
  void Seconds(const json& obj, const char* key, float& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    const double v = it->is_number() ? it->get<double>() : -1.0;
    if (!std::isfinite(v) || v < 0.0 || v > 86400.0) {
      Problem(key, "should be seconds from 0 to 86400");
      return;
    }
    out = static_cast<float>(v);
  }
};

}  // namespace

AdSettings ParseAdSettings(std::string_view text, std::vector<std::string>* problems) {
  AdSettings s;
  Reader r{problems};
  if (text.size() > kMaxBytes || NestingDepth(text) > 8) {
    if (problems) problems->push_back("the file is too large or nested too deep; the built-in settings are used");
    return s;
  }
  const json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (problems) problems->push_back("the file is not a JSON object; the built-in settings are used");
    return s;
  }
  r.Text(doc, "SdkKey", s.sdkKey);
  r.Flag(doc, "isAllAdsOFF", s.isAllAdsOFF);
  if (auto units = doc.find("units"); units != doc.end()) {
    if (units->is_object()) {
      r.Text(*units, "bannerAdUnitId", s.bannerAdUnitId);
      r.Text(*units, "Sec_bannerAdUnitId", s.Sec_bannerAdUnitId);
      r.Text(*units, "mrecAdUnitId", s.mrecAdUnitId);
      r.Text(*units, "AppOpenAdUnitId", s.AppOpenAdUnitId);
      r.Text(*units, "Interstitial_id", s.Interstitial_id);
      r.Text(*units, "Interstitial_ActingAppOpen_id", s.Interstitial_ActingAppOpen_id);
      r.Text(*units, "ForcedInterstitial_id", s.ForcedInterstitial_id);
      r.Text(*units, "RewardedVideo_id", s.RewardedVideo_id);
    } else {
      r.Problem("units", "should be an object of unit identifiers");
    }
  }
  r.Anchor(doc, "First_BannerPos", s.First_BannerPos);
  r.Anchor(doc, "Sec_BannerPos", s.Sec_BannerPos);
  if (auto iv = doc.find("intervals"); iv != doc.end()) {
    if (iv->is_object()) {
      r.Seconds(*iv, "AdsTimer", s.AdsTimer);
      r.Seconds(*iv, "GamePlayAdInterval", s.GamePlayAdInterval);
      r.Flag(*iv, "CanHideAllAds", s.CanHideAllAds);
      r.Flag(*iv, "CanHideMenuAds", s.CanHideMenuAds);
    } else {
      r.Problem("intervals", "should be an object of interval settings");
    }
  }
  return s;
}

std::filesystem::path AdSettingsFile() { return AssetsDir() / "ads" / "ad_units.json"; }

AdSettings LoadAdSettings(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    eng::LogError(eng::Cat("Ad settings: cannot read ", file.string(), "; the built-in test units are used"));
    return AdSettings{};
  }
  std::string text(kMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::vector<std::string> problems;
  AdSettings s = ParseAdSettings(text, &problems);
  // The lines name keys and kinds, never a value: the file holds the SDK key.
  for (const std::string& p : problems) eng::LogWarning(eng::Cat("Ad settings ", file.filename().string(), ": ", p));
  return s;
}

void BuildAdService(eng::Engine& engine) {
  const AdSettings s = LoadAdSettings(AdSettingsFile());
  auto scope = engine.Build();

  eng::GameObject* root = engine.CreateObject("MaxAdsManager");
  auto* ads = root->AddComponent<game::MaxAdsManager>();
  // Revenue reports come back through a queue that lives as long as the service.
  root->AddComponent<game::MainThreadQueue>();
  ads->isAllAdsOFF = s.isAllAdsOFF;
  ads->SdkKey = s.sdkKey;
  ads->bannerAdUnitId = s.bannerAdUnitId;
  ads->Sec_bannerAdUnitId = s.Sec_bannerAdUnitId;
  ads->mrecAdUnitId = s.mrecAdUnitId;
  ads->AppOpenAdUnitId = s.AppOpenAdUnitId;
  ads->Interstitial_id = s.Interstitial_id;
  ads->Interstitial_ActingAppOpen_id = s.Interstitial_ActingAppOpen_id;
  ads->ForcedInterstitial_id = s.ForcedInterstitial_id;
  ads->RewardedVideo_id = s.RewardedVideo_id;
  ads->First_BannerPos = s.First_BannerPos;
  ads->Sec_BannerPos = s.Sec_BannerPos;

  // Over every game canvas: the loading image and the no-advert panel.
  ui::Canvas* canvas = ui::MakeCanvas(engine, "AdsCanvas", 100, root);
  eng::GameObject* c = canvas->gameObject();
  ui::Image* loading = ui::MakeImage(c, "AdLoadingImage", Placement::Fill(), eng::Color(0.f, 0.f, 0.f, 0.55f));
  ui::Image* pill = ui::MakeImage(loading->gameObject(), "Pill", Placement::Centered({440.f, 110.f}), style::kPill);
  pill->cornerRadius = 55.f;
  pill->raycastTarget = false;
  ui::MakeText(pill->gameObject(), "Text", Placement::Fill(), "Loading advert...", ui::TitleText(40.f));
  loading->gameObject()->AddComponent<game::AdLoadingGuard>();
  loading->gameObject()->SetActive(false);
  ads->adloadingImage = loading->gameObject();

  ui::Panel noAd = ui::MakePanel(c, "NoAdPanel", "No Video Available", Placement::Centered({680.f, 380.f}));
  ui::MakeText(noAd.body, "Message", Placement::At({0.5f, 0.f}, {600.f, 110.f}, {0.f, 10.f}, {0.5f, 0.f}),
               "No video is ready right now. Please try again in a moment.", ui::BodyText(30.f));
  ui::Button* ok = ui::MakeButton(noAd.body, "Ok", Placement::At({0.5f, 1.f}, {240.f, 90.f}, {0.f, -10.f}, {0.5f, 1.f}), {"OK"});
  ok->onClick.Add(noAd.root, "SetActive", eng::Value(false));
  noAd.root->SetActive(false);
  ads->noAd = noAd.root;

  auto* timer = engine.CreateObject("TimerChecker")->AddComponent<game::TimerChecker>();
  timer->AdsTimer = s.AdsTimer;
  timer->GamePlayAdInterval = s.GamePlayAdInterval;
  timer->CanHideAllAds = s.CanHideAllAds;
  timer->CanHideMenuAds = s.CanHideMenuAds;
}

void BuildAdPacing(eng::Engine& engine) {
  auto scope = engine.Build();
  engine.CreateObject("MainThreadQueue")->AddComponent<game::MainThreadQueue>();
  auto* forced = engine.CreateObject("TimerAd_ForcedAd")->AddComponent<game::TimerAd_ForcedAd>();

  // The advert-break card under the timer; the game goes on beneath it.
  ui::Canvas* canvas = ui::MakeCanvas(engine, "AdBreakCanvas", 20);
  ui::Image* card = ui::MakeImage(canvas->gameObject(), "AdBreak", Placement::At({0.5f, 0.f}, {420.f, 150.f}, {0.f, 190.f}, {0.5f, 0.f}),
                                  style::kPill);
  card->cornerRadius = style::kCardRadius;
  card->raycastTarget = false;
  ui::MakeText(card->gameObject(), "Title", Placement::At({0.5f, 0.f}, {400.f, 50.f}, {0.f, 12.f}, {0.5f, 0.f}), "Advert break in",
               ui::TitleText(30.f));
  ui::Text* count = ui::MakeText(card->gameObject(), "TimmerText", Placement::At({0.5f, 1.f}, {200.f, 80.f}, {0.f, -8.f}, {0.5f, 1.f}),
                                 "3", ui::TitleText(64.f));
  count->color = style::kGold;
  card->gameObject()->SetActive(false);
  forced->adBreak = card->gameObject();
  forced->TimmerText = count;

  // No forced advert over a paused game, a result or a loading screen.
  if (auto* gm = engine.FindObjectOfType<game::GameManager>(/*includeInactive=*/true)) {
    for (const eng::Ref<eng::GameObject>* panel : {&gm->PausePanel, &gm->LevelComplete, &gm->LevelFail, &gm->LoadingPanel}) {
      if (*panel) forced->Dont_Affect_Panels.push_back(*panel);
    }
  }
}

}  // namespace content
