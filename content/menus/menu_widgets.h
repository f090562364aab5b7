#pragma once
// Small pieces of the menu scene that are not part of any controller: the
// click and claim sounds for buttons whose operation plays none, the marks
// that show which stored choice is the current one, and the addresses that
// the link buttons open.
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace content {

// Plays the sound service's effects for scene bindings; a scene event cannot
// point at the service itself, whose object comes from an earlier scene.
class MenuSoundRelay : public eng::Component {
  FH_COMPONENT(MenuSoundRelay, eng::Component)
 public:
  void Click();
  void Claim();
  static void Bind(eng::TypeBuilder<MenuSoundRelay>& t);
};

// Shows each mark while an integer key of the store holds its value (the
// level to play, the chosen weather, the control type).
class PrefChoiceMarks : public eng::Component {
  FH_COMPONENT(PrefChoiceMarks, eng::Component)
 public:
  struct Mark {
    eng::Ref<eng::GameObject> object;
    std::string key;
    int value = 0;
  };
  std::vector<Mark> marks;
  void Add(eng::GameObject* object, std::string key, int value) { marks.push_back({object, std::move(key), value}); }
  void OnEnable() override { Update(); }
  void Update() override;
};

// The addresses of the privacy, rate-us and more-games buttons.
struct MenuLinks {
  std::string privacy = "https://farmhaul.example/privacy";
  std::string rateUs = "https://farmhaul.example/rate";
  std::string moreGames = "https://farmhaul.example/games";
};
// From assets/menu.json ("links": {"privacy", "rateUs", "moreGames"}); a
// missing or bad file or entry is logged and keeps the default address.
MenuLinks LoadMenuLinks();
MenuLinks ParseMenuLinks(const std::string& text, std::vector<std::string>* problems);

}  // namespace content
