/*
 * Checks in which order the scene calls its behaviours, how changes made in the middle of a frame
 * take effect, and how coroutines, lookups by name, object references and taps follow the frames.
 * Small behaviours write their calls into a log or add to a number; the tests build objects in
 * code, run frames of a headless engine and compare the result with what they expect. The order in
 * which objects are made matters, because the calls come in that order. A log must outlive the
 * behaviours that point to it, or the pointer must be cleared first.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/HeadlessEngine.h"

namespace engine::testing {
namespace {

// Writes every lifecycle call it gets into a shared log.
class Recorder : public Cloneable<Recorder, Behaviour> {
public:
    // Not owned. While it is null, calls go unrecorded, so a test whose log is a local variable
    // can clear it before the log ends.
    std::vector<std::string>* log = nullptr;
    // Goes in front of the call's name: "child." and Update give "child.Update".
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

// Runs an action from its Update, once, then notes its own calls like a Recorder.
class Trigger : public Cloneable<Trigger, Recorder> {
public:
    std::function<void()> action;

    void Update() override {
        // Noted before the action runs, so in the log this Update stands ahead of whatever the
        // action causes.
        Recorder::Update();
        // The action is taken out and cleared before it is run, so the next Update finds nothing
        // to repeat.
        if (auto run = std::exchange(action, nullptr)) run();
    }
};

// Overrides nothing itself: its calls come from the class it derives from.
class QuietRecorder : public Cloneable<QuietRecorder, Recorder> {};

// Coroutines whose progress shows in `value`: the steps add different amounts, so the total tells
// which of them ran.
class Counter : public Cloneable<Counter, Behaviour> {
public:
    int value = 0;
    // The test stores what StartCoroutine() returns here, so that the routine can stop itself by
    // it.
    RoutineHandle handle;

    // Has no end of its own: it adds 1 for each second of scaled time until something stops it,
    // such as deactivating its object.
    Routine CountSeconds() {
        while (true) {
            co_await WaitForSeconds{1.0f};
            ++value;
        }
    }
    // Ends at 2 when stopping works: both additions around StopCoroutine() run, and the -100 would
    // show that the routine was resumed after its stop. The handle must be stored before the first
    // wait is over.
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
    // Awaiting the child holds this routine until the child has ended, so the 10 is added before
    // the 1.
    Routine Parent() {
        co_await Child();
        value += 1;
    }
};

using SceneTest = HeadlessEngine;

struct PhaseLog {
    std::vector<std::string> log_;
};

// Recorders on objects created in order, so their behaviours are registered (and called) in that order,
// all writing into one log. The log is a base ahead of the engine, so it outlives the teardown's calls.
class ScenePhaseTest : protected PhaseLog, public HeadlessEngine {
protected:
    template <class T = Recorder>
    T& Add(GameObject& object, const std::string& tag) {
        // The log is set after AddComponent() has returned, so calls made inside it go unrecorded.
        auto& recorder = object.AddComponent<T>();
        recorder.log = &log_;
        recorder.tag = tag;
        return recorder;
    }
    // The first frame holds no physics step, the next five one each (0.02 s steps under 1/60 s frames).
    std::vector<std::string> Frame() {
        // Drops what was noted since the last frame, such as the OnDisable of a SetActive() in the
        // test, so the result holds this frame's calls alone.
        log_.clear();
        engine_.Frame(kFrame, false);
        return std::exchange(log_, {});
    }
    static int Count(const std::vector<std::string>& log, const std::string& call) {
        return static_cast<int>(std::count(log.begin(), log.end(), call));
    }
};

// When the trigger's Update runs, the place of `before` in the order has passed and that of
// `after` is still to come, so only `after` gets an Update in this frame. Both get LateUpdate, a
// phase that has not begun yet. The two OnEnable calls come from inside SetActive(), right behind
// the trigger's Update.
TEST_F(ScenePhaseTest, AnObjectActivatedLaterInTheSameUpdateIsCalledThereAndAnEarlierOneNextFrame) {
    GameObject& before = Create("Before");
    Add(before, "before.");
    auto& trigger = Add<Trigger>(Create("Trigger"), "trigger.");
    GameObject& after = Create("After");
    Add(after, "after.");
    // Gets the Start calls out of the way. It adds up 1/60 s, less than a 0.02 s physics step; the
    // next frame brings that to 0.033 s, hence one FixedUpdate in the expected log.
    RunFrames(1);
    before.SetActive(false);
    after.SetActive(false);
    trigger.action = [&] {
        before.SetActive(true);
        after.SetActive(true);
    };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"trigger.FixedUpdate", "trigger.Update", "before.OnEnable",
                                                 "after.OnEnable", "after.Update", "before.LateUpdate",
                                                 "trigger.LateUpdate", "after.LateUpdate"}));
}

// Awake and OnEnable come at once from SetActive(), but Start and the frame calls wait for the
// next frame, even though `late` stands behind the trigger and this Update had not reached it. An
// object that has already started, as in the test above, joins at once.
TEST_F(ScenePhaseTest, AnObjectAwokenMidFrameStartsOnTheNextFrame) {
    auto& trigger = Add<Trigger>(Create("Trigger"), "trigger.");
    // Awake is held back until EndLoad(), which leaves time to deactivate the object and give its
    // recorder a log. It is therefore still unawoken when the trigger activates it.
    engine_.scene().BeginLoad();
    GameObject& late = Create("Late");
    late.SetActive(false);
    Add(late, "late.");
    engine_.scene().EndLoad();
    RunFrames(1);
    trigger.action = [&] { late.SetActive(true); };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"trigger.FixedUpdate", "trigger.Update", "late.Awake",
                                                 "late.OnEnable", "trigger.LateUpdate"}));
    // In a frame that also holds a physics step, Start comes ahead of the step.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"late.Start", "trigger.FixedUpdate", "late.FixedUpdate",
                                                 "trigger.Update", "late.Update", "trigger.LateUpdate",
                                                 "late.LateUpdate"}));
}

// Five ways of leaving play, on objects that all stand behind the trigger: an inactive parent,
// destruction, a disabled behaviour, a removed one, and a move below an inactive parent. None of
// them may get another Update or LateUpdate, not even in the frame of the change.
TEST_F(ScenePhaseTest, ChangesMadeByAnUpdateApplyToTheRestOfThatPhase) {
    auto& trigger = Add<Trigger>(Create("Trigger"), "trigger.");
    GameObject& parent = Create("Parent");
    GameObject& child = Create("Child", &parent);
    Add(child, "child.");
    GameObject& destroyed = Create("Destroyed");
    Add(destroyed, "destroyed.");
    auto& disabled = Add(Create("Disabled"), "disabled.");
    auto& removed = Add(Create("Removed"), "removed.");
    GameObject& moved = Create("Moved");
    Add(moved, "moved.");
    RunFrames(1);
    trigger.action = [&] {
        parent.SetActive(false);
        engine_.scene().Destroy(destroyed);
        disabled.SetEnabled(false);
        engine_.scene().DestroyComponent(removed);
        // The parent is inactive by now, so the move alone takes `moved` out of play; its own
        // active state is not touched.
        moved.transform.SetParent(&parent.transform);
    };
    // Searched for single calls and not compared as a whole, because the OnDisable and OnDestroy
    // calls are in it as well.
    const auto log = Frame();
    for (const char* gone :
         {"child.Update", "child.LateUpdate", "destroyed.Update", "destroyed.LateUpdate", "disabled.Update",
          "disabled.LateUpdate", "removed.Update", "removed.LateUpdate", "moved.Update", "moved.LateUpdate"})
        EXPECT_EQ(Count(log, gone), 0) << gone;
    EXPECT_EQ(Count(log, "trigger.LateUpdate"), 1) << "the frame went on after the changes";
    // Destruction asked for in an Update is carried out before the same frame is over.
    EXPECT_EQ(Count(log, "destroyed.OnDestroy"), 1);
    EXPECT_EQ(Count(log, "removed.OnDestroy"), 1);
}

// Destroy() and DestroyComponent() only mark their target until the frame ends, so the references
// still work here. Switching the object off and on, or enabling the behaviour, must not bring a
// marked one back into the frame calls.
TEST_F(ScenePhaseTest, ADestroyedObjectsBehavioursAreNeverCalledAgain) {
    GameObject& doomed = Create("Doomed");
    Add(doomed, "doomed.");
    auto& removed = Add(Create("Removed"), "removed.");
    RunFrames(1);
    engine_.scene().Destroy(doomed);
    doomed.SetActive(false);
    doomed.SetActive(true);
    engine_.scene().DestroyComponent(removed);
    removed.SetEnabled(true);
    const auto log = Frame();
    for (const char* gone : {"doomed.FixedUpdate", "doomed.Update", "doomed.LateUpdate",
                             "removed.FixedUpdate", "removed.Update", "removed.LateUpdate"})
        EXPECT_EQ(Count(log, gone), 0) << gone;
    // Both were freed in the frame before, so nobody is left to write into the log.
    EXPECT_TRUE(Frame().empty());
}

TEST_F(ScenePhaseTest, ASentCallReachesEachEnabledBehaviourInOrderAndSkipsOneRemovedOnTheWay) {
    GameObject& crowded = Create("Crowded");
    std::vector<std::string> expected;
    // Eleven recorders, so that order of adding differs from order of text: r10 has to come after
    // r9 and not after r1.
    for (int i = 0; i < 11; ++i) {
        const std::string name = std::string("r").append(std::to_string(i)).append(".");
        Add(crowded, name);
        expected.push_back(name);
    }
    Add(crowded, "quiet.").SetEnabled(false);
    // Added last, so the send has not reached it yet when r0 removes it.
    auto& removed = Add(crowded, "removed.");
    std::vector<std::string> reached;
    crowded.SendToBehaviours([&](Behaviour& b) {
        // The cast holds because everything added to this object is a Recorder.
        const auto& recorder = static_cast<Recorder&>(b);
        reached.push_back(recorder.tag);
        if (recorder.tag == "r0.") engine_.scene().DestroyComponent(removed);
    });
    EXPECT_EQ(reached, expected);
}

// QuietRecorder declares none of the calls, so a scene that looked only at a class's own overrides
// would skip it.
TEST_F(ScenePhaseTest, InheritedFrameCallsAreCalled) {
    Add<QuietRecorder>(Create("Quiet"), "quiet.");
    RunFrames(1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"quiet.FixedUpdate", "quiet.Update", "quiet.LateUpdate"}));
}

TEST_F(SceneTest, LifecycleRunsInFrameOrderAndAwakeWaitsForTheAssembly) {
    std::vector<std::string> log;
    engine_.scene().BeginLoad();
    auto& recorder = Create("A").AddComponent<Recorder>();
    recorder.log = &log;  // set after creation, as a scene would, and still seen by Awake
    engine_.scene().EndLoad();
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
    log.clear();
    // A frame of 0.02 s holds a whole physics step, so FixedUpdate comes in the very first frame,
    // which it would not at 1/60 s.
    engine_.Frame(0.02f, false);
    EXPECT_EQ(log, (std::vector<std::string>{"Start", "FixedUpdate", "Update", "LateUpdate"}));
    log.clear();
    engine_.scene().Destroy(recorder.gameObject());
    EXPECT_TRUE(log.empty()) << "destroy waits for the end of the frame";
    // Frees the recorder while the local log it points to still exists.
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
    // Find() passes over the child because its parent is inactive, although the child itself was
    // never deactivated.
    EXPECT_EQ(engine_.scene().Find("Child"), nullptr);
    parent.SetActive(true);
    EXPECT_EQ(log.back(), "OnEnable");
    recorder.log = nullptr;  // the log ends with this test, before the engine does
}

TEST_F(SceneTest, InstantiateClonesTheTreeWithFreshBehaviours) {
    GameObject& original = engine_.scene().CreateTemplate("Pillar");
    original.tag = "Obstacle";
    original.transform.localScale = {1.0f, 20.0f, 0.0f};
    // A child with a value other than the class's 0 shows that the copy reaches below the root and
    // takes over fields as they are set, not as the class starts them.
    engine_.scene().CreateTemplate("Cap", &original).AddComponent<Counter>().value = 5;
    EXPECT_EQ(engine_.scene().FindWithTag("Obstacle"), nullptr) << "templates are kept out of play";
    GameObject& copy = engine_.scene().Instantiate(original);
    EXPECT_EQ(copy.tag, "Obstacle");
    EXPECT_EQ(copy.transform.localScale, original.transform.localScale);
    ASSERT_EQ(copy.transform.Children().size(), 1u);
    auto* counter = copy.transform.Children()[0]->gameObject().GetComponent<Counter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->value, 5);
    // Exactly one: the copy is in play and the template still is not.
    EXPECT_EQ(engine_.scene().FindGameObjectsWithTag("Obstacle").size(), 1u);
}

// DontDestroyOnLoad() is called on the parent alone and has to cover its child. The lookups follow
// Unload() directly, with no frame in between.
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

// At 1/60 s a frame, 60 frames make up the wait of 1 s. With timeScale at 0, another 120 frames
// add nothing, and it then takes 60 more to reach 2: stopped time is neither counted nor made up
// for later.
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
    // The stopped routine has left the scene's list and is not just idle.
    EXPECT_EQ(engine_.scene().RoutineCount(), 0u);

    counter.value = 0;
    counter.StartCoroutine(counter.Parent());
    // 29 frames are 0.483 s, short of the child's 0.5 s, so nothing has been added. Three more
    // make 0.533 s, by which time the child's 10 and the parent's 1 are both in.
    RunFrames(29);
    EXPECT_EQ(counter.value, 0);
    RunFrames(3);
    EXPECT_EQ(counter.value, 11);
}

// A lookup by name answers from what it found before until the objects change; each change below must
// reach it at once.
TEST_F(SceneTest, FindByNameFollowsEveryChangeOfTheObjects) {
    Scene& scene = engine_.scene();
    // Begins with a lookup that fails, so a remembered miss would show up once a Target is made.
    EXPECT_EQ(scene.Find("Target"), nullptr);
    GameObject& holder = Create("Holder");
    GameObject& first = Create("Target", &holder);
    EXPECT_EQ(scene.Find("Target"), &first) << "made";
    first.SetActive(false);
    EXPECT_EQ(scene.Find("Target"), nullptr) << "deactivated";
    GameObject& second = Create("Target");
    EXPECT_EQ(scene.Find("Target"), &second) << "another made";
    first.SetActive(true);
    EXPECT_EQ(scene.Find("Target"), &first) << "the earlier one active again";
    holder.SetActive(false);
    EXPECT_EQ(scene.Find("Target"), &second) << "its parent deactivated";
    holder.SetActive(true);
    // Its parent is active again, so only the mark can move the answer to the second object; no
    // frame has run to free the first.
    scene.Destroy(first);
    EXPECT_EQ(scene.Find("Target"), &second) << "marked for destruction";
    scene.Destroy(second);
    RunFrames(1);
    EXPECT_EQ(scene.Find("Target"), nullptr) << "both freed";
    GameObject& copy = scene.Instantiate(Create("Target"));
    // The original was made before the copy and would be the answer, so it is found and
    // deactivated first.
    scene.Find("Target")->SetActive(false);
    EXPECT_EQ(scene.Find("Target"), &copy) << "a copy made by Instantiate";
}

// A reference answers from what it found until the scene's objects are freed; it lets go of its object
// as soon as it is marked for destruction, and a reference made before any of it still finds its own.
TEST_F(SceneTest, AReferenceFollowsItsObjectUntilItIsDestroyed) {
    Scene& scene = engine_.scene();
    GameObject& kept = Create("Kept");
    GameObject& doomed = Create("Doomed");
    // Made while both objects are alive; the default one below refers to nothing and gives null.
    const ObjectRef toKept = &kept;
    const ObjectRef toDoomed = &doomed;
    const ObjectRef none;
    EXPECT_EQ(toKept.Get(), &kept);
    EXPECT_EQ(toDoomed.Get(), &doomed);
    EXPECT_EQ(none.Get(), nullptr);
    scene.Destroy(doomed);
    EXPECT_EQ(toDoomed.Get(), nullptr) << "marked for destruction";
    RunFrames(1);
    EXPECT_EQ(toDoomed.Get(), nullptr) << "freed";
    // New objects may land in the memory of the freed one, so a reference that went by address
    // alone could come back with a stranger.
    for (int i = 0; i < 4; ++i) Create("After");
    EXPECT_EQ(toDoomed.Get(), nullptr) << "objects made since take new ids";
    EXPECT_EQ(toKept.Get(), &kept);
    // Copied after the original has already found its object; the copy must let go of it too, and
    // not keep the earlier answer.
    const ObjectRef copy = toKept;
    scene.Destroy(kept);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(toKept.Get(), nullptr);
}

// The press shows as soon as the tap is pushed, before any frame; one frame later it gives way to
// the release, which is gone after the next. Press and release never share a frame here, so code
// that asks once per frame can see both.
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
