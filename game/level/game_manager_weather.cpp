// The gameplay controller's weather: the weather saved in the menu applied at
// scene start, and the weather side panel's buttons. A weather switched
// during play lasts for the scene only: nothing here writes the saved weather.
#include "game/ads/max_ads_manager.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/level/weather_change.h"
#include "services/analytics/analytics.h"

namespace game {
namespace {

constexpr int kForest = 0, kSnow = 1, kDesert = 2;
// A weather costs this much, and the wallet must hold more than it.
constexpr int kWeatherPrice = 500;

// Applies a weather through the scene's weather component; false when there is none.
bool ApplyWeather(int weather) {
  WeatherChange* w = WeatherChange::instance.get();
  if (!w) return false;
  switch (weather) {
    case kForest: w->Forest_Weather(); break;
    case kSnow: w->Snow_Weather(); break;
    case kDesert: w->Desert_Weather(); break;
    default: return false;
  }
  return true;
}

}  // namespace

void GameManager::ChangeWeather() {
  // The index moves on after each weather (0, 2, 3); only another call reads it.
  if (WeatherIndex == kForest) {
    ApplyWeather(kForest);
    WeatherIndex = 0;
  } else if (WeatherIndex == kSnow) {
    ApplyWeather(kSnow);
    WeatherIndex = 2;
  } else if (WeatherIndex == kDesert) {
    ApplyWeather(kDesert);
    WeatherIndex = 3;
  }
}

void GameManager::ForestWeather() { FreeWeather(kForest, "ForestWeather"); }
void GameManager::SnowWeather() { FreeWeather(kSnow, "SnowWeather"); }
void GameManager::DesertWeather() { FreeWeather(kDesert, "DesertWeather"); }
void GameManager::ForestWeather_WithCoins() { BuyWeather(kForest, "ForestWeather_WithCoins"); }
void GameManager::SnowWeather_WithCoins() { BuyWeather(kSnow, "SnowWeather_WithCoins"); }
void GameManager::DesertWeather_WithCoins() { BuyWeather(kDesert, "DesertWeather_WithCoins"); }

void GameManager::FreeWeather(int weather, const char* event) {
  Weather_On = false;  // the side panel closes at the next physics step
  ButtonClick();
  // The weather changes whether or not the video is watched.
  ApplyWeather(weather);
  if (MaxAdsManager::instance) {
    MaxAdsManager::instance->ShowRewardedVideo([gm = eng::Ref<GameManager>(this)] {
      if (gm) gm->Rewards();
    });
  }
  svc::Analytics::LogEvent(event);
}

void GameManager::BuyWeather(int weather, const char* event) {
  Weather_On = false;
  ButtonClick();
  svc::Analytics::LogEvent(event);
  if (eng::Prefs::GetInt(keys::kCoin, 0) <= kWeatherPrice) {
    NotEnoughCoins_Hilux->SetActive(true);
    return;
  }
  // Nothing to show for the coins without the weather component: keep them.
  if (!ApplyWeather(weather)) {
    eng::LogWarning(eng::Cat("GameManager: ", event, " bought nothing (this scene has no weather); the ", kWeatherPrice,
                             " coins stay in the wallet"));
    return;
  }
  eng::Prefs::AddInt(keys::kCoin, -kWeatherPrice);
  StartCoroutine(UpdateTextCoroutine());
}

}  // namespace game
