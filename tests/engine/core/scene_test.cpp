/*
 * Registers scenes with builder functions, loads them and checks what the engine holds afterwards.
 * The three scenes of the fixture each build one root with a recorder, so a load shows in the
 * journal as callbacks labelled with the scene's name. Load only makes a request, which is carried
 * out at the end of a frame; tests therefore step a frame before they look at the new scene. Other
 * cases cover objects kept across loads, lookup by tag and path, and the check of scene events for
 * calls that can't be resolved.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_event.h"
#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Carries both an event and an operation, so it can serve as the source or the target of a call.
// Binding OnPress as a field makes the event visible to validation, which uses the field's name in
// its message.
class GateButton : public Component {
  FH_COMPONENT(GateButton, Component)
 public:
  static void Bind(TypeBuilder<GateButton>& t) {
    t.field("OnPress", &GateButton::OnPress).op("Open", &GateButton::Open);
  }
  void Open() { ++opened; }
  int opened = 0;
  SceneEvent OnPress;
};

// The counter is held by pointer across each wait, so it has to outlive the frames that resume the
// routine. A new wait begins after each tick.
Routine CountSeconds(int* ticks) {
  for (;;) {
    co_await WaitForSeconds(1.0);
    ++*ticks;
  }
}

class SceneTest : public EngineTest {
 protected:
  SceneTest() {
    // The builders run later, at load time. Capturing the name as a pointer works because it
    // points to a string literal; a pointer into a temporary string would dangle by then.
    for (const char* name : {"Splash", "Menu", "Farm"}) {
      indices.push_back(engine.scenes().Register(
          name, [this, name](Engine& e) { AddRecorder(e.CreateObject(std::string(name) + "Root"), name); }));
    }
  }
  // Clearing the journal after the frame drops the Awake, OnEnable and Start lines of the load, so
  // tests see only what follows. Each call adds one to loadCount. A failed assertion leaves this
  // helper but not the calling test.
  void LoadNow(std::string_view name) {
    ASSERT_TRUE(engine.scenes().Load(name));
    Frames(1);
    journal.Clear();
  }
  std::vector<int> indices;
};

TEST_F(SceneTest, BuildNumbersFollowTheOrderOfRegistration) {
  EXPECT_THAT(indices, ElementsAre(0, 1, 2));
  EXPECT_EQ(engine.scenes().sceneCount(), 3);
  EXPECT_EQ(engine.scenes().BuildIndexOf("Farm"), 2);
  EXPECT_EQ(engine.scenes().BuildIndexOf("Barn"), -1);
  EXPECT_EQ(engine.scenes().NameOf(1), "Menu");
  // Three scenes take the numbers 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(engine.scenes().NameOf(3), "");
  // The duplicate gets the number already given to "Menu" and an error in the log, and the count
  // stays at 3.
  EXPECT_EQ(engine.scenes().Register("Menu", [](Engine&) {}), 1) << "a second registration keeps the first";
  EXPECT_EQ(LogCount(LogLevel::Error, "'Menu' is registered twice"), 1);
  EXPECT_EQ(engine.scenes().sceneCount(), 3);
}

struct LoadCase {
  const char* name;
  friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
  // Chooses which overload of LoadScene is called. Both target and number are filled in for each
  // case, because the checks compare the name and the build number whichever way was used.
  bool byNumber;
  std::string target;
  int number;
};

class SceneLoadTest : public SceneTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SceneLoadTest, AtFrameEnd) {
  const LoadCase& c = GetParam();
  LoadNow("Splash");
  Recorder* old = engine.FindByPath("SplashRoot")->GetComponent<Recorder>();
  // The raw pointer dangles once the old scene is destroyed; the Ref can still be asked whether
  // its object lives.
  const Ref<Recorder> oldRef = old;
  std::string activeDuringFrame;
  // Asking from inside Update leaves the rest of the frame to run, so LateUpdate can record that
  // Splash is still the active scene.
  old->onUpdate = [&](Recorder&) {
    if (c.byNumber) {
      SceneManager::LoadScene(c.number);
    } else {
      SceneManager::LoadScene(c.target);
    }
  };
  old->onLateUpdate = [&](Recorder&) { activeDuringFrame = SceneManager::GetActiveScene().name; };
  Frames(1);
  EXPECT_EQ(activeDuringFrame, "Splash");
  // The old scene finishes its frame and is torn down before the new one is built. The new objects
  // get as far as Start in this frame, and their first Update comes in the next.
  EXPECT_THAT(journal.Without(".FixedUpdate"),
              ElementsAre("Splash.Update", "Splash.LateUpdate", "Splash.OnDisable", "Splash.OnDestroy",
                          c.target + ".Awake", c.target + ".OnEnable", c.target + ".Start"));
  EXPECT_FALSE(oldRef);
  EXPECT_EQ(engine.scenes().active().name, c.target);
  EXPECT_EQ(engine.scenes().active().buildIndex, c.number);
  // One load from LoadNow and one from the request in Update.
  EXPECT_EQ(engine.scenes().loadCount(), 2);
  EXPECT_FALSE(engine.scenes().loadPending());
  ASSERT_EQ(engine.roots().size(), 1u);
  EXPECT_EQ(engine.roots()[0]->name(), c.target + "Root");
  journal.Clear();
  Frames(1);
  EXPECT_THAT(journal.Without(".FixedUpdate"), ElementsAre(c.target + ".Update", c.target + ".LateUpdate"));
}

// The reload case asks for the scene that is already active, and expects the same teardown and
// rebuild as a change of scene.
INSTANTIATE_TEST_SUITE_P(Targets, SceneLoadTest,
                         ::testing::Values(LoadCase{"MenuByName", false, "Menu", 1},
                                           LoadCase{"MenuByNumber", true, "Menu", 1},
                                           LoadCase{"FarmByName", false, "Farm", 2},
                                           LoadCase{"FarmByNumber", true, "Farm", 2},
                                           LoadCase{"ReloadByNumber", true, "Splash", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, UnknownScenesAreRefusedAndNothingChanges) {
  LoadNow("Menu");
  const Ref<GameObject> root = engine.FindByPath("MenuRoot");
  EXPECT_FALSE(engine.scenes().Load("Barn"));
  // 3 and -1 lie just outside the valid numbers 0 to 2.
  EXPECT_FALSE(engine.scenes().Load(3));
  EXPECT_FALSE(engine.scenes().Load(-1));
  EXPECT_FALSE(engine.scenes().Load(""));
  EXPECT_EQ(LogCount(LogLevel::Error, "'Barn' couldn't be loaded"), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "build number 3 couldn't be loaded"), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "build number -1 couldn't be loaded"), 1);
  EXPECT_FALSE(engine.scenes().loadPending());
  // Stepping on would carry out a request that had been queued by mistake.
  Frames(2);
  EXPECT_TRUE(root);
  EXPECT_EQ(engine.scenes().active().name, "Menu");
  EXPECT_EQ(engine.scenes().active().buildIndex, 1);
  EXPECT_EQ(engine.scenes().loadCount(), 1);
  EXPECT_THAT(journal.Without(".FixedUpdate"),
              ElementsAre("Menu.Update", "Menu.LateUpdate", "Menu.Update", "Menu.LateUpdate"));
}

TEST_F(SceneTest, UnknownSceneDoesNotCancelAPendingLoad) {
  LoadNow("Menu");
  ASSERT_TRUE(engine.scenes().Load("Farm"));
  // The refused request must leave the earlier one for Farm in place.
  EXPECT_FALSE(engine.scenes().Load("Barn"));
  Frames(1);
  EXPECT_EQ(engine.scenes().active().name, "Farm");
}

TEST_F(SceneTest, SurvivorsKeepTheirTreeAndTheirRoutines) {
  LoadNow("Splash");
  GameObject* keeper = engine.CreateObject("Keeper");
  Recorder* k = AddRecorder(keeper, "keeper");
  GameObject* keptChild = engine.CreateObject("KeptChild", keeper);
  // Only the root is marked; its child survives as part of the tree.
  engine.DontDestroyOnLoad(keeper);
  int ticks = 0;
  k->StartCoroutine(CountSeconds(&ticks));
  Frames(30);
  // The load itself steps a frame, so 30 + 1 + 60 = 91 frames, about 1.52 s, have passed at the
  // first check: one tick. The second load and 60 more frames make 152, about 2.53 s: two ticks. A
  // routine restarted by a load would fall behind.
  LoadNow("Farm");
  EXPECT_EQ(engine.FindByPath("SplashRoot"), nullptr);
  EXPECT_EQ(engine.FindByPath("Keeper"), keeper);
  EXPECT_EQ(engine.FindByPath("Keeper/KeptChild"), keptChild);
  Frames(60);
  EXPECT_EQ(ticks, 1) << "one second after it began";
  // The journal was cleared after the load, so a count of zero means the load didn't wake or start
  // the survivor a second time.
  EXPECT_EQ(journal.Count("keeper.Awake"), 0u);
  EXPECT_EQ(journal.Count("keeper.Start"), 0u);
  EXPECT_EQ(journal.Count("keeper.Update"), 60u);
  LoadNow("Menu");
  Frames(60);
  EXPECT_EQ(ticks, 2);
}

TEST_F(SceneTest, DontDestroyOnLoadOfAChildIsRefused) {
  LoadNow("Splash");
  GameObject* parent = engine.CreateObject("Parent");
  GameObject* child = engine.CreateObject("Child", parent);
  const Ref<GameObject> childRef = child;
  engine.DontDestroyOnLoad(child);
  EXPECT_FALSE(child->dontDestroyOnLoad());
  EXPECT_EQ(LogCount(LogLevel::Warning, "DontDestroyOnLoad only works for root objects: 'Child'"), 1);
  // The refused child stays an ordinary part of its parent's tree and goes with it in the load.
  LoadNow("Menu");
  EXPECT_FALSE(childRef);
}

TEST_F(SceneTest, FindWithTagSeesActiveObjectsOnly) {
  GameObject* off = engine.CreateObject("off");
  off->SetTag("Coin");
  // Created and tagged first, so a search that ignored the active state would return this object.
  off->SetActive(false);
  GameObject* hiddenParent = engine.CreateObject("hiddenParent");
  hiddenParent->SetActive(false);
  // This object is active itself but sits under an inactive parent, so checking its own flag isn't
  // enough.
  engine.CreateObject("underHidden", hiddenParent)->SetTag("Coin");
  GameObject* on = engine.CreateObject("on");
  on->SetTag("Coin");
  GameObject* nested = engine.CreateObject("nested", on);
  nested->SetTag("Coin");
  EXPECT_EQ(engine.FindWithTag("Coin"), on);
  EXPECT_THAT(engine.FindGameObjectsWithTag("Coin"), ElementsAre(on, nested));
  EXPECT_EQ(engine.FindWithTag("Gem"), nullptr);
  // Switching off the parent hides the nested coin as well, which leaves nothing to find.
  on->SetActive(false);
  EXPECT_EQ(engine.FindWithTag("Coin"), nullptr);
  EXPECT_THAT(engine.FindGameObjectsWithTag("Coin"), IsEmpty());
}

TEST_F(SceneTest, FindByPathFindsInactiveObjectsToo) {
  GameObject* canvas = engine.CreateObject("Canvas");
  GameObject* panel = engine.CreateObject("PausePanel", canvas);
  panel->SetActive(false);
  GameObject* button = engine.CreateObject("Resume", panel);
  canvas->SetActive(false);
  EXPECT_EQ(engine.FindByPath("Canvas"), canvas);
  EXPECT_EQ(engine.FindByPath("Canvas/PausePanel"), panel);
  EXPECT_EQ(engine.FindByPath("Canvas/PausePanel/Resume"), button);
  // Find starts below the object it is called on, so the path leaves out "Canvas".
  EXPECT_EQ(canvas->Find("PausePanel/Resume"), button);
  // Among the misses, "Canvas/Resume" skips a level and ".../Resume/Deeper" goes on past a leaf;
  // neither may fall back to a partial match.
  for (const char* miss : {"", "Canvas/Nope", "Nope", "Canvas/PausePanel/Resume/Deeper", "Canvas/Resume"}) {
    EXPECT_EQ(engine.FindByPath(miss), nullptr) << miss;
  }
}

TEST_F(SceneTest, FindByPathLooksThroughRootsOfTheSameName) {
  // The first Canvas has no Panel, so the lookup has to go on to the next root of that name.
  engine.CreateObject("Canvas");
  GameObject* second = engine.CreateObject("Canvas");
  GameObject* panel = engine.CreateObject("Panel", second);
  EXPECT_EQ(engine.FindByPath("Canvas/Panel"), panel);
}

TEST_F(SceneTest, LoadChecksSceneEventsAndReportsMisspellings) {
  engine.scenes().Register("Gate", [](Engine& e) {
    GameObject* gate = e.CreateObject("Gate");
    auto* button = e.CreateObject("Button")->AddComponent<GateButton>();
    auto* target = gate->AddComponent<GateButton>();
    // Only the middle call is misspelled. The event's owner and its target are different objects,
    // so the message has to name both.
    button->OnPress.Add(target, "Open").Add(gate, "GateButton.Opne").Add(gate, "SetActive", Value(false));
  });
  ASSERT_TRUE(engine.scenes().Load("Gate"));
  Frames(1);
  EXPECT_EQ(engine.sceneProblems(), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "GateButton.OnPress on 'Button': 'Gate' has no operation 'GateButton.Opne'"), 1);

  // A scene whose events all resolve reports none.
  LoadNow("Menu");
  // The number describes the latest load, so the problem found in Gate must not carry over.
  EXPECT_EQ(engine.sceneProblems(), 0);
}

TEST_F(SceneTest, ValidationReportsEachKindOfProblem) {
  GameObject* gate = engine.CreateObject("Gate");
  auto* button = engine.CreateObject("Button")->AddComponent<GateButton>();
  GameObject* gone = engine.CreateObject("Gone");
  button->OnPress
      .Add(gate, "SetActive", Value(3.5f))  // not a bool
      .Add(gone, "SetActive", Value(true))  // target destroyed below
      .Add(gate, "Open");                   // gate has no GateButton
  engine.Destroy(gone);
  // Until a frame ends, "Gone" still exists and its call would have a target.
  Frames(1);
  EXPECT_EQ(engine.ValidateSceneEvents(), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "SetActive on 'Gate' needs a bool argument"), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "event call 'SetActive' has no target"), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "'Gate' has no operation 'Open'"), 1);
}

}  // namespace
}  // namespace eng::testing
