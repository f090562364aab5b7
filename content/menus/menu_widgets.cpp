/*
 * Gives the menu its button sounds, its marks for the current stored choice and its link
 * addresses. The marks poll the preference store on each update, so code that changes a key need
 * not tell them. The addresses start as built-in defaults; LoadMenuLinks passes the file's text to
 * ParseMenuLinks, which replaces just the entries that pass its checks and reports bad ones for
 * the loader to log.
 */
#include "content/menus/menu_widgets.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/level_data.h"
#include "engine/prefs/open_url.h"
#include "game/sound/sound_manager.h"

namespace content {

void MenuSoundRelay::Bind(eng::TypeBuilder<MenuSoundRelay>& t) {
  t.op("Click", &MenuSoundRelay::Click).op("Claim", &MenuSoundRelay::Claim);
}

void MenuSoundRelay::Click() {
  if (game::SoundManager::Instance) game::SoundManager::Instance->ButtonClickSOund();
}

void MenuSoundRelay::Claim() {
  if (game::SoundManager::Instance) game::SoundManager::Instance->Claim();
}

void PrefChoiceMarks::Update() {
  // A missing key counts as 0, so a mark whose value is 0 shows before anything is stored.
  for (const Mark& m : marks) {
    if (m.object) m.object->SetActive(eng::Prefs::GetInt(m.key, 0) == m.value);
  }
}

MenuLinks ParseMenuLinks(const std::string& text, std::vector<std::string>* problems) {
  MenuLinks links;
  // The false turns exceptions off: broken text gives a discarded value instead of a throw.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    problems->push_back("not a JSON object");
    return links;
  }
  if (!j.contains("links")) return links;
  const nlohmann::json& l = j["links"];
  if (!l.is_object()) {
    problems->push_back("\"links\" must be an object");
    return links;
  }
  const auto read = [&](const char* key, std::string& out) {
    // On a const json, operator[] with an absent key is undefined, so contains is asked first.
    if (!l.contains(key)) return;
    if (!l[key].is_string()) {
      problems->push_back(eng::Cat("\"", key, "\" must be a string"));
      return;
    }
    const std::string url = l[key].get<std::string>();
    if (!eng::IsOpenableUrl(url)) {
      problems->push_back(eng::Cat("\"", key, "\" is not an http or https address (", eng::UrlRefusalReason(url), ")"));
      return;
    }
    out = url;
  };
  read("privacy", links.privacy);
  read("rateUs", links.rateUs);
  read("moreGames", links.moreGames);
  return links;
}

MenuLinks LoadMenuLinks() {
  const std::filesystem::path file = AssetsDir() / "menu.json";
  std::ifstream in(file);
  if (!in) {
    eng::LogWarning(eng::Cat("Menu: cannot read ", file.string(), "; the link buttons open the built-in addresses"));
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> problems;
  MenuLinks links = ParseMenuLinks(text.str(), &problems);
  for (const std::string& p : problems) {
    eng::LogWarning(eng::Cat("Menu: ", file.string(), ": ", p, "; keeping the built-in address"));
  }
  return links;
}

}  // namespace content
