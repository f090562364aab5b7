/*
 * Keeps the desktop graphics rows in step with the engine's GraphicsOptions. Each setter copies
 * the current quality, changes one field, hands the copy back with Set and then calls Refresh.
 * Refresh draws the ticks, slider and text from the options, not from the setter's argument, so
 * the screen shows what the engine holds.
 */
#include "game/menus/graphics_settings_panel.h"

#include <cmath>

#include "engine/render/model/graphics_options.h"
#include "game/sound/sound_manager.h"

namespace game {
namespace {

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* o = go.get()) o->SetActive(on);
}

}  // namespace

void GraphicsSettingsPanel::Bind(eng::TypeBuilder<GraphicsSettingsPanel>& t) {
  t.field("OpenRow", &GraphicsSettingsPanel::OpenRow)
      .field("AaOff_Tick", &GraphicsSettingsPanel::AaOff_Tick)
      .field("AaFxaa_Tick", &GraphicsSettingsPanel::AaFxaa_Tick)
      .field("Aa2_Tick", &GraphicsSettingsPanel::Aa2_Tick)
      .field("Aa4_Tick", &GraphicsSettingsPanel::Aa4_Tick)
      .field("VsyncOn_Tick", &GraphicsSettingsPanel::VsyncOn_Tick)
      .field("VsyncOff_Tick", &GraphicsSettingsPanel::VsyncOff_Tick)
      .field("ScaleSlider", &GraphicsSettingsPanel::ScaleSlider)
      .field("ScaleText", &GraphicsSettingsPanel::ScaleText)
      .op("SetAntiAliasing", &GraphicsSettingsPanel::SetAntiAliasing)
      .op("SetResolutionScale", &GraphicsSettingsPanel::SetResolutionScale)
      .op("SetVsync", &GraphicsSettingsPanel::SetVsync)
      .op("Refresh", &GraphicsSettingsPanel::Refresh);
}

void GraphicsSettingsPanel::ButtonClick() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonClickSOund();
}

void GraphicsSettingsPanel::OnEnable() { Refresh(); }

// The front end's first-start measurement may settle the choice while the panel is open.
void GraphicsSettingsPanel::Update() {
  const eng::GraphicsOptions* g = eng::GraphicsOptions::Find(eng::Engine::Current());
  // shownScale_ starts at -1, which no real percentage equals, and Refresh leaves it alone while
  // there are no options. Once options appear, this test therefore succeeds and the rows are
  // filled in.
  if (g && g->quality().resolutionScale != shownScale_) Refresh();
}

void GraphicsSettingsPanel::Refresh() {
  const eng::GraphicsOptions* g = eng::GraphicsOptions::Find(eng::Engine::Current());
  Show(OpenRow, g != nullptr);
  if (!g) return;
  const eng::GraphicsQuality& q = g->quality();
  // A level the renderer cannot draw is offered greyed out.
  for (const auto& [tick, samples] : {std::pair{&AaOff_Tick, 0}, {&AaFxaa_Tick, eng::kFxaa}, {&Aa2_Tick, 2}, {&Aa4_Tick, 4}}) {
    eng::GameObject* t = tick->get();
    // A tick sits directly under its button, so the parent carries the Button; a missing tick,
    // parent or Button is skipped.
    eng::GameObject* button = t ? t->parent() : nullptr;
    if (auto* b = button ? button->GetComponent<eng::ui::Button>() : nullptr) b->interactable = g->Offers(samples);
  }
  Show(AaOff_Tick, q.antiAliasing == 0);
  Show(AaFxaa_Tick, q.antiAliasing == eng::kFxaa);
  Show(Aa2_Tick, q.antiAliasing == 2);
  Show(Aa4_Tick, q.antiAliasing == 4);
  Show(VsyncOn_Tick, q.vsync);
  Show(VsyncOff_Tick, !q.vsync);
  // Setting the value silently keeps the slider from reporting the change back to
  // SetResolutionScale, which would call Refresh again.
  if (eng::ui::Slider* s = ScaleSlider.get()) s->SetValueWithoutNotify(static_cast<float>(q.resolutionScale));
  if (eng::ui::Text* t = ScaleText.get()) t->text = eng::Cat(q.resolutionScale, "%");
  shownScale_ = q.resolutionScale;
}

void GraphicsSettingsPanel::SetAntiAliasing(int samples) {
  ButtonClick();
  if (auto* g = eng::GraphicsOptions::Find(eng::Engine::Current())) {
    // The whole quality is copied first so that vsync and the scale survive a change of
    // anti-aliasing.
    eng::GraphicsQuality q = g->quality();
    q.antiAliasing = samples;
    g->Set(q);
  }
  Refresh();
}

void GraphicsSettingsPanel::SetResolutionScale(float percent) {
  // lround has no usable result for NaN or infinity, so such input only redraws the old value.
  // Otherwise halves round away from zero: 74.5 is stored as 75.
  if (auto* g = eng::GraphicsOptions::Find(eng::Engine::Current()); g && std::isfinite(percent)) {
    eng::GraphicsQuality q = g->quality();
    q.resolutionScale = static_cast<int>(std::lround(percent));
    g->Set(q);
  }
  Refresh();
}

void GraphicsSettingsPanel::SetVsync(bool on) {
  ButtonClick();
  if (auto* g = eng::GraphicsOptions::Find(eng::Engine::Current())) {
    eng::GraphicsQuality q = g->quality();
    q.vsync = on;
    g->Set(q);
  }
  Refresh();
}

}  // namespace game
