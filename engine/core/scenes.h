#pragma once
// The build list of scenes and scene loading. Scenes are built by C++
// builder functions registered by name; the build number is the position
// in the build list (0 splash, 1 main menu, then the gameplay scenes).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Engine;

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
};

using SceneBuilder = std::function<void(Engine&)>;

class Scenes {
 public:
  // Appends a scene to the build list; its build number is its position.
  int Register(std::string name, SceneBuilder builder);
  int BuildIndexOf(std::string_view name) const;
  int sceneCount() const { return static_cast<int>(entries_.size()); }
  const std::string& NameOf(int buildIndex) const;

  // Requests a load at the end of the current frame. An unknown scene is
  // refused with an error log line and play goes on in the current scene.
  bool Load(std::string_view name);
  bool Load(int buildIndex);
  bool loadPending() const { return pending_.has_value(); }

  const SceneInfo& active() const { return active_; }
  int loadCount() const { return loadCount_; }

 private:
  friend class Engine;
  struct Entry {
    std::string name;
    SceneBuilder builder;
  };
  std::vector<Entry> entries_;
  std::optional<int> pending_;
  SceneInfo active_;
  int loadCount_ = 0;
};

// Static access for game code, on the current engine.
class SceneManager {
 public:
  static void LoadScene(std::string_view name);
  static void LoadScene(int buildIndex);
  static const SceneInfo& GetActiveScene();
};

}  // namespace eng
