/*
 * Fills the weather card that the gameplay screen has already created and adds a HUD button that
 * toggles it. Nothing here changes the weather or spends coins: each button only names an
 * operation of the game manager, so the strings have to agree with the names the manager answers
 * to.
 */
#include "content/gameplay/weather_panel.h"

#include "engine/ui/ui_builder.h"
#include "game/level/game_manager.h"

namespace content {

namespace ui = eng::ui;
using eng::ui::ButtonStyle;
using eng::ui::Placement;

eng::GameObject* BuildWeatherPanel(GameplayUi& u, game::GameManager* gm) {
  eng::GameObject* hud = u.generalCanvas;
  // Both objects come from the gameplay screen's builder, so it has to run first; if either is
  // null, nothing is built.
  if (!hud || !u.weatherBG) return nullptr;
  auto scope = hud->engine().Build();

  // Low on the left, clear of the steering wheel and of both steering buttons.
  ui::ButtonOptions open("Weather", ButtonStyle::Secondary);
  open.fontSize = 22.f;
  ui::Button* button =
      ui::MakeButton(hud, "WeatherButton", Placement::At({0.f, 1.f}, {104.f, 88.f}, {350.f, -30.f}, {0.f, 1.f}), open);
  button->onClick.Add(gm, "Weather_Toggle");

  eng::GameObject* card = u.weatherBG;
  if (auto* rect = card->GetComponent<ui::UIRect>()) {
    Placement::At({0.f, 0.5f}, {470.f, 360.f}, {130.f, -80.f}, {0.f, 0.5f}).ApplyTo(*rect);
  }
  if (eng::GameObject* body = card->Find("Body")) {
    if (auto* text = body->GetComponent<ui::Text>()) text->text.clear();
  }
  if (eng::GameObject* title = card->Find("Title")) {
    if (auto* rect = title->GetComponent<ui::UIRect>()) {
      Placement::At({0.5f, 0.f}, {430.f, 50.f}, {0.f, 16.f}, {0.5f, 0.f}).ApplyTo(*rect);
    }
  }

  struct Row {
    const char* name;
    const char* free;
    const char* coins;
  };
  const Row rows[3] = {{"Forest", "ForestWeather", "ForestWeather_WithCoins"},
                       {"Snow", "SnowWeather", "SnowWeather_WithCoins"},
                       {"Desert", "DesertWeather", "DesertWeather_WithCoins"}};
  for (int i = 0; i < 3; ++i) {
    // Rows are 88 high and 92 apart: they start at 76, 168 and 260, and the last ends at 348,
    // within the card's 360. A fourth would end at 440 and need a taller card.
    const float y = 76.f + 92.f * static_cast<float>(i);
    eng::GameObject* row = ui::MakeRect(card, rows[i].name, Placement::At({0.f, 0.f}, {470.f, 88.f}, {0.f, y}, {0.f, 0.f}));
    ui::TextStyle label = ui::BodyText(28.f);
    label.bold = true;
    label.alignment = ui::TextAlign::Left;
    ui::MakeText(row, "Label", Placement::At({0.f, 0.5f}, {120.f, 60.f}, {22.f, 0.f}, {0.f, 0.5f}), rows[i].name, label);
    ui::ButtonOptions free("Free", ButtonStyle::Secondary);
    free.fontSize = 26.f;
    free.rewardedBadge = true;
    ui::MakeButton(row, "Video", Placement::At({0.f, 0.5f}, {140.f, 88.f}, {150.f, 0.f}, {0.f, 0.5f}), free)
        ->onClick.Add(gm, rows[i].free);
    // The 500 is only the label's text and is not passed to the bound operation, so changing it
    // here does not change what is charged.
    ui::ButtonOptions buy("500", ButtonStyle::Primary);
    buy.fontSize = 26.f;
    buy.icon = ui::sprites::kCoin;
    ui::MakeButton(row, "Coins", Placement::At({0.f, 0.5f}, {150.f, 88.f}, {302.f, 0.f}, {0.f, 0.5f}), buy)
        ->onClick.Add(gm, rows[i].coins);
  }
  return button->gameObject();
}

}  // namespace content
