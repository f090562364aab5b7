#pragma once
// One bot session of the advert-pacing simulator: a fresh launch of the whole
// game headless (the splash, the menu, the gameplay scenes, the ad service,
// its pacing timers and the SDK stand-in in its simulated mode), played by a
// bot that chooses a mode and a level, drives toward the goal with the level's
// reference path at its own pace, and now and then pauses, restarts, gives up,
// skips a level with a rewarded video, goes home or leaves the app, as its
// profile says. It watches the SDK's notifications: every impression with its
// time and revenue, the closes, the rewards, and the breaches of the pacing
// rules.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/simulate/profile.h"
#include "services/ads/sdk_settings.h"

namespace app::simulate {

// What an impression was: the five formats, the interstitial split by unit.
enum class Slot { Banner = 0, MRec, Interstitial, Forced, ActingAppOpen, Rewarded, AppOpen };
inline constexpr int kSlotCount = 7;
const char* SlotKey(Slot slot);  // "banner", "mrec", "interstitial", "forced_interstitial", ...
// The format a slot belongs to: the three interstitial units count as "interstitial".
const char* SlotFormat(Slot slot);

struct Impression {
  double at = 0;  // seconds into the session (wall time, time away from the app included)
  Slot slot = Slot::Banner;
  double revenue = 0;  // US dollars
};

struct SessionSpec {
  int index = 0;
  uint64_t seed = 1;
  Profile profile;
  RemoteValues remote;
  svc::ads::SdkSettings sdk;
  double frameSeconds = 1.0 / 30.0;
};

// What the bot did, counted by the bot.
struct BotCounts {
  // A win is the game's: each "LevelWin" it logs while the bot plays (a second
  // entry into a goal whose win panel is still up wins again), heard as the game
  // logs it, so the bot's wins and the game's events agree by definition.
  // `winPanels` counts the win panels the bot saw come up.
  int levels = 0, wins = 0, fails = 0, pauses = 0, restarts = 0, homes = 0, nexts = 0, skips = 0, leaves = 0;
  int racesLost = 0;          // the red tractor got there first (the fail panel, no "LevelFailed")
  int skipVideosWatched = 0;  // skips whose rewarded video played
  int noVideoPanels = 0;      // "No Video Available" panels read and closed
  int coveredTaps = 0;        // buttons the bot had to press that a tap could not reach (covered or off the screen)
  int winPanels = 0;          // win panels seen coming up (at most `wins`)
};

// What the game logged itself, for the same things.
struct GameCounts {
  int levelWin = 0, levelFailed = 0, pause = 0, restart = 0, home = 0, next = 0;
  int impressionsReported = 0;  // by the ad service
  int adImpressionEvents = 0;   // "ad_impression" analytics events
};

struct Breaches {
  int minInterval = 0;     // an interstitial sooner than the minimum interval after the last close
  int nearLevelStart = 0;  // an interstitial within 5 s of a level start
  int appOpenAfterOwn = 0; // an app-open advert on the return that the game's own advert caused
  std::array<int, kSlotCount> minIntervalBy{};  // by the slot of the interstitial shown
};

struct SessionResult {
  int index = 0;
  uint64_t seed = 0;
  double seconds = 0;      // wall time of the session
  double awaySeconds = 0;  // of it, away from the app
  int64_t frames = 0;
  std::vector<Impression> impressions;
  std::vector<double> interstitialGaps;  // seconds between the starts of consecutive interstitials
  int rewards = 0;                       // rewards earned (reward notifications)
  Breaches breaches;
  BotCounts bot;
  GameCounts game;
  float minInterval = 0, forcedInterval = 0;  // the interval settings the session ran with
  std::string error;  // non-empty when the session could not run
};

SessionResult RunSession(const SessionSpec& spec);

// For the workers' pipe: one result as a JSON line and back.
std::string EncodeResult(const SessionResult& r);
bool DecodeResult(const std::string& line, SessionResult& out);

}  // namespace app::simulate
