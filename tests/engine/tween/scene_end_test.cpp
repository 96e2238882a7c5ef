// The end of a scene takes with it the tweens that wrote to its objects: a level after level
// of the same scene keeps the tween system at the same size.
#include <gtest/gtest.h>

#include "support/code_scenes.h"
#include "tween_test_support.h"

namespace {

using engine::Sequence;
using engine::Tween;
using engine::Vec3;
using tweentest::TweenTest;
namespace tween = engine::tween;

class SceneEnd : public TweenTest {
protected:
    SceneEnd() {
        engine::Object& level = scenes.Add("scenes/level.json");
        for (const char* name : {"Emoji", "Board", "Banner"}) {
            auto child = std::make_unique<engine::Object>(name);
            level.AdoptChild(std::move(child));
        }
        engine.SetSceneSource(&scenes);
        engine.SetBuildList({{"Level", "scenes/level.json"}});
    }

    void LoadLevel() {
        ASSERT_TRUE(engine.LoadScene(0));
        engine.Frame(0.1f);
    }
    engine::Transform& Of(const char* path) { return engine.Find(path)->transform(); }

    // What a level's widgets leave behind when nobody kills them: a finished sequence kept for
    // replays, a paused one, an endless one, a paused tween and a tween of a target set by hand.
    void MakeLevelTweens() {
        Sequence kept = tween::NewSequence();
        kept.Append(tween::Scale(Of("/Emoji"), Vec3(1.1f), 0.1f))
            .Append(tween::Scale(Of("/Emoji"), Vec3(0.0f), 0.1f))
            .SetAutoKill(false);
        Sequence paused = tween::NewSequence();
        paused.Append(tween::MoveLocal(Of("/Board"), Vec3(0, 1, 0), 1.0f)).AppendCallback([] {});
        paused.Pause();
        Sequence endless = tween::NewSequence();
        endless.Append(tween::MoveLocal(Of("/Banner"), Vec3(1, 0, 0), 0.5f)).SetLoops(-1, engine::LoopType::Yoyo);
        tween::MoveLocal(Of("/Board"), Vec3(2, 0, 0), 1.0f).SetAutoKill(false).Pause();
        tween::To([] { return 0.0f; }, [](float) {}, 1.0f, 5.0f).SetTarget(engine.Find("/Banner"));
        engine.Frame(0.3f);  // the kept sequence has finished
    }

    testsupport::CodeScenes scenes;
};

TEST_F(SceneEnd, TheLiveCountReturnsToItsBaselineLevelAfterLevel) {
    LoadLevel();
    const size_t baseline = tweens.liveCount();
    for (int i = 0; i < 20; ++i) {
        MakeLevelTweens();
        EXPECT_GT(tweens.liveCount(), baseline);
        LoadLevel();
        EXPECT_EQ(tweens.liveCount(), baseline) << "after load " << i + 1;
    }
    // The storage is reused, not grown: one level's worth of records serves every level.
    EXPECT_LE(tweens.liveCount() + tweens.pooledCount(), baseline + 16u);
}

TEST_F(SceneEnd, TweensOfSurvivorsAndOfNothingGoOn) {
    LoadLevel();
    engine::Object* keeper = engine.CreateObject("Keeper");
    engine.DontDestroyOnLoad(keeper);
    float value = 0;
    int calls = 0;
    Tween free = tween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 10.0f)
                     .SetEase(engine::Ease::Linear);
    Tween kept = tween::MoveLocal(keeper->transform(), Vec3(0, 0, 10), 10.0f).SetLoops(-1);
    // A sequence with one living element plays on without the one whose object went.
    Sequence mixed = tween::NewSequence();
    mixed.Append(tween::MoveLocal(Of("/Board"), Vec3(1, 0, 0), 1.0f))
        .Join(tween::MoveLocal(keeper->transform(), Vec3(1, 0, 0), 1.0f))
        .AppendCallback([&] { ++calls; });
    // Orphaned ones go without a call: their callbacks were for the objects that are gone.
    tween::MoveLocal(Of("/Emoji"), Vec3(1, 0, 0), 10.0f).OnKill([&] { ++calls; }).OnComplete([&] { ++calls; });

    engine::LogCapture log;
    LoadLevel();
    EXPECT_TRUE(free.IsActive());
    EXPECT_TRUE(kept.IsActive());
    EXPECT_TRUE(mixed.IsActive());
    EXPECT_EQ(tweens.liveCount(), 2u + 3u);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Lines().empty());
    engine.Frame(1.0f);
    EXPECT_EQ(calls, 1);  // the mixed sequence ran to its end
    EXPECT_FLOAT_EQ(keeper->transform().localPosition.x, 1.0f);
    EXPECT_GT(value, 0.0f);
}

}  // namespace
