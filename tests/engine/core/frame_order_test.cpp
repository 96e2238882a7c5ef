// The order of the phases of one frame.
#include <gtest/gtest.h>

#include "core_test_support.h"

using engine::Object;
using Lines = std::vector<std::string>;

namespace coretest {
namespace {

// Notes the engine-wide phases, while Probe notes the component's side. Both write to one journal,
// so their interleaving gives the order of the whole frame.
class PhaseService : public engine::EngineService {
public:
    void OnInput() override { Note("input"); }
    void OnFixedStep(float) override { Note("fixed"); }
    void OnTweens(float, float) override { Note("tweens"); }
    void OnRender() override { Note("render"); }
    void OnSceneUnloaded() override { Note("unloaded"); }
};

class Probe : public engine::Component {
public:
    void Tick() { Note("invoke"); }
    // Registers Tick under its string name, which is how Invoke finds it.
    static void Reflect(engine::TypeBuilder<Probe>& b) { b.Method("Tick", &Probe::Tick); }
    // Suspends at the wait. When started between two frames, it resumes in the routine phase of
    // the next frame.
    engine::Routine NextFrame() {
        co_await engine::WaitFrame();
        Note("routine");
    }
    // The same, then destroys its object: after its start and update, so that both still run.
    engine::Routine NextFrameThenGo() {
        co_await engine::WaitFrame();
        Note("routine");
        engine::Destroy(&object());
    }

protected:
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
};

class FrameOrderTest : public EngineTest {
protected:
    FrameOrderTest() {
        engine::TypeRegistry::Global().Component<Probe>("CoreTest.Probe");
        // The recorder's creation notes mark the moment at which the loaded scene comes alive.
        AddChild(scenes.Add("scenes/next.json"), "New")->AddComponent<Recorder>()->label = "new";
        engine.SetSceneSource(&scenes);
        engine.SetBuildList({{"Next", "scenes/next.json"}});
        engine.AddService(&phases);
        engine.onFrameStart = [] { Note("frameStart"); };
    }
    // The service is a member of this class and dies before the base fixture that holds the
    // engine, so it has to be taken out first.
    ~FrameOrderTest() override { engine.RemoveService(&phases); }

    FakeScenes scenes;
    PhaseService phases;
};

TEST_F(FrameOrderTest, PhasesRunInTheWrittenOrder) {
    auto* probe = engine.CreateObject("Probe")->AddComponent<Probe>();
    probe->Invoke("Tick", 0.0f);
    probe->StartRoutine(probe->NextFrameThenGo());
    // Only asks for the load. The old scene is unloaded and the new one created at the very end of
    // the next frame, after pending destructions.
    ASSERT_TRUE(engine.LoadScene(0));

    engine.Frame(0.02f);  // exactly one fixed step
    EXPECT_EQ(TakeJournal(), (Lines{"frameStart", "input", "start", "fixed", "invoke", "update", "routine", "tweens",
                                    "render", "disable", "destroy", "unloaded", "new.Create", "new.Enable"}));
}

TEST_F(FrameOrderTest, ACallDueThisFrameRunsBeforeUpdatesAndRoutinesAfterThem) {
    auto* probe = engine.CreateObject("Probe")->AddComponent<Probe>();
    // Gets the start out of the way and leaves 0.01 s towards the fixed step. The next frame
    // brings the total to 0.02 s and so runs one step; the one after that runs none.
    engine.Frame(0.01f);
    TakeJournal();
    // Due at 0.005 s, inside the coming 0.01 s frame.
    probe->Invoke("Tick", 0.005f);
    probe->StartRoutine(probe->NextFrame());
    engine.Frame(0.01f);
    EXPECT_EQ(TakeJournal(),
              (Lines{"frameStart", "input", "fixed", "invoke", "update", "routine", "tweens", "render"}));
    engine.Frame(0.01f);
    EXPECT_EQ(TakeJournal(), (Lines{"frameStart", "input", "update", "tweens", "render"}));
}

}  // namespace
}  // namespace coretest
