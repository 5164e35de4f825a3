#include "engine/core/Scene.h"

#include <string>
#include <vector>

#include "engine/HeadlessEngine.h"

namespace engine::testing {
namespace {

// Writes every lifecycle call it gets into a shared log.
class Recorder : public Cloneable<Recorder, Behaviour> {
public:
    std::vector<std::string>* log = nullptr;
    std::string tag;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* call) {
        if (log) log->push_back(tag + call);
    }
};

class Counter : public Cloneable<Counter, Behaviour> {
public:
    int value = 0;
    RoutineHandle handle;

    Routine CountSeconds() {
        while (true) {
            co_await WaitForSeconds{1.0f};
            ++value;
        }
    }
    Routine StopItselfAfterOne() {
        co_await NextFrame{};
        ++value;
        StopCoroutine(handle);
        ++value;  // the rest of this step still runs; the routine ends at its next wait
        co_await NextFrame{};
        value = -100;
    }
    Routine Child() {
        co_await WaitForSeconds{0.5f};
        value += 10;
    }
    Routine Parent() {
        co_await Child();
        value += 1;
    }
};

using SceneTest = HeadlessEngine;

TEST_F(SceneTest, LifecycleRunsInFrameOrderAndAwakeWaitsForTheAssembly) {
    std::vector<std::string> log;
    engine_.scene().BeginLoad();
    auto& recorder = Create("A").AddComponent<Recorder>();
    recorder.log = &log;  // set after creation, as a scene would, and still seen by Awake
    engine_.scene().EndLoad();
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
    log.clear();
    engine_.Frame(0.02f, false);
    EXPECT_EQ(log, (std::vector<std::string>{"Start", "FixedUpdate", "Update", "LateUpdate"}));
    log.clear();
    engine_.scene().Destroy(recorder.gameObject());
    EXPECT_TRUE(log.empty()) << "destroy waits for the end of the frame";
    engine_.Frame(kFrame, false);
    EXPECT_EQ(log.back(), "OnDestroy");
    EXPECT_EQ(engine_.scene().Find("A"), nullptr);
}

TEST_F(SceneTest, DeactivatingAParentDisablesItsChildrenAndStopsTheirRoutines) {
    std::vector<std::string> log;
    GameObject& parent = Create("Parent");
    GameObject& child = Create("Child", &parent);
    auto& recorder = child.AddComponent<Recorder>();
    recorder.log = &log;
    auto& counter = child.AddComponent<Counter>();
    counter.StartCoroutine(counter.CountSeconds());
    parent.SetActive(false);
    EXPECT_EQ(log.back(), "OnDisable");
    EXPECT_EQ(engine_.scene().RoutineCount(), 0u);
    EXPECT_EQ(engine_.scene().Find("Child"), nullptr);
    parent.SetActive(true);
    EXPECT_EQ(log.back(), "OnEnable");
    recorder.log = nullptr;  // the log ends with this test, before the engine does
}

TEST_F(SceneTest, InstantiateClonesTheTreeWithFreshBehaviours) {
    GameObject& original = engine_.scene().CreateTemplate("Pillar");
    original.tag = "Obstacle";
    original.transform.localScale = {1.0f, 20.0f, 0.0f};
    engine_.scene().CreateTemplate("Cap", &original).AddComponent<Counter>().value = 5;
    EXPECT_EQ(engine_.scene().FindWithTag("Obstacle"), nullptr) << "templates are kept out of play";
    GameObject& copy = engine_.scene().Instantiate(original);
    EXPECT_EQ(copy.tag, "Obstacle");
    EXPECT_EQ(copy.transform.localScale, original.transform.localScale);
    ASSERT_EQ(copy.transform.Children().size(), 1u);
    auto* counter = copy.transform.Children()[0]->gameObject().GetComponent<Counter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->value, 5);
    EXPECT_EQ(engine_.scene().FindGameObjectsWithTag("Obstacle").size(), 1u);
}

TEST_F(SceneTest, ASceneChangeKeepsOnlyTheSurvivors) {
    GameObject& kept = Create("Kept");
    Create("KeptChild", &kept);
    engine_.scene().DontDestroyOnLoad(kept);
    Create("Dropped");
    engine_.scene().Unload();
    EXPECT_NE(engine_.scene().Find("Kept"), nullptr);
    EXPECT_NE(engine_.scene().Find("KeptChild"), nullptr);
    EXPECT_EQ(engine_.scene().Find("Dropped"), nullptr);
}

TEST_F(SceneTest, ScaledWaitsStandStillWhileTimeIsStopped) {
    auto& counter = Create("C").AddComponent<Counter>();
    counter.StartCoroutine(counter.CountSeconds());
    RunFrames(60);
    EXPECT_EQ(counter.value, 1);
    engine_.time.timeScale = 0.0f;
    RunFrames(120);
    EXPECT_EQ(counter.value, 1);
    engine_.time.timeScale = 1.0f;
    RunFrames(60);
    EXPECT_EQ(counter.value, 2);
}

TEST_F(SceneTest, ARoutineMayStopItselfAndANestedRoutineFinishesFirst) {
    auto& counter = Create("C").AddComponent<Counter>();
    counter.handle = counter.StartCoroutine(counter.StopItselfAfterOne());
    RunFrames(5);
    EXPECT_EQ(counter.value, 2);
    EXPECT_EQ(engine_.scene().RoutineCount(), 0u);

    counter.value = 0;
    counter.StartCoroutine(counter.Parent());
    RunFrames(29);
    EXPECT_EQ(counter.value, 0);
    RunFrames(3);
    EXPECT_EQ(counter.value, 11);
}

TEST_F(SceneTest, ATapPressesNowAndReleasesNextFrame) {
    engine_.input.PushTap({10.0f, 20.0f});
    EXPECT_TRUE(engine_.input.GetMouseButtonDown(0));
    EXPECT_FALSE(engine_.input.GetMouseButtonUp(0));
    RunFrames(1);
    EXPECT_FALSE(engine_.input.GetMouseButtonDown(0));
    EXPECT_TRUE(engine_.input.GetMouseButtonUp(0));
    RunFrames(1);
    EXPECT_FALSE(engine_.input.GetMouseButtonUp(0));
}

}  // namespace
}  // namespace engine::testing
