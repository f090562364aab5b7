// The typewriters of text panels, and the steps every typed text goes through.
#include "game/ui/text_with_sounds.h"
#include "game/ui/typing_steps.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

using Kind = eng::audio::RecordingBackend::Event::Kind;

// Each step is the text to append for one UTF-16 unit, so the number of steps must equal
// Utf16Length. In the fourth case six bytes hold three characters but four units: the tractor
// takes two, and its first step is empty so that half a character is never shown.
TEST(TypingSteps, SixteenBitUnitsWithWholeCharactersInUtf8) {
  const struct {
    const char* text;
    std::vector<std::string> steps;
  } cases[] = {
      {"", {}},
      {"Go", {"G", "o"}},
      // Two bytes and three bytes: one unit each.
      {"\xC3\xA9\xE2\x82\xAC", {"\xC3\xA9", "\xE2\x82\xAC"}},
      // Outside the basic plane: two units; the character appears with the second.
      {"a\xF0\x9F\x9A\x9C!", {"a", "", "\xF0\x9F\x9A\x9C", "!"}},
      // Broken bytes: one replacement character each, the rest typed as written.
      {"x\xFFy", {"x", "\xEF\xBF\xBD", "y"}},
      {"\xE2\x82", {"\xEF\xBF\xBD", "\xEF\xBF\xBD"}},
      // An overlong form and an encoded surrogate are not characters either.
      {"\xC0\xAF", {"\xEF\xBF\xBD", "\xEF\xBF\xBD"}},
      {"\xED\xA0\x80", {"\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypingSteps(c.text), c.steps) << c.text;
    EXPECT_EQ(Utf16Length(c.text), c.steps.size()) << c.text;
  }
}

// The writer is built inactive because typing begins when it is enabled. Each test can therefore
// change the text, the clip or the widget first and then activate the object.
class TypewriterTest : public GameTest {
 protected:
  TypewriterTest() {
    auto scope = engine.Build();
    eng::GameObject* panel = engine.CreateObject("Panel");
    text = engine.CreateObject("Text", panel)->AddComponent<eng::ui::Text>();
    player = engine.CreateObject("Keys", panel)->AddComponent<eng::AudioSource>();
    writer = engine.CreateObject("Writer", panel)->AddComponent<Text_WithSounds>();
    writer->uiText = text;
    writer->audioSource = player;
    writer->typingSound = eng::AudioSystem::Of(engine)->Clip("typing");
    writer->typingSpeed = 0.1f;
    writer->fullText = "Hello";
    writer->gameObject()->SetActive(false);
    panel->SetActive(true);
  }
  // Counts both clips, as one test swaps the short key sound for a longer one.
  int Keystrokes() const {
    int n = 0;
    for (const auto& e : recorder->events()) n += e.kind == Kind::Start && (e.clip == "typing" || e.clip == "win");
    return n;
  }
  // Looks for a stop event anywhere in the recording, so it stays true once the player has been
  // stopped.
  bool Stopped() const {
    for (const auto& e : recorder->events()) {
      if (e.kind == Kind::Stop) return true;
    }
    return false;
  }
  eng::ui::Text* text = nullptr;
  eng::AudioSource* player = nullptr;
  Text_WithSounds* writer = nullptr;
};

TEST_F(TypewriterTest, TypesWithKeystrokesAndStops) {
  // A keystroke long enough to still sound at the end, so the stop shows.
  writer->typingSound = eng::AudioSystem::Of(engine)->Clip("win");
  writer->gameObject()->SetActive(true);
  // The first character shows at once.
  EXPECT_EQ(text->text, "H");
  EXPECT_EQ(Keystrokes(), 1);
  // With 0.1 s per character, H shows at 0, e at 0.1 and l at 0.2 s, each with its own keystroke.
  Seconds(0.2);
  EXPECT_EQ(text->text, "Hel");
  EXPECT_EQ(Keystrokes(), 3);
  Seconds(0.2);
  EXPECT_EQ(text->text, "Hello");
  EXPECT_FALSE(Stopped()) << "the player is stopped only after the last wait";
  // The last character came at 0.4 s and its wait ends at 0.5 s. Only then is the player stopped,
  // so the final keystroke is not cut short.
  Seconds(0.1);
  EXPECT_TRUE(Stopped());
  EXPECT_EQ(Keystrokes(), 5);
}

TEST_F(TypewriterTest, HaltsWhileTimeStandsStill) {
  eng::Time::SetTimeScale(0.f);
  writer->gameObject()->SetActive(true);
  // The waits count scaled time, so at scale 0 the first character, typed on enabling, remains the
  // only one.
  Seconds(2.0);
  EXPECT_EQ(text->text, "H");
  eng::Time::SetTimeScale(1.f);
  Seconds(0.2);
  EXPECT_EQ(text->text, "Hel");
}

TEST_F(TypewriterTest, AstralCharacterTakesTwoSteps) {
  writer->fullText = "\xF0\x9F\x9A\x9C!";
  writer->gameObject()->SetActive(true);
  // The first half of the pair adds nothing to the text but still makes a keystroke, which is why
  // two visible characters give three sounds.
  EXPECT_EQ(text->text, "");
  Seconds(0.1);
  EXPECT_EQ(text->text, "\xF0\x9F\x9A\x9C");
  Seconds(0.1);
  EXPECT_EQ(text->text, "\xF0\x9F\x9A\x9C!");
  EXPECT_EQ(Keystrokes(), 3);
}

TEST_F(TypewriterTest, OthersTextStaysInFront) {
  writer->gameObject()->SetActive(true);
  Seconds(0.1);
  // H and e have been typed by now. The writer appends to whatever the widget holds and does not
  // rewrite its own text, so the remaining llo lands behind the foreign text.
  text->text = "[tip] ";
  Seconds(0.4);
  EXPECT_EQ(text->text, "[tip] llo");
}

TEST_F(TypewriterTest, ReenablingStartsAgain) {
  writer->gameObject()->SetActive(true);
  Seconds(0.1);
  writer->gameObject()->SetActive(false);
  // Deactivation ends the typing for good: a second later the text is still where it was left.
  Seconds(1.0);
  EXPECT_EQ(text->text, "He");
  // A change of the text shows at the next enabling.
  writer->fullText = "Bye";
  writer->gameObject()->SetActive(true);
  // Not HeB: enabling clears the widget before the first character.
  EXPECT_EQ(text->text, "B");
  Seconds(0.3);
  EXPECT_EQ(text->text, "Bye");
}

TEST_F(TypewriterTest, RefusesWithoutAWidgetOrWithoutText) {
  text->text = "kept";
  // Without a widget the writer must give up before its first keystroke, so no sound plays for
  // text that nobody sees.
  writer->uiText.reset();
  writer->gameObject()->SetActive(true);
  Seconds(0.5);
  EXPECT_EQ(LogLines("UI Text component is not assigned."), 1);
  EXPECT_EQ(Keystrokes(), 0);
  EXPECT_EQ(text->text, "kept");

  // The checks are made on enabling, so the writer has to be switched off and on for the second
  // refusal to be reached.
  writer->gameObject()->SetActive(false);
  writer->uiText = text;
  writer->fullText.clear();
  writer->gameObject()->SetActive(true);
  Seconds(0.5);
  EXPECT_EQ(LogLines("FullText is empty or null. Please provide text to display."), 1);
  EXPECT_EQ(text->text, "kept");
}

TEST_F(TypewriterTest, SilentWriterTypesWithoutASound) {
  TextWriterWithSound* silent = nullptr;
  {
    auto scope = engine.Build();
    silent = engine.CreateObject("Silent")->AddComponent<TextWriterWithSound>();
    // This writer has no player of its own but shares the widget, so any start or stop in the
    // recording would be its doing.
    silent->uiText = text;
    silent->fullText = "abc";
    silent->typingSpeed = 0.1f;
    silent->gameObject()->SetActive(false);
  }
  silent->gameObject()->SetActive(true);
  Seconds(0.1);
  EXPECT_EQ(text->text, "ab");
  Seconds(0.1);
  EXPECT_EQ(text->text, "abc");
  // The last wait ended at 0.3 s, so by 0.4 s a writer with a player would already have stopped
  // it.
  Seconds(0.2);
  EXPECT_EQ(Keystrokes(), 0);
  EXPECT_FALSE(Stopped());
}

}  // namespace
}  // namespace game::testing
