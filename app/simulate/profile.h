#pragma once
// What the advert-pacing simulator's bot players do, read from a profile file
// (docs/ad_simulator.md), and the remote configuration a run plays under.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::simulate {

// A range of seconds (or a share) drawn evenly.
struct Range {
  double min = 0, max = 0;
};

struct Profile {
  Range sessionMinutes{10, 10};   // length of a session (wall time, away time included)
  double returning = 0.7;         // share of sessions by a player who has played before
  int returningLevelsMax = 4;     // how far such a player got in each mode, drawn 0..this
  double forestShare = 0.5;       // mode choice: the forest levels, else the desert
  double replayEarlier = 0.15;    // picks an earlier level than the next one to play
  Range menuSeconds{2, 6};        // looking at the menu before choosing
  Range readSeconds{1, 4};        // reading the objective before OK
  Range skill{0.6, 1.0};          // driving skill: the pace (share of the reference driver's)
  // Per level, decided at its start: the level is given up (the timer runs out).
  double fail = 0.15;
  // Per second while driving.
  double pausePerSecond = 0.006;
  double leaveAppPerSecond = 0.003;
  double restartPerSecond = 0.002;
  double homePerSecond = 0.001;
  Range pauseSeconds{2, 12};
  Range awaySeconds{5, 90};
  // After a win: next level, else home. After a failure: a rewarded skip, a
  // restart, else home.
  double nextAfterWin = 0.85;
  double skipAfterFail = 0.25;
  double restartAfterFail = 0.55;
  Range resultSeconds{1.5, 4};    // looking at a result panel
};

// The text of a profile: every key optional; bad values fall back one by one,
// each named in `problems`.
Profile ParseProfile(std::string_view text, std::vector<std::string>* problems);
std::optional<Profile> LoadProfile(const std::string& file, std::string* why);

// The four remote values (the server file's "values", or an object of them).
struct RemoteValues {
  std::optional<double> minInterval;     // "Min_Ads_Interval"
  std::optional<double> forcedInterval;  // "Forced_Ads_Interval"
  std::optional<bool> hideAds;           // "Hide_Ads"
  std::optional<bool> hideMenuAds;       // "Hide_Menu_Ads"
  std::string file;                      // where they came from
  std::string text;                      // the file's text
};
std::optional<RemoteValues> LoadRemote(const std::string& file, std::string* why);

}  // namespace app::simulate
