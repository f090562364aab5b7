#pragma once
// Application services: focus, pause and quit notifications, quitting,
// internet reachability and opening an address in the system browser.
#include <string>
#include <string_view>

namespace eng {

class Engine;

class Application {
 public:
  explicit Application(Engine& engine) : engine_(engine) {}

  // Delivered to every enabled component on an active object; pause, focus
  // loss and quit also flush the preference store.
  void NotifyFocus(bool focused);
  void NotifyPause(bool paused);
  void NotifyQuit();

  void Quit();
  bool quitRequested() const { return quitRequested_; }
  bool focused() const { return focused_; }
  bool paused() const { return paused_; }

  // A setting for the stand-in services: whether "the internet" is there.
  bool internetReachable() const { return internetReachable_; }
  void SetInternetReachable(bool v) { internetReachable_ = v; }

  // Opens http/https addresses with the launcher (no shell); anything else
  // is refused with a log line. An empty launcher only records the address.
  bool OpenURL(std::string_view url);
  void SetUrlLauncher(std::string launcher) { urlLauncher_ = std::move(launcher); }

 private:
  Engine& engine_;
  bool quitRequested_ = false;
  bool quitNotified_ = false;
  bool focused_ = true;
  bool paused_ = false;
  bool internetReachable_ = true;
  std::string urlLauncher_ = "xdg-open";
};

}  // namespace eng
