#pragma once
// What the mediation-SDK stand-in hands to the game: ad information records,
// error records, rewards, the nine banner anchors, and notifications that
// handlers register with.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace svc::ads {

// The record delivered with most notifications.
struct AdInfo {
  std::string adUnitId;
  std::string format;  // FormatLabel: "BANNER", "MREC", "INTER", "REWARDED", "APPOPEN"
  std::string networkName;
  std::string networkPlacement;
  double revenue = 0;       // US dollars earned by this impression
  std::string placement;    // as passed to the show call (the game passes none)
  std::string creativeId;   // one per filled load, so an impression can be told apart
};

enum class AdErrorCode : int {
  NoFill = 204,
  NoNetwork = -1009,
  LoadFailed = -5001,       // a load that failed for another reason (fault injection)
  NotReady = -24,           // shown while not loaded
  AlreadyShowing = -23,     // shown while another full-screen advert is up
  DisplayFailed = -5201,
};

struct AdError {
  AdErrorCode code = AdErrorCode::LoadFailed;
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

// Screen anchors of banners and the MREC, in this numbering.
enum class Anchor : int {
  TopLeft = 0,
  TopCenter,
  TopRight,
  Centered,
  CenterLeft,
  CenterRight,
  BottomLeft,
  BottomCenter,
  BottomRight
};
inline constexpr int kAnchorCount = 9;

// A notification: every registered handler runs, in the order registered.
// Registrations add up; the same handler registered twice runs twice.
template <class... Args>
class Notification {
 public:
  using Handler = std::function<void(const Args&...)>;
  void Add(Handler handler) { handlers_.push_back(std::move(handler)); }
  std::size_t size() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }
  // Handlers added while it runs wait for the next one.
  template <class Invoke>
  void ForEach(Invoke&& invoke) const {
    const std::vector<Handler> copy = handlers_;
    for (const Handler& h : copy) invoke(h);
  }

 private:
  std::vector<Handler> handlers_;
};

using UnitNotification = Notification<std::string, AdInfo>;
using ErrorNotification = Notification<std::string, AdError>;

// Banners and the MREC.
struct ViewNotifications {
  UnitNotification loaded;
  ErrorNotification loadFailed;
  UnitNotification clicked;
  UnitNotification revenuePaid;
  UnitNotification expanded;
  UnitNotification collapsed;
};

// Interstitial, rewarded and app-open units.
struct FullscreenNotifications {
  UnitNotification loaded;
  ErrorNotification loadFailed;
  UnitNotification displayed;
  Notification<std::string, AdError, AdInfo> displayFailed;
  UnitNotification clicked;
  UnitNotification hidden;
  UnitNotification revenuePaid;
  Notification<std::string, AdReward, AdInfo> rewardReceived;  // rewarded units only
};

}  // namespace svc::ads
