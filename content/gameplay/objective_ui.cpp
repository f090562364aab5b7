#include "content/gameplay/objective_ui.h"

#include <cmath>

#include "content/customization/customization_screen.h"
#include "engine/audio/components/audio_source.h"
#include "engine/render/model/render_model.h"
#include "engine/ui/ui_builder.h"
#include "game/level/game_manager.h"
#include "game/ui/text_with_sounds.h"
#include "services/ai/next_car_button.h"

namespace content {

using eng::Vec2;
using eng::ui::ButtonStyle;
using eng::ui::Placement;
namespace ui = eng::ui;
namespace style = eng::ui::style;

void PointingHand::OnEnable() {
  phase_ = 0.f;
  if (auto* r = gameObject()->GetComponent<ui::UIRect>(); r && !haveBase_) {
    base_ = r->anchoredPosition();
    haveBase_ = true;
  }
}

void PointingHand::Update() {
  auto* r = gameObject()->GetComponent<ui::UIRect>();
  if (!r) return;
  phase_ += eng::Time::unscaledDeltaTime();
  // The sprite points up; turned clockwise by its z angle on screen (y down).
  const float a = glm::radians(transform().localEulerAngles().z);
  const Vec2 towards(std::sin(a), -std::cos(a));
  const float push = 0.5f + 0.5f * std::sin(phase_ * 2.f * glm::pi<float>() / std::max(period, 0.05f));
  r->SetAnchoredPosition(base_ + towards * (reach * push));
}

namespace {

enum class Side { Left, Right, Above, Below };

// A hand beside `target`, pointing at it, hidden until the tutorial shows it.
// It is the target's child, so it is seen only while its button is.
eng::GameObject* Hand(eng::GameObject* target, Side side) {
  constexpr float kSize = 84.f;
  constexpr float kGap = 4.f;
  Placement at;
  float turn = 0.f;  // degrees clockwise from pointing up
  switch (side) {
    case Side::Right: at = Placement::At({1.f, 0.5f}, {kSize, kSize}, {kGap, 0.f}, {0.f, 0.5f}), turn = -90.f; break;
    case Side::Left: at = Placement::At({0.f, 0.5f}, {kSize, kSize}, {-kGap, 0.f}, {1.f, 0.5f}), turn = 90.f; break;
    case Side::Below: at = Placement::At({0.5f, 1.f}, {kSize, kSize}, {0.f, kGap}, {0.5f, 0.f}), turn = 0.f; break;
    case Side::Above: at = Placement::At({0.5f, 0.f}, {kSize, kSize}, {0.f, -kGap}, {0.5f, 1.f}), turn = 180.f; break;
  }
  ui::Image* hand = ui::MakeImage(target, "Hand", at, style::kTextLight, ui::sprites::kHand);
  hand->raycastTarget = false;
  hand->transform().SetLocalEulerAngles(eng::Vec3(0.f, 0.f, turn));
  hand->gameObject()->AddComponent<PointingHand>();
  hand->gameObject()->SetActive(false);
  return hand->gameObject();
}

// A hand at a fixed place of a full-screen slot (the steering sets).
eng::GameObject* HandAt(eng::GameObject* slot, const Placement& at, float turn) {
  ui::Image* hand = ui::MakeImage(slot, "Hand", at, style::kTextLight, ui::sprites::kHand);
  hand->raycastTarget = false;
  hand->transform().SetLocalEulerAngles(eng::Vec3(0.f, 0.f, turn));
  hand->gameObject()->AddComponent<PointingHand>();
  hand->gameObject()->SetActive(false);
  return hand->gameObject();
}

ui::Button* HudButton(eng::GameObject* parent, const char* name, const Placement& at, const char* label, ButtonStyle st,
                      float fontSize = 32.f) {
  ui::ButtonOptions o(label, st);
  o.fontSize = fontSize;
  return ui::MakeButton(parent, name, at, o);
}

}  // namespace

ObjectiveUi BuildObjectiveUi(eng::Engine& engine, game::GameManager* gm, const GameplayUi& u) {
  ObjectiveUi o;
  auto scope = engine.Build();
  eng::GameObject* hud = u.generalCanvas;

  // --- The objective card: right of the road ahead, so the way (and the
  // target's marker) stays in view while it is read ---------------------------------------
  ui::Panel card = ui::MakePanel(u.panelsCanvas, "ObjectivePanel", "Objective",
                                 Placement::At({1.f, 0.f}, {452.f, 300.f}, {-148.f, 104.f}, {1.f, 0.f}), false);
  o.panel = card.root;
  // Under every other panel: pause and the results cover it.
  o.panel->SetAsFirstSibling();
  ui::Image* badge = ui::MakeImage(card.card->gameObject(), "Badge",
                                   Placement::At({0.f, 0.f}, {64.f, 64.f}, {12.f, 8.f}, {0.f, 0.f}), style::kSecondary,
                                   ui::sprites::kCircle);
  badge->raycastTarget = false;
  ui::MakeText(badge->gameObject(), "Mark", Placement::Fill(), "!", ui::TitleText(40.f));
  ui::TextStyle body = ui::BodyText(26.f);
  body.alignment = ui::TextAlign::Left;
  o.description = ui::MakeText(card.body, "Description", Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {0.f, -10.f}, {0.f, -70.f}),
                               "", body);
  ui::Button* ok = HudButton(card.body, "OkBtn", Placement::At({1.f, 1.f}, {128.f, 88.f}, {0.f, 14.f}, {1.f, 1.f}), "OK",
                             ButtonStyle::Primary, 36.f);
  ok->onClick.Add(gm, "ObjectiveClose");
  o.okButton = ok->gameObject();
  o.okButton->SetActive(false);
  o.panel->SetActive(false);

  // Typewriter texts: the fail card's message types with keystrokes, the
  // loading screen's tip quietly.
  if (eng::GameObject* message = u.levelFail ? u.levelFail->Find("Card/Body/Message") : nullptr) {
    auto* keys = message->AddComponent<eng::AudioSource>();
    keys->volume = 0.6f;
    auto* writer = message->AddComponent<game::Text_WithSounds>();
    writer->uiText = message->GetComponent<ui::Text>();
    writer->fullText = writer->uiText->text;
    writer->typingSpeed = 0.04f;
    writer->audioSource = keys;
    if (eng::AudioSystem* sys = eng::AudioSystem::Of(engine)) writer->typingSound = sys->Clip("typing");
  }
  if (eng::GameObject* tip = u.loadingPanel ? u.loadingPanel->Find("Tip") : nullptr) {
    auto* writer = tip->AddComponent<game::TextWriterWithSound>();
    writer->uiText = tip->GetComponent<ui::Text>();
    writer->fullText = writer->uiText->text;
    writer->typingSpeed = 0.03f;
  }

  // The hint card gets its bulb.
  if (u.hintBG) {
    ui::Image* bulb = ui::MakeImage(u.hintBG, "Bulb", Placement::At({0.f, 0.f}, {48.f, 48.f}, {18.f, 16.f}, {0.f, 0.f}),
                                    style::kGold, ui::sprites::kBulb);
    bulb->raycastTarget = false;
  }

  // --- HUD buttons the landed screen did not have ----------------------------------------
  ui::Button* objective = HudButton(hud, "ObjectiveButton", Placement::At({0.f, 0.f}, {88.f, 88.f}, {200.f, 8.f}, {0.f, 0.f}),
                                    "!", ButtonStyle::Secondary, 44.f);
  // Brings the card back with the last message and its OK button.
  objective->onClick.Add(o.panel, "SetActive", eng::Value(true));
  ui::Button* paint = HudButton(hud, "PaintButton", Placement::At({0.f, 0.f}, {88.f, 88.f}, {296.f, 8.f}, {0.f, 0.f}),
                                "Paint", ButtonStyle::Secondary, 24.f);
  paint->onClick.Add(gm, "Customization_Toggle");
  // It glows until first pressed; pressed during the first-play tutorial it
  // starts the garage's own steps.
  paint->onClick.Add(gm, "CUSTOMIZATION_STOP_ANIMATION");
  paint->onClick.Add(gm, "Customization_Tutorial");
  paint->gameObject()->AddComponent<eng::Animator>();
  paint->gameObject()->AddComponent<AttentionPulse>();
  gm->CUSTOMIZATION = paint->gameObject();
  o.nextCarButton = HudButton(hud, "NextCarButton", Placement::At({1.f, 0.5f}, {120.f, 96.f}, {-18.f, 70.f}, {1.f, 0.5f}),
                              "Car 1", ButtonStyle::Secondary, 28.f);
  // The AI package's next-car button; the scene gives it the vehicle records to count.
  auto* nextCar = o.nextCarButton->gameObject()->AddComponent<svc::NextCarButton>();
  nextCar->label = ui::LabelOf(o.nextCarButton);

  // --- The tutorial's order, and a hand for every entry --------------------------------------
  o.buttons.assign(kTutorialButtonCount, nullptr);
  o.hands.assign(kTutorialButtonCount, nullptr);
  auto entry = [&](TutorialButton slot, eng::GameObject* button, eng::GameObject* hand) {
    o.buttons[slot] = button;
    o.hands[slot] = hand;
  };
  entry(kHintSlot, u.hintButton, Hand(u.hintButton, Side::Right));
  entry(kControlsSlot, u.controlsButton, Hand(u.controlsButton, Side::Right));
  entry(kNextCarSlot, o.nextCarButton->gameObject(), Hand(o.nextCarButton->gameObject(), Side::Left));
  entry(kGasSlot, u.gas, Hand(u.gas, Side::Above));
  entry(kPauseSlot, u.pauseButton, Hand(u.pauseButton, Side::Below));
  entry(kResetSlot, u.resetButton, Hand(u.resetButton, Side::Left));
  entry(kHornSlot, u.hornButton, Hand(u.hornButton, Side::Left));
  entry(kPaintSlot, paint->gameObject(), Hand(paint->gameObject(), Side::Below));
  entry(kTimerSlot, u.timer, Hand(u.timer, Side::Below));
  entry(kCoinsSlot, u.coinCounter, Hand(u.coinCounter, Side::Below));
  entry(kLevelBannerSlot, u.levelBanner, Hand(u.levelBanner, Side::Below));
  entry(kReverseSlot, u.reverse, Hand(u.reverse, Side::Above));
  entry(kObjectiveSlot, objective->gameObject(), Hand(objective->gameObject(), Side::Below));
  entry(kBrakeSlot, u.brake, Hand(u.brake, Side::Above));
  entry(kSteerButtonsSlot, u.steerButtonsSlot,
        HandAt(u.steerButtonsSlot, Placement::At({0.f, 1.f}, {84.f, 84.f}, {138.f, -176.f}, {0.f, 1.f}), 180.f));
  entry(kSteeringWheelSlot, u.steeringWheelSlot,
        HandAt(u.steeringWheelSlot, Placement::At({0.f, 1.f}, {84.f, 84.f}, {288.f, -108.f}, {0.f, 1.f}), -90.f));
  for (std::size_t i = 0; i < o.buttons.size(); ++i) {
    if (!o.buttons[i]) eng::LogError(eng::Cat("objective UI: tutorial button ", i, " is missing"));
  }
  return o;
}

}  // namespace content
