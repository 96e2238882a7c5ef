#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace engine;

namespace {

constexpr float kFrame = 0.1f;

class ParticleTest : public ::testing::Test {
protected:
    ParticleSystem* Make(const char* name, bool playOnAwake, Transform* parent = nullptr) {
        Object* o = engine.CreateObject(name, parent);
        // Set before the system comes to life, as data would be.
        o->SetActive(false);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        ps->duration = 0.5f;
        ps->loop = false;
        o->SetActive(true);
        return ps;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }

    Engine engine;
};

TEST_F(ParticleTest, ANonLoopingSystemStopsAtItsDuration) {
    ParticleSystem* ps = Make("Burst", false);
    Frames(1);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    Frames(4);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_NEAR(ps->time(), 0.4f, 1e-5f);
    Frames(1);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FLOAT_EQ(ps->time(), 0.5f);
}

TEST_F(ParticleTest, ALoopingSystemWrapsAndPlaysUntilStopped) {
    ParticleSystem* ps = Make("Smoke", false);
    ps->loop = true;
    ps->Play();
    Frames(7);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_NEAR(ps->time(), 0.2f, 1e-4f);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->time(), 0.0f);
    Frames(1);
    EXPECT_EQ(ps->time(), 0.0f);
}

TEST_F(ParticleTest, PlayWhilePlayingDoesNotRestart) {
    ParticleSystem* ps = Make("Burst", false);
    ps->Play();
    Frames(2);
    ps->Play();
    EXPECT_NEAR(ps->time(), 0.2f, 1e-5f);
}

TEST_F(ParticleTest, PlayOnAwakeStartsOnEveryActivation) {
    ParticleSystem* ps = Make("Confetti", true);
    EXPECT_TRUE(ps->isPlaying());
    Frames(2);
    ps->object().SetActive(false);
    EXPECT_FALSE(ps->isPlaying());
    ps->object().SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->time(), 0.0f);
}

TEST_F(ParticleTest, SystemsOnInactiveObjectsDoNotPlay) {
    ParticleSystem* ps = Make("Hidden", false);
    ps->object().SetActive(false);
    ps->Play();
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, PlayAndStopReachTheActiveSystemsBelow) {
    ParticleSystem* parent = Make("Effect", false);
    ParticleSystem* child = Make("Sparks", false, &parent->transform());
    ParticleSystem* hidden = Make("Off", false, &parent->transform());
    hidden->object().SetActive(false);

    parent->Play(false);
    EXPECT_FALSE(child->isPlaying());
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_FALSE(hidden->isPlaying());
    parent->Stop();
    EXPECT_FALSE(child->isPlaying());
    EXPECT_FALSE(parent->isPlaying());
}

TEST_F(ParticleTest, TheRendererKeepsACopyOfTheMaterialItIsGiven) {
    Material data;
    data.SetColor(Color(0, 1, 0, 1));
    ParticleSystem* ps = Make("Burst", false);
    EXPECT_EQ(ps->renderer().material(), nullptr);

    ps->material = &data;
    Material* own = ps->renderer().material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &data);
    EXPECT_EQ(own->color(), Color(0, 1, 0, 1));

    Material model;
    model.SetColor(Color(1, 0, 0, 1));
    ps->renderer().SetMaterial(&model);
    model.SetColor(Color(0, 0, 1, 1));
    EXPECT_EQ(ps->renderer().material()->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(data.color(), Color(0, 1, 0, 1));

    ps->renderer().SetMaterial(nullptr);
    EXPECT_EQ(ps->renderer().material(), nullptr) << "cleared in code: the data material no longer applies";
}

TEST_F(ParticleTest, StartColourFromAGradientSwitchesTheMode) {
    ParticleSystem* ps = Make("Burst", false);
    const Gradient g({{1.0f, Color(0, 0, 1, 1)}, {0.0f, Color(1, 0, 0, 1)}});
    ps->SetStartColorRandomFromGradient(g);
    EXPECT_EQ(ps->startColorMode, ParticleColorMode::RandomFromGradient);
    EXPECT_EQ(ps->startColorGradient, g);
    ps->SetStartColor(Color(1, 1, 0, 1));
    EXPECT_EQ(ps->startColorMode, ParticleColorMode::Color);
}

TEST(Gradient, BlendsBetweenSortedKeysAndHoldsAtTheEnds) {
    const Gradient g({{1.0f, Color(0, 0, 1, 0)}, {0.0f, Color(1, 0, 0, 1)}});
    EXPECT_EQ(g.Evaluate(-1), Color(1, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 0.5f));
    EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 0));
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
}

}  // namespace
