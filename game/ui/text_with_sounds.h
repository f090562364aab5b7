#pragma once
// Typewriter texts placed on text panels: each time its object is enabled the
// component types its fixed text into a text widget one character at a time.
// Text_WithSounds plays a keystroke with every character and silences its
// player at the end; TextWriterWithSound, despite its name, types silently.
#include <string>

#include "engine/audio/components/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {

class Text_WithSounds : public eng::Component {
  FH_COMPONENT(Text_WithSounds, eng::Component)
 public:
  eng::Ref<eng::ui::Text> uiText;
  std::string fullText;
  float typingSpeed = 0.05f;  // seconds of game time after each character
  eng::Ref<eng::AudioSource> audioSource;
  eng::audio::ClipPtr typingSound;

  void OnEnable() override;
  static void Bind(eng::TypeBuilder<Text_WithSounds>& t);

 private:
  eng::Routine TypeText();
};

class TextWriterWithSound : public eng::Component {
  FH_COMPONENT(TextWriterWithSound, eng::Component)
 public:
  eng::Ref<eng::ui::Text> uiText;
  std::string fullText;
  float typingSpeed = 0.05f;

  void OnEnable() override;
  static void Bind(eng::TypeBuilder<TextWriterWithSound>& t);

 private:
  eng::Routine TypeText();
};

}  // namespace game
