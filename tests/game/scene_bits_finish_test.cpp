// The finish line: the tool (tagged "Player") entering its trigger shows the celebration
// objects in list order and then asks the stage manager for the win, which comes after the
// configured delay. Anything else entering does nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_support.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/core/_game_manager.h"
#include "game/cutting/finish.h"
#include "game/stage/stage_manager.h"

using engine::Vec3;
using gametest::GameTest;

namespace {

// Moves a tagged trigger box into a finish line placed at the origin and records how the line
// reacts. SetUp loads a one-stage level and hangs three inactive children under the line, each
// with a probe that writes to the shared `appeared` list when it is enabled. Each test adds a
// visitor at x = 5, normally runs frames with it outside, moves it to the origin and steps again,
// so the entry happens in a frame the test controls. Short steps drive the physics, and longer
// ones then carry the clock to the win delay.
constexpr float kStep = 0.02f;

// Notes its object's name when it comes alive, and whether the win had been asked for by then.
class Appearance final : public engine::Component {
public:
    // The pending flag is sampled at the moment of appearing, so the order of celebration and win
    // request can still be checked after the frame is over.
    struct Seen {
        std::string name;
        bool winPending;
    };
    explicit Appearance(std::vector<Seen>* seen) : seen_(seen) {}

protected:
    // Without a published stage manager the win counts as not pending, so the probe never
    // dereferences null.
    void OnEnable() override {
        const StageManager* stage = _GameManager::stageManager();
        seen_->push_back({object().name, stage && stage->IsInvoking("WinGameDelayed")});
    }

private:
    // Not owned: it points at the fixture's `appeared` list.
    std::vector<Seen>* seen_;
};

class FinishLine : public GameTest {
protected:
    void SetUp() override {
        GameConfig& config = gametest::NewConfig();
        config.levelContainerAsset = &gametest::NewContainer(1);
        // Half a second is exactly four frames of 0.125 s, so a test can look one frame before the
        // win and on the very frame it falls due.
        config.delayBeforeResultWin = 0.5f;
        LoadGameplay(&config);
        stage = _GameManager::stageManager();
        ASSERT_NE(stage, nullptr);

        engine::Object* line = engine.CreateObject("Finish");
        auto* volume = line->AddComponent<engine::BoxCollider>();
        volume->isTrigger = true;
        finish = line->AddComponent<Finish>();
        for (const char* name : {"Confetti_A", "Confetti_B", "Confetti_C"}) {
            engine::Object* p = engine.CreateObject(name, &line->transform());
            // Must be switched off before the probe is added; otherwise the probe would be enabled
            // during setup and `appeared` would not start empty.
            p->SetActive(false);
            p->AddComponent<Appearance>(&appeared);
            finish->particles.emplace_back(p);
        }
    }

    // A kinematic trigger box, as the tool is, far from the line.
    engine::Object& AddVisitor(const std::string& tag) {
        engine::Object* o = engine.CreateObject("Visitor");
        o->tag = tag;
        o->transform().localPosition = Vec3(5.0f, 0.0f, 0.0f);
        o->AddComponent<engine::RigidBody>()->isKinematic = true;
        o->AddComponent<engine::BoxCollider>()->isTrigger = true;
        return *o;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }

    // As a member it is constructed before SetUp runs, so the physics world exists before the
    // first collider is added.
    engine::PhysicsWorld physics;
    StageManager* stage = nullptr;
    Finish* finish = nullptr;
    std::vector<Appearance::Seen> appeared;
};

}  // namespace

TEST_F(FinishLine, ThePlayerShowsTheCelebrationInOrderAndWinsAfterTheDelay) {
    engine::Object& tool = AddVisitor("Player");
    Steps(2);
    EXPECT_TRUE(appeared.empty());

    tool.transform().localPosition = Vec3(0.0f);
    Steps(1);
    ASSERT_EQ(appeared.size(), 3u);
    const char* order[] = {"Confetti_A", "Confetti_B", "Confetti_C"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(appeared[i].name, order[i]);
        EXPECT_FALSE(appeared[i].winPending) << "the celebration comes before the win request";
    }
    EXPECT_TRUE(stage->IsInvoking("WinGameDelayed"));

    Frames(3, 0.125f);  // 0.375 s after the entry
    EXPECT_FALSE(stage->isLevelEnded());
    EXPECT_TRUE(stage->canTap) << "a win request leaves taps on";
    Frames(1, 0.125f);  // 0.5 s
    EXPECT_TRUE(stage->isLevelEnded());
    EXPECT_TRUE(stage->isGameWin());
}

TEST_F(FinishLine, ColliderWithoutThePlayerTagDoesNothing) {
    // The lower-case "player" checks that the tag comparison respects case.
    for (const char* tag : {"Untagged", "ObjectOnPlate", "player"}) {
        SCOPED_TRACE(tag);
        engine::Object& visitor = AddVisitor(tag);
        Steps(1);
        visitor.transform().localPosition = Vec3(0.0f);
        Steps(5);
        visitor.transform().localPosition = Vec3(5.0f, 0.0f, 0.0f);
        Steps(1);
        engine::Destroy(&visitor);
    }
    // 50 steps of 0.02 s make 1 s, twice the win delay, so a win requested by mistake would have
    // ended the level by now.
    Steps(50);
    EXPECT_TRUE(appeared.empty());
    for (const auto& p : finish->particles) EXPECT_FALSE(p->activeSelf());
    EXPECT_FALSE(stage->IsInvoking("WinGameDelayed"));
    EXPECT_FALSE(stage->isLevelEnded());
}

TEST_F(FinishLine, AMissingCelebrationObjectIsReportedAndTheLevelIsStillWon) {
    // The list keeps its three entries and only the middle one goes dead, which is why the error
    // is expected to name index 1 and the third object must still appear.
    engine::Destroy(finish->particles[1].get());
    Steps(1);
    engine::LogCapture log;
    AddVisitor("Player").transform().localPosition = Vec3(0.0f);
    Steps(1);
    ASSERT_EQ(appeared.size(), 2u);
    EXPECT_EQ(appeared[0].name, "Confetti_A");
    EXPECT_EQ(appeared[1].name, "Confetti_C");
    EXPECT_TRUE(Logged(log, engine::LogLevel::Error, "particles[1]"));
    Frames(4, 0.125f);
    EXPECT_TRUE(stage->isGameWin());
}
