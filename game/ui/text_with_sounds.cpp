#include "game/ui/text_with_sounds.h"

#include "game/ui/typing_steps.h"

namespace game {
namespace {

// Both typewriters refuse the same way before they start.
bool ReadyToType(const eng::Ref<eng::ui::Text>& uiText, const std::string& fullText) {
  if (!uiText) {
    eng::LogError("UI Text component is not assigned.");
    return false;
  }
  if (fullText.empty()) {
    eng::LogWarning("FullText is empty or null. Please provide text to display.");
    return false;
  }
  return true;
}

}  // namespace

void Text_WithSounds::Bind(eng::TypeBuilder<Text_WithSounds>& t) {
  t.field("uiText", &Text_WithSounds::uiText)
      .field("fullText", &Text_WithSounds::fullText)
      .field("typingSpeed", &Text_WithSounds::typingSpeed)
      .field("audioSource", &Text_WithSounds::audioSource);
}

void Text_WithSounds::OnEnable() {
  if (ReadyToType(uiText, fullText)) StartCoroutine(TypeText());
}

eng::Routine Text_WithSounds::TypeText() {
  uiText->text.clear();
  // A change of fullText while typing shows at the next enabling.
  const std::vector<std::string> steps = TypingSteps(fullText);
  for (const std::string& piece : steps) {
    // Appended to what the widget holds now, so text written by something
    // else meanwhile stays in front of the rest.
    uiText->text += piece;
    // Through the player even without a clip: a missing player ends the
    // routine here, as a missing reference does everywhere.
    audioSource->PlayOneShot(typingSound);
    co_await eng::WaitForSeconds(typingSpeed);
  }
  audioSource->Stop();
}

void TextWriterWithSound::Bind(eng::TypeBuilder<TextWriterWithSound>& t) {
  t.field("uiText", &TextWriterWithSound::uiText)
      .field("fullText", &TextWriterWithSound::fullText)
      .field("typingSpeed", &TextWriterWithSound::typingSpeed);
}

void TextWriterWithSound::OnEnable() {
  if (ReadyToType(uiText, fullText)) StartCoroutine(TypeText());
}

eng::Routine TextWriterWithSound::TypeText() {
  uiText->text.clear();
  const std::vector<std::string> steps = TypingSteps(fullText);
  for (const std::string& piece : steps) {
    uiText->text += piece;
    co_await eng::WaitForSeconds(typingSpeed);
  }
}

}  // namespace game
