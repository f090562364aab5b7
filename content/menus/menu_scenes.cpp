#include "content/menus/menu_scenes.h"

#include "content/gameplay/gameplay_ui.h"
#include "content/prefabs/sound.h"
#include "content/register.h"
#include "engine/ui/ui_builder.h"
#include "game/foundation/pref_keys.h"
#include "game/menus/splash_manager.h"
#include "game/sound/sound_manager.h"
#include "services/analytics/analytics.h"

namespace content {

namespace ui = eng::ui;
using eng::ui::Placement;

void BuildSplashScene(eng::Engine& engine) {
  BuildSoundManager(engine);
  ui::Canvas* canvas = ui::MakeCanvas(engine, "SplashCanvas");
  eng::GameObject* c = canvas->gameObject();
  // A field at sunrise: warm sky over green rows.
  ui::MakeImage(c, "Sky", Placement::Fill(), eng::Color::Hex("#FFCC80"))->raycastTarget = false;
  ui::MakeImage(c, "Glow", Placement::Anchored({0.f, 0.35f}, {1.f, 0.62f}), eng::Color::Hex("#FFE0B2"))->raycastTarget = false;
  ui::Image* sun = ui::MakeImage(c, "Sun", Placement::At({0.5f, 0.62f}, {220.f, 220.f}), eng::Color::Hex("#FFB74D"),
                                 ui::sprites::kCircle);
  sun->raycastTarget = false;
  ui::MakeImage(c, "Field", Placement::Anchored({0.f, 0.62f}, {1.f, 1.f}), eng::Color::Hex("#7CB342"))->raycastTarget = false;
  for (int i = 0; i < 5; ++i) {
    ui::MakeImage(c, "Row" + std::to_string(i),
                  Placement::Anchored({0.f, 0.66f + 0.07f * static_cast<float>(i)}, {1.f, 0.685f + 0.07f * static_cast<float>(i)}),
                  eng::Color::Hex("#9CCC65"))
        ->raycastTarget = false;
  }
  ui::MakeText(c, "Title", Placement::At({0.5f, 0.f}, {1000.f, 150.f}, {0.f, 90.f}, {0.5f, 0.f}), "Farm Haul",
               ui::TitleText(120.f));
  ui::MakeText(c, "Subtitle", Placement::At({0.5f, 0.f}, {1000.f, 60.f}, {0.f, 240.f}, {0.5f, 0.f}),
               "Tractor and trolley farm driving", ui::TitleText(34.f));
  ui::Image* bar = ui::MakeProgressBar(c, "ProgressBar", Placement::At({0.5f, 1.f}, {760.f, 40.f}, {0.f, -120.f}, {0.5f, 1.f}));
  ui::Text* pct = ui::MakeText(c, "ProgressText", Placement::At({0.5f, 1.f}, {300.f, 56.f}, {0.f, -60.f}, {0.5f, 1.f}), "0%",
                               ui::TitleText(36.f));
  ui::MakeText(c, "Tip", Placement::At({0.5f, 1.f}, {1100.f, 40.f}, {0.f, -18.f}, {0.5f, 1.f}),
               "Tip: collect coins on the way to unlock weathers and vehicles.", ui::TitleText(24.f));
  auto* splash = engine.CreateObject("SplashManager")->AddComponent<game::SplashManager>();
  splash->progressBar = bar;
  splash->progressText = pct;
  splash->sceneToLoad = kMainMenu;
}

void PlaceholderMenu::Bind(eng::TypeBuilder<PlaceholderMenu>& t) {
  t.field("LoadingScreen", &PlaceholderMenu::LoadingScreen)
      .op("PlayFarmingForest", &PlaceholderMenu::PlayFarmingForest)
      .op("PlayOpenWorld", &PlaceholderMenu::PlayOpenWorld)
      .op("PlayDesert", &PlaceholderMenu::PlayDesert);
}

void PlaceholderMenu::Start() { eng::Prefs::SetInt(game::keys::kSceneValue, game::scene_value::kMainMenu); }

void PlaceholderMenu::PlayFarmingForest() { Play(game::scene_value::kFarmingForest, kFarmingForest); }
void PlaceholderMenu::PlayOpenWorld() { Play(game::scene_value::kOpenWorld, kOpenWorld); }
void PlaceholderMenu::PlayDesert() { Play(game::scene_value::kDesert, kDesert); }

void PlaceholderMenu::Play(int sceneValue, const char* scene) {
  if (game::SoundManager::Instance) game::SoundManager::Instance->ButtonClickSOund();
  eng::Prefs::SetInt(game::keys::kSceneValue, sceneValue);
  if (LoadingScreen) LoadingScreen->SetActive(true);
  svc::Analytics::LogEvent(scene);
  StartCoroutine(LoadAfterDelay(scene));
}

eng::Routine PlaceholderMenu::LoadAfterDelay(std::string scene) {
  co_await eng::WaitForSeconds(3.0);
  eng::SceneManager::LoadScene(scene);
}

void BuildPlaceholderMenu(eng::Engine& engine) {
  BuildSoundManager(engine);
  auto* menu = engine.CreateObject("MainMenu")->AddComponent<PlaceholderMenu>();
  ui::Canvas* canvas = ui::MakeCanvas(engine, "MenuCanvas");
  eng::GameObject* c = canvas->gameObject();
  ui::MakeImage(c, "Background", Placement::Fill(), eng::Color::Hex("#87CEEB"))->raycastTarget = false;
  ui::MakeImage(c, "Hills", Placement::Anchored({0.f, 0.7f}, {1.f, 1.f}), eng::Color::Hex("#7CB342"))->raycastTarget = false;
  ui::MakeText(c, "Title", Placement::At({0.5f, 0.f}, {1000.f, 120.f}, {0.f, 40.f}, {0.5f, 0.f}), "Farm Haul",
               ui::TitleText(96.f));
  ui::MakeText(c, "Placeholder", Placement::At({0.5f, 0.f}, {1100.f, 50.f}, {0.f, 160.f}, {0.5f, 0.f}),
               "Main menu placeholder: the full menu is not in this build yet.", ui::TitleText(28.f));
  const struct {
    const char* name;
    const char* label;
    const char* op;
    ui::ButtonStyle style;
    float x;
  } modes[] = {{"FarmingForest", "Farming Forest", "PlayFarmingForest", ui::ButtonStyle::Primary, -400.f},
               {"OpenWorld", "Open World", "PlayOpenWorld", ui::ButtonStyle::Secondary, 0.f},
               {"Desert", "Desert Farm", "PlayDesert", ui::ButtonStyle::Primary, 400.f}};
  for (const auto& m : modes) {
    ui::ButtonOptions o(m.label, m.style);
    o.fontSize = 34.f;
    ui::Button* b = ui::MakeButton(c, m.name, Placement::At({0.5f, 0.5f}, {340.f, 150.f}, {m.x, 40.f}), o);
    b->onClick.Add(menu, m.op);
  }
  ui::Image* loading = ui::MakeImage(c, "LoadingScreen", Placement::Fill(), eng::Color(0.09f, 0.13f, 0.09f, 1.f));
  ui::MakeText(loading->gameObject(), "Text", Placement::At({0.5f, 0.5f}, {700.f, 80.f}, {0.f, -90.f}), "Loading...",
               ui::TitleText(56.f));
  ui::Image* bar = ui::MakeProgressBar(loading->gameObject(), "Progress", Placement::At({0.5f, 0.5f}, {720.f, 36.f}, {0.f, 10.f}));
  ui::Text* pct = ui::MakeText(loading->gameObject(), "Percent", Placement::At({0.5f, 0.5f}, {200.f, 50.f}, {0.f, 60.f}), "0%",
                               ui::TitleText(30.f));
  ui::MakeText(loading->gameObject(), "Tip", Placement::At({0.5f, 1.f}, {1000.f, 50.f}, {0.f, -60.f}, {0.5f, 1.f}),
               "Tip: the reset button puts the tractor back at the level's start.", ui::TitleText(26.f));
  auto* progress = loading->gameObject()->AddComponent<LoadingBar>();
  progress->fill = bar;
  progress->percent = pct;
  progress->seconds = 3.f;
  loading->gameObject()->SetActive(false);
  menu->LoadingScreen = loading->gameObject();
}

}  // namespace content
