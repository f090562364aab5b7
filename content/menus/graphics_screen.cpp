/*
 * Builds the row in the settings body whose Change button opens a card of graphics choices, and
 * fills a panel component with the widgets it works on. Row and Choice do the layout. A click
 * travels from a button to the panel as an operation name with a fixed value, while the slider is
 * bound with no value of its own. The ticks, slider, value text and opening row are handed to the
 * panel as they are made. The card is switched off last, so it starts closed until Change
 * activates its root.
 */
#include "content/menus/graphics_screen.h"

#include <string>

#include "content/menus/menu_widgets.h"
#include "engine/render/model/graphics_options.h"
#include "engine/ui/ui_builder.h"
#include "game/menus/graphics_settings_panel.h"

namespace content {
namespace {

namespace ui = eng::ui;
namespace style = eng::ui::style;
using eng::Value;
using ui::ButtonStyle;
using ui::Placement;

// Icons and ticks lie over rows and buttons, so they are taken out of pointer hits; the button
// underneath keeps its whole area clickable.
ui::Image* Deco(eng::GameObject* parent, std::string name, const Placement& place, eng::Color color, std::string sprite) {
  ui::Image* img = ui::MakeImage(parent, std::move(name), place, color, std::move(sprite));
  img->raycastTarget = false;
  return img;
}

// A labelled row with its icon, as the settings panel's rows are.
eng::GameObject* Row(eng::GameObject* parent, const char* name, const char* label, float y, const char* icon) {
  // The row spans the full width and y counts down from the parent's top. With a height of 88 and
  // callers stepping by 104, neighbouring rows stay 16 apart.
  eng::GameObject* row = ui::MakeRect(parent, name, Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {0.f, y}, {0.f, y + 88.f}));
  ui::TextStyle ls = ui::BodyText(32.f);
  ls.bold = true;
  ls.alignment = ui::TextAlign::Left;
  Deco(row, "Icon", Placement::At({0.f, 0.5f}, {52.f, 52.f}, {0.f, 0.f}, {0.f, 0.5f}), style::kTitleBar, icon);
  ui::MakeText(row, "Label", Placement::At({0.f, 0.5f}, {260.f, 60.f}, {66.f, 0.f}, {0.f, 0.5f}), label, ls);
  return row;
}

// A choice with its tick; the tick is returned.
eng::GameObject* Choice(eng::GameObject* row, const char* text, float x, float width, game::GraphicsSettingsPanel* panel,
                        const char* op, Value arg) {
  // x places the button's right edge, counted from the row's right end, so it is zero or negative:
  // x = -465 with width 145 covers -610 to -465.
  ui::Button* b = ui::MakeButton(row, text, Placement::At({1.f, 0.5f}, {width, 84.f}, {x, 0.f}, {1.f, 0.5f}),
                                 ui::ButtonOptions(text, ButtonStyle::Secondary));
  b->onClick.Add(panel, op, std::move(arg));
  // The text centres in what the tick leaves free, so a narrow choice keeps both readable.
  eng::GameObject* label = b->gameObject()->Find("Label");
  // The right inset of 52 keeps the text off the tick; a choice 145 wide leaves 145 - 8 - 52 = 85
  // for it. Without a label or its rectangle the step is skipped.
  if (auto* rect = label ? label->GetComponent<ui::UIRect>() : nullptr) {
    Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {8.f, 8.f}, {-52.f, -8.f}).ApplyTo(*rect);
  }
  return Deco(b->gameObject(), "Tick", Placement::At({1.f, 0.5f}, {48.f, 48.f}, {-8.f, 0.f}, {1.f, 0.5f}), style::kTextLight,
              "tick_badge")
      ->gameObject();
}

}  // namespace

void BuildGraphicsSettings(eng::GameObject* holder, eng::GameObject* body, float rowY) {
  // Named so that it lives until the function returns and spans all the building below; a
  // temporary would be gone at the end of this line.
  auto scope = holder->engine().Build();
  auto* panel = holder->AddComponent<game::GraphicsSettingsPanel>();

  // Over the settings card and its close button, and wider (four anti-aliasing
  // choices in a row), so none of it shows round the edges.
  ui::Panel p = ui::MakePanel(holder, "GraphicsScreen", "Graphics", Placement::Centered({1000.f, 684.f}, {0.f, 8.f}));
  eng::GameObject* open = Row(body, "Graphics", "Graphics", rowY, "gear");
  ui::Button* change = ui::MakeButton(open, "Change", Placement::At({1.f, 0.5f}, {250.f, 84.f}, {0.f, 0.f}, {1.f, 0.5f}),
                                      ui::ButtonOptions("Change", ButtonStyle::Secondary));
  change->onClick.Add(p.root, "SetActive", Value(true));
  panel->OpenRow = open;

  eng::GameObject* aa = Row(p.body, "AntiAliasing", "Anti-aliasing", 0.f, "grid");
  // The four choices share one operation and differ only in the value, so a new mode needs its own
  // value and tick field. Their right edges step by 155: 145 of button and 10 of gap.
  panel->AaOff_Tick = Choice(aa, "Off", -465.f, 145.f, panel, "SetAntiAliasing", Value(0));
  panel->AaFxaa_Tick = Choice(aa, "FXAA", -310.f, 145.f, panel, "SetAntiAliasing", Value(eng::kFxaa));
  panel->Aa2_Tick = Choice(aa, "2x", -155.f, 145.f, panel, "SetAntiAliasing", Value(2));
  panel->Aa4_Tick = Choice(aa, "4x", 0.f, 145.f, panel, "SetAntiAliasing", Value(4));

  eng::GameObject* res = Row(p.body, "Resolution", "Resolution", 104.f, "grid");
  ui::Slider* slider = ui::MakeSlider(res, "ScaleSlider", Placement::At({1.f, 0.5f}, {380.f, 64.f}, {-130.f, 0.f}, {1.f, 0.5f}),
                                      static_cast<float>(eng::kMinResolutionScale),
                                      static_cast<float>(eng::kMaxResolutionScale), 100.f);
  slider->wholeNumbers = true;
  // Added after the slider has its starting value of 100, so making the slider cannot call the
  // panel before its fields are set.
  slider->onValueChanged.AddListener(panel, "SetResolutionScale");
  panel->ScaleSlider = slider;
  ui::TextStyle vs = ui::BodyText(32.f);
  vs.bold = true;
  vs.alignment = ui::TextAlign::Right;
  // The text takes the last 110 of the row and the slider ends 130 from the edge, which leaves 20
  // between them.
  panel->ScaleText = ui::MakeText(res, "Value", Placement::At({1.f, 0.5f}, {110.f, 60.f}, {0.f, 0.f}, {1.f, 0.5f}), "100%", vs);

  eng::GameObject* vsync = Row(p.body, "Vsync", "Vsync", 208.f, "gear");
  panel->VsyncOn_Tick = Choice(vsync, "On", -270.f, 250.f, panel, "SetVsync", Value(true));
  panel->VsyncOff_Tick = Choice(vsync, "Off", 0.f, 250.f, panel, "SetVsync", Value(false));

  ui::TextStyle note = ui::BodyText(24.f);
  note.alignment = ui::TextAlign::Left;
  ui::MakeText(p.body, "Note",
               Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {0.f, 312.f}, {0.f, 372.f}),
               "Chosen for this computer at the first start. F11: fullscreen, F3: frame time.", note);

  // A child of the card rather than the body, so its place counts from the card's corner and it
  // sticks out by 12 both ways.
  ui::Button* close = ui::MakeButton(p.card->gameObject(), "Close", Placement::At({1.f, 0.f}, {88.f, 88.f}, {12.f, -12.f}, {1.f, 0.f}),
                                     ui::ButtonOptions("X", ButtonStyle::Danger));
  close->onClick.Add(p.root, "SetActive", Value(false));
  // The click sound is optional: with no relay in the scene both buttons keep their main binding.
  if (auto* relay = holder->engine().FindObjectOfType<MenuSoundRelay>(true)) {
    change->onClick.Add(relay, "Click");
    close->onClick.Add(relay, "Click");
  }
  p.root->SetActive(false);
}

}  // namespace content
